// The presets panel through its widgets: tiles and columns, tag filtering, selection, double
// click, the drag payload and thumbnails arriving from the render manager.
#include "FakeController.h"
#include "dialogs/CPresetPanel.h"
#include "dialogs/CPresetWidget.h"
#include "kit/CZarimComboBox.h"
#include "kit/CZarimPresetDropTarget.h"
#include "render/CRenderJob.h"
#include "scene/project/CPreset.h"
#include "scene/project/RUZOrAvaruziVazoridu.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QScrollArea>
#include <QTest>

#include <algorithm>
#include <memory>
#include <vector>

namespace
{
// A preset that records its thumbnail requests.
class CTestPreset : public CPreset
{
public:
    // The key doubles as the display name and, behind "About ", as the description, so a test can
    // tell from a tile's texts which preset it belongs to.
    CTestPreset(const char* key, std::vector<std::string> tags)
    {
        // The thumbnail jobs further down carry this id, and it is what leads a finished job back
        // to its preset's tile.
        AssignNewUniqueId();
        m_strType = "lightnode";
        m_strKey = key;
        m_strDisplayName = key;
        m_strDescription = std::string("About ") + key;
        m_vecTags = std::move(tags);
    }
    // Stores the arguments and reports success without rendering, so a tile's thumbnail changes
    // when a test hands the panel a job itself.
    bool RequestNew8BitThumbnail(IRenderManager& manager, IRenderRequester& requester,
                                 unsigned width, unsigned height) override
    {
        m_pManager = &manager;
        m_pRequester = &requester;
        m_nWidth = width;
        m_nHeight = height;
        return true;
    }
    void Initialise() override {}

    IRenderManager* m_pManager = nullptr;
    IRenderRequester* m_pRequester = nullptr;
    unsigned m_nWidth = 0;
    unsigned m_nHeight = 0;
};

// Builds a project of four presets and, on first use, a panel over it. The project holds plain
// pointers while m_vecOwned owns the presets, so a test can take one out of the project and still
// use it.
class PresetPanelTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The tags cover a shared tag (Soft, Outdoor), a preset with two tags, and two names that
        // start alike but differ in case (StudioLights, studioBox).
        Add("RoundLight", {"StudioLights", "Soft"});
        Add("StripBox", {"studioBox"});
        Add("SunDisc", {"Outdoor"});
        Add("Overcast", {"Soft", "Outdoor"});
    }
    void TearDown() override
    {
        // The panel goes first because its tiles refer to the presets. The project's pointers are
        // then dropped before m_vecOwned frees what they point to, since the project is destroyed
        // after m_vecOwned.
        m_pPanel.reset();
        m_project.m_vecPresets.clear();
    }
    // Tests call this before the first Panel(), so that the new preset is there when the panel
    // starts up. The index in m_vecOwned is the order of adding and stays the same when a preset
    // is erased from the project: 0 is RoundLight, 1 StripBox, 2 SunDisc, 3 Overcast.
    void Add(const char* key, std::vector<std::string> tags)
    {
        m_vecOwned.push_back(std::make_unique<CTestPreset>(key, std::move(tags)));
        m_project.m_vecPresets.push_back(m_vecOwned.back().get());
    }
    CPresetPanel& Panel()
    {
        if (!m_pPanel) {
            // The one fake controller fills all four interface arguments, so calls made through
            // them land in the same record.
            m_pPanel = std::make_unique<CPresetPanel>(nullptr, m_project, m_controller,
                                                      m_controller, m_controller, m_controller);
            m_pPanel->Startup();
        }
        return *m_pPanel;
    }
    // Resizes before showing, so a new panel appears at the wanted size, then waits until the
    // window is exposed. Called again, it resizes the panel that already exists.
    void ShowAt(const QSize& size)
    {
        Panel().resize(size);
        Panel().show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&Panel()));
    }
    std::vector<std::string> ShownKeys()
    {
        std::vector<std::string> keys;
        // isVisibleTo asks whether the tile would show if the panel did, so a tile hidden by the
        // filter is told apart from one whose panel is not on screen. The keys come in tile order,
        // which the tests compare too.
        for (auto& [tile, preset] : Panel().m_vecTiles)
            if (tile->isVisibleTo(&Panel()))
                keys.push_back(preset->m_strKey);
        return keys;
    }
    // Finds a tile whether or not the filter shows it; null if no tile has the key.
    CPresetWidget* Tile(const std::string& key)
    {
        for (auto& [tile, preset] : Panel().m_vecTiles)
            if (preset->m_strKey == key)
                return tile;
        return nullptr;
    }

    // The order of these members matters: the project is built from the controller, and the panel,
    // declared last, would be the first destroyed.
    CFakeController m_controller;
    RUZOrAvaruziVazoridu m_project{m_controller, m_controller};
    std::vector<std::unique_ptr<CTestPreset>> m_vecOwned;
    std::unique_ptr<CPresetPanel> m_pPanel;
};

