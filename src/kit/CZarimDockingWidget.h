#pragma once

#include <QPointer>
#include <QWidget>

#include <utility>
#include <vector>

class QDockWidget;

// The content widget of every dock, with the bookkeeping that hides floating docks together
// with the main window and swaps each dock's content for a "Control Disabled" placeholder while
// the program's interface is disabled.
class CZarimDockingWidget : public QWidget
{
    Q_OBJECT

public:
    explicit CZarimDockingWidget(QWidget* parent);

    QSize sizeHint() const override;

    static void AddToDockCache(QDockWidget* dock);
    // Hides the visible floating docks and remembers them; a second call before RestoreAll
    // keeps the first list.
    static void HideAll();
    // Shows the remembered docks again.
    static void RestoreAll();
    // Swaps real content and placeholders.
    static void EnableDockingWindows(bool enabled);

    // Per registered dock: the widget not currently shown in it, and the dock. A dock leaves the
    // lists when it is destroyed. Docks are guarded as widgets: while a dock's destroyed signal
    // runs it is no longer a QDockWidget, and a guard of that type could not be read.
    static std::vector<std::pair<QPointer<QWidget>, QPointer<QWidget>>> m_vecDockCache;
    static std::vector<QPointer<QWidget>> m_vecUndockedHiddenWidgets;
    static bool m_bDockingWindowsEnabled;

signals:
    void itemDockResized(const QSize& qRect);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    static void ForgetDock(QObject* dock);
    // The dock behind a guard; only for a dock that is alive.
    static QDockWidget* DockOf(const QPointer<QWidget>& guard);

    QSize m_sizeHint;
};
