// The main menu, the light list's context menu, the enabling rules run when a menu opens, the
// canvas toggles and the Help items.
#include "app/CMainUI.h"

#include "kit/CZarimMainWindow.h"
#include "kit/CZarimMenu.h"
#include "kit/CZarimToolbar.h"
#include "kit/ZarimText.h"
#include "panels/CLightNodeListBox.h"
#include "scene/lightnode/CLightNodeBase.h"
#include "scene/project/RUZOrAvaruziVazoridu.h"
#include "views/CCanvasView.h"

#include <QAction>
#include <QCoreApplication>
#include <QCursor>
#include <QDesktopServices>
#include <QDir>
#include <QDockWidget>
#include <QFileInfo>
#include <QMenuBar>
#include <QUrl>

#include <memory>

namespace
{
// One entry of a menu table: an action, or a separator when text is null.
struct CMenuEntry
{
    // A null text makes the entry a separator, and AddEntries then reads none of the other fields.
    const char* text;
    const char* tooltip;
    // Holds the string made by SLOT(), which Qt looks up at run time. A misspelled slot still
    // compiles; the connection then fails and stops the building of the menu.
    const char* slot;
    // An empty sequence means the entry has no shortcut.
    QKeySequence keys;
    // Where to store the created action for later enabling or checking, or null when nobody needs
    // it again.
    QAction** held;
};

const CMenuEntry kSeparator{nullptr, nullptr, nullptr, QKeySequence(), nullptr};
} // namespace

// Adds an action that already exists, such as the show/hide toggle of a dock or toolbar; the menu
// does not take ownership of it. A null action gives false, and InitMainMenu relies on that to
// notice a dock or toolbar that was not found.
bool CMainUI::CreateMenuItem(QMenu* menu, QAction* action, const char* tooltip)
{
    if (!menu || !action || !tooltip)
        return false;
    action->setToolTip(tooltip);
    menu->addAction(action);
    return true;
}

// Passes an empty key sequence on, which the full overload treats as no shortcut.
bool CMainUI::CreateMenuItem(QMenu* menu, const char* slot, const char* text,
                             const char* tooltip, QAction** action)
{
    return CreateMenuItem(menu, slot, text, tooltip, QKeySequence(), action);
}

// Creates a new action in the menu and connects its triggered signal to a slot of this object. The
// action belongs to the menu and dies with it, so an address stored through the last parameter is
// valid only as long as the menu is.
bool CMainUI::CreateMenuItem(QMenu* menu, const char* slot, const char* text,
                             const char* tooltip, const QKeySequence& keys, QAction** action)
{
    // Cleared before any check, so after a failure the caller holds null and not the address of an
    // earlier action.
    if (action)
        *action = nullptr;
    if (!menu || !slot || !text || !tooltip)
        return false;
    QAction* made = menu->addAction(text);
    if (!made)
        return false;
    // If the slot cannot be connected, the entry is already in the menu, but its address is not
    // handed out.
    if (!connect(made, SIGNAL(triggered()), this, slot))
        return false;
    if (!keys.isEmpty())
        made->setShortcut(keys);
    made->setToolTip(tooltip);
    // Stored last, so a non-null result means the action is connected and complete.
    if (action)
        *action = made;
    return true;
}

namespace
{
// Adds the entries in table order and stops at the first one that fails. Entries added before it
// stay in the menu, so a caller that gets false has to give up the menu as a whole.
bool AddEntries(CMainUI& controller, QMenu* menu, std::initializer_list<CMenuEntry> entries)
{
    for (const CMenuEntry& entry : entries)
    {
        if (!entry.text)
        {
            menu->addSeparator();
            continue;
        }
        if (!controller.CreateMenuItem(menu, entry.slot, entry.text, entry.tooltip, entry.keys,
                                       entry.held))
            return false;
    }
    return true;
}

// These must equal the window titles of the toolbars exactly, because InitMainMenu finds each
// toolbar by its title. The order has to match the tooltips listed there.
const char* const kToolbarTitles[] = {"Project Toolbar", "Edit Toolbar", "Create Toolbar",
                                      "Help Toolbar"};
} // namespace

