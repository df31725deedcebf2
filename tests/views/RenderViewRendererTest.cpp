// The render view page over our real renderer: the default model, its progress and the
// paused overlay.
#include "RenderViewFakes.h"

#include "render/CRenditionController.h"
#include "scene/lightnode/CLightPaintController.h"
#include "scene/lightnode/CLiveRenderSettings.h"
#include "views/CRenderViewCtrl.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QProgressBar>
#include <QTest>

#include <memory>

namespace {

// The widget point over the centre of the display image's pixel.
QPoint WidgetPointOf(const CRenderViewCtrl& ctrl, int x, int y)
{
    const QRect picture = ctrl.FittedImageRect();
    const double scale =
        static_cast<double>(picture.width()) / ctrl.GetDisplayImage()->width();
    return QPoint(picture.x() + static_cast<int>((x + 0.5) * scale),
                  picture.y() + static_cast<int>((y + 0.5) * scale));
}

// The page, the render controller and the renderer as the application builds them; the
// windows fake stands for the application controller's forwarding.
class RenderViewRendererTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        OCIO_NAMESPACE::SetCurrentConfig(
            OCIO_NAMESPACE::Config::CreateFromFile(RENDERVIEW_TEST_OCIO_CONFIG));
        Project().m_nGlowvexMaxPasses = 8;
        Project().m_nRenderViewWidth = 160;
        Project().m_nRenderViewHeight = 120;
        // The view takes the project's lens: one that shows the whole model, sky around it.
        Project().m_Camera.m_fAperture = 36.0f / 25.4f;
        Project().m_Camera.m_fFocalLength = 50.0f;
        Project().m_Camera.m_fAspect = 160.0f / 120.0f;
        ASSERT_TRUE(m_Controller.Startup());
        m_pPage = std::make_unique<CRenderView>(nullptr, m_Controller, m_Controller, m_Rendition,
                                                m_Controller, m_Controller, Project(),
                                                m_Project.m_Controller);
        m_Windows.m_pPage = m_pPage.get();
        ASSERT_TRUE(m_Rendition.Startup(m_pPage->GetSiteForGlowvexCtrl(), m_Controller));
        ASSERT_TRUE(m_pPage->Startup());
        ASSERT_TRUE(m_Controller.StartupGlowvex());
        m_pPage->resize(400, 300);
        m_pPage->show();
    }
    void TearDown() override
    {
        m_Controller.Shutdown();
        m_Windows.m_pPage = nullptr;
        m_pPage.reset();
    }
    RUZOrAvaruziVazoridu& Project() { return m_Project.m_Project; }

    // Loads the default model under a uniform sky (grey unless given) and lets sampling run.
    void LoadDefaultModel(const CCacheColour& colour = CCacheColour{0.8f, 0.8f, 0.8f, 1.0f})
    {
        CLiveRenderSettings sky(false, 32, true, &Project(), false);
        {
            const std::lock_guard<std::recursive_mutex> lock(sky.GetMutex());
            CCacheColour* pixels = sky.GetImage();
            for (int i = 0; i < sky.GetWidth() * sky.GetHeight(); ++i)
                pixels[i] = colour;
        }
        ASSERT_TRUE(m_Controller.UpdateGlowvexDirect(sky));
        ASSERT_TRUE(m_Controller.PerformBlockingModelLoad(RENDERVIEW_TEST_MODEL, false, false));
        m_Controller.ViewBeingHidden(false);
    }

    CTestProject m_Project;
    CRenderViewWindows m_Windows;
    CRenderViewFunctional m_Functional;
    CFakeGlobalData m_GlobalData;
    CRenditionController m_Rendition;
    CGlowvexController m_Controller{m_GlobalData, m_Rendition, m_Windows, m_Functional,
                                    m_Project.m_Project};
    std::unique_ptr<CRenderView> m_pPage;
};

TEST_F(RenderViewRendererTest, DefaultModelReachesFullProgressAndIsShown)
{
    LoadDefaultModel();
    ASSERT_TRUE(QTest::qWaitFor([this] { return m_Functional.m_nModelsLoaded == 1; }, 60000));
    // The picture shows the lit model (not one flat colour) once sampling is complete.
    const auto colours = [this] {
        QSet<QRgb> seen;
        if (const QImage* image = m_pPage->GetSiteForGlowvexCtrl()->GetDisplayImage())
            for (int y = 0; y < image->height(); y += 4)
                for (int x = 0; x < image->width(); x += 4)
                    seen.insert(image->pixel(x, y));
        return seen.size();
    };
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return m_pPage->GetProgressBar()->value() == 100 && colours() > 10; }, 60000));
    EXPECT_EQ(m_pPage->GetSiteForGlowvexCtrl()->GetDisplayImage()->size(), QSize(160, 120));
}

