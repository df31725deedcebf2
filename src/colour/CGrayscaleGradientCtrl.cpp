/*
 * Edits a gradient through a peg bar, a Delete button and a position box, and passes the selected
 * peg's colour to and from a grey-value bar. The bar's signals arrive in slots that change the
 * gradient in place, move the selection to the resulting index, update the box and then signal the
 * owner. The gradient's selected peg is the state shared by all of them, and the button and box
 * are shown for ordinary pegs only. Startup creates the child widgets, so it must succeed before
 * the gradient is refreshed or a peg is selected. Interim changes are signalled with false,
 * finished ones with true.
 */
#include "colour/CGrayscaleGradientCtrl.h"

#include "colour/CGradientColourBar.h"
#include "kit/CButtonsDelete.h"
#include "kit/CFloatingPointEditBox.h"
#include "scene/shading/CGradient.h"

#include <QDebug>

namespace {

// Height of the bar, the space between button and box, and the space between the bar and that row.
const int g_nBarHeight = 50;
const int g_nRowGap = 10;
const int g_nRowTopGap = 11;

// What the control answers for the gradient of a solid-colour source.
CGradient gDummyGradient;

} // namespace

CGrayscaleGradientCtrl::CGrayscaleGradientCtrl(QWidget* parent, const QRect& rect,
                                               CGradient& gradient)
    : QWidget(parent)
    , m_pGradient(&gradient)
    , m_pDelete(nullptr)
    , m_pPegValue(nullptr)
    , m_pBar(nullptr)
{
    setGeometry(rect);
}

bool CGrayscaleGradientCtrl::Startup()
{
    m_pDelete = new CButtonsDelete(this);
    // Keeps the button's width and takes only the height from its size hint.
    m_pDelete->resize(m_pDelete->width(), m_pDelete->sizeHint().height());
    // QRect corners are inclusive, hence the - 1: the bar covers width() x 50 pixels.
    m_pBar = new CGradientColourBar(this, QRect(QPoint(0, 0), QPoint(width() - 1, g_nBarHeight - 1)),
                                    *m_pGradient, false);
    m_pPegValue = new CFloatingPointEditBox(this, QPoint(0, 0), 0.0f, 1.0f, 3, 0.01f,
                                            "Current peg value", false);
    // A typed position is one edit, taken when it is confirmed.
    m_pPegValue->setKeyboardTracking(false);

    const QRect bar = m_pBar->geometry();
    // Button and box are centred under the bar as one row. For a bar 300 wide at 0, 0, a button of
    // 80 and a box of 60 make a row of 150: the button goes to x = 75, the box to x = 165, and
    // both to y = 61.
    const int rowWidth = m_pDelete->width() + m_pPegValue->width() + g_nRowGap;
    const int top = bar.top() + bar.height() + g_nRowTopGap;
    const int deleteLeft = bar.left() + bar.width() / 2 - rowWidth / 2;
    m_pDelete->move(deleteLeft, top);
    m_pPegValue->move(deleteLeft + m_pDelete->width() + g_nRowGap, top);

    // Each connect result converts to false on failure, and the chain stops at the first one that
    // fails.
    const bool connected =
        connect(m_pDelete, &CButtonsDelete::itemDeleteButtonPressed, this,
                &CGrayscaleGradientCtrl::slotDeleteButtonPressed) &&
        connect(m_pBar, &CGradientColourBar::itemStartPegClicked, this,
                &CGrayscaleGradientCtrl::slotStartPegClicked) &&
        connect(m_pBar, &CGradientColourBar::itemEndPegClicked, this,
                &CGrayscaleGradientCtrl::slotEndPegClicked) &&
        connect(m_pBar, &CGradientColourBar::itemDoubleClicked, this,
                &CGrayscaleGradientCtrl::slotDoubleClickedColourGradient) &&
        connect(m_pBar, &CGradientColourBar::itemDragPeg, this,
                &CGrayscaleGradientCtrl::slotDragPeg) &&
        connect(m_pBar, &CGradientColourBar::itemReleasePeg, this,
                &CGrayscaleGradientCtrl::slotReleasePeg) &&
        connect(m_pBar, &CGradientColourBar::itemPegClicked, this,
                &CGrayscaleGradientCtrl::slotPegClicked) &&
        connect(m_pPegValue, &CFloatingPointEditBox::itemEditBoxUpdated, this,
                &CGrayscaleGradientCtrl::slotCurrentPegValueEditBoxModified);
    if (!connected || !m_pBar->Startup() || !m_pPegValue->Startup(0.0f))
        return false;
    m_pPegValue->SetValue(0.0f);
    ShowPegWidgets(false);
    // The control takes the size its children need, in place of the one given. The hidden button
    // and box are counted too, so nothing has to be resized when they appear; right() and bottom()
    // are inclusive, hence the + 1.
    const QRect children =
        bar.united(m_pDelete->geometry()).united(m_pPegValue->geometry());
    resize(children.right() + 1, children.bottom() + 1);
    return true;
}