// Needs the main window, the toolbars and the docks to exist already, because the Window menu
// borrows their toggle actions. The first failure ends the method with false. The bar is put on
// the window only at the very end, so a half-built menu is never shown.
bool CMainUI::InitMainMenu()
{
    if (!m_pZarimMainWindow)
        return false;
    QWidget* parent = m_pZarimMainWindow;
    // The main window is passed to every menu as its parent, also to those that later hang below
    // another menu.
    auto* project = new CZarimMenu("Project", parent);
    auto* edit = new CZarimMenu("Edit", parent);
    auto* onOff = new CZarimMenu("On/Off", parent);
    auto* solo = new CZarimMenu("Solo", parent);
    auto* pickable = new CZarimMenu("Pickable", parent);
    auto* lock = new CZarimMenu("Lock", parent);
    auto* arrange = new CZarimMenu("Arrange", parent);
    auto* create = new CZarimMenu("Create", parent);
    auto* canvas = new CZarimMenu("Canvas", parent);
    auto* window = new CZarimMenu("Window", parent);
    auto* layout = new CZarimMenu("Layout", parent);
    auto* load = new CZarimMenu("Load", parent);
    auto* defaults = new CZarimMenu("Default", parent);
    auto* user = new CZarimMenu("User", parent);
    auto* save = new CZarimMenu("Save", parent);
    auto* help = new CZarimMenu("Help", parent);
    m_pMenuBar = new QMenuBar();

    const QKeySequence none;
    // Only the re-render entry is held, because slotMenuProjectAboutToShow switches it on and off.
    // The other entries here are never disabled by this code.
    if (!AddEntries(
            *this, project,
            {{"New Project", "Create a new Lumerin project", SLOT(slotMenuProjectNew()), none,
              nullptr},
             {"Open Project", "Open Lumerin project from file", SLOT(slotMenuProjectLoad()),
              none, nullptr},
             {"Save Project", "Save current Lumerin project to file", SLOT(slotMenuProjectSave()),
              none, nullptr},
             {"Save Project As", "Save current Lumerin project to a new file",
              SLOT(slotMenuProjectSaveAs()), none, nullptr},
             kSeparator,
             {"Load 3D Scene File", "Load a 3d scene file for use in the the Render View",
              SLOT(slotMenuProjectLoad3DModel()), none, nullptr},
             kSeparator,
             kSeparator,
             {"Save Render View Image", "Saves the current Render View image as an EXR",
              SLOT(slotMenuProjectSaveRenderView()), none, nullptr},
             kSeparator,
             {"Render Production DIDO", "Create production render DIDO of the current project",
              SLOT(slotMenuProjectRender()), none, nullptr},
             {"Re-Render Production DIDO", "Create production render DIDO with last used settings",
              SLOT(slotMenuProjectReRender()), none, &m_pActionReRender},
             kSeparator,
             {"Manage File Links", "Modify assets referenced to by project",
              SLOT(slotMenuProjectAssets()), none, nullptr},
             kSeparator,
             {"Exit", "Exit Lumerin", SLOT(slotMenuProjectExit()), none, nullptr}}))
        return false;

    // The Edit menu is filled in two parts, since a table can hold actions and separators but not
    // submenus. Duplicate and Delete are held for slotMenuEditAboutToShow.
    if (!AddEntries(
            *this, edit,
            {{"Undo", "Undo last operation", SLOT(slotMenuEditUndo()),
              QKeySequence(Qt::CTRL + Qt::Key_Z), nullptr},
             {"Redo", "Redo last operation", SLOT(slotMenuEditRedo()),
              QKeySequence(Qt::CTRL + Qt::SHIFT + Qt::Key_Z), nullptr},
             kSeparator,
             {"Duplicate", "Duplicate currently selected light node",
              SLOT(slotMenuEditDuplicate()), QKeySequence(Qt::CTRL + Qt::Key_D),
              &m_pActionDuplicate},
             {"Delete", "Delete currently selected light node", SLOT(slotMenuEditDelete()),
              QKeySequence(Qt::CTRL + Qt::Key_X), &m_pActionDelete},
             {"Delete All", "Delete all light nodes from the current project",
              SLOT(slotMenuEditDeleteAll()), none, nullptr},
             {"Delete 'Off' Lights", "Delete all light nodes that are off",
              SLOT(slotMenuEditDeleteOffLights()), none, nullptr},
             kSeparator}))
        return false;
    // The submenus are attached while still empty and get their entries below. The separator that
    // ends the first table and the one that starts the second set this group apart.
    edit->addMenu(onOff);
    edit->addSeparator();
    edit->addMenu(solo);
    edit->addSeparator();
    edit->addMenu(pickable);
    edit->addSeparator();
    edit->addMenu(arrange);
    edit->addSeparator();
    edit->addMenu(lock);
    // The calls are chained with ||, so the first failure skips the remaining tables. In the
    // On/Off, Solo, Pickable and Lock submenus the entries for a single light are held, because
    // their state depends on the selected row. The entries for all lights do not depend on it and
    // are not held.
    if (!AddEntries(
            *this, edit,
            {kSeparator,
             {"Deselect", "Deselect current light node", SLOT(slotMenuEditDeselect()), none,
              &m_pActionDeselect},
             kSeparator,
             {"Rename", "Rename the currently selected light node", SLOT(slotMenuEditRename()),
              none, &m_pActionRename},
             {"Convert To UberLight",
              "Converts the currently selected light node into an Uber Light Node.",
              SLOT(slotMenuEditConvertToUberLight()), none, &m_pActionConvertToUberLight},
             kSeparator,
             {"Preferences", "Application wide Lumerin preferences",
              SLOT(slotMenuProjectPreferences()), none, nullptr}}) ||
        !AddEntries(*this, onOff,
                    {{"Light On", "Turn on currently selected light node",
                      SLOT(slotMenuEditLightOn()), none, &m_pActionLightOn},
                     {"Light Off", "Turn off currently selected light node",
                      SLOT(slotMenuEditLightOff()), none, &m_pActionLightOff},
                     {"All Lights On", "Turn on all light nodes", SLOT(slotMenuEditLightOnAll()),
                      none, nullptr},
                     {"All Lights Off", "Turn off all light nodes",
                      SLOT(slotMenuEditLightOffAll()), none, nullptr}}) ||
        !AddEntries(*this, solo,
                    {{"Solo", "Solo currently selected light node", SLOT(slotMenuEditSolo()),
                      none, &m_pActionSolo},
                     {"Unsolo", "Unsolo currently selected light node", SLOT(slotMenuEditUnsolo()),
                      none, &m_pActionUnsolo},
                     {"Solo All", "Solo all light nodes", SLOT(slotMenuEditSoloAll()), none,
                      nullptr},
                     {"Unsolo All", "Unsolo all light nodes", SLOT(slotMenuEditUnsoloAll()), none,
                      nullptr}}) ||
        !AddEntries(
            *this, pickable,
            {{"Set Pickable",
              "Make the currently selected light pickable via the canvas and lightpaint",
              SLOT(slotMenuEditSetLightPickable()), none, &m_pActionSetPickable},
             {"Set Not-Pickable",
              "Make the currently selected light not pickable via the canvas and lightpaint",
              SLOT(slotMenuEditSetLightNotPickable()), none, &m_pActionSetNotPickable},
             {"Set All Pickable", "Make all lights pickable via the canvas and lightpaint",
              SLOT(slotMenuEditSetAllLightsPickable()), none, nullptr},
             {"Set All Not-Pickable", "Make all lights not pickable via the canvas and lightpaint",
              SLOT(slotMenuEditSetAllLightsUnPickable()), none, nullptr}}) ||
        !AddEntries(
            *this, arrange,
            {{"Move To Top", "Move currently selected light to the top of the light list",
              SLOT(slotMenuEditArrangeTop()), none, nullptr},
             {"Move Up", "Move currently selected light up the light list",
              SLOT(slotMenuEditArrangeUp()), QKeySequence(Qt::SHIFT + Qt::Key_Up), nullptr},
             {"Move Down", "Move currently selected light down the light list",
              SLOT(slotMenuEditArrangeDown()), QKeySequence(Qt::SHIFT + Qt::Key_Down), nullptr},
             {"Move To Bottom", "Move currently selected light to the bottom of the light list",
              SLOT(slotMenuEditArrangeBottom()), none, nullptr}}) ||
        !AddEntries(
            *this, lock,
            {{"Lock", "Lock currently selected light node to protect from changes",
              SLOT(slotMenuEditLock()), none, &m_pActionLock},
             {"Unlock", "Unlock currently selected light node", SLOT(slotMenuEditUnlock()), none,
              &m_pActionUnlock},
             {"Lock All", "Lock all light nodes in the current project",
              SLOT(slotMenuEditLockAll()), none, nullptr},
             {"Unlock All", "Unlock all light nodes in the current project",
              SLOT(slotMenuEditUnlockAll()), none, nullptr}}))
        return false;

    // Nothing in the Create table is held, as a light can be created whatever is selected. The two
    // Canvas actions are held because they are made checkable further down.
    if (!AddEntries(
            *this, create,
            {{"Round Light", "Create a new 3D mapped circular light node",
              SLOT(slotMenuCreateNewRoundLight()), none, nullptr},
             {"Rect Light", "Create a new 3D mapped rectangular light node",
              SLOT(slotMenuCreateNewRectLight()), none, nullptr},
             {"Hex Light", "Create a new 3D mapped hexagonal light node",
              SLOT(slotMenuCreateNewHexLight()), none, nullptr},
             kSeparator,
             {"Gradient Light", "Create a new 3D mapped gradient light node",
              SLOT(slotMenuCreateNew3DGradientLight()), none, nullptr},
             {"Picture Light", "Create a new 3D mapped image light node",
              SLOT(slotMenuCreateNew3DPictureLight()), none, nullptr},
             kSeparator,
             {"Dark Light", "Create a 3D mapped dark light node",
              SLOT(slotMenuCreateNewDarkLight()), none, nullptr},
             {"Sun Shade Light", "Create a new 3D mapped sun shade light node",
              SLOT(slotMenuCreateNewSunShadeLight()), none, nullptr},
             kSeparator,
             {"Gradient Background", "Create a new canvas mapped gradient light node",
              SLOT(slotMenuCreateNewPatchGradientLight()), none, nullptr},
             {"Picture Background", "Create a new canvas mapped image light node",
              SLOT(slotMenuCreateNewPatchImageLight()), none, nullptr},
             {"Sky Background", "Create a new Sky Background node",
              SLOT(slotMenuCreateNewSkyLight()), none, nullptr},
             kSeparator,
             {"Uber Light", "Create a new Uber Light node", SLOT(slotMenuCreateNewUberLight()),
              none, nullptr}}) ||
        !AddEntries(*this, canvas,
                    {{"Lat-Long Guide", "Show latitude/longitude grid on canvas",
                      SLOT(slotMenuToggleCanvasGuides()), none, &m_pActionCanvasGuides},
                     {"Selected Light", "Show dot on currently selected light",
                      SLOT(slotMenuToggleCanvasSelection()), none, &m_pActionCanvasSelection}}))
        return false;
    // The property panel's dock is made by the node GUI handler before the menus.
    if (!GetDock("Light Properties"))
        return false;

    if (!AddEntries(*this, window,
                    {{"Always On Top", "Toggle Lumerin to always be a top level window",
                      SLOT(slotMenuProjectToggleAlwaysOnTop()), none, &m_pActionAlwaysOnTop},
                     kSeparator}))
        return false;
    // Paired by position with kToolbarTitles: index 2 joins "Create Toolbar" with "Show Create
    // Toolbar". A new toolbar needs an entry in both arrays and a higher loop limit.
    const char* const toolbarTips[] = {"Show Project Toolbar", "Show Edit Toolbar",
                                       "Show Create Toolbar", "Show Help Toolbar"};
    for (int i = 0; i < 4; ++i)
    {
        // Stays null when no toolbar has the wanted title. CreateMenuItem refuses a null action,
        // so a missing or renamed toolbar makes the whole method fail.
        QAction* toggle = nullptr;
        for (CZarimToolbar* toolbar : m_vecToolbars)
            if (toolbar->windowTitle() == kToolbarTitles[i])
                toggle = toolbar->toggleViewAction();
        if (!CreateMenuItem(window, toggle, toolbarTips[i]))
            return false;
    }
    window->addSeparator();
    // The first string of each pair is the key for GetDock as well as the dock's name, so it has
    // to be the name the dock was created under, such as "Light List". The second is only the
    // tooltip.
    const std::pair<const char*, const char*> docks[] = {
        {"Presets", "Show presets properties window"},
        {"Render View", "Show render window"},
        {"Render Settings", "Show render settings window"},
        {"Light List", "Show light list window"},
        {"Light Properties", "Show light properties window"},
        {"Canvas", "Show canvas window"},
        {"Light Controls", "Show light control window"},
        {"Light Preview", "Show node preview window"}};
    for (const auto& dock : docks)
    {
        // A dock that is not found is passed on as a null action, which CreateMenuItem turns into
        // a failure.
        QDockWidget* widget = GetDock(dock.first);
        if (!CreateMenuItem(window, widget ? widget->toggleViewAction() : nullptr, dock.second))
            return false;
    }
    window->addSeparator();
    // The nesting is Window > Layout > Load and Save, with Default and User below Load. The loops
    // that follow fill the three innermost menus.
    window->addMenu(layout);
    layout->addMenu(load);
    layout->addMenu(save);
    load->addMenu(defaults);
    load->addMenu(user);

    // Slot and name are joined by index: i = 3 gives the slot of default preset 4 the text
    // "1920x1080". Both arrays need kDefaultLayoutCount filled entries, and their order must
    // agree.
    const char* const defaultSlots[kDefaultLayoutCount] = {
        SLOT(slotMenuPresetLoadDefaultPreset1()), SLOT(slotMenuPresetLoadDefaultPreset2()),
        SLOT(slotMenuPresetLoadDefaultPreset3()), SLOT(slotMenuPresetLoadDefaultPreset4()),
        SLOT(slotMenuPresetLoadDefaultPreset5()), SLOT(slotMenuPresetLoadDefaultPreset6())};
    const char* const defaultNames[kDefaultLayoutCount] = {
        "1280x768", "1366x768", "1600x900", "1920x1080", "2560x1440", "3200x1800"};
    for (int i = 0; i < kDefaultLayoutCount; ++i)
    {
        // Kept in a variable so that the characters passed as the tooltip stay valid during the
        // call; the action stores its own copy.
        const std::string tip = std::string("Load window layout Default ") + defaultNames[i];
        if (!CreateMenuItem(defaults, defaultSlots[i], defaultNames[i], tip.c_str()))
            return false;
    }
    const char* const loadSlots[4] = {
        SLOT(slotMenuPresetLoadUserPreset1()), SLOT(slotMenuPresetLoadUserPreset2()),
        SLOT(slotMenuPresetLoadUserPreset3()), SLOT(slotMenuPresetLoadUserPreset4())};
    const char* const saveSlots[4] = {
        SLOT(slotMenuPresetSaveUserPreset1()), SLOT(slotMenuPresetSaveUserPreset2()),
        SLOT(slotMenuPresetSaveUserPreset3()), SLOT(slotMenuPresetSaveUserPreset4())};
    // The index counts from 0 but the names count from 1: i = 0 makes "Preset 1", connects the
    // slot of user preset 1 and fills element 0 of the held actions.
    for (int i = 0; i < 4; ++i)
    {
        const std::string n = std::to_string(i + 1);
        // The joined strings are temporaries that live until the whole call has ended, long enough
        // for the action to copy them.
        if (!CreateMenuItem(user, loadSlots[i], ("Preset " + n).c_str(),
                            ("Load User Preset " + n).c_str(), &m_pActionLoadUserPreset[i]))
            return false;
    }
    // Runs like the loop above, but fills the Save menu and its own array of held actions.
    for (int i = 0; i < 4; ++i)
    {
        const std::string n = std::to_string(i + 1);
        if (!CreateMenuItem(save, saveSlots[i], ("User Preset " + n).c_str(),
                            ("Save User Preset " + n).c_str(), &m_pActionSaveUserPreset[i]))
            return false;
    }

    if (!AddEntries(*this, help,
                    {{"User Guide", "Show PDF documentation for Lumerin",
                      SLOT(slotMenuHelpUserGuide()), none, nullptr},
                     {"Online Help", "Go to online help", SLOT(slotMenuHelpLicHelp()), none,
                      nullptr},
                     kSeparator,
                     {"About", "What's all this Lumerin program about eh?",
                      SLOT(slotMenuHelpAbout()), none, nullptr}}))
        return false;

    // The rules run each time a menu is about to open, so nothing has to update the entries when a
    // light or the selection changes. The third one hangs on Layout, and so runs before the Load
    // and Save menus below it can be opened.
    if (!connect(project, &QMenu::aboutToShow, this, &CMainUI::slotMenuProjectAboutToShow) ||
        !connect(edit, &QMenu::aboutToShow, this, &CMainUI::slotMenuEditAboutToShow) ||
        !connect(layout, &QMenu::aboutToShow, this, &CMainUI::slotMenuWindowPresetsAboutToShow))
        return false;

    // The check marks are set before the changed signals are connected. In the other order, these
    // very calls would emit changed and run the toggle slots while the menu is still being built.
    m_pActionAlwaysOnTop->setCheckable(true);
    m_pActionAlwaysOnTop->setChecked(false);
    const RUZOrAvaruziVazoridu& settings = m_core.GetProjectSettings();
    m_pActionCanvasSelection->setCheckable(true);
    // Takes the initial mark from the project settings, which the toggle slot later writes back
    // to.
    m_pActionCanvasSelection->setChecked(settings.m_bRenderSelectionMarks);
    m_pActionCanvasGuides->setCheckable(true);
    m_pActionCanvasGuides->setChecked(settings.m_bRenderGuides);
    // These slots are already connected to triggered through the menu tables. With changed
    // connected as well, one click can run a slot more than once, and a mark set by code reaches
    // it too.
    if (!connect(m_pActionAlwaysOnTop, &QAction::changed, this,
                 &CMainUI::slotMenuProjectToggleAlwaysOnTop) ||
        !connect(m_pActionCanvasSelection, &QAction::changed, this,
                 &CMainUI::slotMenuToggleCanvasSelection) ||
        !connect(m_pActionCanvasGuides, &QAction::changed, this,
                 &CMainUI::slotMenuToggleCanvasGuides))
        return false;

    // Only top-level menus are listed, in the order they appear on the bar. The others are reached
    // through Edit and Window.
    for (QMenu* menu : {project, edit, create, canvas, window, help})
        m_pMenuBar->addMenu(menu);
    // The main window takes ownership of the bar here.
    m_pZarimMainWindow->setMenuBar(m_pMenuBar);
    return true;
}

