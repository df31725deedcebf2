/*
 * Checks the light node itself: the defaults of each kind, how its shader graph is wired, and the
 * size, matrices and test points that follow from its projection. Most tests change settings on a
 * light and then read back its getters, the text dump of its graph or an evaluated pixel. Changes
 * to shaders, overrides and blend modes reach the graph only through UpdateLightShaderConnections,
 * whereas peak luminance and the asset list are read straight from the settings. The fake notifier
 * counts what the light reports, which is how the tests tell the silent Set calls from the Update
 * calls that notify.
 */
#include <Imath/ImathMatrix.h>
#include <Imath/ImathVec.h>

#include "LightNodeFakes.h"

#include "scene/lightnode/CLNSuperLight.h"
#include "scene/shading/CThreadState.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <sstream>
#include <string>

namespace {

constexpr float g_fPi = 3.1415927f;
constexpr float g_fTwoPi = 6.2831855f;

class SuperLightTest : public ::testing::Test
{
protected:
    std::unique_ptr<CLNSuperLight> Make(eLightNodeTypes type = eLNT_SuperLight)
    {
        return std::make_unique<CLNSuperLight>(type, m_Notifier, m_Controller);
    }

    // Returns the text dump of the light's graph, which names the node behind each pin. The tests
    // search it for whole phrases, so they depend on the node names and on the dump's wording.
    static std::string Graph(const CLNSuperLight& light)
    {
        std::ostringstream text;
        light.AccessRenderableNode().DumpRenderGraph(text);
        return text.str();
    }

    // The light's final hue, saturation, value and alpha at one pixel.
    static Imath::Color4f Evaluate(CLNSuperLight& light, float u = 0.3f, float v = 0.6f)
    {
        auto state = std::make_unique<CThreadState>();
        // Slots are reserved for the graph as it is wired now, so a fresh state is built for each
        // evaluation. A state kept from before a rewiring might not fit the new connections.
        light.ReserveMemoryForRendering(*state);
        state->StartPixel(u, v);
        // Starts at values that the graphs here do not give, so a channel left unwritten shows up
        // in the comparison.
        Imath::Color4f hsva(-1, -1, -1, -1);
        EXPECT_TRUE(light.AccessRenderableNode().CalcualteHSVA(hsva, *state));
        return hsva;
    }