// The size of the scroll area and the number of shown tiles, followed by the columns and rows
// expected for them.
struct CTileCountCase
{
    int m_nWidth;
    int m_nHeight;
    unsigned m_nShown;
    unsigned m_nColumns;
    unsigned m_nRows;
};

class TileCountTest : public PresetPanelTest, public ::testing::WithParamInterface<CTileCountCase>
{
};

} // namespace

TEST_P(TileCountTest, ColumnsAndRowsFitTheScrollArea)
{
    const CTileCountCase& c = GetParam();
    CPresetPanel& panel = Panel();
    // Without frame and margins the whole width and height given in the case are room for tiles.
    panel.m_pScrollArea->setFrameShape(QFrame::NoFrame);
    panel.m_pScrollArea->setContentsMargins(0, 0, 0, 0);
    panel.m_pScrollArea->resize(c.m_nWidth, c.m_nHeight);
    // Set directly, so a case can count ten tiles although the fixture has four presets.
    panel.m_nShownCount = c.m_nShown;
    // 99 is not an expected result in any case, so the cases that expect 0 also prove that the
    // call writes both values.
    unsigned columns = 99;
    unsigned rows = 99;
    panel.CalcualteTileCount(QSize(), columns, rows, false);
    // For 280 x 150 with 10 tiles, 280 / 70 gives 4 columns and so 3 rows, 210 pixels high. That
    // exceeds 150, so the scroll bar leaves 267 pixels: 3 columns and 4 rows. At 1000 wide 14
    // columns would fit, but the count stops at the 10 tiles shown. At 69 wide not one tile fits,
    // and both results are 0.
    EXPECT_EQ(columns, c.m_nColumns);
    EXPECT_EQ(rows, c.m_nRows);
}

// Tiles are 70 pixels; a scroll bar is taken as 13 pixels once the rows do not fit (here the
// shown count is the most tiles any filter shows).
INSTANTIATE_TEST_SUITE_P(Widths, TileCountTest,
                         ::testing::Values(CTileCountCase{300, 400, 10, 4, 3},
                                           CTileCountCase{300, 150, 10, 4, 3},
                                           CTileCountCase{280, 400, 10, 4, 3},
                                           CTileCountCase{280, 150, 10, 3, 4},
                                           CTileCountCase{1000, 400, 10, 10, 1},
                                           CTileCountCase{70, 400, 3, 1, 3},
                                           CTileCountCase{69, 400, 3, 0, 0},
                                           CTileCountCase{300, 400, 0, 0, 0}));

TEST_F(PresetPanelTest, ResizedPanelPlacesTilesInColumnsThatFitItsWidth)
{
    // With RoundLight this makes seven presets tagged StudioLights, the filter a new panel starts
    // with.
    for (int i = 0; i < 6; ++i)
        Add(("Extra" + std::to_string(i)).c_str(), {"StudioLights"});
    for (int width : {160, 300, 520}) {
        ShowAt(QSize(width, 400));
        CPresetPanel& panel = Panel();
        // The layout for a new size may come after the resize itself, so the test waits for the
        // panel to store the new width before it measures.
        ASSERT_TRUE(QTest::qWaitFor([&] { return panel.m_rectStored.width() == width; })) << width;
        const int room = panel.m_pScrollArea->viewport()->width();
        // Has to stop the test on failure, because the row check below divides by the column
        // count.
        ASSERT_GE(panel.m_nColumns, 1u) << width;
        // One more column must not have fitted. The 13 pixels of slack either way allow for a
        // scroll bar that was counted but is not shown, or the reverse.
        EXPECT_LE(int(panel.m_nColumns) * 70, room + 13) << width;
        EXPECT_GT(int(panel.m_nColumns + 1) * 70, room - 13) << width;
        // Distinct x positions are the columns really used. Seven tiles are enough to fill the
        // first row even at 520 pixels, where at most 7 columns fit.
        std::set<int> xs;
        for (auto& [tile, preset] : panel.m_vecTiles) {
            if (!tile->isVisibleTo(&panel))
                continue;
            xs.insert(tile->x());
            EXPECT_EQ(tile->size(), QSize(70, 70));
        }
        EXPECT_EQ(xs.size(), size_t(panel.m_nColumns)) << width;
        // Seven tiles divided by the columns, rounded up: 2 columns give (7 + 1) / 2 = 4 rows, 4
        // columns give 10 / 4 = 2.
        EXPECT_EQ(panel.m_nRows, (7 + panel.m_nColumns - 1) / panel.m_nColumns) << width;
    }
}