// Re-rendering repeats the last settings, so the entry follows the project's m_bCanQuickRender
// flag, read anew at each opening.
void CMainUI::slotMenuProjectAboutToShow()
{
    if (m_pActionReRender)
        m_pActionReRender->setEnabled(m_core.GetProjectSettings().m_bCanQuickRender);
}

namespace
{
// The light node of the list's current row; null without a list or a row.
CLightNodeBase* RowNode(CLightNodeListBox* list)
{
    return list ? list->GetCurrentItemNode() : nullptr;
}
} // namespace

// Works from two sources that can differ: the current node decides on Duplicate, Delete and
// Deselect, and the row in the light list decides on the rest.
void CMainUI::slotMenuEditAboutToShow()
{
    // One pointer stands for the whole set. InitMainMenu connects this slot only after all its
    // tables succeeded, so if this action exists here, the others do too.
    if (!m_pActionDuplicate)
        return;
    const bool node = GetCurrentNode() != nullptr;
    const CLightNodeBase* rowNode = RowNode(m_NodeViews.m_pLightList);
    // Each flag below starts with this test, which keeps a null row from being read and makes the
    // flag false when there is no row.
    const bool row = rowNode != nullptr;
    const bool on = row && rowNode->IsLightOn();
    const bool soloed = row && rowNode->IsSolo();
    const bool pickable = row && rowNode->m_bPickable;
    const bool locked = row && rowNode->m_bLocked;
    m_pActionDuplicate->setEnabled(node);
    m_pActionDelete->setEnabled(node);
    m_pActionDeselect->setEnabled(node);
    // Both halves of a pair also need a row, so without one both are grey. With a row that is on
    // and locked, Light Off and Unlock are enabled, while Light On, Lock, Rename and Convert To
    // UberLight are not.
    m_pActionLightOn->setEnabled(row && !on);
    m_pActionLightOff->setEnabled(row && on);
    m_pActionSolo->setEnabled(row && !soloed);
    m_pActionUnsolo->setEnabled(row && soloed);
    m_pActionSetPickable->setEnabled(row && !pickable);
    m_pActionSetNotPickable->setEnabled(row && pickable);
    m_pActionRename->setEnabled(row && !locked);
    m_pActionConvertToUberLight->setEnabled(row && !locked);
    m_pActionLock->setEnabled(row && !locked);
    m_pActionUnlock->setEnabled(row && locked);
}

