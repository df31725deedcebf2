// The four toolbars and the application-wide shortcuts that no menu item carries.
#include "app/CMainUI.h"

#include "app/ToolbarResources.h"
#include "kit/CZarimMainWindow.h"
#include "kit/CZarimShortcut.h"
#include "kit/CZarimToolbar.h"

#include <QAction>
#include <QIcon>

namespace
{
const int kToolbarIconSize = 32;

// One row of a toolbar table. A row whose text is null stands for a separator, and its other two
// fields are then not read.
struct CToolbarButton
{
    const char* icon;
    const char* text;
    // Holds the string that SLOT() makes. Qt looks the slot up by that name at run time, so a
    // misspelt or renamed slot still compiles and shows itself only when connect fails.
    const char* slot;
};
} // namespace

// Adds one action to the toolbar and wires it to a slot of this object. The result is false when
// there is no action or when connect finds no slot of that name; a picture that cannot be loaded
// does not count as a failure.
bool CMainUI::CreateToolbarButton(CZarimToolbar* toolbar, const char* icon, const char* text,
                                  const char* slot)
{
    QAction* action = toolbar->addAction(QIcon(icon), text);
    return action && connect(action, SIGNAL(triggered()), this, slot);
}

bool CMainUI::InitToolBar()
{
    if (!m_pZarimMainWindow)
        return false;
    // The ":res/..." paths below are Qt resource paths, so the resources are registered before the
    // first icon is built from them.
    RegisterToolbarResources();
    auto* project = new CZarimToolbar("Project Toolbar", kToolbarIconSize);
    auto* edit = new CZarimToolbar("Edit Toolbar", kToolbarIconSize);
    auto* create = new CZarimToolbar("Create Toolbar", kToolbarIconSize);
    auto* help = new CZarimToolbar("Help Toolbar", kToolbarIconSize);
    // Stored before the buttons are made, so the list holds all four toolbars even when a later
    // step returns false. Its order is not the order in which the window shows them.
    m_vecToolbars = {project, edit, create, help};

    // Fills one toolbar from its table in row order and stops at the first button that cannot be
    // made or connected.
    auto add = [this](CZarimToolbar* toolbar, std::initializer_list<CToolbarButton> buttons) {
        for (const CToolbarButton& button : buttons)
        {
            if (!button.text)
                toolbar->addSeparator();
            else if (!CreateToolbarButton(toolbar, button.icon, button.text, button.slot))
                return false;
        }
        return true;
    };
    const CToolbarButton separator{nullptr, nullptr, nullptr};
    // The && chain ends at the first toolbar that fails, so the toolbars after it stay without
    // buttons.
    const bool made =
        add(project,
            {{":res/toolbars/project_rendermap.png", "Render Production DIDO",
              SLOT(slotMenuProjectRender())},
             {":res/toolbars/project_rerendermap.png", "Re-Render Production DIDO",
              SLOT(slotMenuProjectReRender())}}) &&
        add(edit, {{":res/toolbars/edit_delete.png", "Delete Current Light Node",
                    SLOT(slotMenuEditDelete())},
                   {":res/toolbars/edit_duplicate.png", "Duplicate Current Light Node",
                    SLOT(slotMenuEditDuplicate())},
                   separator,
                   {":res/toolbars/edit_undo.png", "Undo", SLOT(slotMenuEditUndo())},
                   {":res/toolbars/edit_redo.png", "Redo", SLOT(slotMenuEditRedo())}}) &&
        add(create,
            {{":res/toolbars/create_roundlight.png", "Round Light",
              SLOT(slotMenuCreateNewRoundLight())},
             {":res/toolbars/create_rectlight.png", "Rect Light",
              SLOT(slotMenuCreateNewRectLight())},
             {":res/toolbars/create_hexlight.png", "Hex Light", SLOT(slotMenuCreateNewHexLight())},
             separator,
             {":res/toolbars/create_gradientlight.png", "Gradient Light",
              SLOT(slotMenuCreateNew3DGradientLight())},
             {":res/toolbars/create_picturelight.png", "Picture Light",
              SLOT(slotMenuCreateNew3DPictureLight())},
             separator,
             {":res/toolbars/create_darklight.png", "Dark Light",
              SLOT(slotMenuCreateNewDarkLight())},
             {":res/toolbars/create_sunshadelight.png", "Sun Shade Light",
              SLOT(slotMenuCreateNewSunShadeLight())},
             separator,
             {":res/toolbars/create_polarramplight.png", "Gradient Background",
              SLOT(slotMenuCreateNewPatchGradientLight())},
             {":res/toolbars/create_polarimagelight.png", "Picture Background",
              SLOT(slotMenuCreateNewPatchImageLight())},
             {":res/toolbars/create_skylight.png", "Sky Background",
              SLOT(slotMenuCreateNewSkyLight())},
             separator,
             {":res/toolbars/create_uberlight.png", "Uber Light",
              SLOT(slotMenuCreateNewUberLight())}}) &&
        add(help, {{":res/toolbars/help_onlinedocumentation.png", "Online Help",
                    SLOT(slotMenuHelpHelp())}});
    // The window receives the toolbars only after every button is connected; on failure none of
    // them is added.
    if (!made)
        return false;
    // Toolbars in one area line up in the order they are added, so this list, and not
    // m_vecToolbars, puts create first and help last.
    for (CZarimToolbar* toolbar : {create, edit, project, help})
        m_pZarimMainWindow->addToolBar(Qt::TopToolBarArea, toolbar);
    return true;
}

// Creates the shortcuts from a table and connects each to its slot. A key used here must not also
// belong to a menu item: when two enabled shortcuts match, Qt emits activatedAmbiguously instead
// of activated, and the slot does not run.
bool CMainUI::InitNonMenuAppicationShortcuts()
{
    if (!m_pZarimMainWindow)
        return false;
    const std::pair<QKeySequence, const char*> shortcuts[] = {
        {QKeySequence(Qt::CTRL + Qt::Key_Left), SLOT(slotCanvas_move_node_left())},
        {QKeySequence(Qt::CTRL + Qt::Key_Right), SLOT(slotCanvas_move_node_right())},
        {QKeySequence(Qt::CTRL + Qt::Key_Up), SLOT(slotCanvas_move_node_up())},
        {QKeySequence(Qt::CTRL + Qt::Key_Down), SLOT(slotCanvas_move_node_down())},
        {QKeySequence(Qt::Key_Up), SLOT(slotNodelist_select_previous())},
        {QKeySequence(Qt::Key_Down), SLOT(slotNodelist_select_next())},
        {QKeySequence(Qt::CTRL + Qt::Key_1), SLOT(slotRenderView_set_lightpaint_mode_reflection())},
        {QKeySequence(Qt::CTRL + Qt::Key_2),
         SLOT(slotRenderView_set_lightpaint_mode_illumination())},
        {QKeySequence(Qt::CTRL + Qt::Key_3), SLOT(slotRenderView_set_lightpaint_mode_rim())}};
    for (const auto& shortcut : shortcuts)
    {
        // Qt::ApplicationShortcut lets the key work whichever window of the application is active.
        auto* made = new CZarimShortcut(shortcut.first, m_pZarimMainWindow, nullptr, nullptr,
                                        Qt::ApplicationShortcut);
        // The first failed connection ends the setup; shortcuts made before it stay connected.
        if (!connect(made, SIGNAL(activated()), this, shortcut.second))
            return false;
    }
    return true;
}
