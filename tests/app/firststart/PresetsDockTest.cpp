// The "Presets" dock and the "Project Assets" dialog in the real studio: the panel lists the
// presets shipped beside the program (copied into the private data folder on the first start)
// with their rendered thumbnails, a double click and a preset drop create lights, and the
// project menu's entry runs the assets dialog, whose edits mark the project.
#include "ProjectFixture.h"
#include "dialogs/CPresetPanel.h"
#include "dialogs/CPresetWidget.h"
#include "dialogs/CProjectAssetListBox.h"
#include "dialogs/CProjectAssetListBoxItem.h"
#include "dialogs/CProjectAssetsDlg.h"
#include "kit/CZarimPresetDropTarget.h"
#include "kit/CZarimComboBox.h"
#include "kit/CZarimPushButton.h"
#include "render/CRenderJob.h"
#include "render/IFunctionalGlowvex.h"
#include "render/IRenderRequester.h"
#include "scene/lightnode/CLNSuperLight.h"
#include "scene/lightnode/CNodeCreationParams.h"
#include "scene/lightnode/CProjectAsset.h"
#include "scene/project/CPreset.h"

#include <QCoreApplication>
#include <QDir>
#include <QDockWidget>
#include <QFile>
#include <QImage>
#include <QLineEdit>
#include <QMimeData>
#include <QPointer>

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace
{
class PresetsDockTest : public ProjectTest
{
protected:
    CPresetPanel* Panel()
    {
        QDockWidget* dock = Controller().GetDock("Presets");
        return dock ? dock->findChild<CPresetPanel*>() : nullptr;
    }

    CPresetWidget* Tile(CPresetPanel& panel, const std::string& key)
    {
        for (auto& [tile, preset] : panel.m_vecTiles)
            if (preset->m_strKey == key)
                return tile;
        return nullptr;
    }

    // A file of the presets folder the started controller reads.
    std::string PresetsFile(const char* name)
    {
        std::string folder;
        Controller().QueryPresetsDirectory(folder);
        return QFile::encodeName(QDir(QFile::decodeName(folder.c_str())).filePath(name))
            .toStdString();
    }
};

// Keeps the picture of the render it asked for.
class CPictureRequester : public IRenderRequester
{
public:
    void RenderComplete(CRenderJob* job) override
    {
        QImage image(int(job->GetRenderWidth()), int(job->GetRenderHeight()),
                     QImage::Format_RGB888);
        for (int y = 0; y < image.height(); ++y)
            std::memcpy(image.scanLine(y), job->m_pDisplayImage + size_t(y) * image.width() * 3,
                        size_t(image.width()) * 3);
        m_image = image;
    }
    void RenderFailed(CRenderJob*) override { m_bFailed = true; }
    void RenderSkipped(CRenderJob*) override { m_bFailed = true; }

    QImage m_image;
    bool m_bFailed = false;
};
} // namespace

TEST_F(PresetsDockTest, DockListsThePresetsWithRenderedThumbnails)
{
    CPresetPanel* panel = Panel();
    ASSERT_NE(panel, nullptr);
    ASSERT_FALSE(Project().m_vecPresets.empty());
    EXPECT_EQ(panel->m_vecTiles.size(), Project().m_vecPresets.size());
    // Every thumbnail arrives from the render manager (its drag image is made from it).
    ASSERT_TRUE(QTest::qWaitFor(
        [panel] {
            return std::all_of(panel->m_vecTiles.begin(), panel->m_vecTiles.end(),
                               [](const auto& tile) { return !tile.first->m_pixDragImage.isNull(); });
        },
        60000));
    for (const auto& [tile, preset] : panel->m_vecTiles)
        EXPECT_EQ(tile->m_pixImage.size(), QSize(64, 64)) << preset->m_strKey;
    // Every shipped preset that makes light of its own shows it: no such tile is one colour;
    // an image light shows the picture shipped beside it, and the flat black sun shade shows as
    // a patch on a backdrop.
    EXPECT_EQ(panel->m_vecTiles.size(), 12u);
    for (const auto& [tile, preset] : panel->m_vecTiles)
    {
        const QImage image = tile->m_pixImage.toImage().convertToFormat(QImage::Format_RGB888);
        int spread = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
            {
                const QColor a = image.pixelColor(x, y);
                const QColor b = image.pixelColor(0, 0);
                spread = std::max({spread, std::abs(a.red() - b.red()),
                                   std::abs(a.green() - b.green()),
                                   std::abs(a.blue() - b.blue())});
            }
        EXPECT_GE(spread, 32) << preset->m_strKey;
    }

    // A picture of the studio with the dock, for inspection.
    Controller().ShowWindow(true);
    QWidget* window = Controller().GetMainWindow();
    window->resize(1600, 1000);
    panel->m_pTagList->setCurrentIndex(panel->m_pTagList->findText("All"));
    QTest::qWait(200);
    QTest::mouseClick(panel->m_vecTiles.front().first, Qt::LeftButton, Qt::NoModifier,
                      QPoint(20, 20));
    EXPECT_FALSE(panel->m_pDescription->text().isEmpty());
    QDir().mkpath(TEST_OUTPUT_DIR);
    EXPECT_TRUE(window->grab().save(TEST_OUTPUT_DIR "/presets-dock.png"));
}