TEST_F(RenderViewRendererTest, PausedViewWithAChangedSettingAsksForPlay)
{
    LoadDefaultModel();
    ASSERT_TRUE(QTest::qWaitFor([this] { return m_Functional.m_nModelsLoaded == 1; }, 60000));
    m_Controller.PauseSampling(true);
    Project().m_fGlowvexFresnel0Degrees = 0.6f;
    m_Controller.GlowvexSettingsHaveChanged(true);
    CRenderViewCtrl& ctrl = *m_pPage->GetSiteForGlowvexCtrl();
    ASSERT_TRUE(ctrl.IsShowingPausedOverlay());
    const QImage grab = ctrl.grab().toImage().convertToFormat(QImage::Format_RGB32);
    const QString saved = QDir::temp().filePath("renderview-press-play.png");
    grab.save(saved);
    // "Press Play" in orange across the middle of the picture.
    int orange = 0;
    for (int y = grab.height() / 2 - 30; y < grab.height() / 2 + 30; ++y)
        for (int x = 0; x < grab.width(); ++x)
            orange += QColor(grab.pixel(x, y)) == QColor(255, 128, 0);
    EXPECT_GT(orange, 40) << "grab saved as " << saved.toStdString();

    m_Controller.PauseSampling(false);
    EXPECT_FALSE(ctrl.IsShowingPausedOverlay());
}

TEST_F(RenderViewRendererTest, BackgroundModesShowTheSolidColourOrTheMap)
{
    // A green map and a red solid colour; the top-left corner is sky, away from the model.
    LoadDefaultModel(CCacheColour{0.05f, 0.6f, 0.05f, 1.0f});
    ASSERT_TRUE(QTest::qWaitFor([this] { return m_Functional.m_nModelsLoaded == 1; }, 60000));
    Project().m_nGlowvexSolidBgColour = 0xFFFF0000u;
    const auto corner = [this] {
        const QImage* image = m_pPage->GetSiteForGlowvexCtrl()->GetDisplayImage();
        return image ? QColor(image->pixel(2, 2)) : QColor();
    };
    const struct
    {
        uint32_t mode;
        bool green;
    } cases[] = {{1, false}, {0, true}, {1, false}}; // each a change from the one before
    for (const auto& c : cases) {
        Project().m_nGlowvexBackgroundMode = c.mode;
        m_Controller.UpdateGlowvexFromProject(true);
        EXPECT_TRUE(QTest::qWaitFor(
            [&] {
                const QColor shown = corner();
                return c.green ? shown.green() > 3 * shown.red()
                               : shown.red() > 3 * shown.green();
            },
            30000))
            << "mode " << c.mode << " shows " << corner().name().toStdString();
    }
}

TEST_F(RenderViewRendererTest, LightPaintTracesThePixelUnderThePointer)
{
    // The model in grey on a red background without a floor: every pixel is model or not.
    Project().m_bGlowvexShowFloorPlane = false;
    Project().m_nGlowvexBackgroundMode = 1;
    Project().m_nGlowvexSolidBgColour = 0xFFFF0000u;
    LoadDefaultModel();
    ASSERT_TRUE(QTest::qWaitFor([this] { return m_Functional.m_nModelsLoaded == 1; }, 60000));
    m_Controller.UpdateGlowvexFromProject(true);
    CRenderViewCtrl& ctrl = *m_pPage->GetSiteForGlowvexCtrl();
    const auto background = [&ctrl](int x, int y) {
        const QColor c(ctrl.GetDisplayImage()->pixel(x, y));
        return c.red() > 100 && c.green() < 30 && c.blue() < 30;
    };
    // The model load reframes the camera: wait for a complete picture that stays.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            const QImage shown = *ctrl.GetDisplayImage();
            QTest::qWait(500);
            return m_pPage->GetProgressBar()->value() == 100 && background(2, 2) &&
                   shown == *ctrl.GetDisplayImage();
        },
        60000));

    // A model pixel whose vertical mirror shows the background, both inside their regions.
    const int w = ctrl.GetDisplayImage()->width();
    const int h = ctrl.GetDisplayImage()->height();
    const auto region = [&](int x, int y, bool model) {
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx)
                if (background(x + dx, y + dy) == model)
                    return false;
        return true;
    };
    QPoint onModel(-1, -1);
    for (int y = 1; y < h - 1 && onModel.x() < 0; ++y)
        for (int x = 1; x < w - 1 && onModel.x() < 0; ++x)
            if (region(x, y, true) && region(x, h - 1 - y, false))
                onModel = QPoint(x, y);
    ASSERT_GE(onModel.x(), 0) << "the default model looks the same mirrored";
    const QPoint mirror(onModel.x(), h - 1 - onModel.y());

    // Illumination light paint lands only where the ray hits the model.
    Project().m_nGlowvexViewOpMode = RVOMLightPaintSelect;
    Project().m_eGlowvexLightPaintMode = eLPM_Illumination;
    CLightPaintController paint(m_Rendition, Project());
    const struct
    {
        QPoint pixel;
        bool model;
    } cases[] = {{onModel, true}, {mirror, false}};
    for (const auto& c : cases) {
        m_Functional.m_vecEvents.clear();
        QTest::mouseClick(&ctrl, Qt::LeftButton, Qt::NoModifier,
                          WidgetPointOf(ctrl, c.pixel.x(), c.pixel.y()));
        ASSERT_EQ(m_Functional.m_vecEvents.size(), 1u);
        const CLightPaintMouseEvent& press = m_Functional.m_vecEvents[0];
        EXPECT_EQ(press.m_nTraceX, static_cast<uint32_t>(c.pixel.x()));
        EXPECT_EQ(press.m_nTraceY, static_cast<uint32_t>(h - 1 - c.pixel.y()));
        float theta = 0.0f;
        float phi = 0.0f;
        EXPECT_EQ(paint.GetCanvasThetaPhiValues(press, theta, phi), c.model)
            << "pixel " << c.pixel.x() << ", " << c.pixel.y();
    }
}

} // namespace
