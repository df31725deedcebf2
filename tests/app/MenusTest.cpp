// The command vocabulary of the main window: menus, toolbars and shortcuts against their
// tables, the enabling rules run when a menu opens, the canvas toggles, the keys edit boxes pass
// on, the floating pickers and the user window layouts.
#include "CleanSettings.h"
#include "app/CMainUI.h"
#include "kit/CEditBox.h"
#include "kit/CErrorDialog.h"
#include "kit/CTextEntryDlg.h"
#include "kit/CZarimShortcut.h"
#include "kit/CZarimToolbar.h"
#include "panels/CLightNodeListBox.h"
#include "panels/CNodeGuiHandlerBase.h"
#include "panels/CSLMasterVisibilitySliders.h"
#include "panels/CSuperLightProperties.h"
#include "scene/lightnode/CLNSuperLight.h"
#include "scene/lightnode/CLightNodeBase.h"
#include "scene/project/RUZOrAvaruziVazoridu.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QDockWidget>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QSettings>
#include <QTemporaryDir>
#include <QTimer>

#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace
{
// Row states of the tables: the tick boxes a row shows for its node.
enum eRowState : unsigned
{
    // Each value is a bit of its own, so a state can join them: 1 | 2 | 4 = 7 is a row that is on,
    // soloed and pickable, while 8 alone is a locked one.
    eRS_On = 1,
    eRS_Solo = 2,
    eRS_Pickable = 4,
    eRS_Locked = 8
};

// Writes all four marks, the clear bits as well as the set ones, so a node can be taken from one
// state to the next without leftovers: after 8, a state of 0 unlocks it again.
void ApplyRowState(CLightNodeBase& node, unsigned state)
{
    node.SetToLightOn((state & eRS_On) != 0);
    node.SetToSolo((state & eRS_Solo) != 0);
    node.m_bPickable = (state & eRS_Pickable) != 0;
    node.m_bLocked = (state & eRS_Locked) != 0;
}

// Fixture with a standalone main UI over clean settings in a temporary folder. The controller's
// light list is replaced by one the fixture owns, so a test can choose the current node and the
// current row separately and then run the menus' rules on that pair.
class MenusTest : public ::testing::Test
{
protected:
    // The order matters: the settings are prepared before the controller is built, the controller
    // is started before the list is built on it, and the views are handed over last, when the list
    // exists. A fatal failure here skips the test body, but TearDown still runs.
    void SetUp() override
    {
        ASSERT_TRUE(m_data.isValid());
        UseCleanSettings(m_data.path());
        m_controller = std::make_unique<CMainUI>();
        ASSERT_TRUE(m_controller->Startup(eSUM_Standalone));
        // A list of its own, not connected: its current row is set apart from the current node.
        m_list = std::make_unique<CLightNodeListBox>(nullptr, QRect(QPoint(0, 0), QPoint(148, 326)),
                                                     *m_controller, *m_controller,
                                                     *m_controller, *m_controller);
        // Only the list is exchanged. The handler passed along is the one the controller already
        // has, because SetNodeViews takes both together.
        CNodeViews views;
        views.m_pLightList = m_list.get();
        views.m_pNodeGuiHandler = m_controller->GetNodeGuiHandler();
        m_controller->SetNodeViews(views);
    }

    // The list was built on the controller, so it goes first. The stored settings are cleared
    // last, when the controller is gone and can write nothing more into them. Both resets also
    // work on empty pointers, which is what a SetUp that failed early leaves behind.
    void TearDown() override
    {
        m_list.reset();
        m_controller.reset();
        QSettings("Tessmoor", "LumerinV5").clear();
    }

    // Makes the node's row the list's current row (none for null), the node unchanged.
    void SetRow(CLightNodeBase* node)
    {
        // A node gets a row only once, so calling this again for the same node selects the row it
        // already has.
        if (node != nullptr && m_list->FindItem(node) == nullptr)
            m_list->AddItem(CLightNodeListBox::MakeItem(node), false, nullptr);
        // Rows are selected by node id, not by position; -1 stands for no row.
        m_list->ForceSelection(node != nullptr ? static_cast<int>(node->m_nNodeId) : -1);
    }

    // The cast gives null if the controller's main window is not a QMainWindow.
    QMainWindow* Window() const
    {
        return qobject_cast<QMainWindow*>(m_controller->GetMainWindow());
    }

    // Walks down one title at a time, starting from the menu bar: "Window/Layout/Load" finds
    // Window, then Layout among its actions, then Load. A title that is missing, or belongs to an
    // action without a sub-menu, gives null. Titles are compared exactly as they are set now, so a
    // renamed menu is not found.
    QMenu* Menu(const QString& path) const
    {
        QList<QAction*> actions = m_controller->GetMenuBar()->actions();
        QMenu* menu = nullptr;
        // "On/Off" is one menu title.
        for (QString title : QString(path).replace("On/Off", "On\x01Off").split('/'))
        {
            // The split is done, so the placeholder becomes a slash again: "Edit/On/Off" was cut
            // into "Edit" and "On\x01Off", and the second part is now compared as "On/Off".
            title.replace('\x01', '/');
            // Cleared on each level; otherwise a title that is not found would leave the parent
            // menu as the result.
            menu = nullptr;
            for (QAction* action : actions)
                if (action->menu() && action->text() == title)
                    menu = action->menu();
            if (!menu)
                return nullptr;
            // The next title is looked up only inside the menu just found.
            actions = menu->actions();
        }
        return menu;
    }

    // Cuts at the last slash: "Edit/On/Off/Light On" becomes the menu "Edit/On/Off" and the action
    // "Light On". An action whose own text holds a slash can therefore not be reached this way.
    // Gives null when the menu or the action is missing; callers that use the result at once rely
    // on the path being right.
    QAction* Item(const QString& path) const
    {
        const int cut = path.lastIndexOf('/');
        QMenu* menu = Menu(path.left(cut));
        if (!menu)
            return nullptr;
        for (QAction* action : menu->actions())
            if (action->text() == path.mid(cut + 1))
                return action;
        return nullptr;
    }

    // A new light node (master event 8), made current.
    CLightNodeBase* NewCurrentNode()
    {
        m_controller->slotMasterEvent(8);
        // The list is read after the event, and its last node is taken as the new one.
        const std::vector<CLightNodeBase*>& nodes = g_pProjectSettings->GetLightNodes();
        if (nodes.empty())
            return nullptr;
        m_controller->UpdateCurrentlySelectedNode(nodes.back());
        return nodes.back();
    }

    // Runs check on the next modal window to open while call runs.
    static void WithModal(const std::function<void()>& call,
                          const std::function<void(QWidget*)>& check)
    {
        // The call blocks in the modal window's own event loop, so the check has to come from a
        // timer that keeps firing inside that loop. The check must close the window, or the call
        // never returns.
        bool seen = false;
        QTimer timer;
        timer.setInterval(10);
        QObject::connect(&timer, &QTimer::timeout, [&] {
            QWidget* modal = QApplication::activeModalWidget();
            if (!modal || seen)
                return;
            // Set before the check runs: closing a window or any nested event loop in the check
            // may let the timer fire again, and the check must run once only.
            seen = true;
            check(modal);
        });
        timer.start();
        call();
        // Without this a call that opens no window would pass, its check never having run.
        EXPECT_TRUE(seen);
    }

    // Members are destroyed in reverse order, so the folder, declared first, outlasts the
    // controller and the list that work with settings in it.
    QTemporaryDir m_data;
    std::unique_ptr<CMainUI> m_controller;
    std::unique_ptr<CLightNodeListBox> m_list;
};

// One line per action: text, tooltip and shortcut separated by '|'; "-" a separator; "> title"
// a sub-menu.
QStringList Describe(const QMenu* menu)
{
    // Keeps the order of the actions and every separator, even two in a row. A sub-menu gives only
    // its title, so its contents need a description of their own. An action without a shortcut
    // ends with a bare '|'.
    QStringList lines;
    for (const QAction* action : menu->actions())
    {
        if (action->isSeparator())
            lines << "-";
        else if (action->menu())
            lines << "> " + action->text();
        else
            lines << action->text() + "|" + action->toolTip() + "|" +
                         action->shortcut().toString(QKeySequence::PortableText);
    }
    return lines;
}

// One menu and the lines Describe must give for it. The name becomes part of the test's name,
// where gtest takes only letters, digits and underscores, hence "OnOff" for the path
// "Edit/On/Off".
struct MenuCase
{
    const char* name;
    const char* path;
    std::vector<const char*> lines;
};

// Joins the fixture with the table, so each menu is a test of its own with a freshly started
// controller.
class MenuTableTest : public MenusTest, public ::testing::WithParamInterface<MenuCase>
{
};

// Compares the whole list, so an action that is missing, added, moved or reworded fails. No
// aboutToShow is sent first, so this is the menu as built; the user layouts, for one, get other
// tooltips once the Layout menu opens.
TEST_P(MenuTableTest, BuiltMenuMatchesTheTable)
{
    const MenuCase& c = GetParam();
    QMenu* menu = Menu(c.path);
    ASSERT_NE(menu, nullptr) << c.path;
    QStringList expected;
    for (const char* line : c.lines)
        expected << line;
    EXPECT_EQ(Describe(menu), expected);
}

// A sub-menu appears as a "> title" line in its parent's case and has its actions listed in its
// own case. A new action under "Edit/Lock" thus changes the Lock case alone, while a new sub-menu
// needs a line in its parent and a case of its own. The doubled "-" in Project stands for two
// separators that follow each other.
INSTANTIATE_TEST_SUITE_P(
    Vocabulary, MenuTableTest,
    ::testing::Values(
        MenuCase{"Project",
                 "Project",
                 {"New Project|Create a new Lumerin project|",
                  "Open Project|Open Lumerin project from file|",
                  "Save Project|Save current Lumerin project to file|",
                  "Save Project As|Save current Lumerin project to a new file|", "-",
                  "Load 3D Scene File|Load a 3d scene file for use in the the Render View|", "-",
                  "-", "Save Render View Image|Saves the current Render View image as an EXR|",
                  "-",
                  "Render Production DIDO|Create production render DIDO of the current project|",
                  "Re-Render Production DIDO|Create production render DIDO with last used "
                  "settings|",
                  "-", "Manage File Links|Modify assets referenced to by project|", "-",
                  "Exit|Exit Lumerin|"}},
        MenuCase{"Edit",
                 "Edit",
                 {"Undo|Undo last operation|Ctrl+Z", "Redo|Redo last operation|Ctrl+Shift+Z", "-",
                  "Duplicate|Duplicate currently selected light node|Ctrl+D",
                  "Delete|Delete currently selected light node|Ctrl+X",
                  "Delete All|Delete all light nodes from the current project|",
                  "Delete 'Off' Lights|Delete all light nodes that are off|", "-", "> On/Off", "-",
                  "> Solo", "-", "> Pickable", "-", "> Arrange", "-", "> Lock", "-",
                  "Deselect|Deselect current light node|", "-",
                  "Rename|Rename the currently selected light node|",
                  "Convert To UberLight|Converts the currently selected light node into an Uber "
                  "Light Node.|",
                  "-", "Preferences|Application wide Lumerin preferences|"}},
        MenuCase{"OnOff",
                 "Edit/On/Off",
                 {"Light On|Turn on currently selected light node|",
                  "Light Off|Turn off currently selected light node|",
                  "All Lights On|Turn on all light nodes|",
                  "All Lights Off|Turn off all light nodes|"}},
        MenuCase{"Solo",
                 "Edit/Solo",
                 {"Solo|Solo currently selected light node|",
                  "Unsolo|Unsolo currently selected light node|", "Solo All|Solo all light nodes|",
                  "Unsolo All|Unsolo all light nodes|"}},
        MenuCase{"Pickable",
                 "Edit/Pickable",
                 {"Set Pickable|Make the currently selected light pickable via the canvas and "
                  "lightpaint|",
                  "Set Not-Pickable|Make the currently selected light not pickable via the canvas "
                  "and lightpaint|",
                  "Set All Pickable|Make all lights pickable via the canvas and lightpaint|",
                  "Set All Not-Pickable|Make all lights not pickable via the canvas and "
                  "lightpaint|"}},
        MenuCase{"Arrange",
                 "Edit/Arrange",
                 {"Move To Top|Move currently selected light to the top of the light list|",
                  "Move Up|Move currently selected light up the light list|Shift+Up",
                  "Move Down|Move currently selected light down the light list|Shift+Down",
                  "Move To Bottom|Move currently selected light to the bottom of the light list|"}},
        MenuCase{"Lock",
                 "Edit/Lock",
                 {"Lock|Lock currently selected light node to protect from changes|",
                  "Unlock|Unlock currently selected light node|",
                  "Lock All|Lock all light nodes in the current project|",
                  "Unlock All|Unlock all light nodes in the current project|"}},
        MenuCase{"Create",
                 "Create",
                 {"Round Light|Create a new 3D mapped circular light node|",
                  "Rect Light|Create a new 3D mapped rectangular light node|",
                  "Hex Light|Create a new 3D mapped hexagonal light node|", "-",
                  "Gradient Light|Create a new 3D mapped gradient light node|",
                  "Picture Light|Create a new 3D mapped image light node|", "-",
                  "Dark Light|Create a 3D mapped dark light node|",
                  "Sun Shade Light|Create a new 3D mapped sun shade light node|", "-",
                  "Gradient Background|Create a new canvas mapped gradient light node|",
                  "Picture Background|Create a new canvas mapped image light node|",
                  "Sky Background|Create a new Sky Background node|", "-",
                  "Uber Light|Create a new Uber Light node|"}},
        MenuCase{"Canvas",
                 "Canvas",
                 {"Lat-Long Guide|Show latitude/longitude grid on canvas|",
                  "Selected Light|Show dot on currently selected light|"}},
        MenuCase{"Window",
                 "Window",
                 {"Always On Top|Toggle Lumerin to always be a top level window|", "-",
                  "Project Toolbar|Show Project Toolbar|", "Edit Toolbar|Show Edit Toolbar|",
                  "Create Toolbar|Show Create Toolbar|", "Help Toolbar|Show Help Toolbar|", "-",
                  "Presets|Show presets properties window|", "Render View|Show render window|",
                  "Render Settings|Show render settings window|",
                  "Light List|Show light list window|",
                  "Light Properties|Show light properties window|", "Canvas|Show canvas window|",
                  "Light Controls|Show light control window|",
                  "Light Preview|Show node preview window|", "-", "> Layout"}},
        MenuCase{"Layout", "Window/Layout", {"> Load", "> Save"}},
        MenuCase{"Load", "Window/Layout/Load", {"> Default", "> User"}},
        MenuCase{"Default",
                 "Window/Layout/Load/Default",
                 {"1280x768|Load window layout Default 1280x768|",
                  "1366x768|Load window layout Default 1366x768|",
                  "1600x900|Load window layout Default 1600x900|",
                  "1920x1080|Load window layout Default 1920x1080|",
                  "2560x1440|Load window layout Default 2560x1440|",
                  "3200x1800|Load window layout Default 3200x1800|"}},
        MenuCase{"User",
                 "Window/Layout/Load/User",
                 {"Preset 1|Load User Preset 1|", "Preset 2|Load User Preset 2|",
                  "Preset 3|Load User Preset 3|", "Preset 4|Load User Preset 4|"}},
        MenuCase{"Save",
                 "Window/Layout/Save",
                 {"User Preset 1|Save User Preset 1|", "User Preset 2|Save User Preset 2|",
                  "User Preset 3|Save User Preset 3|", "User Preset 4|Save User Preset 4|"}},
        MenuCase{"Help",
                 "Help",
                 {"User Guide|Show PDF documentation for Lumerin|",
                  "Online Help|Go to online help|", "-",
                  "About|What's all this Lumerin program about eh?|"}}),
    [](const ::testing::TestParamInfo<MenuCase>& info) { return info.param.name; });

// The last check ties the two ways to the menu bar together: Menu and Item search the controller's
// bar, and it has to be the one the window really shows.
TEST_F(MenusTest, MenuBarHoldsTheSixMenusInOrder)
{
    QStringList titles;
    for (QAction* action : Window()->menuBar()->actions())
        titles << action->text();
    EXPECT_EQ(titles, QStringList({"Project", "Edit", "Create", "Canvas", "Window", "Help"}));
    EXPECT_EQ(Window()->menuBar(), m_controller->GetMenuBar());
}

// Goes from contents to behaviour: titles, buttons and icons of each toolbar first, then their
// enabling with the GUI, and at the end their places along the top, which need a shown and laid
// out window.
TEST_F(MenusTest, ToolbarsHoldTheirButtonsWithIconsInTheTopArea)
{
    // The order is that of GetToolbars: 0 Project, 1 Edit, 2 Create, 3 Help. The loop pairs the
    // two lists by index, and the position checks further down use the same numbers.
    const std::vector<std::pair<QString, QStringList>> expected = {
        {"Project Toolbar", {"Render Production DIDO", "Re-Render Production DIDO"}},
        {"Edit Toolbar",
         {"Delete Current Light Node", "Duplicate Current Light Node", "-", "Undo", "Redo"}},
        {"Create Toolbar",
         {"Round Light", "Rect Light", "Hex Light", "-", "Gradient Light", "Picture Light", "-",
          "Dark Light", "Sun Shade Light", "-", "Gradient Background", "Picture Background",
          "Sky Background", "-", "Uber Light"}},
        {"Help Toolbar", {"Online Help"}}};
    const std::vector<CZarimToolbar*>& toolbars = m_controller->GetToolbars();
    // Fatal, because the loop below indexes the expected list with the toolbar's number.
    ASSERT_EQ(toolbars.size(), expected.size());
    for (size_t i = 0; i < toolbars.size(); ++i)
    {
        SCOPED_TRACE(expected[i].first.toStdString());
        EXPECT_EQ(toolbars[i]->windowTitle(), expected[i].first);
        EXPECT_EQ(toolbars[i]->iconSize(), QSize(32, 32));
        EXPECT_EQ(Window()->toolBarArea(toolbars[i]), Qt::TopToolBarArea);
        QStringList buttons;
        for (QAction* action : toolbars[i]->actions())
        {
            buttons << (action->isSeparator() ? QString("-") : action->text());
            // A separator has neither tooltip nor icon to check; it counts only in the order of
            // the buttons.
            if (action->isSeparator())
                continue;
            EXPECT_EQ(action->toolTip(), action->text());
            const QPixmap icon = action->icon().pixmap(32, 32);
            EXPECT_FALSE(icon.isNull()) << action->text().toStdString();
            const QImage image = icon.toImage();
            // A pixmap can be valid and still be blank, so the pixels that are not fully
            // transparent are counted. A 32 by 32 picture has 1024 of them, and more than 150 must
            // show something, about one in seven.
            int drawn = 0;
            for (int y = 0; y < image.height(); ++y)
                for (int x = 0; x < image.width(); ++x)
                    drawn += image.pixelColor(x, y).alpha() > 0;
            EXPECT_GT(drawn, 150) << action->text().toStdString();
        }
        EXPECT_EQ(buttons, expected[i].second);
    }

    // Disabled and enabled together with the GUI.
    m_controller->EnableGUI(false);
    for (CZarimToolbar* toolbar : toolbars)
        EXPECT_FALSE(toolbar->isEnabled());
    m_controller->EnableGUI(true);
    for (CZarimToolbar* toolbar : toolbars)
        EXPECT_TRUE(toolbar->isEnabled());

    // Added in the order Create, Edit, Project, Help along the top.
    m_controller->ShowWindow(true);
    Window()->resize(1200, 600);
    // Lets the pending resize and layout events run; before that the toolbars' x positions need
    // not be the final ones.
    QApplication::processEvents();
    // The indexes are those of GetToolbars, not the places on screen: from left to right the
    // window shows 2 (Create), 1 (Edit), 0 (Project) and 3 (Help).
    EXPECT_LT(toolbars[2]->x(), toolbars[1]->x());
    EXPECT_LT(toolbars[1]->x(), toolbars[0]->x());
    EXPECT_LT(toolbars[0]->x(), toolbars[3]->x());
}

// The window is shown first, because a child widget of a hidden window is never visible and the
// first check would fail whatever the menu does.
TEST_F(MenusTest, WindowMenuShowsAndHidesDocksAndToolbars)
{
    m_controller->ShowWindow(true);
    QDockWidget* canvas = m_controller->GetDock("Canvas");
    ASSERT_TRUE(canvas->isVisible());
    Item("Window/Canvas")->trigger();
    EXPECT_FALSE(canvas->isVisible());
    // The same item triggered a second time brings the dock back, so it is a toggle and not a
    // one-way command.
    Item("Window/Canvas")->trigger();
    EXPECT_TRUE(canvas->isVisible());
    CZarimToolbar* help = m_controller->GetToolbars()[3];
    ASSERT_TRUE(help->isVisible());
    Item("Window/Help Toolbar")->trigger();
    EXPECT_FALSE(help->isVisible());
}

// Covers the keys that have no menu action. The expected list also fixes the order in which the
// shortcuts stand in the cache.
TEST_F(MenusTest, ShortcutsOutsideTheMenusAreApplicationWide)
{
    QStringList keys;
    for (CZarimShortcut* shortcut : CZarimShortcut::m_vecShortcutCache)
    {
        // The cache is static and shared by all shortcuts of this class, so those belonging to
        // other widgets are left out.
        if (shortcut->parentWidget() != Window())
            continue;
        keys << shortcut->key().toString(QKeySequence::PortableText);
        EXPECT_EQ(shortcut->context(), Qt::ApplicationShortcut);
    }
    EXPECT_EQ(keys, QStringList({"Ctrl+Left", "Ctrl+Right", "Ctrl+Up", "Ctrl+Down", "Up", "Down",
                                 "Ctrl+1", "Ctrl+2", "Ctrl+3"}));
}

// The Edit actions whose enabling follows the current node and the light list's current row.
const char* const kEditRuled[] = {
    "Edit/Duplicate", "Edit/Delete",     "Edit/Deselect",          "Edit/On/Off/Light On",
    "Edit/On/Off/Light Off", "Edit/Solo/Solo",  "Edit/Solo/Unsolo",
    "Edit/Pickable/Set Pickable", "Edit/Pickable/Set Not-Pickable", "Edit/Rename",
    "Edit/Convert To UberLight", "Edit/Lock/Lock", "Edit/Lock/Unlock"};

// One situation for the Edit menu. A current node and a current row are separate conditions: with
// node true and row false the node is current but the list selects nothing. Without a node, row
// and state have no effect. The state is a sum of eRowState bits, so 8 is a locked row.
struct EnablingCase
{
    const char* name;
    bool node;
    bool row;
    unsigned state;
    // Enabled flags in the order of kEditRuled.
    std::vector<bool> enabled;
};

// Gives every case a new controller and an empty choice of node, so no case inherits the enabling
// left by another.
class EditEnablingTest : public MenusTest, public ::testing::WithParamInterface<EnablingCase>
{
};

// Sets up node, state and row in that order, lets the menu work out its enabling, and compares the
// result with the table.
TEST_P(EditEnablingTest, EditMenuFollowsCurrentNodeAndRow)
{
    const EnablingCase& c = GetParam();
    CLightNodeBase* node = nullptr;
    if (c.node)
    {
        node = NewCurrentNode();
        ASSERT_NE(node, nullptr);
        ApplyRowState(*node, c.state);
    }
    // Comes after ApplyRowState, so the row is made from a node that already has its state.
    SetRow(c.row ? node : nullptr);
    // The enabling rules run when the menu is about to open. Sending the signal by hand runs them
    // without a popup, which would block the test.
    emit Menu("Edit")->aboutToShow();
    // The flags and kEditRuled share one index, so each case needs exactly one flag per path, 13
    // in the same order. A new path in kEditRuled needs a flag in every case.
    for (size_t i = 0; i < c.enabled.size(); ++i)
    {
        QAction* action = Item(kEditRuled[i]);
        ASSERT_NE(action, nullptr) << kEditRuled[i];
        EXPECT_EQ(action->isEnabled(), c.enabled[i]) << kEditRuled[i];
    }
    // These act on the whole project or cope without a selection, so they stay enabled in every
    // case, also with no current node.
    for (const char* always : {"Edit/Undo", "Edit/Redo", "Edit/Delete All",
                               "Edit/On/Off/All Lights On", "Edit/Solo/Solo All",
                               "Edit/Lock/Lock All", "Edit/Arrange/Move Up", "Edit/Preferences"})
        EXPECT_TRUE(Item(always)->isEnabled()) << always;
}

// With state 0 the light is off, so Light On is enabled and Light Off is not, and likewise for
// Solo, Pickable and Lock. State 7 turns the first three pairs round. State 8 disables Rename,
// Convert and Lock and enables Unlock, but leaves Duplicate, Delete and the other pairs alone. A
// node without a row keeps only Duplicate, Delete and Deselect, since the remaining actions follow
// the row.
INSTANTIATE_TEST_SUITE_P(
    States, EditEnablingTest,
    ::testing::Values(
        EnablingCase{"NoCurrentNode", false, false, 0,
                     {false, false, false, false, false, false, false, false, false, false, false,
                      false, false}},
        EnablingCase{"PlainRow", true, true, 0,
                     {true, true, true, true, false, true, false, true, false, true, true, true,
                      false}},
        EnablingCase{"OnSoloPickableRow", true, true, 1 | 2 | 4,
                     {true, true, true, false, true, false, true, false, true, true, true, true,
                      false}},
        EnablingCase{"LockedRow", true, true, 8,
                     {true, true, true, true, false, true, false, true, false, false, false, false,
                      true}},
        EnablingCase{"NodeWithoutRow", true, false, 0,
                     {true, true, true, false, false, false, false, false, false, false, false,
                      false, false}}),
    [](const ::testing::TestParamInfo<EnablingCase>& info) { return info.param.name; });

// The flag is set directly instead of rendering once. The signal is sent again after it, as the
// action keeps its old enabling until the menu next opens.
TEST_F(MenusTest, ReRenderNeedsStoredRenderSettings)
{
    QAction* reRender = Item("Project/Re-Render Production DIDO");
    ASSERT_NE(reRender, nullptr);
    emit Menu("Project")->aboutToShow();
    EXPECT_FALSE(reRender->isEnabled());
    g_pProjectSettings->m_bCanQuickRender = true;
    emit Menu("Project")->aboutToShow();
    EXPECT_TRUE(reRender->isEnabled());
}

// Opens the light list's context menu for the same node twice, first unlocked (0) and then locked
// (8). The entries must be the same both times; only the enabling of the last two changes.
TEST_F(MenusTest, ContextMenuFollowsTheRowLock)
{
    CLightNodeBase* node = NewCurrentNode();
    ASSERT_NE(node, nullptr);
    SetRow(node);
    for (const unsigned state : {0u, 8u})
    {
        ApplyRowState(*node, state);
        QStringList lines;
        QList<bool> enabled;
        // The popup is not a modal widget: read it while it runs.
        QTimer::singleShot(0, [&] {
            // Runs from the popup's own event loop, since CreateLightListContextMenu does not
            // return before the popup closes. The timer is therefore started before the call.
            auto* popup = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            if (!popup)
                return;
            lines = Describe(popup);
            for (QAction* action : popup->actions())
                enabled << action->isEnabled();
            // Ends the popup and lets the call below return; everything needed from it has been
            // copied by then.
            popup->close();
        });
        m_controller->CreateLightListContextMenu(0);
        // The lines end with a bare '|': unlike the same commands in the Edit menu, Duplicate and
        // Delete show no shortcut here.
        EXPECT_EQ(lines, QStringList({"Duplicate|Duplicate currently selected light node|",
                                      "Deselect|Deselect current light node|",
                                      "Delete|Delete currently selected light node|",
                                      "> Arrange",
                                      "Rename|Rename the currently selected light node|",
                                      "Convert To UberLight|Converts the currently selected light "
                                      "node into an Uber Light Node.|"}));
        // Fatal, because the next lines read entries 4 and 5. The list is new in each pass, so a
        // popup that was never read fails here instead of passing on old values.
        ASSERT_EQ(enabled.size(), 6);
        // Entry 4 is Rename and entry 5 is Convert To UberLight: enabled for state 0, disabled for
        // state 8.
        EXPECT_EQ(enabled[4], state == 0);
        EXPECT_EQ(enabled[5], state == 0);
    }
}

// The menu must take its node from the list's row and not from the current node.
TEST_F(MenusTest, ContextMenuMakesTheRowsNodeCurrent)
{
    CLightNodeBase* rowNode = NewCurrentNode();
    ASSERT_NE(rowNode, nullptr);
    // Creating the node also made it current. That is undone here, so the last check can pass only
    // if opening the menu makes the row's node current.
    m_controller->UpdateCurrentlySelectedNode(nullptr);
    SetRow(rowNode);
    QTimer::singleShot(0, [] {
        if (QWidget* popup = QApplication::activePopupWidget())
            popup->close();
    });
    m_controller->CreateLightListContextMenu(0);
    EXPECT_EQ(m_controller->GetCurrentNode(), rowNode);
}

// Checks both directions: the marks start out equal to the project's flags, and a change of a mark
// reaches its flag.
TEST_F(MenusTest, CanvasTogglesFollowTheirCheckMarks)
{
    QAction* guides = Item("Canvas/Lat-Long Guide");
    QAction* selection = Item("Canvas/Selected Light");
    ASSERT_TRUE(guides && selection);
    EXPECT_TRUE(guides->isCheckable());
    EXPECT_EQ(guides->isChecked(), g_pProjectSettings->m_bRenderGuides);
    EXPECT_EQ(selection->isChecked(), g_pProjectSettings->m_bRenderSelectionMarks);
    // Kept before the trigger, which flips the flag; the start value itself does not matter to the
    // test.
    const bool guidesBefore = g_pProjectSettings->m_bRenderGuides;
    guides->trigger();
    EXPECT_EQ(g_pProjectSettings->m_bRenderGuides, !guidesBefore);
    // A check mark set from code is followed as well.
    selection->setChecked(!selection->isChecked());
    // QAction::setChecked sends toggled but not triggered, so this passes only if the flag follows
    // the mark itself and not just a click on the item.
    EXPECT_EQ(g_pProjectSettings->m_bRenderSelectionMarks, selection->isChecked());
}

// False means that the edit box leaves the key to the application. Ctrl+Z is left to it with Shift
// or Alt added as well, while a plain Z is typing. Ctrl+X and Shift+Up stay with the box although
// the Edit menu uses them for Delete and Move Up.
TEST_F(MenusTest, EditBoxesLeaveUndoAndRedoToTheApplication)
{
    const unsigned ctrl = Qt::ControlModifier;
    const unsigned shift = Qt::ShiftModifier;
    EXPECT_FALSE(m_controller->CanEditBoxProcessGlobalKeyEvent(ctrl, Qt::Key_Z));
    EXPECT_FALSE(m_controller->CanEditBoxProcessGlobalKeyEvent(ctrl | shift, Qt::Key_Z));
    EXPECT_FALSE(
        m_controller->CanEditBoxProcessGlobalKeyEvent(ctrl | Qt::AltModifier, Qt::Key_Z));
    EXPECT_TRUE(m_controller->CanEditBoxProcessGlobalKeyEvent(0, Qt::Key_Z));
    EXPECT_TRUE(m_controller->CanEditBoxProcessGlobalKeyEvent(ctrl, Qt::Key_X));
    EXPECT_TRUE(m_controller->CanEditBoxProcessGlobalKeyEvent(shift, Qt::Key_Up));
}

// Each of these events must add exactly one node.
TEST_F(MenusTest, MasterEventsCreateNodes)
{
    for (const int event : {1, 2, 3, 4, 7, 8})
    {
        // Read anew in each pass, because the nodes of the earlier events stay in the project.
        const size_t before = g_pProjectSettings->GetLightNodes().size();
        m_controller->slotMasterEvent(event);
        EXPECT_EQ(g_pProjectSettings->GetLightNodes().size(), before + 1) << event;
    }
}

// The call does not return while its message box is open, so the text is checked and the box
// closed from WithModal's timer.
TEST_F(MenusTest, UnknownMasterEventIsReported)
{
    WithModal([&] { m_controller->slotMasterEvent(99); },
              [](QWidget* modal) {
                  auto* box = qobject_cast<QMessageBox*>(modal);
                  ASSERT_NE(box, nullptr);
                  EXPECT_EQ(box->text(), "Unhandled Master Event Received!");
                  box->close();
              });
}

// The luminosity picker excludes both the falloff and the colour picker, whichever opens first,
// while colour and falloff may be open together. The openers are null because only visibility
// counts here.
TEST_F(MenusTest, PickersOpenAndCloseEachOther)
{
    m_controller->ShowWindow(true);
    m_controller->ShowCustomFalloffPicker(nullptr);
    EXPECT_TRUE(m_controller->IsCustomFalloffPickerShown());
    m_controller->ShowLuminosityPicker(nullptr, nullptr);
    EXPECT_TRUE(m_controller->IsLuminosityPickerShown());
    EXPECT_FALSE(m_controller->IsCustomFalloffPickerShown());
    m_controller->ShowCustomFalloffPicker(nullptr);
    EXPECT_FALSE(m_controller->IsLuminosityPickerShown());
    EXPECT_TRUE(m_controller->IsCustomFalloffPickerShown());

    // The colour picker closes only the luminosity picker.
    m_controller->ShowColourPicker(nullptr, nullptr);
    EXPECT_TRUE(m_controller->IsColourPickerShown());
    EXPECT_TRUE(m_controller->IsCustomFalloffPickerShown());
    m_controller->ShowLuminosityPicker(nullptr, nullptr);
    EXPECT_FALSE(m_controller->IsColourPickerShown());
    EXPECT_FALSE(m_controller->IsCustomFalloffPickerShown());
    m_controller->ShowColourPicker(nullptr, nullptr);
    EXPECT_FALSE(m_controller->IsLuminosityPickerShown());

    // The gradient picker opens beside the others and opens the colour picker on its editor;
    // hiding it leaves the colour picker open.
    m_controller->HideColourPicker();
    // The colour picker was hidden just before, so if it shows now the gradient picker has opened
    // it.
    m_controller->ShowColourGradientPicker(nullptr);
    EXPECT_TRUE(m_controller->IsColourGradientPickerShown());
    EXPECT_TRUE(m_controller->IsColourPickerShown());
    m_controller->HideColourGradientPicker();
    EXPECT_FALSE(m_controller->IsColourGradientPickerShown());
    EXPECT_TRUE(m_controller->IsColourPickerShown());

    m_controller->HideColourPicker();
    EXPECT_FALSE(m_controller->IsColourPickerShown());
}

// Each picker records its opener in the node GUI handler; another current node hides every
// picker and forgets every opener.
TEST_F(MenusTest, PickersRecordTheirOpenersInTheNodeGuiHandlerUntilAnotherNodeIsCurrent)
{
    m_controller->ShowWindow(true);
    CNodeGuiHandlerBase* handler = m_controller->GetNodeGuiHandler();
    ASSERT_NE(handler, nullptr);
    // Plain objects are enough as openers, since the handler's answers are compared only by
    // address.
    QObject swatch, ramp, grey, falloff;
    m_controller->ShowColourPicker(&swatch, nullptr);
    EXPECT_EQ(handler->GetColourInstigator(), &swatch);
    // The gradient picker opens the colour picker on its editor for the same opener.
    m_controller->ShowColourGradientPicker(&ramp);
    // The colour opener changes from swatch to ramp although only the gradient picker was asked
    // for.
    EXPECT_EQ(handler->GetColourInstigator(), &ramp);
    EXPECT_EQ(handler->GetGradientInstigator(), &ramp);
    m_controller->ShowLuminosityPicker(&grey, nullptr);
    EXPECT_EQ(handler->GetColourInstigator(), nullptr) << "the colour picker was closed";
    EXPECT_EQ(handler->GetValueInstigator(), &grey);
    m_controller->ShowCustomFalloffPicker(&falloff);
    EXPECT_EQ(handler->GetFalloffInstigator(), &falloff);
    // The falloff picker records its opener twice, as falloff and as value opener, and so takes
    // the place of grey.
    EXPECT_EQ(handler->GetValueInstigator(), &falloff);
    // The update calls change the recorded opener as the show calls do: both colour and gradient
    // now belong to swatch.
    m_controller->UpdateColourGradientPicker(&swatch);
    m_controller->UpdateColourPicker(&swatch, nullptr);
    EXPECT_EQ(handler->GetColourInstigator(), &swatch);
    EXPECT_EQ(handler->GetGradientInstigator(), &swatch);
    m_controller->HideColourGradientPicker();
    EXPECT_EQ(handler->GetGradientInstigator(), nullptr);
    // Opened again after the hide above, so the change of node that follows has an open gradient
    // picker to close and an opener to forget.
    m_controller->ShowColourGradientPicker(&ramp);

    // Creating a light makes it the current node, and that change is what has to close the pickers
    // and clear all four openers.
    m_controller->slotMenuCreateNewSuperLight();
    EXPECT_FALSE(m_controller->IsColourPickerShown());
    EXPECT_FALSE(m_controller->IsLuminosityPickerShown());
    EXPECT_FALSE(m_controller->IsColourGradientPickerShown());
    EXPECT_FALSE(m_controller->IsCustomFalloffPickerShown());
    EXPECT_EQ(handler->GetColourInstigator(), nullptr);
    EXPECT_EQ(handler->GetValueInstigator(), nullptr);
    EXPECT_EQ(handler->GetGradientInstigator(), nullptr);
    EXPECT_EQ(handler->GetFalloffInstigator(), nullptr);
}

// Follows the panel from hidden, with no current node, to shown and filled with the new node's
// value.
TEST_F(MenusTest, LightPropertiesDockHoldsThePanelOfTheCurrentNode)
{
    m_controller->ShowWindow(true);
    QDockWidget* dock = m_controller->GetDock("Light Properties");
    ASSERT_NE(dock, nullptr);
    EXPECT_EQ(Window()->dockWidgetArea(dock), Qt::BottomDockWidgetArea);
    auto* panel = dock->findChild<CSuperLightProperties*>();
    ASSERT_NE(panel, nullptr);
    // Asks isHidden rather than isVisible: it tells the panel's own state, whatever its parents
    // show.
    EXPECT_TRUE(panel->isHidden()) << "no node is current";
    m_controller->slotMenuCreateNewSuperLight();
    ASSERT_NE(m_controller->GetCurrentNode(), nullptr);
    EXPECT_FALSE(panel->isHidden());
    // The cast is valid because the current node was created just above by
    // slotMenuCreateNewSuperLight.
    EXPECT_FLOAT_EQ(panel->GetMasterVisibilitySliders()->GetMasterValue(),
                    static_cast<CLNSuperLight*>(m_controller->GetCurrentNode())
                        ->m_RenderableNodeData.m_fValueMultiplier);
}

// Hiding a picker must store its place, and showing it must bring it back there.
TEST_F(MenusTest, PickerReopensWhereItWasHidden)
{
    m_controller->ShowWindow(true);
    QWidget* picker = m_controller->GetLuminosityPicker();
    ASSERT_NE(picker, nullptr);
    m_controller->ShowLuminosityPicker(nullptr, nullptr);
    picker->move(130, 90);
    m_controller->HideLuminosityPicker();
    EXPECT_FALSE(picker->isVisible());
    // Moved while hidden: without this the picker would still be at (130, 90) by itself, and the
    // next check would pass even if nothing had been stored.
    picker->move(10, 10);
    m_controller->ShowLuminosityPicker(nullptr, nullptr);
    EXPECT_EQ(picker->pos(), QPoint(130, 90));
    // The picker's fixed window name keys its position.
    unsigned packed = 0;
    // Only the presence of the setting is checked; the packed value is not looked at.
    EXPECT_TRUE(m_controller->GetSetting("MW_LP", packed));
}

// Types a name into the next text-entry dialog and accepts it; records its title and offer.
struct CNameEntry
{
    std::string title;
    std::string offered;
    // Stays empty when the name is accepted, as no error window opens then.
    std::string error;
};

// Adds saving a layout under a given name, with the dialogs answered by a timer while the save
// call waits for them.
class UserLayoutTest : public MenusTest
{
protected:
    // Layouts count from 1: layout 3 becomes eSN_UserPreset1 + 3 - 1, which relies on the user
    // presets' enumerators following each other. Returns what SaveUserPreset returned; seen keeps
    // what the dialogs showed.
    bool SaveWithName(int layout, const QString& name, CNameEntry& seen)
    {
        bool result = false;
        QTimer timer;
        timer.setInterval(10);
        // Unlike WithModal this answers more than one window, because a refused name brings an
        // error window after the entry dialog. Each tick looks at whichever modal window is
        // active.
        QObject::connect(&timer, &QTimer::timeout, [&] {
            QWidget* modal = QApplication::activeModalWidget();
            if (auto* entry = qobject_cast<CTextEntryDlg*>(modal))
            {
                // Title and offered name are read before the box is overwritten and the dialog
                // accepted.
                seen.title = entry->windowTitle().toStdString();
                CEditBox* box = entry->findChild<CEditBox*>();
                seen.offered = box->text().toStdString();
                box->setText(name);
                // The slot is called by its name, so renaming it still compiles but leaves the
                // dialog open and the save call waiting.
                QMetaObject::invokeMethod(entry, "slotOkButtonPressed");
            }
            else if (auto* error = qobject_cast<CErrorDialog*>(modal))
            {
                // The message is copied before the window is closed.
                seen.error = error->m_strMessage;
                error->close();
            }
        });
        timer.start();
        result = m_controller->SaveUserPreset(
            static_cast<IGlobalData::eSettingName>(IGlobalData::eSN_UserPreset1 + layout - 1));
        return result;
    }
};

// Tests both sides of the limit on the same layout: 31 characters are stored, 32 are refused, and
// the refusal leaves the stored name as it was.
TEST_F(UserLayoutTest, NameLimitIsThirtyOneCharacters)
{
    m_controller->ShowWindow(true);
    CNameEntry seen;
    const QString longest(31, 'a');
    ASSERT_TRUE(SaveWithName(2, longest, seen));
    EXPECT_EQ(seen.title, "Save User Preset");
    // An empty layout offers its default name; once it is taken, the dialog offers the stored name
    // and its title speaks of overriding.
    EXPECT_EQ(seen.offered, "Preset 2");
    EXPECT_TRUE(seen.error.empty());

    std::string name, geometry, state;
    EXPECT_EQ(m_controller->QueryUserPreset2(name, geometry, state), IGlobalData::eST_Stored);
    EXPECT_EQ(name, longest.toStdString());

    // A record of its own, so that nothing seen in the first save can stand in for the second.
    CNameEntry refused;
    const std::string tooLong(32, 'b');
    EXPECT_FALSE(SaveWithName(2, QString::fromStdString(tooLong), refused));
    EXPECT_EQ(refused.title, "Override User Preset");
    EXPECT_EQ(refused.offered, longest.toStdString());
    EXPECT_EQ(refused.error, "Preset names must be limited to 31 characters.\nName entered \n[" +
                                 tooLong + "]\nhas length [32]\n");
    // The refused name must not have replaced or removed the first one, so the layout is read
    // again.
    EXPECT_EQ(m_controller->QueryUserPreset2(name, geometry, state), IGlobalData::eST_Stored);
    EXPECT_EQ(name, longest.toStdString());
}

// The names are brought up to date when the Layout menu is about to open, so the signal is sent
// before each look at the entries.
TEST_F(UserLayoutTest, LayoutMenuNamesTheUserLayouts)
{
    m_controller->ShowWindow(true);
    emit Menu("Window/Layout")->aboutToShow();
    for (int n = 1; n <= 4; ++n)
    {
        const QString name = "Preset " + QString::number(n);
        // Taken by position, not by text, because the text is the very thing that changes: layout
        // n is entry n - 1.
        QAction* load = Menu("Window/Layout/Load/User")->actions()[n - 1];
        QAction* save = Menu("Window/Layout/Save")->actions()[n - 1];
        EXPECT_EQ(load->text(), name);
        // Nothing has been saved yet, so there is nothing to load; the save entries are not
        // limited in this way.
        EXPECT_FALSE(load->isEnabled());
        EXPECT_EQ(load->toolTip(), "Load your " + name + " layout");
        EXPECT_EQ(save->text(), name);
        EXPECT_EQ(save->toolTip(), "Save your layout to " + name);
    }
    CNameEntry seen;
    ASSERT_TRUE(SaveWithName(3, "Wide desk", seen));
    emit Menu("Window/Layout")->aboutToShow();
    // Layout 3 was saved, so it is entry 2 in both menus. Its name replaces "Preset 3", loading
    // becomes possible, and the save tooltip now warns that a layout is overwritten.
    QAction* load = Menu("Window/Layout/Load/User")->actions()[2];
    QAction* save = Menu("Window/Layout/Save")->actions()[2];
    EXPECT_EQ(load->text(), "Wide desk");
    EXPECT_TRUE(load->isEnabled());
    EXPECT_EQ(save->toolTip(), "Overwrite your Wide desk layout");
}

// Saves a layout, changes two things in it, and loads it again: the canvas must return to its side
// and the Presets dock must be hidden.
TEST_F(UserLayoutTest, SavedLayoutIsRestored)
{
    m_controller->ShowWindow(true);
    QMainWindow* window = Window();
    QDockWidget* canvas = m_controller->GetDock("Canvas");
    window->addDockWidget(Qt::LeftDockWidgetArea, canvas);
    m_controller->GetDock("Presets")->hide();
    CNameEntry seen;
    ASSERT_TRUE(SaveWithName(1, "Mine", seen));

    // Both changes are the opposite of what was saved, so each of the final checks depends on the
    // load.
    window->addDockWidget(Qt::BottomDockWidgetArea, canvas);
    m_controller->GetDock("Presets")->show();
    // Layout 4 was never saved: loading it must report failure and leave the window as it is,
    // which the next line checks on the canvas.
    EXPECT_FALSE(m_controller->LoadUserPreset(IGlobalData::eSN_UserPreset4));
    EXPECT_EQ(window->dockWidgetArea(canvas), Qt::BottomDockWidgetArea);

    ASSERT_TRUE(m_controller->LoadUserPreset(IGlobalData::eSN_UserPreset1));
    EXPECT_EQ(window->dockWidgetArea(canvas), Qt::LeftDockWidgetArea);
    EXPECT_TRUE(m_controller->GetDock("Presets")->isHidden());
}

// Writes a picture of the window for a person to look at. It is compared with nothing; the test
// fails only if the grab is empty or cannot be saved.
TEST_F(MenusTest, GrabOfTheMainWindowWithToolbars)
{
    m_controller->ShowWindow(true);
    Window()->resize(1100, 700);
    // Lets the resize take effect, so the picture shows the toolbars laid out for the new size.
    QApplication::processEvents();
    const QPixmap grab = Window()->grab();
    ASSERT_FALSE(grab.isNull());
    const QString folder = QString(TEST_OUTPUT_DIR);
    // QPixmap::save does not create folders, so the output folder is made first; mkpath also
    // succeeds when it already exists.
    QDir().mkpath(folder);
    EXPECT_TRUE(grab.save(folder + "/mainwindow-toolbars.png"));
}
} // namespace
