/*
 * Loads light presets through a test project and checks what comes out. The first test compares
 * the built-in resources with a table, looking at both the raw text and the loaded node. The
 * second feeds hand-made files to CreateHoldingNodeFromPreset, including ones it must refuse, and
 * the third goes through PopulatePresets, tag search and DeletePresets. Files are written to the
 * temporary folder and must be closed before the project reads them.
 */
#include "ProjectFakes.h"

#include "scene/lightnode/CLNSuperLight.h"
#include "scene/project/CPreset.h"

#include <QFile>
#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

// Compared with EXPECT_EQ, so it has to be exactly the float the loader produces, not just close
// to it.
constexpr float g_fPi = 3.1415927f;

struct CBuiltIn
{
    const char* file;
    const wchar_t* name;
    float scaleX, scaleY;
    eCookieTypes cookie;
    eProjectionTypes projection;
    eShaderTypes shader;
    eBlendModeTypes blend;
};

// The expected content of each preset. Changing a preset's resource file means changing its row
// here too. The scales are compared exactly, as floats.
const CBuiltIn g_aBuiltIns[] = {
    {"RoundLight.xml", L"Round Light", 0.2f, 0.2f, eCT_Ellipse, ePT_3D, eST_Bulb, eBMT_Add},
    {"RectLight.xml", L"Rect Light", 0.2f, 0.2f, eCT_Square, ePT_3D, eST_Bulb, eBMT_Add},
    {"HexLight.xml", L"Hex Light", 0.2f, 0.2f, eCT_Hexagon, ePT_3D, eST_Bulb, eBMT_Add},
    {"PictureLight.xml", L"Picture Light", 0.2f, 0.2f, eCT_Square, ePT_3D, eST_Image, eBMT_Over},
    {"SunShade.xml", L"Sun Shade Light", 2.0f, 4.0f, eCT_Square, ePT_Planar, eST_Flat,
     eBMT_LowPass},
    {"PatchGradient.xml", L"Gradient Background", 10.0f, 10.0f, eCT_Square, ePT_Planar,
     eST_Gradient, eBMT_Add},
    {"PatchImage.xml", L"Picture Background", 10.0f, 10.0f, eCT_Square, ePT_Planar, eST_Image,
     eBMT_Add},
    {"DefaultBackgroundGradient.xml", L"Default Gradient Background", 10.0f, 10.0f, eCT_Square,
     ePT_Planar, eST_Gradient, eBMT_Add},
    {"3DGradient.xml", L"Gradient Light", 0.2f, 0.2f, eCT_Square, ePT_3D, eST_Gradient,
     eBMT_Add},
    {"DarkLight.xml", L"Dark Light", 0.2f, 0.2f, eCT_Square, ePT_3D, eST_Bulb, eBMT_Add},
    {"SkyLight.xml", L"Sky Background", 10.0f, 10.0f, eCT_Square, ePT_Planar, eST_Sky,
     eBMT_Over},
    {"UberLight.xml", L"Uber Light", 0.2f, 0.2f, eCT_Square, ePT_3D, eST_Bulb, eBMT_Add},
};

std::string ResourceText(const std::string& path)
{
    QFile file(QString::fromStdString(path));
    // A resource that cannot be opened gives an empty text, which then fails the check on the
    // version prefix.
    if (!file.open(QIODevice::ReadOnly))
        return std::string();
    return file.readAll().toStdString();
}

} // namespace

TEST(BuiltInPreset, EveryPresetLoadsAndMatchesItsRow)
{
    CTestProject test;
    for (const CBuiltIn& row : g_aBuiltIns) {
        const std::string path = std::string(":/res/presets/") + row.file;
        // The caller owns the node that comes back, so it is freed at the end of each pass.
        std::unique_ptr<CLightNodeBase> node(
            test.m_Project.CreateHoldingNodeFromPreset(path.c_str()));
        // ASSERT leaves the whole test, since the checks below would dereference the null node;
        // later rows are then not tried.
        ASSERT_NE(node, nullptr) << row.file;
        const std::string text = ResourceText(path);
        // Searching backwards from position 0 can only match at the start, so this is a prefix
        // test. The line breaks are part of it.
        EXPECT_EQ(text.rfind("<version>24</version>\n<node>\n", 0), 0u) << row.file;
        // A stored preset carries no node id and no card flag; the loaded node must show
        // 0xFFFFFFFF and false for them below.
        EXPECT_EQ(text.find("<nodeid>"), std::string::npos) << row.file;
        EXPECT_EQ(text.find("<rendertocard>"), std::string::npos) << row.file;

        // The cast is not checked at run time. It relies on every preset in the table holding a
        // super light.
        const auto& light = static_cast<const CLNSuperLight&>(*node);
        EXPECT_EQ(std::wstring(light.GetName()), row.name);
        EXPECT_EQ(light.m_nNodeId, 0xFFFFFFFFu) << row.file;
        EXPECT_EQ(light.GetScaleX(), row.scaleX) << row.file;
        EXPECT_EQ(light.GetScaleY(), row.scaleY) << row.file;
        EXPECT_EQ(light.m_eMasterCookie, row.cookie) << row.file;
        EXPECT_EQ(light.m_eMasterProjection, row.projection) << row.file;
        EXPECT_EQ(light.m_eMasterShader, row.shader) << row.file;
        EXPECT_EQ(light.m_eMasterBlend, row.blend) << row.file;
        EXPECT_EQ(light.GetLongitude(), g_fPi) << row.file;
        EXPECT_EQ(light.GetLatitude(), g_fPi / 2) << row.file;
        EXPECT_EQ(light.GetEulerZRotation(), 0.0f) << row.file;
        EXPECT_TRUE(light.GetRotationList().empty()) << row.file;
        EXPECT_EQ(light.m_RenderableNodeData.m_fValueMultiplier, 1.0f) << row.file;
        EXPECT_EQ(light.m_RenderableNodeData.m_fAlphaMultiplier, 1.0f) << row.file;
        EXPECT_FALSE(light.GetRenderToCard()) << row.file;
        EXPECT_TRUE(light.IsLightOn()) << row.file;
        EXPECT_FALSE(light.IsSolo()) << row.file;
    }
    EXPECT_TRUE(test.m_Project.GetLightNodes().empty()) << "holding nodes are not added";
}

