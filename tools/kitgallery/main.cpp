// kitgallery: every control of the widget kit in its states, in one main window with docks, a
// menu, toolbars and a dialog beside it.
//
//   kitgallery [--grab FILE]
//
// With --grab the program saves a picture of the whole screen (of the main window where the
// platform cannot grab the screen) to FILE once the windows are up, then quits; for example
// xvfb-run -a -s "-screen 0 1600x900x24" kitgallery --grab gallery.png

#include "Kit3Gallery.h"
#include "kit/CButtonsApply.h"
#include "kit/CButtonsCancel.h"
#include "kit/CButtonsCollapse.h"
#include "kit/CButtonsExpand.h"
#include "kit/CButtonsFitModel.h"
#include "kit/CButtonsGraph.h"
#include "kit/CButtonsOK.h"
#include "kit/CButtonsResetCanvasZoom.h"
#include "kit/CButtonsSync.h"
#include "kit/CButtonsYes.h"
#include "kit/CCheckBox.h"
#include "kit/CCollapsibleDivider.h"
#include "kit/CDummySettings.h"
#include "kit/CEditBox.h"
#include "kit/CErrorDialog.h"
#include "kit/CFloatingPointEditBox.h"
#include "kit/CMultiToggleButtonStrip.h"
#include "kit/CSingleSlider.h"
#include "kit/CSingleToggleButtonStrip.h"
#include "kit/CSlider.h"
#include "kit/CSliderSet.h"
#include "kit/CStaticImage.h"
#include "kit/CWidgetStandin.h"
#include "kit/CZarimColourSquare.h"
#include "kit/CZarimDiagnosticStyle.h"
#include "kit/CZarimDisabledWidget.h"
#include "kit/CZarimDlg.h"
#include "kit/CZarimDockingWidget.h"
#include "kit/CZarimGridLayout.h"
#include "kit/CZarimGridLayoutPadding.h"
#include "kit/CZarimGridLayoutSpacer.h"
#include "kit/CZarimLayoutHolder.h"
#include "kit/CZarimLineSpacer.h"
#include "kit/CZarimMainWindow.h"
#include "kit/CZarimMenu.h"
#include "kit/CVector3EntryCtrl.h"
#include "kit/CZarimClickableLabel.h"
#include "kit/CZarimLabel.h"
#include "kit/CZarimNamedGuiItem.h"
#include "kit/CZarimTexturePath.h"
#include "kit/CZarimToolbar.h"
#include "kit/CZarimWidgetGroup.h"
#include "kit/ISliderSetHandler.h"
#include "kit/KitResources.h"
#include "kit/ZarimStyleSheet.h"
#include "kit/ZarimText.h"

#include <QApplication>
#include <QDockWidget>
#include <QLabel>
#include <QMenuBar>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QTimer>

#include <cstdio>
#include <cstring>

namespace {

// Gallery captions, light on the dark window.
QLabel* Caption(const char* text)
{
    auto* label = new QLabel(text);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, QColor(200, 200, 200));
    label->setPalette(palette);
    label->setFixedWidth(150);
    return label;
}

QIcon SwatchIcon(const QColor& colour)
{
    QPixmap pixmap(32, 32);
    // A new pixmap starts with undefined contents, so it is cleared before the circle is drawn.
    // The 24-pixel circle starts at 4 and its 2-pixel pen reaches 1 pixel further out, so it
    // covers 3 to 29 and stays inside the 32-pixel picture.
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(colour);
    painter.setPen(QPen(Qt::black, 2));
    painter.drawEllipse(4, 4, 24, 24);
    return QIcon(pixmap);
}

CZarimColourSquare* Square(uint64_t colour)
{
    auto* square = new CZarimColourSquare;
    square->m_nColour = colour;
    square->setFixedSize(24, 24);
    return square;
}

