// The render controller's brackets, poll, status handling, matrices and model loading.
#include "GlowvexFakes.h"

#include "scene/lightnode/CLiveRenderData.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>

namespace {

// Radians, the unit in which SetEnvironmentState takes its rotation.
constexpr float kHalfPi = 1.57079633f;

// The nesting depth runs 1, 2, 1, 0. Stop is sent when it leaves 0 and Start when it returns to 0,
// so the inner pair sends nothing.
TEST(GlowvexController, NestedBracketsStopAndStartTheRendererOnce)
{
    CControllerHarness h;
    h.controller.StopRendering();
    h.controller.StopRendering();
    h.controller.StartRendering();
    EXPECT_EQ(h.comms.Count("Stop"), 1);
    EXPECT_EQ(h.comms.Count("Start"), 0);
    h.controller.StartRendering();
    EXPECT_EQ(h.comms.Count("Start"), 1);
    EXPECT_EQ(h.comms.m_vecCalls.back(), "Start");
}

// The depth belongs to all controllers together, not to one. Here a raises it to 1, b takes it to
// 2 and back to 1, and a returns it to 0, so both messages go through a's connection and b sends
// neither.
TEST(GlowvexController, BracketsAreSharedByEveryController)
{
    CControllerHarness a;
    CControllerHarness b;
    a.controller.StopRendering();
    b.controller.StopRendering();
    b.controller.StartRendering();
    EXPECT_EQ(b.comms.Count("Stop"), 0);
    EXPECT_EQ(b.comms.Count("Start"), 0);
    a.controller.StartRendering();
    EXPECT_EQ(a.comms.Count("Start"), 1);
}

TEST(GlowvexController, FailedStopLeavesTheNestingUnchanged)
{
    CControllerHarness h;
    h.comms.m_bAnswer = false;
    EXPECT_FALSE(h.controller.StopRendering());
    // Had the failed stop been counted, the next stop would bring the depth to 2 and the single
    // start below would leave it at 1, without sending Start.
    h.comms.m_bAnswer = true;
    EXPECT_TRUE(h.controller.StopRendering());
    EXPECT_TRUE(h.controller.StartRendering());
    EXPECT_EQ(h.comms.Count("Start"), 1);
}

TEST(GlowvexController, NothingIsSentBeforeStartup)
{
    CTestProject project;
    CFakeComms comms;
    CFakeGui gui;
    CFakeFunctional functional;
    CFakeGlobalData data;
    // Built from its parts because the harness hands out a controller that already sends. It is
    // declared last so that it is destroyed first, while the objects it was given still exist.
    CGlowvexController controller(data, comms, gui, functional, project.m_Project);
    EXPECT_FALSE(controller.StopRendering());
    EXPECT_FALSE(controller.SetUpVector(eUpVector_Y, false));
    EXPECT_FALSE(controller.InitialiseModel("model.obj", false));
    EXPECT_FALSE(controller.SetEnvironmentState(eUpVector_Z, false, 0.0f));
    const CLiveRenderData map(1u, true, nullptr);
    EXPECT_FALSE(controller.UpdateGlowvexDirect(map));
    // The calls must fail before they reach the connection: a false result alone would not show
    // that nothing was sent.
    EXPECT_TRUE(comms.m_vecCalls.empty());
}

// One answer from the renderer and what the poll must make of it. Each case runs as the second
// poll, after one that saw status 0, pass 4 and counter 7.
struct PollCase
{
    const char* name;
    unsigned status;
    int pass;
    unsigned counter;     // the poll's counter; the previous poll saw 7
    int interval;         // -1: the interval is not set
    bool syncs;
    uint32_t storedPass;  // the pass count the controller keeps (shown by GetSamplesComplete)
};

class GlowvexPoll : public testing::TestWithParam<PollCase>
{
};

TEST_P(GlowvexPoll, HandlesTheStatus)
{
    const PollCase& c = GetParam();
    CControllerHarness h;
    // With a maximum of 100 the percentage equals the pass count, so GetSamplesComplete shows the
    // stored count directly: pass 9 reads as 9.
    h.project.m_Project.m_nGlowvexMaxPasses = 100;
    // This first poll sets the state to compare with: a case with counter 7 brings no new image,
    // and a stored pass of 4 afterwards means that the case left the count alone.
    h.comms.m_nStatus = 0;
    h.comms.m_nPass = 4;
    h.comms.m_nCounter = 7;
    h.controller.slotTimerTick();
    // No case expects 1234 from the poll itself, so finding it afterwards proves that the interval
    // was not touched.
    h.controller.GetPollTimer().setInterval(1234);
    // Drops the first poll's calls, so the counts below belong to the second poll alone.
    h.gui.m_vecCalls.clear();

    h.comms.m_nStatus = c.status;
    h.comms.m_nPass = c.pass;
    h.comms.m_nCounter = c.counter;
    h.controller.slotTimerTick();
    EXPECT_EQ(h.gui.Count("SyncImage"), c.syncs ? 1 : 0);
    // The view is refreshed for each status, also when there is no new image to fetch.
    EXPECT_EQ(h.gui.Count("RefreshView"), 1);
    EXPECT_EQ(h.controller.GetPollTimer().interval(), c.interval == -1 ? 1234 : c.interval);
    EXPECT_FLOAT_EQ(h.controller.GetSamplesComplete(), static_cast<float>(c.storedPass));
}

// While rendering (status 2) the poll slows down as passes add up: 50 ms up to pass 2, 100 ms from
// 3 to 8 and 250 ms at 9, with cases on both sides of each step. Finished (3) fetches the image
// and sets the interval only if the counter moved on from 7. Stopped (0xFFFFFFFF) fetches a new
// image too, but keeps the old pass count of 4. The other statuses store the pass and leave image
// and interval alone.
INSTANTIATE_TEST_SUITE_P(
    Glowvex, GlowvexPoll,
    testing::Values(PollCase{"Idle", 0, 9, 8, -1, false, 9},
                    PollCase{"Loading", 1, 9, 8, -1, false, 9},
                    PollCase{"RenderingPass0", 2, 0, 8, 50, true, 0},
                    PollCase{"RenderingPass2", 2, 2, 8, 50, true, 2},
                    PollCase{"RenderingPass3", 2, 3, 8, 100, true, 3},
                    PollCase{"RenderingPass8", 2, 8, 8, 100, true, 8},
                    PollCase{"RenderingPass9", 2, 9, 8, 250, true, 9},
                    PollCase{"FinishedSameImage", 3, 9, 7, -1, false, 9},
                    PollCase{"FinishedNewImage", 3, 9, 8, 250, true, 9},
                    PollCase{"StoppedNewImageKeepsThePassCount", 0xFFFFFFFFu, 9, 8, 250, true, 4},
                    PollCase{"UnknownStatus", 7, 9, 8, -1, false, 9}),
    [](const testing::TestParamInfo<PollCase>& info) { return std::string(info.param.name); });

TEST(GlowvexController, PollStopsWhenTheRendererDoesNotAnswer)
{
    CControllerHarness h;
    h.comms.m_bAnswer = false;
    h.controller.slotTimerTick();
    // Not even RefreshView is called: without an answer the poll ends before it reaches the view.
    EXPECT_TRUE(h.gui.m_vecCalls.empty());
}

TEST(GlowvexController, StartupPollsEvery50Milliseconds)
{
    CControllerHarness h;
    ASSERT_TRUE(h.controller.Startup());
    EXPECT_TRUE(h.controller.GetPollTimer().isActive());
    // The same interval the poll sets for passes 0 to 2, so the timer starts at its fastest rate
    // in these tests.
    EXPECT_EQ(h.controller.GetPollTimer().interval(), 50);
    h.controller.Shutdown();
    EXPECT_FALSE(h.controller.GetPollTimer().isActive());
}

// A pass count, a maximum and the percentage they must give.
struct SamplesCase
{
    uint32_t lastPass; // 0xFFFFFFFF: no poll yet
    unsigned maxPasses;
    float expected;
};

TEST(GlowvexController, SamplesCompleteIsAPercentageOfTheMaximum)
{
    // 5 of 50 is 10 percent, and 60 of 50 is held at 100 instead of reaching 120. A maximum of 0
    // counts as complete, which also keeps it out of the division, and so does a controller that
    // has not polled yet.
    const SamplesCase cases[] = {{5, 50, 10.0f}, {60, 50, 100.0f}, {0, 50, 0.0f},
                                 {7, 0, 100.0f}, {0xFFFFFFFFu, 50, 100.0f}};
    for (const SamplesCase& c : cases) {
        CControllerHarness h;
        h.project.m_Project.m_nGlowvexMaxPasses = c.maxPasses;
        // The marker value skips the poll, which leaves the controller with the pass count it was
        // built with.
        if (c.lastPass != 0xFFFFFFFFu) {
            h.comms.m_nStatus = 2;
            h.comms.m_nPass = static_cast<int>(c.lastPass);
            h.controller.slotTimerTick();
        }
        EXPECT_FLOAT_EQ(h.controller.GetSamplesComplete(), c.expected)
            << c.lastPass << " of " << c.maxPasses;
    }
}

// An up axis, a flip and a rotation, with the matrix the renderer must receive for them.
struct EnvironmentCase
{
    const char* name;
    eUpVector up;
    bool flip;
    float rotation;
    Imath::M44f expected;
};

class GlowvexEnvironmentState : public testing::TestWithParam<EnvironmentCase>
{
};

TEST_P(GlowvexEnvironmentState, SendsTheMatrix)
{
    const EnvironmentCase& c = GetParam();
    CControllerHarness h;
    ASSERT_TRUE(h.controller.SetEnvironmentState(c.up, c.flip, c.rotation));
    // The first state is sent even when it is the default one, so the renderer does not depend on
    // having the same starting value.
    ASSERT_EQ(h.comms.Count("SetEnvironmentMatrix"), 1);
    for (int r = 0; r < 4; ++r) {
        // Compared with a tolerance because the cosine of a float pi / 2 is not exactly 0 but
        // about -4e-8.
        for (int col = 0; col < 4; ++col)
            EXPECT_NEAR(h.comms.m_mEnvironment[r][col], c.expected[r][col], 1e-6f)
                << r << "," << col;
    }
    // The same state again sends nothing.
    ASSERT_TRUE(h.controller.SetEnvironmentState(c.up, c.flip, c.rotation));
    // Up axis, flip and rotation are compared with the last state sent, so repeating a call costs
    // no message but still returns true.
    EXPECT_EQ(h.comms.Count("SetEnvironmentMatrix"), 1);
}

// Imath multiplies row vectors, so row i shows where axis i goes. In the default matrix X stays, Y
// goes to Z and Z goes to -Y; the flip sends X to -X. For the rotation, the first row of Ry(pi /
// 2) is (0,0,-1), which picks the default's third row (0,-1,0) with its sign turned and gives
// (0,1,0).
INSTANTIATE_TEST_SUITE_P(
    Glowvex, GlowvexEnvironmentState,
    testing::Values(
        EnvironmentCase{"ZUpIsTheDefault", eUpVector_Z, false, 0.0f,
                        Imath::M44f(1, 0, 0, 0, 0, 0, 1, 0, 0, -1, 0, 0, 0, 0, 0, 1)},
        EnvironmentCase{"FlipNegatesTheFirstRow", eUpVector_Z, true, 0.0f,
                        Imath::M44f(-1, 0, 0, 0, 0, 0, 1, 0, 0, -1, 0, 0, 0, 0, 0, 1)},
        // Turning the default a quarter turn about X leaves the Y-up renderer space as it is.
        EnvironmentCase{"YUpTurnsAboutX", eUpVector_Y, false, 0.0f, Imath::M44f()},
        // Rows of Ry(pi / 2) times the default: (0,1,0), (0,0,1), (1,0,0).
        EnvironmentCase{"RotationTurnsAboutY", eUpVector_Z, false, kHalfPi,
                        Imath::M44f(0, 1, 0, 0, 0, 0, 1, 0, 1, 0, 0, 0, 0, 0, 0, 1)}),
    [](const testing::TestParamInfo<EnvironmentCase>& info) {
        // gtest makes this part of the test's name, so it must be unique and hold only letters,
        // digits and underscores.
        return std::string(info.param.name);
    });

TEST(GlowvexController, CanvasSizeIsSentOnlyWhenItChanges)
{
    CControllerHarness h;
    CLiveRenderData data(4u, true, nullptr);
    ASSERT_TRUE(h.controller.UpdateGlowvexDirect(data));
    // The data's size is the height and the width is twice that: size 4 gives 8 by 4. The last two
    // values stay the same when the size changes.
    EXPECT_EQ(h.comms.m_vecProperties, (std::vector<int>{8, 4, 4, 32}));
    EXPECT_EQ(h.comms.m_nLiveWidth, 8u);
    ASSERT_TRUE(h.controller.UpdateGlowvexDirect(data));
    EXPECT_EQ(h.comms.Count("ChangeProperties"), 1);
    // The pixels go out again although the data is the same object with the same content; only the
    // properties are held back.
    EXPECT_EQ(h.comms.Count("LiveUpdate"), 2);
    // Every update is one stop/start bracket.
    EXPECT_EQ(h.comms.Count("Stop"), 2);
    EXPECT_EQ(h.comms.Count("Start"), 2);

    // A new size sends the properties again, before the pixels.
    data.Initialise(8, 0.0f, 0.0f, 1.0f, false);
    // The object is the same as before but its size is now 8, so it is the size that decides
    // whether the properties are sent. Clearing the log leaves just this one update for the
    // comparison of the call order.
    h.comms.m_vecCalls.clear();
    ASSERT_TRUE(h.controller.UpdateGlowvexDirect(data));
    EXPECT_EQ(h.comms.m_vecProperties, (std::vector<int>{16, 8, 4, 32}));
    EXPECT_EQ(h.comms.m_vecCalls, (std::vector<std::string>{"Stop", "ChangeProperties",
                                                             "LiveUpdate", "Start"}));
}

TEST(GlowvexController, SentBalanceAndFresnelMakeTheProjectUpToDate)
{
    CControllerHarness h;
    RUZOrAvaruziVazoridu& p = h.project.m_Project;
    p.m_fGlowvexReflectivity = 0.3f;
    p.m_fGlowvexLuminosity = 0.7f;
    // The project is compared with the values last sent, and these two have not been sent yet.
    EXPECT_TRUE(h.controller.DoesGlowvexNeedUpdating());
    h.controller.UpdateGlowvexFromProject(false);
    EXPECT_FLOAT_EQ(h.comms.m_fDiffuse, 0.7f);    // luminosity goes first
    EXPECT_FLOAT_EQ(h.comms.m_fReflection, 0.3f);
    // Sending also records the values, so the comparison now finds no difference.
    EXPECT_FALSE(h.controller.DoesGlowvexNeedUpdating());
    p.m_fGlowvexRoughness = 0.9f; // not compared
    EXPECT_FALSE(h.controller.DoesGlowvexNeedUpdating());
    // The changed roughness has just been shown to make no difference, so the answer below comes
    // from this value alone.
    p.m_fGlowvexFresnelIor = 1.1f;
    EXPECT_TRUE(h.controller.DoesGlowvexNeedUpdating());
}

TEST(GlowvexController, FresnelRecordCarriesTheCachedBalance)
{
    CControllerHarness h;
    // Sets the two balance values that the Fresnel call below has no arguments for; they can only
    // reach its record through the controller's cache.
    ASSERT_TRUE(h.controller.UpdateShaderBalanceSettings(0.25f, 0.75f));
    ASSERT_TRUE(h.controller.UpdateFresnelShaderSettings(static_cast<eFresnelStyle>(2), 10, 20,
                                                         3, 1.4f, 0.1f));
    const CGlowvexShader& s = h.comms.m_Shader;
    EXPECT_FLOAT_EQ(s.m_afColour[1], 0.25f);
    EXPECT_FLOAT_EQ(s.m_fValue, 0.75f);
    EXPECT_EQ(s.m_eFresnelStyle, 2u);
    EXPECT_FLOAT_EQ(s.m_afFresnel[3], 1.4f);
    ASSERT_TRUE(h.controller.UpdateFresnelShaderSettings(static_cast<eFresnelStyle>(2), 10, 20,
                                                         3, 1.4f, 0.1f));
    // The second call had equal arguments and was dropped. The count of 1 also shows that the
    // balance call above does not go out as a ShaderUpdate.
    EXPECT_EQ(h.comms.Count("ShaderUpdate"), 1);
}

// A background mode and a converted file name, with the solid colour flag and backplate the
// renderer must end up with.
struct BackgroundCase
{
    const char* name;
    uint32_t mode;
    const char* converted;
    bool solid;
    const char* backplate;
};

class GlowvexBackground : public testing::TestWithParam<BackgroundCase>
{
};

TEST_P(GlowvexBackground, FollowsTheBackgroundMode)
{
    const BackgroundCase& c = GetParam();
    CControllerHarness h;
    h.project.m_Project.m_nGlowvexBackgroundMode = c.mode;
    // Set for all modes, so the cases that expect an empty backplate show that the mode overrides
    // a name the project still holds.
    h.project.m_Project.m_strGlowvexBackplate = "plate.exr";
    h.project.m_Project.m_strGlowvexBackplateConverted = c.converted;
    h.controller.UpdateGlowvexFromProject(false);
    EXPECT_EQ(h.comms.m_bShowSolid, c.solid);
    EXPECT_EQ(h.comms.m_strBackplate, c.backplate);
}

// Mode 0 shows the solid colour, 1 shows neither and 2 shows a backplate. In mode 2 the converted
// file wins over plate.exr, which is used when the converted name is empty.
INSTANTIATE_TEST_SUITE_P(
    Glowvex, GlowvexBackground,
    testing::Values(BackgroundCase{"SolidColour", 0, "", true, ""},
                    BackgroundCase{"None", 1, "", false, ""},
                    BackgroundCase{"ConvertedBackplate", 2, "/tmp/converted.exr", false,
                                   "/tmp/converted.exr"},
                    BackgroundCase{"BackplateWithoutConversion", 2, "", false, "plate.exr"}),
    [](const testing::TestParamInfo<BackgroundCase>& info) {
        return std::string(info.param.name);
    });

// Tests of the two halves of a load. A request such as PerformBlockingModelLoad hands a file to
// the fake renderer, and the test then calls ModelLoaded itself in place of the renderer's
// callback, which lets it choose the order and outcome of the callbacks.
class GlowvexModelLoad : public testing::Test
{
protected:
    std::string MakeFile(const char* name)
    {
        const std::string path = folder.filePath(name).toStdString();
        // The stream is a temporary that closes at the end of the statement, so the file is
        // complete on disk when its path is returned.
        std::ofstream(path) << "v 0 0 0\n";
        return path;
    }

