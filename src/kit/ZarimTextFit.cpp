#include "kit/ZarimTextFit.h"

#include <QApplication>
#include <QLabel>
#include <QStyle>
#include <QTextDocument>
#include <QTextDocumentFragment>

#include <algorithm>

QSize ZarimTextNeeds(QLabel& label)
{
    label.ensurePolished();
    QString text = label.text();
    const bool rich = label.textFormat() == Qt::RichText ||
                      (label.textFormat() == Qt::AutoText && Qt::mightBeRichText(text));
    if (rich)
        text = QTextDocumentFragment::fromHtml(text).toPlainText();
    const int margin = 2 * label.margin();
    const QSize frame = label.size() - label.contentsRect().size() + QSize(margin, margin);
    return label.fontMetrics().size(Qt::TextShowMnemonic, text) + frame;
}

void ZarimFitFixedLabel(QLabel& label)
{
    const QSize needs = ZarimTextNeeds(label);
    // A space's width beside the text, so that no letter sits on the frame.
    const int room = label.fontMetrics().horizontalAdvance(QLatin1Char(' '));
    if (label.minimumWidth() == label.maximumWidth())
        label.setFixedWidth(std::max(label.minimumWidth(), needs.width() + room));
    if (label.minimumHeight() == label.maximumHeight())
        label.setFixedHeight(std::max(label.minimumHeight(), needs.height()));
}

int ZarimTitleNeeds(const QWidget& window)
{
    QFont font = QApplication::font();
    font.setBold(true);
    // The icon and each button take about a square of the title bar's height, and as much
    // again goes to the gaps between them and the frame's edges.
    const int bar = window.style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, &window);
    return QFontMetrics(font).horizontalAdvance(window.windowTitle()) + 2 * 4 * bar;
}