TEST(BuiltInPreset, HoldingNodesFromFilesAndRefusals)
{
    CTestProject test;
    RUZOrAvaruziVazoridu& project = test.m_Project;
    // A missing file and a null path both give null, so callers have to test the result.
    EXPECT_EQ(project.CreateHoldingNodeFromPreset(":/res/presets/Missing.xml"), nullptr);
    EXPECT_EQ(project.CreateHoldingNodeFromPreset(nullptr), nullptr);

    // An ordinary file without the version prefix is read at the current version.
    std::string record;
    {
        std::unique_ptr<CLightNodeBase> round(
            project.CreateHoldingNodeFromPreset(":/res/presets/RoundLight.xml"));
        ASSERT_NE(round, nullptr);
        // A recognisable id goes into the saved record, so that the later check can tell a dropped
        // id from one that was never there.
        round->m_nNodeId = 12;
        round->SaveProjectToStream(record);
    }
    const std::string folder = testing::TempDir();
    const std::string path = folder + "Current.xml";
    {
        // The block closes the file before it is loaded; otherwise the text could still sit in
        // Qt's write buffer.
        QFile file(QString::fromStdString(path));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(record.c_str());
    }
    std::unique_ptr<CLightNodeBase> copy(project.CreateHoldingNodeFromPreset(path.c_str()));
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->m_nNodeId, 0xFFFFFFFFu) << "the record's id is dropped";
    EXPECT_EQ(std::wstring(copy->GetName()), L"Round Light");

    {
        // Opening with WriteOnly alone truncates, so the earlier record is replaced and not
        // extended.
        QFile file(QString::fromStdString(path));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(("<version>x</version>" + record).c_str());
    }
    EXPECT_EQ(project.CreateHoldingNodeFromPreset(path.c_str()), nullptr)
        << "a version prefix that does not close";
    {
        QFile file(QString::fromStdString(path));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // The largest unsigned 32-bit number: well formed, but still refused as a version.
        file.write(("<version>4294967295</version>" + record).c_str());
    }
    EXPECT_EQ(project.CreateHoldingNodeFromPreset(path.c_str()), nullptr);
}

TEST(BuiltInPreset, UserPresetsLoadThroughTheProject)
{
    CTestProject test;
    RUZOrAvaruziVazoridu& project = test.m_Project;
    std::string record = ResourceText(":/res/presets/HexLight.xml");
    // Drops the version line, leaving the bare node. The good file below carries its version
    // inside the tags block instead.
    record.erase(0, record.find("<node>"));
    const std::string good = testing::TempDir() + "Hex Key.xml";
    const std::string untagged = testing::TempDir() + "Untagged.xml";
    {
        QFile file(QString::fromStdString(good));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(("<tags><tag>hex</tag><version>24</version></tags>\n" + record).c_str());
        QFile other(QString::fromStdString(untagged));
        ASSERT_TRUE(other.open(QIODevice::WriteOnly));
        other.write(record.c_str());
    }
    // One file lacks tags, one is good and one does not exist. The call reports failure, yet the
    // good preset is still added.
    std::vector<std::string> paths{untagged, good, testing::TempDir() + "Absent.xml"};
    EXPECT_FALSE(project.PopulatePresets(paths));
    ASSERT_EQ(project.m_vecPresets.size(), 1u);
    const CPreset& preset = *project.m_vecPresets[0];
    // The key is the file name without folder and extension, while the name comes from the node
    // inside the file.
    EXPECT_EQ(preset.m_strKey, "Hex Key");
    EXPECT_EQ(preset.m_strName, "Hex Light");
    EXPECT_EQ(preset.m_strDescription, "Hex Light - Tags: hex");
    // The search returns keys, not names, and the capital H still matches the tag "hex".
    EXPECT_EQ(project.SearchForPresetsWithTag("H*"), std::vector<std::string>{"Hex Key"});

    std::vector<std::string> one{good};
    EXPECT_TRUE(project.PopulatePresets(one));
    // Loading the same file again adds a second entry; presets already present are neither
    // replaced nor skipped.
    EXPECT_EQ(project.m_vecPresets.size(), 2u);
    project.DeletePresets();
}