// The column count is kept when the filter changes: laid out for a few tiles that need no scroll
// bar, it leaves room for the scroll bar that all of them need, so that "All" never scrolls
// sideways.
TEST_F(PresetPanelTest, ColumnsKeptForAnotherFilterFitBesideItsScrollBar)
{
    // Seven presets now have StudioLights, and with the two below there are twelve in all. In 3
    // columns that is 3 rows (210 pixels) against 4 rows (280 pixels), so at some heights "All"
    // needs a scroll bar where "StudioLights" does not.
    for (int i = 0; i < 6; ++i)
        Add(("Studio" + std::to_string(i)).c_str(), {"StudioLights"});
    for (int i = 0; i < 2; ++i)
        Add(("Sky" + std::to_string(i)).c_str(), {"Outdoor"});
    // A panel as on a first start: laid out for "StudioLights", then "All" chosen.
    for (int height = 240; height <= 360; height += 20)
        for (int width = 190; width <= 260; width += 3) {
            // A fresh panel for each size starts at "StudioLights" again; a reused one would still
            // be at "All" from the round before.
            m_pPanel.reset();
            ShowAt(QSize(width, height));
            CPresetPanel& panel = Panel();
            ASSERT_TRUE(QTest::qWaitFor([&] { return panel.m_rectStored.width() == width; }));
            ASSERT_EQ(panel.m_strCurrentFilter, "StudioLights");
            for (QAction* action : panel.m_pTagList->m_pMenu->actions())
                if (action->text() == "All")
                    action->trigger();
            // Runs the event loop briefly, so that layout work queued by the new filter is done
            // before the tiles are measured.
            QTest::qWait(5);
            ASSERT_EQ(panel.m_strCurrentFilter, "All");
            const QWidget* view = panel.m_pScrollArea->viewport();
            for (auto& [tile, preset] : panel.m_vecTiles) {
                ASSERT_TRUE(tile->isVisibleTo(&panel)) << preset->m_strKey;
                // The tile's right edge in viewport coordinates; past the viewport's width, the
                // tile would be cut off or need sideways scrolling.
                EXPECT_LE(tile->mapTo(view, QPoint()).x() + tile->width(), view->width())
                    << preset->m_strKey << " at " << width << " x " << height;
            }
        }
}

TEST_F(PresetPanelTest, TagListPrefersStudioLightsAndFiltersByAWholeTag)
{
    ShowAt(QSize(400, 400));
    CPresetPanel& panel = Panel();
    EXPECT_EQ(panel.m_pTagList->m_strCurrentText, "StudioLights");
    // "All" and the four different tags; Soft and Outdoor are each on two presets but listed once.
    ASSERT_EQ(panel.m_pTagList->count(), 5);
    EXPECT_EQ(panel.m_pTagList->findText("All"), 0);
    EXPECT_EQ(ShownKeys(), (std::vector<std::string>{"RoundLight"}));

    // An entry is one tag, matched whole without regard to case, never a list of patterns.
    const std::vector<std::pair<QString, std::vector<std::string>>> cases = {
        {"All", {"RoundLight", "StripBox", "SunDisc", "Overcast"}},
        {"Outdoor", {"SunDisc", "Overcast"}},
        {"soft", {"RoundLight", "Overcast"}},
        {"Studio*", {}},
        {"Soft Outdoor", {}},
        {"Outdoor All", {}},
        {"Nothing", {}},
    };
    for (const auto& [filter, keys] : cases) {
        // Calling the slot directly allows texts that are not in the list. Such a text is still
        // stored as the current filter, and no tile is shown.
        panel.slotFilterComboChanged(filter);
        EXPECT_EQ(panel.m_strCurrentFilter, filter);
        EXPECT_EQ(ShownKeys(), keys) << filter.toStdString();
    }
}

