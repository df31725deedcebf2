// The production render through the real controller, its render managers and writers: the map,
// its cards, the snapshot and the project copy, the settings it renders with, its failures and
// what may happen while it waits.
#include "RenderControllerFixture.h"

#include "render/CGlowvexController.h"
#include "render/CRenderJob.h"
#include "views/CRenderView.h"

#include <OpenImageIO/imageio.h>

#include <QCoreApplication>
#include <QDir>
#include <QDockWidget>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProgressDialog>
#include <QTest>
#include <QThread>

#include <functional>

namespace
{
// The size of an image file as OpenImageIO reads it; 0 x 0 when it does not open.
std::pair<int, int> ImageSize(const std::string& path)
{
    auto in = OIIO::ImageInput::open(path);
    if (!in)
        return {0, 0};
    return {in->spec().width, in->spec().height};
}

bool Exists(const std::string& path)
{
    return QFileInfo::exists(QString::fromStdString(path));
}

class ProductionRenderTest : public RenderControllerTest
{
public:
    void SetUp() override
    {
        RenderControllerTest::SetUp();
        ASSERT_TRUE(QDir().mkpath(QString::fromStdString(Path("maps"))));
        m_pController->SetProductionRenderDialog(&m_dialog);
        CProductionRenderChoices& answer = m_dialog.m_Answer;
        answer.m_strFile = MapPath();
        answer.m_nSizeId = 5;
        answer.m_nCustomWidth = 64;
        answer.m_nRenderWidth = 64;
        answer.m_bFastRender = true;
        answer.m_nFileType = 0;
        answer.m_nFileFormatOption = 1;
        answer.m_nCardExportResolution = 16;
        QObject::connect(m_pController.get(), &CMainUI::signalZARIM_NOTIF_ENVMAP_UPDATE,
                         [this](const std::string& path) { m_vMaps.push_back(path); });
        QObject::connect(m_pController.get(),
                         &CMainUI::signalZARIM_NOTIF_LIGHT_PRODUCTION_RENDER_UPDATE,
                         [this](const std::string& first, const std::string& second,
                                eZARIMLightImageDataFormat, unsigned id) {
                             m_vCards.push_back({first, second, id});
                         });
    }

    std::string MapPath() const { return Path("maps/sky.exr"); }

    // The project's stored export settings: a repeat render of 64 pixels to the map path.
    void StoreSettings(unsigned sizeId, bool rendered)
    {
        RUZOrAvaruziVazoridu& project = Project();
        std::snprintf(project.m_szFile, sizeof project.m_szFile, "%s", MapPath().c_str());
        project.m_nSizeID = sizeId;
        project.m_nCustomWidth = 64;
        project.m_nTypeID = 0;
        project.m_bQuickRender = false;
        project.m_nExportFileFormatOptions = 1;
        project.m_nCardExportResolution = 16;
        project.m_bCanQuickRender = rendered;
    }

    // Our renderer shows its first pass in the render view.
    void StartRenderView()
    {
        ASSERT_TRUE(m_pController->StartupGlowvex());
        m_pController->GetGlowvexController()->ViewBeingHidden(false);
        const auto shown = [this] {
            auto* view = m_pController->GetDock("Render View")->findChild<CRenderView*>();
            CCacheColour* data = nullptr;
            int width = 0;
            int height = 0;
            if (!view || !view->GetTransformedRenderViewData(&data, width, height))
                return false;
            delete[] data;
            return true;
        };
        QTRY_VERIFY_WITH_TIMEOUT(shown(), 60000);
    }

    bool RawFolderIsEmpty() const
    {
        return QDir(QString::fromStdString(RawFolder())).entryList(QDir::Files).isEmpty();
    }

    struct CCardUpdate
    {
        std::string m_strFirst;
        std::string m_strSecond;
        unsigned m_nId;
    };

