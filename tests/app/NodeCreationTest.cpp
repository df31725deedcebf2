// Creating nodes from the built-in presets and from node text, and converting a light to an
// uber light, through the controller.
#include "NodeControllerFixture.h"

#include "scene/lightnode/CLNSuperLight.h"

#include "scene/shading/CGradient.h"

#include <QDir>
#include <QFile>

namespace
{
// One row of the preset table: the menu slot to trigger and the name and size the resulting light
// must have.
struct CPresetCase
{
    const char* m_szName;
    // Has to be invoked on the raw pointer from get(), since unique_ptr offers no ->* operator.
    void (CMainUI::*m_pSlot)();
    const wchar_t* m_szNodeName;
    float m_fWidth;
    float m_fHeight;
};

// NodeControllerTest already derives from testing::Test, so the parameter comes from
// WithParamInterface; TestWithParam would bring in a second Test base.
class CreationPresetTest : public NodeControllerTest,
                           public ::testing::WithParamInterface<CPresetCase>
{
};

const CPresetCase g_aPresetCases[] = {
    {"Round", &CMainUI::slotMenuCreateNewRoundLight, L"Round Light", 0.2f, 0.2f},
    {"Rect", &CMainUI::slotMenuCreateNewRectLight, L"Rect Light", 0.2f, 0.2f},
    {"Hex", &CMainUI::slotMenuCreateNewHexLight, L"Hex Light", 0.2f, 0.2f},
    {"PatchGradient", &CMainUI::slotMenuCreateNewPatchGradientLight, L"Gradient Background",
     10.0f, 10.0f},
    {"Picture", &CMainUI::slotMenuCreateNew3DPictureLight, L"Picture Light", 0.2f, 0.2f},
    {"Dark", &CMainUI::slotMenuCreateNewDarkLight, L"Dark Light", 0.2f, 0.2f},
    {"SunShade", &CMainUI::slotMenuCreateNewSunShadeLight, L"Sun Shade Light", 2.0f, 4.0f},
    {"Gradient", &CMainUI::slotMenuCreateNew3DGradientLight, L"Gradient Light", 0.2f, 0.2f},
    {"PatchImage", &CMainUI::slotMenuCreateNewPatchImageLight, L"Picture Background", 10.0f,
     10.0f},
    {"Sky", &CMainUI::slotMenuCreateNewSkyLight, L"Sky Background", 10.0f, 10.0f},
    {"Uber", &CMainUI::slotMenuCreateNewUberLight, L"Uber Light", 0.2f, 0.2f},
};

// One light exists beforehand, so the preset light must land at index 1 and a single undo must
// take the count from 2 back to 1. If creation recorded more than one step, that one undo would
// not be enough. The expected angles are pi and pi/2.
TEST_P(CreationPresetTest, CreatesTheNamedLightAtTheCanvasCentreAsOneStep)
{
    const CPresetCase& preset = GetParam();
    CreateLights(1);
    (m_controller.get()->*preset.m_pSlot)();
    const std::vector<CLightNodeBase*> nodes = Nodes();
    // Fatal on purpose: the next line indexes element 1, which would be out of range if the slot
    // had created nothing.
    ASSERT_EQ(nodes.size(), 2u);
    CLightNodeBase* node = nodes[1];
    EXPECT_STREQ(node->GetName(), preset.m_szNodeName);
    EXPECT_EQ(node->GetNodeType(), eLNT_SuperLight);
    EXPECT_NEAR(node->GetLongitude(), 3.1415927f, 1e-5f);
    EXPECT_NEAR(node->GetLatitude(), 1.5707964f, 1e-5f);
    EXPECT_FLOAT_EQ(node->GetScaleX(), preset.m_fWidth);
    EXPECT_FLOAT_EQ(node->GetScaleY(), preset.m_fHeight);
    EXPECT_TRUE(node->IsLightOn());
    EXPECT_EQ(m_controller->GetCurrentNode(), node);
    EXPECT_EQ(m_list->GetCurrentItemNode(), node);
    EXPECT_TRUE(Canvas().AreUpdatesEnabled());
    EXPECT_TRUE(StepsClosed());
    ExpectListMirrorsProject();

    m_controller->slotMenuEditUndo();
    EXPECT_EQ(Nodes().size(), 1u);
    ExpectListMirrorsProject();
}

INSTANTIATE_TEST_SUITE_P(Presets, CreationPresetTest, ::testing::ValuesIn(g_aPresetCases),
                         [](const ::testing::TestParamInfo<CPresetCase>& info) {
                             // Becomes the suffix of the test name, so it must be unique and hold
                             // only letters, digits or underscores. That is why the short key is
                             // used and not the node name with its spaces.
                             return std::string(info.param.m_szName);
                         });

} // namespace

