/*
 * Checks how the main window keeps its position and its dock and toolbar layout, with a fake
 * settings store in place of a real one. The layout tests build a ProgramWindow whose docks start
 * at the bottom and toolbars at the top, restore a record into it, and often compare the outcome
 * through ExpectDefaultLayout, which wants them at the sides. Layout records are base64 text
 * around the bytes of Qt's saveGeometry and saveState; Decode and Encode convert between the two
 * so that tests can compare or damage the raw bytes.
 */
#include "FakeSettings.h"
#include "core/Base64.h"
#include "kit/CDockRoom.h"
#include "kit/CZarimMainWindow.h"
#include "kit/CZarimToolbar.h"

#include <gtest/gtest.h>

#include <QDockWidget>
#include <QGuiApplication>
#include <QLabel>
#include <QMenuBar>
#include <QScreen>
#include <QSignalSpy>
#include <QTest>

#include <memory>
#include <random>

namespace {

// Qt's saveState and restoreState identify docks by object name, so these strings have to match
// the names inside the layout records used below.
const char* const g_dockNames[] = {"Light List",      "Light Controls", "Presets",
                                   "Lights",          "Render View",    "Canvas",
                                   "Light Preview",   "Render Settings", "Light Properties",
                                   "SuperLight Properties", "Node Preview"};
// A toolbar takes this text as its object name too, which is how a layout record finds it.
const char* const g_toolbarNames[] = {"Create Toolbar", "Edit Toolbar", "Project Toolbar",
                                      "Help Toolbar"};

// A main window with the program's docks and toolbars, all docked at the bottom.
class ProgramWindow
{
public:
    ProgramWindow()
        : m_window(nullptr, "MW", m_settings)
    {
        // The default layout puts two columns in one area and tabs two docks together,
        // arrangements that nesting and tabbing permit.
        m_window.setDockOptions(QMainWindow::AnimatedDocks | QMainWindow::AllowNestedDocks |
                                QMainWindow::AllowTabbedDocks);
        m_window.menuBar()->addMenu("File");
        for (const char* name : g_dockNames) {
            auto* dock = new QDockWidget(name, &m_window);
            // Needed twice: Dock() finds the dock by this name, and Qt writes it into the saved
            // state.
            dock->setObjectName(name);
            dock->setWidget(new QLabel(name));
            // No dock of the default layout belongs at the bottom, so a restore that does nothing
            // cannot pass for one that worked.
            m_window.addDockWidget(Qt::BottomDockWidgetArea, dock);
        }
        for (const char* name : g_toolbarNames) {
            auto* toolbar = new CZarimToolbar(name, 32);
            toolbar->addAction("A");
            // At the top for the same reason: the default layout has the toolbars on the left.
            m_window.addToolBar(Qt::TopToolBarArea, toolbar);
        }
    }

    // Expects one of g_dockNames. An unknown name gives null, which the tests dereference.
    QDockWidget* Dock(const char* name)
    {
        return m_window.findChild<QDockWidget*>(name, Qt::FindDirectChildrenOnly);
    }
    CZarimToolbar* Toolbar(const char* name) { return m_window.findChild<CZarimToolbar*>(name); }
    Qt::DockWidgetArea Area(const char* name) { return m_window.dockWidgetArea(Dock(name)); }