// Ordinary pegs have the indices 0 to count - 1, so a gradient without any gives false for every
// index. The start and end pegs have ids of their own and are handled separately.
bool CGrayscaleGradientCtrl::IsOrdinaryPeg(int peg) const
{
    return peg >= 0 && peg < m_pGradient->GetPegCount();
}

// The point is in the bar's coordinates and is not clamped here: on a bar 200 wide, x = 50 gives
// 0.25 and x = -10 gives -0.05.
float CGrayscaleGradientCtrl::PositionFromPoint(const QPoint& point) const
{
    if (m_pBar->IsVertical())
        return static_cast<float>(point.y()) / static_cast<float>(m_pBar->height());
    return static_cast<float>(point.x()) / static_cast<float>(m_pBar->width());
}

void CGrayscaleGradientCtrl::ShowPegWidgets(bool show)
{
    m_pDelete->setVisible(show);
    m_pPegValue->setVisible(show);
}

void CGrayscaleGradientCtrl::ShowPegPosition(int peg)
{
    m_pPegValue->SetValue(m_pGradient->GetPeg(peg).m_fPosition);
}

void CGrayscaleGradientCtrl::UpdateGradient(CGradient& gradient)
{
    // The pointer must change first, because the refresh hands it to the bar and reads the
    // selection from it.
    m_pGradient = &gradient;
    RefreshCurrentGradient();
}

void CGrayscaleGradientCtrl::RefreshCurrentGradient()
{
    m_pBar->UpdateGradient(*m_pGradient);
    const int selected = m_pGradient->GetCurrentlySelectedPeg();
    const bool ordinary = IsOrdinaryPeg(selected);
    ShowPegWidgets(ordinary);
    if (ordinary)
        ShowPegPosition(selected);
    update();
}

// Unlike slotPegClicked this neither checks the index nor emits a signal, so the caller must pass
// an ordinary peg.
void CGrayscaleGradientCtrl::ForcePegSelection(int peg)
{
    m_pBar->UpdateCurrentSelection(peg);
    ShowPegWidgets(true);
    ShowPegPosition(peg);
}

void CGrayscaleGradientCtrl::slotPegClicked(int nPegId)
{
    if (!IsOrdinaryPeg(nPegId))
        return;
    m_pBar->UpdateCurrentSelection(nPegId);
    ShowPegWidgets(true);
    ShowPegPosition(nPegId);
    emit itemPegClicked(nPegId);
}

void CGrayscaleGradientCtrl::slotStartPegClicked()
{
    m_pBar->UpdateCurrentSelection(CGradient::sm_nStartPeg);
    // Button and box act on ordinary pegs only, so they are hidden while an end of the gradient is
    // selected.
    ShowPegWidgets(false);
    emit itemPegClicked(CGradient::sm_nStartPeg);
}

void CGrayscaleGradientCtrl::slotEndPegClicked()
{
    m_pBar->UpdateCurrentSelection(CGradient::sm_nEndPeg);
    ShowPegWidgets(false);
    emit itemPegClicked(CGradient::sm_nEndPeg);
}

void CGrayscaleGradientCtrl::MovePeg(int peg, const QPoint& point, bool addToUndo)
{
    if (!IsOrdinaryPeg(peg))
        return;
    // Only the position changes; the peg keeps its colour. SetPeg returns the index that is valid
    // after the move, and the selection and the box must use it instead of the old one.
    const int index =
        m_pGradient->SetPeg(peg, m_pGradient->GetPeg(peg).m_nColour, PositionFromPoint(point));
    m_pBar->UpdateCurrentSelection(index);
    ShowPegPosition(index);
    emit itemGradientUpdated(addToUndo);
    update();
}

void CGrayscaleGradientCtrl::slotDragPeg(int nPeg, const QPoint& qClickPoint)
{
    // Steps of a drag are reported with false and its release with true, so a whole drag can
    // become a single undo entry.
    MovePeg(nPeg, qClickPoint, false);
}

