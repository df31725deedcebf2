// The render view's controllers as the application controller builds and serves them: our
// renderer inside the "Render View" dock, a real model loaded, the dock pausing the renderer,
// and the project-assets services.
#include "ProjectFixture.h"

#include "glowvex/GlowvexObject.h"
#include "render/CGlowvexController.h"
#include "render/CRenditionController.h"
#include "scene/lightnode/CProjectAsset.h"

#include <QApplication>
#include <QDockWidget>
#include <QMessageBox>
#include <QScrollArea>
#include <QSignalSpy>
#include <QTimer>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace
{
class RenderViewHooksTest : public ProjectTest
{
protected:
    GlowvexObject* Renderer()
    {
        auto* scroll = qobject_cast<QScrollArea*>(Controller().GetDock("Render View")->widget());
        return scroll ? scroll->widget()->findChild<GlowvexObject*>() : nullptr;
    }

    // Runs load and waits for the renderer's answer; the file and success it reported.
    std::pair<QString, bool> LoadAndWait(const std::function<void()>& load)
    {
        QSignalSpy opened(Renderer(), &GlowvexObject::OpenFileStatus);
        load();
        if (opened.isEmpty() && !opened.wait(20000))
            return {QString(), false};
        // The bridge hands the answer on to the render controller.
        QCoreApplication::processEvents();
        return {opened[0][0].toString(), opened[0][1].toBool()};
    }

    static std::string DefaultModel()
    {
        return QFile::encodeName(QCoreApplication::applicationDirPath() + "/default.mi")
            .toStdString();
    }
};

TEST_F(RenderViewHooksTest, RenderViewHostsOurRendererAndLoadsTheDefaultModel)
{
    CMainUI& controller = Controller();
    GlowvexObject* renderer = Renderer();
    ASSERT_NE(renderer, nullptr);
    ASSERT_NE(controller.GetRenditionController(), nullptr);
    EXPECT_EQ(controller.GetRenditionController()->GetGlowvexObject(), renderer);
    ASSERT_NE(controller.GetGlowvexController(), nullptr);
    EXPECT_TRUE(controller.GetGlowvexController()->GetPollTimer().isActive());
    EXPECT_EQ(controller.GetGlowvexController()->GetPollTimer().interval(), 50);
    ASSERT_NE(controller.GetDock("Render Settings"), nullptr);

    std::string path;
    controller.GetDefaultModel(path);
    EXPECT_EQ(path, DefaultModel());

    ASSERT_TRUE(controller.StartupGlowvex());
    // A new project names no model: the render view shows the default one.
    EXPECT_STREQ(controller.GetCurrent3DModel(), "");
    const auto loaded = LoadAndWait([&] { controller.InitialiseGlowvexFromProject(true, false); });
    EXPECT_EQ(loaded.first.toStdString(), DefaultModel());
    EXPECT_TRUE(loaded.second);
    EXPECT_EQ(controller.GetCurrent3DModel(), DefaultModel());

    // Clear keeps the camera the render view shows.
    float camera[21] = {};
    ASSERT_TRUE(controller.GetRenditionController()->RequestGetCameraMatrix(camera));
    controller.slotMenuProjectClear();
    const CProjectCamera& kept = Project().m_Camera;
    for (int i = 0; i < 16; ++i)
        EXPECT_FLOAT_EQ(kept.m_mMatrix.getValue()[i], camera[i]) << i;
    EXPECT_FLOAT_EQ(kept.m_fFocalLength, camera[19]);
}

TEST_F(RenderViewHooksTest, ModelChosenThroughTheMenuIsLoadedAndRecorded)
{
    CMainUI& controller = Controller();
    ASSERT_TRUE(controller.StartupGlowvex());
    CDialogScript script;
    script.File(QFile::decodeName(DefaultModel().c_str()));
    const auto loaded = LoadAndWait([&] { controller.slotMenuProjectLoad3DModel(); });
    EXPECT_EQ(script.m_vecCaptions, std::vector<QString>{"Select 3D Model"});
    EXPECT_TRUE(loaded.second);
    EXPECT_EQ(controller.GetCurrent3DModel(), DefaultModel());
}

TEST_F(RenderViewHooksTest, ASaveWhileTheProjectsModelLoadsKeepsTheProjectsCamera)
{
    CMainUI& controller = Controller();
    CGlowvexController& glowvex = *controller.GetGlowvexController();
    CRenditionController& view = *controller.GetRenditionController();
    ASSERT_TRUE(controller.StartupGlowvex());
    ASSERT_TRUE(LoadAndWait([&] { controller.InitialiseGlowvexFromProject(true, false); }).second);
    float shown[21] = {};
    ASSERT_TRUE(view.RequestGetCameraMatrix(shown));

    // A project saved with the view's camera 3 units further along x; then the view moves back.
    float moved[21];
    std::copy(shown, shown + 21, moved);
    moved[12] += 3.0f;
    glowvex.MoveCamera(moved);
    const std::string path = FilePath("moved.qmb");
    ASSERT_TRUE(controller.SaveProject(path));
    glowvex.MoveCamera(shown);

    // Opening it loads its model again, and only then does the view take the project's camera: a
    // save in between must keep that camera, not record the one still shown.
    const auto loaded = LoadAndWait([&] {
        controller.LoadProject(path);
        ASSERT_TRUE(glowvex.IsModelLoading());
        char* text = nullptr;
        unsigned size = 0;
        ASSERT_TRUE(controller.SaveProjectToStream(&text, size));
        delete[] text;
        EXPECT_NEAR(Project().m_Camera.m_mMatrix.getValue()[12], moved[12], 1e-4f);
    });
    EXPECT_TRUE(loaded.second);
    float after[21] = {};
    ASSERT_TRUE(view.RequestGetCameraMatrix(after));
    EXPECT_NEAR(after[12], moved[12], 1e-4f);
}

// The project's camera, lens and all, is the view's once the render view is shown, and a save
// with no camera move gives the lens back as it was, with the picture's aspect.
TEST_F(RenderViewHooksTest, AProjectsCameraReachesTheViewWholeAndASaveGivesItBack)
{
    CMainUI& controller = Controller();
    ASSERT_TRUE(controller.StartupGlowvex());
    CProjectCamera& camera = Project().m_Camera;
    camera.m_mMatrix.setTranslation(Imath::V3f(0.5f, -30.0f, 8.0f));
    camera.m_fAperture = 1.41732001f;
    camera.m_fFilmBackX = -0.2075f;
    camera.m_fFilmBackY = 0.2103f;
    camera.m_fFocalLength = 23.0f;
    camera.m_fAspect = 1.0f;
    Project().m_nGlowvexCameraId = -1;
    float project[21];
    std::memcpy(project, &camera, sizeof project);

    ASSERT_TRUE(LoadAndWait([&] { controller.InitialiseGlowvexFromProject(true, false); }).second);
    float shown[21] = {};
    ASSERT_TRUE(controller.GetRenditionController()->RequestGetCameraMatrix(shown));
    char* text = nullptr;
    unsigned size = 0;
    ASSERT_TRUE(controller.SaveProjectToStream(&text, size));
    delete[] text;
    float saved[21];
    std::memcpy(saved, &camera, sizeof saved);
    // The renderer takes lengths in millimetres: the aperture and film back are the file's
    // inches; the picture keeps its own aspect.
    const float aspect = float(Project().m_nRenderViewWidth) / float(Project().m_nRenderViewHeight);
    const float millimetres[21 - 16] = {35.99993f, -5.2705f, 5.34162f, 23.0f, aspect};
    for (int i = 0; i < 21; ++i) {
        if (i < 16) {
            EXPECT_EQ(shown[i], project[i]) << i;
        } else {
            EXPECT_NEAR(shown[i], millimetres[i - 16], 1e-4f) << i;
        }
        if (i < 20) {
            EXPECT_EQ(saved[i], project[i]) << i;
        }
    }
    EXPECT_EQ(saved[20], aspect);
}

// A film-back pan and zoom the person made (the requests the render view's tools send) are
// where they were once the project is saved and opened again, whatever the view did between.
TEST_F(RenderViewHooksTest, AFilmBackPanAndZoomAreWhereTheyWereAfterSaveAndReopen)
{
    CMainUI& controller = Controller();
    CRenditionController& view = *controller.GetRenditionController();
    ASSERT_TRUE(controller.StartupGlowvex());
    ASSERT_TRUE(LoadAndWait([&] { controller.InitialiseGlowvexFromProject(true, false); }).second);
    ASSERT_TRUE(view.RequestAlterProjectionOffset(-37, 21));
    ASSERT_TRUE(view.RequestScaleProjectionOffset(1.75f));
    ASSERT_TRUE(view.RequestAlterProjectionOffset(5, -8));
    float panned[21] = {};
    ASSERT_TRUE(view.RequestGetCameraMatrix(panned));
    const std::string path = FilePath("panned.qmb");
    ASSERT_TRUE(controller.SaveProject(path));

    ASSERT_TRUE(view.RequestAlterProjectionOffset(60, 60));
    ASSERT_TRUE(view.RequestScaleProjectionOffset(0.5f));
    ASSERT_TRUE(LoadAndWait([&] { controller.LoadProject(path); }).second);
    float reopened[21] = {};
    ASSERT_TRUE(view.RequestGetCameraMatrix(reopened));
    for (int i = 0; i < 21; ++i)
        EXPECT_NEAR(reopened[i], panned[i], 1e-5f * std::max(1.0f, std::fabs(panned[i]))) << i;
}

TEST_F(RenderViewHooksTest, AModelThatFailsIsRecordedAndOnlyLogged)
{
    CMainUI& controller = Controller();
    ASSERT_TRUE(controller.StartupGlowvex());
    const std::string missing = FilePath("missing.obj");
    CDialogScript script;
    const auto loaded = LoadAndWait([&] { controller.Update3DModel(missing.c_str()); });
    EXPECT_FALSE(loaded.second);
    EXPECT_EQ(controller.GetCurrent3DModel(), missing);
    EXPECT_TRUE(script.m_vecMessages.empty());
}

TEST_F(RenderViewHooksTest, HidingTheDockPausesAndShowingRestoresTheUsersChoice)
{
    CMainUI& controller = Controller();
    ASSERT_TRUE(controller.StartupGlowvex());
    CGlowvexController& glowvex = *controller.GetGlowvexController();
    QDockWidget* dock = controller.GetDock("Render View");
    controller.ShowWindow(true);
    QCoreApplication::processEvents();
    ASSERT_TRUE(dock->isVisible());
    EXPECT_FALSE(glowvex.IsGlowvexPaused());

    controller.ShowGlowvexDlg(false);
    EXPECT_FALSE(dock->isVisible());
    EXPECT_TRUE(glowvex.IsGlowvexPaused());
    const auto reloaded = LoadAndWait([&] { controller.ShowGlowvexDlg(true); });
    EXPECT_TRUE(reloaded.second);
    EXPECT_TRUE(dock->isVisible());
    EXPECT_FALSE(glowvex.IsGlowvexPaused());

    glowvex.PauseSampling(true);
    dock->hide();
    dock->show();
    EXPECT_TRUE(glowvex.IsGlowvexPaused());

    // The host's disable hides the render view; its enable shows it again as it was.
    controller.EnableInterface(false);
    EXPECT_FALSE(controller.IsGuiEnabled());
    EXPECT_EQ(NodeNames(), std::vector<std::string>{"Default Gradient Background"});
    glowvex.PauseSampling(false);
    controller.EnableInterface(false);
    EXPECT_TRUE(glowvex.IsGlowvexPaused());
    controller.EnableInterface(true);
    EXPECT_TRUE(controller.IsGuiEnabled());
    EXPECT_FALSE(glowvex.IsGlowvexPaused());
}

TEST_F(RenderViewHooksTest, ProjectAssetsServices)
{
    CMainUI& controller = Controller();
    // A plate that is not there fails its colour conversion with a message box.
    QString conversionMessage;
    QTimer answer;
    QObject::connect(&answer, &QTimer::timeout, [&conversionMessage] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget()))
        {
            conversionMessage = box->text();
            box->accept();
        }
    });
    answer.start(5);
    controller.UpdateGlowvexBackplate("/plates/yard.exr");
    answer.stop();
    EXPECT_EQ(conversionMessage, "Conversion Failed!");
    EXPECT_STREQ(controller.GetCurrentGlowvexBackplate(), "/plates/yard.exr");
    EXPECT_EQ(Project().m_strGlowvexBackplate, "/plates/yard.exr");

    controller.CreateInitialImageBackground("/pictures/beach.hdr");
    const int id = static_cast<int>(Project().GetLightNodes()[0]->m_nNodeId);
    controller.UpdateReferencedImages(id + 1000, 0, "/pictures/other.hdr");
    std::vector<CProjectAsset> assets;
    controller.GetReferencedImages(assets);
    ASSERT_EQ(assets.size(), 1u);
    EXPECT_EQ(assets[0].m_strPath, "/pictures/beach.hdr");

    controller.UpdateReferencedImages(id, 0, "/pictures/dunes.hdr");
    controller.GetReferencedImages(assets);
    ASSERT_EQ(assets.size(), 2u);
    EXPECT_EQ(assets[1].m_strPath, "/pictures/dunes.hdr");

    std::string filter;
    controller.Get3DModelFilter(filter);
    EXPECT_EQ(filter, "All Supported Files (*.obj *.mi *.dae *.abc);;Obj Files (*.obj);;"
                      "MentalRay Files (*.mi);;Alembic Files (*.abc);;COLLADA Files (*.dae)");

    // The render controller's errors reach the log only; the controller's own open a box.
    CDialogScript script;
    controller.ShowError(std::string("Renderer hiccup"));
    EXPECT_TRUE(script.m_vecMessages.empty());
    controller.ShowWindow(true);
    controller.ShowError("Project problem");
    EXPECT_EQ(script.m_vecMessages, std::vector<std::string>{"Project problem"});
}
} // namespace
