/*
 * Loads documents in the old project format and checks how they are turned into CLNSuperLight
 * nodes. The helpers build a document from the inside out: Element makes one tagged value,
 * Gradient, Settings and COldNode::Text join such values, and Document wraps them with the header
 * and the node count. A test changes a few fields, hands the text to m_Test.Load and then looks at
 * the light list, the error messages and the refresh count. An image or gradient background
 * becomes a light of its own, ahead of those made from node records.
 */
#include "ProjectFakes.h"

#include "scene/lightnode/CLNSuperLight.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

namespace {

constexpr float g_fPi = 3.1415927f;

std::string Element(const std::string& name, const std::string& value)
{
    return "<" + name + ">" + value + "</" + name + ">\n";
}

// Holds one inner peg, at 0.5, besides the start and end colours. A converted gradient with a peg
// count of 1 has therefore been carried over, while 0 shows that it was built anew.
std::string Gradient(unsigned start, unsigned end)
{
    return Element("backgroundcolour", "0") + Element("startpegcolour", std::to_string(start)) +
           Element("endpegcolour", std::to_string(end)) + Element("usebackground", "false") +
           Element("quantisation", "-1") + Element("interpolationmode", "0") +
           Element("currentUiPegSelection", "-3") + Element("pegcount", "1") +
           "<peg>" + Element("colour", "8421504") + Element("position", "0.5") + "</peg>";
}

// The settings part of an old document, with the given background keys after "fastpreview".
std::string Settings(unsigned version, const std::string& background,
                     const std::string& host = "")
{
    return Element("magic", "Qmb") + Element("version", std::to_string(version)) +
           Element("build", "1") + Element("canquickrender", "false") + "<export>\n" +
           Element("file", "") + Element("sizeID", "0") + Element("quickrender", "true") +
           Element("renderguides", "false") + Element("fliplongitude", "false") +
           Element("typeID", "0") + Element("customwidth", "0") + host +
           Element("fastpreview", "false") + background + "</export>\n<glowvex>\n" +
           Element("glowvexmodel", "") + "</glowvex>\n";
}

// One old node record; extra replaces nothing but is appended before the closing line.
struct COldNode
{
    // Selects the preset: the tests use 0 for an ellipse, 2 for a hexagon, 4 for a photo and 5 for
    // a sun shade, and 3 as a type that is refused.
    int type = 0;
    std::string name = "Old";
    unsigned gel = 0x00FF8000;
    // Decides what becomes of the falloff gradient: 3 keeps the recorded one, while the tests
    // expect a stepped one from 0 and a linear one from 1.
    unsigned falloffStyle = 3;
    float minimum = 50.0f;
    // A whole element and not just a value, because a record may carry "compositesolid" in place
    // of "blendmode".
    std::string blend = Element("blendmode", "1");
    unsigned renderEnabled = 1;
    std::string photo;

    std::string Text() const
    {
        // The type appears twice in a record, at its start and after the rotation, and both are
        // written from this one string. The longitude key is spelt "longitide" in this format. Of
        // the two gradients the first is the falloff or luminosity and the second the colour, the
        // reverse of a gradient background.
        const std::string t = std::to_string(type);
        return "<node>\n" + Element("nodetype", t) + Element("longitide", "1.0") +
               Element("latitude", "1.2") + Element("scalex", "0.3") + Element("scaley", "0.25") +
               Element("rotation", "0.75") + Element("nodetype", t) +
               Element("gelcolour", std::to_string(gel)) +
               "<cachecolour>" + Element("red", "1") + Element("green", "1") +
               Element("blue", "1") + Element("alpha", "1") + "</cachecolour>\n" +
               Element("falloffstyle", std::to_string(falloffStyle)) +
               Element("falloffplateausize", "0.2") + Element("peakluminosity", "80") +
               Element("minimumluminosity", std::to_string(minimum)) +
               Element("renderhalfnode", "true") + blend + Element("darklight", "false") +
               Element("outsidefalloff", "true") + Element("alphablend", "50") +
               Element("bulbextent", "10") + Element("bulboffset", "5") +
               Element("nodename", name) + Gradient(0xFFFFFF, 0x000000) +
               Gradient(0xFF0000, 0x0000FF) + Element("colourmode", "1") +
               Element("renderenablednode", std::to_string(renderEnabled)) +
               Element("applylogtransform", "1") + photo + "</node>\n";
    }
};

std::string Document(unsigned version, const std::string& background,
                     const std::vector<COldNode>& nodes, const std::string& host = "")
{
    std::string text = "<?xml version=\"1.0\"?>\n<ZARIMProject>\n" +
                       Settings(version, background, host) +
                       Element("nodecount", std::to_string(nodes.size()));
    for (const COldNode& node : nodes)
        text += node.Text();
    return text + "</ZARIMProject>\n";
}

// Type 2 adds no background light. Soloing is on, so the render-enabled flag of a node remains its
// solo flag.
const std::string g_sNoBackground = Element("type", "2") + Element("soloinglights", "1");

class OlderProjectTest : public ::testing::Test
{
protected:
    CLNSuperLight& Light(size_t index)
    {
        return *static_cast<CLNSuperLight*>(m_Project.GetLightNodes().at(index));
    }

