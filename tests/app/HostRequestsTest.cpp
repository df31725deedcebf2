// The controller's host request handlers, host settings and presets, live updates and area
// lights, called directly on a controller started in this process, headless.
#include "CleanSettings.h"
#include "app/CMainUI.h"
#include "core/CLiveSettings.h"
#include "scene/lightnode/CLNSuperLight.h"
#include "scene/lightnode/CLightPaintController.h"
#include "scene/lightnode/CLiveRenderData.h"
#include "scene/lightnode/CLiveRenderSettingsAreaLight.h"
#include "scene/project/RUZOrAvaruziVazoridu.h"
#include "views/CCanvasView.h"

#include <OpenImageIO/imageio.h>
#include <gtest/gtest.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QApplication>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QWidget>

#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

// The signals carry these types, and QSignalSpy keeps each argument in a QVariant, which needs
// them declared as meta types. The macro specialises a Qt template, so it has to stand outside any
// namespace and ahead of the first value<T>() that uses the type.
Q_DECLARE_METATYPE(std::string)
Q_DECLARE_METATYPE(eExportFileTypes)
Q_DECLARE_METATYPE(eRawFormat)
Q_DECLARE_METATYPE(const CCacheColour*)
Q_DECLARE_METATYPE(eZARIMLightType)
Q_DECLARE_METATYPE(eZARIMLightFalloff)
Q_DECLARE_METATYPE(Imath::V3f)
Q_DECLARE_METATYPE(Imath::V2f)

namespace
{
// Base of the tests that call the host slots directly. It owns one controller for each test and a
// result code that the slots write through a pointer: pass Result() to a slot, then read Code().
class HostRequestsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_data.isValid());
        UseCleanSettings(m_data.path());
        // Set before the controller starts. Temporary image files then land below the test's own
        // folder, in proxy/ZarimBuckets, as the purge test checks.
        setenv("ZARIM_TEMPRENDER_DIR", (m_data.path() + "/proxy/").toLocal8Bit().constData(), 1);
        // The text has to match the way the signals spell the parameter type, because Qt looks up
        // the type of a spied argument by that name.
        qRegisterMetaType<std::string>("std::string");
        qRegisterMetaType<eExportFileTypes>("eExportFileTypes");
        qRegisterMetaType<eRawFormat>("eRawFormat");
        qRegisterMetaType<const CCacheColour*>("const CCacheColour*");
        qRegisterMetaType<eZARIMLightType>("eZARIMLightType");
        qRegisterMetaType<eZARIMLightFalloff>("eZARIMLightFalloff");
        qRegisterMetaType<Imath::V3f>("Imath::V3f");
        qRegisterMetaType<Imath::V2f>("Imath::V2f");
    }

    void TearDown() override
    {
        // The controller goes first, while the settings and variables it was started with still
        // hold. Anything it stores while closing is then removed by the clear that follows.
        m_controller.reset();
        QSettings("Tessmoor", "LumerinV5").clear();
        unsetenv("ZARIM_TEMPRENDER_DIR");
        // Set by a single test, but removed here so that it is gone even if that test stops early.
        // Removing a variable that is not set does no harm.
        unsetenv("ZARIM_FORCE_LIVE_FILES");
    }

    // Meant to be called once in a test. A second call would construct the new controller while
    // the old one is still alive, since the assignment frees the old one last.
    CMainUI& Start(eStartUpMode mode)
    {
        m_controller = std::make_unique<CMainUI>();
        EXPECT_TRUE(m_controller->Startup(mode));
        return *m_controller;
    }

    // Follows the global pointer without a check, so it may be used only after Start() and before
    // the controller is gone.
    RUZOrAvaruziVazoridu& Project() { return *g_pProjectSettings; }

    // A card-rendering 3D super light added to the project (which announces it), with a new
    // id or the given one.
    CLNSuperLight& AddAreaLight(int id = -1)
    {
        // The raw pointer is handed to the project in AddNode() below, which owns the light from
        // then on. The returned reference is good until the node is deleted or its project is
        // replaced.
        auto* light = new CLNSuperLight(eLNT_SuperLight, *m_controller, *m_controller);
        std::string name;
        // Id, projection and card flag are set before AddNode(), since adding announces the light
        // with the values it has at that time. A negative id asks the project for a free number,
        // and the name that comes with it is dropped.
        light->m_nNodeId = id < 0 ? RUZOrAvaruziVazoridu::GetNewNodeName(name) : unsigned(id);
        light->SetMasterProjection(ePT_3D);
        light->m_RenderableNodeData.m_bRenderToCard = true;
        Project().AddNode(std::unique_ptr<CLightNodeBase>(light));
        return *light;
    }

    eDllReturn Code() const { return m_code; }
    // Resets the code to an error before each request, so a slot that forgets to answer cannot
    // pass with the ZARIM_OK of the call before. All requests share this one variable, so read
    // Code() before calling Result() again.
    RETVAL_PTR Result()
    {
        m_code = ZARIM_CRITICAL_INTERNAL_ERR;
        return &m_code;
    }

    QTemporaryDir m_data;
    // Declared after m_data and so destroyed before it, which keeps the temporary folder in place
    // for as long as a controller may use it.
    std::unique_ptr<CMainUI> m_controller;
    eDllReturn m_code = ZARIM_CRITICAL_INTERNAL_ERR;
};

// One handshake: the interface version, the length of a host name made up of 'h' characters, and
// the answer expected.
struct InitCase
{
    const char* name;
    unsigned version;
    size_t hostLength;
    eDllReturn expected;
};

class InitTest : public HostRequestsTest, public ::testing::WithParamInterface<InitCase>
{
};

TEST_P(InitTest, VersionAndHostNameAreChecked)
{
    CMainUI& controller = Start(eSUM_Standalone);
    const InitCase& c = GetParam();
    // The short and the extended handshake get the same version and name and have to give the same
    // answer.
    controller.slotZARIM_MSG_INIT(Result(), c.version, std::string(c.hostLength, 'h'));
    EXPECT_EQ(Code(), c.expected);
    controller.slotZARIM_MSG_INIT_EX(Result(), c.version, 15, std::string(c.hostLength, 'h'),
                                     "1.0");
    EXPECT_EQ(Code(), c.expected);
}

// The cases sit on both sides of each limit. Versions 4 and 16 are refused while 5 and 15 pass;
// names of 4 and 256 characters pass while 0 and 257 are refused. A bad version and a bad name
// have different codes.
INSTANTIATE_TEST_SUITE_P(
    Handshakes, InitTest,
    ::testing::Values(InitCase{"Version4", 4, 4, ZARIM_UNSUPPORTED_VERSION},
                      InitCase{"Version16", 16, 4, ZARIM_UNSUPPORTED_VERSION},
                      InitCase{"Version5LongestName", 5, 256, ZARIM_OK},
                      InitCase{"Version15", 15, 4, ZARIM_OK},
                      InitCase{"NameTooLong", 15, 257, ZARIM_PARAM_ERROR},
                      InitCase{"EmptyName", 15, 0, ZARIM_PARAM_ERROR}),
    [](const ::testing::TestParamInfo<InitCase>& info) { return info.param.name; });

// One settings text with the expected answer and the one key looked up afterwards. For a refused
// text this is often a valid setting placed before the fault, to show that it was not kept.
struct SettingsCase
{
    const char* name;
    const char* body;
    eDllReturn expected;
    const char* key;
    const char* value; // null: the key is not registered
};

class SettingsTextTest : public HostRequestsTest,
                         public ::testing::WithParamInterface<SettingsCase>
{
};

