// The light list, light controls and light preview docks.
#include "app/CMainUI.h"

#include "kit/CZarimDockingWidget.h"
#include "kit/CZarimGridLayout.h"
#include "panels/CLightControlPanel.h"
#include "panels/CLightNodeListBox.h"
#include "panels/ColorControlledLightNodePreview.h"

#include <QDockWidget>

// Builds the docks for the light list, the light controls and the light preview. Each method
// creates a content widget, builds its panel and layout on it, and hands it to
// CreateDockableWindow; until that succeeds, a failing method deletes the content itself. The
// panel's address goes into m_NodeViews only at the end, so a dock that was not completed is never
// published there. The controls and the preview must also pass Startup, and return true without a
// dock when they do not.
bool CMainUI::InitialiseDockingLightList()
{
    auto* content = new CZarimDockingWidget(nullptr);
    auto* list = new CLightNodeListBox(content, QRect(QPoint(0, 0), QPoint(148, 326)), *this,
                                       *this, *this, *this);
    new CZarimGridLayout(content, list);
    if (!connect(list, QOverload<int, int>::of(&CDynamicListBox::itemListBoxEventRaised), this,
                 &CMainUI::slotListBoxEventRaised) ||
        !CreateDockableWindow("Light List", content, Qt::LeftDockWidgetArea, nullptr)) {
        delete content;
        return false;
    }
    m_NodeViews.m_pLightList = list;
    return true;
}

bool CMainUI::InitialiseDockingLightControls()
{
    auto* content = new CZarimDockingWidget(nullptr);
    auto* panel = new CLightControlPanel(content, *this);
    new CZarimGridLayout(content, panel);
    // A panel that cannot start is left out.
    if (!panel->Startup()) {
        qCritical("Failed to start the light control panel");
        delete content;
        return true;
    }
    if (!CreateDockableWindow("Light Controls", content, Qt::RightDockWidgetArea, nullptr)) {
        delete content;
        return false;
    }
    m_NodeViews.m_pLightControlPanel = panel;
    UpdateLightPanelControlState();
    return true;
}

bool CMainUI::InitialiseDockingNodePreview()
{
    auto* content = new CZarimDockingWidget(nullptr);
    auto* preview = new ColorControlledLightNodePreview(content, *this, *this, *this, *this);
    new CZarimGridLayout(content, preview);
    // A preview that cannot start is left out.
    if (!preview->Startup()) {
        qCritical("Failed to start the light preview");
        delete content;
        return true;
    }
    QDockWidget* dock =
        CreateDockableWindow("Light Preview", content, Qt::BottomDockWidgetArea, nullptr);
    if (!dock) {
        delete content;
        return false;
    }
    // The content now belongs to a dock, so a failure here does not delete it, unlike the exits
    // above.
    if (!connect(dock, &QDockWidget::visibilityChanged, preview,
                 &ColorControlledLightNodePreview::slotVisibilityChanged) ||
        !connect(content, &CZarimDockingWidget::itemDockResized, preview,
                 &ColorControlledLightNodePreview::slotParentResized))
        return false;
    m_NodeViews.m_pNodePreview = preview;
    // Shows the light that is already current, since the preview was not there when it was
    // selected.
    preview->RefreshFromSource(m_pCurrentNode);
    return true;
}