TEST_F(PresetsDockTest, DoubleClickAndPresetDropCreateLights)
{
    CPresetPanel* panel = Panel();
    ASSERT_NE(panel, nullptr);
    panel->slotFilterComboChanged("All");
    CPresetWidget* round = Tile(*panel, "RoundLight");
    ASSERT_NE(round, nullptr);
    const size_t before = Project().GetLightNodes().size();

    QTest::mouseDClick(round, Qt::LeftButton, Qt::NoModifier, QPoint(20, 20));
    ASSERT_EQ(Project().GetLightNodes().size(), before + 1);
    EXPECT_EQ(Controller().GetCurrentNode(), Project().GetLightNodes().back());

    // What a preset drop target (the light list's) reads from the panel's drag, handed to the
    // controller as the list hands it.
    QMimeData data;
    data.setData("zarim/preset", CPresetWidget::DragPayload(round->m_rPreset));
    CZarimPresetDropTarget target(QStringList{"lightnode"});
    QString name;
    ASSERT_TRUE(target.GetDraggedPresetDetails(&data, name));
    static_cast<IPresetHandler&>(Controller()).CreateNodeFromPreset(name.toStdString());
    ASSERT_EQ(Project().GetLightNodes().size(), before + 2);
}

// The image presets shipped without a picture of their own name the picture shipped beside
// them: the light a tile makes shows what the tile shows.
TEST_F(PresetsDockTest, ImagePresetMakesALightThatShowsWhatItsTileShows)
{
    CPresetPanel* panel = Panel();
    ASSERT_NE(panel, nullptr);
    panel->slotFilterComboChanged("All");
    CPresetWidget* tile = Tile(*panel, "PictureLight");
    ASSERT_NE(tile, nullptr);
    ASSERT_TRUE(QTest::qWaitFor([tile] { return !tile->m_pixDragImage.isNull(); }, 60000));
    const QImage shown = tile->m_pixImage.toImage().convertToFormat(QImage::Format_RGB888);

    QTest::mouseDClick(tile, Qt::LeftButton, Qt::NoModifier, QPoint(20, 20));
    auto* light = dynamic_cast<CLNSuperLight*>(Controller().GetCurrentNode());
    ASSERT_NE(light, nullptr);
    EXPECT_EQ(light->m_eMasterShader, eST_Image);
    EXPECT_EQ(light->m_MasterImageData.m_TextureName.string(), PresetsFile("Landscape.tx"));

    // The light rendered as the tile was.
    CPictureRequester requester;
    static const int channels[4] = {1, 1, 1, 1};
    ASSERT_NE(Controller().RequestLightNodeRender(requester, 0xAB000000u | 0x7FF0u,
                                                  JT_PRESET_THUMBNAIL, 64, 64, *light,
                                                  std::string(), std::string(), std::string(),
                                                  1.0f, channels, eCH_PremultipliedRGBA, true),
              nullptr);
    ASSERT_TRUE(QTest::qWaitFor(
        [&requester] { return !requester.m_image.isNull() || requester.m_bFailed; }, 60000));
    ASSERT_FALSE(requester.m_bFailed);
    ASSERT_EQ(requester.m_image.size(), shown.size());
    int largest = 0;
    for (int y = 0; y < shown.height(); ++y)
        for (int x = 0; x < shown.width(); ++x)
        {
            const QColor a = shown.pixelColor(x, y);
            const QColor b = requester.m_image.pixelColor(x, y);
            largest = std::max({largest, std::abs(a.red() - b.red()),
                                std::abs(a.green() - b.green()), std::abs(a.blue() - b.blue())});
        }
    EXPECT_LE(largest, 2);
}

TEST_F(PresetsDockTest, PresetOfANonAsciiNameDroppedOnTheRenderViewCreatesALight)
{
    const QString key = QString::fromUtf8("Lumi\xC3\xA8re \xE2\x98\x80");
    // A presets folder of its own holding a shipped preset under that name.
    const QString folder = m_files.filePath("presets");
    ASSERT_TRUE(QDir().mkpath(folder));
    ASSERT_TRUE(QFile::copy(QDir(QCoreApplication::applicationDirPath())
                                .filePath("presets/RoundLight.xml"),
                            folder + "/" + key + ".xml"));
    qputenv("ZARIM_PRESETS_DIR", QFile::encodeName(folder));
    CPreset* preset = Project().LocatePreset(key.toUtf8().toStdString());
    qunsetenv("ZARIM_PRESETS_DIR");
    ASSERT_NE(preset, nullptr);
    const size_t before = Project().GetLightNodes().size();

    // What the render view's drop target reads from the panel's drag, handed on as the render
    // controller hands it.
    QMimeData data;
    data.setData("zarim/preset", CPresetWidget::DragPayload(*preset));
    CZarimPresetDropTarget target(QStringList{"lightnode"});
    QString name;
    ASSERT_TRUE(target.GetDraggedPresetDetails(&data, name));
    EXPECT_EQ(name, key);
    CNodeCreationParams place;
    place.m_fLongitude = 1.0f;
    place.m_fLatitude = 1.0f;
    place.m_nLightPaintMode = eLPM_Never;
    place.m_bValid = true;
    static_cast<IFunctionalGlowvex&>(Controller()).CreateNodeFromPreset(name, place);
    EXPECT_EQ(Project().GetLightNodes().size(), before + 1);
}

