// The light list, light controls and light preview wired to the controller: rows follow the
// project through loading, resetting and reordering, tick boxes and dropped presets act on the
// project, the controls follow the current light and a preview drag is one undo step.
#include "NodeControllerFixture.h"

#include "panels/CLightNodeListItem.h"
#include "scene/lightnode/CLNSuperLight.h"

#include <QApplication>
#include <QDropEvent>
#include <QFile>
#include <QMimeData>
#include <QMouseEvent>

#include <string>

namespace
{
// Extends the controller fixture with left-button input for the light list. Positions are in the
// list's own coordinates: the tests treat rows as 25 pixels high, so y 12 hits the first row and y
// 25 + 12 the second.
class LightPanelsControllerTest : public NodeControllerTest
{
protected:
    void Send(QEvent::Type type, QPoint pos)
    {
        // Qt takes the button that caused the event first and the buttons held afterwards second.
        // A move therefore has no causing button but the left one held, and a release has the left
        // one as cause and none held.
        QMouseEvent event(type, pos, m_list->mapToGlobal(pos),
                          type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton,
                          type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton,
                          Qt::NoModifier);
        // sendEvent runs the handlers before it returns, so a test can check the outcome at once
        // and the event can live on the stack.
        QApplication::sendEvent(m_list.get(), &event);
    }

    void Click(QPoint pos)
    {
        Send(QEvent::MouseButtonPress, pos);
        Send(QEvent::MouseButtonRelease, pos);
    }

    // The name must be UTF-8. It is joined to the data directory and converted to the platform's
    // file name encoding, since the controller and the project take paths as std::string.
    std::string FilePath(const char* name) const
    {
        return QFile::encodeName(m_data.filePath(QString::fromUtf8(name))).toStdString();
    }
};

} // namespace

TEST_F(LightPanelsControllerTest, RowsFollowTheProjectThroughSaveResetAndLoad)
{
    CreateLights(3);
    ExpectListMirrorsProject();
    const std::string path = FilePath("three.Qmb");
    ASSERT_TRUE(m_controller->SaveProject(path));

    // Emptying project, list and preview first means that the three rows checked after the load
    // can only come from the file.
    m_controller->ResetProject(false, false, false);
    EXPECT_TRUE(Nodes().empty());
    EXPECT_TRUE(m_list->GetNodesFromTop().empty());
    EXPECT_EQ(PreviewNode(), nullptr);

    m_controller->LoadProject(path);
    ASSERT_EQ(Nodes().size(), 3u);
    ExpectListMirrorsProject();
    // A second load replaces the rows instead of adding to them.
    m_controller->LoadProject(path);
    ASSERT_EQ(Nodes().size(), 3u);
    ExpectListMirrorsProject();
}

TEST_F(LightPanelsControllerTest, DraggingARowReordersTheProjectAndOneUndoRestoresIt)
{
    CreateLights(3);
    // Keeps pointers in project order, which is the list from the bottom up. The comparisons below
    // are by identity, so reordering, undo and redo have to move the same node objects and not
    // recreate them.
    const std::vector<CLightNodeBase*> before = Nodes();
    // Rows from the top: node 2, node 1, node 0. Drag the top row below the middle one.
    Send(QEvent::MouseButtonPress, QPoint(120, 12));
    Send(QEvent::MouseMove, QPoint(120, 30));
    // y 30 is in the upper half of the second row and y 45 in its lower half, which is what puts
    // the dragged row below it.
    Send(QEvent::MouseMove, QPoint(120, 45));
    Send(QEvent::MouseButtonRelease, QPoint(120, 45));
    // From the top the rows are now node 1, node 2, node 0; read from the bottom, that is 0, 2, 1.
    EXPECT_EQ(Nodes(), (std::vector<CLightNodeBase*>{before[0], before[2], before[1]}));
    ExpectListMirrorsProject();
    EXPECT_EQ(m_controller->GetCurrentNode(), before[2]);
    EXPECT_TRUE(StepsClosed());

    m_controller->slotMenuEditUndo();
    EXPECT_EQ(Nodes(), before);
    ExpectListMirrorsProject();
    m_controller->slotMenuEditRedo();
    EXPECT_EQ(Nodes(), (std::vector<CLightNodeBase*>{before[0], before[2], before[1]}));
    ExpectListMirrorsProject();
}

