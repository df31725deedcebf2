// The "Presets" dock and the "Project Assets" dialog in the real studio: the panel lists the
// presets shipped beside the program (copied into the private data folder on the first start)
// with their rendered thumbnails, a double click and a preset drop create lights, and the
// project menu's entry runs the assets dialog.
#include "ProjectFixture.h"
#include "dialogs/CPresetPanel.h"
#include "dialogs/CPresetWidget.h"
#include "dialogs/CProjectAssetListBox.h"
#include "dialogs/CProjectAssetsDlg.h"
#include "kit/CZarimPresetDropTarget.h"
#include "scene/project/CPreset.h"

#include <QDir>
#include <QDockWidget>
#include <QLineEdit>
#include <QMimeData>
#include <QPointer>

#include <algorithm>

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
};
} // namespace

TEST_F(PresetsDockTest, DockListsThePresetsWithRenderedThumbnails)
{
    CPresetPanel* panel = Panel();
    ASSERT_NE(panel, nullptr);
    ASSERT_FALSE(Project().m_vecPresets.empty());
    EXPECT_EQ(panel->m_vecTiles.size(), Project().m_vecPresets.size());
    // Every thumbnail arrives from the render manager (its drag image is made from it).
    QTRY_VERIFY_WITH_TIMEOUT(std::all_of(panel->m_vecTiles.begin(), panel->m_vecTiles.end(),
                                         [](const auto& tile) {
                                             return !tile.first->m_pixDragImage.isNull();
                                         }),
                             60000);
    for (const auto& [tile, preset] : panel->m_vecTiles)
        EXPECT_EQ(tile->m_pixImage.size(), QSize(64, 64)) << preset->m_strKey;

    // A picture of the studio with the dock, for inspection.
    Controller().ShowWindow(true);
    QWidget* window = Controller().GetMainWindow();
    window->resize(1600, 1000);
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
