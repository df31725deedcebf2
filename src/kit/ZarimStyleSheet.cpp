/*
 * Holds the program's look as one Qt style sheet, where the order and weight of the rules decide
 * the result. The QWidget rule comes first as the base, and later type rules replace only the
 * properties they name. A rule with a state outweighs a plain type rule, so QWidget:disabled greys
 * line edits and buttons although their own rules come later. The frame rule also reaches
 * subclasses of QFrame; the file dialog rule at the end names two types, so it outweighs that rule
 * and removes the border. The extension arrow depends on the toolbar's orientation, and
 * CZarimToolbar polishes the button again when that changes.
 */
#include "kit/ZarimStyleSheet.h"

// The header's extern declaration gives this const pointer external linkage; without that include
// it would be local to this file. The raw literal ends at the first closing parenthesis directly
// followed by a double quote, so the sheet must not contain that pair. Some sizes belong together.
// A label's 2 px border and 2 px padding take 8 px from its width and from its height, which
// ZarimTextNeeds adds back. The scroll bars' 9 px margins hold the 9 px line buttons. A 9 px radio
// indicator with its 1 px borders spans 11 px, so a 5 px radius makes it look round.
const char* const gpStyleSheet = R"(
QWidget
{
    color: #ffffff;
    background-color: #1E1E1E;
    border: none;
    font-size: 11px;
}

QDialog
{
    background-color: #1E1E1E;
}

QLabel
{
    color: #FFFFFF;
}

QFrame, QLabel, QToolTip
{
    border: 2px solid rgb(255, 128, 0);
    border-radius: 4px;
    padding: 2px;
}

QToolTip
{
    border: 1px solid black;
    color: white;
    background-color: rgb(255, 128, 0);
    padding: 1px;
    font-size: 11px;
}

QWidget:item:hover
{
    background-color: #ffa02f;
    color: #000000;
}