    // Has to stay above m_window: the window uses the settings from its constructor to its
    // destructor, which stores the position, so they must be built first and destroyed last.
    FakeSettings m_settings;
    CZarimMainWindow m_window;
};

// Whether the window shows the built-in default arrangement.
void ExpectDefaultLayout(ProgramWindow& program)
{
    for (const char* name : {"Light List", "Light Controls", "Presets", "Render View", "Canvas"}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(program.Area(name), Qt::LeftDockWidgetArea);
        // isHidden asks about the dock's own hidden state, so the answer does not depend on
        // whether the window around it is on screen.
        EXPECT_FALSE(program.Dock(name)->isHidden());
    }
    for (const char* name : {"Light Preview", "Render Settings", "Light Properties"}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(program.Area(name), Qt::RightDockWidgetArea);
        EXPECT_FALSE(program.Dock(name)->isHidden());
    }
    EXPECT_TRUE(program.Dock("Lights")->isHidden());
    EXPECT_TRUE(program.Dock("SuperLight Properties")->isHidden());
    EXPECT_TRUE(program.Dock("Node Preview")->isHidden());
    // tabifiedDockWidgets leaves out the dock it is asked about, so a list of one means a group of
    // exactly two, with "Light Preview" outside it.
    EXPECT_EQ(program.m_window.tabifiedDockWidgets(program.Dock("Light Properties")),
              QList<QDockWidget*>{program.Dock("Render Settings")});
    for (const char* name : g_toolbarNames) {
        SCOPED_TRACE(name);
        EXPECT_EQ(program.m_window.toolBarArea(program.Toolbar(name)), Qt::LeftToolBarArea);
        EXPECT_EQ(program.Toolbar(name)->orientation(), Qt::Vertical);
        EXPECT_FALSE(program.Toolbar(name)->isHidden());
    }
    // Two columns in the left area; the first is the narrower.
    const QRect list = program.Dock("Light List")->geometry();
    const QRect view = program.Dock("Render View")->geometry();
    // QRect::right() is the last pixel inside, so a column covering 0 to 199 passes when the next
    // one begins at 200 or later.
    EXPECT_LT(list.right(), view.left());
    EXPECT_LT(list.width(), view.width());
    EXPECT_LT(program.Dock("Light Controls")->geometry().top(),
              program.Dock("Presets")->geometry().top());
}

// base64_decode returns a new array and sets the length. The unique_ptr owns that array, and the
// QByteArray makes its own copy before it is freed.
QByteArray Decode(const std::string& text)
{
    unsigned int length = 0;
    std::unique_ptr<unsigned char[]> bytes(base64_decode(text, length));
    return QByteArray(reinterpret_cast<const char*>(bytes.get()), static_cast<int>(length));
}

// Passes the size along, so zero bytes inside a record are encoded like others instead of ending
// it.
std::string Encode(const QByteArray& bytes)
{
    return base64_encode(reinterpret_cast<const unsigned char*>(bytes.constData()),
                         static_cast<unsigned int>(bytes.size()));
}

TEST(MainWindowTest, ConstructionSetsTheLookAndTheSavedPosition)
{
    FakeSettings settings;
    // The window's name is also the key of its position, with x and y packed into one unsigned
    // number. It must be stored before the construction, which reads it.
    settings.m_unsigned["MW"] = CZarimGui::PackPosition(QPoint(120, 80));
    CZarimMainWindow window(nullptr, "MW", settings);
    EXPECT_EQ(window.pos(), QPoint(120, 80));
    EXPECT_EQ(window.objectName(), "MainApplicationWindow");
    EXPECT_TRUE(window.autoFillBackground());
    // The three groups must agree, or the background would change when the window loses focus or
    // is disabled.
    for (auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
        EXPECT_EQ(window.palette().color(group, QPalette::Window), QColor(60, 60, 61));

    // grab() paints without showing the window; (25, 20) is the middle of the 50 x 40 area, so
    // this tests what is drawn and not just the palette.
    window.resize(50, 40);
    const QImage image = window.grab().toImage();
    EXPECT_EQ(image.pixelColor(25, 20), QColor(60, 60, 61));
}

TEST(MainWindowTest, PositionOffEveryScreenIsIgnored)
{
    FakeSettings settings;
    // On a screen of 800 x 600 at the origin, bottomRight() is (799, 599) and the stored point
    // (849, 649).
    const QPoint outside = QGuiApplication::primaryScreen()->geometry().bottomRight() + QPoint(50, 50);
    settings.m_unsigned["MW"] = CZarimGui::PackPosition(outside);
    CZarimMainWindow window(nullptr, "MW", settings);
    EXPECT_NE(window.pos(), outside);
}

TEST(MainWindowTest, CloseIsRefusedAndSignalled)
{
    FakeSettings settings;
    CZarimMainWindow window(nullptr, "MW", settings);
    QSignalSpy closed(&window, &CZarimMainWindow::itemCloseEventRaised);
    window.move(100, 120);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));

    // close() returns false when the close event is not accepted, so the window stays while its
    // signal tells the owner of the request.
    EXPECT_FALSE(window.close());
    EXPECT_TRUE(window.isVisible());
    EXPECT_EQ(closed.count(), 1);
    // Read while the window still lives, so the value cannot come from the save on destruction.
    EXPECT_EQ(settings.m_unsigned["MW"], CZarimGui::PackPosition(window.pos()));
}

