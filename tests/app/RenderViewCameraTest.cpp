// The render view sees as the project's camera does: the model's box found from the renderer's
// picture against the model's vertices projected through the camera the project file holds
// (aperture and film back in inches, focal length in millimetres; a file with an aperture no film
// has in inches holds the renderer's millimetres, as this studio wrote them before, and is read
// into inches).
#include "ProjectFixture.h"

#include "glowvex/GlowvexTypes.h"
#include "hostlink/ZarimHostLinkTypes.h"
#include "render/CGlowvexController.h"
#include "render/CRenditionController.h"
#include "views/CRenderView.h"
#include "views/CRenderViewCtrl.h"

#include <Imath/ImathMatrix.h>

#include <QDir>
#include <QDockWidget>
#include <QFile>
#include <QMouseEvent>
#include <QProgressBar>
#include <QRegularExpression>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace
{
std::vector<Imath::V3f> ModelVertices(const std::string& path)
{
    std::vector<Imath::V3f> vertices;
    std::ifstream file(path);
    std::string line;
    while (std::getline(file, line))
    {
        std::istringstream words(line);
        std::string tag;
        Imath::V3f v;
        if (words >> tag && tag == "v" && words >> v.x >> v.y >> v.z)
            vertices.push_back(v);
    }
    return vertices;
}

// Replaces the text of a project tag.
void SetTag(QByteArray& text, const char* tag, const QByteArray& value)
{
    const QString pattern = QString("<%1>[^<]*</%1>").arg(tag);
    text = QString::fromUtf8(text)
               .replace(QRegularExpression(pattern), QString("<%1>%2</%1>").arg(tag, value))
               .toUtf8();
}

class RenderViewCameraTest : public ProjectTest
{
protected:
    CRenderView* Page() { return Controller().GetDock("Render View")->findChild<CRenderView*>(); }
    CRenderViewCtrl& Ctrl() { return *Page()->GetSiteForGlowvexCtrl(); }
    CGlowvexController& Glowvex() { return *Controller().GetGlowvexController(); }
    CRenditionController& Bridge() { return *Controller().GetRenditionController(); }

    void Start()
    {
        ASSERT_TRUE(Controller().StartupGlowvex());
        Controller().ShowWindow(true);
    }

    // The model on a blue background without a floor, at the given picture size.
    void Isolate(unsigned width, unsigned height)
    {
        ASSERT_TRUE(QTest::qWaitFor([this] { return !Glowvex().IsModelLoading(); }, 60000));
        Project().m_bGlowvexShowFloorPlane = false;
        Project().m_nGlowvexBackgroundMode = 1;
        Project().m_nGlowvexSolidBgColour = 0xFF0000FFu;
        Project().m_nGlowvexMaxPasses = 4;
        Project().m_nRenderViewWidth = width;
        Project().m_nRenderViewHeight = height;
        Glowvex().UpdateGlowvexFromProject(true);
        Glowvex().PauseSampling(false);
    }

    // Waits until the renderer has finished the picture of what it was last given and the view
    // shows that picture; its box of model pixels (rows from the top).
    QRect PixelBox()
    {
        QImage shown;
        const bool settled = QTest::qWaitFor(
            [&] {
                unsigned status = 0;
                if (!Bridge().RequestGetCurrentRenderStatus(status) ||
                    status != eGlowvexStatus_Finished)
                    return false;
                Glowvex().slotTimerTick();
                const QImage* image = Ctrl().GetDisplayImage();
                if (!image || Ctrl().IsReducedImage() || Page()->GetProgressBar()->value() != 100)
                    return false;
                shown = *image;
                return true;
            },
            60000);
        EXPECT_TRUE(settled);
        const QColor background(shown.pixel(0, 0));
        QRect box;
        for (int y = 0; y < shown.height(); ++y)
            for (int x = 0; x < shown.width(); ++x)
            {
                const QColor c(shown.pixel(x, y));
                if (std::abs(c.red() - background.red()) + std::abs(c.green() - background.green()) +
                        std::abs(c.blue() - background.blue()) > 24)
                    box |= QRect(x, y, 1, 1);
            }
        return box;
    }

    // The model's vertices through a camera as the project file holds it, at the picture's size
    // and aspect (pixels from the top-left corner).
    static QRectF ProjectedBox(const std::vector<Imath::V3f>& vertices, const CProjectCamera& camera,
                               int width, int height)
    {
        const float aperture = camera.m_fAperture * 25.4f;
        const float focal = camera.m_fFocalLength;
        const float aspect = float(width) / float(height);
        const float shiftX = camera.m_fFilmBackX * 25.4f / aperture;
        const float shiftY = camera.m_fFilmBackY * 25.4f * aspect / aperture;
        const Imath::M44f toCamera = camera.m_mMatrix.inverse();
        float left = 1e9f, right = -1e9f, top = 1e9f, bottom = -1e9f;
        for (const Imath::V3f& world : vertices)
        {
            Imath::V3f p;
            toCamera.multVecMatrix(world, p);
            const float u = 0.5f + (p.x / -p.z * focal / aperture - shiftX);
            const float v = 0.5f - (p.y / -p.z * focal * aspect / aperture - shiftY);
            left = std::min(left, u * width);
            right = std::max(right, u * width);
            top = std::min(top, v * height);
            bottom = std::max(bottom, v * height);
        }
        return QRectF(QPointF(left, top), QPointF(right, bottom));
    }

    // The pixel box covers the projected box's pixels, to a pixel and a half.
    static void ExpectSameBox(const QRect& pixels, const QRectF& projected)
    {
        EXPECT_NEAR(pixels.left(), projected.left(), 1.5) << "left";
        EXPECT_NEAR(pixels.right() + 1, projected.right(), 1.5) << "right";
        EXPECT_NEAR(pixels.top(), projected.top(), 1.5) << "top";
        EXPECT_NEAR(pixels.bottom() + 1, projected.bottom(), 1.5) << "bottom";
    }

    std::vector<Imath::V3f> DefaultModel()
    {
        std::string path;
        Controller().GetDefaultModel(path);
        return ModelVertices(path);
    }

    // The project saved to text and opened again from a file, after the edit.
    void Reopen(const std::function<void(QByteArray&)>& edit)
    {
        char* text = nullptr;
        unsigned size = 0;
        ASSERT_TRUE(Controller().SaveProjectToStream(&text, size));
        QByteArray saved(text);
        delete[] text;
        edit(saved);
        const std::string path = FilePath("camera.qmb");
        QFile file(QString::fromStdString(path));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(saved);
        file.close();
        Controller().LoadProject(path);
    }

    CProjectCamera SavedCamera()
    {
        char* text = nullptr;
        unsigned size = 0;
        EXPECT_TRUE(Controller().SaveProjectToStream(&text, size));
        delete[] text;
        return Project().m_Camera;
    }

    // A press, moves to the points and a release, with the button and modifiers held.
    void Drag(const std::vector<QPoint>& points, Qt::MouseButton button = Qt::LeftButton,
              Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        auto send = [&](QEvent::Type type, QPoint at, Qt::MouseButton which, Qt::MouseButtons held) {
            QMouseEvent event(type, at, Ctrl().mapToGlobal(at), which, held, modifiers);
            QCoreApplication::sendEvent(&Ctrl(), &event);
        };
        send(QEvent::MouseButtonPress, points.front(), button, button);
        for (size_t i = 1; i < points.size(); ++i)
            send(QEvent::MouseMove, points[i], Qt::NoButton, button);
        send(QEvent::MouseButtonRelease, points.back(), button, Qt::NoButton);
    }

    // A card facing the project's camera 45 units ahead, 6 units wide: every point of it is as
    // far ahead as the focus the navigator finds at the picture's centre.
    std::vector<Imath::V3f> LoadCard()
    {
        const Imath::M44f& m = Project().m_Camera.m_mMatrix;
        const Imath::V3f right(m[0][0], m[0][1], m[0][2]);
        const Imath::V3f up(m[1][0], m[1][1], m[1][2]);
        const Imath::V3f back(m[2][0], m[2][1], m[2][2]);
        const Imath::V3f centre = m.translation() - back * 45.0f;
        const std::vector<Imath::V3f> corners = {centre - right * 3.0f - up * 3.0f,
                                                 centre + right * 3.0f - up * 3.0f,
                                                 centre + right * 3.0f + up * 3.0f,
                                                 centre - right * 3.0f + up * 3.0f};
        const std::string path = FilePath("card.obj");
        std::ofstream obj(path);
        for (const Imath::V3f& c : corners)
            obj << "v " << c.x << ' ' << c.y << ' ' << c.z << '\n';
        obj << "f 1 2 3\nf 1 3 4\n";
        obj.close();
        EXPECT_TRUE(Glowvex().PerformBlockingModelLoad(path.c_str(), false, false));
        return corners;
    }

    void FloatDock(int width, int height)
    {
        QDockWidget* dock = Controller().GetDock("Render View");
        dock->setFloating(true);
        dock->resize(width, height);
        QTest::qWait(100);
    }

    // The picture's box in widget pixels.
    QRectF OnWidget(const QRect& box)
    {
        const QRect drawn = Ctrl().FittedImageRect();
        const double scale = double(drawn.width()) / Ctrl().GetDisplayImage()->width();
        return QRectF(drawn.x() + box.x() * scale, drawn.y() + box.y() * scale,
                      box.width() * scale, box.height() * scale);
    }
};

struct NewProjectCase
{
    const char* name;
    bool host;
    unsigned width;
    unsigned height;
};

class RenderViewNewProjectTest : public RenderViewCameraTest,
                                 public ::testing::WithParamInterface<NewProjectCase>
{
};

// A new project, from the menu or the host, shows the whole default model, round, through a
// 36 mm film back (1.41732 inches in the file) and a 23 mm lens at any picture size.
TEST_P(RenderViewNewProjectTest, ShowsTheWholeDefaultModelThroughTheProjectsLens)
{
    ASSERT_NO_FATAL_FAILURE(Start());
    if (GetParam().host)
    {
        eDllReturn code = ZARIM_FAILED;
        std::string none;
        Controller().slotZARIM_MSG_NEW_PROJECT(&code, eNewProjectDefaultGradient, &none);
        ASSERT_EQ(code, ZARIM_OK);
    }
    else
    {
        Controller().slotMenuProjectNew();
    }
    EXPECT_FLOAT_EQ(Project().m_Camera.m_fAperture, 1.41732001f);
    EXPECT_EQ(Project().m_Camera.m_fFocalLength, 23.0f);
    ASSERT_NO_FATAL_FAILURE(Isolate(GetParam().width, GetParam().height));
    const QRect box = PixelBox();
    Ctrl().GetDisplayImage()->save(
        QDir::temp().filePath(QString("renderview-new-project-%1.png").arg(GetParam().name)));
    ExpectSameBox(box, ProjectedBox(DefaultModel(), Project().m_Camera, int(GetParam().width),
                                    int(GetParam().height)));
    EXPECT_FLOAT_EQ(SavedCamera().m_fAspect, float(GetParam().width) / float(GetParam().height));
}

INSTANTIATE_TEST_SUITE_P(Sizes, RenderViewNewProjectTest,
                         testing::Values(NewProjectCase{"Menu400x300", false, 400, 300},
                                         NewProjectCase{"Host640x360", true, 640, 360},
                                         NewProjectCase{"Menu640x480", false, 640, 480}),
                         [](const testing::TestParamInfo<NewProjectCase>& info) {
                             return std::string(info.param.name);
                         });

// A file's aspect does not stretch the picture; a file with the renderer's millimetres, as this
// studio wrote them before, shows what it showed then.
TEST_F(RenderViewCameraTest, FilesAspectAndOlderMillimetreLensAreSeenAsTheyWere)
{
    ASSERT_NO_FATAL_FAILURE(Start());
    Controller().slotMenuProjectNew();
    ASSERT_NO_FATAL_FAILURE(Isolate(640, 360));
    ASSERT_NO_FATAL_FAILURE(Reopen([](QByteArray& text) { SetTag(text, "aspect", "1.00000000"); }));
    ASSERT_NO_FATAL_FAILURE(Isolate(640, 360));
    ExpectSameBox(PixelBox(), ProjectedBox(DefaultModel(), Project().m_Camera, 640, 360));

    ASSERT_NO_FATAL_FAILURE(Reopen([](QByteArray& text) {
        SetTag(text, "aperture", "36.00000000");
        SetTag(text, "focallength", "50.00000000");
    }));
    ASSERT_NO_FATAL_FAILURE(Isolate(640, 360));
    EXPECT_FLOAT_EQ(Project().m_Camera.m_fAperture, 36.0f / 25.4f);
    ExpectSameBox(PixelBox(), ProjectedBox(DefaultModel(), Project().m_Camera, 640, 360));
}

// A file this studio wrote before the lens was held in inches (aperture 36 mm, focal length
// 50 mm, film back 0.1 of the film's width and 0.2 of its height at the file's aspect of 1) keeps
// the renderer's film back of 0.1 x 36 = 3.6 mm and 0.2 x 36 / 1 = 7.2 mm at a 400 x 300 picture
// through a save and reload and a switch to the light camera and back, in either order.
TEST_F(RenderViewCameraTest, OlderMillimetreFilmBackSurvivesSavesAndCameraSwitches)
{
    const auto older = [](QByteArray& text) {
        SetTag(text, "aperture", "36.00000000");
        SetTag(text, "filmbackx", "0.10000000");
        SetTag(text, "filmbacky", "0.20000000");
        SetTag(text, "focallength", "50.00000000");
        SetTag(text, "aspect", "1.00000000");
    };
    using Step = std::pair<const char*, std::function<void()>>;
    const Step saved = {"saved and reloaded", [this] { Reopen([](QByteArray&) {}); }};
    const Step switched = {"LightCam and back", [this] {
                               EXPECT_TRUE(Glowvex().SwitchToCamera(-2));
                               EXPECT_TRUE(Glowvex().SwitchToCamera(-1));
                           }};
    ASSERT_NO_FATAL_FAILURE(Start());
    Controller().slotMenuProjectNew();
    ASSERT_NO_FATAL_FAILURE(Isolate(400, 300));
    for (const std::vector<Step>& order : {std::vector<Step>{saved, switched},
                                           std::vector<Step>{switched, saved}})
    {
        ASSERT_NO_FATAL_FAILURE(Reopen(older));
        std::vector<Step> steps = {{"as read", [] {}}};
        steps.insert(steps.end(), order.begin(), order.end());
        std::string done;
        for (const Step& step : steps)
        {
            step.second();
            done += std::string(done.empty() ? "" : ", ") + step.first;
            ASSERT_NO_FATAL_FAILURE(Isolate(400, 300));
            float details[21] = {};
            ASSERT_TRUE(Bridge().RequestGetCameraMatrix(details));
            EXPECT_NEAR(details[16], 36.0f, 1e-4f) << done;
            EXPECT_NEAR(details[17], 3.6f, 1e-4f) << done;
            EXPECT_NEAR(details[18], 7.2f, 1e-4f) << done;
            EXPECT_NEAR(details[19], 50.0f, 1e-4f) << done;
        }
    }
}

// The first camera drag leaves the picture's shape alone: the picture after it is the camera's
// the drag made, at the picture's aspect, and the save stores that aspect.
TEST_F(RenderViewCameraTest, FirstDragChangesOnlyWhatTheDragDoes)
{
    ASSERT_NO_FATAL_FAILURE(Start());
    Controller().slotMenuProjectNew();
    ASSERT_NO_FATAL_FAILURE(Isolate(400, 300));
    ASSERT_NO_FATAL_FAILURE(Reopen([](QByteArray& text) { SetTag(text, "aspect", "1.00000000"); }));
    ASSERT_NO_FATAL_FAILURE(Isolate(400, 300));
    FloatDock(500, 500);
    Project().m_nGlowvexViewOpMode = RVOMFreeCamDolly;
    const QPoint centre = Ctrl().FittedImageRect().center();
    Drag({centre, centre + QPoint(0, -10), centre + QPoint(0, -20)});
    const CProjectCamera saved = SavedCamera();
    EXPECT_FLOAT_EQ(saved.m_fAspect, 400.0f / 300.0f);
    ExpectSameBox(PixelBox(), ProjectedBox(DefaultModel(), saved, 400, 300));
}

struct PanCase
{
    const char* name;
    eRenderViewOperationMode mode;
};

class RenderViewPanTest : public RenderViewCameraTest,
                          public ::testing::WithParamInterface<PanCase>
{
};

// A camera pan keeps the card under the pointer, a film-back pan moves the picture with it,
// on both axes, in a dock wider than the picture.
TEST_P(RenderViewPanTest, PictureFollowsThePointer)
{
    ASSERT_NO_FATAL_FAILURE(Start());
    Controller().slotMenuProjectNew();
    ASSERT_NO_FATAL_FAILURE(Isolate(400, 300));
    LoadCard();
    ASSERT_NO_FATAL_FAILURE(Isolate(400, 300));
    FloatDock(900, 420);
    const QRectF before = OnWidget(PixelBox());
    Project().m_nGlowvexViewOpMode = GetParam().mode;
    const QPoint centre = Ctrl().FittedImageRect().center();
    Drag({centre, centre + QPoint(20, 20), centre + QPoint(60, 60)});
    const QRectF after = OnWidget(PixelBox());
    std::printf("%s pan of (60, 60) px moved the model (%.1f, %.1f) px\n", GetParam().name,
                after.center().x() - before.center().x(), after.center().y() - before.center().y());
    EXPECT_NEAR(after.center().x() - before.center().x(), 60.0, 3.0);
    EXPECT_NEAR(after.center().y() - before.center().y(), 60.0, 3.0);
}

INSTANTIATE_TEST_SUITE_P(Pans, RenderViewPanTest,
                         testing::Values(PanCase{"Camera", RVOMFreeCamPan},
                                         PanCase{"FilmBack", RVOMFilmBackPan}),
                         [](const testing::TestParamInfo<PanCase>& info) {
                             return std::string(info.param.name);
                         });

// Fit Model To View shows the whole model whatever film-back pan and zoom were made.
TEST_F(RenderViewCameraTest, FrameAllShowsTheWholeModelAfterAFilmBackPanAndZoom)
{
    ASSERT_NO_FATAL_FAILURE(Start());
    Controller().slotMenuProjectNew();
    ASSERT_NO_FATAL_FAILURE(Isolate(400, 300));
    ASSERT_TRUE(Bridge().RequestAlterProjectionOffset(150, 100));
    ASSERT_TRUE(Bridge().RequestScaleProjectionOffset(3.0f));
    Ctrl().FitModelToView();
    const QRect box = PixelBox();
    EXPECT_TRUE(QRect(1, 1, 398, 298).contains(box)) << box.x() << "," << box.y() << " "
                                                     << box.width() << "x" << box.height();
    EXPECT_NEAR(box.center().x(), 200, 40);
    EXPECT_NEAR(box.center().y(), 150, 40);
}

// The light camera looks through the free camera's lens, and the free camera comes back with
// its lens, film-back pan and zoom.
TEST_F(RenderViewCameraTest, LightCamAndBackKeepTheFreeCamerasLens)
{
    ASSERT_NO_FATAL_FAILURE(Start());
    Controller().slotMenuProjectNew();
    ASSERT_NO_FATAL_FAILURE(Isolate(400, 300));
    ASSERT_TRUE(Bridge().RequestAlterProjectionOffset(-30, 20));
    ASSERT_TRUE(Bridge().RequestScaleProjectionOffset(1.5f));
    const QRect free = PixelBox();
    float before[21] = {};
    ASSERT_TRUE(Bridge().RequestGetCameraMatrix(before));

    ASSERT_TRUE(Glowvex().SwitchToCamera(-2));
    float light[21] = {};
    ASSERT_TRUE(Bridge().RequestGetCameraMatrix(light));
    for (int i = 16; i < 20; ++i)
        EXPECT_FLOAT_EQ(light[i], before[i]) << i;

    ASSERT_TRUE(Glowvex().SwitchToCamera(-1));
    float after[21] = {};
    ASSERT_TRUE(Bridge().RequestGetCameraMatrix(after));
    for (int i = 0; i < 21; ++i)
        EXPECT_NEAR(after[i], before[i], 1e-4f * std::max(1.0f, std::fabs(before[i]))) << i;
    const QRect back = PixelBox();
    EXPECT_NEAR(back.left(), free.left(), 1);
    EXPECT_NEAR(back.right(), free.right(), 1);
    EXPECT_NEAR(back.top(), free.top(), 1);
    EXPECT_NEAR(back.bottom(), free.bottom(), 1);
}
} // namespace
