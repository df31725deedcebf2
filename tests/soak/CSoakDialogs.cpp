#include "CSoakDialogs.h"

#include "kit/CErrorDialog.h"

#include <QApplication>
#include <QDialog>
#include <QFileDialog>
#include <QMenu>
#include <QProgressDialog>
#include <QTest>

CSoakDialogs::CSoakDialogs()
{
    QObject::connect(&m_timer, &QTimer::timeout, [this] { Poll(); });
    m_timer.start(10);
}

void CSoakDialogs::Later(QWidget* target, std::function<void(QWidget&)> answer)
{
    m_bAnswerPending = true;
    QTimer::singleShot(0, [this, widget = QPointer<QWidget>(target), answer = std::move(answer)] {
        m_bAnswerPending = false;
        if (widget)
            answer(*widget);
    });
}

void CSoakDialogs::Poll()
{
    for (QWidget* widget : QApplication::topLevelWidgets())
    {
        auto* box = qobject_cast<CErrorDialog*>(widget);
        if (!box || !box->isVisible())
            continue;
        ++m_nBoxes;
        const std::string& text = box->m_strMessage;
        ++m_messages[text.substr(0, text.find('\n'))];
        if (box->m_eType == CErrorDialog::ET_YES_NO || box->m_eType == CErrorDialog::ET_YES_NO_CANCEL)
            box->slotNoButtonPressed();
        else
            box->slotOkButtonPressed();
        return;
    }
    // Boxes only, until the answer handed on has run.
    if (m_bAnswerPending)
        return;
    // A pop-up menu (the canvas asks which of the lights under the pointer to take): the
    // entries are taken in turn.
    if (auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget()))
    {
        QList<QAction*> entries;
        for (QAction* action : menu->actions())
            if (action->isEnabled() && !action->isSeparator() && !action->menu())
                entries.append(action);
        ++m_nMenus;
        if (entries.isEmpty())
            menu->close();
        else
        {
            menu->setActiveAction(entries[m_nMenus % entries.size()]);
            Later(menu, [](QWidget& popup) { QTest::keyClick(&popup, Qt::Key_Return); });
        }
        return;
    }
    QWidget* modal = QApplication::activeModalWidget();
    if (!modal || !modal->isVisible() || qobject_cast<QProgressDialog*>(modal))
        return;
    if (m_fnAnswer && !qobject_cast<QFileDialog*>(modal))
    {
        Later(modal, std::move(m_fnAnswer));
        m_fnAnswer = nullptr;
        return;
    }
    if (auto* dialog = qobject_cast<QDialog*>(modal))
    {
        ++m_messages[std::string("closed an unexpected ") + modal->metaObject()->className()];
        dialog->reject();
    }
}