QWidget:item:selected
{
    background-color: qlineargradient(x1: 0, y1: 0, x2: 0, y2: 1, stop: 0 #ffa02f, stop: 1 #d7801a);
}

QWidget:disabled
{
    color: #404040;
    background-color: #1E1E1E;
}

QCheckBox:disabled
{
    color: #414141;
}

QMenuBar
{
    color: white;
    background-color: #141414;
}

QMenuBar::item
{
    background: transparent;
    padding: 4px 15px 4px 5px;
}

QMenuBar::item:selected
{
    background: rgb(255, 128, 0);
    border-radius: 2px;
}

QMenu
{
    color: white;
    background-color: #1E1E1E;
    border: 1px inset black;
}

QMenu::item
{
    padding: 4px 15px 4px 15px;
}

QMenu::item:selected
{
    background-color: rgb(255, 128, 0);
}

QAbstractItemView
{
    background-color: qlineargradient(x1: 0, y1: 0, x2: 0, y2: 1, stop: 0 #4d4d4d, stop: 0.1 #646464, stop: 1 #5d5d5d);
}

QLineEdit
{
    color: white;
    background-color: #0C0C0C;
    border: 1px solid black;
    border-radius: 4px;
    selection-background-color: #FF7F00;
}

QSpinBox, QDoubleSpinBox
{
    color: white;
    background-color: #0C0C0C;
    border: 1px solid black;
    border-radius: 4px;
    selection-background-color: qlineargradient(x1: 0, y1: 0, x2: 0, y2: 1, stop: 0 #ffa02f, stop: 1 #d7801a);
}

QPushButton
{
    color: white;
    background-color: qlineargradient(x1: 0, y1: 0, x2: 0, y2: 1, stop: 0 #4B4B4B, stop: 0.2 #545454, stop: 0.75 #2B2B2B, stop: 1 #303030);
    border: 1px solid #1e1e1e;
    border-radius: 5px;
    padding: 2px 5px 2px 5px;
}

QPushButton:pressed
{
    background-color: qlineargradient(x1: 0, y1: 0, x2: 0, y2: 1, stop: 0 #2d2d2d, stop: 1 #252525);
}

QPushButton:hover
{
    border: 1px solid qlineargradient(x1: 0, y1: 0, x2: 0, y2: 1, stop: 0 #ffa02f, stop: 1 #d7801a);
}

QComboBox
{
    background-color: qlineargradient(x1: 0, y1: 0, x2: 0, y2: 1, stop: 0 #333333, stop: 1 #232323);
    border: 1px solid #1e1e1e;
    border-radius: 5px;
    selection-background-color: #ffaa00;
}

QComboBox::drop-down
{
    subcontrol-origin: padding;
    subcontrol-position: top right;
    width: 15px;
    border: none;
}

QComboBox::down-arrow
{
    image: url(:/res/down_arrow.png);
}

QComboBox QAbstractItemView
{
    border: 2px solid darkgray;
    selection-background-color: qlineargradient(x1: 0, y1: 0, x2: 0, y2: 1, stop: 0 #ffa02f, stop: 1 #d7801a);
}

QGroupBox:focus
{
    border: 2px solid qlineargradient(x1: 0, y1: 0, x2: 0, y2: 1, stop: 0 #ffa02f, stop: 1 #d7801a);
}

QScrollBar:horizontal
{
    height: 13px;
    margin: 0px 9px 0px 9px;
    border: 1px solid black;
    background: #333333;
}

QScrollBar::handle:horizontal
{
    background: #646464;
    min-width: 20px;
}

QScrollBar::add-line:horizontal
{
    width: 9px;
    subcontrol-position: right;
    subcontrol-origin: margin;
    background: #333333;
}

QScrollBar::sub-line:horizontal
{
    width: 9px;
    subcontrol-position: left;
    subcontrol-origin: margin;
    background: #333333;
}

QScrollBar::left-arrow:horizontal
{
    image: url(:/res/qt-scrollbars/left.png);
}

QScrollBar::right-arrow:horizontal
{
    image: url(:/res/qt-scrollbars/right.png);
}

QScrollBar:vertical
{
    width: 13px;
    margin: 9px 0px 9px 0px;
    border: 1px solid black;
    background: #333333;
}

QScrollBar::handle:vertical
{
    background: #646464;
    min-height: 20px;
}

QScrollBar::add-line:vertical
{
    height: 9px;
    subcontrol-position: bottom;
    subcontrol-origin: margin;
    background: #333333;
}

QScrollBar::sub-line:vertical
{
    height: 9px;
    subcontrol-position: top;
    subcontrol-origin: margin;
    background: #333333;
}

QScrollBar::up-arrow:vertical
{
    image: url(:/res/qt-scrollbars/up.png);
}

QScrollBar::down-arrow:vertical
{
    image: url(:/res/qt-scrollbars/down.png);
}

QScrollBar::add-page, QScrollBar::sub-page
{
    background: none;
}

QTextEdit, QPlainTextEdit
{
    background-color: #242424;
}

QHeaderView::section
{
    color: white;
    background-color: qlineargradient(x1: 0, y1: 0, x2: 0, y2: 1, stop: 0 #616161, stop: 0.5 #505050, stop: 0.6 #434343, stop: 1 #656565);
    border: 1px solid #6c6c6c;
    height: 20px;
}

QDockWidget
{
    titlebar-close-icon: url(:/res/PanelClose.png);
}

QDockWidget::title
{
    text-align: center;
    background: #1E1E1E;
}

QDockWidget::close-button, QDockWidget::float-button
{
    subcontrol-origin: padding;
    background: #1E1E1E;
}

QMainWindow::separator
{
    background-color: black;
    width: 5px;
    height: 5px;
}

QMainWindow::separator:hover
{
    background-color: qlineargradient(x1: 0, y1: 0, x2: 0, y2: 1, stop: 0 #d7801a, stop: 0.5 #b56c17, stop: 1 #ffa02f);
    border-radius: 2px;
}

QToolBar
{
    background-color: #1A1A1A;
    spacing: 2px;
}

QToolBar::handle
{
    image: url(:/res/handle.png);
}

QToolButton
{
    background-color: #333333;
    border: 1px solid black;
    border-radius: 3px;
}

QToolButton:hover
{
    border: 1px solid #ffa02f;
}

QToolBar[orientation="1"] QToolButton#qt_toolbar_ext_button
{
    image: url(:/res/qt-toolbar/extension-right.png);
}

QToolBar[orientation="2"] QToolButton#qt_toolbar_ext_button
{
    image: url(:/res/qt-toolbar/extension-down.png);
}

QProgressBar
{
    color: white;
    text-align: center;
    background-color: #1E1E1E;
    border: 1px solid black;
    border-radius: 4px;
}

QProgressBar::chunk
{
    background-color: #ADADAD;
}

QTabBar::tab
{
    color: #b1b1b1;
    background-color: #323232;
    padding: 3px 10px 2px 10px;
}

QTabBar::tab:!selected
{
    color: #828282;
    background-color: #141414;
}

QTabBar::tab:selected
{
    color: white;
    background-color: #1E1E1E;
}

QRadioButton::indicator, QCheckBox::indicator
{
    border: 1px solid #b1b1b1;
    background-color: #0C0C0C;
}

QCheckBox::indicator
{
    width: 9px;
    height: 9px;
}

QRadioButton::indicator
{
    width: 9px;
    height: 9px;
    border-radius: 5px;
}

QRadioButton::indicator:checked
{
    background-color: qradialgradient(cx: 0.5, cy: 0.5, fx: 0.5, fy: 0.5, radius: 1.0, stop: 0.25 #ffaa00, stop: 0.3 #0C0C0C);
}

QCheckBox::indicator:checked
{
    image: url(:/res/checkbox.png);
}

QRadioButton::indicator:hover, QCheckBox::indicator:hover
{
    border: 1px solid #ffaa00;
}

QRadioButton::indicator:disabled, QCheckBox::indicator:disabled
{
    border: 1px solid #444;
}

QSlider::groove:horizontal
{
    height: 8px;
    background: #444;
    border: 1px solid black;
}

QSlider::handle:horizontal
{
    width: 6px;
    background: #ffa02f;
    border: 1px solid black;
}

QFileDialog QFrame, QFileDialog QLabel
{
    border: none;
}
)";