    CTestProject m_Test;
    RUZOrAvaruziVazoridu& m_Project = m_Test.m_Project;
    CFakeGuiLoadProject& m_Gui = m_Test.m_Gui;
};

TEST_F(OlderProjectTest, BackgroundOfTypeTwoAddsNoNode)
{
    ASSERT_EQ(m_Test.Load(Document(20, g_sNoBackground, {})), RUZOrAvaruziVazoridu::eLPR_Success);
    EXPECT_TRUE(m_Project.GetLightNodes().empty());
    EXPECT_EQ(m_Gui.m_nRefreshes, 1);
}

// A background type that is unknown or absent ends the whole load, in contrast to a refused node
// record, which is skipped.
TEST_F(OlderProjectTest, UnknownBackgroundTypeFails)
{
    EXPECT_EQ(m_Test.Load(Document(20, Element("type", "3"), {})),
              RUZOrAvaruziVazoridu::eLPR_Failure);
    EXPECT_EQ(m_Test.Load(Document(20, "", {})), RUZOrAvaruziVazoridu::eLPR_Failure);
}

TEST_F(OlderProjectTest, ImageBackground)
{
    // The flip and colourise keys are left out to test their defaults. Rotation 0 is expected at
    // half a turn, (0 + 0.5) * 2 pi = pi. Brightness 150 with wattage 100 gives a multiplier of
    // 1.5. Gel colour 255 is 0x0000FF and becomes 0xFF0000, as version 16 still swaps red and
    // blue.
    const std::string background =
        Element("type", "1") + Element("backplatefilename", "/plates/street.hdr") +
        Element("backplaterotation", "0") + Element("peakwattage", "100") +
        Element("backplatebrightness", "150") + Element("renderbackgroundnode", "1") +
        Element("backplategelcolour", "255") + Element("soloinglights", "1");
    ASSERT_EQ(m_Test.Load(Document(16, background, {})), RUZOrAvaruziVazoridu::eLPR_Success);
    ASSERT_EQ(m_Project.GetLightNodes().size(), 1u);
    CLNSuperLight& node = Light(0);
    EXPECT_EQ(std::wstring(node.GetName()), L"Picture Background");
    EXPECT_NEAR(node.GetLongitude(), g_fPi, 1e-5f);
    EXPECT_EQ(node.m_nNodeId, 0u);
    EXPECT_TRUE(node.IsSolo());
    const CImageLightData& image = node.m_MasterImageData;
    EXPECT_EQ(std::wstring(image.m_szPhotoBaseName), L"Background");
    EXPECT_EQ(image.m_TextureName.string(), "/plates/street.hdr");
    EXPECT_TRUE(image.m_bFlipLight) << "flipped when the key is missing";
    EXPECT_EQ(image.m_nColourMode, 0u) << "colourised when the key is missing";
    EXPECT_EQ(image.m_nTintColour, 0xFF0000u) << "red and blue swapped up to version 16";
    EXPECT_EQ(node.m_RenderableNodeData.m_fValueMultiplier, 1.5f);
    EXPECT_EQ(m_Gui.m_vecLoaded.size(), 1u);

    // 90 degrees and 30 minutes are 90 * 60 + 30 = 5430 minutes out of 21600 in a turn; with the
    // half turn added that is about 0.7514 turns, or 4.721 radians. Version 17 no longer swaps
    // colours, so 255 stays 255. The soloing and render keys are absent, which leaves the light
    // neither solo nor on.
    const std::string rotated =
        Element("type", "1") + Element("backplatefilename", "/p.hdr") +
        Element("backplaterotation", "90") + Element("backplaterotationminutes", "30") +
        Element("flipbackplate", "false") + Element("peakwattage", "1") +
        Element("backplatebrightness", "100") + Element("backplatecolourise", "0") +
        Element("backplategelcolour", "255");
    ASSERT_EQ(m_Test.Load(Document(17, rotated, {})), RUZOrAvaruziVazoridu::eLPR_Success);
    EXPECT_NEAR(Light(0).GetLongitude(), (5430.0f / 21600.0f + 0.5f) * 2 * g_fPi, 1e-5f);
    EXPECT_FALSE(Light(0).m_MasterImageData.m_bFlipLight);
    EXPECT_EQ(Light(0).m_MasterImageData.m_nColourMode, 2u);
    EXPECT_EQ(Light(0).m_MasterImageData.m_nTintColour, 255u);
    EXPECT_FALSE(Light(0).IsSolo());
    EXPECT_FALSE(Light(0).IsLightOn()) << "no soloing: the old solo flag became light-on";
}

// A background image the light cannot take is refused with what is wrong with it.
TEST_F(OlderProjectTest, BackgroundImageThatCannotBeUsedIsRefusedWithItsReason)
{
    // mkdtemp writes the final name into this buffer, so it has to be a writable array and not a
    // pointer to a literal.
    char pattern[] = "/tmp/older-background.XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    const std::string folder = pattern;
    // Opening a pipe for reading normally blocks until a writer appears, and /dev/zero never
    // reaches an end, so a loader that did not check the kind of file first could hang here
    // instead of failing.
    const std::string fifo = folder + "/pipe.hdr";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    const std::string zero = folder + "/zero.hdr";
    ASSERT_EQ(symlink("/dev/zero", zero.c_str()), 0);
    // One character past the limit of 259 that the message names.
    const std::string longName(260, 'p');
    const struct
    {
        std::string m_strPath;
        std::string m_strReason;
    } cases[] = {
        {longName, "texture file name of 260 characters is too long (at most 259): " + longName},
        {fifo, "texture file refused: not a regular file (a pipe (FIFO)): " + fifo},
        {zero, "texture file refused: not a regular file (a device): " + zero},
        {folder, "texture file refused: not a regular file (a folder): " + folder},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.m_strPath);
        // Cleared so that the comparison below sees the messages of this case alone.
        m_Gui.m_vecErrors.clear();
        const std::string background =
            Element("type", "1") + Element("backplatefilename", c.m_strPath) +
            Element("backplaterotation", "0") + Element("peakwattage", "1") +
            Element("backplatebrightness", "1");
        EXPECT_EQ(m_Test.Load(Document(20, background, {})), RUZOrAvaruziVazoridu::eLPR_Failure);
        EXPECT_EQ(m_Gui.m_vecErrors,
                  std::vector<std::string>{"Malformed project file. Background image refused: " +
                                           c.m_strReason});
        EXPECT_TRUE(m_Project.GetLightNodes().empty());
    }
    std::filesystem::remove_all(folder);
}