CFloatingPointEditBox* NumberBox(float min, float max, float value, bool enabled,
                                 const char* toolTip)
{
    auto* box = new CFloatingPointEditBox(min, max, 2, 1.0f, toolTip);
    box->Startup(value);
    box->setEnabled(enabled);
    return box;
}

CEditBox* TextBox(const char* text, bool enabled)
{
    auto* box = new CEditBox("Text box tooltip");
    box->Startup();
    // The text is set after Startup, so starting the box cannot replace it.
    box->SetDisplayString(text);
    box->setEnabled(enabled);
    return box;
}

// One caption and its controls, left to right.
void AddRow(CZarimGridLayout* grid, int row, const char* caption,
            std::initializer_list<QWidget*> controls)
{
    // Uses two grid rows, this one and the padding row after it, so callers move on by two; a step
    // of one would put the next caption in the padding's cell.
    grid->addWidget(Caption(caption), row, 0);
    auto* group = new CZarimWidgetGroup(nullptr);
    for (QWidget* control : controls) {
        group->AddWidgetToRightHandSide(control);
        group->AddWidgetToRightHandSide(new CZarimGridLayoutPadding(nullptr, 8, 24));
    }
    group->AddWidgetToRightHandSide(new CZarimGridLayoutSpacer(nullptr, 0, false));
    grid->addWidget(group, row, 1);
    grid->addWidget(new CZarimGridLayoutPadding(nullptr, 1, 6), row + 1, 0);
}

// Rows go in from top to bottom with a running index. Eight rows at two grid rows each leave the
// closing spacer on row 16.
QWidget* ControlsPanel(QStyle* diagnosticStyle)
{
    auto* panel = new QWidget;
    auto* grid = new CZarimGridLayout(panel);
    int row = 0;
    AddRow(grid, row, "Numeric box",
           {NumberBox(0.0f, 100.0f, 12.5f, true, "A value"),
            NumberBox(0.0f, 359.99f, 270.0f, true, "An angle"),
            NumberBox(0.0f, 10.0f, 3.0f, false, "Disabled")});
    row += 2;
    AddRow(grid, row, "Text box",
           {TextBox("Key light", true), TextBox("", true), TextBox("Disabled", false)});
    row += 2;

    // The inner group counts as one control for AddRow, so its caption and three boxes stand side
    // by side without padding and a single padding follows the whole group.
    auto* vector = new CZarimWidgetGroup(nullptr);
    vector->AddWidgetToRightHandSide(Caption("X Y Z"));
    for (float v : {1.0f, 2.5f, -4.0f})
        vector->AddWidgetToRightHandSide(NumberBox(-10.0f, 10.0f, v, true, nullptr));
    AddRow(grid, row, "Widget group", {vector});
    row += 2;

    // Placed by hand so that the line sits directly in column 1, not inside a group with padding
    // after it. The index still moves by two, which leaves the row below empty.
    grid->addWidget(Caption("Line spacer"), row, 0);
    grid->addWidget(new CZarimLineSpacer(nullptr), row, 1);
    grid->addWidget(new CZarimGridLayoutPadding(nullptr, 1, 0), row, 2);
    row += 2;

    AddRow(grid, row, "Colour squares",
           {Square(0xFF000000u), Square(0x80FF0000u), Square(0xFF00C040u), Square(0xFF3070FFu),
            Square(0xFFFFFFFFu)});
    row += 2;

    auto* spaced = new QWidget;
    auto* spacedGrid = new CZarimGridLayout(spaced);
    spacedGrid->addWidget(Square(0xFFE0A020u), 0, 0);
    spacedGrid->addWidget(new CZarimGridLayoutPadding(nullptr, 0, 0), 0, 1);
    spacedGrid->addWidget(Square(0xFFE0A020u), 0, 2);
    spacedGrid->addWidget(new CZarimGridLayoutSpacer(nullptr, 0, false), 0, 3);
    spacedGrid->addWidget(Square(0xFFE0A020u), 0, 4);
    // Three 24-pixel squares take 72 pixels, so a fixed width of 320 leaves 248 beyond them for
    // the spacer to work in.
    spaced->setFixedWidth(320);
    AddRow(grid, row, "Padding, spacer", {spaced});
    row += 2;

    auto* standin = new CWidgetStandin(nullptr);
    QPalette standinPalette = standin->palette();
    standinPalette.setColor(standin->backgroundRole(), QColor(90, 90, 92));
    standin->setPalette(standinPalette);
    standin->SetStandinSize(QSize(70, 20));
    // AddRow takes widgets, not layouts, so this parentless layout is wrapped in a holder before
    // it goes into the row.
    auto* inner = new CZarimGridLayout(nullptr);
    inner->addWidget(TextBox("In a holder", true), 0, 0);
    inner->addWidget(NumberBox(0.0f, 1.0f, 0.5f, true, nullptr), 0, 1);
    AddRow(grid, row, "Stand-in, holder", {standin, new CZarimLayoutHolder(inner)});
    row += 2;

    auto* button = new QPushButton("Outlined");
    button->setStyle(diagnosticStyle);
    auto* outlined = NumberBox(0.0f, 1.0f, 0.25f, true, nullptr);
    outlined->setStyle(diagnosticStyle);
    AddRow(grid, row, "Diagnostic style", {button, outlined});
    row += 2;

    grid->addWidget(new CZarimGridLayoutSpacer(nullptr, 0, true), row, 0, 1, 2);
    return panel;
}

