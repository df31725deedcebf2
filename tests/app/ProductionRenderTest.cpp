// The production render through the real controller, its dialog, render managers and writers:
// the map, its cards, the snapshot and the project copy, the settings it renders with, its
// failures and what may happen while it waits.
#include "RenderControllerFixture.h"
#include "../render/CSerialBands.h"
#include "../scene/QtMessageLog.h"

#include "dialogs/CProductionRenderDlg.h"
#include "kit/CButtonsApply.h"
#include "kit/CButtonsClose.h"
#include "kit/CButtonsRender.h"
#include "kit/CEditBox.h"
#include "kit/CFloatingPointEditBox.h"
#include "kit/CZarimComboBox.h"
#include "render/CGlowvexController.h"
#include "render/CRenderJob.h"
#include "render/CRenderManager.h"
#include "views/CRenderView.h"

#include <OpenImageIO/imageio.h>

#include <QAction>
#include <QCheckBox>
#include <QCoreApplication>
#include <QDir>
#include <QDockWidget>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QMenu>
#include <QPointer>
#include <QPainter>
#include <QProgressDialog>
#include <QTest>
#include <QThread>

#include <algorithm>
#include <functional>
#include <memory>
#include <vector>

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

// Every channel of every pixel of an image file as floats; empty when it does not open.
std::vector<float> ImagePixels(const std::string& path)
{
    auto in = OIIO::ImageInput::open(path);
    if (!in)
        return {};
    const OIIO::ImageSpec& spec = in->spec();
    std::vector<float> pixels(static_cast<size_t>(spec.width) * spec.height * spec.nchannels);
    if (!in->read_image(0, 0, 0, spec.nchannels, OIIO::TypeDesc::FLOAT, pixels.data()))
        return {};
    return pixels;
}

bool Exists(const std::string& path)
{
    return QFileInfo::exists(QString::fromStdString(path));
}

// The user's edits of the dialog's controls.
void Pick(CProductionRenderDlg& dialog, const char* combo, const QString& text)
{
    for (QAction* action : dialog.findChild<CZarimComboBox*>(combo)->m_pMenu->actions())
        if (action->text() == text)
            action->trigger();
}

void Type(CProductionRenderDlg& dialog, const char* box, double value)
{
    dialog.findChild<CFloatingPointEditBox*>(box)->setValue(value);
}

void Tick(CProductionRenderDlg& dialog, const char* box)
{
    dialog.findChild<QCheckBox*>(box)->click();
}

// Answers the production render dialog the controller opens, as a user would: makes the test's
// edits, then presses its buttons. The dialog is found first and answered through a guard.
class CRenderDialogDriver
{
public:
    enum eAnswer
    {
        eA_Render,       // Render, or Close when Render is not offered
        eA_Close,
        eA_CloseWindow,
        eA_ApplyThenClose,
    };

    CRenderDialogDriver()
    {
        QObject::connect(&m_timer, &QTimer::timeout, [this] { Drive(); });
        m_timer.start(5);
    }

    std::function<void(CProductionRenderDlg&)> m_fnEdit;
    eAnswer m_eAnswer = eA_Render;
    int m_nRuns = 0;
    // What the last dialog showed when it opened.
    std::string m_strShownFile;
    int m_nShownWidth = 0;
    bool m_bRenderOffered = false;

private:
    template <class Button> static void Press(QPointer<CProductionRenderDlg>& dialog)
    {
        if (dialog)
            QTest::mouseClick(dialog->findChild<Button*>(), Qt::LeftButton);
    }

