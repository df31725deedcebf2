#pragma once

#include <QObject>
#include <QSize>

class QDockWidget;
class QMainWindow;

// Gives a dock that is docked again the size it last had docked, as far as the window has room:
// dropped back from a small floating window, the layout would otherwise keep it that small.
// Owned by the dock.
class CDockReturnSize : public QObject
{
public:
    CDockReturnSize(QDockWidget& dock, QMainWindow& window);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void TopLevelChanged(bool floating);

    QDockWidget& m_dock;
    QMainWindow& m_window;
    QSize m_docked;
    bool m_bFloated = false;
};
