/*
 * A 10 ms timer polls the application's open widgets and handles at most one per poll: an error
 * box first, then a progress dialog, a pop-up menu and last the active modal dialog. The visitor
 * sees a widget before its answer and may run events, so polls can nest inside a visit. Two flags
 * hold nested or early polls to error boxes alone.
 */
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
    // The guarded pointer turns null if the widget is deleted before this event runs. The flag
    // falls before the answer, so polls can handle whatever the answer opens.
    QTimer::singleShot(0, [this, widget = QPointer<QWidget>(target), answer = std::move(answer)] {
        m_bAnswerPending = false;
        if (widget && Visit(*widget))
            answer(*widget);
    });
}

bool CSoakDialogs::Visit(QWidget& target)
{
    QPointer<QWidget> widget(&target);
    if (!m_fnVisitor || m_bVisiting)
        return true;
    m_bVisiting = true;
    m_pVisited = widget;
    m_fnVisitor(target);
    m_pVisited = nullptr;
    m_bVisiting = false;
    return !widget.isNull() && widget->isVisible();
}

void CSoakDialogs::Poll()
{
    for (QWidget* widget : QApplication::topLevelWidgets())
    {
        QPointer<CErrorDialog> box = qobject_cast<CErrorDialog*>(widget);
        if (!box || !box->isVisible() || box == m_pVisited)
            continue;
        // The visit may have closed or deleted the box, and the widget list may be stale by then,
        // so the poll ends here.
        if (!m_bVisiting && (!Visit(*box) || !box))
            return;
        ++m_nBoxes;
        const std::string& text = box->m_strMessage;
        ++m_messages[text.substr(0, text.find('\n'))];
        if (box->m_eType == CErrorDialog::ET_YES_NO || box->m_eType == CErrorDialog::ET_YES_NO_CANCEL)
            box->slotNoButtonPressed();
        else
            box->slotOkButtonPressed();
        return;
    }
    // Boxes only, until the answer handed on has run and while the visitor has a widget.
    if (m_bAnswerPending || m_bVisiting)
        return;
    for (QWidget* widget : QApplication::topLevelWidgets())
    {
        if (qobject_cast<QProgressDialog*>(widget) && widget->isVisible() &&
            widget != m_pVisitedProgress)
        {
            m_pVisitedProgress = widget;
            Visit(*widget);
            return;
        }
    }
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
            // The count has already gone up: with three entries, the first menu takes index 1, the
            // second 2, the third 0.
            menu->setActiveAction(entries[m_nMenus % entries.size()]);
            Later(menu, [](QWidget& popup) { QTest::keyClick(&popup, Qt::Key_Return); });
        }
        return;
    }
    QWidget* modal = QApplication::activeModalWidget();
    if (!modal || !modal->isVisible() || qobject_cast<QProgressDialog*>(modal))
        return;
    // A file dialog does not use up the expected answer; it is rejected below.
    if (m_fnAnswer && !qobject_cast<QFileDialog*>(modal))
    {
        Later(modal, std::move(m_fnAnswer));
        // A moved-from function need not be empty, and Answered() relies on it being so.
        m_fnAnswer = nullptr;
        return;
    }
    if (QPointer<QDialog> dialog = qobject_cast<QDialog*>(modal))
    {
        ++m_messages[std::string("closed an unexpected ") + modal->metaObject()->className()];
        if (Visit(*dialog) && dialog)
            dialog->reject();
    }
}