TEST_P(SettingsTextTest, TextIsParsedIntoTheRegistry)
{
    CMainUI& controller = Start(eSUM_Standalone);
    const SettingsCase& c = GetParam();
    // The registry is static and outlives the controller, so a key left by another test could pass
    // for this text's result. It is removed here and again at the end.
    CLiveSettings::sm_cSettings.UnregisterSettingValue(c.key, "");
    // The slot takes a pointer to a string it may change, so it gets a copy instead of the table's
    // literal.
    std::string text = c.body;
    controller.slotZARIM_MSG_SET_SETTINGS(Result(), &text);
    EXPECT_EQ(Code(), c.expected);
    // The lookup must leave its argument alone when the key is missing. "absent" then survives,
    // which is what a null value in the table stands for.
    std::string value = "absent";
    CLiveSettings::sm_cSettings.GetSettingValue(c.key, value);
    EXPECT_EQ(value, c.value ? c.value : "absent");
    CLiveSettings::sm_cSettings.UnregisterSettingValue(c.key, "");
}

// Joins with the string literal that follows it, so each text starts with the declaration unless
// its case leaves it out on purpose. It is undefined again after the last test that uses it.
#define DECL "<?xml version=\"1.0\"?>\n"
INSTANTIATE_TEST_SUITE_P(
    Texts, SettingsTextTest,
    ::testing::Values(
        SettingsCase{"ValueKeepsLaterCommas",
                     DECL "<ZARIMSettings>\n<ZARIMSetting>unknown_key,a,b</ZARIMSetting>\n"
                          "</ZARIMSettings>\n",
                     ZARIM_OK, "unknown_key", "a,b"},
        SettingsCase{"KnownKey",
                     DECL "<ZARIMSettings>\n<ZARIMSetting>supports_arealights,1</ZARIMSetting>\n"
                          "</ZARIMSettings>\n",
                     ZARIM_OK, "supports_arealights", "1"},
        // A refused text keeps none of its settings, not even those before the fault.
        SettingsCase{"NoSettingStaysWhenOneHasNoComma",
                     DECL "<ZARIMSettings>\n<ZARIMSetting>first_key,1</ZARIMSetting>\n"
                          "<ZARIMSetting>nocomma</ZARIMSetting>\n</ZARIMSettings>\n",
                     ZARIM_BAD_SETTINGS, "first_key", nullptr},
        SettingsCase{"NoSettingStaysWhenAnExportPresetListIsBad",
                     DECL "<ZARIMSettings>\n<ZARIMSetting>first_key,1</ZARIMSetting>\n"
                          "<ZARIMSetting>custom_export_presets,512,abc</ZARIMSetting>\n"
                          "</ZARIMSettings>\n",
                     ZARIM_BAD_SETTINGS, "first_key", nullptr},
        // A text that does not read to its end keeps none of its settings either.
        SettingsCase{"NoSettingStaysWhenTheTextIsCutOff",
                     DECL "<ZARIMSettings><ZARIMSetting>render_parameter_override,pr_env_size,"
                          "2048</ZARIMSetting><ZARIMSetting>render_parameter_override,"
                          "pr_thumbnail_resolution,256",
                     ZARIM_BAD_SETTINGS, "render_parameter_override", nullptr},
        SettingsCase{"NoSettingStaysWhenTheLastSettingIsUnterminated",
                     DECL "<ZARIMSettings>\n<ZARIMSetting>first_key,1</ZARIMSetting>\n"
                          "<ZARIMSetting>second_key,2\n</ZARIMSettings>\n",
                     ZARIM_BAD_SETTINGS, "first_key", nullptr},
        SettingsCase{"NoSettingStaysWhenTheGroupHoldsOtherText",
                     DECL "<ZARIMSettings>\n<ZARIMSetting>first_key,1</ZARIMSetting>\n"
                          "second_key,2\n</ZARIMSettings>\n",
                     ZARIM_BAD_SETTINGS, "first_key", nullptr},
        SettingsCase{"NoDeclaration",
                     "<ZARIMSettings>\n<ZARIMSetting>plain_key,1</ZARIMSetting>\n"
                     "</ZARIMSettings>\n",
                     ZARIM_BAD_SETTINGS, "plain_key", nullptr},
        SettingsCase{"NoGroup", DECL "<ZARIMSetting>group_key,1</ZARIMSetting>\n",
                     ZARIM_BAD_SETTINGS, "group_key", nullptr},
        SettingsCase{"EmptyName",
                     DECL "<ZARIMSettings>\n<ZARIMSetting>,1</ZARIMSetting>\n</ZARIMSettings>\n",
                     ZARIM_BAD_SETTINGS, "", nullptr},
        SettingsCase{"ExportPresetsNotWidths",
                     DECL "<ZARIMSettings>\n<ZARIMSetting>custom_export_presets,512,x</ZARIMSetting>"
                          "\n</ZARIMSettings>\n",
                     ZARIM_BAD_SETTINGS, "custom_export_presets", nullptr},
        SettingsCase{"ExportPresetsSixWidths",
                     DECL "<ZARIMSettings>\n<ZARIMSetting>custom_export_presets,1,2,3,4,5,6"
                          "</ZARIMSetting>\n</ZARIMSettings>\n",
                     ZARIM_BAD_SETTINGS, "custom_export_presets", nullptr},
        SettingsCase{"ExportPresetsFiveWidths",
                     DECL "<ZARIMSettings>\n<ZARIMSetting>custom_export_presets,1,2,3,4,5"
                          "</ZARIMSetting>\n</ZARIMSettings>\n",
                     ZARIM_OK, "custom_export_presets", "1,2,3,4,5"}),
    [](const ::testing::TestParamInfo<SettingsCase>& info) { return info.param.name; });

// A render setting override naming a master file the project cannot hold refuses the whole
// request: the host hears it failed and nothing of it is kept, not even the settings before it.
TEST_F(HostRequestsTest, OverrideWithAnOverlongMasterFileIsRefusedWhole)
{
    CMainUI& controller = Start(eSUM_Standalone);
    CLiveSettings& registry = CLiveSettings::sm_cSettings;
    auto request = [](const std::string& settings) {
        return DECL "<ZARIMSettings>\n" + settings + "</ZARIMSettings>\n";
    };
    // First an override that is accepted, to have a width of 64 and a file name that the refused
    // request could overwrite.
    std::string accepted = request("<ZARIMSetting>render_parameter_override,pr_env_size,64;"
                                   "pr_output_filename,/maps/kept.exr</ZARIMSetting>\n");
    controller.slotZARIM_MSG_SET_SETTINGS(Result(), &accepted);
    ASSERT_EQ(Code(), ZARIM_OK);
    ASSERT_STREQ(Project().m_szFile, "/maps/kept.exr");

    // "/maps/" and 254 letters make 260 characters, one more than the project can hold. Dropping
    // the first slash with substr(1) gives the 259 that just fit.
    const std::string overlong = "/maps/" + std::string(254, 'x');
    std::string refused =
        request("<ZARIMSetting>early_key,1</ZARIMSetting>\n"
                "<ZARIMSetting>render_parameter_override,pr_env_size,48;pr_output_filename," +
                overlong + "</ZARIMSetting>\n");
    // In this request the valid width 48 stands before the overlong name. Applying the parts one
    // after another would leave 48 behind; the width of 64 checked below shows that nothing was
    // applied.
    controller.slotZARIM_MSG_SET_SETTINGS(Result(), &refused);
    EXPECT_EQ(Code(), ZARIM_FAILED);
    EXPECT_FALSE(registry.SettingExists("early_key"));
    std::string value;
    // The override accepted earlier has to survive with its old text. A refusal must not just drop
    // the new value but also leave the registered one in place.
    EXPECT_TRUE(registry.GetSettingValue("render_parameter_override", value));
    EXPECT_EQ(value, "pr_env_size,64;pr_output_filename,/maps/kept.exr");
    EXPECT_STREQ(Project().m_szFile, "/maps/kept.exr");
    EXPECT_EQ(Project().m_nCustomWidth, 64u);

    // The longest name the project holds is taken.
    std::string longest = request("<ZARIMSetting>render_parameter_override,pr_output_filename," +
                                  overlong.substr(1) + "</ZARIMSetting>\n");
    controller.slotZARIM_MSG_SET_SETTINGS(Result(), &longest);
    EXPECT_EQ(Code(), ZARIM_OK);
    EXPECT_EQ(std::string(Project().m_szFile), overlong.substr(1));
    // The registry outlives this test, and an override left in it would still be there for the
    // tests that follow.
    registry.UnregisterSettingValue("render_parameter_override", "");
}