TEST_F(PresetsDockTest, ProjectMenuRunsTheAssetsDialog)
{
    CMainUI& controller = Controller();
    QPointer<CProjectAssetsDlg> seen;
    QString title;
    int rows = 0;
    QTimer closer;
    QObject::connect(&closer, &QTimer::timeout, [&] {
        auto* dialog = qobject_cast<CProjectAssetsDlg*>(QApplication::activeModalWidget());
        if (!dialog)
            return;
        closer.stop();
        seen = dialog;
        title = dialog->windowTitle();
        for (CDynamicListBoxItem* row = dialog->m_pList->TopItem(); row; row = row->m_pBelow)
            ++rows;
        dialog->slotCloseButtonPressed();
    });
    closer.start(5);
    controller.slotMenuProjectAssets();
    EXPECT_EQ(title, "Project Assets");
    EXPECT_GE(rows, 2);
    EXPECT_TRUE(seen.isNull());
}

namespace
{
// Counts the paint events a widget receives.
class CPaintCounter : public QObject
{
public:
    explicit CPaintCounter(QWidget& widget) { widget.installEventFilter(this); }
    int m_nPaints = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint)
            ++m_nPaints;
        return false;
    }
};
} // namespace

// Each change of an image path through the assets dialog marks the project, so that New, Open
// and Exit offer to save it; a relink that finds the image shows the new path at once.
TEST_F(PresetsDockTest, AssetEditsMarkTheProjectAndRelinkShowsTheNewPath)
{
    CMainUI& controller = Controller();
    controller.CreateInitialImageBackground(FilePath("gone/beach.hdr"));
    for (const std::string& name : {PresetsFile("beach.hdr"), FilePath("picked.hdr")})
    {
        // A one-pixel Radiance picture: a file that holds no picture is refused.
        QFile file(QFile::decodeName(name.c_str()));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("#?RADIANCE\nFORMAT=32-bit_rle_rgbe\n\n-Y 1 +X 1\n");
        file.write("\x80\x80\x80\x81", 4);
    }
    CProjectAssetsDlg dialog("MW", nullptr, controller, controller, controller);
    ASSERT_TRUE(dialog.Startup());
    dialog.resize(600, 300);
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    auto* image = static_cast<CProjectAssetListBoxItem*>(dialog.m_pList->TopItem());
    ASSERT_EQ(image->m_strPath, FilePath("gone/beach.hdr"));
    const QPoint row(image->m_nWidth / 2, image->m_nY + image->m_nHeight / 2);
    const QPoint cross(image->m_nWidth - image->m_nHeight / 2, row.y());
    auto imagePath = [&] {
        std::vector<CProjectAsset> assets;
        controller.GetReferencedImages(assets);
        return assets.empty() ? std::string("none") : assets[0].m_strPath;
    };

    // Relink with the image in the presets folder: the project and the row change, and the
    // list paints again.
    // The window is active first: its activation repaints every widget in it.
    dialog.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
    QTest::qWait(50);
    controller.GetCore().SetProjectModified(false);
    CPaintCounter paints(*dialog.m_pList);
    dialog.m_pRelinkButton->click();
    EXPECT_EQ(imagePath(), PresetsFile("beach.hdr"));
    EXPECT_TRUE(controller.IsProjectModified());
    EXPECT_TRUE(QTest::qWaitFor([&paints] { return paints.m_nPaints > 0; }));
    EXPECT_EQ(image->m_strPath, PresetsFile("beach.hdr"));

    // A relink that finds nothing to change leaves the project as it was.
    controller.GetCore().SetProjectModified(false);
    QTest::mouseClick(dialog.m_pRelinkButton, Qt::LeftButton);
    EXPECT_FALSE(controller.IsProjectModified());

    // A new file picked with a double click.
    CDialogScript script;
    script.File(QString::fromStdString(FilePath("picked.hdr")));
    QTest::mouseDClick(dialog.m_pList, Qt::LeftButton, Qt::NoModifier, row);
    EXPECT_EQ(script.m_vecCaptions, std::vector<QString>{"Select Image"});
    EXPECT_EQ(imagePath(), FilePath("picked.hdr"));
    EXPECT_TRUE(controller.IsProjectModified());

    // The image cleared with the cross.
    controller.GetCore().SetProjectModified(false);
    QTest::mouseClick(dialog.m_pList, Qt::LeftButton, Qt::NoModifier, cross);
    EXPECT_EQ(imagePath(), "");
    EXPECT_TRUE(controller.IsProjectModified());
}