    CScriptedRenderDialog m_dialog;
    CErrorBoxCloser m_errors;
    std::vector<std::string> m_vMaps;
    std::vector<CCardUpdate> m_vCards;
};

TEST_F(ProductionRenderTest, WritesTheMapItsCardsTheSnapshotAndTheProjectCopy)
{
    AddLight(3);
    AddLight(4, true);
    m_dialog.m_Answer.m_bRenderViewSnapshot = true;
    m_dialog.m_Answer.m_strRenderViewSubFolder = "snapshots";
    m_dialog.m_Answer.m_bProjectFile = true;
    StartRenderView();
    std::string rendered;
    ASSERT_TRUE(m_pController->Render(false, rendered));

    EXPECT_EQ(m_dialog.m_nRuns, 1);
    EXPECT_EQ(rendered, MapPath());
    EXPECT_EQ(ImageSize(MapPath()), std::make_pair(64, 32));
    EXPECT_EQ(m_vMaps, std::vector<std::string>{MapPath()});
    ASSERT_EQ(m_vCards.size(), 1u);
    EXPECT_EQ(m_vCards[0].m_nId, 4u);
    EXPECT_EQ(m_vCards[0].m_strFirst, Path("maps/sky-4.exr"));
    EXPECT_TRUE(m_vCards[0].m_strSecond.empty());
    EXPECT_EQ(ImageSize(Path("maps/sky-4.exr")), std::make_pair(16, 16));
    // The render view's picture at the project's render size.
    EXPECT_EQ(ImageSize(Path("maps/snapshots/sky-RenderView.png")),
              std::make_pair(Project().m_nRenderViewWidth, Project().m_nRenderViewHeight));
    EXPECT_GT(QFileInfo(QString::fromStdString(Path("maps/sky.Qmb"))).size(), 0);
    EXPECT_TRUE(RawFolderIsEmpty());
    EXPECT_TRUE(m_errors.m_vMessages.empty());
    EXPECT_EQ(m_pController->GetProductionProgressDialog(), nullptr);
    EXPECT_FALSE(m_pController->IsProductionRenderRunning());

    // The choices are the project's now, and it may be rendered again without the dialog.
    const RUZOrAvaruziVazoridu& project = Project();
    EXPECT_STREQ(project.m_szFile, MapPath().c_str());
    EXPECT_EQ(project.m_nCustomWidth, 64u);
    EXPECT_FALSE(project.m_bQuickRender);
    EXPECT_EQ(project.m_nCardExportResolution, 16u);
    EXPECT_TRUE(project.m_bCanQuickRender);

    ASSERT_TRUE(QFile::remove(QString::fromStdString(MapPath())));
    EXPECT_TRUE(m_pController->Render(true));
    EXPECT_EQ(m_dialog.m_nRuns, 1);
    EXPECT_EQ(ImageSize(MapPath()), std::make_pair(64, 32));
}

TEST_F(ProductionRenderTest, RadianceMapOfTheChosenWidth)
{
    AddLight(3);
    m_dialog.m_Answer.m_strFile = Path("maps/sky.hdr");
    m_dialog.m_Answer.m_nFileType = 1;
    m_dialog.m_Answer.m_nRenderWidth = 48;
    ASSERT_TRUE(m_pController->Render(false));
    EXPECT_EQ(ImageSize(Path("maps/sky.hdr")), std::make_pair(48, 24));
    EXPECT_TRUE(RawFolderIsEmpty());
}

TEST_F(ProductionRenderTest, RefusedMapJobEndsTheRenderWithItsFailure)
{
    AddLight(3);
    // One pixel wide rounds down to an empty map, which the manager refuses.
    m_dialog.m_Answer.m_nRenderWidth = 1;
    std::string rendered = "before";
    EXPECT_FALSE(m_pController->Render(false, rendered));
    EXPECT_EQ(rendered, "before");
    ASSERT_EQ(m_errors.m_vMessages.size(), 1u);
    EXPECT_NE(m_errors.m_vMessages[0].find("Failed to write file"), std::string::npos);
    EXPECT_EQ(m_errors.m_vMessages[0].find("connected host"), std::string::npos);
    EXPECT_TRUE(m_vMaps.empty());
    EXPECT_FALSE(Exists(MapPath()));
    EXPECT_FALSE(Project().m_bCanQuickRender);
    EXPECT_EQ(m_pController->GetProductionProgressDialog(), nullptr);
    EXPECT_FALSE(m_pController->IsProductionRenderRunning());
}

TEST_F(ProductionRenderTest, NeverWritesOverAnImageTheProjectUses)
{
    CLNSuperLight* light = AddLight(3);
    QFile image(QString::fromStdString(MapPath()));
    ASSERT_TRUE(image.open(QIODevice::WriteOnly));
    image.write("texture");
    image.close();
    light->m_eMasterShader = eST_Image;
    light->m_MasterImageData.m_TextureName = OIIO::ustring(Path("maps/../maps/./sky.exr"));
    EXPECT_FALSE(m_pController->Render(false));
    ASSERT_EQ(m_errors.m_vMessages.size(), 1u);
    EXPECT_NE(m_errors.m_vMessages[0].find("overwrite"), std::string::npos);
    ASSERT_TRUE(image.open(QIODevice::ReadOnly));
    EXPECT_EQ(image.readAll(), QByteArray("texture"));
    EXPECT_FALSE(Project().m_bCanQuickRender);
}

TEST_F(ProductionRenderTest, NothingIsRenderedWithoutAnOutputFile)
{
    AddLight(3);
    m_dialog.m_Answer.m_strFile.clear();
    EXPECT_FALSE(m_pController->Render(false));
    EXPECT_TRUE(m_errors.m_vMessages.empty());
    EXPECT_TRUE(RawFolderIsEmpty());
}

TEST_F(ProductionRenderTest, DialogClosedWithoutRenderingRendersNothing)
{
    using Dialog = IProductionRenderDialog;
    for (auto outcome : {Dialog::ePRD_Failed, Dialog::ePRD_Rejected, Dialog::ePRD_Accepted})
    {
        m_dialog.m_eOutcome = outcome;
        EXPECT_FALSE(m_pController->Render(false));
    }
    EXPECT_EQ(m_dialog.m_nRuns, 3);
    EXPECT_FALSE(Exists(MapPath()));
    EXPECT_TRUE(m_errors.m_vMessages.empty());
}

// How the width is settled: from the stored settings, or the dialog when they do not serve.
struct CWidthCase
{
    const char* m_szName;
    const char* m_szHostSizes; // "custom_export_presets"; null when the host set none
    unsigned m_nSizeId;
    bool m_bRendered;          // "canquickrender"
    bool m_bRepeat;
    bool m_bDialog;
    int m_nDialogRuns;
    int m_nWidth;              // 0: nothing rendered
};

class ProductionWidthTest : public ProductionRenderTest,
                            public ::testing::WithParamInterface<CWidthCase>
{
};

TEST_P(ProductionWidthTest, SettlesTheWidth)
{
    const CWidthCase& c = GetParam();
    if (c.m_szHostSizes)
        CLiveSettings::sm_cSettings.RegisterSettingValue("custom_export_presets", c.m_szHostSizes);
    AddLight(3);
    StoreSettings(c.m_nSizeId, c.m_bRendered);
    m_dialog.m_eOutcome = IProductionRenderDialog::ePRD_Rejected;
    if (!c.m_bDialog)
        m_pController->SetProductionRenderDialog(nullptr);
    EXPECT_EQ(m_pController->Render(c.m_bRepeat), c.m_nWidth != 0);
    EXPECT_EQ(m_dialog.m_nRuns, c.m_nDialogRuns);
    EXPECT_EQ(ImageSize(MapPath()), std::make_pair(c.m_nWidth, c.m_nWidth / 2));
}

const CWidthCase kWidths[] = {
    {"CustomWidthOnRepeat", nullptr, 5, true, true, true, 0, 64},
    {"HostSizeByIndex", "32,48", 1, true, true, true, 0, 48},
    {"IndexBeyondTheHostSizesAsksTheDialog", "32,48", 3, true, true, true, 1, 0},
    {"NeverRenderedAsksTheDialog", nullptr, 5, false, true, true, 1, 0},
    {"FirstRenderAsksTheDialog", nullptr, 5, true, false, true, 1, 0},
    {"WithoutADialogTheStoredSettings", nullptr, 5, false, false, false, 0, 64},
    {"WithoutADialogAnIndexBeyondTheSizesRendersNothing", "32,48", 2, true, true, false, 0, 0},
};

INSTANTIATE_TEST_SUITE_P(Widths, ProductionWidthTest, ::testing::ValuesIn(kWidths),
                         [](const ::testing::TestParamInfo<CWidthCase>& info) {
                             return std::string(info.param.m_szName);
                         });

TEST(ProductionExportSizesTest, BuiltInSizesOrUpToFiveOfTheHost)
{
    std::vector<int> sizes;
    CMainUI::GetDefaultExportSizes(sizes);
    EXPECT_EQ(sizes, (std::vector<int>{1500, 3000, 5000, 10000, 15000}));
    CLiveSettings::sm_cSettings.RegisterSettingValue("custom_export_presets",
                                                     "512,1024,2048,4096,8192,16384");
    CMainUI::GetDefaultExportSizes(sizes);
    EXPECT_EQ(sizes, (std::vector<int>{512, 1024, 2048, 4096, 8192}));
    CLiveSettings::sm_cSettings.RegisterSettingValue("custom_export_presets", "wide, 0,-4, 700");
    CMainUI::GetDefaultExportSizes(sizes);
    EXPECT_EQ(sizes, (std::vector<int>{700}));
    CLiveSettings::sm_cSettings.UnregisterSettingValue("custom_export_presets", "");
}

TEST_F(ProductionRenderTest, HostRequestsWaitForTheGui)
{
    for (int request = 0; request < 3; ++request)
    {
        eDllReturn result = ZARIM_CRITICAL_INTERNAL_ERR;
        std::string text;
        if (request == 0)
            m_pController->slotZARIM_MSG_FORCE_RENDER(&result);
        else if (request == 1)
            m_pController->slotZARIM_MSG_SHOW_RENDER_DIALOG(&result, &text);
        else
            m_pController->slotZARIM_MSG_LOAD_SCENE_FILE(&result, &text, false);
        EXPECT_EQ(result, ZARIM_CANNOT_DO_FUNCTION_NOW) << request;
    }
    m_pController->slotZARIM_MSG_FORCE_RENDER(nullptr);
    EXPECT_EQ(m_dialog.m_nRuns, 0);
}

// With the GUI started: what the host hears of failed renders, and what reaches the
// controller while the card stage waits in its nested event loop.
TEST_F(ProductionRenderTest, HostRequestsAndTimersDuringTheCardStage)
{
    ASSERT_TRUE(m_pController->StartupGui());
    AddLight(11, true);
    AddLight(12, true);
    AddLight(13);

    eDllReturn result = ZARIM_CRITICAL_INTERNAL_ERR;
    std::string hostFile = "unchanged";
    m_dialog.m_eOutcome = IProductionRenderDialog::ePRD_Rejected;
    m_pController->slotZARIM_MSG_SHOW_RENDER_DIALOG(&result, &hostFile);
    EXPECT_EQ(result, ZARIM_FAILED);
    EXPECT_EQ(hostFile, "unchanged");
    StoreSettings(5, true);
    Project().m_nCustomWidth = 1;
    m_pController->slotZARIM_MSG_FORCE_RENDER(&result);
    EXPECT_EQ(result, ZARIM_FAILED);
    EXPECT_EQ(m_errors.m_vMessages.size(), 1u);

    // A menu render: the host's requests are turned away while it waits for a card.
    Project().m_nCustomWidth = 64;
    Project().m_nCardExportResolution = 64;
    eDllReturn forced = ZARIM_CRITICAL_INTERNAL_ERR;
    eDllReturn shown = ZARIM_CRITICAL_INTERNAL_ERR;
    int progress = -1;
    bool probed = false;
    QTimer probe;
    QObject::connect(&probe, &QTimer::timeout, [&] {
        const CRenderJob* job = m_pController->GetLiveRenderManager().GetCurrentJob();
        if (probed || !job || job->m_eJobType != JT_AREA_LIGHT_RENDER ||
            job->m_nPurpose != CRenderJob::sm_nPurposeProduction)
            return;
        probed = true;
        std::string text;
        m_pController->slotZARIM_MSG_FORCE_RENDER(&forced);
        m_pController->slotZARIM_MSG_SHOW_RENDER_DIALOG(&shown, &text);
        // Progress steps beyond the end leave the bar at 99 until the render closes it.
        m_pController->slotUpdateProductionRenderProgressBar(130.0f);
        progress = m_pController->GetProductionProgressDialog()->value();
    });
    probe.start(0);
    m_pController->slotMenuProjectReRender();
    probe.stop();
    EXPECT_TRUE(probed);
    EXPECT_EQ(forced, ZARIM_CANNOT_DO_FUNCTION_NOW);
    EXPECT_EQ(shown, ZARIM_CANNOT_DO_FUNCTION_NOW);
    EXPECT_EQ(progress, 99);
    EXPECT_EQ(m_vCards.size(), 2u);
    EXPECT_EQ(ImageSize(MapPath()), std::make_pair(64, 32));

    // The host's own render, and another after it: the counter is back.
    for (int run = 0; run < 2; ++run)
    {
        ASSERT_TRUE(QFile::remove(QString::fromStdString(MapPath())));
        result = ZARIM_CRITICAL_INTERNAL_ERR;
        m_pController->slotZARIM_MSG_FORCE_RENDER(&result);
        EXPECT_EQ(result, ZARIM_OK);
        EXPECT_TRUE(Exists(MapPath()));
    }
    EXPECT_EQ(m_dialog.m_nRuns, 1);
    EXPECT_EQ(m_errors.m_vMessages.size(), 1u);

    // An empty scene file shows the render view, once the model loading in the background is in.
    QElapsedTimer waited;
    waited.start();
    while (m_pController->GetGlowvexController()->IsModelLoading() && waited.elapsed() < 60000)
    {
        QCoreApplication::processEvents();
        QThread::msleep(5);
    }
    m_pController->GetDock("Render View")->hide();
    std::string scene;
    m_pController->slotZARIM_MSG_LOAD_SCENE_FILE(&result, &scene, false);
    EXPECT_EQ(result, ZARIM_OK);
    EXPECT_TRUE(m_pController->GetDock("Render View")->isVisible());
}
} // namespace