// Slider callbacks go nowhere in the gallery.
class GallerySliderHandler final : public ISliderSetHandler
{
public:
    void SliderPropertyChanged(ePropChangeOriginator, bool) override {}
    void SliderInitialiseUndo(eUndoType) override {}
    void StartRefresh() override {}
    void StopRefresh() override {}
    void UpdateSiblingControl(unsigned, int) override {}
    void FocusLost() override {}
};

// One handler serves both slider sets and the single slider. It keeps no state, so they cannot
// disturb each other through it, and as a global it outlives the windows made in main.
GallerySliderHandler g_sliderHandler;

// Three 28-pixel tools: select, move, rotate.
CSingleToggleButtonStripItem g_toolItems[2][3];
// Pause and light toggles, 20 pixels each.
CMultiToggleButtonStripItem g_toggleItems[2][2];

// The initialisers go by position, so a value added or moved shifts the meaning of those after it.
// The leading number matches the row's index, which Divider uses to disable row 2 and to allow row
// 1 values over its maximum. Both dividers are built from this same array.
CSlider g_sliders[] = {
    {0, 35.0f, 50.0f, 0.0f, 100.0f, 0, 0, 0, 0, 0, 0, false, 0.0f, 1, 1.0f, false,
     "Width in percent", "Width"},
    {1, 60.0f, 1.0f, 1.0f, 20.0f, 0, 0, 0, 0, 0, 0, true, 100.0f, 2, 1.0f, false,
     "Split track: fine to 20, boost to 100", "Luminosity"},
    {2, 45.0f, 0.0f, 0.0f, 90.0f, 0, 0, 0, 0, 0, 0, false, 0.0f, 1, 1.0f, false, "Disabled row",
     "Spread"},
};

