/*
 * Draws a drop-down field by hand and keeps its items as the actions of a popup menu, each
 * carrying its text and data. Adding an item creates the menu when there is none, and the lookups
 * treat a missing menu as an empty list. The current item is held as a copy of text, data and
 * index, which MakeCurrent writes together; painting reads the text from this copy. A left press
 * opens the menu, and the chosen action comes back through slotMenuSelected, which makes it
 * current before it signals.
 */
#include "kit/CZarimComboBox.h"

#include "kit/Kit3Resources.h"
#include "kit/ZarimLook.h"
#include "kit/ZarimText.h"

#include <QAction>
#include <QFontMetrics>
#include <QLinearGradient>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QStringList>

#include <algorithm>

namespace {

// The text starts this far in and keeps this gap to the arrow, which keeps as much to the edge.
constexpr int kTextLeft = 5;
constexpr int kArrowGap = 2;

} // namespace

CZarimComboBox::CZarimComboBox(int width)
    : CZarimComboBox("", width)
{
}

CZarimComboBox::CZarimComboBox(const char* tooltip, int width)
    : QWidget(nullptr)
    , m_pMenu(nullptr)
    , m_nCurrentIndex(0)
    , m_nWidth(0)
{
    // The arrow's path lies in the compiled-in resources, so they are registered before it is
    // loaded.
    RegisterKit3Resources();
    m_pixArrow.load(":res/DropDownArrow.png");
    Initialise(width, tooltip);
}

void CZarimComboBox::Initialise(int width, const char* tooltip)
{
    // A width of zero or less keeps the earlier one; from the constructor that is 0, which means
    // no fixed width and makes FitItems do nothing.
    if (width > 0) {
        m_nWidth = width;
        setFixedWidth(width);
    }
    setMinimumHeight(22);
    setToolTip(ZarimText(tooltip));
}

void CZarimComboBox::CreateRootMenu()
{
    m_pMenu = new QMenu(QString(), this);
    if (m_nWidth > 0)
        m_pMenu->setFixedWidth(m_nWidth);
    // The empty text is what tells addItem that no item is current yet.
    m_strCurrentText.clear();
    m_varCurrentData = QVariant(0);
    m_nCurrentIndex = 0;
}

void CZarimComboBox::addItem(const char* text, const QVariant& data)
{
    addItem(ZarimText(text), data);
}

void CZarimComboBox::addItem(const QString& text, const QVariant& data)
{
    if (!m_pMenu)
        CreateRootMenu();
    QAction* action = m_pMenu->addAction(text);
    connect(action, &QAction::triggered, this, &CZarimComboBox::slotMenuSelected);
    action->setData(data);
    action->setToolTip(text);
    // An empty current text stands for no current item. The new action is the last one, hence
    // size() - 1. An item whose own text is empty leaves the mark in place, so the next item added
    // becomes current instead.
    if (m_strCurrentText.isEmpty())
        MakeCurrent(m_pMenu->actions().size() - 1);
}

void CZarimComboBox::addItem(const char* text)
{
    addItem(text, QVariant(0));
}

void CZarimComboBox::addItem(const char* text, int data)
{
    addItem(text, QVariant(data));
}

void CZarimComboBox::addItem(const char* text, const char* data)
{
    addItem(text, QVariant(ZarimText(data)));
}

void CZarimComboBox::addItems(const QStringList& texts)
{
    // Each text goes through the overload without data, so these items all carry the data 0.
    for (const QString& text : texts)
        addItem(ZarimString(text).c_str());
}

void CZarimComboBox::insertItem(int, const char* text, int data)
{
    addItem(text, data);
}

void CZarimComboBox::removeItem(int index)
{
    if (!m_pMenu || index < 0 || index >= count())
        return;
    QAction* action = m_pMenu->actions().at(index);
    // removeAction only takes the action off the menu; it would stay alive as the menu's child if
    // it were not deleted here.
    m_pMenu->removeAction(action);
    delete action;
}

int CZarimComboBox::count() const
{
    return m_pMenu ? m_pMenu->actions().size() : 0;
}

QVariant CZarimComboBox::itemData(int index) const
{
    // Items added without data also carry 0, so the result alone does not tell a bad index from
    // such an item.
    if (!m_pMenu || index < 0 || index >= count())
        return QVariant(0);
    return m_pMenu->actions().at(index)->data();
}

int CZarimComboBox::findData(int value)
{
    if (!m_pMenu)
        return -1;
    const QList<QAction*> actions = m_pMenu->actions();
    for (int i = 0; i < actions.size(); ++i) {
        // Data that does not convert to an integer is passed over instead of being read as 0: a
        // search for 0 does not find the text "abc", while a search for 12 does find the text
        // "12".
        bool ok = false;
        const int data = actions.at(i)->data().toInt(&ok);
        if (ok && data == value)
            return i;
    }
    return -1;
}

int CZarimComboBox::findText(const char* text)
{
    if (!m_pMenu)
        return -1;
    const QString wanted = ZarimText(text);
    const QList<QAction*> actions = m_pMenu->actions();
    for (int i = 0; i < actions.size(); ++i) {
        if (actions.at(i)->text() == wanted)
            return i;
    }
    return -1;
}