// Tags outside ASCII and tags with blanks are listed as they are and show their presets when
// chosen from the list's menu.
TEST_F(PresetPanelTest, ChosenTagsOutsideAsciiOrWithBlanksShowTheirPresets)
{
    Add("Cube", {"W\xc3\xbcrfel"});
    // "Studio Lights" with a blank is a tag of its own beside "StudioLights", and choosing it must
    // not bring up RoundLight.
    Add("Lantern", {"\xe5\x85\x89", "Studio Lights"});
    Add("Softbox", {"Studio Lights"});
    ShowAt(QSize(400, 400));
    CPresetPanel& panel = Panel();
    QStringList entries;
    for (QAction* action : panel.m_pTagList->m_pMenu->actions())
        entries << action->text();
    // "All" comes first and the tags follow sorted without regard to case: by plain character
    // codes "studioBox" would come after "StudioLights".
    EXPECT_EQ(entries, (QStringList{"All", "Outdoor", "Soft", "Studio Lights", "studioBox",
                                    "StudioLights", QString::fromUtf8("W\xc3\xbcrfel"),
                                    QString::fromUtf8("\xe5\x85\x89")}));

    const std::vector<std::pair<QString, std::vector<std::string>>> cases = {
        {QString::fromUtf8("W\xc3\xbcrfel"), {"Cube"}},
        {"Studio Lights", {"Lantern", "Softbox"}},
        {QString::fromUtf8("\xe5\x85\x89"), {"Lantern"}},
    };
    for (const auto& [entry, keys] : cases) {
        // Kept in a variable because actions() returns a new list per call, and the search needs
        // begin and end of the same one.
        const QList<QAction*> actions = panel.m_pTagList->m_pMenu->actions();
        const auto action = std::find_if(actions.begin(), actions.end(),
                                         [&](QAction* a) { return a->text() == entry; });
        ASSERT_NE(action, actions.end()) << entry.toStdString();
        (*action)->trigger();
        EXPECT_EQ(panel.m_pTagList->m_strCurrentText, entry);
        EXPECT_EQ(ShownKeys(), keys) << entry.toStdString();
    }
}

TEST_F(PresetPanelTest, WithoutStudioLightsTheTagListStartsAtAll)
{
    // Takes out RoundLight, the one preset tagged StudioLights, before the panel is first built.
    m_project.m_vecPresets.erase(m_project.m_vecPresets.begin());
    EXPECT_EQ(Panel().m_pTagList->m_strCurrentText, "All");
    EXPECT_EQ(Panel().m_strCurrentFilter, "All");
}

TEST_F(PresetPanelTest, ClickSelectsAndDescribesDoubleClickCreatesTheNode)
{
    ShowAt(QSize(400, 400));
    CPresetPanel& panel = Panel();
    // SunDisc is hidden under the starting filter and has to be on show to be clicked.
    panel.slotFilterComboChanged("All");
    CPresetWidget* round = Tile("RoundLight");
    CPresetWidget* sun = Tile("SunDisc");
    QTest::mouseClick(round, Qt::LeftButton, Qt::NoModifier, QPoint(10, 10));
    EXPECT_TRUE(round->m_bSelected);
    EXPECT_EQ(panel.m_pDescription->text(), "About RoundLight");
    EXPECT_TRUE(panel.m_pDescription->isReadOnly());
    EXPECT_EQ(m_controller.Count("CreateNodeFromPreset"), 0);

    QTest::mouseClick(sun, Qt::LeftButton, Qt::NoModifier, QPoint(10, 10));
    EXPECT_FALSE(round->m_bSelected);
    EXPECT_TRUE(sun->m_bSelected);
    EXPECT_EQ(panel.m_pDescription->toolTip(), "About SunDisc");

    // Choosing the current filter again is no relayout: the selection stays.
    panel.slotFilterComboChanged("All");
    EXPECT_TRUE(sun->m_bSelected);

    QTest::mouseDClick(sun, Qt::LeftButton, Qt::NoModifier, QPoint(10, 10));
    // Comparing the whole list of calls also proves that the double click creates one node, not
    // two.
    EXPECT_EQ(m_controller.CallsOf({"CreateNodeFromPreset"}),
              (std::vector<std::string>{"CreateNodeFromPreset(SunDisc)"}));

    // A press on the panel's background clears the selection and the description.
    QTest::mouseClick(&panel, Qt::LeftButton, Qt::NoModifier, QPoint(1, 1));
    EXPECT_FALSE(sun->m_bSelected);
    EXPECT_TRUE(panel.m_pDescription->text().isEmpty());

    // A right press does not select.
    QTest::mouseClick(round, Qt::RightButton, Qt::NoModifier, QPoint(10, 10));
    // The background click above left nothing selected, so a selection here could come from the
    // right press alone.
    EXPECT_FALSE(round->m_bSelected);
}