QWidget* ToolStrip(bool withInactive)
{
    // Each strip gets its own row of the global array, because it is handed a pointer to the items
    // and the two strips differ in their third one.
    CSingleToggleButtonStripItem* items = g_toolItems[withInactive ? 1 : 0];
    const char* tips[] = {"Select", "Move", "Rotate"};
    for (unsigned i = 0; i < 3; ++i) {
        CSingleToggleButtonStripItem& item = items[i];
        // Back to defaults first, so the fields not set below do not carry values over from an
        // earlier call.
        item = CSingleToggleButtonStripItem();
        item.m_nX = 28 * i;
        item.m_nWidth = item.m_nHeight = 28;
        // The sprite picture is laid out in columns of 28 pixels. For Rotate, i is 2: x is 56 in
        // each state, the selected picture starts at 56, 28 and the hovered selected one at 56,
        // 56, and the event id is 258.
        item.m_nSelectedX = item.m_nHoverX = item.m_nHoverSelectedX = static_cast<int>(28 * i);
        item.m_nSelectedY = 28;
        item.m_nHoverSelectedY = 56;
        item.m_nEventId = 256 + static_cast<int>(i);
        item.m_bActive = !(withInactive && i == 2);
        item.m_pszToolTip = tips[i];
    }
    auto* strip = new CSingleToggleButtonStrip(nullptr, QPoint(0, 0), ":/gallery/ToolStrip.png",
                                               ":/gallery/ToolStrip_Sprites.png", items, 3);
    strip->SetActive(true, CSingleToggleButtonStrip::AM_SHOW_CURRENT);
    // Starts on Select in the strip with the inactive tool and on Move in the other, so the
    // current item is not the inactive one, index 2.
    strip->m_nCurrentItem = withInactive ? 0 : 1;
    return strip;
}

QWidget* ToggleStrip(bool locked)
{
    CMultiToggleButtonStripItem* items = g_toggleItems[locked ? 1 : 0];
    const char* tips[] = {"Pause", "Light"};
    for (unsigned i = 0; i < 2; ++i) {
        CMultiToggleButtonStripItem& item = items[i];
        item = CMultiToggleButtonStripItem();
        item.m_nX = 20 * i;
        item.m_nWidth = item.m_nHeight = 20;
        // The same scheme as in ToolStrip with columns of 20. For Light, i is 1: the on picture
        // starts at 20, 20 and the hovered on one at 20, 40.
        item.m_nOnX = item.m_nHoverX = item.m_nHoverOnX = static_cast<int>(20 * i);
        item.m_nOnY = 20;
        item.m_nHoverOnY = 40;
        item.m_nEventId = 256 + static_cast<int>(i);
        item.m_pszToolTip = tips[i];
        item.m_nKey = i;
        item.m_bOn = i == 0;
    }
    auto* strip = new CMultiToggleButtonStrip(nullptr, QPoint(0, 0), ":/gallery/ToggleStrip.png",
                                              ":/gallery/ToggleStrip_Sprites.png", items, 2);
    strip->SetActive(true);
    strip->Lock(locked);
    // The strip gives no size hint of its own: layouts need its size.
    strip->setMinimumSize(strip->size());
    return strip;
}

QWidget* CheckBox(const char* label, bool checked, bool locked)
{
    auto* box = new CCheckBox(nullptr, QPoint(0, 0), label, "A check box");
    box->Startup(checked);
    box->SetLocked(locked);
    return box;
}

QWidget* Divider(const char* title, bool collapsed)
{
    auto* content = new CZarimGridLayout(nullptr);
    auto* sliders = new CSliderSet(nullptr, QPoint(0, 0), g_sliders, 3, true, QColor(45, 45, 46),
                                   g_sliderHandler, true);
    sliders->SetActive(true);
    // Both indices refer to g_sliders: 2 is Spread and 1 is Luminosity, so a change of order there
    // has to be repeated here.
    sliders->DisableSlider(2, true);
    sliders->AllowOverMaxValues(1, 1e8f);
    sliders->setFixedSize(420, 75);
    content->addWidget(sliders, 0, 0);
    auto* divider = new CCollapsibleDivider(nullptr, true);
    divider->Startup(title, content);
    if (collapsed)
        divider->slotToggleCollapseState();
    return divider;
}