    // The lights refer to these fakes. Locals in a test body and members of a derived fixture are
    // destroyed earlier, so the fakes outlive them.
    CFakeProjectSettings m_Project;
    CFakeLightNotifier m_Notifier;
    CFakeGlobalDataController m_Controller;
};

TEST_F(SuperLightTest, ANewSuperLight)
{
    auto light = Make();
    EXPECT_EQ(std::wstring(light->GetName()), L"SuperLight");
    EXPECT_EQ(light->GetNodeType(), eLNT_SuperLight);
    EXPECT_EQ(light->m_eMasterCookie, eCT_Square);
    EXPECT_EQ(light->GetTestPointCount(), 128);
    EXPECT_EQ(light->m_eMasterProjection, ePT_3D);
    EXPECT_EQ(light->m_eMasterShader, eST_Bulb);
    EXPECT_EQ(light->GetMasterBlend(), eBMT_Add);
    EXPECT_FALSE(light->GetMasterInvertBlend());
    EXPECT_FALSE(light->m_bMasterPreserveAlphaBlend);
    // The master records start at a peak of 100, which means unscaled, whereas the channel records
    // checked below keep the record type's default of 1.
    EXPECT_EQ(light->m_MasterSynthData.m_fPeakLuminosity, 100.0f);
    EXPECT_EQ(light->GetPeakLuminance(), 100.0f);
    EXPECT_EQ(light->m_aSynthData[0].m_fPeakLuminosity, 1.0f) << "the record's own default";
    EXPECT_EQ(light->m_MasterGradientData.m_eGradientComponents, GC_ALL);
    // In channel order: hue takes its gradient's colour, saturation and value take luminosity, and
    // alpha takes alpha. The master, just above, uses all components.
    const eGradientComponents components[] = {GC_COLOUR, GC_LUMINOSITY, GC_LUMINOSITY,
                                              GC_ALPHA};
    for (int c = 0; c < 4; ++c) {
        EXPECT_FALSE(light->m_abOverride[c]);
        EXPECT_EQ(light->m_aeChannelShader[c], eST_Gradient);
        EXPECT_EQ(light->m_aeChannelBlend[c], eBMT_Add);
        // By default each channel reads the output of its override shader that has the same
        // number: hue reads output 0, alpha output 3.
        EXPECT_EQ(light->m_anBlendChannelMapping[c], c);
        EXPECT_EQ(light->m_aGradientData[c].m_eGradientComponents, components[c]);
        EXPECT_EQ(light->m_aBlendWeights[c].m_fSrc1Multiplier, 1.0f);
        EXPECT_EQ(light->m_aBlendWeights[c].m_fSrc2Multiplier, 1.0f);
    }
    EXPECT_EQ(light->m_nPropertyView, 0u);
    EXPECT_EQ(light->GetRenderableNodeValueModifier(), 1.0f);
    EXPECT_FALSE(light->GetRenderToCard());
    EXPECT_EQ(light->GetDAScaler(), 1.0f);
    EXPECT_TRUE(light->AreMatriciesValid());

    // With no override on, the four channel pins read the master shader directly, with no blend
    // node in between.
    const std::string graph = Graph(*light);
    for (const char* channel : {"H", "S", "V", "A"})
        EXPECT_NE(graph.find(std::string("SuperLightNode Pin ") + channel +
                             ": Master Synthetic Shader Node\n"),
                  std::string::npos)
            << graph;
}

TEST_F(SuperLightTest, EveryKindIsASuperLightWithItsOwnDefaults)
{
    // The kind asked for only selects starting values. All of them share the projection and the
    // node type that a plain SuperLight has, so those two are compared with constants and not
    // listed here.
    const struct
    {
        eLightNodeTypes type;
        eCookieTypes cookie;
        int testPoints;
        eShaderTypes shader;
        const char* masterNode;
        eBlendModeTypes blend;
        const wchar_t* name;
    } cases[] = {
        {eLNT_Ellipse, eCT_Ellipse, 128, eST_Bulb, "Master Synthetic Shader Node", eBMT_Add,
         L"SL-Legacy_Ellipse"},
        {eLNT_Rectangle, eCT_Square, 128, eST_Bulb, "Master Synthetic Shader Node", eBMT_Add,
         L"SL-Legacy_Rectangle"},
        {eLNT_Hexagon, eCT_Hexagon, 192, eST_Bulb, "Master Synthetic Shader Node", eBMT_Add,
         L"SL-Legacy_Hexagon"},
        {eLNT_Photo, eCT_Square, 128, eST_Image, "Master Image Shader Node", eBMT_Over,
         L"SL-Legacy_Photo"},
        {eLNT_SunShade, eCT_Square, 128, eST_Gradient, "Master Gradient Shader Node",
         eBMT_LowPass, L"SL-Legacy_SunShade"},
        {eLNT_SuperLight, eCT_Square, 128, eST_Bulb, "Master Synthetic Shader Node", eBMT_Add,
         L"SuperLight"},
    };
    for (const auto& c : cases) {
        auto light = Make(c.type);
        SCOPED_TRACE(c.type);
        // The kind given to the constructor is not kept as the node type, so afterwards a light
        // cannot be told apart by it; only the name and the defaults differ.
        EXPECT_EQ(light->GetNodeType(), eLNT_SuperLight);
        EXPECT_EQ(light->m_eMasterCookie, c.cookie);
        EXPECT_EQ(light->GetTestPointCount(), c.testPoints);
        EXPECT_EQ(light->m_eMasterShader, c.shader);
        EXPECT_EQ(light->m_eMasterProjection, ePT_3D);
        EXPECT_STREQ(light->AccessCurrentMasterShaderNode().GetNodeName(), c.masterNode);
        // The accessor above shows which shader is selected, and this shows that the graph is
        // really connected to it. The constructor must therefore wire the graph itself, as no
        // update is called here.
        EXPECT_NE(Graph(*light).find(std::string("Pin A: ") + c.masterNode), std::string::npos);
        EXPECT_EQ(light->GetMasterBlend(), c.blend);
        EXPECT_EQ(std::wstring(light->GetName()), c.name);
    }

    auto sunShade = Make(eLNT_SunShade);
    // The sun shade starts out plain white: its colour and luminosity gradients are white at both
    // end pegs.
    for (const CGradient* gradient : {&sunShade->m_MasterGradientData.m_ColourGradient,
                                      &sunShade->m_MasterGradientData.m_LuminosityGradient}) {
        EXPECT_EQ(gradient->GetPeg(CGradient::sm_nStartPeg).m_nColour, 0xFFFFFFFFul);
        EXPECT_EQ(gradient->GetPeg(CGradient::sm_nEndPeg).m_nColour, 0xFFFFFFFFul);
    }
    // Alpha is left out of that whitening, so its end peg must equal that of a default gradient
    // record.
    EXPECT_EQ(sunShade->m_MasterGradientData.m_AlphaGradient.GetPeg(CGradient::sm_nEndPeg)
                  .m_nColour,
              CGradientLightData().m_AlphaGradient.GetPeg(CGradient::sm_nEndPeg).m_nColour);
}

// A flat master and flat overrides with distinct values show which pin feeds which channel.
class SuperLightWiringTest : public SuperLightTest
{
protected:
    SuperLightWiringTest()
        : m_Light(Make())
    {
        m_Light->m_eMasterShader = eST_Flat;
        m_Light->m_MasterSolidData.m_ColourHSVA = Imath::Color4f(0.1f, 0.2f, 0.3f, 0.4f);
        for (int c = 0; c < 4; ++c) {
            m_Light->m_aeChannelShader[c] = eST_Flat;
            // The sixteen override values are all different, so a result reveals both the channel
            // and the output it came from. Channel 2, output 3, for example, is 33.
            m_Light->m_aSolidData[c].m_ColourHSVA =
                Imath::Color4f(Override(c, 0), Override(c, 1), Override(c, 2), Override(c, 3));
        }
        // The shader types were changed above, and the graph still has its old wiring until this
        // call.
        m_Light->UpdateLightShaderConnections();
    }