TEST_F(HostRequestsTest, KnownSettingsChangeTheProjectAndProxyFormatTheTexturePresets)
{
    CMainUI& controller = Start(eSUM_Standalone);
    CLiveSettings& registry = CLiveSettings::sm_cSettings;
    std::string text = DECL "<ZARIMSettings>\n<ZARIMSetting>default_export_filetype,hdr"
                            "</ZARIMSetting>\n</ZARIMSettings>\n";
    EXPECT_TRUE(controller.ParseSettings(text));
    EXPECT_EQ(Project().GetProxyImageFormat(), eEFT_RadianceHDR);
    // Never set: removing it changes nothing.
    registry.UnregisterSettingValue("prman_textures", "");
    EXPECT_TRUE(controller.ParseSettings(DECL "<ZARIMSettings>\n<ZARIMSetting>prman_textures,"
                                              "false</ZARIMSetting>\n</ZARIMSettings>\n"));
    // A value of false is accepted, yet the key does not appear in the registry, and the HDR
    // format chosen above stands.
    EXPECT_FALSE(registry.SettingExists("prman_textures"));
    EXPECT_EQ(Project().GetProxyImageFormat(), eEFT_RadianceHDR);

    // This format brings two changes at once: a list of five export widths is registered and the
    // image format becomes OpenEXR. Going back to eProxyFormat0 removes the list again.
    controller.slotZARIM_MSG_SET_PROXY_FORMAT(Result(), eProxyFormat2);
    EXPECT_EQ(Code(), ZARIM_OK);
    std::string presets;
    EXPECT_TRUE(registry.GetSettingValue("custom_export_presets", presets));
    EXPECT_EQ(presets, "512,1024,2048,4096,8192");
    EXPECT_EQ(Project().GetProxyImageFormat(), eEFT_OpenEXR);
    controller.slotZARIM_MSG_SET_PROXY_FORMAT(Result(), eProxyFormat0);
    EXPECT_FALSE(registry.SettingExists("custom_export_presets"));
    // A number outside the named formats is still answered with OK, and the project ends up with
    // HDR images.
    controller.slotZARIM_MSG_SET_PROXY_FORMAT(Result(), static_cast<eProxyFormat>(7));
    EXPECT_EQ(Code(), ZARIM_OK);
    EXPECT_EQ(Project().GetProxyImageFormat(), eEFT_RadianceHDR);
}
#undef DECL

// Builds one renderer entry. The rotation is passed as text so that a test decides how the number
// is spelled, such as "0" or "90.0".
std::string Renderer(const char* name, bool flip, const char* degrees)
{
    return std::string("<renderer>\n<rendererid>1</rendererid>\n<rendererdisplaytext>") + name +
           "</rendererdisplaytext>\n<fliplongitude>" + (flip ? "true" : "false") +
           "</fliplongitude>\n<degreerotation>" + degrees + "</degreerotation>\n</renderer>\n";
}

// The renderer count is written from the vector's size and always fits the entries that follow. A
// test that needs a wrong count has to edit the finished text.
std::string Host(int id, const std::string& name, const std::vector<std::string>& renderers)
{
    std::string text = "<host>\n<hostid>" + std::to_string(id) + "</hostid>\n<hostdisplaytext>" +
                       name + "</hostdisplaytext>\n<renderercount>" +
                       std::to_string(renderers.size()) + "</renderercount>\n<rendererlist>\n";
    for (const std::string& renderer : renderers)
        text += renderer;
    return text + "</rendererlist>\n</host>\n";
}

// Wraps the hosts into a complete preset text with matching host count. The tests for bad files
// start from such a text and damage one place in it.
std::string Presets(const std::vector<std::string>& hosts)
{
    std::string text = "<magic>ZARIM_HRPD</magic>\n<version>1</version>\n<hostlist>\n<hostcount>" +
                       std::to_string(hosts.size()) + "</hostcount>\n";
    for (const std::string& host : hosts)
        text += host;
    return text + "</hostlist>\n";
}

// Fills the stack below the caller with a pattern, so that a variable left uninitialised by a
// call made next shows it.
__attribute__((noinline)) void PoisonStack()
{
    // Without volatile the writes could be dropped, as nothing reads the array. noinline matters
    // too: inlined, the array would belong to the caller's own frame instead of the space the next
    // call uses. Four bytes of 0x7f read as a float give about 3.4e38, far from the zeros
    // expected.
    volatile unsigned char bytes[64 * 1024];
    for (size_t i = 0; i < sizeof bytes; ++i)
        bytes[i] = 0x7f;
}

// A card-rendering light without the 3D projection has no card geometry: the host hears of
// it at the origin with no size, whatever the stack held.
TEST_F(HostRequestsTest, LightWithoutCardGeometryIsAnnouncedAtTheOrigin)
{
    CMainUI& controller = Start(eSUM_Live);
    auto* light = new CLNSuperLight(eLNT_SuperLight, controller, controller);
    std::string name;
    light->m_nNodeId = RUZOrAvaruziVazoridu::GetNewNodeName(name);
    // Built by hand instead of with AddAreaLight(), which would set the 3D projection. The card
    // flag stays on, so the light counts as an area light although it has no card.
    light->SetMasterProjection(ePT_Planar);
    light->m_RenderableNodeData.m_bRenderToCard = true;
    Project().AddNode(std::unique_ptr<CLightNodeBase>(light));
    // The spies are made after AddNode(), so an announcement made by the adding itself is not
    // counted, and each count below belongs to one explicit call.
    QSignalSpy created(&controller, &CMainUI::signalZARIM_NOTIF_LIGHT_CREATED);
    QSignalSpy moved(&controller, &CMainUI::signalZARIM_NOTIF_LIGHT_TRANSFORMED);
    PoisonStack();
    controller.NotifyAreaLightCreated(*light, eZARIMLightTypeArea, false);
    // Needed a second time, because the call in between has used the same stack space and
    // overwritten the pattern.
    PoisonStack();
    controller.NotifyLightTransformed(*light, false);
    ASSERT_EQ(created.count(), 1);
    EXPECT_EQ(created.at(0).at(2).value<Imath::V3f>(), Imath::V3f(0.0f));
    EXPECT_EQ(created.at(0).at(3).value<Imath::V3f>(), Imath::V3f(0.0f));
    EXPECT_EQ(created.at(0).at(4).value<Imath::V2f>(), Imath::V2f(0.0f));
    ASSERT_EQ(moved.count(), 1);
    EXPECT_EQ(moved.at(0).at(1).value<Imath::V3f>(), Imath::V3f(0.0f));
    EXPECT_EQ(moved.at(0).at(3).value<Imath::V2f>(), Imath::V2f(0.0f));
}