TEST_F(LightPanelsControllerTest, TickBoxesToggleTheirNodeInOneUndoStep)
{
    CreateLights(2);
    CLightNodeBase* top = Nodes()[1];
    CLightNodeBase* bottom = Nodes()[0];
    // The item is looked up once and used to the end of the test, so the list must keep the same
    // item object through clicks, undos and the menu command.
    auto* row = m_list->FindItem(bottom);
    ASSERT_NE(row, nullptr);
    // The bottom row's solo box: the click makes the row's node current, then solos it.
    Click(QPoint(30, 25 + 12));
    EXPECT_EQ(m_controller->GetCurrentNode(), bottom);
    EXPECT_TRUE(bottom->IsSolo());
    EXPECT_FALSE(top->IsSolo());
    EXPECT_TRUE(row->GetCheckedState(CLightNodeListItem::eTIT_Solo));
    EXPECT_TRUE(StepsClosed());
    // The lock box; locked, the light controls go inactive.
    Click(QPoint(70, 25 + 12));
    EXPECT_TRUE(bottom->m_bLocked);
    EXPECT_TRUE(row->GetCheckedState(CLightNodeListItem::eTIT_Locked));
    EXPECT_FALSE(ControlsActive());

    // The first undo may take back the lock alone. The solo has to survive until the second, as
    // each click is a step of its own.
    m_controller->slotMenuEditUndo();
    EXPECT_FALSE(bottom->m_bLocked);
    EXPECT_FALSE(row->GetCheckedState(CLightNodeListItem::eTIT_Locked));
    EXPECT_TRUE(ControlsActive());
    m_controller->slotMenuEditUndo();
    EXPECT_FALSE(bottom->IsSolo());
    EXPECT_FALSE(row->GetCheckedState(CLightNodeListItem::eTIT_Solo));

    // Flags changed by a menu reach the rows' tick boxes.
    m_controller->slotMenuEditSoloAll();
    // The undo above left this box clear, so a tick here comes from the menu command.
    EXPECT_TRUE(row->GetCheckedState(CLightNodeListItem::eTIT_Solo));
    EXPECT_TRUE(m_list->FindItem(top)->GetCheckedState(CLightNodeListItem::eTIT_Solo));
}