TEST_F(PresetPanelTest, DragPayloadIsKindAndKeyReadByThePresetDropTarget)
{
    CPresetWidget* tile = Tile("RoundLight");
    ASSERT_NE(tile, nullptr);
    // The kind (m_strType) and the key, joined by an exclamation mark.
    EXPECT_EQ(CPresetWidget::DragPayload(tile->m_rPreset), QByteArray("lightnode!RoundLight"));
    EXPECT_EQ(tile->toolTip(), "RoundLight");

    QMimeData data;
    data.setData("zarim/preset", CPresetWidget::DragPayload(tile->m_rPreset));
    CZarimPresetDropTarget target(QStringList{"lightnode"});
    QString name;
    ASSERT_TRUE(target.GetDraggedPresetDetails(&data, name));
    EXPECT_EQ(name, "RoundLight");

    // A key in UTF-8 stays whole.
    m_vecOwned[1]->m_strKey = "Lumi\xc3\xa8re";
    // The payload is built from the key as it is at the call, so the new key of the second preset
    // is the one sent.
    data.setData("zarim/preset", CPresetWidget::DragPayload(*m_vecOwned[1]));
    ASSERT_TRUE(target.GetDraggedPresetDetails(&data, name));
    EXPECT_EQ(name, QString::fromUtf8("Lumi\xc3\xa8re"));
}

TEST_F(PresetPanelTest, EveryPresetAsksForA64PixelThumbnailForThePanel)
{
    // Building and starting the panel is enough to send the requests; it need not be shown, and
    // presets hidden by the filter are asked too.
    CPresetPanel& panel = Panel();
    for (const auto& preset : m_vecOwned) {
        // The cast yields the address of the base part, which can differ from that of the whole
        // object under multiple inheritance.
        EXPECT_EQ(preset->m_pManager, static_cast<IRenderManager*>(&m_controller));
        EXPECT_EQ(preset->m_pRequester, static_cast<IRenderRequester*>(&panel));
        EXPECT_EQ(preset->m_nWidth, 64u);
        EXPECT_EQ(preset->m_nHeight, 64u);
    }
}

namespace
{
// A finished thumbnail job of the given size, tagged 0xAB with the id: one colour, the top
// right pixel white unless the job is flat.
struct CThumbnailJob
{
    // The pixels are three bytes each, red, green, blue, row after row without padding. The job
    // points into this object's own buffer, so the object must stay in place while the panel reads
    // the job.
    CThumbnailJob(IRenderRequester& requester, unsigned id, int width, int height, QRgb colour,
                  bool flat = false)
        : m_job(requester, nullptr), m_vecPixels(size_t(width) * height * 3)
    {
        m_job.m_eJobType = JT_PRESET_THUMBNAIL;
        // The tag takes the top byte and the id the 24 bits below it: id 5 becomes 0xAB000005.
        m_job.m_nDuplicateKind = id | 0xAB000000u;
        m_job.InitialiseSize(width, height);
        for (size_t i = 0; i < m_vecPixels.size(); i += 3) {
            m_vecPixels[i] = static_cast<unsigned char>(qRed(colour));
            m_vecPixels[i + 1] = static_cast<unsigned char>(qGreen(colour));
            m_vecPixels[i + 2] = static_cast<unsigned char>(qBlue(colour));
        }
        // At width 64 this fills bytes 189 to 191, the last pixel of the first row. The odd pixel
        // keeps the image from counting as one colour, which the panel draws differently. The
        // width test spares the empty buffer of a 0 x 0 job.
        if (!flat && width > 0)
            std::fill_n(m_vecPixels.begin() + (width - 1) * 3, 3, 255);
        m_job.m_pDisplayImage = m_vecPixels.data();
    }
    CRenderJob m_job;
    std::vector<unsigned char> m_vecPixels;
};
} // namespace