TEST_F(HostRequestsTest, HostPresetsAreListedChosenAndAskedFor)
{
    CMainUI& controller = Start(eSUM_Live);
    ASSERT_TRUE(controller.LoadHostRendererPresetDataFromStream(
        Presets({Host(1, "Maya", {Renderer("r1", true, "90.0"), Renderer("r2", false, "0")}),
                 Host(2, "B", {Renderer("r3", false, "45.5")})})
            .c_str()));
    // Starts with text in it, so the comparison also shows that the slot replaces the string and
    // does not append to it.
    std::string list = "stale";
    controller.slotZARIM_MSG_GET_HOSTRENDERERS(Result(), &list);
    EXPECT_EQ(Code(), ZARIM_OK);
    // The list is flat: the host's name is repeated before each of its renderers, so two renderers
    // of Maya give two pairs.
    EXPECT_EQ(list, "Maya,r1,Maya,r2,B,r3");

    // Names are matched without regard to case: "maya" and "R1" find the preset. The project then
    // stores the preset's own spelling, "Maya|r1", and not the host's.
    std::string host = "maya";
    std::string renderer = "R1";
    bool flip = false;
    float rotation = -1.0f;
    controller.slotZARIM_MSG_GET_HOSTRENDERER_SETTINGS(Result(), &host, &renderer, &flip,
                                                       &rotation);
    EXPECT_EQ(Code(), ZARIM_OK);
    EXPECT_TRUE(flip);
    EXPECT_FLOAT_EQ(rotation, 90.0f);
    controller.slotZARIM_MSG_SET_HOSTANDRENDERER(Result(), &host, &renderer);
    EXPECT_EQ(Code(), ZARIM_OK);
    EXPECT_EQ(Project().GetCurrentHostAndRenderer(), "Maya|r1");

    // r3 exists, but under host B. Renderers are looked up within the named host, so the pair is
    // unknown and the earlier choice stays.
    renderer = "r3";
    controller.slotZARIM_MSG_SET_HOSTANDRENDERER(Result(), &host, &renderer);
    EXPECT_EQ(Code(), ZARIM_UNKNOWN_HOST_RENDERER);
    EXPECT_EQ(Project().GetCurrentHostAndRenderer(), "Maya|r1");
    flip = false;
    rotation = -1.0f;
    controller.slotZARIM_MSG_GET_HOSTRENDERER_SETTINGS(Result(), &host, &renderer, &flip,
                                                       &rotation);
    EXPECT_EQ(Code(), ZARIM_UNKNOWN_HOST_RENDERER);
    // On an unknown pair the output arguments are not written; -1 is still there.
    EXPECT_FLOAT_EQ(rotation, -1.0f);

    // A transform given directly fits no preset, so the project's host changes to "Custom". NaN is
    // refused next, and the 30 degrees stored here must survive it.
    controller.slotZARIM_MSG_SET_HOSTRENDERER_TRANSFORM(Result(), true, 30.0f);
    EXPECT_EQ(Code(), ZARIM_OK);
    EXPECT_EQ(Project().GetCurrentHost(), "Custom");
    controller.slotZARIM_MSG_SET_HOSTRENDERER_TRANSFORM(Result(), false, std::nanf(""));
    EXPECT_EQ(Code(), ZARIM_PARAM_ERROR);
    EXPECT_FLOAT_EQ(Project().m_fCustomRotation, 30.0f);

    // A host without renderers adds only its comma.
    ASSERT_TRUE(controller.LoadHostRendererPresetDataFromStream(
        Presets({Host(1, "A", {Renderer("r1", false, "0")}), Host(2, "B", {})}).c_str()));
    // Loading replaces the earlier presets as a whole; nothing of Maya is left in the list.
    controller.slotZARIM_MSG_GET_HOSTRENDERERS(Result(), &list);
    EXPECT_EQ(list, "A,r1,");
}

TEST_F(HostRequestsTest, PresetNamesLongerThan32CharactersRefuseTheWholeFile)
{
    CMainUI& controller = Start(eSUM_Standalone);
    // 32 characters are the longest name taken, for hosts and renderers alike. The texts below use
    // 33.
    const std::string longest(32, 'n');
    EXPECT_TRUE(controller.LoadHostRendererPresetDataFromStream(
        Presets({Host(1, longest, {Renderer(longest.c_str(), false, "0")})}).c_str()));
    EXPECT_EQ(Project().m_vecHostPresets.size(), 1u);
    // Each text has one fault: a host name too long, a renderer name too long, a damaged magic
    // tag, version 0, and a host count of 2 with a single host. In the first the bad host follows
    // a good one, so keeping what was read so far would show.
    for (const std::string& text :
         {Presets({Host(1, "A", {}), Host(2, std::string(33, 'n'), {})}),
          Presets({Host(1, "A", {Renderer(std::string(33, 'r').c_str(), false, "0")})}),
          Presets({Host(1, "A", {}), Host(2, "B", {})}).replace(0, 5, "<mgic"),
          std::string("<magic>ZARIM_HRPD</magic>\n<version>0</version>\n<hostlist>\n"
                      "<hostcount>0</hostcount>\n</hostlist>\n"),
          Presets({Host(1, "A", {})}).replace(Presets({Host(1, "A", {})}).find("<hostcount>1"),
                                                 12, "<hostcount>2")})
    {
        EXPECT_FALSE(controller.LoadHostRendererPresetDataFromStream(text.c_str())) << text;
        // A refused text also empties the list. Ahead of the first one it held the host loaded
        // above, so a loader that just returned early would fail here.
        EXPECT_TRUE(Project().m_vecHostPresets.empty()) << text;
    }
}

TEST_F(HostRequestsTest, ShippedPresetsLoadAtStartup)
{
    // No preset text is loaded here; the list has to be filled by Startup() alone.
    Start(eSUM_Standalone);
    ASSERT_FALSE(Project().m_vecHostPresets.empty());
    std::string list;
    Project().GetHostRenderers(list);
    EXPECT_NE(list.find("VRed,VRed"), std::string::npos) << list;
}

TEST_F(HostRequestsTest, RequestsRefuseBadValuesWithoutChangingTheProject)
{
    CMainUI& controller = Start(eSUM_Standalone);
    controller.ShowWindow(true);
    std::string path;
    controller.slotZARIM_MSG_NEW_PROJECT(Result(), eNewProjectDefaultGradient, &path);
    ASSERT_EQ(Code(), ZARIM_OK);
    ASSERT_EQ(Project().GetLightNodes().size(), 1u);
    // Points into the open project. The refused request below must not replace the node, and the
    // pointer may not be used any more once the empty project is made near the end.
    CLightNodeBase* node = Project().GetLightNodes()[0];
    controller.slotZARIM_MSG_NEW_PROJECT(Result(), static_cast<eNewProjectOptions>(3), &path);
    EXPECT_EQ(Code(), ZARIM_PARAM_ERROR);
    ASSERT_EQ(Project().GetLightNodes().size(), 1u);
    EXPECT_EQ(Project().GetLightNodes()[0], node);

    const float longitude = node->GetLongitude();
    // Both coordinates have to lie in 0 to 1. NaN needs a check of its own, since every ordered
    // comparison with it is false and a plain range test would let it through. The bad value is
    // given once as the first and once as the second coordinate.
    for (float bad : {std::nanf(""), -0.5f, 1.5f, INFINITY})
    {
        controller.slotZARIM_MSG_POSITION_LIGHT(Result(), bad, 0.5f);
        EXPECT_EQ(Code(), ZARIM_PARAM_ERROR) << bad;
        controller.slotZARIM_MSG_SELECT_LIGHT(Result(), 0.5f, bad);
        EXPECT_EQ(Code(), ZARIM_PARAM_ERROR) << bad;
    }
    CZARIMLightPaint paint{};
    // First an unknown operation with good coordinates, then a known operation with NaN in a
    // vector, so each refusal has a single cause.
    paint.op = static_cast<eZARIMLightPaintOperation>(3);
    paint.fU = 0.25f;
    paint.fV = 0.5f;
    controller.slotZARIM_MSG_LIGHTPAINT(Result(), &paint);
    EXPECT_EQ(Code(), ZARIM_PARAM_ERROR);
    paint.op = eZARIMLightPaintReflection;
    paint.Vector1.x = std::nanf("");
    controller.slotZARIM_MSG_LIGHTPAINT(Result(), &paint);
    EXPECT_EQ(Code(), ZARIM_PARAM_ERROR);
    EXPECT_EQ(node->GetLongitude(), longitude);

    // A locked current node is answered OK and stays where it is.
    node->m_bLocked = true;
    controller.slotZARIM_MSG_POSITION_LIGHT(Result(), 0.25f, 0.5f);
    EXPECT_EQ(Code(), ZARIM_OK);
    EXPECT_EQ(node->GetLongitude(), longitude);
    node->m_bLocked = false;
    controller.slotZARIM_MSG_POSITION_LIGHT(Result(), 0.25f, 0.5f);
    EXPECT_EQ(Code(), ZARIM_OK);
    // A canvas u of 0 to 1 spans a full turn of longitude, so 0.25 gives a quarter of 2 pi, which
    // is 0.5 * pi. Reading the position back below has to return the same 0.25.
    EXPECT_NEAR(node->GetLongitude(), 0.5f * 3.1415927f, 1e-5f);
    float u = -1.0f;
    float v = -1.0f;
    controller.slotZARIM_MSG_GET_CURRENT_NODE_POSITION(Result(), &u, &v);
    EXPECT_EQ(Code(), ZARIM_OK);
    EXPECT_NEAR(u, 0.25f, 1e-5f);
    EXPECT_NEAR(v, 0.5f, 1e-5f);

    controller.slotZARIM_MSG_NEW_PROJECT(Result(), eNewProjectEmpty, &path);
    EXPECT_TRUE(Project().GetLightNodes().empty());
    // Set to -1 again to show that the outputs are left alone when there is no node to report.
    u = -1.0f;
    v = -1.0f;
    controller.slotZARIM_MSG_GET_CURRENT_NODE_POSITION(Result(), &u, &v);
    EXPECT_EQ(Code(), ZARIM_NO_NODE_SELECTED);
    EXPECT_EQ(u, -1.0f);
    EXPECT_EQ(v, -1.0f);
    controller.slotZARIM_MSG_POSITION_LIGHT(Result(), 0.25f, 0.5f);
    EXPECT_EQ(Code(), ZARIM_NO_NODE_SELECTED);
    // The paint data still holds the NaN from above, yet the answer is the missing node: that
    // check comes before the check of the values.
    controller.slotZARIM_MSG_LIGHTPAINT(Result(), &paint);
    EXPECT_EQ(Code(), ZARIM_NO_NODE_SELECTED);
}

