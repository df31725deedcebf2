// The render view page inside the studio: our renderer's picture of the default model, the
// render view image saved from the menu, the host's scene file and the light cam, all through
// the real controller and renderer.
#include "GridModel.h"
#include "ProjectFixture.h"

#include "hostlink/ZarimHostLinkTypes.h"
#include "glowvex/GlowvexObject.h"
#include "render/CGlowvexController.h"
#include "render/CRenditionController.h"
#include "kit/CButtonsBrowse.h"
#include "kit/CZarimComboBox.h"
#include "kit/CZarimTexturePath.h"
#include "views/CRenderView.h"
#include "views/CRenderViewCtrl.h"

#include <OpenImageIO/imageio.h>

#include <Imath/ImathMatrix.h>

#include <QAction>
#include <QCheckBox>
#include <QDockWidget>
#include <QDropEvent>
#include <QElapsedTimer>
#include <QFile>
#include <QMenu>
#include <QMessageBox>
#include <QMimeData>
#include <QProgressBar>
#include <QSignalSpy>
#include <QThread>
#include <QUrl>

#include <cmath>
#include <functional>
#include <iterator>

namespace
{
class RenderViewStudioTest : public ProjectTest
{
protected:
    CRenderView* Page() { return Controller().GetDock("Render View")->findChild<CRenderView*>(); }
    CGlowvexController& Glowvex() { return *Controller().GetGlowvexController(); }

    // The render settings' field of the scene file loaded; null when there is none.
    CZarimTexturePath* SceneField()
    {
        for (auto* path :
             Controller().GetDock("Render Settings")->findChildren<CZarimTexturePath*>())
            if (path->toolTip() == "Currently loaded scene file.")
                return path;
        return nullptr;
    }

    // Starts the view on the project's model with a short sampling run.
    void StartOnTheDefaultModel()
    {
        CMainUI& controller = Controller();
        Project().m_nGlowvexMaxPasses = 16;
        ASSERT_TRUE(controller.StartupGlowvex());
        controller.ShowWindow(true);
        controller.InitialiseGlowvexFromProject(true, false);
        ASSERT_TRUE(QTest::qWaitFor([this] { return !Glowvex().IsModelLoading(); }, 60000));
    }

    // The renderer's camera at (0, 0, distance) turned by the angles (radians) about x, then y.
    void AimCamera(float aboutX, float aboutY, float distance)
    {
        Imath::M44f turn;
        turn.rotate(Imath::V3f(aboutX, aboutY, 0.0f));
        Imath::M44f place;
        place.translate(Imath::V3f(0.0f, 0.0f, distance));
        const Imath::M44f camera = place * turn;
        float details[21] = {};
        std::copy(camera.getValue(), camera.getValue() + 16, details);
        details[16] = 1.41732f;
        details[19] = 23.0f;
        details[20] = 1.0f;
        Glowvex().MoveCamera(details);
    }