int CZarimComboBox::findText(const QString& text)
{
    return findText(ZarimString(text).c_str());
}

void CZarimComboBox::setCurrentIndex(int index)
{
    if (!m_pMenu || index < 0 || index >= count())
        return;
    MakeCurrent(index);
}

void CZarimComboBox::FitItems()
{
    if (m_nWidth <= 0 || !m_pMenu)
        return;
    const QFontMetrics metrics(ZarimLook::ControlFont());
    int widest = 0;
    for (const QAction* action : m_pMenu->actions())
        widest = std::max(widest, metrics.size(Qt::TextSingleLine, action->text()).width());
    // Left padding, text, gap, arrow, gap. With a widest text of 80 and an arrow 10 wide this is 5
    // + 80 + 2 + 10 + 2 = 99: a box of 90 grows to 99, one of 120 stays.
    const int needs = kTextLeft + widest + kArrowGap + m_pixArrow.width() + kArrowGap;
    if (needs <= m_nWidth)
        return;
    m_nWidth = needs;
    setFixedWidth(needs);
    m_pMenu->setFixedWidth(needs);
}

QRect CZarimComboBox::TextRect() const
{
    // The corners of a QRect are inclusive, hence each - 1. In a box 99 wide with an arrow 10
    // wide, ArrowLeft is 87 and the room runs from 5 to 84, the same 80 pixels that FitItems
    // reckons with.
    return QRect(QPoint(kTextLeft, 0), QPoint(ArrowLeft() - kArrowGap - 1, height() - 1));
}

int CZarimComboBox::ArrowLeft() const
{
    return width() - m_pixArrow.width() - kArrowGap;
}

// Needs a menu and an index within it; the callers make sure of both.
void CZarimComboBox::MakeCurrent(int index)
{
    QAction* action = m_pMenu->actions().at(index);
    m_varCurrentData = action->data();
    m_strCurrentText = action->text();
    m_nCurrentIndex = index;
    m_pMenu->setTitle(m_strCurrentText);
}

void CZarimComboBox::slotMenuSelected()
{
    // The chosen action is known only through sender(), so this slot works only as the target of
    // an action's signal.
    auto* triggered = qobject_cast<QAction*>(sender());
    if (!m_pMenu || !triggered)
        return;
    const QList<QAction*> actions = m_pMenu->actions();
    for (int i = 0; i < actions.size(); ++i) {
        if (actions.at(i)->text() == triggered->text()) {
            // The new state is in place before the signals go out, so their handlers can read it.
            // Both are sent even when the chosen item was already current.
            MakeCurrent(i);
            emit activated(m_nCurrentIndex);
            emit currentIndexChanged(m_strCurrentText);
            return;
        }
    }
}

void CZarimComboBox::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton || !isEnabled() || !m_pMenu)
        return;
    // exec runs its own event loop until the menu closes. The choice arrives through
    // slotMenuSelected, so the return value is not used.
    m_pMenu->exec(mapToGlobal(QPoint(0, height() - 1)));
}

// The signal follows the pointer leaving the box, not the keyboard focus.
void CZarimComboBox::leaveEvent(QEvent*)
{
    emit focusOut(m_strCurrentText);
}

void CZarimComboBox::paintEvent(QPaintEvent*)
{
    const bool enabled = isEnabled();
    const int w = width();
    const int h = height();
    QPainter painter(this);
    // Qt 5.15 draws high-quality antialiasing with the plain hint.
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillRect(rect(), QColor(30, 30, 30));

    QLinearGradient gradient(0, 0, 0, h);
    if (enabled) {
        gradient.setColorAt(0.0, QColor(51, 51, 51));
        gradient.setColorAt(0.1, QColor(47, 47, 47));
        gradient.setColorAt(0.5, QColor(43, 43, 43));
        gradient.setColorAt(0.9, QColor(39, 39, 39));
        gradient.setColorAt(1.0, QColor(35, 35, 35));
    } else {
        // Both stops equal the background, so only the black outline marks off a disabled field.
        gradient.setColorAt(0.0, QColor(30, 30, 30));
        gradient.setColorAt(1.0, QColor(30, 30, 30));
    }
    const QPen previousPen = painter.pen();
    painter.setPen(enabled ? QPen(Qt::NoPen) : QPen(Qt::black));
    painter.setBrush(gradient);
    painter.drawRoundedRect(QRectF(1, 1, w - 2, h - 2), 5, 5);
    painter.setPen(previousPen);

    const QFont font = ZarimLook::ControlFont();
    painter.setFont(font);
    const int fontHeight = QFontMetrics(font).height();
    // drawText takes the baseline, not the top. The line is centred and its baseline set three
    // quarters down: a font height of 16 in a box 22 high gives 12 + 3 = 15.
    const double baseline = 0.75 * fontHeight + 0.5 * (h - fontHeight);
    painter.setPen(enabled ? QColor(Qt::white) : QColor(65, 65, 65));
    painter.drawText(QPointF(kTextLeft, baseline), m_strCurrentText);

    if (!enabled)
        painter.setOpacity(0.25);
    painter.drawPixmap(ArrowLeft(), (h - m_pixArrow.height()) / 2, m_pixArrow);
    painter.setOpacity(1.0);
}
