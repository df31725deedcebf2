// The studio on a 1280 x 768 screen in its layout for that screen (run under Xvfb without a
// window manager): the light controls, the rename dialog, the project assets dialog, the presets,
// the render settings and the preferences measured against what they show, and grabs of the
// whole screen kept in grabs/ for inspection.
#include "app/CMainUI.h"
#include "dialogs/CApplicationProperties.h"
#include "dialogs/COCIOPreferenceCtrl.h"
#include "dialogs/CPreferenceCtrl.h"
#include "dialogs/CPresetPanel.h"
#include "dialogs/CPresetWidget.h"
#include "dialogs/CProjectAssetListBox.h"
#include "dialogs/CProjectAssetListBoxItem.h"
#include "dialogs/CProjectAssetsDlg.h"
#include "kit/CDragButton.h"
#include "kit/CFloatingPointEditBox.h"
#include "kit/CTextEntryDlg.h"
#include "kit/CZarimComboBox.h"
#include "kit/CZarimLabel.h"
#include "kit/KitResources.h"
#include "kit/ZarimStyleSheet.h"
#include "panels/CLightControlPanel.h"
#include "scene/lightnode/CLNSuperLight.h"
#include "scene/project/CPreset.h"
#include "scene/project/RUZOrAvaruziVazoridu.h"

#include <gtest/gtest.h>

#include <OpenImageIO/imageio.h>

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QDockWidget>
#include <QFontMetrics>
#include <QLabel>
#include <QMenu>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QSettings>
#include <QTest>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <QToolButton>

#include <cstdlib>
#include <functional>
#include <map>
#include <memory>

namespace
{
class SmallScreenTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_data.isValid());
        setenv("XDG_DATA_HOME", m_data.path().toLocal8Bit().constData(), 1);
        RegisterKitResources();
        qApp->setStyleSheet(gpStyleSheet);
        QSettings("Tessmoor", "LumerinV5").clear();
        const QRect screen = QGuiApplication::primaryScreen()->geometry();
        ASSERT_EQ(screen.size(), QSize(1280, 768)) << "needs a 1280 x 768 screen";
        m_controller = std::make_unique<CMainUI>();
        ASSERT_TRUE(m_controller->Startup(eSUM_Standalone));
        ASSERT_TRUE(m_controller->StartupGui());
        m_controller->LoadDefaultPreset(1);
        Settle();
    }

    void TearDown() override
    {
        m_controller.reset();
        QSettings("Tessmoor", "LumerinV5").clear();
    }

    static void Settle()
    {
        for (int step = 0; step < 20; ++step)
        {
            QApplication::processEvents();
            QThread::msleep(10);
        }
    }

    // The whole screen, as the user sees it.
    static void SaveScreen(const QString& name)
    {
        const QString folder(TEST_OUTPUT_DIR);
        ASSERT_TRUE(QDir().mkpath(folder));
        EXPECT_TRUE(QGuiApplication::primaryScreen()->grabWindow(0).save(
            folder + "/small-screen-" + name + ".png"));
    }

    // Runs command, which opens a modal dialog; check looks at the dialog once it shows, and
    // the dialog is then closed.
    static void WithModalDialog(const std::function<void()>& command,
                                const std::function<void(QDialog&)>& check)
    {
        bool seen = false;
        QTimer poll;
        QObject::connect(&poll, &QTimer::timeout, [&] {
            auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            if (!dialog || !dialog->isVisible())
                return;
            poll.stop();
            Settle();
            seen = true;
            check(*dialog);
            dialog->reject();
        });
        poll.start(20);
        command();
        EXPECT_TRUE(seen);
    }

    QTemporaryDir m_data;
    std::unique_ptr<CMainUI> m_controller;
};