TEST_F(OlderProjectTest, GradientBackground)
{
    // In a background the first gradient is the colour and the second the luminosity. The colour
    // start 0x0000FF becomes 0xFF0000 in version 16, while the white luminosity end looks the same
    // after a swap. Wattage 250 gives a multiplier of 250 / 100 = 2.5. Soloing is on, but the
    // record has no render key, and the light is not solo.
    const std::string background = Element("type", "0") + Gradient(0x0000FF, 0xFFFFFF) +
                                   Gradient(0, 0xFFFFFF) + Element("peakwattage", "250") +
                                   Element("soloinglights", "1");
    ASSERT_EQ(m_Test.Load(Document(16, background, {})), RUZOrAvaruziVazoridu::eLPR_Success);
    ASSERT_EQ(m_Project.GetLightNodes().size(), 1u);
    CLNSuperLight& node = Light(0);
    EXPECT_EQ(std::wstring(node.GetName()), L"Gradient Background");
    EXPECT_EQ(node.m_RenderableNodeData.m_fValueMultiplier, 2.5f);
    const CGradientLightData& gradient = node.m_MasterGradientData;
    EXPECT_EQ(gradient.m_ColourGradient.GetPeg(CGradient::sm_nStartPeg).m_nColour, 0xFF0000u)
        << "version 16 gradients swap red and blue";
    EXPECT_EQ(gradient.m_ColourGradient.GetPegCount(), 1);
    EXPECT_EQ(gradient.m_LuminosityGradient.GetPeg(CGradient::sm_nEndPeg).m_nColour, 0xFFFFFFu);
    EXPECT_FALSE(node.IsSolo());
}