// A rename and a bulb, solo and lock click on the bottom light, each one step, taken back and
// put back one at a time: after every step each row shows its node's flags and name.
TEST_F(LightPanelsControllerTest, EveryUndoAndRedoStepLeavesEachRowAsItsNode)
{
    CreateLights(2);
    // Finds nodes and rows afresh on each call, so nothing is held across an undo or redo. A
    // failed ASSERT_NE leaves just this lambda, not the calling test; the text in when tells which
    // step failed.
    auto expectRowsAsNodes = [this](const char* when) {
        for (CLightNodeBase* node : Nodes()) {
            auto* row = m_list->FindItem(node);
            ASSERT_NE(row, nullptr) << when;
            EXPECT_EQ(row->GetCheckedState(CLightNodeListItem::eTIT_LightOn), node->IsLightOn())
                << when;
            EXPECT_EQ(row->GetCheckedState(CLightNodeListItem::eTIT_Solo), node->IsSolo())
                << when;
            EXPECT_EQ(row->GetCheckedState(CLightNodeListItem::eTIT_Locked), node->m_bLocked)
                << when;
            EXPECT_EQ(row->GetDisplayName().toStdWString(), std::wstring(node->GetName()))
                << when;
        }
    };
    CLightNodeBase* bottom = Nodes()[0];
    // Rename works on the current node, so the bottom light is selected first, and the dialog's
    // answer is queued before the command asks for it.
    m_controller->UpdateCurrentlySelectedNode(bottom);
    m_dialogs.m_dqAnswers.push_back("Renamed");
    m_controller->slotMenuEditRename();
    // The bottom row's bulb, solo and lock boxes.
    for (int x : {10, 30, 70})
        Click(QPoint(x, 25 + 12));
    // Confirms that all four edits took hold; otherwise the undo loop would compare rows that
    // never changed. The light starts lit, so its bulb click turns it off, while the other two
    // clicks turn flags on.
    ASSERT_FALSE(bottom->IsLightOn());
    ASSERT_TRUE(bottom->IsSolo());
    ASSERT_TRUE(bottom->m_bLocked);
    ASSERT_EQ(std::wstring(bottom->GetName()), L"Renamed");
    expectRowsAsNodes("after the clicks");
    // Four steps were made: rename, bulb, solo, lock. Undo takes them back from the lock to the
    // rename, and redo repeats them in the original order.
    for (int step = 1; step <= 4; ++step) {
        m_controller->slotMenuEditUndo();
        expectRowsAsNodes(("undo " + std::to_string(step)).c_str());
    }
    ASSERT_TRUE(bottom->IsLightOn());
    for (int step = 1; step <= 4; ++step) {
        m_controller->slotMenuEditRedo();
        expectRowsAsNodes(("redo " + std::to_string(step)).c_str());
    }
    EXPECT_FALSE(bottom->IsLightOn());
    EXPECT_TRUE(bottom->m_bLocked);
}