    void Drive()
    {
        QPointer<CProductionRenderDlg> dialog =
            qobject_cast<CProductionRenderDlg*>(QApplication::activeModalWidget());
        if (!dialog || dialog == m_pAnswered)
            return;
        m_pAnswered = dialog;
        ++m_nRuns;
        m_strShownFile = dialog->GetExportFilename();
        m_nShownWidth = dialog->GetRenderWidth();
        if (m_fnEdit)
            m_fnEdit(*dialog);
        if (!dialog)
            return;
        m_bRenderOffered = dialog->findChild<CButtonsRender*>()->isVisible();
        switch (m_eAnswer)
        {
        case eA_Render:
            if (m_bRenderOffered)
                Press<CButtonsRender>(dialog);
            else
                Press<CButtonsClose>(dialog);
            break;
        case eA_Close:
            Press<CButtonsClose>(dialog);
            break;
        case eA_CloseWindow:
            dialog->close();
            break;
        case eA_ApplyThenClose:
            Press<CButtonsApply>(dialog);
            Press<CButtonsClose>(dialog);
            break;
        }
    }

    QPointer<CProductionRenderDlg> m_pAnswered;
    QTimer m_timer;
};

class ProductionRenderTest : public RenderControllerTest
{
public:
    void SetUp() override
    {
        RenderControllerTest::SetUp();
        ASSERT_TRUE(QDir().mkpath(QString::fromStdString(Path("maps"))));
        // What the dialog opens with: a 64-pixel EXR map to the map path, cards of 100.
        StoreSettings(5, false);
        QObject::connect(m_pController.get(), &CMainUI::signalZARIM_NOTIF_ENVMAP_UPDATE,
                         [this](const std::string& path) { m_vMaps.push_back(path); });
        QObject::connect(m_pController.get(),
                         &CMainUI::signalZARIM_NOTIF_LIGHT_PRODUCTION_RENDER_UPDATE,
                         [this](const std::string& first, const std::string& second,
                                eZARIMLightImageDataFormat, unsigned id) {
                             m_vCards.push_back({first, second, id});
                         });
    }

    void TearDown() override
    {
        CLiveSettings::sm_cSettings.UnregisterSettingValue("render_parameter_override", "");
        RenderControllerTest::TearDown();
    }

    std::string MapPath() const { return Path("maps/sky.exr"); }

    // Saves a grab of the main window with the dialog over it, once the dialog has been shown
    // for a moment, into the test's grab folder for inspection.
    void SaveGrab(QWidget& dialog, const char* name) const
    {
        QElapsedTimer shown;
        shown.start();
        while (shown.elapsed() < 200)
            QCoreApplication::processEvents();
        QWidget* window = m_pController->GetMainWindow();
        QPixmap studio = window->grab();
        QPainter painter(&studio);
        painter.drawPixmap(dialog.geometry().topLeft() - window->geometry().topLeft(),
                           dialog.grab());
        painter.end();
        const QString folder = QString(TEST_OUTPUT_DIR);
        QDir().mkpath(folder);
        EXPECT_TRUE(studio.save(folder + "/" + name));
    }

    // The project's stored export settings: a render of 64 pixels to the map path.
    void StoreSettings(unsigned sizeId, bool rendered)
    {
        RUZOrAvaruziVazoridu& project = Project();
        std::snprintf(project.m_szFile, sizeof project.m_szFile, "%s", MapPath().c_str());
        project.m_nSizeID = sizeId;
        project.m_nCustomWidth = 64;
        project.m_nTypeID = 0;
        project.m_bQuickRender = false;
        project.m_bFastPreview = true;
        project.m_nExportFileFormatOptions = 1;
        project.m_nCardExportResolution = 100;
        project.m_bCanQuickRender = rendered;
    }

