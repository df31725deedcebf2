#include "kit/CDockReturnSize.h"

#include "kit/CDockRoom.h"

#include <QDockWidget>
#include <QEvent>
#include <QMainWindow>
#include <QTimer>

CDockReturnSize::CDockReturnSize(QDockWidget& dock, QMainWindow& window)
    : QObject(&dock)
    , m_dock(dock)
    , m_window(window)
{
    dock.installEventFilter(this);
    connect(&dock, &QDockWidget::topLevelChanged, this, &CDockReturnSize::TopLevelChanged);
}

bool CDockReturnSize::eventFilter(QObject* watched, QEvent* event)
{
    // Also while hidden: a layout restored before the window is first shown sizes the dock then.
    // From floating until the size is given back, the sizes are the floating window's and the
    // place the layout opened for it.
    if (watched == &m_dock && event->type() == QEvent::Resize && !m_bFloated &&
        !m_dock.isFloating())
    {
        m_docked = m_dock.size();
        m_area = m_window.dockWidgetArea(&m_dock);
    }
    return QObject::eventFilter(watched, event);
}

void CDockReturnSize::TopLevelChanged(bool floating)
{
    if (floating)
    {
        m_bFloated = true;
        return;
    }
    // The layout places the dock after this signal; the size is given back once it has.
    QTimer::singleShot(0, this, [this] {
        if (m_dock.isFloating())
            return;
        m_bFloated = false;
        GiveSizeBack();
    });
}

void CDockReturnSize::GiveSizeBack()
{
    const Qt::DockWidgetArea area = m_window.dockWidgetArea(&m_dock);
    if (area == Qt::NoDockWidgetArea || m_docked.isEmpty())
        return;
    if (area == m_area)
    {
        CDockRoom::Resize(m_window, m_dock, Qt::Horizontal, m_docked.width());
        CDockRoom::Resize(m_window, m_dock, Qt::Vertical, m_docked.height());
        return;
    }
    const bool side = area == Qt::LeftDockWidgetArea || area == Qt::RightDockWidgetArea;
    const Qt::Orientation across = side ? Qt::Horizontal : Qt::Vertical;
    const int most = (side ? m_window.width() : m_window.height()) / 3;
    if ((side ? m_dock.width() : m_dock.height()) > most)
        CDockRoom::Resize(m_window, m_dock, across, most);
}