TEST_F(HostRequestsTest, ProjectSentBeforeTheGuiIsParkedInAPrivateFile)
{
    // StartupGui() is not called in this test, so a loaded project is parked in a file instead of
    // being opened.
    CMainUI& controller = Start(eSUM_Live);
    // A text that would not load is refused at once, not at the first show.
    std::string text = "not a project";
    controller.slotZARIM_MSG_LOAD_PROJECT(Result(), &text);
    EXPECT_EQ(Code(), ZARIM_FAILED);
    EXPECT_TRUE(controller.GetParkedProjectFile().empty());
    // Saving the current project is the simplest way to get a text that is certain to load again.
    std::string project;
    controller.slotZARIM_MSG_SAVE_PROJECT(Result(), &project);
    ASSERT_EQ(Code(), ZARIM_OK);
    text = project;
    controller.slotZARIM_MSG_LOAD_PROJECT(Result(), &text);
    EXPECT_EQ(Code(), ZARIM_OK);
    const QString parked = QString::fromStdString(controller.GetParkedProjectFile());
    ASSERT_FALSE(parked.isEmpty());
    EXPECT_TRUE(Project().GetLightNodes().empty());
    QFile file(parked);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // The file holds the text and its terminating zero, hence the size plus one. Reading that
    // extra byte is fine, as c_str() guarantees it.
    EXPECT_EQ(file.readAll(), QByteArray(project.c_str(), static_cast<int>(project.size()) + 1));
    // Masks out the rights of group and others and expects nothing to remain, so the owner alone
    // can read the project. For the folder below, rights are checked for others and not for the
    // group.
    EXPECT_EQ(file.permissions() & (QFile::ReadGroup | QFile::WriteGroup | QFile::ReadOther |
                                    QFile::WriteOther),
              QFile::Permissions());
    EXPECT_EQ(QFileInfo(QFileInfo(parked).path()).permissions() &
                  (QFile::ReadOther | QFile::WriteOther | QFile::ExeOther),
              QFile::Permissions());

    // A second project replaces the first.
    controller.slotZARIM_MSG_LOAD_PROJECT(Result(), &text);
    EXPECT_EQ(Code(), ZARIM_OK);
    // The second project gets its own file, and the first must be deleted at that moment;
    // otherwise each further load would leave one behind.
    EXPECT_FALSE(QFile::exists(parked));
    const std::string second = controller.GetParkedProjectFile();
    // Cleanup removes the parked file as well. Afterwards loading is refused, and a null text gets
    // the same answer as a good one, so the state is checked before the argument.
    controller.Cleanup();
    EXPECT_FALSE(QFile::exists(QString::fromStdString(second)));
    controller.slotZARIM_MSG_LOAD_PROJECT(Result(), &text);
    EXPECT_EQ(Code(), ZARIM_CANNOT_DO_FUNCTION_NOW);
    controller.slotZARIM_MSG_LOAD_PROJECT(Result(), nullptr);
    EXPECT_EQ(Code(), ZARIM_CANNOT_DO_FUNCTION_NOW);
}

// The project parked before the GUI started is the open project after the start, unsaved.
TEST_F(HostRequestsTest, ParkedProjectIsOpenAfterTheGuiStartsAndHasNoFile)
{
    CMainUI& controller = Start(eSUM_Standalone);
    // The image exists, so the load has nothing to report.
    std::string sky = m_data.filePath("sky.hdr").toStdString();
    {
        auto out = OIIO::ImageOutput::create(sky);
        ASSERT_TRUE(out);
        // 4 x 2 pixels with three channels, which makes 24 floats.
        const std::vector<float> pixels(4 * 2 * 3, 0.5f);
        ASSERT_TRUE(out->open(sky, OIIO::ImageSpec(4, 2, 3, OIIO::TypeDesc::FLOAT)));
        ASSERT_TRUE(out->write_image(OIIO::TypeDesc::FLOAT, pixels.data()));
        ASSERT_TRUE(out->close());
    }
    controller.slotZARIM_MSG_NEW_PROJECT(Result(), eNewProjectImageBackground, &sky);
    ASSERT_EQ(Code(), ZARIM_OK);
    std::string saved;
    controller.slotZARIM_MSG_SAVE_PROJECT(Result(), &saved);
    ASSERT_EQ(Code(), ZARIM_OK);
    // A precondition for the end of the test: if the saved text named the default gradient itself,
    // its absence there could not be expected.
    ASSERT_EQ(saved.find("Default Gradient Background"), std::string::npos);
    // Empties the project in between, so that the picture found after the start can come only from
    // the parked text. A null path is accepted for an empty project.
    controller.slotZARIM_MSG_NEW_PROJECT(Result(), eNewProjectEmpty, nullptr);
    controller.slotZARIM_MSG_LOAD_PROJECT(Result(), &saved);
    ASSERT_EQ(Code(), ZARIM_OK);
    const QString parked = QString::fromStdString(controller.GetParkedProjectFile());
    ASSERT_FALSE(parked.isEmpty());

    // Opens the parked project and uses up its file. The project must not take that temporary path
    // as its own file name, so the current file stays empty.
    controller.StartupGui();
    std::string shown;
    controller.slotZARIM_MSG_SAVE_PROJECT(Result(), &shown);
    EXPECT_NE(shown.find("sky.hdr"), std::string::npos) << shown;
    EXPECT_EQ(shown.find("Default Gradient Background"), std::string::npos) << shown;
    EXPECT_EQ(controller.GetCurrentProjectFile(), "");
    EXPECT_FALSE(QFile::exists(parked));
}

// The pictures' pixels this process has mapped, as the kernel tells.
int MappedPictures()
{
    QFile maps("/proc/self/maps");
    if (!maps.open(QIODevice::ReadOnly))
        return -1;
    return static_cast<int>(maps.readAll().count("memfd:lumerin-picture"));
}

// Waits (events running, renders ending) until the count of mapped pictures is wanted.
bool MappedPicturesBecome(int wanted)
{
    QElapsedTimer waited;
    waited.start();
    while (MappedPictures() != wanted && waited.elapsed() < 20000)
        QTest::qWait(20);
    return MappedPictures() == wanted;
}

