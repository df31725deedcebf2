#include "kit/CDockReturnSize.h"

#include <QDockWidget>
#include <QEvent>
#include <QMainWindow>
#include <QTimer>

#include <algorithm>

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
        m_docked = m_dock.size();
    return QObject::eventFilter(watched, event);
}

void CDockReturnSize::TopLevelChanged(bool floating)
{
    if (floating)
    {
        m_bFloated = true;
        return;
    }
    const QSize wanted(std::min(m_docked.width(), m_window.width()),
                       std::min(m_docked.height(), m_window.height()));
    // The layout places the dock after this signal; the size is given back once it has.
    QTimer::singleShot(0, this, [this, wanted] {
        if (m_dock.isFloating())
            return;
        m_bFloated = false;
        if (m_window.dockWidgetArea(&m_dock) == Qt::NoDockWidgetArea || wanted.isEmpty())
            return;
        if (m_dock.width() < wanted.width())
            m_window.resizeDocks({&m_dock}, {wanted.width()}, Qt::Horizontal);
        if (m_dock.height() < wanted.height())
            m_window.resizeDocks({&m_dock}, {wanted.height()}, Qt::Vertical);
    });
}