TEST_F(OlderProjectTest, OldNodesBecomeSuperLightsOfTheirPresets)
{
    COldNode ellipse;
    ellipse.name = "Key";
    COldNode shade;
    shade.type = 5;
    // Style 0 with a minimum of 50 makes a step from white to half brightness: 50 percent of 255
    // is 127.5, cut to 127, which is 0x7F in each channel. The recorded inner peg is gone.
    shade.falloffStyle = 0;
    shade.minimum = 50.0f;
    COldNode hexagon;
    hexagon.type = 2;
    hexagon.blend = Element("compositesolid", "true");
    hexagon.falloffStyle = 1;
    ASSERT_EQ(m_Test.Load(Document(16, g_sNoBackground, {ellipse, shade, hexagon})),
              RUZOrAvaruziVazoridu::eLPR_Success);
    ASSERT_EQ(m_Project.GetLightNodes().size(), 3u);
    EXPECT_TRUE(m_Gui.m_vecErrors.empty());

    CLNSuperLight& key = Light(0);
    EXPECT_EQ(std::wstring(key.GetName()), L"Key");
    EXPECT_EQ(key.m_nNodeId, 0u);
    EXPECT_EQ(Light(2).m_nNodeId, 2u);
    EXPECT_EQ(key.GetLongitude(), 1.0f);
    EXPECT_EQ(key.GetLatitude(), 1.2f);
    EXPECT_EQ(key.GetScaleX(), 0.3f);
    EXPECT_EQ(key.GetScaleY(), 0.25f);
    EXPECT_EQ(key.GetEulerZRotation(), 0.75f);
    EXPECT_TRUE(key.IsSolo()) << "soloing on: the render-enabled flag stays in the solo flag";
    const CSynthLightData& bulb = key.m_MasterSynthData;
    EXPECT_EQ(bulb.m_nGelColour, 0x0080FFu) << "red and blue swapped up to version 16";
    EXPECT_EQ(bulb.m_fFalloffPlateauSize, 0.2f);
    EXPECT_TRUE(bulb.m_bRenderHalfNode);
    EXPECT_TRUE(bulb.m_bOutsideFalloff);
    EXPECT_EQ(bulb.m_fBulbExtent, 10.0f);
    // The offset changes its sign on conversion, 5 to -5, while the extent above is kept.
    EXPECT_EQ(bulb.m_fBulbOffset, -5.0f);
    EXPECT_EQ(bulb.m_nColourMode, 1u);
    EXPECT_TRUE(bulb.m_bApplyLogTransform);
    EXPECT_EQ(bulb.m_FalloffGradient.GetPegCount(), 1) << "falloff style 3 keeps the gradient";
    EXPECT_EQ(bulb.m_ColourGradient.GetPeg(CGradient::sm_nStartPeg).m_nColour, 0x0000FFu);
    // The peak luminosity is taken over unscaled, 80 to 80, but the alpha percentage becomes a
    // fraction, 50 / 100 = 0.5.
    EXPECT_EQ(key.m_RenderableNodeData.m_fValueMultiplier, 80.0f);
    EXPECT_EQ(key.m_RenderableNodeData.m_fAlphaMultiplier, 0.5f);
    EXPECT_EQ(key.m_eMasterBlend, eBMT_Over);

    CLNSuperLight& sunShade = Light(1);
    // This record carries blend 1 like the ellipse, which came out as Over; the sun shade type
    // takes precedence over the recorded blend.
    EXPECT_EQ(sunShade.m_eMasterBlend, eBMT_LowPass);
    const CGradient& stepped = sunShade.m_MasterSynthData.m_FalloffGradient;
    EXPECT_EQ(stepped.GetPegCount(), 0);
    EXPECT_EQ(stepped.GetPeg(CGradient::sm_nStartPeg).m_nColour, 0xFFFFFFu);
    EXPECT_EQ(stepped.GetPeg(CGradient::sm_nEndPeg).m_nColour, 0x7F7F7Fu);
    EXPECT_EQ(stepped.GetInterpolationMethod(), CGradient::IM_STEP);

    EXPECT_EQ(Light(2).m_eMasterBlend, eBMT_Over) << "\"compositesolid\" true is blend 1";
    EXPECT_EQ(Light(2).m_MasterSynthData.m_FalloffGradient.GetInterpolationMethod(),
              CGradient::IM_LINEAR);
}

