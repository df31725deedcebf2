/*
 * Builds a fresh controller for each test, connects it to a real list, light controls, preview and
 * canvas and to fakes for the rest, and takes it all down afterwards. A test drives the
 * controller's slots, then reads the outcome through helpers that query the project's node list,
 * the widgets or the current undo entry. Node state can be copied into plain values, so snapshots
 * taken around an undo stay comparable even if the node objects were replaced. Construction order
 * matters: settings, controller, the views that take references to it, and finally their
 * registration with the controller.
 */
#pragma once

#include "NodeViewFakes.h"

#include "CleanSettings.h"
#include "app/CMainUI.h"
#include "kit/CDragButton.h"
#include "kit/CZarimDockingWidget.h"
#include "panels/CLightControlPanel.h"
#include "panels/CLightNodeListBox.h"
#include "panels/CLightNodePreview.h"
#include "panels/ColorControlledLightNodePreview.h"
#include "render/CGlowvexController.h"
#include "scene/project/RUZOrAvaruziVazoridu.h"
#include "views/CCanvasView.h"
#include "views/CHdrCanvas.h"

#include <gtest/gtest.h>

#include <QSettings>
#include <QTemporaryDir>

#include <cstdlib>
#include <memory>
#include <mutex>
#include <ostream>
#include <string>
#include <tuple>
#include <vector>

// What undo must bring back of one node.
struct CNodeState
{
    unsigned m_nId;
    std::wstring m_strName;
    bool m_bSolo;
    bool m_bOn;
    bool m_bPickable;
    bool m_bLocked;
    float m_fLongitude;
    float m_fLatitude;
    float m_fScaleX;

    // Floats are compared exactly, without a tolerance, so a restored angle or scale must equal
    // the saved one and not merely come close.
    bool operator==(const CNodeState& other) const
    {
        return std::tie(m_nId, m_strName, m_bSolo, m_bOn, m_bPickable, m_bLocked, m_fLongitude,
                        m_fLatitude, m_fScaleX) ==
               std::tie(other.m_nId, other.m_strName, other.m_bSolo, other.m_bOn,
                        other.m_bPickable, other.m_bLocked, other.m_fLongitude,
                        other.m_fLatitude, other.m_fScaleX);
    }
};

// GoogleTest picks this operator up to print a state when an assertion fails. The name is narrowed
// character by character for display only; equality still uses the wide string.
inline std::ostream& operator<<(std::ostream& out, const CNodeState& state)
{
    out << "{id " << state.m_nId << ", name " << std::string(state.m_strName.begin(),
                                                             state.m_strName.end())
        << ", solo " << state.m_bSolo << ", on " << state.m_bOn << ", pickable "
        << state.m_bPickable << ", locked " << state.m_bLocked << ", at " << state.m_fLongitude
        << "/" << state.m_fLatitude << ", width " << state.m_fScaleX << "}";
    return out;
}

// A controller with fakes for every view but the canvas, not started: the node commands need
// no window. The canvas's renders stay queued on the stopped render managers.
class NodeControllerTest : public ::testing::Test
{
protected:
    // An ASSERT that fails here returns from SetUp at once and GoogleTest skips the test body, but
    // TearDown still runs and may find later members null.
    void SetUp() override
    {
        ASSERT_TRUE(m_data.isValid());
        // Runs before the controller is constructed, so the controller's constructor already meets
        // the prepared settings.
        UseCleanSettings(m_data.path());
        m_controller = std::make_unique<CMainUI>();
        m_handler = std::make_unique<CFakeNodeGuiHandler>(*m_controller);
        CMainUI& controller = *m_controller;
        // The real list, light controls and preview, wired as the controller wires its docks;
        // the preview renders through a counter.
        m_list = std::make_unique<CLightNodeListBox>(nullptr, QRect(QPoint(0, 0), QPoint(148, 326)),
                                                     controller, controller, controller,
                                                     controller);
        QObject::connect(m_list.get(),
                         QOverload<int, int>::of(&CDynamicListBox::itemListBoxEventRaised),
                         &controller, &CMainUI::slotListBoxEventRaised);
        m_panel = std::make_unique<CLightControlPanel>(nullptr, controller);
        ASSERT_TRUE(m_panel->Startup());
        m_preview = std::make_unique<ColorControlledLightNodePreview>(
            nullptr, m_previewRenders, controller, controller, controller);
        ASSERT_TRUE(m_preview->Startup());
        // Qt keeps a widget without a parent hidden until it is shown explicitly.
        m_preview->show();
        m_pCanvasDock = std::make_unique<CZarimDockingWidget>(nullptr);
        m_pCanvas = std::make_unique<CCanvasView>(Project(), controller, controller, controller,
                                                  controller, controller, controller, controller);
        ASSERT_TRUE(m_pCanvas->Startup(*m_pCanvasDock, nullptr, 64));
        // The struct carries raw pointers; the fixture's unique_ptrs keep ownership, so these
        // objects must stay alive while the controller may use them.
        CNodeViews views;
        views.m_pLightList = m_list.get();
        views.m_pCanvas = m_pCanvas.get();
        views.m_pNodeGuiHandler = m_handler.get();
        views.m_pLightControlPanel = m_panel.get();
        views.m_pNodePreview = m_preview.get();
        m_controller->SetNodeViews(views);
        m_controller->SetNodeDialogs(&m_dialogs);
        // The render controller over the fake bridge: light paint traces and the light cam.
        m_renderController = std::make_unique<CGlowvexController>(
            *m_controller, m_renderView, *m_controller, *m_controller, Project());
        m_renderController->StartupGlowvex();
        m_controller->AttachRenderView(*m_renderController, *m_renderController, m_renderView);
    }