// A host changing its background in new project after new project, then opening projects of
// other pictures: once renders let go, only the pictures in use stay mapped (the image cache
// of 1 MB keeps none of these 1.5 MB pictures), and an empty project maps none.
TEST_F(HostRequestsTest, PicturesOfProjectsGoneAreUnmapped)
{
    // Written before Start(), so that the controller finds the value when it starts. One picture
    // takes 512 * 256 * 3 * 4 = 1,572,864 bytes, more than 1 MB.
    QSettings("Tessmoor", "LumerinV5").setValue("oiioimagecachesize", 1);
    CMainUI& controller = Start(eSUM_Standalone);
    controller.StartupGui();
    // Pictures the studio itself shows (none here, but for a preset's) stay.
    const int own = MappedPictures();
    std::vector<std::string> pictures;
    for (int index = 0; index < 6; ++index) {
        pictures.push_back(m_data.filePath(QString("sky%1.hdr").arg(index)).toStdString());
        auto out = OIIO::ImageOutput::create(pictures.back());
        ASSERT_TRUE(out);
        // Another brightness for each file, from 0.1 up to 0.6, so no two pictures have the same
        // content.
        const std::vector<float> pixels(512 * 256 * 3, 0.1f * static_cast<float>(index + 1));
        ASSERT_TRUE(out->open(pictures.back(), OIIO::ImageSpec(512, 256, 3, OIIO::TypeDesc::FLOAT)));
        ASSERT_TRUE(out->write_image(OIIO::TypeDesc::FLOAT, pixels.data()));
        ASSERT_TRUE(out->close());
    }
    for (int index = 0; index < 4; ++index) {
        controller.slotZARIM_MSG_NEW_PROJECT(Result(), eNewProjectImageBackground,
                                             &pictures[index]);
        ASSERT_EQ(Code(), ZARIM_OK);
        // Each new project replaces the one before, so one mapping above the base is right after
        // every round. A leak would show as own + 2 in the second round.
        EXPECT_TRUE(MappedPicturesBecome(own + 1)) << MappedPictures() << " after picture " << index;
    }
    std::string none;
    controller.slotZARIM_MSG_NEW_PROJECT(Result(), eNewProjectEmpty, &none);
    EXPECT_TRUE(MappedPicturesBecome(own)) << MappedPictures() << " in an empty project";

    std::vector<std::string> projects;
    // Uses the last two pictures, which the loop above has not opened. Each is saved as a project
    // text to switch between.
    for (int index = 4; index < 6; ++index) {
        controller.slotZARIM_MSG_NEW_PROJECT(Result(), eNewProjectImageBackground,
                                             &pictures[index]);
        projects.emplace_back();
        controller.slotZARIM_MSG_SAVE_PROJECT(Result(), &projects.back());
        ASSERT_EQ(Code(), ZARIM_OK);
    }
    for (int load = 0; load < 4; ++load) {
        // The index goes 0, 1, 0, 1, so every load replaces a project that shows the other
        // picture.
        controller.slotZARIM_MSG_LOAD_PROJECT(Result(), &projects[load % 2]);
        ASSERT_EQ(Code(), ZARIM_OK);
        EXPECT_TRUE(MappedPicturesBecome(own + 1)) << MappedPictures() << " after load " << load;
    }
}

TEST_F(HostRequestsTest, ProjectLoadedAfterTheGuiStartedAndSavedBack)
{
    CMainUI& controller = Start(eSUM_Standalone);
    controller.StartupGui();
    QSignalSpy loaded(&controller, &CMainUI::signalZARIM_NOTIF_LOAD_COMPLETE);
    // With the GUI running, an empty text is accepted and opens the default project with its one
    // gradient light. The load is reported to the host by exactly one signal.
    std::string empty;
    controller.slotZARIM_MSG_LOAD_PROJECT(Result(), &empty);
    EXPECT_EQ(Code(), ZARIM_OK);
    EXPECT_EQ(loaded.count(), 1);
    ASSERT_EQ(Project().GetLightNodes().size(), 1u);
    std::string saved;
    controller.slotZARIM_MSG_SAVE_PROJECT(Result(), &saved);
    EXPECT_EQ(Code(), ZARIM_OK);
    EXPECT_NE(saved.find("Default Gradient Background"), std::string::npos);

    // A text that does not load leaves the open project as it was.
    std::string broken = "<ZARIMProject>garbage";
    // The start looks like a project but the rest does not parse. The light count and the number
    // of signals have to stay at 1: a failed load neither clears the project nor reports
    // completion.
    controller.slotZARIM_MSG_LOAD_PROJECT(Result(), &broken);
    EXPECT_EQ(Code(), ZARIM_FAILED);
    EXPECT_EQ(Project().GetLightNodes().size(), 1u);
    EXPECT_EQ(loaded.count(), 1);

    controller.slotZARIM_MSG_LOAD_PROJECT(Result(), &saved);
    EXPECT_EQ(Code(), ZARIM_OK);
    EXPECT_EQ(Project().GetLightNodes().size(), 1u);
    // A null output string is a parameter error here, in contrast to loading after Cleanup(),
    // where the refusal by state comes first.
    controller.slotZARIM_MSG_SAVE_PROJECT(Result(), nullptr);
    EXPECT_EQ(Code(), ZARIM_PARAM_ERROR);
}