// Works like ControlsPanel, with twelve rows at two grid rows each, so the closing spacer lands on
// row 24.
QWidget* ControlsPanel2()
{
    auto* panel = new QWidget;
    auto* grid = new CZarimGridLayout(panel);
    int row = 0;
    AddRow(grid, row, "Tool strips", {ToolStrip(false), ToolStrip(true)});
    row += 2;
    AddRow(grid, row, "Toggle strips", {ToggleStrip(false), ToggleStrip(true)});
    row += 2;

    // The Apply button stays in the row's list although it is hidden, so its place shows as a gap
    // between Cancel and Yes.
    auto* hidden = new CButtonsApply(nullptr);
    hidden->HideButMaintainFootprint(true);
    auto* inactive = new CButtonsYes(nullptr);
    inactive->SetActive(false);
    AddRow(grid, row, "Text buttons",
           {new CButtonsOK(nullptr), new CButtonsCancel(nullptr), hidden, inactive});
    row += 2;
    AddRow(grid, row, "Picture buttons",
           {new CButtonsSync(nullptr, QPoint(0, 0)), new CButtonsGraph(nullptr, QPoint(0, 0)),
            new CButtonsFitModel(nullptr, QPoint(0, 0)),
            new CButtonsResetCanvasZoom(nullptr, QPoint(0, 0)),
            new CButtonsExpand(nullptr, QPoint(0, 0)),
            new CButtonsCollapse(nullptr, QPoint(0, 0))});
    row += 2;
    AddRow(grid, row, "Check boxes",
           {CheckBox("", true, false), CheckBox("", false, false), CheckBox("", true, true),
            CheckBox(":/gallery/FalloffLabel.png", true, false)});
    row += 2;

    auto* grey = new CZarimLabel("pixels wide", nullptr);
    // The label's own text is passed back in, so this changes its colour and nothing else.
    grey->setText(grey->m_strText, QColor(128, 128, 128));
    AddRow(grid, row, "Labels",
           {new CZarimLabel("pixels wide", nullptr), grey,
            new CZarimClickableLabel("Clickable label")});
    row += 2;

    auto* path = new CZarimTexturePath(true, "Drop an image file here", nullptr);
    path->setText("/maps/studio_softbox.exr");
    path->setFixedWidth(220);
    // Only the layout of the named item is wanted. The grid has to take it before the delete
    // below, as the item's pointer to it cannot be read afterwards; the layout then belongs to the
    // grid and the widgets in it to namedHolder.
    auto* named = new CZarimNamedGuiItem(path, "Texture", true, false, Qt::AlignRight);
    auto* namedHolder = new QWidget;
    auto* namedGrid = new CZarimGridLayout(namedHolder);
    namedGrid->addLayout(named->m_pLayout, 0, 0);
    delete named;
    AddRow(grid, row, "Named item, path", {namedHolder});
    row += 2;

    AddRow(grid, row, "Static images",
           {new CStaticImage(nullptr, ":/res/IconError.bmp", QPoint(0, 0)),
            new CStaticImage(nullptr, ":/res/IconWarning.bmp", QPoint(0, 0))});
    row += 2;

    auto* single = new CSingleSlider(nullptr, g_sliderHandler);
    single->Startup(0.0f, 10.0f, 2.2f, false, 0.0f, 2, 0.1f, false, "Gamma", "Gamma");
    single->SetActive(true);
    single->setFixedWidth(420);
    AddRow(grid, row, "Single slider", {single});
    row += 2;

    auto* vector = new CVector3EntryCtrl(nullptr);
    const Imath::V3f offset(0.5f, -1.25f, 3.0f);
    vector->Startup(&offset);
    vector->setFixedHeight(23);
    AddRow(grid, row, "Vector entry", {vector});
    row += 2;

    AddRow(grid, row, "Dividers, slider set", {Divider("Shading", false)});
    row += 2;
    AddRow(grid, row, "", {Divider("Projection", true)});
    row += 2;

    grid->addWidget(new CZarimGridLayoutSpacer(nullptr, 0, true), row, 0, 1, 2);
    return panel;
}