    Imath::V3f Look()
    {
        Imath::V3f look(0.0f);
        EXPECT_TRUE(Glowvex().GetCameraWorldLookDirection(look));
        return look;
    }
};

TEST_F(RenderViewStudioTest, RenderViewShowsTheDefaultModelAtFullProgress)
{
    ASSERT_NO_FATAL_FAILURE(StartOnTheDefaultModel());
    CRenderView* page = Page();
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(Controller().GetRenditionController()->GetGlowvexObject()->parent(),
              page->GetSiteForGlowvexCtrl());
    ASSERT_TRUE(QTest::qWaitFor([page] { return page->GetProgressBar()->value() == 100; }, 60000));
    const QImage* picture = page->GetSiteForGlowvexCtrl()->GetDisplayImage();
    ASSERT_NE(picture, nullptr);
    EXPECT_EQ(picture->size(),
              QSize(Project().m_nRenderViewWidth, Project().m_nRenderViewHeight));

    // The light-paint menu entries reach the page's list and the project.
    Controller().slotRenderView_set_lightpaint_mode_rim();
    EXPECT_EQ(Project().m_eGlowvexLightPaintMode, eLPM_Rim);
    EXPECT_EQ(page->GetLightPaintList()->m_strCurrentText, "Rim");
}

TEST_F(RenderViewStudioTest, SaveRenderViewImageWritesThePicture)
{
    ASSERT_NO_FATAL_FAILURE(StartOnTheDefaultModel());
    ASSERT_TRUE(QTest::qWaitFor([this] { return Page()->GetProgressBar()->value() > 0; }, 60000));
    const std::string path = FilePath("view.exr");
    CDialogScript script;
    script.File(QString::fromStdString(path));
    Controller().slotMenuProjectSaveRenderView();
    EXPECT_EQ(script.m_vecCaptions, std::vector<QString>{"Save RenderView"});
    std::unique_ptr<OIIO::ImageInput> saved = OIIO::ImageInput::open(path);
    ASSERT_TRUE(saved) << path;
    EXPECT_EQ(saved->spec().width, Project().m_nRenderViewWidth);
    EXPECT_EQ(saved->spec().height, Project().m_nRenderViewHeight);
}

TEST_F(RenderViewStudioTest, HostsSceneFileReplacesTheModel)
{
    CMainUI& controller = Controller();
    controller.StartupGui();
    ASSERT_TRUE(QTest::qWaitFor([this] { return !Glowvex().IsModelLoading(); }, 60000));
    // The shipped default model, under another name.
    const std::string scene = FilePath("host-scene.obj");
    std::string model;
    controller.GetDefaultModel(model);
    ASSERT_TRUE(QFile::copy(QString::fromStdString(model), QString::fromStdString(scene)));
    eDllReturn result = ZARIM_CRITICAL_INTERNAL_ERR;
    std::string file = scene;
    controller.slotZARIM_MSG_LOAD_SCENE_FILE(&result, &file, false);
    EXPECT_EQ(result, ZARIM_OK);
    EXPECT_EQ(controller.GetCurrent3DModel(), scene);
}

// Scene files that give the renderer no model, chosen each way the user has: from the menu,
// with the render settings' Browse button and by a drop on the render view. Each is named in an
// error box with the reader's reason, and the project and its scene file field keep the model
// the renderer still shows.
TEST_F(RenderViewStudioTest, SceneFileThatLoadsNoModelIsReportedAndTheModelKept)
{
    ASSERT_NO_FATAL_FAILURE(StartOnTheDefaultModel());
    CMainUI& controller = Controller();
    const std::string good = FilePath("good.obj");
    std::string model;
    controller.GetDefaultModel(model);
    ASSERT_TRUE(QFile::copy(QString::fromStdString(model), QString::fromStdString(good)));
    CZarimTexturePath* field = SceneField();
    ASSERT_NE(field, nullptr);
    // The backplate's Browse button shows only with a background image.
    CButtonsBrowse* browse = nullptr;
    for (auto* button : controller.GetDock("Render Settings")->findChildren<CButtonsBrowse*>())
        if (!button->isHidden())
        {
            ASSERT_EQ(browse, nullptr);
            browse = button;
        }
    ASSERT_NE(browse, nullptr);

    CDialogScript script;
    script.File(QString::fromStdString(good));
    controller.slotMenuProjectLoad3DModel();
    ASSERT_TRUE(QTest::qWaitFor([this] { return !Glowvex().IsModelLoading(); }, 60000));
    ASSERT_EQ(controller.GetCurrent3DModel(), good);
    ASSERT_EQ(field->text().toStdString(), good);

    const std::function<void(const std::string&)> ways[] = {
        [&](const std::string& path) {
            script.File(QString::fromStdString(path));
            controller.slotMenuProjectLoad3DModel();
        },
        [&](const std::string& path) {
            script.File(QString::fromStdString(path));
            browse->click();
        },
        [&](const std::string& path) {
            QMimeData data;
            data.setUrls({QUrl::fromLocalFile(QString::fromStdString(path))});
            // Qt hands a drop to the widget that accepted the drag's entry.
            QDragEnterEvent enter(QPoint(4, 4), Qt::CopyAction, &data, Qt::LeftButton,
                                  Qt::NoModifier);
            QApplication::sendEvent(Page()->GetSiteForGlowvexCtrl(), &enter);
            ASSERT_TRUE(enter.isAccepted());
            QDropEvent drop(QPointF(4, 4), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(Page()->GetSiteForGlowvexCtrl(), &drop);
            ASSERT_TRUE(drop.isAccepted());
        }};
    const char* const wayNames[] = {"menu", "browse", "drop"};
    // The reasons are the model reader's own words.
    const struct
    {
        const char* name;
        const char* text;
        const char* reason;
    } files[] = {{"nomesh.obj", "# a scene with no geometry\no Camera\ng lights\n",
                  "aiScene::mNumMeshes is 0"},
                 {"bad.obj", "not a scene at all\n", "aiScene::mNumMeshes is 0"},
                 {"lines.obj", "v 0 0 0\nv 1 0 0\nv 0 1 0\nl 1 2 3\n",
                  "The model has no triangles."}};
    for (size_t way = 0; way < std::size(ways); ++way)
        for (const auto& c : files)
        {
            SCOPED_TRACE(std::string(wayNames[way]) + " " + c.name);
            const std::string path = FilePath(c.name);
            QFile file(QString::fromStdString(path));
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(c.text);
            file.close();
            const size_t shown = script.m_vecMessages.size();
            ways[way](path);
            ASSERT_TRUE(
                QTest::qWaitFor([&] { return script.m_vecMessages.size() > shown; }, 60000));
            const std::string& message = script.m_vecMessages.back();
            const std::string head = "Failed to load model\n\n [" + path + "]\n\n";
            EXPECT_EQ(message.substr(0, head.size()), head);
            EXPECT_NE(message.find(c.reason, head.size()), std::string::npos) << message;
            EXPECT_FALSE(Glowvex().IsModelLoading());
            EXPECT_EQ(controller.GetCurrent3DModel(), good);
            EXPECT_EQ(field->text().toStdString(), good);
        }
    EXPECT_EQ(script.m_nUnexpected, 0);
}

// A host's project load can start the renderer on its model once the renderer has read the
// model before, while that one's callback still waits in the queue. The late load must not take
// the project's camera: a save once it has ended keeps the camera the project holds.
TEST_F(RenderViewStudioTest, HostLoadDuringTheLastLoadsCallbackKeepsTheProjectsCamera)
{
    CMainUI& controller = Controller();
    controller.StartupGui();
    ASSERT_TRUE(QTest::qWaitFor([this] { return !Glowvex().IsModelLoading(); }, 60000));
    CRenditionController& bridge = *controller.GetRenditionController();
    const auto renderBusy = [&bridge] { return bridge.RequestIsLoadingGeometry(); };
    AimCamera(-0.3f, 0.7f, 9.0f);
    char* bytes = nullptr;
    unsigned size = 0;
    ASSERT_TRUE(controller.SaveProjectToStream(&bytes, size));
    std::string project(bytes, size);
    delete[] bytes;
    const Imath::M44f held = Project().m_Camera.m_mMatrix;

    // The renderer reads the project's model; its callback is not delivered yet.
    controller.InitialiseGlowvexFromProject(true, false);
    QElapsedTimer waited;
    waited.start();
    while (renderBusy() && waited.elapsed() < 60000)
        QThread::msleep(10);
    ASSERT_FALSE(renderBusy());

    eDllReturn result = ZARIM_CRITICAL_INTERNAL_ERR;
    controller.slotZARIM_MSG_LOAD_PROJECT(&result, &project);
    ASSERT_EQ(result, ZARIM_OK);
    ASSERT_TRUE(QTest::qWaitFor([this] { return !Glowvex().IsModelLoading(); }, 60000));
    // The host's load has ended in the renderer by now.
    waited.restart();
    while (renderBusy() && waited.elapsed() < 60000)
        QThread::msleep(10);
    ASSERT_TRUE(controller.SaveProjectToStream(&bytes, size));
    delete[] bytes;
    const Imath::M44f saved = Project().m_Camera.m_mMatrix;
    for (int i = 0; i < 16; ++i)
        EXPECT_NEAR(saved.getValue()[i], held.getValue()[i], 1e-5f) << "element " << i;
}

// A host's project naming a large model, then another's naming a small one, right after it: the
// renderer still reads the large model when the second project asks for its own. The small model
// is loaded once the large one is in, the large one's end changes nothing of the second project,
// and the project, its scene file field, the renderer and a saved file hold the small model.
TEST_F(RenderViewStudioTest, HostProjectsLoadedOneAfterTheOtherEndWithTheLastOnesModel)
{
    CMainUI& controller = Controller();
    controller.StartupGui();
    ASSERT_TRUE(QTest::qWaitFor([this] { return !Glowvex().IsModelLoading(); }, 60000));
    CRenditionController& bridge = *controller.GetRenditionController();
    CDialogScript script;

    const std::string large = FilePath("large.obj");
    ASSERT_TRUE(WriteGridModel(large, 700));
    const std::string small = FilePath("small.obj");
    std::string model;
    controller.GetDefaultModel(model);
    ASSERT_TRUE(QFile::copy(QString::fromStdString(model), QString::fromStdString(small)));
    const auto projectNaming = [&](const std::string& file) {
        Project().m_strGlowvexModel = file;
        char* bytes = nullptr;
        unsigned size = 0;
        EXPECT_TRUE(controller.SaveProjectToStream(&bytes, size));
        std::string text(bytes, size);
        delete[] bytes;
        return text;
    };
    std::string first = projectNaming(large);
    std::string second = projectNaming(small);

    QSignalSpy ended(bridge.GetGlowvexObject(), &GlowvexObject::OpenFileStatus);
    eDllReturn result = ZARIM_CRITICAL_INTERNAL_ERR;
    controller.slotZARIM_MSG_LOAD_PROJECT(&result, &first);
    ASSERT_EQ(result, ZARIM_OK);
    ASSERT_TRUE(bridge.RequestIsLoadingGeometry()) << "the large model was read too soon";
    controller.slotZARIM_MSG_LOAD_PROJECT(&result, &second);
    ASSERT_EQ(result, ZARIM_OK);
    EXPECT_EQ(controller.GetCurrent3DModel(), small);
    ASSERT_TRUE(QTest::qWaitFor([this] { return !Glowvex().IsModelLoading(); }, 120000));

    // Both loads ended, the small model last: it is the one the renderer holds.
    ASSERT_EQ(ended.size(), 2);
    EXPECT_EQ(ended[0][0].toString().toStdString(), large);
    EXPECT_TRUE(ended[0][1].toBool());
    EXPECT_EQ(ended[1][0].toString().toStdString(), small);
    EXPECT_TRUE(ended[1][1].toBool());
    EXPECT_FALSE(bridge.RequestIsLoadingGeometry());
    EXPECT_EQ(controller.GetCurrent3DModel(), small);
    CZarimTexturePath* field = SceneField();
    ASSERT_NE(field, nullptr);
    EXPECT_EQ(field->text().toStdString(), small);
    const std::string saved = FilePath("saved.qmb");
    ASSERT_TRUE(controller.SaveProject(saved));
    QFile file(QString::fromStdString(saved));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray text = file.readAll();
    EXPECT_TRUE(text.contains(QByteArray::fromStdString(small)));
    EXPECT_FALSE(text.contains(QByteArray::fromStdString(large)));
    CDialogScript::ShowQueuedBoxes();
    EXPECT_TRUE(script.m_vecMessages.empty());
}

TEST_F(RenderViewStudioTest, HostsUpAxisRequestReachesTheRenderSettings)
{
    ASSERT_NO_FATAL_FAILURE(StartOnTheDefaultModel());
    CMainUI& controller = Controller();
    eDllReturn result = ZARIM_CRITICAL_INTERNAL_ERR;
    controller.slotZARIM_MSG_SET_SCENE_FILE_ZUP(&result, false);
    EXPECT_EQ(result, ZARIM_OK);
    EXPECT_EQ(Project().m_eGlowvexUpVector, eUpVector_Y);
    int up = 0;
    ASSERT_TRUE(controller.GetRenditionController()->RequestGetUpVector(up));
    EXPECT_EQ(up, 1);
    controller.slotZARIM_MSG_SET_SCENE_FILE_ZUP(&result, true);
    EXPECT_EQ(result, ZARIM_OK);
    EXPECT_EQ(Project().m_eGlowvexUpVector, eUpVector_Z);
    ASSERT_TRUE(controller.GetRenditionController()->RequestGetUpVector(up));
    EXPECT_EQ(up, 2);

    // A backplate from the project assets switches the background to the image.
    controller.UpdateGlowvexBackplate("");
    EXPECT_EQ(Project().m_nGlowvexBackgroundMode, 1u);
}

TEST_F(RenderViewStudioTest, LightPlacedThroughTheLightCamLandsWhereTheCameraLooks)
{
    ASSERT_NO_FATAL_FAILURE(StartOnTheDefaultModel());
    CMainUI& controller = Controller();
    controller.slotMenuCreateNewSuperLight();
    CLightNodeBase* node = controller.GetCurrentNode();
    ASSERT_NE(node, nullptr);

    AimCamera(-0.4f, 1.1f, 6.0f);
    const Imath::V3f look = Look();
    ASSERT_TRUE(controller.PositionCurrentNodeUsingLightCam());
    // Looking out of the light, the camera looks the way it did.
    Project().m_nGlowvexLightCamMode = 1;
    controller.UpdateLightCam(node);
    EXPECT_NEAR((Look() - look).length(), 0.0f, 1e-3f);
}

// A backplate chosen in the render settings that the decoder refuses: the conversion says so,
// and the render view says it shows no backplate, with the decoder's reason, once however often
// the settings change after, and again when the image is asked for again; a backplate that
// loads is then taken without a word.
TEST_F(RenderViewStudioTest, BackplateThatDoesNotLoadIsReportedWithItsReason)
{
    ASSERT_NO_FATAL_FAILURE(StartOnTheDefaultModel());
    CMainUI& controller = Controller();
    CZarimComboBox* background = nullptr;
    for (auto* list : controller.GetDock("Render Settings")->findChildren<CZarimComboBox*>())
        if (list->toolTip() == "Set the background style of the render.")
            background = list;
    ASSERT_NE(background, nullptr);
    const auto choose = [background](const char* text) {
        for (QAction* action : background->m_pMenu->actions())
            if (action->text() == text)
                action->trigger();
    };
    // The conversion's message boxes, read and closed.
    std::vector<QString> conversions;
    QTimer boxes;
    QObject::connect(&boxes, &QTimer::timeout, [&conversions] {
        for (QWidget* widget : QApplication::topLevelWidgets())
            if (auto* box = qobject_cast<QMessageBox*>(widget); box && box->isVisible()) {
                conversions.push_back(box->text() + "\n" + box->informativeText());
                box->done(QMessageBox::Ok);
            }
    });
    boxes.start(5);

    const std::string plate = FilePath("plate.exr");
    {
        QFile file(QString::fromStdString(plate));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("not an OpenEXR file at all");
    }
    const std::string reason = "Cannot read the image " + plate +
                               ": its name says it is OpenEXR, but its first bytes say otherwise";
    CDialogScript script;
    script.File(QString::fromStdString(plate));
    choose("Image File");
    ASSERT_TRUE(QTest::qWaitFor([&] { return !script.m_vecMessages.empty(); }, 60000));
    ASSERT_EQ(conversions.size(), 1u);
    EXPECT_TRUE(conversions[0].contains(QString::fromStdString(reason)))
        << conversions[0].toStdString();
    EXPECT_EQ(script.m_vecMessages[0],
              "Failed to load backplate\n\n [" + plate + "]\n\n" + reason);
    EXPECT_EQ(Project().m_strGlowvexBackplate, plate);

    // Every change of the settings loads the backplate again: the reason is not told again.
    QCheckBox* floor = nullptr;
    for (auto* box : controller.GetDock("Render Settings")->findChildren<QCheckBox*>())
        if (box->toolTip() == "Show synthetic floor plane in Render View")
            floor = box;
    ASSERT_NE(floor, nullptr);
    floor->click();
    floor->click();
    QTest::qWait(200);
    EXPECT_EQ(script.m_vecMessages.size(), 1u);
    // Asked for again, after another background, it is told again.
    choose("Solid Color");
    choose("Image File");
    ASSERT_TRUE(QTest::qWaitFor([&] { return script.m_vecMessages.size() == 2; }, 60000));

    // A backplate that loads.
    const std::string good = FilePath("good.hdr");
    {
        auto out = OIIO::ImageOutput::create(good);
        ASSERT_TRUE(out && out->open(good, OIIO::ImageSpec(64, 32, 3, OIIO::TypeDesc::FLOAT)));
        const std::vector<float> grey(64 * 32 * 3, 0.5f);
        ASSERT_TRUE(out->write_image(OIIO::TypeDesc::FLOAT, grey.data()));
        out->close();
    }
    script.File(QString::fromStdString(good));
    choose("Image File");
    ASSERT_TRUE(QTest::qWaitFor([&] { return Project().m_strGlowvexBackplate == good; }, 60000));
    QTest::qWait(200);
    EXPECT_EQ(script.m_vecMessages.size(), 2u);
    EXPECT_EQ(conversions.size(), 1u);
    EXPECT_EQ(script.m_nUnexpected, 0);
}

TEST_F(RenderViewStudioTest, ChoosingTheLightCamAimsItAtTheCurrentLight)
{
    ASSERT_NO_FATAL_FAILURE(StartOnTheDefaultModel());
    CMainUI& controller = Controller();
    controller.slotMenuCreateNewSuperLight();
    CLightNodeBase* node = controller.GetCurrentNode();
    ASSERT_NE(node, nullptr);
    node->UpdatePosition(1.2f, 1.0f);
    const float longitude = node->GetLongitude();
    const float latitude = node->GetLatitude();

    AimCamera(0.3f, -2.0f, 6.0f);
    Glowvex().SwitchToCamera(-2);
    EXPECT_EQ(Project().m_nGlowvexLightCamMode, 1u);
    // The camera now looks out of the light: placing the light from it leaves it where it is.
    ASSERT_TRUE(controller.PositionCurrentNodeUsingLightCam());
    EXPECT_NEAR(controller.GetCurrentNode()->GetLongitude(), longitude, 1e-3f);
    EXPECT_NEAR(controller.GetCurrentNode()->GetLatitude(), latitude, 1e-3f);
}
} // namespace