// Feeds five bad inputs in turn: a version that is no number, text that breaks off inside an
// element, empty text, a null path and a missing file. Each must return false, and afterwards
// there may be no node, no list row and no undo entry, with canvas updates still enabled.
TEST_F(NodeControllerTest, UnreadableNodeTextCreatesNothingAndLeavesTheCanvasUpdating)
{
    CLightNodeBase* node = nullptr;
    EXPECT_FALSE(m_controller->LoadLightNodeFromRawData("<version>x</version>", "", &node,
                                                        CNodeCreationParams(), nullptr));
    EXPECT_FALSE(m_controller->LoadLightNodeFromRawData("<nodetype>6</nodetype><scalex>", "",
                                                        &node, CNodeCreationParams(), nullptr));
    EXPECT_FALSE(m_controller->LoadLightNodeFromRawData("", "", &node, CNodeCreationParams(),
                                                        nullptr));
    EXPECT_FALSE(m_controller->LoadLightNodeFromFile(nullptr, &node));
    EXPECT_FALSE(m_controller->LoadLightNodeFromFile("/nonexistent/light.xml", &node));
    EXPECT_EQ(node, nullptr);
    EXPECT_TRUE(Nodes().empty());
    EXPECT_TRUE(m_list->GetNodesFromTop().empty());
    EXPECT_TRUE(Canvas().AreUpdatesEnabled());
    EXPECT_EQ(m_controller->GetLightCore().GetCurrentUndoNode(), nullptr);
}

// A node file written in UTF-8 keeps a name outside ASCII: "Lumière ☀".
TEST_F(NodeControllerTest, NodeFileNamesAreReadAsUtf8)
{
    QFile preset(":/res/presets/RectLight.xml");
    ASSERT_TRUE(preset.open(QIODevice::ReadOnly));
    QByteArray text = preset.readAll();
    // C3 A8 is the UTF-8 form of U+00E8 and E2 98 80 that of U+2600, so these five bytes must come
    // back as two characters. A hex escape swallows any hex digits after it; here r and the angle
    // bracket end the runs. If the preset's name element ever changes, nothing is replaced and the
    // final name check fails.
    text.replace("<nodename>Rect Light</nodename>", "<nodename>Lumi\xC3\xA8re \xE2\x98\x80</nodename>");
    const QString path = QDir::temp().filePath("NodeFileNamesAreReadAsUtf8.xml");
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(text);
    // Closing flushes the buffered text to disk before the loader opens the same path.
    file.close();
    CLightNodeBase* node = nullptr;
    // The loader takes a narrow path, so encodeName converts it to the platform's file name
    // encoding. The temporary byte array lives until the call has returned, which keeps the
    // pointer valid.
    ASSERT_TRUE(m_controller->LoadLightNodeFromFile(QFile::encodeName(path).constData(), &node));
    // Removed before the checks on the node, so a failure there leaves no file behind.
    QFile::remove(path);
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(std::wstring(node->GetName()), L"Lumi\u00E8re \u2600");
}

