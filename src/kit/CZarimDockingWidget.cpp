/*
 * Keeps static lists of the registered docks, shared by all instances, to hide floating docks,
 * show them again and swap dock contents. AddToDockCache pairs a dock with a placeholder, and
 * EnableDockingWindows exchanges the two widgets. HideAll fills a second list that RestoreAll
 * empties. A dock's destruction leads to ForgetDock, which clears it from both lists, so loops
 * that show or hide docks run over copies.
 */
#include "kit/CZarimDockingWidget.h"

#include "kit/CZarimDisabledWidget.h"

#include <QDockWidget>
#include <QResizeEvent>

#include <algorithm>

std::vector<std::pair<QPointer<QWidget>, QPointer<QWidget>>> CZarimDockingWidget::m_vecDockCache;
std::vector<QPointer<QWidget>> CZarimDockingWidget::m_vecUndockedHiddenWidgets;
bool CZarimDockingWidget::m_bDockingWindowsEnabled = true;

CZarimDockingWidget::CZarimDockingWidget(QWidget* parent)
    : QWidget(parent)
    , m_sizeHint(100, 100)
{
}

QSize CZarimDockingWidget::sizeHint() const
{
    return m_sizeHint;
}

void CZarimDockingWidget::resizeEvent(QResizeEvent* event)
{
    // The last size becomes the hint, so a layout that asks later is told the size the widget
    // already had; before the first resize it is 100 by 100.
    m_sizeHint = event->size();
    emit itemDockResized(m_sizeHint);
}

void CZarimDockingWidget::AddToDockCache(QDockWidget* dock)
{
    if (!dock)
        return;
    m_vecDockCache.emplace_back(new CZarimDisabledWidget(nullptr), dock);
    QObject::connect(dock, &QObject::destroyed, &CZarimDockingWidget::ForgetDock);
}

QDockWidget* CZarimDockingWidget::DockOf(const QPointer<QWidget>& guard)
{
    return static_cast<QDockWidget*>(guard.data());
}

void CZarimDockingWidget::ForgetDock(QObject* dock)
{
    auto gone = [dock](const QPointer<QWidget>& entry) {
        // The guard may already be null when the destroyed signal runs, so null entries count as
        // gone too.
        return entry.isNull() || static_cast<QObject*>(entry.data()) == dock;
    };
    for (auto it = m_vecDockCache.begin(); it != m_vecDockCache.end();) {
        if (!gone(it->second)) {
            ++it;
            continue;
        }
        // A placeholder never shown in the dock has no parent to delete it.
        if (it->first && !it->first->parent())
            delete it->first.data();
        it = m_vecDockCache.erase(it);
    }
    m_vecUndockedHiddenWidgets.erase(std::remove_if(m_vecUndockedHiddenWidgets.begin(),
                                                    m_vecUndockedHiddenWidgets.end(), gone),
                                     m_vecUndockedHiddenWidgets.end());
}

void CZarimDockingWidget::HideAll()
{
    if (!m_vecUndockedHiddenWidgets.empty())
        return;
    for (const auto& entry : m_vecDockCache) {
        QWidget* dock = entry.second;
        // Only a floating dock is a window of its own; a docked one is part of its main window.
        if (dock && dock->isVisible() && dock->isWindow())
            m_vecUndockedHiddenWidgets.emplace_back(dock);
    }
    // Hiding delivers events at once; a dock destroyed from one leaves the list.
    const std::vector<QPointer<QWidget>> docks = m_vecUndockedHiddenWidgets;
    for (const auto& dock : docks) {
        if (dock)
            dock->hide();
    }
}

void CZarimDockingWidget::RestoreAll()
{
    // The list is taken before any dock is shown, as showing delivers events at once. It must end
    // up empty, or the next HideAll would return early.
    const std::vector<QPointer<QWidget>> docks = std::move(m_vecUndockedHiddenWidgets);
    m_vecUndockedHiddenWidgets.clear();
    for (const auto& dock : docks) {
        if (dock)
            dock->show();
    }
}

void CZarimDockingWidget::EnableDockingWindows(bool enabled)
{
    // The swap is its own reverse, so running it twice for the same state would undo it.
    if (m_bDockingWindowsEnabled == enabled)
        return;
    for (auto& entry : m_vecDockCache) {
        if (!entry.second)
            continue;
        QDockWidget* dock = DockOf(entry.second);
        // The shown widget is read before setWidget replaces it, then stored as the one waiting:
        // (placeholder, dock with content) becomes (content, dock with placeholder).
        QWidget* shown = dock->widget();
        dock->setWidget(entry.first);
        entry.first = shown;
    }
    m_bDockingWindowsEnabled = enabled;
}