// Applies the same lock rule as the Edit menu to the context menu. The two actions exist only
// while that menu does, hence the null tests.
void CMainUI::slotMenuContextLightAboutToShow()
{
    const CLightNodeBase* rowNode = RowNode(m_NodeViews.m_pLightList);
    const bool unlocked = rowNode && !rowNode->m_bLocked;
    if (m_pContextActionRename)
        m_pContextActionRename->setEnabled(unlocked);
    if (m_pContextActionConvertToUberLight)
        m_pContextActionConvertToUberLight->setEnabled(unlocked);
}

// Builds a new menu each time, shows it at the mouse position and waits until it closes. The two
// held context actions are valid only during that time, and each exit after they have been filled
// sets them back to null.
void CMainUI::CreateLightListContextMenu(unsigned)
{
    if (!m_pZarimMainWindow)
        return;
    auto menu = std::make_unique<CZarimMenu>("Operations", m_pZarimMainWindow);
    // A child of the context menu, so it is deleted together with it and needs no cleanup of its
    // own.
    auto* arrange = new CZarimMenu("Arrange", menu.get());
    const QKeySequence none;
    // No actions are held in this table, so the early return has no pointers to clear.
    if (!AddEntries(*this, menu.get(),
                    {{"Duplicate", "Duplicate currently selected light node",
                      SLOT(slotMenuEditDuplicate()), none, nullptr},
                     {"Deselect", "Deselect current light node", SLOT(slotMenuEditDeselect()),
                      none, nullptr},
                     {"Delete", "Delete currently selected light node", SLOT(slotMenuEditDelete()),
                      none, nullptr}}))
        return;
    menu->addMenu(arrange);
    // The connection to aboutToShow is the last link of the chain, so it is made only when both
    // actions it enables were created.
    if (!AddEntries(
            *this, arrange,
            {{"Move To Top", "Move currently selected light to the top of the light list",
              SLOT(slotMenuEditArrangeTop()), none, nullptr},
             {"Move Up", "Move currently selected light up the light list",
              SLOT(slotMenuEditArrangeUp()), none, nullptr},
             {"Move Down", "Move currently selected light down the light list",
              SLOT(slotMenuEditArrangeDown()), none, nullptr},
             {"Move To Bottom", "Move currently selected light to the bottom of the light list",
              SLOT(slotMenuEditArrangeBottom()), none, nullptr}}) ||
        !AddEntries(*this, menu.get(),
                    {{"Rename", "Rename the currently selected light node",
                      SLOT(slotMenuEditRename()), none, &m_pContextActionRename},
                     {"Convert To UberLight",
                      "Converts the currently selected light node into an Uber Light Node.",
                      SLOT(slotMenuEditConvertToUberLight()), none,
                      &m_pContextActionConvertToUberLight}}) ||
        !connect(menu.get(), &QMenu::aboutToShow, this,
                 &CMainUI::slotMenuContextLightAboutToShow))
    {
        // The unique_ptr deletes the menu and its actions on return, so the members must not keep
        // their addresses.
        m_pContextActionRename = nullptr;
        m_pContextActionConvertToUberLight = nullptr;
        return;
    }
    // Runs an event loop of its own until the menu closes, and the slot of a chosen entry runs
    // inside it. The light list may therefore have changed by the next line.
    menu->exec(QCursor::pos());
    m_pContextActionRename = nullptr;
    m_pContextActionConvertToUberLight = nullptr;
    // The menu is destroyed once the members are null, so they never point at deleted actions.
    menu.reset();
    // The row is read only now, because the chosen entry may have deleted or moved the light. If
    // its light is not the current one, the current node is brought into line with the list; with
    // no row, nothing changes.
    CLightNodeBase* rowNode = RowNode(m_NodeViews.m_pLightList);
    if (rowNode && rowNode != GetCurrentNode())
        UpdateCurrentlySelectedNode(rowNode);
}