TEST(MainWindowTest, HideShowAndResizeAreSignalled)
{
    FakeSettings settings;
    CZarimMainWindow window(nullptr, "MW", settings);
    QSignalSpy shown(&window, &CZarimMainWindow::itemShowEventRaised);
    QSignalSpy hidden(&window, &CZarimMainWindow::itemHideEventRaised);
    QSignalSpy resized(&window, &CZarimMainWindow::itemResizeEventRaised);
    window.resize(300, 200);
    window.show();
    EXPECT_EQ(shown.count(), 1);
    window.resize(320, 210);
    // Only a lower bound, since the platform may add resize events of its own around showing.
    EXPECT_GE(resized.count(), 1);
    window.hide();
    EXPECT_EQ(hidden.count(), 1);
}

TEST(MainWindowTest, DestructionSavesThePosition)
{
    FakeSettings settings;
    {
        // The inner scope ends the window's life, so its destructor has stored the position before
        // the check reads it.
        CZarimMainWindow window(nullptr, "MW", settings);
        window.move(140, 60);
    }
    EXPECT_EQ(settings.m_unsigned["MW"], CZarimGui::PackPosition(QPoint(140, 60)));
}

TEST(MainWindowTest, GeometryAndStateRoundTrip)
{
    ProgramWindow program;
    // Neither the constructor (bottom) nor the default layout (left) puts "Canvas" on the right,
    // so finding it there later proves that the saved record was used.
    program.m_window.addDockWidget(Qt::RightDockWidgetArea, program.Dock("Canvas"));
    program.m_window.show();

    std::string geometry, state;
    program.m_window.GetGeometryAndState(geometry, state);
    EXPECT_EQ(Decode(geometry), program.m_window.saveGeometry());
    // The 0 is the version number Qt writes into the record; a state saved under another version
    // would have different bytes.
    EXPECT_EQ(Decode(state), program.m_window.saveState(0));

    program.m_window.SaveGeometryAndState();
    EXPECT_EQ(program.m_settings.m_string["windowGeometry"], geometry);
    EXPECT_EQ(program.m_settings.m_string["windowState"], state);

    // Disturbs an area and a visibility, so the restore has to bring back both.
    program.m_window.addDockWidget(Qt::LeftDockWidgetArea, program.Dock("Canvas"));
    program.Dock("Presets")->hide();
    program.m_window.RestoreSavedGeometryAndState();
    EXPECT_EQ(program.Area("Canvas"), Qt::RightDockWidgetArea);
    EXPECT_FALSE(program.Dock("Presets")->isHidden());
}

// A layout saved with "Canvas" squeezed to its title bar, as a smaller window can leave it,
// restored into a window before it is first shown (a start) and into a shown one (a layout
// command): once shown, every visible docked dock is at least usable in both directions.
TEST(MainWindowTest, ARestoredLayoutGivesEveryVisibleDockAUsableSize)
{
    const QSize size(1280, 766);
    std::string state;
    {
        ProgramWindow program;
        program.m_window.show();
        program.m_window.RestoreDefaultGeometryAndState();
        program.m_window.resize(size);
        QCoreApplication::processEvents();
        QDockWidget* view = program.Dock("Render View");
        QDockWidget* canvas = program.Dock("Canvas");
        // Asks for all of the two docks' joint height for the view and none for the canvas: 400
        // and 200 become 600 and 0. The canvas then shrinks as far as its minimum lets it.
        program.m_window.resizeDocks({view, canvas}, {view->height() + canvas->height(), 0},
                                     Qt::Vertical);
        // The new heights may need several turns of the event loop, so this polls for up to five
        // seconds. Without a squeezed canvas in the record, the rest of the test would prove
        // nothing.
        ASSERT_TRUE(QTest::qWaitFor(
            [&] { return canvas->height() < CDockRoom::kUsableExtent; }, 5000))
            << canvas->height();
        // Fetched only because the call gives both; the windows below are sized directly and take
        // the state alone.
        std::string geometry;
        program.m_window.GetGeometryAndState(geometry, state);
    }
    for (const bool shownFirst : {false, true}) {
        SCOPED_TRACE(shownFirst ? "into a shown window" : "before the window shows");
        ProgramWindow program;
        program.m_window.resize(size);
        if (shownFirst)
            program.m_window.show();
        ASSERT_TRUE(program.m_window.RestoreState(state));
        // Changes nothing in the pass that has already shown the window.
        program.m_window.show();
        QDockWidget* canvas = program.Dock("Canvas");
        EXPECT_TRUE(QTest::qWaitFor(
            [&] { return canvas->height() >= CDockRoom::kUsableExtent; }, 5000))
            << "Canvas " << canvas->height() << " px tall";
        // A tab behind another is laid out outside the window.
        for (QDockWidget* dock : program.m_window.findChildren<QDockWidget*>()) {
            if (!dock->isVisible() || dock->isFloating() ||
                !program.m_window.rect().intersects(dock->geometry()))
                continue;
            SCOPED_TRACE(dock->objectName().toStdString());
            EXPECT_GE(dock->width(), CDockRoom::kUsableExtent);
            EXPECT_GE(dock->height(), CDockRoom::kUsableExtent);
        }
    }
}