// All six drag buttons stand within the dock's view, with no scroll bar, none narrower than
// its icon.
TEST_F(SmallScreenTest, LightControlsShowAllSixButtons)
{
    m_controller->slotMenuCreateNewRoundLight();
    Settle();
    SaveScreen("studio");
    QDockWidget* dock = m_controller->GetDock("Light Controls");
    ASSERT_NE(dock, nullptr);
    auto* area = dock->findChild<QScrollArea*>();
    auto* panel = dock->findChild<CLightControlPanel*>();
    ASSERT_TRUE(area && panel);
    EXPECT_EQ(area->horizontalScrollBar()->maximum(), 0);
    EXPECT_FALSE(area->horizontalScrollBar()->isVisible());
    const QRect view = area->viewport()->rect();
    int previousRight = -1;
    for (int i = 0; i < CLightControlPanel::eB_Count; ++i)
    {
        CDragButton* button = panel->GetButton(static_cast<CLightControlPanel::eButtons>(i));
        ASSERT_NE(button, nullptr);
        const QRect shown(button->mapTo(area->viewport(), QPoint()), button->size());
        EXPECT_TRUE(view.contains(shown)) << i;
        EXPECT_GE(button->width(), button->iconSize().width()) << i;
        EXPECT_GT(shown.left(), previousRight) << i;
        previousRight = shown.right();
    }
}

// The rename dialog is wide enough for a frame to show its whole title beside the frame's
// icon and three buttons (about 24 pixels each).
TEST_F(SmallScreenTest, RenameDialogShowsItsTitle)
{
    m_controller->slotMenuCreateNewRoundLight();
    Settle();
    WithModalDialog([&] { m_controller->slotMenuEditRename(); },
                    [](QDialog& dialog) {
                        SaveScreen("rename");
                        ASSERT_NE(qobject_cast<CTextEntryDlg*>(&dialog), nullptr);
                        EXPECT_EQ(dialog.windowTitle(), "Rename Light node");
                        QFont bold = QApplication::font();
                        bold.setBold(true);
                        const int title =
                            QFontMetrics(bold).horizontalAdvance(dialog.windowTitle());
                        EXPECT_GE(dialog.width(), title + 4 * 24) << "title " << title;
                        EXPECT_TRUE(QGuiApplication::primaryScreen()->geometry().contains(
                            dialog.frameGeometry()));
                    });
}

// Every row of the assets dialog shows its whole name: the fixed rows and an image light named
// outside ASCII.
TEST_F(SmallScreenTest, ProjectAssetsRowsShowTheirNames)
{
    m_controller->slotMenuCreateNewRoundLight();
    auto* light = dynamic_cast<CLNSuperLight*>(m_controller->GetCurrentNode());
    ASSERT_NE(light, nullptr);
    light->UpdateName(L"Lumi\u00E8re \u2600");
    light->m_eMasterShader = eST_Image;
    Settle();
    WithModalDialog(
        [&] { m_controller->slotMenuProjectAssets(); },
        [](QDialog& dialog) {
            SaveScreen("assets");
            auto* assets = qobject_cast<CProjectAssetsDlg*>(&dialog);
            ASSERT_NE(assets, nullptr);
            QFont font("Tahoma");
            font.setPixelSize(11);
            const QFontMetrics metrics(font);
            QStringList names;
            CDynamicListBoxItem* top = assets->m_p3DModelItem;
            while (top->m_pAbove)
                top = top->m_pAbove;
            for (CDynamicListBoxItem* row = top; row; row = row->m_pBelow)
            {
                auto* item = static_cast<CProjectAssetListBoxItem*>(row);
                const QString name = QString::fromUtf8(item->m_strName.c_str());
                names << name;
                // The name column: 30% of the row left of its cross box, less 14 pixels.
                const int room = int((item->m_nWidth - item->m_nHeight) * 0.3) - 14;
                EXPECT_LT(metrics.horizontalAdvance(name), room) << name.toStdString();
            }
            names.sort();
            EXPECT_EQ(names, (QStringList{"3D Model",
                                          QString::fromUtf8("Lumi\xC3\xA8re \xE2\x98\x80 [Master]"),
                                          "Render View Backplate"}));
            EXPECT_TRUE(QGuiApplication::primaryScreen()->geometry().contains(
                dialog.frameGeometry()));
        });
}
// Opened over the studio, the assets dialog shows all its rows whole, from the top, within the
// screen.
TEST_F(SmallScreenTest, ProjectAssetsOpensShowingAllItsRows)
{
    for (int i = 0; i < 6; ++i)
    {
        m_controller->slotMenuCreateNewRoundLight();
        auto* light = dynamic_cast<CLNSuperLight*>(m_controller->GetCurrentNode());
        ASSERT_NE(light, nullptr);
        light->m_eMasterShader = eST_Image;
    }
    Settle();
    WithModalDialog(
        [&] { m_controller->slotMenuProjectAssets(); },
        [](QDialog& dialog) {
            SaveScreen("assets-rows");
            auto* assets = qobject_cast<CProjectAssetsDlg*>(&dialog);
            ASSERT_NE(assets, nullptr);
            EXPECT_TRUE(QGuiApplication::primaryScreen()->availableGeometry().contains(
                dialog.frameGeometry()));
            const QImage list = assets->m_pList->grab().toImage();
            int rows = 0;
            for (CDynamicListBoxItem* row = assets->m_pList->TopItem(); row; row = row->m_pBelow)
            {
                ++rows;
                EXPECT_LE(row->m_nY + row->m_nHeight, list.height()) << rows;
                // The grey name column of the row, where the row is drawn.
                EXPECT_EQ(list.pixelColor(2, row->m_nY + row->m_nHeight / 2),
                          QColor(102, 102, 102))
                    << rows;
            }
            EXPECT_EQ(rows, 8);
            // The top row, current, is drawn at the top: blue right of its name column.
            const CDynamicListBoxItem* top = assets->m_pList->TopItem();
            EXPECT_EQ(list.pixelColor(top->m_nWidth - top->m_nHeight - 3, top->m_nHeight / 2),
                      QColor(119, 171, 255));
        });
}