TEST_F(NodeControllerTest, NodeFileIsPlacedByTheGivenParametersAndReadRelativeToItsFolder)
{
    QFile preset(":/res/presets/RectLight.xml");
    // Puts a first node from the same preset into the project, so the id check at the end has
    // something to collide with.
    m_controller->slotMenuCreateNewRectLight();
    ASSERT_TRUE(preset.open(QIODevice::ReadOnly));
    CNodeCreationParams place;
    place.m_fLongitude = 1.0f;
    place.m_fLatitude = 0.5f;
    // Set together with the angles. The node is then expected at 1.0 and 0.5 and not at pi and
    // pi/2, where the menu slots place theirs.
    place.m_bValid = true;
    CLightNodeBase* node = nullptr;
    ASSERT_TRUE(m_controller->LoadLightNodeFromRawData(preset.readAll().toStdString(), "/tmp",
                                                       &node, place, nullptr));
    ASSERT_NE(node, nullptr);
    EXPECT_FLOAT_EQ(node->GetLongitude(), 1.0f);
    EXPECT_FLOAT_EQ(node->GetLatitude(), 0.5f);
    EXPECT_EQ(Nodes().back(), node);
    // Both nodes stem from the same preset text, so loading must give the second one an id of its
    // own.
    EXPECT_NE(Nodes().front()->m_nNodeId, node->m_nNodeId);
}

TEST_F(NodeControllerTest, ConvertingToAnUberLightIsOneUndoableStep)
{
    CreateLights(1);
    auto* light = dynamic_cast<CLNSuperLight*>(Nodes()[0]);
    ASSERT_NE(light, nullptr);
    // Kept as a plain number, because the light object itself is not relied on to survive the
    // undo.
    const unsigned view = light->m_nPropertyView;
    m_controller->slotMenuEditConvertToUberLight();
    EXPECT_EQ(light->m_nPropertyView, 126984u);
    for (int c = 0; c < 4; ++c)
        EXPECT_EQ(static_cast<int>(light->m_aeChannelShader[c]), 2);
    EXPECT_EQ(static_cast<int>(light->m_aeChannelBlend[2]), 0);
    EXPECT_EQ(static_cast<int>(light->m_aeChannelBlend[3]), 1);
    EXPECT_EQ(light->m_anBlendChannelMapping[0], 0);
    EXPECT_EQ(light->m_anBlendChannelMapping[1], 1);
    EXPECT_EQ(light->m_anBlendChannelMapping[3], 2);
    EXPECT_EQ(light->m_aGradientData[3].m_eGradientComponents, GC_ALPHA);
    // All eight hex digits are F, so each colour byte is 255 whatever the channel order.
    EXPECT_EQ(light->m_aGradientData[3].m_AlphaGradient.GetPeg(CGradient::sm_nStartPeg).m_nColour,
              0xFFFFFFFFul);
    EXPECT_TRUE(StepsClosed());
    EXPECT_EQ(m_controller->GetNodeModifierCount(), 0);

    m_controller->slotMenuEditUndo();
    // Looked up again in the project, since undo may have put a different object in place of the
    // converted light.
    auto* restored = dynamic_cast<CLNSuperLight*>(Nodes()[0]);
    EXPECT_EQ(restored->m_nPropertyView, view);
}

// Undo is called straight after the change, with no slider release in between. It must revert the
// width and leave the light: had it skipped the slider's step and undone the creation instead, the
// list would be empty and the size assertion would stop the test.
TEST_F(NodeControllerTest, UndoRightAfterASliderMoveUndoesThatMove)
{
    CreateLights(1);
    const float width = Nodes()[0]->GetScaleX();
    m_controller->SliderInitialiseUndo(UT_NODE_CHANGE);
    // The new width has to differ from the one saved above, or the comparison after the undo would
    // pass without proving anything.
    Nodes()[0]->UpdateDimensions(0.7f, 0.7f);
    m_controller->StartRefresh();
    m_controller->slotMenuEditUndo();
    ASSERT_EQ(Nodes().size(), 1u);
    EXPECT_FLOAT_EQ(Nodes()[0]->GetScaleX(), width);
    EXPECT_FALSE(m_controller->DraggingMouse());
}