    // Declared before the harness, so the folder and its files are removed after the controller
    // has gone.
    QTemporaryDir folder;
    CControllerHarness h;
};

TEST_F(GlowvexModelLoad, TemporarySceneFileIsDeletedAfterItsLoad)
{
    const std::string temp = MakeFile("scene.obj");
    h.project.m_Project.m_strGlowvexModel = "/models/previous.obj";
    // The last argument marks the file as temporary; its path is then kept in
    // m_strGlowvexTempSceneFile until its callback comes.
    ASSERT_TRUE(h.controller.PerformBlockingModelLoad(temp.c_str(), false, true));
    EXPECT_EQ(h.comms.m_strModel, temp);
    EXPECT_TRUE(h.controller.IsModelLoading());
    h.controller.ModelLoaded(temp, true, static_cast<eUpVector>(0));
    EXPECT_FALSE(QFile::exists(QString::fromStdString(temp)));
    // The scene file no longer exists, so neither its name nor the previous model's stays in the
    // project as the model.
    EXPECT_TRUE(h.project.m_Project.m_strGlowvexModel.empty());
    EXPECT_TRUE(h.project.m_Project.m_strGlowvexTempSceneFile.empty());
    EXPECT_FALSE(h.controller.IsModelLoading());
    EXPECT_EQ(h.functional.m_nModelLoaded, 1);
}

TEST_F(GlowvexModelLoad, OnlyTheRecordedTemporaryFileIsDeleted)
{
    const std::string temp = MakeFile("scene.obj");
    const std::string other = MakeFile("model.obj");
    ASSERT_TRUE(h.controller.PerformBlockingModelLoad(temp.c_str(), false, true));
    // A different load finishes first: it is not the temporary file and stays on disk.
    h.controller.ModelLoaded(other, true, eUpVector_Z);
    EXPECT_TRUE(QFile::exists(QString::fromStdString(other)));
    EXPECT_EQ(h.project.m_Project.m_strGlowvexModel, other);
    // The record must outlast the other file's callback, or the temporary file could not be
    // recognised when its own callback comes.
    EXPECT_EQ(h.project.m_Project.m_strGlowvexTempSceneFile, temp);
}

TEST_F(GlowvexModelLoad, FailedLoadKeepsThePreviousModelAndReportsTheError)
{
    h.project.m_Project.m_strGlowvexModel = "/models/previous.obj";
    h.controller.ModelLoaded("/models/broken.abc", false, static_cast<eUpVector>(0));
    // A failed load writes neither its path nor an empty name over the model.
    EXPECT_EQ(h.project.m_Project.m_strGlowvexModel, "/models/previous.obj");
    ASSERT_EQ(h.gui.m_vecErrors.size(), 1u);
    EXPECT_EQ(h.gui.m_vecErrors[0], "Failed to load model\n\n [/models/broken.abc]");
}

TEST_F(GlowvexModelLoad, SuccessStoresTheUpAxisAndSwitchesToThePendingCamera)
{
    h.comms.m_vecCameraNames = {"Front", "Side"};
    // The list has not been refreshed since the names were set, so the camera waits under its name
    // in m_strGlowvexPendingCameraName.
    h.controller.SwitchToCamera("Side", true);
    // Success refreshes the camera list before the pending name is looked up. The list then holds
    // the two fixed entries, Front and Side, which makes the count 4 and Side's id 1, and the
    // pending name is cleared.
    h.controller.ModelLoaded("/models/a.dae", true, eUpVector_Y);
    EXPECT_EQ(h.project.m_Project.m_strGlowvexModel, "/models/a.dae");
    EXPECT_EQ(h.project.m_Project.m_eGlowvexUpVector, eUpVector_Y);
    EXPECT_EQ(h.gui.Count("Lock"), 1);
    EXPECT_EQ(h.project.m_Project.m_nGlowvexCameraId, 1);
    EXPECT_TRUE(h.project.m_Project.m_strGlowvexPendingCameraName.empty());
    EXPECT_EQ(h.controller.AccessCameraCache().GetCameraCount(), 4);
}

// The renderer takes the next file once it has read the last, before the last one's callback
// has run: the view is loading until the callback of every load it took.
TEST_F(GlowvexModelLoad, LoadTakenBeforeThePreviousCallbackLastsUntilItsOwn)
{
    ASSERT_TRUE(h.controller.PerformBlockingModelLoad("/models/a.obj", false, false));
    // Both requests use the same path, so the name cannot tell which callback belongs to which.
    // The first callback must leave the view loading, and the second ends it.
    ASSERT_TRUE(h.controller.PerformBlockingModelLoad("/models/a.obj", false, false));
    h.controller.ModelLoaded("/models/a.obj", true, static_cast<eUpVector>(0));
    EXPECT_TRUE(h.controller.IsModelLoading());
    h.controller.ModelLoaded("/models/a.obj", true, static_cast<eUpVector>(0));
    EXPECT_FALSE(h.controller.IsModelLoading());
}

// A file the user chose that gives no model is shown with the reader's reason and the project
// keeps the model in use; the project's own loads are only logged.
TEST_F(GlowvexModelLoad, ChosenFileWithoutModelIsShownAndTheModelInUseKept)
{
    h.project.m_Project.m_strGlowvexModel = "/models/in-use.obj";
    // The reader's reason comes from the connection and is put after the path when the failure is
    // shown.
    h.comms.m_strLoadError = "Cannot read /models/empty.obj: aiScene::mNumMeshes is 0";
    ASSERT_TRUE(h.controller.LoadChosenModel("/models/empty.obj"));
    EXPECT_EQ(h.comms.m_strModel, "/models/empty.obj");
    h.controller.ModelLoaded("/models/empty.obj", false, static_cast<eUpVector>(0));
    EXPECT_EQ(h.project.m_Project.m_strGlowvexModel, "/models/in-use.obj");
    EXPECT_EQ(h.gui.m_vecFailures,
              std::vector<std::string>{
                  "/models/empty.obj | Cannot read /models/empty.obj: aiScene::mNumMeshes is 0"});

    ASSERT_TRUE(h.controller.PerformBlockingModelLoad("/models/project.obj", false, false));
    h.controller.ModelLoaded("/models/project.obj", false, static_cast<eUpVector>(0));
    // Still just the chosen file's entry, although this load failed too.
    EXPECT_EQ(h.gui.m_vecFailures.size(), 1u);
    // Unlike a failed choice, a failed project load leaves its own name in the project, so the
    // project goes on naming the file it asked for.
    EXPECT_EQ(h.project.m_Project.m_strGlowvexModel, "/models/project.obj");
    // Both failures are logged as errors; being shown to the user comes on top of that for the
    // chosen file.
    EXPECT_EQ(h.gui.m_vecErrors.size(), 2u);
}

TEST_F(GlowvexModelLoad, ChosenFileTheRendererRefusesIsShownAtOnce)
{
    h.project.m_Project.m_strGlowvexModel = "/models/in-use.obj";
    // The fake now refuses the file itself. No callback will follow, so the failure has to be
    // reported and the loading state settled within the call.
    h.comms.m_bTakesModels = false;
    EXPECT_FALSE(h.controller.LoadChosenModel("/models/other.obj"));
    EXPECT_EQ(h.project.m_Project.m_strGlowvexModel, "/models/in-use.obj");
    EXPECT_EQ(h.gui.m_vecFailures,
              std::vector<std::string>{"/models/other.obj | The renderer did not take the file."});
    EXPECT_FALSE(h.controller.IsModelLoading());
}

// A project's model asked for while another loads is loaded once that one has ended, and the
// model that ended is not the project's: the last model asked for wins, whoever asked.
TEST_F(GlowvexModelLoad, LastModelAskedForWhileAnotherLoadsIsLoadedAfterIt)
{
    // The models asked for, in order. b.obj is last in each case, so the expectations after the
    // loop are the same for all three.
    const struct
    {
        const char* name;
        std::vector<std::string> asked;
    } cases[] = {{"one after", {"/models/a.obj", "/models/b.obj"}},
                 {"two after, the last wins", {"/models/a.obj", "/models/c.obj", "/models/b.obj"}},
                 {"the same again", {"/models/b.obj", "/models/b.obj"}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A harness for each case, so that its call counts start at 0.
        CControllerHarness t;
        // Differs from the Z-up that the callbacks report, which shows whether a callback's axis
        // was stored.
        t.project.m_Project.m_eGlowvexUpVector = eUpVector_Y;
        for (const std::string& model : c.asked) {
            // Each project names its model before its load asks for it.
            t.project.m_Project.m_strGlowvexModel = model;
            // A request that has to wait also returns true.
            ASSERT_TRUE(t.controller.PerformBlockingModelLoad(model.c_str(), false, false));
        }
        // One load is with the renderer at a time. Later requests wait, and a newer one replaces
        // the one that was waiting.
        EXPECT_EQ(t.comms.Count("ModelLoad"), 1);
        EXPECT_EQ(t.comms.m_strModel, c.asked.front());
        EXPECT_TRUE(t.controller.IsModelLoading());

        // The first load ends with its own model in the renderer: the project keeps its own.
        t.controller.ModelLoaded(c.asked.front(), true, eUpVector_Z);
        EXPECT_EQ(t.project.m_Project.m_strGlowvexModel, "/models/b.obj");
        // In the "same again" case the ended load has the project's own name, so the untouched
        // axis is what proves that its result was ignored.
        EXPECT_EQ(t.project.m_Project.m_eGlowvexUpVector, eUpVector_Y);
        EXPECT_EQ(t.functional.m_nModelLoaded, 0);
        // The end of the first load sends the waiting one. With three requests the count is still
        // 2, because c.obj was replaced before its turn.
        EXPECT_EQ(t.comms.Count("ModelLoad"), 2);
        EXPECT_EQ(t.comms.m_strModel, "/models/b.obj");
        EXPECT_TRUE(t.controller.IsModelLoading());

        t.controller.ModelLoaded("/models/b.obj", true, eUpVector_Z);
        EXPECT_EQ(t.project.m_Project.m_strGlowvexModel, "/models/b.obj");
        // Nothing is waiting any more, so this result counts: the axis is stored and the load is
        // announced once.
        EXPECT_EQ(t.project.m_Project.m_eGlowvexUpVector, eUpVector_Z);
        EXPECT_EQ(t.functional.m_nModelLoaded, 1);
        EXPECT_FALSE(t.controller.IsModelLoading());
        EXPECT_TRUE(t.controller.DidLastModelLoadSucceed());
        EXPECT_EQ(t.comms.Count("ModelLoad"), 2);
        EXPECT_TRUE(t.gui.m_vecFailures.empty());
    }
}

// A choice made while the project's model loads is loaded after it; a project's model asked for
// after the choice wins over it, and the choice is not restored when that one fails.
TEST_F(GlowvexModelLoad, ChoiceWhileTheProjectsModelLoadsIsLoadedAfterIt)
{
    h.project.m_Project.m_strGlowvexModel = "/models/project.obj";
    ASSERT_TRUE(h.controller.PerformBlockingModelLoad("/models/project.obj", false, false));
    ASSERT_TRUE(h.controller.LoadChosenModel("/models/chosen.obj"));
    // The choice is named in the project as soon as it is made, although its load has not begun.
    EXPECT_EQ(h.project.m_Project.m_strGlowvexModel, "/models/chosen.obj");
    h.controller.ModelLoaded("/models/project.obj", true, static_cast<eUpVector>(0));
    EXPECT_EQ(h.comms.m_strModel, "/models/chosen.obj");
    // The ended load succeeded, but its name must not replace that of the choice which was
    // waiting.
    EXPECT_EQ(h.project.m_Project.m_strGlowvexModel, "/models/chosen.obj");
    h.comms.m_strLoadError = "Cannot read /models/chosen.obj";
    h.controller.ModelLoaded("/models/chosen.obj", false, static_cast<eUpVector>(0));
    EXPECT_EQ(h.gui.m_vecFailures,
              std::vector<std::string>{"/models/chosen.obj | Cannot read /models/chosen.obj"});
    // The renderer shows the project's model, and so does the project.
    EXPECT_EQ(h.project.m_Project.m_strGlowvexModel, "/models/project.obj");

    ASSERT_TRUE(h.controller.LoadChosenModel("/models/chosen.obj"));
    h.project.m_Project.m_strGlowvexModel = "/models/host.obj";
    // Asked for while the choice is still loading, so it waits and takes the choice's place as the
    // model that counts.
    ASSERT_TRUE(h.controller.PerformBlockingModelLoad("/models/host.obj", false, false));
    h.controller.ModelLoaded("/models/chosen.obj", true, static_cast<eUpVector>(0));
    // No earlier name is put back here: the fallback is for a failed choice, and this was the
    // project's own request.
    h.controller.ModelLoaded("/models/host.obj", false, static_cast<eUpVector>(0));
    EXPECT_EQ(h.project.m_Project.m_strGlowvexModel, "/models/host.obj");
    // The one entry is from the choice that failed earlier. The host model's failure is not shown,
    // although the connection still holds a reason.
    EXPECT_EQ(h.gui.m_vecFailures.size(), 1u);
    EXPECT_FALSE(h.controller.DidLastModelLoadSucceed());
    EXPECT_FALSE(h.controller.IsModelLoading());
}

// A temporary scene file whose load another request superseded is still removed.
TEST_F(GlowvexModelLoad, SupersededTemporarySceneFileIsRemoved)
{
    const std::string temp = MakeFile("scene.obj");
    ASSERT_TRUE(h.controller.PerformBlockingModelLoad(temp.c_str(), false, true));
    h.project.m_Project.m_strGlowvexModel = "/models/b.obj";
    ASSERT_TRUE(h.controller.PerformBlockingModelLoad("/models/b.obj", false, false));
    // This is the only callback the scene file gets, so the file has to be removed here even
    // though the result itself is ignored.
    h.controller.ModelLoaded(temp, true, static_cast<eUpVector>(0));
    EXPECT_FALSE(QFile::exists(QString::fromStdString(temp)));
    EXPECT_TRUE(h.project.m_Project.m_strGlowvexTempSceneFile.empty());
    EXPECT_EQ(h.project.m_Project.m_strGlowvexModel, "/models/b.obj");
    EXPECT_EQ(h.comms.m_strModel, "/models/b.obj");
}

// A model the renderer does not take is told to the user from every way in: at once, or when
// the load it waited for has ended.
TEST_F(GlowvexModelLoad, ModelTheRendererDoesNotTakeIsShown)
{
    h.comms.m_bTakesModels = false;
    h.project.m_Project.m_strGlowvexModel = "/models/project.obj";
    EXPECT_FALSE(h.controller.PerformBlockingModelLoad("/models/project.obj", false, false));
    // Being refused is shown for a project's own load as well, unlike a file that was taken and
    // then failed to load.
    EXPECT_EQ(h.gui.m_vecFailures, std::vector<std::string>{
                                       "/models/project.obj | The renderer did not take the file."});
    EXPECT_FALSE(h.controller.IsModelLoading());

    h.comms.m_bTakesModels = true;
    h.gui.m_vecFailures.clear();
    ASSERT_TRUE(h.controller.PerformBlockingModelLoad("/models/a.obj", false, false));
    ASSERT_TRUE(h.controller.PerformBlockingModelLoad("/models/b.obj", false, false));
    // Refused from here on, after a.obj was taken. The refusal therefore meets b.obj inside
    // a.obj's callback, long after the request for b.obj returned true.
    h.comms.m_bTakesModels = false;
    h.controller.ModelLoaded("/models/a.obj", true, static_cast<eUpVector>(0));
    EXPECT_EQ(h.gui.m_vecFailures,
              std::vector<std::string>{"/models/b.obj | The renderer did not take the file."});
    EXPECT_FALSE(h.controller.IsModelLoading());
    // The answer is about b.obj, the last model asked for, and not about a.obj, which did load.
    EXPECT_FALSE(h.controller.DidLastModelLoadSucceed());
    // b.obj never replaced a.obj in the renderer, so a.obj's load is announced after all. When the
    // waiting model is taken, the ended one is not announced.
    EXPECT_EQ(h.functional.m_nModelLoaded, 1);
}

TEST_F(GlowvexModelLoad, EmptyNameLoadsTheDefaultModel)
{
    ASSERT_TRUE(h.controller.InitialiseModel("", false));
    // An empty name is not an error; the default model's path is sent in its place.
    EXPECT_EQ(h.comms.m_strModel, "/opt/lumerin/default.mi");
    EXPECT_TRUE(h.controller.WasModelLoadInitiated());
}

// A mouse event and project state, and whether they must move the node. In the cases kind 2 is a
// drag and 1 a press, button 1 is left and 4 right, and modifier 1 is Shift and 4 Alt.
struct MouseCase
{
    const char* name;
    uint32_t kind;
    uint32_t button;
    uint32_t modifiers;
    uint32_t lightCam;
    uint32_t paintMode;
    bool positions;
};

class GlowvexMouse : public testing::TestWithParam<MouseCase>
{
};

TEST_P(GlowvexMouse, PositionsTheNodeOnlyForAModifiedLeftDragInLightCam)
{
    const MouseCase& c = GetParam();
    CControllerHarness h;
    h.project.m_Project.m_nGlowvexLightCamMode = c.lightCam;
    h.project.m_Project.m_eGlowvexLightPaintMode = static_cast<eLightPaintMode>(c.paintMode);
    CLightPaintMouseEvent event;
    event.m_nKind = c.kind;
    event.m_nButton = c.button;
    event.m_nModifiers = c.modifiers;
    h.controller.NotifyMouseEvent(event);
    EXPECT_EQ(h.functional.m_nPositioned, c.positions ? 1 : 0);
}

// Each case after ShiftDrag changes one field of it, so a failing case points to the condition
// that broke.
INSTANTIATE_TEST_SUITE_P(
    Glowvex, GlowvexMouse,
    testing::Values(MouseCase{"ShiftDrag", 2, 1, 1, 1, 0, true},
                    MouseCase{"AltDrag", 2, 1, 4, 1, 0, true},
                    MouseCase{"DragWithoutModifier", 2, 1, 0, 1, 0, false},
                    MouseCase{"Press", 1, 1, 1, 1, 0, false},
                    MouseCase{"RightButtonDrag", 2, 4, 1, 1, 0, false},
                    MouseCase{"LightCamOff", 2, 1, 1, 0, 0, false},
                    MouseCase{"LightPaintOn", 2, 1, 1, 1, 1, false}),
    [](const testing::TestParamInfo<MouseCase>& info) { return std::string(info.param.name); });

TEST(GlowvexController, ProjectCameraDecidesTheRendererCamera)
{
    CControllerHarness h;
    h.project.m_Project.m_nGlowvexCameraId = -1;
    h.project.m_Project.m_Camera.m_mMatrix[3][2] = 9.0f;
    EXPECT_TRUE(h.controller.SyncToProjectCamera());
    // Row 3, column 2 of the project's matrix is element 3 * 4 + 2 = 14 of the flat array that is
    // sent.
    EXPECT_FLOAT_EQ(h.comms.m_afCamera[14], 9.0f);
    EXPECT_EQ(h.project.m_Project.m_nGlowvexLightCamMode, 0u);

    // The id of the fixed LightCam entry: it switches the light camera mode on, which the free
    // camera above left at 0.
    h.project.m_Project.m_nGlowvexCameraId = -2;
    EXPECT_TRUE(h.controller.SyncToProjectCamera());
    EXPECT_EQ(h.project.m_Project.m_nGlowvexLightCamMode, 1u);
    EXPECT_TRUE(h.controller.IsInLightcamMode());

    h.project.m_Project.m_nGlowvexCameraId = 0;
    EXPECT_TRUE(h.controller.SyncToProjectCamera());
    // The count covers all three syncs. The single view sent was the free camera's, whose matrix
    // lives in the project; the other two ids send none, yet each sync updates the GUI.
    EXPECT_EQ(h.comms.Count("SetCameraView"), 1);
    EXPECT_EQ(h.gui.Count("SyncCameraView"), 3);
}

TEST(GlowvexController, HidingPausesAndShowingRestoresThePauseState)
{
    CControllerHarness h;
    h.controller.ViewBeingHidden(false); // first show: unpause
    h.controller.PauseSampling(true);
    h.controller.ViewBeingHidden(true);
    h.controller.ViewBeingHidden(false); // restores the paused state
    // In order: the first show unpauses, PauseSampling pauses, hiding pauses again, and the second
    // show sends the remembered paused state instead of unpausing.
    EXPECT_EQ(h.comms.m_vecPauses, (std::vector<bool>{false, true, true, true}));
    EXPECT_TRUE(h.controller.IsGlowvexPaused());
    // From the first show; the second one restored a pause and so reports nothing.
    EXPECT_EQ(h.gui.Count("UnPaused"), 1);
}

TEST(GlowvexController, PresetDropPlacesByTheLightPaintMode)
{
    CControllerHarness h;
    h.comms.m_vCameraWorld = Imath::V3f(1, 2, 3);
    CLightPaintData data;
    const float distance = 4.0f, reflection[2] = {0.25f, 0.75f}, view[2] = {0.0f, 0.5f};
    // The blocks are raw bytes with values at fixed offsets, so the floats are copied in: 4 bytes
    // for the distance, 8 for a pair.
    std::memcpy(data.m_aHitBlock + CLightPaintData::sm_nHitDistanceOffset, &distance, 4);
    std::memcpy(data.m_aReflectionBlock + CLightPaintData::sm_nUVOffset, reflection, 8);
    std::memcpy(data.m_afViewRayUV, view, 8);
    CLightPaintMouseEvent event;
    // Differs from the renderer's camera at (1, 2, 3), so the checks below can tell which of the
    // two positions was used.
    event.m_vCameraPos = Imath::V3f(7, 8, 9);

    h.project.m_Project.m_eGlowvexLightPaintMode = eLPM_Reflection;
    h.controller.CreateNodeFromPreset(event, data, "Softbox");
    ASSERT_EQ(h.functional.m_nCreated, 1);
    const CNodeCreationParams& place = h.functional.m_Place;
    // u runs once round the circle, so 0.25 gives a quarter turn, about 1.571; the v of 0.75 gives
    // a latitude of pi / 4, about 0.785.
    EXPECT_NEAR(place.m_fLongitude, 0.25f * 2 * 3.14159265f, 1e-5f);
    EXPECT_NEAR(place.m_fLatitude, 0.25f * 3.14159265f, 1e-5f);
    // The view ray (u 0, v 0.5) is the world direction (1, 0, 0).
    EXPECT_NEAR(place.m_vLightPaintPos.x, 5.0f, 1e-5f);
    EXPECT_NEAR(place.m_vLightPaintPos.y, 2.0f, 1e-5f);
    EXPECT_EQ(place.m_vLightPaintCameraPos, Imath::V3f(7, 8, 9));
    EXPECT_EQ(place.m_nLightPaintMode, eLPM_Reflection);
    EXPECT_TRUE(place.m_bValid);
    EXPECT_EQ(h.functional.m_strPreset, "Softbox");

    // Reflection and illumination need a hit; rim does not.
    const float miss = -1.0f;
    // A negative distance stands for no hit.
    std::memcpy(data.m_aHitBlock + CLightPaintData::sm_nHitDistanceOffset, &miss, 4);
    h.controller.CreateNodeFromPreset(event, data, "Softbox");
    h.project.m_Project.m_eGlowvexLightPaintMode = eLPM_Illumination;
    h.controller.CreateNodeFromPreset(event, data, "Softbox");
    // Neither drop created a node, so the count is still the one from the first drop.
    EXPECT_EQ(h.functional.m_nCreated, 1);
    h.project.m_Project.m_eGlowvexLightPaintMode = eLPM_Rim;
    h.controller.CreateNodeFromPreset(event, data, "Softbox");
    EXPECT_EQ(h.functional.m_nCreated, 2);
}

TEST(GlowvexController, CachedSettingsAreNotSentTwice)
{
    CControllerHarness h;
    EXPECT_TRUE(h.controller.SetRaytraceOptions(3));
    // A value that is already set counts as success, so callers get true although nothing is sent.
    EXPECT_TRUE(h.controller.SetRaytraceOptions(3));
    EXPECT_TRUE(h.controller.SetMaxPasses(64));
    EXPECT_TRUE(h.controller.SetMaxPasses(64));
    EXPECT_TRUE(h.controller.SetUpVector(eUpVector_Y, false));
    EXPECT_TRUE(h.controller.SetUpVector(eUpVector_Y, false));
    EXPECT_TRUE(h.controller.SetTime(2.0f));
    EXPECT_TRUE(h.controller.SetTime(2.0f));
    EXPECT_EQ(h.comms.Count("SetRaytraceOptions"), 1);
    EXPECT_EQ(h.comms.Count("SetMaxPasses"), 1);
    EXPECT_EQ(h.comms.Count("SetUpVector"), 1);
    EXPECT_EQ(h.comms.Count("SetTime"), 1);

    // A failed send keeps the cache, so the next call tries again.
    h.comms.m_bAnswer = false;
    EXPECT_FALSE(h.controller.SetRaytraceOptions(5));
    h.comms.m_bAnswer = true;
    EXPECT_TRUE(h.controller.SetRaytraceOptions(5));
    // One send for 3 and two for 5, as the fake also counts the attempt it did not answer.
    EXPECT_EQ(h.comms.Count("SetRaytraceOptions"), 3);
}

TEST(GlowvexController, SettingsChangeMarksTheProjectAndUpdatesTheRenderer)
{
    CControllerHarness h;
    // Stores the mode in the project, marks the project as changed once and sends its settings;
    // the count of DiffuseReflection stands for that send.
    h.controller.UpdateRenderViewMode(RVOMFreeCamDolly);
    EXPECT_EQ(h.project.m_Project.m_nGlowvexViewOpMode, static_cast<uint32_t>(RVOMFreeCamDolly));
    EXPECT_EQ(h.globalData.m_nDirty, 1);
    EXPECT_EQ(h.comms.Count("DiffuseReflection"), 1);
    EXPECT_EQ(h.gui.Count("Invalid"), 0);
    // With true the view is also told that it is invalid, which the mode change above did not do.
    h.controller.GlowvexSettingsHaveChanged(true);
    EXPECT_EQ(h.gui.Count("Invalid"), 1);
}

} // namespace