    // Our renderer shows its first pass in the render view.
    void StartRenderView()
    {
        ASSERT_TRUE(m_pController->StartupGlowvex());
        m_pController->GetGlowvexController()->ViewBeingHidden(false);
        const auto shown = [this] {
            auto* view = m_pController->GetDock("Render View")->findChild<CRenderView*>();
            std::unique_ptr<CCacheColour[]> data;
            int width = 0;
            int height = 0;
            return view && view->GetTransformedRenderViewData(data, width, height);
        };
        ASSERT_TRUE(QTest::qWaitFor(shown, 60000));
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

    CRenderDialogDriver m_driver;
    CErrorBoxCloser m_errors;
    std::vector<std::string> m_vMaps;
    std::vector<CCardUpdate> m_vCards;
};

TEST_F(ProductionRenderTest, WritesTheMapItsCardsTheSnapshotAndTheProjectCopy)
{
    AddLight(3);
    AddLight(4, true);
    m_driver.m_fnEdit = [](CProductionRenderDlg& dialog) {
        Tick(dialog, "renderViewBox");
        dialog.findChild<CEditBox*>("renderViewFolder")->setText("snapshots");
        Tick(dialog, "projectBox");
    };
    ASSERT_NO_FATAL_FAILURE(StartRenderView());
    std::string rendered;
    ASSERT_TRUE(m_pController->Render(false, rendered));

    EXPECT_EQ(m_driver.m_nRuns, 1);
    EXPECT_EQ(m_driver.m_strShownFile, MapPath());
    EXPECT_EQ(m_driver.m_nShownWidth, 64);
    EXPECT_EQ(rendered, MapPath());
    EXPECT_EQ(ImageSize(MapPath()), std::make_pair(64, 32));
    EXPECT_EQ(m_vMaps, std::vector<std::string>{MapPath()});
    ASSERT_EQ(m_vCards.size(), 1u);
    EXPECT_EQ(m_vCards[0].m_nId, 4u);
    EXPECT_EQ(m_vCards[0].m_strFirst, Path("maps/sky-4.exr"));
    EXPECT_TRUE(m_vCards[0].m_strSecond.empty());
    EXPECT_EQ(ImageSize(Path("maps/sky-4.exr")), std::make_pair(100, 100));
    // The render view's picture at the project's render size.
    EXPECT_EQ(ImageSize(Path("maps/snapshots/sky-RenderView.png")),
              std::make_pair(Project().m_nRenderViewWidth, Project().m_nRenderViewHeight));
    EXPECT_GT(QFileInfo(QString::fromStdString(Path("maps/sky.Qmb"))).size(), 0);
    EXPECT_TRUE(RawFolderIsEmpty());
    EXPECT_TRUE(m_errors.Shown().empty());
    EXPECT_EQ(m_pController->GetProductionProgressDialog(), nullptr);
    EXPECT_FALSE(m_pController->IsProductionRenderRunning());

    // The choices are the project's now, and it may be rendered again without the dialog.
    const RUZOrAvaruziVazoridu& project = Project();
    EXPECT_STREQ(project.m_szFile, MapPath().c_str());
    EXPECT_EQ(project.m_nCustomWidth, 64u);
    EXPECT_FALSE(project.m_bQuickRender);
    EXPECT_TRUE(project.m_bPrGenerateRenderViewSnapshot);
    EXPECT_EQ(project.m_strPrSubfolderRenderView, "snapshots");
    EXPECT_TRUE(project.m_bCanQuickRender);
    EXPECT_TRUE(m_pController->IsProjectModified());

    ASSERT_TRUE(QFile::remove(QString::fromStdString(MapPath())));
    EXPECT_TRUE(m_pController->Render(true));
    EXPECT_EQ(m_driver.m_nRuns, 1);
    EXPECT_EQ(ImageSize(MapPath()), std::make_pair(64, 32));
}

// A folder for the extras that cannot be made is named in the log; the map is still written.
TEST_F(ProductionRenderTest, ExtraFolderThatCannotBeMadeIsLogged)
{
    QFile blocker(QString::fromStdString(Path("maps/blocked")));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    m_driver.m_fnEdit = [](CProductionRenderDlg& dialog) {
        Tick(dialog, "projectBox");
        dialog.findChild<CEditBox*>("projectFolder")->setText("blocked");
    };
    CQtMessageLog log;
    std::string rendered;
    ASSERT_TRUE(m_pController->Render(false, rendered));
    EXPECT_EQ(ImageSize(MapPath()), std::make_pair(64, 32));
    const std::string folder = Path("maps/blocked");
    const auto logged = [&log](const std::string& line) {
        return std::find(log.m_vecLines.begin(), log.m_vecLines.end(), line) !=
               log.m_vecLines.end();
    };
    EXPECT_TRUE(logged("CMainUI::Render Cannot create folder \"" + folder + "\""));
    EXPECT_TRUE(logged("CMainUI::Render Failed to generate project file \"" + folder +
                       "/sky.Qmb\""));
}

TEST_F(ProductionRenderTest, RadianceMapOfTheChosenWidth)
{
    AddLight(3);
    m_driver.m_fnEdit = [](CProductionRenderDlg& dialog) {
        Pick(dialog, "formatCombo", "HDR (Radiance)");
        Type(dialog, "customWidthBox", 48);
    };
    ASSERT_TRUE(m_pController->Render(false));
    EXPECT_EQ(ImageSize(Path("maps/sky.hdr")), std::make_pair(48, 24));
    EXPECT_FALSE(Exists(MapPath()));
    EXPECT_STREQ(Project().m_szFile, Path("maps/sky.hdr").c_str());
    EXPECT_EQ(Project().m_nTypeID, 1u);
    EXPECT_TRUE(RawFolderIsEmpty());
}

// A map one pixel wide has no row: Render in the dialog says so and the dialog stays open;
// closing it renders nothing.
TEST_F(ProductionRenderTest, WidthBelowTwoIsRefusedInTheDialog)
{
    AddLight(3);
    m_driver.m_fnEdit = [](CProductionRenderDlg& dialog) {
        Type(dialog, "customWidthBox", 1);
        QTest::mouseClick(dialog.findChild<CButtonsRender*>(), Qt::LeftButton);
        EXPECT_TRUE(dialog.isVisible());
    };
    m_driver.m_eAnswer = CRenderDialogDriver::eA_Close;
    std::string rendered = "before";
    EXPECT_FALSE(m_pController->Render(false, rendered));
    EXPECT_EQ(rendered, "before");
    EXPECT_EQ(m_errors.Shown(),
              std::vector<std::string>{"A map 1 pixels wide cannot be rendered: the width must "
                                       "be at least 2 pixels."});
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
    ASSERT_EQ(m_errors.Shown().size(), 1u);
    EXPECT_NE(m_errors.Shown()[0].find("overwrite"), std::string::npos);
    ASSERT_TRUE(image.open(QIODevice::ReadOnly));
    EXPECT_EQ(image.readAll(), QByteArray("texture"));
    EXPECT_FALSE(Project().m_bCanQuickRender);
}

TEST_F(ProductionRenderTest, RenderIsNotOfferedWithoutAnOutputFile)
{
    AddLight(3);
    Project().m_szFile[0] = '\0';
    EXPECT_FALSE(m_pController->Render(false));
    EXPECT_EQ(m_driver.m_nRuns, 1);
    EXPECT_FALSE(m_driver.m_bRenderOffered);
    EXPECT_TRUE(m_errors.Shown().empty());
    EXPECT_TRUE(RawFolderIsEmpty());
}

TEST_F(ProductionRenderTest, DialogClosedWithoutRenderingRendersNothing)
{
    AddLight(3);
    m_driver.m_fnEdit = [](CProductionRenderDlg& dialog) { Type(dialog, "customWidthBox", 96); };
    for (auto answer : {CRenderDialogDriver::eA_Close, CRenderDialogDriver::eA_CloseWindow})
    {
        m_driver.m_eAnswer = answer;
        EXPECT_FALSE(m_pController->Render(false));
    }
    EXPECT_EQ(m_driver.m_nRuns, 2);
    EXPECT_EQ(Project().m_nCustomWidth, 64u);
    EXPECT_FALSE(m_pController->IsProjectModified());

    // Apply keeps the choices, and closing then offers to save them.
    m_driver.m_eAnswer = CRenderDialogDriver::eA_ApplyThenClose;
    EXPECT_FALSE(m_pController->Render(false));
    EXPECT_EQ(m_driver.m_nRuns, 3);
    EXPECT_EQ(Project().m_nCustomWidth, 96u);
    EXPECT_TRUE(m_pController->IsProjectModified());
    EXPECT_FALSE(Exists(MapPath()));
    EXPECT_TRUE(m_errors.Shown().empty());
}

// How the width is settled: from the stored settings, or the dialog when they do not serve.
struct CWidthCase
{
    const char* m_szName;
    const char* m_szHostSizes; // "custom_export_presets"; null when the host set none
    unsigned m_nSizeId;
    bool m_bRendered;          // "canquickrender"
    bool m_bRepeat;
    int m_nDialogRuns;
    int m_nWidth;              // 0: nothing rendered
    const char* m_szError;     // the message shown; null for none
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
    m_driver.m_eAnswer = CRenderDialogDriver::eA_Close;
    EXPECT_EQ(m_pController->Render(c.m_bRepeat), c.m_nWidth != 0);
    EXPECT_EQ(m_driver.m_nRuns, c.m_nDialogRuns);
    EXPECT_EQ(ImageSize(MapPath()), std::make_pair(c.m_nWidth, c.m_nWidth / 2));
    const std::vector<std::string> errors =
        c.m_szError ? std::vector<std::string>{c.m_szError} : std::vector<std::string>{};
    EXPECT_EQ(m_errors.Shown(), errors);
}

const char* const kZeroWide =
    "A map 0 pixels wide cannot be rendered: the width must be at least 2 pixels.";
const char* const kOneWide =
    "A map 1 pixels wide cannot be rendered: the width must be at least 2 pixels.";

const CWidthCase kWidths[] = {
    {"CustomWidthOnRepeat", nullptr, 5, true, true, 0, 64, nullptr},
    {"HostSizeByIndex", "32,48", 1, true, true, 0, 48, nullptr},
    {"LastHostSizeFillsTheFive", "32,48", 4, true, true, 0, 48, nullptr},
    {"IndexBeyondTheSizesAsksTheDialog", "32,48", 6, true, true, 1, 0, nullptr},
    // Host widths keep their slots: a width that cannot be rendered fails the repeat render
    // with the reason, and the widths after it keep their indices.
    {"HostSizesKeepTheirSlots", "0,32,1,48", 1, true, true, 0, 32, nullptr},
    {"HostSizeAfterAnUnrenderableOne", "0,32,1,48", 3, true, true, 0, 48, nullptr},
    {"ZeroWideHostSizeFailsWithTheReason", "0,32,1,48", 0, true, true, 0, 0, kZeroWide},
    {"OneWideHostSizeFailsWithTheReason", "0,32,1,48", 2, true, true, 0, 0, kOneWide},
    {"EmptyHostSizesFailWithTheReason", "", 4, true, true, 0, 0, kZeroWide},
    {"NeverRenderedAsksTheDialog", nullptr, 5, false, true, 1, 0, nullptr},
    {"FirstRenderAsksTheDialog", nullptr, 5, true, false, 1, 0, nullptr},
};

INSTANTIATE_TEST_SUITE_P(Widths, ProductionWidthTest, ::testing::ValuesIn(kWidths),
                         [](const ::testing::TestParamInfo<CWidthCase>& info) {
                             return std::string(info.param.m_szName);
                         });

// The host's override lands in the project: a repeat render uses it, the dialog shows it, and
// a value outside the dialog's range gives the default.
TEST_F(ProductionRenderTest, HostOverrideReachesTheRepeatRenderAndTheDialog)
{
    AddLight(3);
    const std::string other = Path("maps/override.exr");
    CLiveSettings::sm_cSettings.RegisterSettingValue(
        "render_parameter_override",
        "pr_env_size,40;pr_output_filename," + other + ";pr_allow_rerender,true");
    EXPECT_TRUE(m_pController->Render(true));
    EXPECT_EQ(m_driver.m_nRuns, 0);
    EXPECT_EQ(ImageSize(other), std::make_pair(40, 20));

    CLiveSettings::sm_cSettings.RegisterSettingValue("render_parameter_override",
                                                     "pr_env_size,-40;pr_arealight_resolution,7");
    EXPECT_EQ(Project().m_nCustomWidth, 1500u);
    EXPECT_EQ(Project().m_nCardExportResolution, 1000u);
    m_driver.m_eAnswer = CRenderDialogDriver::eA_Close;
    EXPECT_FALSE(m_pController->Render(false));
    EXPECT_EQ(m_driver.m_nRuns, 1);
    EXPECT_EQ(m_driver.m_nShownWidth, 1500);
    EXPECT_EQ(m_driver.m_strShownFile, other);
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
    EXPECT_EQ(m_driver.m_nRuns, 0);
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
    m_driver.m_eAnswer = CRenderDialogDriver::eA_Close;
    m_pController->slotZARIM_MSG_SHOW_RENDER_DIALOG(&result, &hostFile);
    EXPECT_EQ(result, ZARIM_FAILED);
    EXPECT_EQ(hostFile, "unchanged");
    // A stored width that cannot be rendered fails the host's render with the reason; no
    // dialog asks the host's user.
    StoreSettings(5, true);
    Project().m_nCustomWidth = 1;
    m_pController->slotZARIM_MSG_FORCE_RENDER(&result);
    EXPECT_EQ(result, ZARIM_FAILED);
    EXPECT_EQ(m_driver.m_nRuns, 1);
    EXPECT_EQ(m_errors.Shown(), std::vector<std::string>{kOneWide});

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
    m_pController->ShowWindow(true);
    m_pController->GetMainWindow()->resize(1400, 900);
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
    EXPECT_EQ(m_driver.m_nRuns, 1);
    EXPECT_EQ(m_errors.Shown(), std::vector<std::string>{kOneWide});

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

// The progress dialog has no cancel button: Escape and closing it leave it shown while the map
// renders, and it goes once the render has ended.
TEST_F(ProductionRenderTest, ProgressDialogStaysShownUntilTheRenderEnds)
{
    ASSERT_TRUE(m_pController->StartupGui());
    AddLight(11);
    StoreSettings(5, true);
    bool probed = false;
    bool shownAfterEscape = false;
    bool shownAfterClose = false;
    QTimer probe;
    QObject::connect(&probe, &QTimer::timeout, [&] {
        QProgressDialog* dialog = m_pController->GetProductionProgressDialog();
        if (probed || !dialog)
            return;
        probed = true;
        SaveGrab(*dialog, "production-progress.png");
        QTest::keyClick(dialog, Qt::Key_Escape);
        shownAfterEscape = dialog->isVisible();
        dialog->close();
        shownAfterClose = dialog->isVisible();
    });
    probe.start(0);
    m_pController->ShowWindow(true);
    m_pController->GetMainWindow()->resize(1400, 900);
    m_pController->slotMenuProjectReRender();
    probe.stop();
    EXPECT_TRUE(probed);
    EXPECT_TRUE(shownAfterEscape);
    EXPECT_TRUE(shownAfterClose);
    EXPECT_EQ(m_pController->GetProductionProgressDialog(), nullptr);
    EXPECT_EQ(ImageSize(MapPath()), std::make_pair(64, 32));
}

// The host's request opens the real dialog; its answers render the map the host hears of.
TEST_F(ProductionRenderTest, HostShowsTheDialogAndHearsOfTheMap)
{
    ASSERT_TRUE(m_pController->StartupGui());
    // The studio starts with a new project: the stored settings again.
    StoreSettings(5, false);
    AddLight(3);
    m_driver.m_fnEdit = [](CProductionRenderDlg& dialog) { Type(dialog, "customWidthBox", 32); };
    eDllReturn result = ZARIM_CRITICAL_INTERNAL_ERR;
    std::string file;
    m_pController->slotZARIM_MSG_SHOW_RENDER_DIALOG(&result, &file);
    EXPECT_EQ(result, ZARIM_OK);
    EXPECT_EQ(file, MapPath());
    EXPECT_EQ(m_driver.m_nRuns, 1);
    EXPECT_TRUE(m_driver.m_bRenderOffered);
    EXPECT_EQ(ImageSize(MapPath()), std::make_pair(32, 16));
    EXPECT_EQ(m_vMaps, std::vector<std::string>{MapPath()});
}

// Project > Render over the shown studio: the dialog, modal over the main window, starts from
// the project. A grab of the screen is saved for inspection.
TEST_F(ProductionRenderTest, MenuRenderShowsTheDialogOverTheStudio)
{
    ASSERT_TRUE(m_pController->StartupGui());
    m_pController->ShowWindow(true);
    m_pController->GetMainWindow()->resize(1400, 900);
    StoreSettings(5, false);
    bool modal = false;
    QString title;
    m_driver.m_eAnswer = CRenderDialogDriver::eA_Close;
    m_driver.m_fnEdit = [&](CProductionRenderDlg& dialog) {
        modal = dialog.isModal() && dialog.parentWidget() == m_pController->GetMainWindow();
        title = dialog.windowTitle();
        SaveGrab(dialog, "production-render.png");
    };
    m_pController->slotMenuProjectRender();
    EXPECT_EQ(m_driver.m_nRuns, 1);
    EXPECT_TRUE(modal);
    EXPECT_EQ(title, "Production Render");
    EXPECT_EQ(m_driver.m_strShownFile, MapPath());
    EXPECT_FALSE(Exists(MapPath()));
}
} // namespace

// A host's position request that the studio handles while the map renders (at the first progress
// step the GUI thread takes in, in the render's nested event loop, while later bands run) moves
// the light for the next render: this map shows the light whole, where it was when it started.
TEST_F(ProductionRenderTest, HostMovingTheLightDuringTheMapNeverTearsIt)
{
    ASSERT_TRUE(m_pController->StartupGui());
    const CSerialBands serial;
    m_pController->UpdateCurrentlySelectedNode(AddLight(3));
    StoreSettings(5, true);
    // 1024 x 512 in four bands, one after the other: the GUI thread takes in the first band's
    // progress while later ones run.
    Project().m_nCustomWidth = 1024;
    const auto render = [this] {
        eDllReturn result = ZARIM_CRITICAL_INTERNAL_ERR;
        m_pController->slotZARIM_MSG_FORCE_RENDER(&result);
        EXPECT_EQ(result, ZARIM_OK);
        return ImagePixels(MapPath());
    };
    const std::vector<float> before = render();
    ASSERT_FALSE(before.empty());

    // The move, at the first progress step of the map's bands.
    bool movedDuringMap = false;
    const QMetaObject::Connection host = QObject::connect(
        m_pController.get(), &CMainUI::itemUpdateProductionRenderProgressBar,
        m_pController.get(),
        [this, &movedDuringMap](float) {
            const CRenderJob* job = m_pController->GetMainRenderManager().GetCurrentJob();
            if (movedDuringMap || !job || job->m_eJobType != JT_PRODUCTION_RENDER)
                return;
            movedDuringMap = true;
            eDllReturn moved = ZARIM_CRITICAL_INTERNAL_ERR;
            m_pController->slotZARIM_MSG_POSITION_LIGHT(&moved, 0.4f, 0.3f);
            EXPECT_EQ(moved, ZARIM_OK);
        },
        Qt::DirectConnection);
    const std::vector<float> during = render();
    QObject::disconnect(host);
    EXPECT_TRUE(movedDuringMap);
    EXPECT_TRUE(during == before);
    EXPECT_FALSE(render() == before);
}
