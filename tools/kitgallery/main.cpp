// kitgallery: every control of the widget kit in its states, in one main window with docks, a
// menu, toolbars and a dialog beside it.
//
//   kitgallery [--grab FILE]
//
// With --grab the program saves a picture of the whole screen (of the main window where the
// platform cannot grab the screen) to FILE once the windows are up, then quits; for example
// xvfb-run -a -s "-screen 0 1280x720x24" kitgallery --grab gallery.png

#include "Kit3Gallery.h"
#include "kit/CDummySettings.h"
#include "kit/CEditBox.h"
#include "kit/CFloatingPointEditBox.h"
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
#include "kit/CZarimToolbar.h"
#include "kit/CZarimWidgetGroup.h"

#include <QApplication>
#include <QDockWidget>
#include <QLabel>
#include <QMenuBar>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QStyleFactory>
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
    box->SetDisplayString(text);
    box->setEnabled(enabled);
    return box;
}

// One caption and its controls, left to right.
void AddRow(CZarimGridLayout* grid, int row, const char* caption,
            std::initializer_list<QWidget*> controls)
{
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

    auto* vector = new CZarimWidgetGroup(nullptr);
    vector->AddWidgetToRightHandSide(Caption("X Y Z"));
    for (float v : {1.0f, 2.5f, -4.0f})
        vector->AddWidgetToRightHandSide(NumberBox(-10.0f, 10.0f, v, true, nullptr));
    AddRow(grid, row, "Widget group", {vector});
    row += 2;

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
    spaced->setFixedWidth(320);
    AddRow(grid, row, "Padding, spacer", {spaced});
    row += 2;

    auto* standin = new CWidgetStandin(nullptr);
    QPalette standinPalette = standin->palette();
    standinPalette.setColor(standin->backgroundRole(), QColor(90, 90, 92));
    standin->setPalette(standinPalette);
    standin->SetStandinSize(QSize(70, 20));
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

QDockWidget* Dock(CZarimMainWindow& window, const char* name, QWidget* content,
                  Qt::DockWidgetArea area)
{
    auto* dock = new QDockWidget(name, &window);
    dock->setObjectName(name);
    dock->setWidget(content);
    window.addDockWidget(area, dock);
    return dock;
}

CZarimMenu* BuildMenusAndToolbars(CZarimMainWindow& window)
{
    auto* file = new CZarimMenu("File", &window);
    QAction* open = file->addAction("Open...");
    open->setToolTip("Opens a project");
    file->addAction("Save");
    file->addSeparator();
    QAction* quit = file->addAction("Quit");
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
    QApplication app(argc, argv);
    QApplication::setStyle(QStyleFactory::create("Fusion"));
    const char* grabFile = nullptr;
    for (int i = 1; i < argc; ++i) {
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
    window.setCentralWidget(ControlsPanel(&diagnosticStyle));

    auto* docked = new CZarimDockingWidget(nullptr);
    auto* dockedGrid = new CZarimGridLayout(docked);
    dockedGrid->addWidget(Caption("Docked panel"), 0, 0);
    dockedGrid->addWidget(NumberBox(0.0f, 1.0f, 0.75f, true, nullptr), 1, 0);
    dockedGrid->addWidget(new CZarimGridLayoutSpacer(nullptr, 0, true), 2, 0);
    QDockWidget* dockedPanel = Dock(window, "Docked panel", docked, Qt::RightDockWidgetArea);
    QDockWidget* disabled =
        Dock(window, "Disabled dock", new CZarimDisabledWidget(nullptr), Qt::RightDockWidgetArea);
    Dock(window, "Lists, combos and dialogs", Kit3Panel(), Qt::BottomDockWidgetArea);
    window.resizeDocks({dockedPanel, disabled}, {200, 300}, Qt::Vertical);
    window.resizeDocks({dockedPanel}, {220}, Qt::Horizontal);

    window.setGeometry(20, 30, 880, 680);
    window.show();
    CZarimDlg* dlg = BuildDialog(&window);
    dlg->move(920, 60);
    dlg->resize(260, 110);
    dlg->show();
    // The file menu open, with its first entry hovered.
    menu->popup(QPoint(440, 300));
    menu->setActiveAction(menu->actions().first());

    if (grabFile) {
        QTimer::singleShot(1000, &app, [&] {
            // Platforms without screen grabs (offscreen) give the main window alone.
            QPixmap shot = QGuiApplication::primaryScreen()->grabWindow(0);
            if (shot.isNull())
                shot = window.grab();
            const bool saved = shot.save(QString::fromLocal8Bit(grabFile));
            if (!saved)
                std::fprintf(stderr, "kitgallery: could not write %s\n", grabFile);
            app.exit(saved ? 0 : 1);
        });
    }
    return app.exec();
}