TEST_F(HostRequestsTest, PurgeDeletesOnlyTheProgramsOwnFiles)
{
    CMainUI& controller = Start(eSUM_Standalone);
    std::string first;
    std::string second;
    controller.GetNewRawFilenames(first, second, eEFT_OpenEXR, false);
    std::string card;
    controller.GetNewRawFilename(card, eEFT_RadianceHDR, true);
    const QString folder = QString::fromStdString(controller.GetRawFileFolder());
    EXPECT_EQ(folder, m_data.path() + "/proxy/ZarimBuckets");
    EXPECT_TRUE(QString::fromStdString(first).startsWith(folder + "/ZarimTempRawFile"));
    EXPECT_TRUE(QString::fromStdString(first).endsWith(".exr"));
    EXPECT_TRUE(QString::fromStdString(card).startsWith(folder + "/ZarimTempRawCardFile"));
    EXPECT_TRUE(QString::fromStdString(card).endsWith(".hdr"));
    EXPECT_NE(first, second);
    // A file is created for two of the three names. The second name has none, so the purge also
    // has to cope with a name that was handed out and never used.
    for (const std::string& path : {first, card})
    {
        QFile file(QString::fromStdString(path));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    // Has the same prefix and ending as the controller's own files but was not named by it. A
    // purge that went by a name pattern would delete it.
    QFile foreign(folder + "/ZarimTempRawFile1.exr");
    ASSERT_TRUE(foreign.open(QIODevice::WriteOnly));
    foreign.close();
    // An image format without a file name leaves the string as it was.
    std::string untouched = "kept";
    controller.GetNewRawFilename(untouched, static_cast<eExportFileTypes>(5), false);
    EXPECT_EQ(untouched, "kept");

    controller.PurgeRawTempFiles();
    EXPECT_FALSE(QFile::exists(QString::fromStdString(first)));
    EXPECT_FALSE(QFile::exists(QString::fromStdString(card)));
    EXPECT_TRUE(foreign.exists());
    // The folder has to stay as long as the foreign file is in it. Once that is removed and the
    // last own file purged, the folder itself goes too.
    EXPECT_TRUE(QDir(folder).exists());
    ASSERT_TRUE(foreign.remove());

    controller.GetNewRawFilename(first, eEFT_OpenEXR, false);
    // Opening for writing creates the file, and the temporary object closes it at the end of the
    // statement.
    QFile(QString::fromStdString(first)).open(QIODevice::WriteOnly);
    controller.PurgeRawTempFiles();
    EXPECT_FALSE(QDir(folder).exists());
}

TEST_F(HostRequestsTest, TextureProxyFormatNamesExrLiveFilesAsTextures)
{
    CMainUI& controller = Start(eSUM_Standalone);
    // The names are asked for as OpenEXR in all three cases; the proxy format alone decides
    // whether a texture ending is added after ".exr".
    for (const auto& [format, suffix] :
         {std::pair<eProxyFormat, const char*>{eProxyFormat2, ".exr.tex"},
          std::pair<eProxyFormat, const char*>{eProxyFormat3, ".exr.tx"},
          std::pair<eProxyFormat, const char*>{eProxyFormat0, ".exr"}})
    {
        Project().SetProxyFormat(format);
        std::string name;
        controller.GetNewRawFilename(name, eEFT_OpenEXR, false);
        EXPECT_TRUE(QString::fromStdString(name).endsWith(suffix)) << name;
    }
}

TEST_F(HostRequestsTest, LiveUpdatesFollowTheWindowTheGestureAndTheMode)
{
    CMainUI& controller = Start(eSUM_Live);
    ASSERT_NE(controller.GetCanvasView(), nullptr);
    CCanvasView& canvas = *controller.GetCanvasView();
    // The same view holds two sets of render data. The host's set is the one that must arrive in
    // the signal below.
    const CLiveRenderData& renderer = canvas.GetGlowvexRenderData();
    const CLiveRenderData& host = canvas.GetHostRenderData();
    QSignalSpy updates(&controller, &CMainUI::signalZARIM_NOTIF_LIVEUPDATE);
    // Hidden window: nothing happens.
    EXPECT_EQ(controller.UpdateLiveData(renderer, host),
              ZARIM_CANNOT_DO_FUNCTION_NOW);
    controller.ShowWindow(true);
    controller.EnableGUI(false);
    EXPECT_EQ(controller.UpdateLiveData(renderer, host),
              ZARIM_CANNOT_DO_FUNCTION_NOW);
    controller.EnableGUI(true);
    EXPECT_EQ(updates.count(), 0);

    controller.LiveUpdateComplete();
    ASSERT_EQ(updates.count(), 1);
    // Compares addresses, so the signal passes on the image held by the host data and not a copy.
    // A receiver that needs it longer has to copy it.
    EXPECT_EQ(updates[0][0].value<const CCacheColour*>(), host.GetImage());
    EXPECT_EQ(updates[0][1].toUInt(), unsigned(host.GetWidth()));
    EXPECT_EQ(updates[0][2].toUInt(), unsigned(host.GetHeight()));
    EXPECT_TRUE(QString::fromStdString(updates[0][6].value<std::string>())
                    .contains("ZarimTempRawFile"));

    // A light-paint drag: the host hears nothing until the release.
    CLightPaintController& paint = *controller.GetLightPaintController();
    CLightPaintMouseEvent event;
    // Press and release go straight to the paint controller. Between them the gesture counts as a
    // drag, and an update finished in that time is held back; after the release the count goes
    // from 1 to 2.
    event.m_nKind = CLightPaintMouseEvent::ePress;
    event.m_nButton = CLightPaintMouseEvent::eLeft;
    paint.ProcessEvent(event);
    controller.LiveUpdateComplete();
    EXPECT_EQ(updates.count(), 1);
    event.m_nKind = CLightPaintMouseEvent::eRelease;
    paint.ProcessEvent(event);
    controller.LiveUpdateComplete();
    EXPECT_EQ(updates.count(), 2);
}

TEST_F(HostRequestsTest, ForcedLiveFilesAreWrittenInNormalModeOnly)
{
    CMainUI& controller = Start(eSUM_Standalone);
    controller.ShowWindow(true);
    ASSERT_NE(controller.GetCanvasView(), nullptr);
    const CLiveRenderData& host = controller.GetCanvasView()->GetHostRenderData();
    const QDir folder(QString::fromStdString(controller.GetRawFileFolder()));
    // Without the variable an update in this mode writes no file.
    controller.LiveUpdateComplete();
    EXPECT_TRUE(folder.entryList(QDir::Files).isEmpty());

    // Set when the controller is already running and has finished one update, so the variable has
    // to be looked at again later and not remembered from the start.
    setenv("ZARIM_FORCE_LIVE_FILES", "", 1);
    controller.slotZARIM_MSG_SET_PROXY_FORMAT(Result(), eProxyFormat0);
    controller.LiveUpdateComplete();
    QStringList files = folder.entryList(QDir::Files);
    ASSERT_EQ(files.size(), 1);
    EXPECT_TRUE(files[0].startsWith("ZarimTempRawFile")) << files[0].toStdString();
    EXPECT_TRUE(files[0].endsWith(".exr")) << files[0].toStdString();
    controller.slotZARIM_MSG_SET_PROXY_FORMAT(Result(), eProxyFormat1);
    controller.LiveUpdateComplete();
    // Filtered by ending, because the .exr file of the update before is still in the folder.
    files = folder.entryList({"*.hdr"}, QDir::Files);
    ASSERT_EQ(files.size(), 1);
    QFile hdr(folder.filePath(files[0]));
    ASSERT_TRUE(hdr.open(QIODevice::ReadOnly));
    // The size line of a Radiance file names the height first and the width second, so swapped
    // dimensions would be noticed.
    EXPECT_TRUE(hdr.readAll().contains(QString("-Y %1 +X %2\n")
                                           .arg(host.GetHeight())
                                           .arg(host.GetWidth())
                                           .toLatin1()));
    // Shutting down removes the files written here, and with them the emptied folder.
    controller.Cleanup();
    EXPECT_FALSE(folder.exists());
}

class AreaLightTest : public HostRequestsTest
{
protected:
    // Call it after Start(), since the spies need a controller, and before lights are added,
    // because a spy counts from its creation on.
    void Watch()
    {
        m_created = std::make_unique<QSignalSpy>(m_controller.get(),
                                                 &CMainUI::signalZARIM_NOTIF_LIGHT_CREATED);
        m_deleted = std::make_unique<QSignalSpy>(m_controller.get(),
                                                 &CMainUI::signalZARIM_NOTIF_LIGHT_DELETED);
        m_moved = std::make_unique<QSignalSpy>(m_controller.get(),
                                               &CMainUI::signalZARIM_NOTIF_LIGHT_TRANSFORMED);
        m_changed = std::make_unique<QSignalSpy>(m_controller.get(),
                                                 &CMainUI::signalZARIM_NOTIF_LIGHT_PROPERTIES);
        m_cards = std::make_unique<QSignalSpy>(m_controller.get(),
                                               &CMainUI::signalZARIM_NOTIF_LIGHT_LIVEUPDATE_RAW);
    }

    // These outlive the controller, which TearDown() destroys first. Qt drops the connections of a
    // destroyed sender, so that order is fine.
    std::unique_ptr<QSignalSpy> m_created, m_deleted, m_moved, m_changed, m_cards;
};

TEST_F(AreaLightTest, DragSendsOneTransformAndIdenticalCardsGoOnce)
{
    CMainUI& controller = Start(eSUM_Live);
    Watch();
    CLNSuperLight& light = AddAreaLight();
    // A light of the same class without the card flag or 3D projection. It must not be announced,
    // counted as an area light, or reported when it moves.
    auto* plain = new CLNSuperLight(eLNT_SuperLight, controller, controller);
    Project().AddNode(std::unique_ptr<CLightNodeBase>(plain));
    EXPECT_EQ(m_created->count(), 1);
    // Announces existing area lights again, as the second signal for the same id shows, but does
    // not count them twice: AreaLightCount() stays 1.
    controller.CreateAllAreaLights();
    EXPECT_EQ(m_created->count(), 2);
    EXPECT_EQ((*m_created)[1][0].toUInt(), light.m_nNodeId);
    EXPECT_EQ(controller.AreaLightCount(), 1u);

    for (int step = 1; step <= 3; ++step)
    {
        light.SetPosition(0.2f * float(step), 1.0f);
        // The second argument marks a move that is still going on. Three such steps send nothing,
        // and the call after the loop sends the final position once.
        controller.NotifyLightTransformed(light, true);
    }
    EXPECT_EQ(m_moved->count(), 0);
    controller.CheckForAreaLightNotifyLightTransformed(light);
    EXPECT_EQ(m_moved->count(), 1);
    // The position is still the one just sent, so nothing goes out although the move is no longer
    // marked as going on.
    controller.NotifyLightTransformed(light, false);
    EXPECT_EQ(m_moved->count(), 1);
    controller.CheckForAreaLightNotifyLightTransformed(*plain);
    EXPECT_EQ(m_moved->count(), 1);

    light.m_RenderableNodeData.m_eAreaLightFalloff = eZARIMLightFalloffConstant;
    controller.CheckForAreaLightNotifyLightPropertyChanged(light);
    ASSERT_EQ(m_changed->count(), 1);
    EXPECT_EQ((*m_changed)[0][4].value<eZARIMLightFalloff>(), eZARIMLightFalloffConstant);

    CLiveRenderSettingsAreaLight card(4, light.m_nNodeId, true, true, &Project(), false);
    // The same card is completed twice and sent once, since its content has not changed. The card
    // built below differs in its last argument, true, and is sent although its content is the
    // same.
    controller.LiveCardUpdateComplete(card);
    controller.LiveCardUpdateComplete(card);
    EXPECT_EQ(m_cards->count(), 1);
    CLiveRenderSettingsAreaLight forced(4, light.m_nNodeId, true, true, &Project(), true);
    controller.LiveCardUpdateComplete(forced);
    EXPECT_EQ(m_cards->count(), 2);

    // Deleted and made again with the same id: its first transform and card go out again.
    const unsigned id = light.m_nNodeId;
    Project().DeleteNode(light);
    ASSERT_EQ(m_deleted->count(), 1);
    EXPECT_EQ((*m_deleted)[0][0].toUInt(), id);
    CLNSuperLight& again = AddAreaLight(int(id));
    // The same position as the last drag step, 0.2 * 3, and further down the same card as before.
    // Both go out only if deleting the light has also cleared what was remembered as sent for its
    // id.
    again.SetPosition(0.6f, 1.0f);
    controller.NotifyLightTransformed(again, false);
    EXPECT_EQ(m_moved->count(), 2);
    controller.LiveCardUpdateComplete(card);
    EXPECT_EQ(m_cards->count(), 3);
}

TEST_F(AreaLightTest, NormalModeTellsTheHostOnlyOfDeletions)
{
    CMainUI& controller = Start(eSUM_Standalone);
    Watch();
    CLNSuperLight& light = AddAreaLight();
    // From here to the card update each kind of notice is tried once: creation, move, properties
    // and card. None of them may reach a host in this mode.
    controller.CreateAllAreaLights();
    light.SetPosition(1.0f, 1.0f);
    controller.CheckForAreaLightNotifyLightTransformed(light);
    controller.NotifyLightPropertiesChanged(light);
    CLiveRenderSettingsAreaLight card(4, light.m_nNodeId, true, true, &Project(), false);
    controller.LiveCardUpdateComplete(card);
    Project().DeleteNode(light);
    // Counts cannot be negative, so a sum of 0 means that each of the four is 0.
    EXPECT_EQ(m_created->count() + m_moved->count() + m_changed->count() + m_cards->count(), 0);
    EXPECT_EQ(m_deleted->count(), 1);
}
} // namespace