// Copies the check mark into the project instead of flipping the stored value, so running more
// than once for one click gives the same result. The canvas is told afterwards and so finds the
// new setting.
void CMainUI::slotMenuToggleCanvasGuides()
{
    if (m_pActionCanvasGuides)
        m_core.GetProjectSettings().m_bRenderGuides = m_pActionCanvasGuides->isChecked();
    if (m_NodeViews.m_pCanvas != nullptr)
        m_NodeViews.m_pCanvas->UpdateGuides();
}

// Stores the mark the same way as the guides slot, but does not call the canvas itself.
void CMainUI::slotMenuToggleCanvasSelection()
{
    if (m_pActionCanvasSelection)
        m_core.GetProjectSettings().m_bRenderSelectionMarks =
            m_pActionCanvasSelection->isChecked();
}

void CMainUI::slotMenuHelpUserGuide()
{
    std::string folder;
    GetApplicationDirectory(folder);
    // Joined without a separator, so the application directory has to end in one.
    const QString guide = QString::fromLocal8Bit(folder.c_str()) +
                          "Documentation/Lumerin 5.0 User Guide.pdf";
    // Checked first so that a missing guide produces a message naming the expected path, instead
    // of leaving it to the desktop to report.
    if (!QFileInfo(guide).isFile())
    {
        // Native separators are used only in the text shown to the user; the URL below is built
        // from the unchanged path.
        ShowError(("The user guide is not installed:\n" +
                   ZarimEscaped(QDir::toNativeSeparators(guide).toStdString()))
                      .c_str());
        return;
    }
    QDesktopServices::openUrl(QUrl::fromLocalFile(guide));
}

void CMainUI::slotMenuHelpLicHelp()
{
    // The address is built from the organisation domain set on the application object, so it
    // follows that setting and has no copy of its own here.
    QDesktopServices::openUrl(
        QUrl("https://www." + QCoreApplication::organizationDomain() + "/support"));
}

// A second entry point that leads to the same page as the Online Help item.
void CMainUI::slotMenuHelpHelp()
{
    slotMenuHelpLicHelp();
}

