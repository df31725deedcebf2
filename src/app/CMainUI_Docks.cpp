// The docks of the main window: a widget turned into a dock inside a scroll area, a dock found
// by its title, and the window's children forgotten when the window goes.
#include "app/CMainUI.h"

#include "kit/CZarimDockingWidget.h"
#include "kit/CZarimGridLayout.h"
#include "kit/CZarimMainWindow.h"

#include <QAction>
#include <QDockWidget>
#include <QScrollArea>

namespace
{
// Wraps widgets in scroll areas inside docks of the main window, finds docks again by title, and
// drops the pointers once the window goes. DockifyWidget records each dock in m_vecDocks, which
// GetDock searches. Qt's parent chain owns the widgets, so ForgetMainWindowChildren must run when
// the window's children go, or the stored pointers would dangle.
const int kDockContentMargin = 4;
} // namespace

QDockWidget* CMainUI::DockifyWidget(const char* title, QWidget* widget, Qt::DockWidgetArea area,
                                    QDockWidget* tabifyWith, bool resizable)
{
    // On this path nothing has taken the widget, so it still belongs to the caller.
    if (!m_pZarimMainWindow || !title || !widget)
        return nullptr;
    auto* dock = new QDockWidget(title, m_pZarimMainWindow);
    // GetDock compares this name, so titles have to be unique: with two equal ones the dock
    // created first is found.
    dock->setObjectName(title);
    dock->setAllowedAreas(Qt::AllDockWidgetAreas);
    auto* scroll = new QScrollArea();
    // The scroll area takes over the widget, and the dock takes over the scroll area, so
    // destroying the dock destroys the content too.
    scroll->setWidget(widget);
    scroll->setWidgetResizable(resizable);
    dock->setWidget(scroll);
    CZarimDockingWidget::AddToDockCache(dock);
    widget->setContentsMargins(kDockContentMargin, kDockContentMargin, kDockContentMargin,
                               kDockContentMargin);
    // With a dock to tab onto, area is not used.
    if (tabifyWith)
        m_pZarimMainWindow->tabifyDockWidget(tabifyWith, dock);
    else
        m_pZarimMainWindow->addDockWidget(area, dock);
    m_vecDocks.push_back(dock);
    return dock;
}

QDockWidget* CMainUI::CreateDockableWindow(const char* title, CZarimDockingWidget* widget,
                                           Qt::DockWidgetArea area, QDockWidget* tabifyWith)
{
    return DockifyWidget(title, widget, area, tabifyWith, true);
}

QDockWidget* CMainUI::GetDock(const char* title) const
{
    for (QDockWidget* dock : m_vecDocks)
        if (dock->objectName() == title)
            return dock;
    return nullptr;
}

void CMainUI::ForgetMainWindowChildren()
{
    // These pointers are cleared without deleting, as their objects belong to the window.
    // ForgetCanvasView below is different: it deletes the canvas view object, which is held apart
    // from its widgets.
    m_vecDocks.clear();
    m_vecToolbars.clear();
    m_pMenuBar = nullptr;
    for (QAction** action :
         {&m_pActionAlwaysOnTop, &m_pActionReRender, &m_pActionDuplicate, &m_pActionDelete,
          &m_pActionLightOn, &m_pActionLightOff, &m_pActionSolo, &m_pActionUnsolo,
          &m_pActionSetPickable, &m_pActionSetNotPickable, &m_pActionLock, &m_pActionUnlock,
          &m_pActionDeselect, &m_pActionRename, &m_pActionConvertToUberLight,
          &m_pActionCanvasGuides, &m_pActionCanvasSelection})
        *action = nullptr;
    for (int i = 0; i < 4; ++i)
    {
        m_pActionLoadUserPreset[i] = nullptr;
        m_pActionSaveUserPreset[i] = nullptr;
    }
    ForgetCanvasView();
    m_pColourPicker = nullptr;
    m_pLuminosityPicker = nullptr;
    m_pColourGradientPicker = nullptr;
    m_pCustomFalloffPicker = nullptr;
    m_NodeViews.m_pLightList = nullptr;
    m_NodeViews.m_pLightControlPanel = nullptr;
    m_NodeViews.m_pNodePreview = nullptr;
}