TEST_F(OlderProjectTest, OldBlendValues)
{
    // Values 0 to 4 have counterparts of their own; 9 lies outside them and falls back to Add. The
    // passes load into the same project, so finding the expected light at index 0 also shows that
    // the previous one was replaced.
    const struct {
        const char* blend;
        eBlendModeTypes master;
    } cases[] = {{"0", eBMT_Add},        {"1", eBMT_Over},   {"2", eBMT_Amplify},
                 {"3", eBMT_Saturation}, {"4", eBMT_Colour}, {"9", eBMT_Add}};
    for (const auto& c : cases) {
        COldNode node;
        node.blend = Element("blendmode", c.blend);
        ASSERT_EQ(m_Test.Load(Document(20, g_sNoBackground, {node})),
                  RUZOrAvaruziVazoridu::eLPR_Success);
        EXPECT_EQ(Light(0).m_eMasterBlend, c.master) << c.blend;
    }
}

TEST_F(OlderProjectTest, PhotoNodeTakesItsTextureFromThePresetsFolder)
{
    m_Test.m_Controller.m_strPresetsDirectory = "/presets/";
    COldNode photo;
    photo.type = 4;
    photo.name = "Window";
    photo.photo = Element("clsid", "{0A1B2C3D-0001-0002-0304-05060708090A}") +
                  Element("tint", "true");
    ASSERT_EQ(m_Test.Load(Document(20, g_sNoBackground, {photo})),
              RUZOrAvaruziVazoridu::eLPR_Success);
    ASSERT_EQ(m_Project.GetLightNodes().size(), 1u);
    const CImageLightData& image = Light(0).m_MasterImageData;
    // The path is the presets folder, then the clsid without its braces and in lower case, then
    // ".tx".
    EXPECT_EQ(image.m_TextureName.string(), "/presets/0a1b2c3d-0001-0002-0304-05060708090a.tx");
    EXPECT_EQ(std::wstring(image.m_szPhotoBaseName), L"Window");
    EXPECT_EQ(image.m_nColourMode, 1u) << "tinted: the record's colour mode";
    EXPECT_FALSE(image.m_bFlipLight);
    EXPECT_EQ(image.m_nTintColour, 0x00FF8000u);
    const CGradientLightData& gradient = image.m_GradientData;
    EXPECT_EQ(gradient.m_LuminosityGradient.GetPegCount(), 1) << "the first old gradient";
    EXPECT_EQ(gradient.m_ColourGradient.GetPeg(CGradient::sm_nStartPeg).m_nColour, 0xFF0000u);
    // The record has no centre, gradient type or length, so these three values are supplied by the
    // conversion.
    EXPECT_EQ(gradient.m_vCenterPoint, Imath::V2f(0.5f, 0.5f));
    EXPECT_EQ(gradient.m_eGradientType, GT_RADIAL);
    EXPECT_EQ(gradient.m_fGradLength, 2.0f);

    // The same record without its tint flag: the photo is dropped with one message, while the
    // ordinary node after it still loads.
    photo.photo = Element("clsid", "{0A1B2C3D-0001-0002-0304-05060708090A}");
    ASSERT_EQ(m_Test.Load(Document(20, g_sNoBackground, {photo, COldNode()})),
              RUZOrAvaruziVazoridu::eLPR_Success);
    EXPECT_EQ(m_Project.GetLightNodes().size(), 1u) << "a photo needs its tint flag";
    EXPECT_EQ(m_Gui.m_vecErrors, std::vector<std::string>{"Failed to load light node"});
}