void CGrayscaleGradientCtrl::slotReleasePeg(int nPeg, const QPoint& qClickPoint)
{
    MovePeg(nPeg, qClickPoint, true);
}

void CGrayscaleGradientCtrl::slotDoubleClickedColourGradient(const QPoint& qClickPoint)
{
    if (m_pGradient->GetPegCount() >= CGradient::sm_nMaxPegCount) {
        qDebug("Gradient is full: no peg added");
        return;
    }
    const float position = PositionFromPoint(qClickPoint);
    // The new peg takes the colour the gradient already has at that position, so it starts out on
    // the existing ramp.
    const int index =
        m_pGradient->AddPeg(CGradientColourBar::ColourAt(*m_pGradient, position), position);
    if (index < 0)
        return;
    m_pBar->UpdateCurrentSelection(index);
    ShowPegWidgets(true);
    ShowPegPosition(index);
    // The new selection is announced before the edit, so a listener knows the peg by the time it
    // hears of the change.
    emit itemPegClicked(index);
    emit itemGradientUpdated(true);
    update();
}

void CGrayscaleGradientCtrl::slotDeleteButtonPressed()
{
    const int selected = m_pBar->GetCurrentSelection();
    if (!IsOrdinaryPeg(selected))
        return;
    m_pGradient->RemovePeg(selected);
    // After the removal the old index may name another peg or none: with three pegs, removing
    // index 2 leaves only 0 and 1. The start peg can be selected whatever the count.
    m_pBar->UpdateCurrentSelection(CGradient::sm_nStartPeg);
    ShowPegWidgets(false);
    emit itemPegClicked(CGradient::sm_nStartPeg);
    emit itemGradientUpdated(true);
    update();
}

void CGrayscaleGradientCtrl::slotCurrentPegValueEditBoxModified()
{
    const int selected = m_pBar->GetCurrentSelection();
    if (!IsOrdinaryPeg(selected))
        return;
    // The box already shows the typed position, so only the bar's selection has to follow the
    // returned index.
    const int index = m_pGradient->SetPeg(selected, m_pGradient->GetPeg(selected).m_nColour,
                                          m_pPegValue->GetValue());
    m_pBar->UpdateCurrentSelection(index);
    emit itemPegClicked(index);
    emit itemGradientUpdated(true);
}

int CGrayscaleGradientCtrl::GetCurrentNodeColourMode()
{
    // Any value but 1 makes CGrayScaleControl read GetCurrentNodeSolidColour, which is how it gets
    // the selected peg's colour.
    return 0;
}

unsigned long CGrayscaleGradientCtrl::GetCurrentNodeSolidColour()
{
    // Before Startup there is no bar to ask, so the start peg's colour is returned.
    return m_pGradient->GetPeg(m_pBar ? m_pBar->GetCurrentSelection() : CGradient::sm_nStartPeg)
        .m_nColour;
}

const CGradient& CGrayscaleGradientCtrl::GetCurrentNodeGradient()
{
    return gDummyGradient;
}

unsigned long CGrayscaleGradientCtrl::GetLastUsedGradientPegColour()
{
    return 0;
}

CGradient& CGrayscaleGradientCtrl::AccessCurrentNodeGradient()
{
    // One object shared by all instances of the control; writing to it does not touch the gradient
    // being edited.
    return gDummyGradient;
}

void CGrayscaleGradientCtrl::CurrentNodeSolidColourChange(unsigned long colour, bool addToUndo)
{
    if (!m_pBar)
        return;
    const int selected = m_pBar->GetCurrentSelection();
    const bool endPeg = selected == CGradient::sm_nStartPeg || selected == CGradient::sm_nEndPeg;
    if (!endPeg && !IsOrdinaryPeg(selected))
        return;
    const CPeg peg = m_pGradient->GetPeg(selected);
    // Live steps that repeat the colour, compared without the top byte, are dropped. The final
    // change must pass even when equal: the last live step has usually stored the same colour
    // already, and dropping it would lose the report with addToUndo set.
    if (!addToUndo && (peg.m_nColour & 0xFFFFFFu) == (colour & 0xFFFFFFu))
        return;
    // Passing the peg's own position back changes the colour alone, so the selection is left as it
    // is.
    m_pGradient->SetPeg(selected, colour, peg.m_fPosition);
    m_pBar->update();
    emit itemGradientUpdated(addToUndo);
}

// This source offers solid colours only, so a gradient change has nothing to act on.
void CGrayscaleGradientCtrl::CurrentNodeGradientColourChange(const CGradient&, bool) {}
