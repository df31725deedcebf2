// The render view sees as the project's camera does: the model's box found from the renderer's
// picture against the model's vertices projected through the camera the project file holds
// (aperture and film back in inches, focal length in millimetres; a file with an aperture no film
// has in inches holds the renderer's millimetres, as this studio wrote them before, and is read
// into inches).
#include "ProjectFixture.h"

#include "glowvex/GlowvexTypes.h"
#include "hostlink/ZarimHostLinkTypes.h"
#include "kit/CSingleToggleButtonStrip.h"
#include "kit/CZarimComboBox.h"
#include "scene/lightnode/CLightNodeBase.h"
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
#include <tuple>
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
    // shows that picture.
    QImage SettledPicture()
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
        return shown;
    }

    // Whether a pixel differs from the background of the picture's corner.
    static bool IsModel(const QImage& picture, int x, int y)
    {
        const QColor background(picture.pixel(0, 0));
        const QColor c(picture.pixel(x, y));
        return std::abs(c.red() - background.red()) + std::abs(c.green() - background.green()) +
                   std::abs(c.blue() - background.blue()) > 24;
    }

    // The box of model pixels (rows from the top) of the settled picture.
    QRect PixelBox()
    {
        const QImage shown = SettledPicture();
        QRect box;
        for (int y = 0; y < shown.height(); ++y)
            for (int x = 0; x < shown.width(); ++x)
                if (IsModel(shown, x, y))
                    box |= QRect(x, y, 1, 1);
        return box;
    }

    // The boxes of model pixels of the settled picture, one for each run of columns that hold
    // model pixels, left to right, in widget pixels.
    std::vector<QRectF> PartBoxes()
    {
        const QImage shown = SettledPicture();
        std::vector<QRect> parts;
        bool inPart = false;
        for (int x = 0; x < shown.width(); ++x)
        {
            QRect column;
            for (int y = 0; y < shown.height(); ++y)
                if (IsModel(shown, x, y))
                    column |= QRect(x, y, 1, 1);
            if (column.isEmpty())
                inPart = false;
            else if (inPart)
                parts.back() |= column;
            else
            {
                parts.push_back(column);
                inPart = true;
            }
        }
        std::vector<QRectF> boxes;
        for (const QRect& part : parts)
            boxes.push_back(OnWidget(part));
        return boxes;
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

    // A press, moves to the points and a release, with the button and modifiers held; held runs
    // before the release.
    void Drag(const std::vector<QPoint>& points, Qt::MouseButton button = Qt::LeftButton,
              Qt::KeyboardModifiers modifiers = Qt::NoModifier,
              const std::function<void()>& held = {})
    {
        auto send = [&](QEvent::Type type, QPoint at, Qt::MouseButton which, Qt::MouseButtons held) {
            QMouseEvent event(type, at, Ctrl().mapToGlobal(at), which, held, modifiers);
            QCoreApplication::sendEvent(&Ctrl(), &event);
        };
        send(QEvent::MouseButtonPress, points.front(), button, button);
        for (size_t i = 1; i < points.size(); ++i)
            send(QEvent::MouseMove, points[i], Qt::NoButton, button);
        if (held)
            held();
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

    // Two cards facing the project's camera, each seen 34 x 34 pixels in a 400 x 300 picture
    // through the new project's lens: a near one 30 units ahead left of the middle and a far one
    // 60 units ahead right of it, with nothing between them.
    std::vector<Imath::V3f> LoadCards()
    {
        const Imath::M44f& m = Project().m_Camera.m_mMatrix;
        const Imath::V3f right(m[0][0], m[0][1], m[0][2]);
        const Imath::V3f up(m[1][0], m[1][1], m[1][2]);
        const Imath::V3f back(m[2][0], m[2][1], m[2][2]);
        std::vector<Imath::V3f> corners;
        const std::string path = FilePath("cards.obj");
        std::ofstream obj(path);
        for (const auto& [ahead, across, half] : {std::tuple{30.0f, -5.0f, 2.0f},
                                                  std::tuple{60.0f, 10.0f, 4.0f}})
        {
            const Imath::V3f centre = m.translation() - back * ahead + right * across;
            for (const Imath::V3f& c : {centre - right * half - up * half,
                                        centre + right * half - up * half,
                                        centre + right * half + up * half,
                                        centre - right * half + up * half})
            {
                obj << "v " << c.x << ' ' << c.y << ' ' << c.z << '\n';
                corners.push_back(c);
            }
        }
        obj << "f 1 2 3\nf 1 3 4\nf 5 6 7\nf 5 7 8\n";
        obj.close();
        EXPECT_TRUE(Glowvex().PerformBlockingModelLoad(path.c_str(), false, false));
        return corners;
    }

    // A camera pan of (60, 60) pixels, or (-60, -60) with back, pressed at the point: how far
    // the left and top edges of the part of the model under the point moved, in widget pixels,
    // along the pan. Both edges stay on the picture in the cases here.
    QPointF PanMoves(size_t part, QPointF at, bool back = false)
    {
        const std::vector<QRectF> before = PartBoxes();
        EXPECT_GT(before.size(), part);
        if (before.size() <= part)
            return QPointF();
        Project().m_nGlowvexViewOpMode = RVOMFreeCamPan;
        const QPoint press = at.toPoint();
        const int sign = back ? -1 : 1;
        Drag({press, press + QPoint(20, 20) * sign, press + QPoint(60, 60) * sign});
        const std::vector<QRectF> after = PartBoxes();
        EXPECT_EQ(after.size(), before.size());
        if (after.size() <= part)
            return QPointF();
        return QPointF(after[part].left() - before[part].left(),
                       after[part].top() - before[part].top()) * sign;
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

// Fit Model To View puts the model in the middle of the picture, seen from the new project's
// camera and from one turned aside: the model's vertices, projected by hand through the camera the
// fit left, reach as far left as right and as far up as down, all on the picture, and so do the
// model's pixels in the grab.
TEST_F(RenderViewCameraTest, FitModelToViewPutsTheModelInTheMiddle)
{
    ASSERT_NO_FATAL_FAILURE(Start());
    Controller().slotMenuProjectNew();
    ASSERT_NO_FATAL_FAILURE(Isolate(400, 300));
    FloatDock(900, 420);
    const std::vector<Imath::V3f> vertices = DefaultModel();
    ASSERT_FALSE(vertices.empty());
    for (const char* view : {"new project", "turned aside"})
    {
        if (std::string(view) == "turned aside")
        {
            Project().m_nGlowvexViewOpMode = RVOMFreeCamRotate;
            const QPoint centre = Ctrl().FittedImageRect().center();
            Drag({centre, centre + QPoint(30, 10), centre + QPoint(60, 25)});
        }
        Page()->slotFitModelButtonPressed();
        const QRect pixels = PixelBox();
        Ctrl().GetDisplayImage()->save(QDir::temp().filePath(
            QString("renderview-fit-%1.png").arg(QString(view).replace(' ', '-'))));
        const QRectF box = ProjectedBox(vertices, SavedCamera(), 400, 300);
        std::printf("%s: projected model (%.1f, %.1f)-(%.1f, %.1f), model pixels (%d, %d)-(%d, %d) "
                    "in 400 x 300\n",
                    view, box.left(), box.top(), box.right(), box.bottom(), pixels.left(),
                    pixels.top(), pixels.right() + 1, pixels.bottom() + 1);
        EXPECT_NEAR(box.center().x(), 200.0, 1.0) << view;
        EXPECT_NEAR(box.center().y(), 150.0, 1.0) << view;
        EXPECT_TRUE(QRectF(0, 0, 400, 300).contains(box)) << view;
        EXPECT_NEAR((pixels.left() + pixels.right() + 1) / 2.0, 200.0, 2.0) << view;
        EXPECT_NEAR((pixels.top() + pixels.bottom() + 1) / 2.0, 150.0, 2.0) << view;
    }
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

// A camera change made between drags is where the next drag starts: a pan out and back in one
// press (an Alt orbit in LightCam, which does not pan) leaves the changed picture. Where the free
// camera is seen, a save stores that camera and a 60 px pan pressed on the near card moves it
// 60 px on both axes.
class RenderViewCameraChangeTest;

struct CameraChangeCase
{
    const char* name;
    void (*change)(RenderViewCameraChangeTest&);
    bool seenThroughFreeCam; // the project's camera is the one seen
};

class RenderViewCameraChangeTest : public RenderViewCameraTest,
                                   public ::testing::WithParamInterface<CameraChangeCase>
{
public:
    using RenderViewCameraTest::Controller;
    using RenderViewCameraTest::Isolate;
    using RenderViewCameraTest::Page;
    using RenderViewCameraTest::Reopen;

    void SwitchCamera(int id)
    {
        const int index = Page()->GetCameraList()->findData(id);
        ASSERT_GE(index, 0);
        Page()->GetCameraList()->setCurrentIndex(index);
        Page()->slotCameraChanged(index);
    }

    void HostCamera(const char* name)
    {
        eDllReturn code = ZARIM_FAILED;
        std::string camera = name;
        Controller().slotZARIM_MSG_SELECT_SCENE_FILE_CAMERA(&code, &camera);
        ASSERT_EQ(code, ZARIM_OK) << name;
    }

    // A LightCam orbit that moves the current light, undone.
    void UndoLightCamOrbit()
    {
        Controller().slotMenuCreateNewSuperLight();
        ASSERT_NE(Controller().GetCurrentNode(), nullptr);
        SwitchCamera(-2);
        const QPoint centre = Ctrl().FittedImageRect().center();
        Drag({centre, centre + QPoint(20, 0), centre + QPoint(40, 0)}, Qt::LeftButton,
             Qt::AltModifier);
        Controller().slotMenuEditUndo();
    }
};

TEST_P(RenderViewCameraChangeTest, NextDragStartsFromTheChangedCamera)
{
    ASSERT_NO_FATAL_FAILURE(Start());
    Controller().slotMenuProjectNew();
    ASSERT_NO_FATAL_FAILURE(Isolate(400, 300));
    const std::vector<Imath::V3f> cards = LoadCards();
    ASSERT_NO_FATAL_FAILURE(Isolate(400, 300));
    FloatDock(900, 420);
    Project().m_nGlowvexViewOpMode = RVOMFreeCamPan;
    const QPoint centre = Ctrl().FittedImageRect().center();
    Drag({centre, centre + QPoint(-15, -10), centre + QPoint(-30, -20)});
    ASSERT_FALSE(PixelBox().isEmpty());

    ASSERT_NO_FATAL_FAILURE(GetParam().change(*this));
    const QImage changed = SettledPicture();
    const QRectF seen = OnWidget(PixelBox());
    Ctrl().GetDisplayImage()->save(
        QDir::temp().filePath(QString("renderview-change-%1.png").arg(GetParam().name)));

    const Qt::KeyboardModifiers alt =
        GetParam().seenThroughFreeCam ? Qt::NoModifier : Qt::AltModifier;
    Drag({centre, centre + QPoint(20, 0), centre + QPoint(40, 0), centre + QPoint(20, 0), centre},
         Qt::LeftButton, alt);
    const QRectF after = OnWidget(PixelBox());
    EXPECT_NEAR(after.left(), seen.left(), 1.5);
    EXPECT_NEAR(after.right(), seen.right(), 1.5);
    EXPECT_NEAR(after.top(), seen.top(), 1.5);
    EXPECT_NEAR(after.bottom(), seen.bottom(), 1.5);
    if (!GetParam().seenThroughFreeCam)
        return;
    ExpectSameBox(PixelBox(),
                  ProjectedBox(cards, SavedCamera(), changed.width(), changed.height()));

    const std::vector<QRectF> parts = PartBoxes();
    ASSERT_EQ(parts.size(), 2u);
    const QPointF moved = PanMoves(0, parts[0].center());
    std::printf("after %s: pointer moved (60, 60) px, near card moved (%.1f, %.1f) px, "
                "%.1f%% and %.1f%%\n",
                GetParam().name, moved.x(), moved.y(), moved.x() / 0.6, moved.y() / 0.6);
    EXPECT_NEAR(moved.x(), 60.0, 3.0);
    EXPECT_NEAR(moved.y(), 60.0, 3.0);
}

INSTANTIATE_TEST_SUITE_P(
    Changes, RenderViewCameraChangeTest,
    testing::Values(
        CameraChangeCase{"FitModelToView",
                         [](RenderViewCameraChangeTest& c) {
                             c.Page()->slotFitModelButtonPressed();
                         },
                         true},
        CameraChangeCase{"CameraSwitch",
                         [](RenderViewCameraChangeTest& c) {
                             c.Page()->slotFitModelButtonPressed();
                             c.SwitchCamera(-2);
                             c.SwitchCamera(-1);
                         },
                         true},
        CameraChangeCase{"HostCameraRequest",
                         [](RenderViewCameraChangeTest& c) {
                             c.Controller().slotMenuCreateNewSuperLight();
                             c.HostCamera("LightCam");
                         },
                         false},
        CameraChangeCase{"ProjectLoad",
                         [](RenderViewCameraChangeTest& c) {
                             c.Page()->slotFitModelButtonPressed();
                             c.Reopen([](QByteArray&) {});
                             c.Isolate(400, 300);
                         },
                         true},
        CameraChangeCase{"ImageSize",
                         [](RenderViewCameraChangeTest& c) {
                             c.Page()->slotFitModelButtonPressed();
                             c.Isolate(480, 300);
                         },
                         true},
        CameraChangeCase{"UndoOfALightCamDrag",
                         [](RenderViewCameraChangeTest& c) { c.UndoLightCamOrbit(); },
                         false}),
    [](const testing::TestParamInfo<CameraChangeCase>& info) {
        return std::string(info.param.name);
    });

// A pan pressed on the near card keeps it under the pointer, and one pressed on the far card
// keeps that under the pointer: each moves 60 px with a 60 px pan.
TEST_F(RenderViewCameraTest, PanKeepsWhatIsUnderThePointerUnderIt)
{
    ASSERT_NO_FATAL_FAILURE(Start());
    Controller().slotMenuProjectNew();
    ASSERT_NO_FATAL_FAILURE(Isolate(400, 300));
    LoadCards();
    ASSERT_NO_FATAL_FAILURE(Isolate(400, 300));
    FloatDock(900, 420);
    // The near card goes down and right, the far one up and left: they stay apart.
    for (size_t part : {0, 1})
    {
        const std::vector<QRectF> parts = PartBoxes();
        ASSERT_EQ(parts.size(), 2u);
        const QPointF moved = PanMoves(part, parts[part].center(), part == 1);
        std::printf("pressed on the %s card: pointer moved (60, 60) px, card moved (%.1f, %.1f) "
                    "px, %.1f%% and %.1f%%\n",
                    part == 0 ? "near" : "far", moved.x(), moved.y(), moved.x() / 0.6,
                    moved.y() / 0.6);
        EXPECT_NEAR(moved.x(), 60.0, 3.0) << part;
        EXPECT_NEAR(moved.y(), 60.0, 3.0) << part;
    }
}
// In LightCam the tools that move the camera move the light, which the camera then looks out
// of from as far away as before. A card through the middle of the scene, square to the light
// camera, is where the orbit pivots: after a 40 px orbit (40 x pi / 250 about the up axis) the
// light has moved and the picture is the card seen from the start camera turned so. The roll,
// which the light cannot take, cannot be chosen.
TEST_F(RenderViewCameraTest, LightCamOrbitMovesTheLightAndTheViewFollowsIt)
{
    ASSERT_NO_FATAL_FAILURE(Start());
    Controller().slotMenuProjectNew();
    ASSERT_NO_FATAL_FAILURE(Isolate(400, 300));
    Controller().slotMenuCreateNewSuperLight();
    CLightNodeBase* light = Controller().GetCurrentNode();
    ASSERT_NE(light, nullptr);
    FloatDock(900, 420);
    const auto choose = [this](int id) {
        const int index = Page()->GetCameraList()->findData(id);
        ASSERT_GE(index, 0);
        Page()->GetCameraList()->setCurrentIndex(index);
        Page()->slotCameraChanged(index);
    };
    ASSERT_NO_FATAL_FAILURE(choose(-2));
    float start[21] = {};
    ASSERT_TRUE(Bridge().RequestGetCameraMatrix(start));
    const Imath::V3f right(start[0], start[1], start[2]);
    const Imath::V3f upward(start[4], start[5], start[6]);
    const std::vector<Imath::V3f> card = {
        -right * 5.0f - upward * 5.0f, right * 5.0f - upward * 5.0f,
        right * 5.0f + upward * 5.0f, -right * 5.0f + upward * 5.0f};
    // Loaded through the free camera, which keeps its place.
    ASSERT_NO_FATAL_FAILURE(choose(-1));
    {
        const std::string path = FilePath("middle.obj");
        std::ofstream obj(path);
        for (const Imath::V3f& c : card)
            obj << "v " << c.x << ' ' << c.y << ' ' << c.z << '\n';
        obj << "f 1 2 3\nf 1 3 4\n";
        obj.close();
        ASSERT_TRUE(Glowvex().PerformBlockingModelLoad(path.c_str(), false, false));
    }
    ASSERT_NO_FATAL_FAILURE(Isolate(400, 300));
    ASSERT_NO_FATAL_FAILURE(choose(-2));
    float again[21] = {};
    ASSERT_TRUE(Bridge().RequestGetCameraMatrix(again));
    for (int i = 0; i < 16; ++i)
        ASSERT_NEAR(again[i], start[i], 1e-3f) << i;
    const QRect before = PixelBox();
    const float longitude = light->GetLongitude();

    CSingleToggleButtonStrip* tools = Page()->GetToolStrip();
    QTest::mouseClick(tools, Qt::LeftButton, Qt::NoModifier, QPoint(22 * 7 + 11, 11));
    EXPECT_EQ(Project().m_nGlowvexViewOpMode, uint32_t(RVOMLightPaintMove));
    QTest::mouseClick(tools, Qt::LeftButton, Qt::NoModifier, QPoint(22 * 5 + 11, 11));
    ASSERT_EQ(Project().m_nGlowvexViewOpMode, uint32_t(RVOMFreeCamRotate));

    const QPoint centre = Ctrl().FittedImageRect().center();
    Drag({centre, centre + QPoint(20, 0), centre + QPoint(40, 0)});
    // The light moved with the camera.
    const float turn = 40.0f * 3.14159265f / 250.0f;
    EXPECT_GT(std::fabs(light->GetLongitude() - longitude), 0.5f * turn);

    // The start camera turned about the up axis through the middle by the orbit, the way the
    // renderer's camera went.
    float end[21] = {};
    ASSERT_TRUE(Bridge().RequestGetCameraMatrix(end));
    const Imath::V3f up = Project().m_eGlowvexUpVector == eUpVector_Z ? Imath::V3f(0, 0, 1)
                                                                      : Imath::V3f(0, 1, 0);
    const Imath::V3f from(start[12], start[13], start[14]);
    const Imath::V3f to(end[12], end[13], end[14]);
    const float sign = from.cross(to).dot(up) < 0.0f ? -1.0f : 1.0f;
    Imath::M44f turned;
    turned.setAxisAngle(up, sign * turn);
    CProjectCamera expected = Project().m_Camera;
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            expected.m_mMatrix[r][c] = start[r * 4 + c];
    expected.m_mMatrix = expected.m_mMatrix * turned;
    const QRect after = PixelBox();
    Ctrl().GetDisplayImage()->save(QDir::temp().filePath("renderview-lightcam-orbit.png"));
    EXPECT_NE(after, before);
    ExpectSameBox(after, ProjectedBox(card, expected, 400, 300));
}

// The renderer's camera, 16 matrix values.
using Matrix = std::vector<float>;

struct LightCamGesture
{
    const char* name;
    eRenderViewOperationMode tool; // chosen with the tool strip; RVOMLightPaintMove for none
    Qt::MouseButton button;
    Qt::KeyboardModifiers modifiers;
    QPoint drag;                    // the drag's whole move
    enum eEffect { MovesLight, MovesView, NotOffered } effect;
};

class RenderViewLightCamTest : public RenderViewCameraTest,
                               public ::testing::WithParamInterface<LightCamGesture>
{
protected:
    Matrix Camera()
    {
        float details[21] = {};
        EXPECT_TRUE(Bridge().RequestGetCameraMatrix(details));
        return Matrix(details, details + 16);
    }

    static void ExpectSameCamera(const Matrix& seen, const Matrix& expected, const char* what)
    {
        for (size_t i = 0; i < 16; ++i)
            EXPECT_NEAR(seen[i], expected[i], 2e-3f * std::max(1.0f, std::fabs(expected[i])))
                << what << " " << i;
    }

    static void ExpectSameBox(const QRect& seen, const QRect& expected, const char* what)
    {
        EXPECT_NEAR(seen.left(), expected.left(), 1) << what;
        EXPECT_NEAR(seen.right(), expected.right(), 1) << what;
        EXPECT_NEAR(seen.top(), expected.top(), 1) << what;
        EXPECT_NEAR(seen.bottom(), expected.bottom(), 1) << what;
    }

    static float Distance(const Matrix& m) { return Imath::V3f(m[12], m[13], m[14]).length(); }

    // The gesture from the picture's middle; the camera the picture showed before the release.
    Matrix Gesture(int sign = 1)
    {
        const LightCamGesture& g = GetParam();
        const QPoint centre = Ctrl().FittedImageRect().center();
        Matrix dragged;
        Drag({centre, centre + g.drag * sign / 2, centre + g.drag * sign}, g.button, g.modifiers,
             [&] { dragged = Camera(); });
        return dragged;
    }

    void SavePicture(const char* step)
    {
        Ctrl().GetDisplayImage()->save(QDir::temp().filePath(
            QString("renderview-lightcam-%1-%2.png").arg(GetParam().name, step)));
    }
};

// In LightCam a gesture the render view offers shows its change as it goes and keeps it on
// release; an orbit moves the light and one Undo puts back the light and the picture (Redo the
// orbit's); a dolly changes only the view and makes no undo step (Undo takes back the orbit
// before it); a pan or a roll, which the camera looking out of the light could not keep, is not
// offered. The drag after the Undo starts from the picture the Undo left.
TEST_P(RenderViewLightCamTest, GestureUndoAndTheDragAfter)
{
    const LightCamGesture& g = GetParam();
    ASSERT_NO_FATAL_FAILURE(Start());
    Controller().slotMenuProjectNew();
    ASSERT_NO_FATAL_FAILURE(Isolate(400, 300));
    FloatDock(900, 420);
    Controller().slotMenuCreateNewSuperLight();
    CLightNodeBase* light = Controller().GetCurrentNode();
    ASSERT_NE(light, nullptr);
    const int index = Page()->GetCameraList()->findData(-2);
    ASSERT_GE(index, 0);
    Page()->GetCameraList()->setCurrentIndex(index);
    Page()->slotCameraChanged(index);
    const Matrix first = Camera();
    const float firstLongitude = light->GetLongitude();
    const float firstLatitude = light->GetLatitude();

    // An orbit before: the undo step a gesture that makes none leaves to Undo.
    const QPoint centre = Ctrl().FittedImageRect().center();
    Drag({centre, centre + QPoint(-15, 0), centre + QPoint(-30, 0)}, Qt::LeftButton,
         Qt::AltModifier);
    const Matrix before = Camera();
    const QRect beforeBox = PixelBox();
    ASSERT_FALSE(beforeBox.isEmpty());
    SavePicture("before");
    const float longitude = light->GetLongitude();
    const float latitude = light->GetLatitude();
    ASSERT_GT(std::fabs(longitude - firstLongitude), 0.1f);

    if (g.tool != RVOMLightPaintMove)
    {
        QTest::mouseClick(Page()->GetToolStrip(), Qt::LeftButton, Qt::NoModifier,
                          QPoint(22 * int(g.tool) + 11, 11));
        ASSERT_EQ(Project().m_nGlowvexViewOpMode, g.effect == LightCamGesture::NotOffered
                                                      ? uint32_t(RVOMLightPaintMove)
                                                      : uint32_t(g.tool))
            << "the tool is offered exactly when the gesture is";
    }
    // The gesture's own mode, also where its tool is off (a project file may hold it).
    Project().m_nGlowvexViewOpMode = g.tool;

    const Matrix dragged = Gesture();
    const Matrix moved = Camera();
    const float movedLongitude = light->GetLongitude();
    const QRect movedBox = PixelBox();
    SavePicture("moved");
    if (g.effect == LightCamGesture::NotOffered)
    {
        ExpectSameCamera(dragged, before, "while dragged");
        ExpectSameCamera(moved, before, "released");
        ExpectSameBox(movedBox, beforeBox, "released");
        EXPECT_FLOAT_EQ(light->GetLongitude(), longitude);
        EXPECT_FLOAT_EQ(light->GetLatitude(), latitude);
    }
    else
    {
        // Shown while dragged and kept on release.
        EXPECT_GT(std::fabs(dragged[12] - before[12]) + std::fabs(dragged[13] - before[13]) +
                      std::fabs(dragged[14] - before[14]),
                  0.1f);
        ExpectSameCamera(moved, dragged, "released against dragged");
        EXPECT_NE(movedBox, beforeBox);
        if (g.effect == LightCamGesture::MovesLight)
        {
            EXPECT_GT(std::fabs(light->GetLongitude() - longitude), 0.1f);
            EXPECT_NEAR(Distance(moved), Distance(before), 1e-3f * Distance(before));
        }
        else
        {
            EXPECT_FLOAT_EQ(light->GetLongitude(), longitude);
            EXPECT_FLOAT_EQ(light->GetLatitude(), latitude);
            EXPECT_GT(std::fabs(Distance(moved) - Distance(before)), 0.05f * Distance(before));
        }
    }

    Controller().slotMenuEditUndo();
    const Matrix undone = Camera();
    SavePicture("undone");
    if (g.effect == LightCamGesture::MovesLight)
    {
        // The light and the picture as before the gesture.
        EXPECT_NEAR(light->GetLongitude(), longitude, 1e-4f);
        EXPECT_NEAR(light->GetLatitude(), latitude, 1e-4f);
        ExpectSameCamera(undone, before, "undone");
        ExpectSameBox(PixelBox(), beforeBox, "undone");
        // Redo puts the orbit back, light and picture.
        Controller().slotMenuEditRedo();
        EXPECT_NEAR(light->GetLongitude(), movedLongitude, 1e-4f);
        ExpectSameCamera(Camera(), moved, "redone");
        Controller().slotMenuEditUndo();
        ExpectSameCamera(Camera(), before, "undone again");
    }
    else
    {
        // The orbit before was undone: the light and the view's direction as at first, the view
        // as far away as the gesture left it.
        EXPECT_NEAR(light->GetLongitude(), firstLongitude, 1e-4f);
        EXPECT_NEAR(light->GetLatitude(), firstLatitude, 1e-4f);
        Matrix expected = first;
        const float scale = Distance(moved) / Distance(first);
        for (int i = 12; i < 15; ++i)
            expected[size_t(i)] *= scale;
        ExpectSameCamera(undone, expected, "undone");
    }
    const QRect undoneBox = PixelBox();

    // The drag after: the same orbit again from the undone picture ends where the first did; a
    // dolly back ends as far away as at first.
    const int sign = g.effect == LightCamGesture::MovesView ? -1 : 1;
    const Matrix again = Gesture(sign);
    SavePicture("again");
    if (g.effect == LightCamGesture::MovesLight)
    {
        ExpectSameCamera(Camera(), moved, "orbit again");
        ExpectSameBox(PixelBox(), movedBox, "orbit again");
    }
    else if (g.effect == LightCamGesture::MovesView)
    {
        ExpectSameCamera(Camera(), first, "dollied back");
    }
    else
    {
        ExpectSameCamera(again, undone, "not offered again");
        ExpectSameBox(PixelBox(), undoneBox, "not offered again");
    }
}

INSTANTIATE_TEST_SUITE_P(
    Gestures, RenderViewLightCamTest,
    testing::Values(
        LightCamGesture{"AltOrbit", RVOMLightPaintMove, Qt::LeftButton, Qt::AltModifier,
                        QPoint(40, 20), LightCamGesture::MovesLight},
        LightCamGesture{"OrbitTool", RVOMFreeCamRotate, Qt::LeftButton, Qt::NoModifier,
                        QPoint(40, 20), LightCamGesture::MovesLight},
        LightCamGesture{"AltDolly", RVOMLightPaintMove, Qt::RightButton, Qt::AltModifier,
                        QPoint(0, -20), LightCamGesture::MovesView},
        LightCamGesture{"DollyTool", RVOMFreeCamDolly, Qt::LeftButton, Qt::NoModifier,
                        QPoint(0, 20), LightCamGesture::MovesView},
        LightCamGesture{"AltPan", RVOMLightPaintMove, Qt::MiddleButton, Qt::AltModifier,
                        QPoint(60, 0), LightCamGesture::NotOffered},
        LightCamGesture{"PanTool", RVOMFreeCamPan, Qt::LeftButton, Qt::NoModifier,
                        QPoint(60, 0), LightCamGesture::NotOffered},
        LightCamGesture{"TiltTool", RVOMFreeCamTilt, Qt::LeftButton, Qt::NoModifier,
                        QPoint(60, 0), LightCamGesture::NotOffered}),
    [](const testing::TestParamInfo<LightCamGesture>& info) {
        return std::string(info.param.name);
    });
} // namespace