// The image cache line shows its unit and the restart note, whole and within the dialog; an
// entry out of range is told in the note's place.
TEST_F(SmallScreenTest, PreferencesImageCacheShowsItsUnitAndNote)
{
    WithModalDialog(
        [&] { m_controller->slotMenuProjectPreferences(); },
        [](QDialog& dialog) {
            auto* preferences = qobject_cast<CApplicationProperties*>(&dialog);
            ASSERT_NE(preferences, nullptr);
            CFloatingPointEditBox* box = preferences->m_pImageCacheBox;
            box->setFocus();
            box->selectAll();
            QTest::keyClicks(box, "0");
            Settle();
            SaveScreen("preferences-cache");
            const QRect inside = dialog.rect();
            int shown = 0;
            for (auto* label : dialog.findChildren<CZarimLabel*>())
            {
                for (const char* text : {"MB", "Invalid Setting: 1 to 100000"})
                {
                    if (!label->isVisible() ||
                        !label->text().contains(QString(">") + text + "<"))
                        continue;
                    ++shown;
                    EXPECT_LE(label->fontMetrics().horizontalAdvance(text),
                              label->contentsRect().width())
                        << text;
                    EXPECT_TRUE(inside.contains(
                        QRect(label->mapTo(&dialog, QPoint()), label->size())))
                        << text;
                    EXPECT_GT(label->mapTo(&dialog, QPoint()).x(),
                              box->mapTo(&dialog, QPoint()).x() + box->width() - 1)
                        << text;
                }
            }
            EXPECT_EQ(shown, 2);
        });
}

// The presets dock shows every preset under "All" without a horizontal scroll bar: every tile
// lies within the view.
TEST_F(SmallScreenTest, PresetsUnderAllFitTheirDock)
{
    QDockWidget* dock = m_controller->GetDock("Presets");
    ASSERT_NE(dock, nullptr);
    dock->raise();
    auto* panel = dock->findChild<CPresetPanel*>();
    ASSERT_NE(panel, nullptr);
    for (QAction* action : panel->m_pTagList->m_pMenu->actions())
        if (action->text() == "All")
            action->trigger();
    Settle();
    SaveScreen("presets-all");
    ASSERT_EQ(panel->m_strCurrentFilter, "All");
    QScrollArea* area = panel->m_pScrollArea;
    EXPECT_FALSE(area->horizontalScrollBar()->isVisible());
    EXPECT_EQ(area->horizontalScrollBar()->maximum(), 0);
    const QRect view = area->viewport()->rect();
    int shown = 0;
    for (const auto& [tile, preset] : panel->m_vecTiles)
    {
        if (tile->isHidden())
            continue;
        ++shown;
        const int left = tile->mapTo(area->viewport(), QPoint()).x();
        EXPECT_GE(left, view.left()) << preset->m_strKey;
        EXPECT_LE(left + tile->width(), view.right() + 1) << preset->m_strKey;
    }
    EXPECT_EQ(shown, int(panel->m_vecTiles.size()));
}