QDockWidget* Dock(CZarimMainWindow& window, const char* name, QWidget* content,
                  Qt::DockWidgetArea area)
{
    auto* dock = new QDockWidget(name, &window);
    // QMainWindow saves and restores docks by object name, so each dock needs a different one; the
    // visible title serves for both.
    dock->setObjectName(name);
    dock->setWidget(content);
    window.addDockWidget(area, dock);
    return dock;
}

// Returns the File menu so that main can open it later. The window is parent to both menus, since
// adding a menu to a menu bar does not hand over ownership. Of the actions made here, Quit alone
// is connected.
CZarimMenu* BuildMenusAndToolbars(CZarimMainWindow& window)
{
    auto* file = new CZarimMenu("File", &window);
    QAction* open = file->addAction("Open...");
    open->setToolTip("Opens a project");
    file->addAction("Save");
    file->addSeparator();
    QAction* quit = file->addAction("Quit");
    // qApp must already exist, so this function has to run after the application object is built.
    QObject::connect(quit, &QAction::triggered, qApp, &QApplication::quit);
    window.menuBar()->addMenu(file);
    auto* edit = new CZarimMenu("Edit", &window);
    edit->addAction("Undo");
    edit->addAction("Redo")->setEnabled(false);
    window.menuBar()->addMenu(edit);

    auto* create = new CZarimToolbar("Create Toolbar", 32);
    create->addAction(SwatchIcon(QColor(250, 220, 120)), "Bulb");
    create->addAction(SwatchIcon(QColor(120, 180, 250)), "Sky");
    create->addAction(SwatchIcon(QColor(230, 110, 90)), "Gradient");
    window.addToolBar(Qt::LeftToolBarArea, create);
    auto* help = new CZarimToolbar("Help Toolbar", 32);
    help->addAction(SwatchIcon(QColor(200, 200, 200)), "Help");
    help->setEnabled(false);
    window.addToolBar(Qt::LeftToolBarArea, help);
    return file;
}

CZarimDlg* BuildDialog(QWidget* parent)
{
    auto* dlg = new CZarimDlg(parent, Qt::WindowFlags(), "", scDummySettings);
    dlg->setWindowTitle("CZarimDlg");
    auto* grid = new CZarimGridLayout(dlg);
    grid->addWidget(new QLabel("Name"), 0, 0);
    grid->addWidget(TextBox("Fill light", true), 0, 1);
    grid->addWidget(new CZarimLineSpacer(nullptr), 1, 0, 1, 2);
    grid->addWidget(new QLabel("Intensity"), 2, 0);
    grid->addWidget(NumberBox(0.0f, 100.0f, 75.0f, true, nullptr), 2, 1);
    grid->addWidget(new CZarimGridLayoutPadding(nullptr, 0, 0), 3, 0);
    return dlg;
}

} // namespace