    // Repeats the master colour set in the constructor by channel number, so channel 2 gives 0.3.
    // The small product may differ in the last bit, hence the tolerant float comparisons in the
    // tests.
    static float Master(int channel) { return 0.1f * (channel + 1); }
    static float Override(int channel, int output) { return 10.0f * (channel + 1) + output; }

    // Destroyed before the fakes of the base fixture, which the light was given when it was made.
    std::unique_ptr<CLNSuperLight> m_Light;
};

TEST_F(SuperLightWiringTest, WithoutOverridesEveryChannelReadsTheMaster)
{
    const Imath::Color4f hsva = Evaluate(*m_Light);
    EXPECT_EQ(hsva, Imath::Color4f(0.1f, 0.2f, 0.3f, 0.4f));
    auto state = std::make_unique<CThreadState>();
    m_Light->ReserveMemoryForRendering(*state);
    // The override shaders are configured but not connected, so they take no slots.
    EXPECT_EQ(state->GetReservedSlotCount(), 6u) << "U, V and the master's four outputs";
}

TEST_F(SuperLightWiringTest, EachBlendModeCombinesOverrideAndMaster)
{
    // weight2 is the factor applied to the master. Over has no node of its own: it is the additive
    // node with the master weighted 0, so only the override remains. Amplify gives (master + 1) *
    // override, so hue with mapping 0 becomes (0.1 + 1) * 10 = 11.
    const struct
    {
        eBlendModeTypes blend;
        const char* node;
        float weight2;
        std::function<float(float, float)> result; // (override, master)
    } modes[] = {
        {eBMT_Add, "Additive Blend", 1.0f, [](float o, float m) { return o + m; }},
        {eBMT_Multiply, "Multiply Blend", 1.0f, [](float o, float m) { return o * m; }},
        {eBMT_Over, "Additive Blend", 0.0f, [](float o, float) { return o; }},
        {eBMT_LowPass, "Blend Blend", 1.0f, [](float o, float m) { return std::min(o, m); }},
        {eBMT_Amplify, "Amplify Blend", 1.0f, [](float o, float m) { return (m + 1) * o; }},
    };
    const char* channels = "HSVA";
    for (const auto& mode : modes) {
        for (int c = 0; c < 4; ++c) {
            for (int mapping = 0; mapping < 4; ++mapping) {
                m_Light->m_abOverride[c] = true;
                m_Light->m_aeChannelBlend[c] = mode.blend;
                m_Light->m_anBlendChannelMapping[c] = mapping;
                // A stale value put there on purpose: the update has to set the override's weight
                // back to 1 for every mode.
                m_Light->m_aBlendWeights[c].m_fSrc1Multiplier = 7.0f;
                m_Light->UpdateLightShaderConnections();
                SCOPED_TRACE(::testing::Message() << mode.node << " channel " << c
                                                  << " mapping " << mapping);
                EXPECT_EQ(m_Light->m_aBlendWeights[c].m_fSrc1Multiplier, 1.0f);
                EXPECT_EQ(m_Light->m_aBlendWeights[c].m_fSrc2Multiplier, mode.weight2);

                const Imath::Color4f hsva = Evaluate(*m_Light);
                for (int other = 0; other < 4; ++other) {
                    // Only the overridden channel may change, and its override value comes from
                    // the output chosen by the mapping. For channel 1 with mapping 2 that is 22.
                    const float expected = other == c
                                               ? mode.result(Override(c, mapping), Master(c))
                                               : Master(other);
                    EXPECT_FLOAT_EQ(hsva[other], expected) << "channel " << other;
                }
                // The overrides are 10 or more and the master at most 0.4, so the low-pass result
                // equals the plain master. For that mode it is this search that proves the blend
                // node is connected.
                const std::string graph = Graph(*m_Light);
                EXPECT_NE(graph.find(std::string("Pin ") + channels[c] + ": " + channels[c] +
                                     " " + mode.node + "\n"),
                          std::string::npos)
                    << graph;
                // Clears the flag for the next channel. The graph itself follows at the next
                // round's update, before anything is evaluated.
                m_Light->m_abOverride[c] = false;
            }
        }
    }

    // Switching an override off returns the channel to the master; the weights stay.
    m_Light->m_abOverride[3] = true;
    m_Light->m_aeChannelBlend[3] = eBMT_Over;
    m_Light->UpdateLightShaderConnections();
    m_Light->m_abOverride[3] = false;
    m_Light->UpdateLightShaderConnections();
    EXPECT_FLOAT_EQ(Evaluate(*m_Light)[3], Master(3));
    // The master weight of 0 set by Over survives, because only channels with an active override
    // have their weights rewritten.
    EXPECT_EQ(m_Light->m_aBlendWeights[3].m_fSrc2Multiplier, 0.0f);
}

TEST_F(SuperLightWiringTest, OverrideShaderFollowsTheChannelShader)
{
    m_Light->m_abOverride[0] = true;
    // Any mode with an override would do here; the test looks only at which shader node feeds the
    // blend.
    m_Light->m_aeChannelBlend[0] = eBMT_Over;
    const struct { eShaderTypes shader; const char* node; } shaders[] = {
        {eST_Bulb, "H Synthetic Shader Node"}, {eST_Image, "H Image Shader Node"},
        {eST_Gradient, "H Gradient Shader Node"}, {eST_Flat, "H Solid Shader Node"},
        {eST_Sky, "H Sky Shader Node"},
    };
    for (const auto& s : shaders) {
        m_Light->m_aeChannelShader[0] = s.shader;
        m_Light->UpdateLightShaderConnections();
        EXPECT_STREQ(m_Light->AccessCurrentOverrideShaderNode(0).GetNodeName(), s.node);
        // Looks at the source line of the blend node rather than at the channel pin, because the
        // hue pin now reads the blend and no longer names a shader.
        EXPECT_NE(Graph(*m_Light).find(std::string(" - From ") + s.node + " pin 1"),
                  std::string::npos)
            << Graph(*m_Light);
    }
    const struct { eShaderTypes shader; const char* node; } masters[] = {
        {eST_Bulb, "Master Synthetic Shader Node"}, {eST_Image, "Master Image Shader Node"},
        {eST_Gradient, "Master Gradient Shader Node"}, {eST_Flat, "Master Solid Shader Node"},
        {eST_Sky, "Master Sky Shader Node"},
    };
    for (const auto& m : masters) {
        m_Light->m_eMasterShader = m.shader;
        m_Light->UpdateLightShaderConnections();
        EXPECT_STREQ(m_Light->AccessCurrentMasterShaderNode().GetNodeName(), m.node);
        // The hue override from above is still on, so the saturation pin is searched instead: it
        // has no override and still names the master directly.
        EXPECT_NE(Graph(*m_Light).find(std::string("Pin S: ") + m.node), std::string::npos);
    }
}

TEST_F(SuperLightWiringTest, EveryChannelOverriddenReservesTwentySixSlots)
{
    for (int c = 0; c < 4; ++c)
        m_Light->m_abOverride[c] = true;
    m_Light->UpdateLightShaderConnections();
    auto state = std::make_unique<CThreadState>();
    m_Light->ReserveMemoryForRendering(*state);
    // Six slots for U, V and the master's four outputs, as without overrides. Each of the four
    // channels adds five more: four override outputs and one blend result, so 6 + 4 * 5 = 26.
    EXPECT_EQ(state->GetReservedSlotCount(), 26u);
}

TEST_F(SuperLightTest, PeakLuminanceFollowsTheValueOverride)
{
    auto light = Make();
    light->m_eMasterShader = eST_Gradient;
    light->m_MasterGradientData.m_fPeakLuminosity = 50.0f;
    light->m_aeChannelShader[2] = eST_Flat;
    light->m_aSolidData[2].m_fPeakLuminosity = 30.0f;
    // The connections are not updated anywhere in this test: the peak is worked out from the
    // settings, so it must follow them at once.
    EXPECT_FLOAT_EQ(light->GetPeakLuminance(), 50.0f);
    light->m_abOverride[2] = true;
    // With a master of 50 and an override of 30, add gives the sum, multiply 50 * 30 / 100 = 15,
    // over the override alone and low-pass the smaller of the two. Amplify gives 50 * (30 + 1) /
    // 100 = 15.5.
    const struct { eBlendModeTypes blend; float peak; } cases[] = {
        {eBMT_Add, 80.0f},  {eBMT_Multiply, 15.0f}, {eBMT_Over, 30.0f},
        {eBMT_LowPass, 30.0f}, {eBMT_Amplify, 50.0f * 31.0f / 100.0f},
    };
    for (const auto& c : cases) {
        light->m_aeChannelBlend[2] = c.blend;
        EXPECT_FLOAT_EQ(light->GetPeakLuminance(), c.peak) << c.blend;
    }
    light->m_abOverride[2] = false;
    light->m_abOverride[1] = true; // only the value channel counts
    EXPECT_FLOAT_EQ(light->GetPeakLuminance(), 50.0f);

    // Each shader type keeps its peak in its own record, and the image shader keeps it in the
    // gradient data inside its record. The sky has nothing to set here and is expected to give
    // 100.
    const struct { eShaderTypes shader; std::function<void(CLNSuperLight&)> set; float peak; }
        masters[] = {
            {eST_Bulb, [](CLNSuperLight& l) { l.m_MasterSynthData.m_fPeakLuminosity = 7; }, 7},
            {eST_Image,
             [](CLNSuperLight& l) { l.m_MasterImageData.m_GradientData.m_fPeakLuminosity = 8; },
             8},
            {eST_Flat, [](CLNSuperLight& l) { l.m_MasterSolidData.m_fPeakLuminosity = 9; }, 9},
            {eST_Sky, [](CLNSuperLight&) {}, 100},
        };
    for (const auto& m : masters) {
        light->m_eMasterShader = m.shader;
        m.set(*light);
        EXPECT_FLOAT_EQ(light->GetPeakLuminance(), m.peak) << m.shader;
    }
}

TEST_F(SuperLightTest, AssetPathsBySlot)
{
    auto light = Make();
    // Slot 0 is the master and slots 1 to 4 are channels 0 to 3, so slot 3 lands in image record
    // 2. Slot 5 is out of range and must change nothing.
    light->UpdateAssetPath(0, "/images/master.exr");
    light->UpdateAssetPath(3, "/images/value.exr");
    light->UpdateAssetPath(5, "/images/none.exr");
    EXPECT_EQ(light->m_MasterImageData.m_TextureName.string(), "/images/master.exr");
    EXPECT_EQ(light->m_aImageData[2].m_TextureName.string(), "/images/value.exr");
    for (int c : {0, 1, 3})
        EXPECT_TRUE(light->m_aImageData[c].m_TextureName.empty()) << c;
    // A null path is accepted and clears the file name.
    light->UpdateAssetPath(0, nullptr);
    EXPECT_TRUE(light->m_MasterImageData.m_TextureName.empty());
    ::testing::internal::CaptureStderr();
    // A path that fits must log nothing, so the output captured further down can only come from
    // the path that is too long.
    light->UpdateAssetPath(1, "/images/fine.exr");
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
    ::testing::internal::CaptureStderr();
    light->UpdateAssetPath(1, std::string(300, 'x').c_str());
    const std::string logged = ::testing::internal::GetCapturedStderr();
    // The rejected path leaves the previous file name in place instead of a cut-off or empty one.
    EXPECT_EQ(light->m_aImageData[0].m_TextureName.string(), "/images/fine.exr")
        << "too long for the record";
    // Searching backwards from position 0 can match only at the very start, so this tests that the
    // log begins with the message.
    EXPECT_EQ(logged.rfind("Image light: texture file name of 300 characters is too long", 0), 0u)
        << logged;
}

TEST_F(SuperLightTest, AssetListNamesTheImageFilesInUse)
{
    auto light = Make();
    light->UpdateName(L"Key");
    // The saturation override itself stays off. An image is listed because the channel's shader
    // type asks for it, whether or not the channel is overridden at the moment.
    light->m_aeChannelShader[1] = eST_Image;
    light->UpdateAssetPath(2, "/images/saturation.exr");
    light->UpdateAssetPath(3, "/images/unused.exr"); // the value channel's shader is a gradient
    std::vector<CProjectAsset> assets = light->GetAssetList();
    ASSERT_EQ(assets.size(), 1u);
    EXPECT_EQ(assets[0].m_strLabel, "Key [Saturation]");
    EXPECT_EQ(assets[0].m_strPath, "/images/saturation.exr");
    EXPECT_EQ(assets[0].m_pNode, light.get());
    // The slot number is the one that UpdateAssetPath takes, so an entry can be used directly to
    // replace its file.
    EXPECT_EQ(assets[0].m_nSlot, 2u);

    light->m_eMasterShader = eST_Image;
    // The master is listed even when its path is empty, whereas a channel is listed only when it
    // has a file. The master comes first in the list.
    light->m_aeChannelShader[3] = eST_Image; // no file: not listed
    assets = light->GetAssetList();
    ASSERT_EQ(assets.size(), 2u);
    EXPECT_EQ(assets[0].m_strLabel, "Key [Master]");
    EXPECT_EQ(assets[0].m_strPath, "");
    EXPECT_EQ(assets[0].m_nSlot, 0u);
    EXPECT_EQ(assets[1].m_nSlot, 2u);
}

// Names outside ASCII keep every character: "Lumière ☀" in UTF-8.
TEST_F(SuperLightTest, AssetLabelsCarryTheNameAsUtf8)
{
    auto light = Make();
    light->UpdateName(L"Lumi\u00E8re \u2600");
    light->m_eMasterShader = eST_Image;
    light->m_aeChannelShader[0] = eST_Image;
    light->UpdateAssetPath(1, "/images/hue.exr");
    const std::vector<CProjectAsset> assets = light->GetAssetList();
    ASSERT_EQ(assets.size(), 2u);
    // U+00E8 takes two bytes and U+2600 three. The hexadecimal escapes end where they should
    // because the characters after them, r and a space, are not hexadecimal digits.
    EXPECT_EQ(assets[0].m_strLabel, "Lumi\xC3\xA8re \xE2\x98\x80 [Master]");
    EXPECT_EQ(assets[1].m_strLabel, "Lumi\xC3\xA8re \xE2\x98\x80 [Hue]");
}

TEST_F(SuperLightTest, ChoosingAProjectionSetsItsDefaultSize)
{
    auto light = Make();
    // Clears whatever was counted so far, so that the total at the end belongs to the calls below.
    m_Notifier.Reset();
    light->UpdateUseAdvancedRotations(true);
    // The light is 3D already. Choosing the same projection again still gives the default scale,
    // but keeps the advanced rotation flag.
    light->SetMasterProjection(ePT_3D);
    EXPECT_EQ(light->GetScaleX(), 0.2f);
    EXPECT_TRUE(light->GetUseAdvancedRotations()) << "left as it was";

    light->SetMasterProjection(ePT_Planar);
    EXPECT_EQ(light->GetScaleX(), 1.5f);
    EXPECT_EQ(light->GetScaleY(), 3.0f);
    EXPECT_FALSE(light->GetUseAdvancedRotations());
    // Based on the larger scale, 3, in tenths of the canvas: 3 * 2 pi / 10, about 1.885 radians.
    EXPECT_FLOAT_EQ(light->GetRenderAngleHint(), 3.0f * g_fTwoPi / 10);

    // Turned on again because the planar step switched it off, so that the spherical step also has
    // something to clear.
    light->UpdateUseAdvancedRotations(true);
    light->SetMasterProjection(ePT_Spherical);
    EXPECT_EQ(light->GetScaleX(), 1.0f);
    EXPECT_EQ(light->GetScaleY(), 1.0f);
    EXPECT_FALSE(light->GetUseAdvancedRotations());
    EXPECT_FLOAT_EQ(light->GetRenderAngleHint(), g_fTwoPi);
    EXPECT_EQ(m_Notifier.m_nTransformed, 2) << "only the two Update calls told the notifier";
}

TEST_F(SuperLightTest, FlatProjectionsLeaveNoHiddenRotation)
{
    for (eProjectionTypes flat : {ePT_Planar, ePT_Spherical}) {
        auto light = Make();
        // The matrix before any rotation, kept as the reference for the comparison after the light
        // returns to 3D.
        Imath::M44f unturned;
        light->CalcRotationWorldMatrix(unturned);
        light->UpdateUseAdvancedRotations(true);
        // With advanced rotations on, each call is recorded as a step in the rotation list. A flat
        // projection must drop these steps, or they would take effect again on the way back to 3D.
        light->UpdateRotation(0.5f, eRot_X);
        light->UpdateRotation(0.25f, eRot_Y);
        // Leaves the rotation updates above out of the count, so the total of zero covers only the
        // change of projection.
        m_Notifier.Reset();
        light->SetMasterProjection(flat);
        EXPECT_FALSE(light->GetUseAdvancedRotations()) << flat;
        EXPECT_TRUE(light->GetRotationList().empty()) << flat;
        EXPECT_EQ(m_Notifier.Total(), 0) << "the Set form tells nobody";

        light->SetMasterProjection(ePT_3D);
        Imath::M44f world;
        light->CalcRotationWorldMatrix(world);
        EXPECT_TRUE(MatrixCompare(world, unturned)) << "back in 3D the light is not turned";
        // The saved text is checked as well, because steps that are merely ignored in memory would
        // come back after loading.
        std::string record;
        light->SaveProjectToStream(record);
        EXPECT_NE(record.find("<rotationlist>\n<count>0</count>"), std::string::npos) << "no steps are saved";
    }
}

TEST_F(SuperLightTest, FlatProjectionKeepsBasicRotation)
{
    auto light = Make();
    // Without advanced rotations this sets the single basic angle. A flat projection clears only
    // the list of steps, so this angle has to survive.
    light->UpdateRotation(0.75f);
    light->SetMasterProjection(ePT_Planar);
    EXPECT_EQ(light->GetEulerZRotation(), 0.75f);
}

TEST_F(SuperLightTest, RenderAngleHintOfA3DLight)
{
    auto light = Make();
    light->SetScale(0.5f, 0.25f);
    EXPECT_FLOAT_EQ(light->GetRenderAngleHint(), g_fPi / 2);
    // As a card, the light's angle depends on its distance and no longer on the scale alone. At
    // dolly 2 the expected angle is 2 * atan(0.5), about 0.927 radians.
    light->m_RenderableNodeData.m_bRenderToCard = true;
    light->SetDolly(2.0f);
    EXPECT_FLOAT_EQ(light->GetRenderAngleHint(), 2 * std::atan(0.5f));
    // At distance zero the quotient inside the arc tangent has no finite value, so the result is
    // required only to be finite.
    light->SetDolly(0.0f);
    EXPECT_TRUE(std::isfinite(light->GetRenderAngleHint()));
    // A value outside the known projections falls back to a full turn, the largest extent.
    light->m_eMasterProjection = static_cast<eProjectionTypes>(7);
    EXPECT_FLOAT_EQ(light->GetRenderAngleHint(), g_fTwoPi);
}

TEST_F(SuperLightTest, HandleOffsetAndMatricesFollowTheProjection)
{
    auto light = Make();
    light->SetCenterOffset(Imath::V2f(0.25f, -0.5f));
    Imath::V3f offset;
    light->GetHandleOffet(offset);
    EXPECT_EQ(offset, Imath::V3f(0.25f, -0.5f, 0));

    Imath::M44f world;
    light->GetWorldMatrix(world);
    EXPECT_EQ(world, light->AccessProjectionProps().GetWorld());
    // Kept for the end of the test, to show that the trip through the other projections loses
    // neither the offset nor the size.
    const Imath::M44f withOffset = world;

    light->SetMasterProjection(ePT_Spherical);
    light->GetHandleOffet(offset);
    // The spherical projection reports no handle offset, although the light still stores the one
    // set above.
    EXPECT_EQ(offset, Imath::V3f(0, 0, 0));
    light->GetWorldMatrix(world);
    EXPECT_EQ(world, light->AccessProjectionProps().GetPolar());

    light->SetMasterProjection(ePT_Planar);
    light->GetWorldMatrix(world);
    // The translation of the planar matrix is the centre offset alone; the light's position on the
    // canvas is not part of it.
    EXPECT_EQ(world.translation(), Imath::V3f(0.25f, -0.5f, 0));

    light->SetMasterProjection(ePT_3D);
    light->GetWorldMatrix(world);
    EXPECT_TRUE(MatrixCompare(world, withOffset));
}

TEST_F(SuperLightTest, AreaLightCardOfA3DLight)
{
    auto light = Make();
    // A value that no result here should give, so an output that still holds it was left alone by
    // the call.
    const Imath::V3f unset(9, 9, 9);
    Imath::V3f position = unset;
    Imath::V2f size(9, 9);
    Imath::M44f rotation, world;
    light->GetWorldAreaLightDetails(position, size, rotation, world);
    EXPECT_EQ(position, unset) << "not an area light";

    // Both conditions are needed: the light must be drawn as a card and be 3D. Here only the first
    // is met, so the outputs must again stay untouched.
    light->m_RenderableNodeData.m_bRenderToCard = true;
    light->SetMasterProjection(ePT_Planar);
    light->GetWorldAreaLightDetails(position, size, rotation, world);
    EXPECT_EQ(position, unset) << "planar light";

    light->SetMasterProjection(ePT_3D);
    light->SetDAScaler(10.0f);
    light->GetWorldAreaLightDetails(position, size, rotation, world);
    // A new light sits at the canvas centre, which is the direction of negative x. The scaler of
    // 10 places its card ten units out that way.
    EXPECT_TRUE(position.equalWithAbsError(Imath::V3f(-10, 0, 0), 1e-4f)) << position;
    EXPECT_EQ(size, light->AccessProjectionProps().GetCardSize());
    EXPECT_NEAR(size.x, 4.0f, 1e-5f);
    Imath::M44f expected;
    light->CalcRotationWorldMatrix(expected);
    EXPECT_EQ(rotation, expected);

    float u = 0, v = 0;
    light->UpdatePosition(1.0f, 1.0f);
    // The anchor is the light's position as canvas fractions: longitude over 2 pi and latitude
    // over pi, here about (0.159, 0.318).
    EXPECT_TRUE(light->CalculateCanvasUVAnchorPos(u, v));
    EXPECT_NEAR(u, 1.0f / g_fTwoPi, 1e-5f);
    EXPECT_NEAR(v, 1.0f / g_fPi, 1e-5f);
}

TEST_F(SuperLightTest, MatricesAreCurrentAfterEveryChange)
{
    auto light = Make();
    // The changes are applied one after another to the same light, so their order matters. The
    // axis rotations, for instance, come after advanced rotations are switched on, and the later
    // entries start from whatever the earlier ones left.
    const std::function<void(CLNSuperLight&)> changes[] = {
        [](CLNSuperLight& l) { l.UpdatePosition(1.0f, 0.7f); },
        [](CLNSuperLight& l) { l.SetPosition(2.0f, 1.7f); },
        [](CLNSuperLight& l) { l.UpdateDimensions(0.3f, 0.1f); },
        [](CLNSuperLight& l) { l.SetScale(0.4f, 0.2f); },
        [](CLNSuperLight& l) { l.UpdateRotation(0.5f); },
        [](CLNSuperLight& l) { l.SetEulerRotation(0.2f); },
        [](CLNSuperLight& l) { l.UpdateCenterOffset({0.1f, 0.3f}); },
        [](CLNSuperLight& l) { l.UpdateUseAdvancedRotations(true); },
        [](CLNSuperLight& l) { l.UpdateRotation(0.4f, eRot_Y); },
        [](CLNSuperLight& l) { l.UpdateRotationSpace(eRS_VLock); },
        [](CLNSuperLight& l) { l.UpdateRotation(-0.3f, eRot_X); },
        [](CLNSuperLight& l) { l.ResetRotationCache(); },
        [](CLNSuperLight& l) {
            // Sets the card flag directly on the record, which recomputes nothing; the dolly
            // update after it is what has to refresh the matrices.
            l.m_RenderableNodeData.m_bRenderToCard = true;
            l.UpdateDolly(3.0f);
        },
        [](CLNSuperLight& l) { l.UpdateDAScaler(2.0f); },
        [](CLNSuperLight& l) { l.UpdateLightPaintPos({1, 2, 3}, {4, 5, 6}); },
        [](CLNSuperLight& l) { l.UpdateLastUsedLightPaintMode(eLPM_Reflection); },
        [](CLNSuperLight& l) { l.UpdateMaintainReflectionSize(true); },
        [](CLNSuperLight& l) { l.SetMasterProjection(ePT_Spherical); },
        [](CLNSuperLight& l) { l.SetPosition(0.5f, 1.0f); },
        [](CLNSuperLight& l) { l.SetMasterProjection(ePT_Planar); },
        [](CLNSuperLight& l) { l.UpdatePosition(6.0f, 2.0f); },
    };
    int step = 0;
    for (const auto& change : changes) {
        change(*light);
        SCOPED_TRACE(step++);
        ASSERT_TRUE(light->AreMatriciesValid());
        // What a band reads equals a recomputation from the node's current values.
        CProjectionProps fresh(*light);
        // Recomputes everything from the node's present values. Both sides run the same arithmetic
        // on the same inputs, so the matrices can be compared exactly.
        fresh.UpdateProjections(*light);
        const CProjectionProps& props = light->AccessProjectionProps();
        EXPECT_EQ(props.GetWorld(), fresh.GetWorld());
        EXPECT_EQ(props.GetWorldInverse(), fresh.GetWorldInverse());
        EXPECT_EQ(props.GetPolarInverse(), fresh.GetPolarInverse());
        EXPECT_EQ(props.GetPatch(), fresh.GetPatch());
    }
}

TEST_F(SuperLightTest, TestPointsFollowTheProjection)
{
    auto light = Make();
    float theta = -3, phi = -3;
    // An index equal to the count is already out of range, and such a call must leave both angles
    // unchanged.
    EXPECT_FALSE(light->GetTestPointLocation(light->GetTestPointCount(), theta, phi));
    EXPECT_EQ(theta, -3.0f);
    for (int k = 0; k < light->GetTestPointCount(); ++k) {
        ASSERT_TRUE(light->GetTestPointLocation(k, theta, phi));
        // A small 3D light at the canvas centre: its outline lies around theta pi, phi pi / 2.
        EXPECT_NEAR(theta, g_fPi, 0.5f);
        EXPECT_NEAR(phi, g_fPi / 2, 0.5f);
    }

    light->SetMasterProjection(ePT_Planar);
    ASSERT_TRUE(light->GetTestPointLocation(64, theta, phi)); // (1, 1) of the square
    // The default planar scale of 1.5 x 3 covers 0.15 of the canvas width and 0.3 of its height. A
    // corner therefore lies 0.075 widths and 0.15 heights from the centre.
    EXPECT_NEAR(theta, g_fPi + 0.075f * g_fTwoPi, 1e-5f);
    EXPECT_NEAR(phi, g_fPi / 2 + 0.15f * g_fPi, 1e-5f);

    light->UpdatePosition(1.0f, 1.0f);
    ASSERT_TRUE(light->GetTestPointLocation(64, theta, phi));
    // No explicit refresh is called: moving the light must update its test points by itself.
    EXPECT_NEAR(theta, 1.0f + 0.075f * g_fTwoPi, 1e-5f) << "refreshed by the move";

    // Changing the cookie by hand takes all three steps: the type on the light, the shape in the
    // cookie properties, and then the test points that are derived from the shape.
    light->m_eMasterCookie = eCT_Hexagon;
    light->AccessCookieProps().InitialiseAs(eCT_Hexagon);
    light->UpdateTestPoints();
    EXPECT_EQ(light->GetTestPointCount(), 192);
    // This point is a corner of the hexagon, and the outline itself counts as inside. Moving 0.1
    // further along y leaves the shape.
    EXPECT_TRUE(light->CheckShapeClipping(Imath::V3f(0.8660254f, 0.5f, 0)));
    EXPECT_FALSE(light->CheckShapeClipping(Imath::V3f(0.8660254f, 0.6f, 0)));
}

TEST_F(SuperLightTest, PerPixelMappingsAnswerOnlyForTheirProjection)
{
    auto light = Make();
    Imath::V3f out;
    // The direction of negative x passes through the centre of a new light, so it maps to the
    // origin of the light's own plane.
    EXPECT_TRUE(light->ProjectToWorldAndEarlyReject(Imath::V3f(-1, 0, 0), out));
    EXPECT_TRUE(out.equalWithAbsError(Imath::V3f(0, 0, 0), 1e-5f));
    EXPECT_FALSE(light->ProjectToPolarAndEarlyReject(Imath::V3f(-1, 0, 0), out));
    // Pixel (500, 250) is the centre of a canvas 1000 wide and 500 high, where the light lies, so
    // only the projection can be the reason for the refusal.
    EXPECT_FALSE(light->ProjectToPatchAndEarlyReject(500, 250, 1000, 0, 0, 1, out, false));

    light->SetMasterProjection(ePT_Planar);
    EXPECT_FALSE(light->ProjectToWorldAndEarlyReject(Imath::V3f(-1, 0, 0), out));
    EXPECT_TRUE(light->ProjectToPatchAndEarlyReject(500, 250, 1000, 0, 0, 1, out, false));

    light->SetMasterProjection(ePT_Spherical);
    EXPECT_FALSE(light->ProjectToPatchAndEarlyReject(500, 250, 1000, 0, 0, 1, out, false));
    // The two directions lie on opposite sides of the negative x axis, and it is enough that one
    // of them is accepted. The test thus does not fix which side of the light's centre the mapping
    // covers.
    EXPECT_TRUE(light->ProjectToPolarAndEarlyReject(Imath::V3f(-1, 0.01f, 0.02f), out) ||
                light->ProjectToPolarAndEarlyReject(Imath::V3f(-1, -0.01f, -0.02f), out));
}

} // namespace
