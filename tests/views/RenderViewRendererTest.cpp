// The render view page over our real renderer: the default model, its progress and the
// paused overlay.
#include "RenderViewFakes.h"

#include "render/CRenditionController.h"
#include "scene/lightnode/CLiveRenderSettings.h"
#include "views/CRenderViewCtrl.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QProgressBar>
#include <QTest>

#include <memory>

namespace {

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
    QTRY_VERIFY_WITH_TIMEOUT(m_Functional.m_nModelsLoaded == 1, 60000);
    // The picture shows the lit model (not one flat colour) once sampling is complete.
    const auto colours = [this] {
        QSet<QRgb> seen;
        if (const QImage* image = m_pPage->GetSiteForGlowvexCtrl()->GetDisplayImage())
            for (int y = 0; y < image->height(); y += 4)
                for (int x = 0; x < image->width(); x += 4)
                    seen.insert(image->pixel(x, y));
        return seen.size();
    };
    QTRY_VERIFY_WITH_TIMEOUT(m_pPage->GetProgressBar()->value() == 100 && colours() > 10, 60000);
    EXPECT_EQ(m_pPage->GetSiteForGlowvexCtrl()->GetDisplayImage()->size(), QSize(160, 120));
}

TEST_F(RenderViewRendererTest, PausedViewWithAChangedSettingAsksForPlay)
{
    LoadDefaultModel();
    QTRY_VERIFY_WITH_TIMEOUT(m_Functional.m_nModelsLoaded == 1, 60000);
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

} // namespace