TEST_F(PresetPanelTest, ThumbnailsReachTheirTileSizedFromTheJob)
{
    CPresetPanel& panel = Panel();
    CPresetWidget* round = Tile("RoundLight");
    CPresetWidget* sun = Tile("SunDisc");
    // The image a tile has before its thumbnail arrives. It is compared with Overcast's tile
    // later, so it also relies on waiting tiles looking alike.
    const QImage before = sun->m_pixImage.toImage();
    EXPECT_TRUE(round->m_pixDragImage.isNull());

    CThumbnailJob red(panel, m_vecOwned[0]->m_nId, 64, 64, qRgb(200, 0, 0));
    panel.RenderComplete(&red.m_job);
    const QImage shown = round->m_pixImage.toImage();
    ASSERT_EQ(shown.size(), QSize(64, 64));
    EXPECT_EQ(shown.pixelColor(0, 0), QColor(200, 0, 0));
    EXPECT_EQ(shown.pixelColor(63, 63), QColor(200, 0, 0));
    // The drag image halves every component, alpha too.
    const QColor half = round->m_pixDragImage.toImage().pixelColor(5, 5);
    // 200 / 2 = 100, and the full alpha of 255 halves to 127 in whole numbers.
    EXPECT_EQ(half.red(), 100);
    EXPECT_EQ(half.green(), 0);
    EXPECT_EQ(half.alpha(), 127);

    // A smaller job is read at its own size and scaled to the tile.
    CThumbnailJob small(panel, m_vecOwned[2]->m_nId, 16, 8, qRgb(0, 0, 240));
    panel.RenderComplete(&small.m_job);
    const QImage scaled = sun->m_pixImage.toImage();
    ASSERT_EQ(scaled.size(), QSize(64, 64));
    EXPECT_EQ(scaled.pixelColor(32, 32), QColor(0, 0, 240));

    // Failed and skipped jobs leave the image; unknown or removed presets are dropped.
    CThumbnailJob green(panel, m_vecOwned[2]->m_nId, 64, 64, qRgb(0, 250, 0));
    panel.RenderFailed(&green.m_job);
    panel.RenderSkipped(&green.m_job);
    EXPECT_EQ(sun->m_pixImage.toImage().pixelColor(1, 1), QColor(0, 0, 240));
    // An id that fits below the tag but stands for a preset the project does not have.
    CThumbnailJob stranger(panel, 0xFFFFF0u, 64, 64, qRgb(0, 250, 0));
    panel.RenderComplete(&stranger.m_job);
    // SunDisc leaves the project, but m_vecOwned keeps it alive and its tile remains, so the image
    // can still be checked.
    m_project.m_vecPresets.erase(m_project.m_vecPresets.begin() + 2);
    panel.RenderComplete(&green.m_job);
    EXPECT_EQ(sun->m_pixImage.toImage().pixelColor(1, 1), QColor(0, 0, 240));
    EXPECT_EQ(Tile("Overcast")->m_pixImage.toImage(), before);

    // A thumbnail of one colour throughout shows as a patch on a backdrop that sets it off.
    CThumbnailJob black(panel, m_vecOwned[0]->m_nId, 64, 64, qRgb(0, 0, 0), true);
    panel.RenderComplete(&black.m_job);
    const QImage patch = round->m_pixImage.toImage();
    EXPECT_EQ(patch.pixelColor(32, 32), QColor(0, 0, 0));
    // The patch keeps the thumbnail's own colour in the middle, while the backdrop near the
    // corners goes the other way: light behind black here, dark behind white below.
    EXPECT_GE(qGray(patch.pixel(1, 1)), 160);
    EXPECT_GE(qGray(patch.pixel(62, 62)), 160);
    CThumbnailJob white(panel, m_vecOwned[0]->m_nId, 64, 64, qRgb(255, 255, 255), true);
    panel.RenderComplete(&white.m_job);
    EXPECT_EQ(round->m_pixImage.toImage().pixelColor(32, 32), QColor(255, 255, 255));
    EXPECT_LE(qGray(round->m_pixImage.toImage().pixel(1, 1)), 96);

    // A job without pixels or without a size is dropped.
    CThumbnailJob empty(panel, m_vecOwned[3]->m_nId, 0, 0, qRgb(0, 250, 0));
    panel.RenderComplete(&empty.m_job);
    EXPECT_EQ(Tile("Overcast")->m_pixImage.toImage(), before);
}