// The render settings' labelled rows start at one x in every background mode.
TEST_F(SmallScreenTest, RenderSettingsRowsStartAtOneX)
{
    QDockWidget* dock = m_controller->GetDock("Render Settings");
    ASSERT_NE(dock, nullptr);
    dock->raise();
    // A backplate for the image mode, so that choosing it opens no file dialog.
    const std::string plate = m_data.filePath("plate.exr").toStdString();
    std::unique_ptr<OIIO::ImageOutput> output = OIIO::ImageOutput::create(plate);
    const OIIO::ImageSpec spec(4, 2, 3, OIIO::TypeDesc::FLOAT);
    const std::vector<float> pixels(24, 0.5f);
    ASSERT_TRUE(output && output->open(plate, spec) &&
                output->write_image(OIIO::TypeDesc::FLOAT, pixels.data()) && output->close());
    m_controller->GetCore().GetProjectSettings().m_strGlowvexBackplate = plate;
    CZarimComboBox* modes = nullptr;
    for (auto* list : dock->findChildren<CZarimComboBox*>())
        if (list->findText("Solid Color") >= 0)
            modes = list;
    ASSERT_NE(modes, nullptr);
    const QStringList captions = {"3D Scene File", "Up Direction", "Scene FPS",   "Max Samples",
                                  "Ray Depth",     "Image Width",  "Image Height", "Render View",
                                  "Background",    "Color",        "File",        "Color Profile",
                                  "Show Floor",    "Fresnel"};
    for (const char* mode : {"Solid Color", "Image File"})
    {
        for (QAction* action : modes->m_pMenu->actions())
            if (action->text() == mode)
                action->trigger();
        Settle();
        SaveScreen(QString("render-settings-") + (mode[0] == 'S' ? "colour" : "image"));
        std::map<QString, int> xs;
        for (QLabel* label : dock->findChildren<QLabel*>())
        {
            const QString caption = label->text().trimmed();
            if (label->isVisible() && captions.contains(caption))
                xs[caption] = label->mapTo(dock, QPoint()).x();
        }
        ASSERT_TRUE(xs.count("Background")) << mode;
        for (const auto& [caption, x] : xs)
            EXPECT_EQ(x, xs["Background"]) << caption.toStdString() << " in " << mode;
    }
}

// Preferences rows whose value comes from the environment say so in a label that holds its
// whole text inside its frame.
TEST_F(SmallScreenTest, PreferencesSourceLabelsHoldTheirText)
{
    setenv("ZARIM_TEMPRENDER_DIR", "/srv/proxies", 1);
    setenv("OCIO", (QCoreApplication::applicationDirPath() + "/OCIOConfigs/nuke-default/config.ocio")
                       .toLocal8Bit()
                       .constData(),
           1);
    WithModalDialog([&] { m_controller->slotMenuProjectPreferences(); },
                    [](QDialog& dialog) {
                        SaveScreen("preferences");
                        int labels = 0;
                        for (auto* label : dialog.findChildren<CZarimLabel*>())
                        {
                            if (!label->isVisible() ||
                                !label->text().contains("Via Environment Variable"))
                                continue;
                            ++labels;
                            const int text = label->fontMetrics().horizontalAdvance(
                                "Via Environment Variable");
                            EXPECT_LE(text, label->contentsRect().width());
                            const QRect shown(label->mapTo(label->parentWidget(), QPoint()),
                                              label->size());
                            EXPECT_TRUE(label->parentWidget()->rect().contains(shown));
                        }
                        EXPECT_EQ(labels, 2);
                    });
    unsetenv("ZARIM_TEMPRENDER_DIR");
    unsetenv("OCIO");
}
} // namespace