TEST_F(LightPanelsControllerTest, APresetDroppedOnTheListCreatesTheLight)
{
    QFile preset(QStringLiteral(":/res/presets/HexLight.xml"));
    ASSERT_TRUE(preset.open(QIODevice::ReadOnly));
    QByteArray record = preset.readAll();
    // Cuts everything before the node record so that the test can write its own tags in front of
    // it.
    record.remove(0, record.indexOf("<node>"));
    const std::string path = FilePath("\xc3\x89t\xc3\xa9 Hex.xml");
    {
        // The inner scope closes the file, and so flushes it, before PopulatePresets reads it.
        QFile file(QFile::decodeName(path.c_str()));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("<tags><tag>hex</tag><version>24</version></tags>\n" + record);
    }
    std::vector<std::string> paths{path};
    ASSERT_TRUE(Project().PopulatePresets(paths));

    QMimeData data;
    // The payload is "lightnode!" followed by the preset's file name without its extension, in
    // UTF-8. The accented letters check that the name survives the trip from file to drop.
    data.setData("zarim/preset", QByteArray("lightnode!\xc3\x89t\xc3\xa9 Hex"));
    QDragEnterEvent enter(QPoint(40, 40), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(m_list.get(), &enter);
    EXPECT_TRUE(enter.isAccepted());
    QDropEvent drop(QPointF(40, 40), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(m_list.get(), &drop);
    EXPECT_TRUE(drop.isAccepted());
    ASSERT_EQ(Nodes().size(), 1u);
    // The light's name comes from the node record, not from the file name in the payload.
    EXPECT_EQ(std::wstring(Nodes()[0]->GetName()), L"Hex Light");
    EXPECT_EQ(m_controller->GetCurrentNode(), Nodes()[0]);
    ExpectListMirrorsProject();
    Project().DeletePresets();
}

TEST_F(LightPanelsControllerTest, NodeNamesReachThePanelsAsUtf8)
{
    CreateLights(1);
    CLightNodeBase* node = Nodes()[0];
    // Covers two-byte and three-byte UTF-8: U+00C9 becomes c3 89 and U+5149 becomes e5 85 89.
    node->UpdateName(L"\u00c9t\u00e9 \u5149");
    std::string name;
    ASSERT_TRUE(m_controller->GetNodeName(static_cast<int>(node->m_nNodeId), name));
    EXPECT_EQ(name, "\xc3\x89t\xc3\xa9 \xe5\x85\x89");
}

TEST_F(LightPanelsControllerTest, LightControlsFollowTheCurrentLight)
{
    CreateLights(1);
    // The cast is unchecked and relies on CreateLights making super lights.
    auto* light = static_cast<CLNSuperLight*>(Nodes()[0]);
    auto enabled = [this](CLightControlPanel::eButtons button) {
        return m_panel->GetButton(button)->isEnabled();
    };
    EXPECT_TRUE(enabled(CLightControlPanel::eB_Rotate));
    EXPECT_FALSE(enabled(CLightControlPanel::eB_SmartDolly));

    // These two lines change the node directly, so the light is selected again afterwards to bring
    // the buttons up to date.
    light->SetMasterProjection(ePT_Planar);
    light->m_RenderableNodeData.m_bRenderToCard = true;
    m_controller->UpdateCurrentlySelectedNode(light);
    EXPECT_FALSE(enabled(CLightControlPanel::eB_Rotate));
    EXPECT_TRUE(enabled(CLightControlPanel::eB_SmartDolly));
    EXPECT_TRUE(enabled(CLightControlPanel::eB_Luminosity));

    m_controller->slotMenuEditLock();
    for (int i = 0; i < CLightControlPanel::eB_Count; ++i)
        EXPECT_FALSE(enabled(static_cast<CLightControlPanel::eButtons>(i))) << i;
    m_controller->slotMenuEditDeselect();
    EXPECT_FALSE(enabled(CLightControlPanel::eB_ScaleWidth));
}

TEST_F(LightPanelsControllerTest, APreviewDragMovesTheCentreOffsetInOneUndoStep)
{
    CreateLights(1);
    CLightNodeBase* light = Nodes()[0];
    CLightNodePreview* preview = m_preview->GetPreview();
    // The size is set before the square and its left edge are read, because the drag points are
    // computed from them.
    m_preview->resize(300, 260);
    ASSERT_EQ(PreviewNode(), light);
    const QRect square = preview->GetPreviewRect();
    const int left = preview->PreviewLeft();
    // Same button rules as Send, but aimed at the preview and in its coordinates.
    auto send = [preview](QEvent::Type type, QPoint pos) {
        QMouseEvent event(type, pos, preview->mapToGlobal(pos),
                          type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton,
                          type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton,
                          Qt::NoModifier);
        QApplication::sendEvent(preview, &event);
    };
    // The square's left edge is added to x because mouse positions are relative to the whole
    // widget.
    const QPoint centre(left + square.width() / 2, square.height() / 2);
    const QPoint quarter(left + square.width() / 4, square.height() / 4);
    send(QEvent::MouseButtonPress, centre);
    // A stop halfway makes the drag two moves, which must still end up as one undo step.
    send(QEvent::MouseMove, (centre + quarter) / 2);
    send(QEvent::MouseMove, quarter);
    EXPECT_TRUE(m_controller->DraggingMouse());
    send(QEvent::MouseButtonRelease, quarter);
    EXPECT_FALSE(m_controller->DraggingMouse());
    // The offset is measured in half squares. In a square 200 pixels wide the drag covers 100 - 50
    // = 50 pixels, and 50 / 100 = 0.5; the tolerance of 0.02 is then 2 pixels and absorbs integer
    // rounding.
    EXPECT_NEAR(light->GetCenterOffset().x, 0.5f, 0.02f);
    EXPECT_NEAR(light->GetCenterOffset().y, 0.5f, 0.02f);
    EXPECT_TRUE(StepsClosed());

    m_controller->slotMenuEditUndo();
    // Undo has to return to the start, not to the 0.25 of the halfway move.
    EXPECT_NEAR(light->GetCenterOffset().x, 0.0f, 1e-6f);
    EXPECT_NEAR(light->GetCenterOffset().y, 0.0f, 1e-6f);
    m_controller->slotMenuEditRedo();
    EXPECT_NEAR(light->GetCenterOffset().x, 0.5f, 0.02f);
}
