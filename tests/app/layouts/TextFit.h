#pragma once

#include "kit/CZarimComboBox.h"
#include "kit/ZarimLook.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStringList>
#include <QStyle>
#include <QStyleOption>
#include <QTextDocument>
#include <QTextDocumentFragment>
#include <QWidget>

// The room a text widget gives its text, as its style lays it out, and the font it draws the
// text in; an empty rectangle for a widget that shows no plain text of its own.
inline QRect TextRoom(QWidget& widget, QString& text, QFont& font)
{
    QStyle& style = *widget.style();
    font = widget.font();
    // The kit's drop-down box draws its text in a font of its own, left of its arrow.
    if (auto* box = qobject_cast<CZarimComboBox*>(&widget)) {
        text = box->m_strCurrentText;
        font = ZarimLook::ControlFont();
        return box->TextRect();
    }
    if (auto* label = qobject_cast<QLabel*>(&widget)) {
        const bool picture = !label->pixmap(Qt::ReturnByValue).isNull() || label->movie();
        if (picture || label->wordWrap())
            return QRect();
        text = label->text();
        const bool rich = label->textFormat() == Qt::RichText ||
                          (label->textFormat() == Qt::AutoText && Qt::mightBeRichText(text));
        if (rich)
            text = QTextDocumentFragment::fromHtml(text).toPlainText();
        const int margin = label->margin();
        return label->contentsRect().adjusted(margin, margin, -margin, -margin);
    }
    if (auto* button = qobject_cast<QAbstractButton*>(&widget)) {
        text = button->text();
        QStyleOptionButton option;
        option.initFrom(button);
        option.text = text;
        option.icon = button->icon();
        option.iconSize = button->iconSize();
        QRect room;
        if (qobject_cast<QPushButton*>(button)) {
            room = style.subElementRect(QStyle::SE_PushButtonContents, &option, button);
            if (!option.icon.isNull())
                room.setLeft(room.left() + option.iconSize.width() + 4);
        } else if (qobject_cast<QCheckBox*>(button)) {
            room = style.subElementRect(QStyle::SE_CheckBoxContents, &option, button);
        } else if (qobject_cast<QRadioButton*>(button)) {
            room = style.subElementRect(QStyle::SE_RadioButtonContents, &option, button);
        }
        return room;
    }
    if (auto* combo = qobject_cast<QComboBox*>(&widget)) {
        text = combo->currentText();
        QStyleOptionComboBox option;
        option.initFrom(combo);
        option.editable = combo->isEditable();
        option.currentText = text;
        option.frame = combo->hasFrame();
        return style.subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField,
                                    combo);
    }
    if (auto* edit = qobject_cast<QLineEdit*>(&widget)) {
        // A read-only field (a file path) may hold more than it shows.
        if (edit->isReadOnly())
            return QRect();
        text = edit->displayText();
        QStyleOptionFrame option;
        option.initFrom(edit);
        option.lineWidth = edit->hasFrame()
                               ? style.pixelMetric(QStyle::PM_DefaultFrameWidth, &option, edit)
                               : 0;
        // The line edit keeps 2 pixels of its contents free at either side.
        return style.subElementRect(QStyle::SE_LineEditContents, &option, edit)
            .marginsRemoved(edit->textMargins())
            .adjusted(2, 0, -2, 0);
    }
    return QRect();
}

// Every visible text widget under root whose text is wider or taller than its room, measured
// with the font metrics of the font it uses: "class 'text' needs WxH, has WxH".
inline QStringList ClippedTexts(QWidget& root)
{
    QStringList clipped;
    QList<QWidget*> widgets = root.findChildren<QWidget*>();
    widgets.prepend(&root);
    for (QWidget* widget : widgets) {
        if (!widget->isVisible() || widget->width() <= 0)
            continue;
        QString text;
        QFont font;
        const QRect room = TextRoom(*widget, text, font);
        if (text.trimmed().isEmpty())
            continue;
        const QSize need = QFontMetrics(font).size(Qt::TextShowMnemonic, text);
        if (need.width() > room.width() || need.height() > room.height())
            clipped << QString("%1 '%2' needs %3x%4, has %5x%6")
                           .arg(widget->metaObject()->className(), text)
                           .arg(need.width())
                           .arg(need.height())
                           .arg(room.width())
                           .arg(room.height());
    }
    return clipped;
}