int main(int argc, char** argv)
{
    // Styled as the program's application object styles itself.
    QGuiApplication::setDesktopSettingsAware(false);
    // The desktop setting above has to be made before this object exists. Building it also strips
    // Qt's own options, such as -platform, from argc and argv, so the loop below does not reject
    // them.
    QApplication app(argc, argv);
    // Resources come before the widgets, so that the ":/" paths they are given can be found.
    RegisterKitResources();
    app.setStyleSheet(gpStyleSheet);
    const char* grabFile = nullptr;
    for (int i = 1; i < argc; ++i) {
        // A --grab without a file name fails the second test and ends with the usage text and code
        // 2, like an unknown argument. The file name is stepped over, so it is not tested as an
        // option, and if --grab is given twice the last one counts.
        if (std::strcmp(argv[i], "--grab") == 0 && i + 1 < argc) {
            grabFile = argv[++i];
        } else {
            std::fprintf(stderr, "usage: kitgallery [--grab FILE]\n");
            return 2;
        }
    }

    CZarimMainWindow window(nullptr, "", scDummySettings);
    window.setWindowTitle("Kit gallery");
    QObject::connect(&window, &CZarimMainWindow::itemCloseEventRaised, &app, &QApplication::quit);
    CZarimDiagnosticStyle diagnosticStyle;
    CZarimMenu* menu = BuildMenusAndToolbars(window);
    auto* central = new QWidget;
    auto* columns = new CZarimGridLayout(central);
    columns->addWidget(ControlsPanel(&diagnosticStyle), 0, 0);
    columns->addWidget(new CZarimGridLayoutPadding(nullptr, 16, 0), 0, 1);
    columns->addWidget(ControlsPanel2(), 0, 2);
    window.setCentralWidget(central);

    auto* docked = new CZarimDockingWidget(nullptr);
    auto* dockedGrid = new CZarimGridLayout(docked);
    dockedGrid->addWidget(Caption("Docked panel"), 0, 0);
    dockedGrid->addWidget(NumberBox(0.0f, 1.0f, 0.75f, true, nullptr), 1, 0);
    dockedGrid->addWidget(new CZarimGridLayoutSpacer(nullptr, 0, true), 2, 0);
    QDockWidget* dockedPanel = Dock(window, "Docked panel", docked, Qt::RightDockWidgetArea);
    QDockWidget* disabled =
        Dock(window, "Disabled dock", new CZarimDisabledWidget(nullptr), Qt::RightDockWidgetArea);
    Dock(window, "Lists, combos and dialogs", Kit3Panel(), Qt::BottomDockWidgetArea);
    // Sizes are matched to docks by position. The two right-hand docks are stacked, so they ask
    // for heights of 200 and 300, and one width is enough for the column they share.
    window.resizeDocks({dockedPanel, disabled}, {200, 300}, Qt::Vertical);
    window.resizeDocks({dockedPanel}, {220}, Qt::Horizontal);

    // The window ends at x 1200, so the dialog at 1350 stands clear to its right and ends at 1590,
    // inside the 1600-pixel screen of the example command.
    window.setGeometry(20, 40, 1180, 840);
    window.show();
    CZarimDlg* dlg = BuildDialog(&window);
    dlg->move(1350, 60);
    dlg->resize(240, 110);
    dlg->show();
    // A message box, shown without its modal run.
    CErrorDialog question(&window,
                          "Save the changes to\n" + ZarimEscaped("<Studio & Sky>.Qmb") + "?",
                          CErrorDialog::ET_YES_NO_CANCEL, scDummySettings,
                          CErrorDialog::EDF_CENTRE);
    // The message box has window as its parent but lives on the stack. It must stay declared after
    // window, so that it is destroyed first and the parent does not try to delete it.
    question.Startup();
    question.move(620, 620);
    question.show();
    // The file menu open, with its first entry hovered.
    menu->popup(QPoint(440, 300));
    // popup returns at once, unlike exec, so the entry can be marked and the program can go on.
    // The menu must not be empty here, as first() needs an entry.
    menu->setActiveAction(menu->actions().first());

    if (grabFile) {
        // The timer can fire only once exec is running, and the delay of a second leaves time for
        // the windows to be painted. The locals captured by reference are still alive then,
        // because main waits in exec.
        QTimer::singleShot(1000, &app, [&] {
            // Platforms without screen grabs (offscreen) give the main window alone.
            QPixmap shot = QGuiApplication::primaryScreen()->grabWindow(0);
            if (shot.isNull())
                shot = window.grab();
            // save picks the picture format from the file name's suffix, so a name without a known
            // one fails and is reported. The argument is in the local 8-bit encoding, hence the
            // conversion.
            const bool saved = shot.save(QString::fromLocal8Bit(grabFile));
            if (!saved)
                std::fprintf(stderr, "kitgallery: could not write %s\n", grabFile);
            // This code becomes the result of exec and so of main, which lets a script tell a
            // failed save from a good one.
            app.exit(saved ? 0 : 1);
        });
    }
    return app.exec();
}
