#pragma once

#include <QObject>
#include <QSize>

class QDockWidget;
class QMainWindow;

// Gives a dock that is docked again in the area it last had docked the size it had there, as far
// as the docks beside it have room: dropped back from a small floating window, the layout would
// otherwise keep it that small. Docked in another area, it keeps the size the layout gave it,
// at most a third of the window across the area. Owned by the dock.
class CDockReturnSize : public QObject
{
public:
    CDockReturnSize(QDockWidget& dock, QMainWindow& window);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void TopLevelChanged(bool floating);
    void GiveSizeBack();

    QDockWidget& m_dock;
    QMainWindow& m_window;
    QSize m_docked;
    Qt::DockWidgetArea m_area = Qt::NoDockWidgetArea;
    bool m_bFloated = false;
};