TEST_F(OlderProjectTest, RefusedOldRecordsAreSkipped)
{
    COldNode invalid;
    invalid.type = 3;
    // The refused record stands first, so the one remaining light shows that reading went on after
    // it. The load as a whole still counts as a success.
    ASSERT_EQ(m_Test.Load(Document(20, g_sNoBackground, {invalid, COldNode()})),
              RUZOrAvaruziVazoridu::eLPR_Success);
    EXPECT_EQ(m_Project.GetLightNodes().size(), 1u);
    EXPECT_EQ(m_Gui.m_vecErrors, std::vector<std::string>{"Failed to load light node"});
}

TEST_F(OlderProjectTest, WithoutSoloingTheSoloFlagBecomesLightOn)
{
    COldNode enabled;
    COldNode disabled;
    disabled.renderEnabled = 0;
    // With soloing off, the render-enabled flag moves to light-on and the solo flag is cleared, so
    // the first light is on, the second is off and neither is solo.
    const std::string background = Element("type", "2") + Element("soloinglights", "0");
    ASSERT_EQ(m_Test.Load(Document(20, background, {enabled, disabled})),
              RUZOrAvaruziVazoridu::eLPR_Success);
    EXPECT_TRUE(Light(0).IsLightOn());
    EXPECT_FALSE(Light(0).IsSolo());
    EXPECT_FALSE(Light(1).IsLightOn());
    EXPECT_FALSE(Light(1).IsSolo());
    EXPECT_EQ(m_Gui.m_nRefreshes, 1);
}

TEST_F(OlderProjectTest, ProjectsOfTheOldRendererAreMirrored)
{
    // These host keys mark a project whose longitudes are mirrored to 2 pi minus the old value.
    // The background at pi lands on pi again, so its flip flag is what shows the change: true for
    // the missing key, then inverted to false. The node at 1.0 moves to about 5.283.
    const std::string host = Element("targethostid", "112") +
                             Element("targetrendererid", "12001") +
                             Element("customrotation", "0");
    const std::string background =
        Element("type", "1") + Element("backplatefilename", "/p.hdr") +
        Element("backplaterotation", "0") + Element("peakwattage", "1") +
        Element("backplatebrightness", "100") + Element("soloinglights", "1");
    ASSERT_EQ(m_Test.Load(Document(20, background, {COldNode()}, host)),
              RUZOrAvaruziVazoridu::eLPR_Success);
    EXPECT_NEAR(Light(0).GetLongitude(), 2 * g_fPi - g_fPi, 1e-5f);
    EXPECT_FALSE(Light(0).m_MasterImageData.m_bFlipLight) << "flipped twice";
    EXPECT_NEAR(Light(1).GetLongitude(), 2 * g_fPi - 1.0f, 1e-5f);
    EXPECT_TRUE(Light(1).m_MasterImageData.m_bFlipLight) << "no texture: not inverted";

    // Loaded again without the host keys, the node behind the background keeps its longitude of
    // 1.0.
    ASSERT_EQ(m_Test.Load(Document(19, background, {COldNode()})),
              RUZOrAvaruziVazoridu::eLPR_Success);
    EXPECT_NEAR(Light(1).GetLongitude(), 1.0f, 1e-6f) << "other hosts are left alone";
}

} // namespace