namespace
{
// A "VRed" host of interface version 8 sends positions in its renderer's space: flipped and
// turned by 90 degrees, u 0.25 is the canvas's u 0.5.
TEST_F(HostRequestsTest, VRedHostPositionsAreTakenFromHostSpace)
{
    CMainUI& controller = Start(eSUM_Live);
    ASSERT_TRUE(controller.LoadHostRendererPresetDataFromStream(
        Presets({Host(2, "VRed", {Renderer("VRed", true, "90.0")})}).c_str()));
    std::string host = "VRed";
    // Host and renderer have the same name in this preset, so one string serves for both.
    controller.slotZARIM_MSG_SET_HOSTANDRENDERER(Result(), &host, &host);
    ASSERT_EQ(Code(), ZARIM_OK);
    std::string path;
    controller.slotZARIM_MSG_NEW_PROJECT(Result(), eNewProjectDefaultGradient, &path);
    CLightNodeBase* node = controller.GetCurrentNode();
    ASSERT_NE(node, nullptr);

    // Version 8 turns the conversion on. The canvas u of 0.5 is half of the full turn, so the
    // longitude is pi; reading the position back converts the other way and returns the 0.25 that
    // was sent.
    controller.slotZARIM_MSG_INIT(Result(), 8, "VRed 2016");
    controller.slotZARIM_MSG_POSITION_LIGHT(Result(), 0.25f, 0.5f);
    EXPECT_EQ(Code(), ZARIM_OK);
    EXPECT_NEAR(node->GetLongitude(), 3.1415927f, 1e-5f);
    float u = -1.0f;
    float v = -1.0f;
    controller.slotZARIM_MSG_GET_CURRENT_NODE_POSITION(Result(), &u, &v);
    EXPECT_NEAR(u, 0.25f, 1e-5f);

    // With version 9 the same host name gets no conversion: u 0.25 is taken as it is and gives a
    // quarter turn, 0.5 * pi.
    controller.slotZARIM_MSG_INIT(Result(), 9, "VRed 2016");
    controller.slotZARIM_MSG_POSITION_LIGHT(Result(), 0.25f, 0.5f);
    EXPECT_NEAR(node->GetLongitude(), 0.5f * 3.1415927f, 1e-5f);
}
} // namespace

namespace
{
// One start mode and the value registered for supports_arealights, with whether the warning box is
// expected.
struct SupportCase
{
    const char* name;
    eStartUpMode mode;
    const char* value; // null: not set
    bool warned;
};

class AreaLightSupportTest : public HostRequestsTest,
                             public ::testing::WithParamInterface<SupportCase>
{
};

// The warning box is closed as soon as it runs; the project's switch tells the outcome.
TEST_P(AreaLightSupportTest, HostWithoutAreaLightsIsWarnedOnceAndTheSwitchGoesOff)
{
    const SupportCase& c = GetParam();
    CMainUI& controller = Start(c.mode);
    // Removes what the start or an earlier test may have registered, so that a null value in the
    // table really means a missing key.
    CLiveSettings::sm_cSettings.UnregisterSettingValue("supports_arealights", "");
    if (c.value)
        CLiveSettings::sm_cSettings.RegisterSettingValue("supports_arealights", c.value);
    int boxes = 0;
    QTimer closer;
    // The box blocks the call that opens it, so only something run by the event loop can close it.
    // The timer looks for a modal window on each tick and counts those it closes; a tick without
    // one does nothing.
    QObject::connect(&closer, &QTimer::timeout, [&boxes]() {
        if (QWidget* box = QApplication::activeModalWidget())
        {
            ++boxes;
            box->close();
        }
    });
    // Has to run before the check starts, because that call does not return while the box is open.
    closer.start(20);
    controller.CheckAreaLightSupport();
    closer.stop();
    CLiveSettings::sm_cSettings.UnregisterSettingValue("supports_arealights", "");
    EXPECT_EQ(boxes, c.warned ? 1 : 0);
    // The switch is the opposite of the warning. A Slave start shows no box even with the key
    // missing, and its switch stays on.
    EXPECT_EQ(Project().m_bAreaLightsSupported, !c.warned);
}

// "TRUE" and "1" count as support, so case does not matter for the word. "0", "no" and a missing
// key all lead to the warning in live mode.
INSTANTIATE_TEST_SUITE_P(
    Settings, AreaLightSupportTest,
    ::testing::Values(SupportCase{"UpperCaseTrue", eSUM_Live, "TRUE", false},
                      SupportCase{"One", eSUM_Live, "1", false},
                      SupportCase{"Zero", eSUM_Live, "0", true},
                      SupportCase{"No", eSUM_Live, "no", true},
                      SupportCase{"Missing", eSUM_Live, nullptr, true},
                      SupportCase{"SlaveIsNotChecked", eSUM_Slave, nullptr, false}),
    [](const ::testing::TestParamInfo<SupportCase>& info) { return info.param.name; });
} // namespace