    void TearDown() override
    {
        // The list, panel, preview and canvas go before the controller, because they were
        // constructed with references to it. The render controller goes after it, so what was
        // attached in SetUp stays alive for the controller's whole life. Resetting a pointer that
        // SetUp never filled does nothing.
        m_list.reset();
        m_panel.reset();
        m_preview.reset();
        m_pCanvasDock.reset();
        m_pCanvas.reset();
        m_controller.reset();
        m_renderController.reset();
        QSettings("Tessmoor", "LumerinV5").clear();
    }

    // Refers into the controller, so it is usable only between the controller's creation in SetUp
    // and its reset in TearDown.
    RUZOrAvaruziVazoridu& Project() { return m_controller->GetLightCore().GetProjectSettings(); }

    CHdrCanvas& Canvas() { return *m_pCanvas->GetCanvas(); }
    // The radians of one canvas pixel across and down.
    float Across()
    {
        float across = 0.0f;
        float down = 0.0f;
        m_pCanvas->GetAnglesPerPixel(across, down);
        return across;
    }
    float Down()
    {
        float across = 0.0f;
        float down = 0.0f;
        m_pCanvas->GetAnglesPerPixel(across, down);
        return down;
    }

    // Returns a copy made under the list mutex, so callers can iterate after the lock is gone. The
    // pointers still belong to the project: call this again after an undo instead of reusing an
    // earlier result.
    std::vector<CLightNodeBase*> Nodes()
    {
        std::lock_guard<std::recursive_mutex> lock(Project().GetNodeListMutex());
        return Project().GetLightNodes();
    }

    // The project's nodes in list order.
    std::vector<CNodeState> States()
    {
        std::vector<CNodeState> states;
        for (CLightNodeBase* node : Nodes())
            states.push_back({node->m_nNodeId, node->GetName(), node->IsSolo(), node->IsLightOn(),
                              node->m_bPickable, node->m_bLocked, node->GetLongitude(),
                              node->GetLatitude(), node->GetScaleX()});
        return states;
    }

    // Creates count super lights through the menu; the last is current.
    void CreateLights(int count)
    {
        for (int i = 0; i < count; ++i)
            m_controller->slotMenuCreateNewSuperLight();
    }

    // The light list shows exactly the project's nodes, the last one on top.
    void ExpectListMirrorsProject()
    {
        // The project appends at the back while the list is read from the top, so nodes with ids
        // 1, 2, 3 must appear as rows 3, 2, 1. Comparing whole vectors also catches missing, extra
        // and duplicate rows.
        std::vector<CLightNodeBase*> reversed = Nodes();
        std::reverse(reversed.begin(), reversed.end());
        std::vector<unsigned> rows;
        std::vector<unsigned> nodes;
        for (CLightNodeBase* node : m_list->GetNodesFromTop())
            rows.push_back(node->m_nNodeId);
        for (CLightNodeBase* node : reversed)
            nodes.push_back(node->m_nNodeId);
        EXPECT_EQ(rows, nodes);
    }

    // No undo step is left open.
    bool StepsClosed()
    {
        const CUndoEntry* entry = m_controller->GetLightCore().GetCurrentUndoNode();
        // A null entry means there is no current step, which counts as closed; only an existing
        // entry that is not finalised gives false.
        return entry == nullptr || entry->m_bFinalised;
    }

    // Declared ahead of the other data members and therefore destroyed last; the directory is
    // deleted with it.
    QTemporaryDir m_data;
    // The light controls offer a drag (the width button is enabled).
    bool ControlsActive() const
    {
        return m_panel->GetButton(CLightControlPanel::eB_ScaleWidth)->isEnabled();
    }

    // The node the preview shows.
    CLightNodeBase* PreviewNode() const { return m_preview->GetPreview()->GetNode(); }

    std::unique_ptr<CZarimDockingWidget> m_pCanvasDock;
    std::unique_ptr<CCanvasView> m_pCanvas;
    std::unique_ptr<CFakeNodeGuiHandler> m_handler;
    // This and the two fakes below are declared before the controller and the preview, so they
    // outlive the objects that were handed references or pointers to them.
    CCountingRenderManager m_previewRenders;
    CFakeNodeDialogs m_dialogs;
    CFakeRenderView m_renderView;
    std::unique_ptr<CMainUI> m_controller;
    // SetUp gives its corners as (0, 0) and (148, 326). QRect counts both corners as inside, which
    // makes it 149 by 327 pixels.
    std::unique_ptr<CLightNodeListBox> m_list;
    std::unique_ptr<CLightControlPanel> m_panel;
    std::unique_ptr<ColorControlledLightNodePreview> m_preview;
    std::unique_ptr<CGlowvexController> m_renderController;
};