TEST(MainWindowTest, DefaultLayoutArrangesTheProgramsDocks)
{
    ProgramWindow program;
    program.m_window.show();
    program.m_window.RestoreDefaultGeometryAndState();
    ExpectDefaultLayout(program);
}

TEST(MainWindowTest, MissingRecordsGiveTheDefault)
{
    ProgramWindow program;
    program.m_window.show();
    // The settings hold neither a "windowGeometry" nor a "windowState" entry at this point.
    program.m_window.RestoreSavedGeometryAndState();
    ExpectDefaultLayout(program);
}

TEST(MainWindowTest, EmptyStoredStateRestoresNothing)
{
    ProgramWindow program;
    program.m_window.show();
    program.m_settings.m_string["windowGeometry"] = "";
    program.m_settings.m_string["windowState"] = "";
    program.m_window.RestoreSavedGeometryAndState();
    // Still where the constructor put it: neither a stored layout nor the default was applied.
    EXPECT_EQ(program.Area("Light List"), Qt::BottomDockWidgetArea);
    EXPECT_FALSE(program.m_window.RestoreState(""));
    EXPECT_FALSE(program.m_window.RestoreGeometry(""));
}

TEST(MainWindowTest, CorruptStoredLayoutFallsBackToTheDefault)
{
    const QByteArray good = Decode(CZarimMainWindow::sm_szDefaultState);
    // The last entry swaps only the first byte and keeps the length, so it differs from a good
    // record in nothing but its start.
    const std::string corrupt[] = {
        "!!!!",                                      // decodes to nothing
        "bm90IGEgbGF5b3V0IHJlY29yZA==",              // not a layout record
        Encode(good.left(good.size() / 2)),          // truncated
        Encode(QByteArray(1, char(0xFF)) + good.mid(1)), // wrong marker
    };
    for (const std::string& state : corrupt) {
        SCOPED_TRACE(state.substr(0, 24));
        // A new window for each record, with its docks at the bottom again; a reused one would
        // already have the default layout from the round before.
        ProgramWindow program;
        program.m_window.show();
        program.m_settings.m_string["windowGeometry"] = "%%%";
        program.m_settings.m_string["windowState"] = state;
        program.m_window.RestoreSavedGeometryAndState();
        ExpectDefaultLayout(program);
    }
}

TEST(MainWindowTest, DamagedRecordsNeverCrash)
{
    const QByteArray good = Decode(CZarimMainWindow::sm_szDefaultState);
    const QByteArray goodGeometry = Decode(CZarimMainWindow::sm_szDefaultGeometry);
    ProgramWindow program;
    program.m_window.show();
    // A fixed seed gives the same damage in each run, so a failure can be repeated.
    std::mt19937 random(7);
    for (int round = 0; round < 300; ++round) {
        QByteArray state = good;
        QByteArray geometry = goodGeometry;
        // Rounds 0, 1, 2 and 3 change one to four bytes, and round 4 starts again with one. The
        // same byte may be hit twice.
        for (int k = 0; k < 1 + round % 4; ++k) {
            state[static_cast<int>(random() % state.size())] = static_cast<char>(random());
            geometry[static_cast<int>(random() % geometry.size())] = static_cast<char>(random());
        }
        // The remainder plus 1 lies between 1 and the full size, so the cut record has at least
        // one byte. Results are not checked, because some damage may still leave a record that Qt
        // accepts.
        program.m_window.RestoreState(Encode(state.left(static_cast<int>(random() % state.size()) + 1)));
        program.m_window.RestoreState(Encode(state));
        program.m_window.RestoreGeometry(Encode(geometry));
    }
    // Whatever the damaged records did to the docks, the default must still be reachable from
    // there.
    program.m_window.RestoreDefaultGeometryAndState();
    ExpectDefaultLayout(program);
}

} // namespace
