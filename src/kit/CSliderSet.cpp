/*
 * Shows a table of slider rows, with a label and an edit box for each if wanted, and keeps value,
 * handle and box in step. A press, drag, double click or edit writes the new value into the
 * caller's table and then calls the handler, while Initialise changes a row without calling it.
 * Handle positions are counted from m_nTrackLeft, so mouse points are shifted by it before they
 * are compared and painting adds it back. Rows allowed past their maximum keep the larger value
 * and a handle position beyond the track, which each step that clamps has to restore.
 */
#include "kit/CSliderSet.h"

#include "kit/CFloatingPointEditBox.h"
#include "kit/CSlider.h"
#include "kit/ISliderSetHandler.h"
#include "kit/ZarimPointer.h"
#include "kit/ZarimText.h"
#include "kit/ZarimTextFit.h"

#include <QHelpEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QToolTip>

#include <algorithm>
#include <cmath>

namespace {

const int g_nRowHeight = 25;
const int g_nBandOffset = 4;
const int g_nHandleWidth = 4;
const int g_nHandleHeight = 11;
const int g_nLabelWidth = 91;
const int g_nLabelOffset = 5;
const int g_nEditBoxX = 100;
const int g_nEditBoxColumn = 70;
const int g_nMinimumTrack = 20;
const QColor g_colBackground(30, 30, 30);
const QColor g_colTick(85, 85, 85);
const QColor g_colHandle(191, 92, 0);
// How far past the end of its track a handle may stand: up to here a position read in single
// precision stays within about a pixel.
const double g_dMaxOverrun = 16777216.0;

// The handle position past the end of the track that a drag there would have read as the value
// (the inverse of CSlider::UpdateCurrentValueViaCurrentScreenPos), at least one pixel past the
// end and at most g_dMaxOverrun.
int32_t PositionPastTheEnd(const CSlider& slider, float value)
{
    const double length = static_cast<double>(slider.m_nTrackEnd) - slider.m_nTrackStart;
    const double max = slider.m_fMaxValue;
    const double upper = slider.m_bSplitRange ? slider.m_fUpperValue : max;
    // What a track's length past its end adds to the value.
    const double span = slider.m_bSplitRange ? (upper - max) * 10.0 : max - slider.m_fMinValue;
    double pixels = 1.0;
    // A track from 0 to 200 with values from 0 to 1 puts 1.5 at ceil(0.5 * 200 / 1) = 100 pixels
    // past the end, so at position 300. An empty track or span keeps the single pixel, which is
    // enough for PastTheEnd.
    if (length > 0.0 && span > 0.0)
        pixels = std::min(std::max(std::ceil((value - upper) * length / span), 1.0), g_dMaxOverrun);
    // The cap on the overrun also keeps this conversion within the range of int32_t.
    return slider.m_nTrackEnd + static_cast<int32_t>(pixels);
}

} // namespace

// The table must already hold limits, values and texts, since labels and boxes are built from it
// here. Table and handler are kept as pointers and have to stay valid while the set is in use.
CSliderSet::CSliderSet(QWidget* parent, const QPoint& position, CSlider* sliders, unsigned count,
                       bool createEditBoxes, const QColor& background,
                       ISliderSetHandler& handler, bool editBoxesOnLeft)
    : QWidget(parent)
    , m_bActive(false)
    , m_pSliders(sliders)
    , m_nSliderCount(count)
    , m_ppLabels(nullptr)
    , m_ppEditBoxes(nullptr)
    , m_pDragSlider(nullptr)
    , m_nDragOffset(0)
    , m_nTrackLeft(0)
    , m_colBackground(background)
    , m_pHandler(&handler)
    , m_bEditBoxesOnLeft(editBoxesOnLeft)
    , m_nLastMouseX(0)
    , m_nLastMouseY(0)
    , m_pbAllowOverMax(new bool[count]())
    , m_pbDynamicStep(new bool[count]())
    , m_pbDisabled(new bool[count]())
{
    setFocusPolicy(Qt::NoFocus);
    if (createEditBoxes) {
        m_nTrackLeft += g_nEditBoxX;
        m_ppLabels = new QLabel*[count];
        m_ppEditBoxes = new CFloatingPointEditBox*[count];
        for (unsigned k = 0; k < count; ++k) {
            const CSlider& slider = m_pSliders[k];
            const int y = g_nRowHeight * static_cast<int>(k);
            auto* label = new QLabel(ZarimText(slider.m_pszLabel), this);
            label->setTextFormat(Qt::PlainText);
            // No taller than the rest of its row, so that its frame is not cut off below; a
            // text that needs more room grows the label upwards.
            label->setFixedSize(g_nLabelWidth, g_nRowHeight - g_nLabelOffset);
            label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
            ZarimFitFixedLabel(*label);
            // The label's lower edge rests on that of its row, however tall the text has made it:
            // in row 1 a label 20 pixels high goes to 25 + 25 - 20 = 30.
            label->move(0, y + g_nRowHeight - label->height());
            m_ppLabels[k] = label;
            // The larger of the two limits lets a split row be typed up to the end of its right
            // half.
            auto* box = new CFloatingPointEditBox(
                this, QPoint(g_nEditBoxX, y), slider.m_fMinValue,
                std::max(slider.m_fUpperValue, slider.m_fMaxValue), slider.m_nDecimals,
                slider.m_fStepSize, slider.m_pszToolTip, false);
            // Done before the signals are connected, so that showing the first value does not
            // reach the handler.
            box->Startup(slider.m_fCurrentValue);
            connect(box, &CFloatingPointEditBox::itemEditBoxUpdated, this,
                    &CSliderSet::EditBoxModified);
            connect(box, &CFloatingPointEditBox::itemEditBoxEditComplete, this,
                    &CSliderSet::EditBoxEditComplete);
            // Each box is linked to the one before it, which makes the Tab key go down the rows.
            if (k > 0)
                setTabOrder(m_ppEditBoxes[k - 1], box);
            m_ppEditBoxes[k] = box;
        }
        // With the boxes on the left the track origin becomes 100 + 70 = 170. Otherwise it stays
        // at 100, and resizeEvent moves the boxes to the right edge.
        if (m_bEditBoxesOnLeft)
            m_nTrackLeft += g_nEditBoxColumn;
    }
    InitialiseSliderSizes();
    move(position);
    setMinimumWidth(m_nTrackLeft + g_nMinimumTrack);
}

CSliderSet::~CSliderSet()
{
    // The boxes outlive this body: one losing focus while the widget goes must not call back.
    if (m_ppEditBoxes) {
        for (unsigned i = 0; i < m_nSliderCount; ++i)
            m_ppEditBoxes[i]->disconnect(this);
    }
    // The arrays hold only pointers: labels and boxes are children of this widget, and Qt deletes
    // them with it.
    delete[] m_ppLabels;
    delete[] m_ppEditBoxes;
    delete[] m_pbAllowOverMax;
    delete[] m_pbDynamicStep;
    delete[] m_pbDisabled;
}

// Sets only what does not depend on the width; the track ends follow in resizeEvent. Row 2 gets
// its band at 2 * 25 + 4 = 54, and three rows with labels need a height of at least 3 * 25 + 5 =
// 80.
void CSliderSet::InitialiseSliderSizes()
{
    for (unsigned i = 0; i < m_nSliderCount; ++i) {
        CSlider& slider = m_pSliders[i];
        slider.m_nScreenY = g_nRowHeight * static_cast<int>(i) + g_nBandOffset;
        slider.m_nHandleWidth = g_nHandleWidth;
        slider.m_nHandleHeight = g_nHandleHeight;
    }
    // The last row's label sits g_nLabelOffset lower than its band and must stay whole.
    setMinimumHeight(g_nRowHeight * static_cast<int>(m_nSliderCount) +
                     (m_ppLabels ? g_nLabelOffset : 0));
}

// An inactive set paints its background without tracks and handles, and ignores presses, moves and
// double clicks. The values in the table stay as they are.
void CSliderSet::SetActive(bool active)
{
    m_bActive = active;
    setAttribute(Qt::WA_MouseTracking, active);
    if (m_ppEditBoxes) {
        for (unsigned i = 0; i < m_nSliderCount; ++i) {
            m_ppEditBoxes[i]->setEnabled(active);
            m_ppLabels[i]->setEnabled(active);
        }
    }
    update();
}

void CSliderSet::Show(bool show)
{
    if (show) {
        QWidget::show();
        SetActive(true);
    } else {
        SetActive(false);
        QWidget::hide();
    }
}

void CSliderSet::Initialise(unsigned row, float value)
{
    if (row < m_nSliderCount) {
        CSlider& slider = m_pSliders[row];
        // An equal value leaves the handle where it is; placing it again could shift a dragged
        // handle, since positions are cut to whole pixels. The box is brought into line either
        // way.
        if (value != slider.m_fCurrentValue)
            PlaceValue(row, value);
        UpdateEditControl(row);
    }
    update();
}

float CSliderSet::GetSliderPos(unsigned row) const
{
    return row < m_nSliderCount ? m_pSliders[row].m_fCurrentValue : 0.0f;
}

float CSliderSet::GetSliderMinValue(unsigned row) const
{
    return row < m_nSliderCount ? m_pSliders[row].m_fMinValue : 0.0f;
}

float CSliderSet::GetSliderMaxValue(unsigned row) const
{
    return row < m_nSliderCount ? m_pSliders[row].m_fMaxValue : 0.0f;
}

void CSliderSet::DisableSlider(unsigned row, bool disable)
{
    if (row >= m_nSliderCount)
        return;
    // The flag takes away the handle and keeps presses from moving it. Box and label are widgets
    // with a state of their own and have to be switched separately.
    m_pbDisabled[row] = disable;
    if (m_ppEditBoxes) {
        m_ppEditBoxes[row]->setEnabled(!disable);
        m_ppLabels[row]->setEnabled(!disable);
    }
    update();
}

void CSliderSet::AllowOverMaxValues(unsigned row, float limit)
{
    if (row >= m_nSliderCount)
        return;
    // Lets drags and placed values go past the upper end of the track. The limit itself goes to
    // the edit box, which would otherwise still stop at the end it was made with.
    m_pbAllowOverMax[row] = true;
    if (m_ppEditBoxes) {
        CFloatingPointEditBox* box = m_ppEditBoxes[row];
        box->SetLimits(static_cast<float>(box->minimum()), limit);
    }
}

// The order matters: placing clamps the value, and KeepOverMaxValue finds an overrun by comparing
// the wanted value with the clamped one. In a row from 0 to 1 that may go over, 1.5 is first
// stored as 1, then put back as 1.5 with the handle past the end.
void CSliderSet::PlaceValue(unsigned row, float value)
{
    m_pSliders[row].UpdateCurrentValueAndScreenPosition(value);
    KeepOverMaxValue(row, value);
}

// To be called right after the row was placed with the same value. A value below the minimum is
// smaller than the clamped result and so stays raised; an infinite one stays clamped too, as no
// position could stand for it.
void CSliderSet::KeepOverMaxValue(unsigned row, float value)
{
    CSlider& slider = m_pSliders[row];
    // Placing clamped the value: it lay past the upper end when it is larger than the result.
    if (!m_pbAllowOverMax[row] || !std::isfinite(value) || value <= slider.m_fCurrentValue)
        return;
    slider.m_fCurrentValue = value;
    slider.m_nScreenX = PositionPastTheEnd(slider, value);
}

void CSliderSet::SetStepSizeToBeDynamic(unsigned row)
{
    if (row < m_nSliderCount)
        m_pbDynamicStep[row] = true;
}

void CSliderSet::SetWrappingEditbox(unsigned row, bool wrap)
{
    if (row < m_nSliderCount && m_ppEditBoxes)
        m_ppEditBoxes[row]->setWrapping(wrap);
}

void CSliderSet::SetEditControlToWrap(unsigned row)
{
    SetWrappingEditbox(row, true);
}

void CSliderSet::SetDynamicStep(unsigned row, float value)
{
    // The step size is a percentage here: with a step size of 2, a value of 5000 gives a step of
    // 100, while 30 gives 0.6, which is raised to 1. There is no check for edit boxes, so callers
    // make sure that they exist.
    const float step = value / 100.0f * m_pSliders[row].m_fStepSize;
    m_ppEditBoxes[row]->setSingleStep(step < 1.0f ? 1.0f : step);
}

void CSliderSet::UpdateEditControl(unsigned row)
{
    if (row >= m_nSliderCount || !m_ppEditBoxes)
        return;
    CFloatingPointEditBox* box = m_ppEditBoxes[row];
    const float value = m_pSliders[row].m_fCurrentValue;
    if (box->GetValue() == value)
        return;
    // A suppressed set raises no itemEditBoxUpdated.
    box->SetValue(value);
    // A suppressed set does not reach EditBoxModified, which renews the step for typed values, so
    // it is renewed here.
    if (m_pbDynamicStep[row])
        SetDynamicStep(row, value);
}

void CSliderSet::UpdateEditControl()
{
    if (m_pDragSlider)
        UpdateEditControl(IndexOf(m_pDragSlider));
}

// Works only for a pointer into the set's own table, as the index is the distance from its first
// row.
unsigned CSliderSet::IndexOf(const CSlider* slider) const
{
    return static_cast<unsigned>(slider - m_pSliders);
}

bool CSliderSet::PastTheEnd(const CSlider& slider) const
{
    // PositionPastTheEnd adds at least one pixel, so a value kept above the upper end is
    // recognised here however small its overrun is.
    return m_pbAllowOverMax[IndexOf(&slider)] && slider.m_nScreenX > slider.m_nTrackEnd;
}

bool CSliderSet::InBand(const CSlider& slider, int y) const
{
    // Both edges are left out: a band at 54 with a handle 11 pixels high takes y from 55 to 64.
    return slider.m_nScreenY < y && y < slider.m_nScreenY + slider.m_nHandleHeight;
}

bool CSliderSet::OnHandle(const CSlider& slider, const QPoint& point) const
{
    // Where the handle is drawn: a handle past the end of the track stands at its end.
    const int handleX = std::min(slider.m_nScreenX, slider.m_nTrackEnd);
    // Moving the point by half a handle makes up for the handle being centred on its position.
    // With a width of 4 and a handle at 50, the track positions 49 to 51 hit it.
    const int x = point.x() - m_nTrackLeft + slider.m_nHandleWidth / 2;
    return InBand(slider, point.y()) && handleX < x && x < handleX + slider.m_nHandleWidth;
}

CSlider* CSliderSet::AccessCurrentItem(const QPoint& point, unsigned& index) const
{
    for (unsigned i = 0; i < m_nSliderCount; ++i) {
        if (OnHandle(m_pSliders[i], point)) {
            index = i;
            return &m_pSliders[i];
        }
    }
    // A miss gives the row count, one past the last valid index.
    index = m_nSliderCount;
    return nullptr;
}

void CSliderSet::ClampSliderPos()
{
    if (!m_pDragSlider)
        return;
    CSlider& slider = *m_pDragSlider;
    // The start of the track stops a drag in each row; the end does so only in rows that may not
    // go over their maximum.
    slider.m_nScreenX = std::max(slider.m_nScreenX, slider.m_nTrackStart);
    if (!m_pbAllowOverMax[IndexOf(&slider)])
        slider.m_nScreenX = std::min(slider.m_nScreenX, slider.m_nTrackEnd);
}

bool CSliderSet::event(QEvent* event)
{
    if (event->type() != QEvent::ToolTip)
        return QWidget::event(event);
    auto* help = static_cast<QHelpEvent*>(event);
    unsigned index = 0;
    const CSlider* slider = AccessCurrentItem(help->pos(), index);
    if (slider) {
        // The tip belongs to the handle; over the rest of the row the event is ignored and goes on
        // to the parent widget.
        QToolTip::showText(help->globalPos(), ZarimText(slider->m_pszToolTip), this);
    } else {
        QToolTip::hideText();
        event->ignore();
    }
    return true;
}

// Works in two passes. The first finds the row whose track was hit and makes its handle jump to
// the point; the second looks for a handle under the point, which after a jump is the one just
// moved, and starts the drag with it.
void CSliderSet::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton || !m_bActive)
        return;
    const QPoint point = ZarimAdjustedPosition(event->localPos());
    const int trackX = point.x() - m_nTrackLeft;
    for (unsigned i = 0; i < m_nSliderCount; ++i) {
        CSlider& slider = m_pSliders[i];
        if (m_pbDisabled[i] || !InBand(slider, point.y()) || trackX < slider.m_nTrackStart ||
            trackX > slider.m_nTrackEnd)
            continue;
        // Announced before the row changes, while the table still holds the old value.
        m_pHandler->SliderInitialiseUndo(UT_NODE_CHANGE);
        m_nLastMouseX = point.x();
        m_nLastMouseY = point.y();
        // A handle past the end is taken where it stands, so that a drag goes on from the
        // row's value instead of the end of the track.
        if (PastTheEnd(slider) && OnHandle(slider, point))
            break;
        slider.m_nScreenX = trackX;
        slider.UpdateCurrentValueViaCurrentScreenPos();
        UpdateEditControl(i);
        m_pHandler->SliderPropertyChanged(PCO_SLIDER_DRAG, slider.m_bPropertyChangeFlag);
        update();
        break;
    }
    for (unsigned i = 0; i < m_nSliderCount; ++i) {
        CSlider& slider = m_pSliders[i];
        if (!m_pbDisabled[i] && OnHandle(slider, point)) {
            m_pDragSlider = &slider;
            // The handle is drawn at the end of the track but stands further out. One at 300 that
            // is taken at 200 gives an offset of 100, so a move by 5 pixels to the right leads to
            // 305 instead of jumping back to 205.
            m_nDragOffset = PastTheEnd(slider) ? slider.m_nScreenX - trackX : 0;
            break;
        }
    }
}

void CSliderSet::mouseMoveEvent(QMouseEvent* event)
{
    if (!m_bActive || !m_pDragSlider)
        return;
    const QPoint point = ZarimAdjustedPosition(event->localPos());
    CSlider& slider = *m_pDragSlider;
    slider.m_nScreenX = point.x() - m_nTrackLeft + m_nDragOffset;
    // Must come before the value is read: a pointer left of the track would otherwise give a value
    // below the minimum.
    ClampSliderPos();
    slider.UpdateCurrentValueViaCurrentScreenPos();
    UpdateEditControl(IndexOf(&slider));
    update();
    m_nLastMouseX = point.x();
    m_nLastMouseY = point.y();
    // Called last, when the row already holds the new value.
    m_pHandler->SliderPropertyChanged(PCO_SLIDER_DRAG, slider.m_bPropertyChangeFlag);
}

void CSliderSet::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    const QPoint point = ZarimAdjustedPosition(event->localPos());
    if (m_pDragSlider) {
        // A release at the point handled last has no new change to report. StopRefresh ends the
        // drag in both cases.
        if (point.x() != m_nLastMouseX || point.y() != m_nLastMouseY)
            m_pHandler->SliderPropertyChanged(PCO_SLIDER_RELEASE,
                                              m_pDragSlider->m_bPropertyChangeFlag);
        m_pHandler->StopRefresh();
    }
    m_pDragSlider = nullptr;
}

void CSliderSet::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton || !m_bActive)
        return;
    const QPoint point = ZarimAdjustedPosition(event->localPos());
    // Only the part left of the track origin resets a row; a QLabel leaves mouse events to its
    // parent, so a double click on a label arrives here.
    if (point.x() - m_nTrackLeft >= 0)
        return;
    for (unsigned i = 0; i < m_nSliderCount; ++i) {
        CSlider& slider = m_pSliders[i];
        if (!InBand(slider, point.y()))
            continue;
        m_pHandler->SliderInitialiseUndo(UT_NODE_CHANGE);
        // Goes through PlaceValue, so that a default above the end of the track is kept where the
        // row allows it.
        PlaceValue(i, slider.m_fDefaultValue);
        UpdateEditControl(i);
        // A reset has no drag that would send these later, so change, release and end of refresh
        // follow at once.
        m_pHandler->SliderPropertyChanged(PCO_SLIDER_DRAG, slider.m_bPropertyChangeFlag);
        m_pHandler->SliderPropertyChanged(PCO_SLIDER_RELEASE, slider.m_bPropertyChangeFlag);
        m_pHandler->StopRefresh();
        // Without a drag row, the release that follows the double click does not send StopRefresh
        // a second time.
        m_pDragSlider = nullptr;
        update();
        return;
    }
}

void CSliderSet::EditBoxModified()
{
    if (!m_ppEditBoxes)
        return;
    for (unsigned i = 0; i < m_nSliderCount; ++i) {
        // One slot serves the boxes of all rows; the sender tells which row was edited.
        if (m_ppEditBoxes[i] != sender())
            continue;
        CSlider& slider = m_pSliders[i];
        const float value = m_ppEditBoxes[i]->GetValue();
        if (m_pbDynamicStep[i])
            SetDynamicStep(i, value);
        // One unit of the last decimal is the least change that counts, so that a value the box
        // merely rounded does not replace the finer one. With 2 decimals and a current value of
        // 0.5, 0.504 is passed over and 0.52 is taken.
        const auto smallest = static_cast<float>(1.0 / std::pow(10.0, slider.m_nDecimals));
        if (std::fabs(slider.m_fCurrentValue - value) >= smallest) {
            m_pHandler->SliderInitialiseUndo(UT_NODE_CHANGE);
            PlaceValue(i, value);
            // Sent with each accepted change, while StopRefresh comes only when the box reports
            // that the edit is complete.
            m_pHandler->StartRefresh();
            m_pHandler->SliderPropertyChanged(PCO_EDIT_BOX, slider.m_bPropertyChangeFlag);
            update();
        }
        return;
    }
}

void CSliderSet::EditBoxEditComplete()
{
    m_pHandler->StopRefresh();
    update();
}

void CSliderSet::resizeEvent(QResizeEvent*)
{
    const int width = this->width();
    for (unsigned i = 0; i < m_nSliderCount; ++i) {
        int boxWidth = 0;
        if (m_ppEditBoxes && !m_bEditBoxesOnLeft) {
            CFloatingPointEditBox* box = m_ppEditBoxes[i];
            box->move(width - g_nEditBoxColumn, box->y());
            boxWidth = box->width();
        }
        // Scaling clamps the value, so it is remembered first; an allowed overrun is then put back
        // with a position that fits the new track length.
        const float value = m_pSliders[i].m_fCurrentValue;
        // The track gets what the other columns leave: a width of 400 with the boxes on the left
        // leaves 400 - 170 = 230, and with a handle of 4 the track ends at 226.
        m_pSliders[i].ScaleSliderToSpace(width - boxWidth - m_nTrackLeft);
        KeepOverMaxValue(i, value);
    }
}

void CSliderSet::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), g_colBackground);
    if (m_ppEditBoxes && m_nSliderCount > 0) {
        const int x = m_bEditBoxesOnLeft ? 0 : m_ppEditBoxes[0]->x();
        painter.fillRect(x, 0, g_nEditBoxColumn, height(), m_colBackground);
    }
    if (!m_bActive)
        return;
    for (unsigned i = 0; i < m_nSliderCount; ++i)
        PaintRow(painter, i);
}

void CSliderSet::PaintRow(QPainter& painter, unsigned row)
{
    const CSlider& slider = m_pSliders[row];
    const int start = slider.m_nTrackStart;
    const int end = slider.m_nTrackEnd;
    const int x0 = m_nTrackLeft + start;
    const int length = end - start;
    const int y = slider.m_nScreenY;

    painter.setPen(Qt::black);
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(x0, y + 5, length, 1);

    painter.setPen(g_colTick);
    const float tickTop = static_cast<float>(y + 8);
    const float half = static_cast<float>(length) / 2.0f;
    auto tick = [&](float x, float height) {
        painter.drawLine(QLineF(x, tickTop, x, tickTop + height));
    };
    const float left = static_cast<float>(x0);
    tick(left, sm_fMajorTickHeight);
    tick(left + half, sm_fMajorTickHeight);
    tick(left + static_cast<float>(length), sm_fMajorTickHeight);
    // The minor ticks leave out both ends of the half, where the major ones stand: a count of 4
    // would put them at a quarter, a half and three quarters of it.
    for (int k = 1; k < static_cast<int>(sm_fStandardHalfTicksCount); ++k)
        tick(left + static_cast<float>(k) * half / sm_fStandardHalfTicksCount, sm_fMinorTickHeight);
    // The right half of a split row covers a range of its own and is divided more finely by the
    // boost count.
    const float upperTicks = slider.m_bSplitRange
                                 ? sm_fStandardHalfTicksCount * sm_fBoostMultiplierCount
                                 : sm_fStandardHalfTicksCount;
    for (int k = 1; k < static_cast<int>(upperTicks); ++k)
        tick(left + half + static_cast<float>(k) * half / upperTicks, sm_fMinorTickHeight);

    // A disabled row ends here, with its track and ticks but without a handle.
    if (m_pbDisabled[row])
        return;
    const int w = slider.m_nHandleWidth;
    const int h = slider.m_nHandleHeight;
    const int xl = std::min(slider.m_nScreenX, end) - w / 2 + m_nTrackLeft;
    painter.setPen(Qt::black);
    painter.setBrush(g_colHandle);
    // A handle past the end is held at the end of the track, where a plain one would look like the
    // maximum; the triangle pointing right shows that the value lies further out.
    if (PastTheEnd(slider)) {
        const QPoint triangle[] = {{xl - 2, y - 1}, {xl + w, y + h / 2}, {xl - 2, y + h}};
        painter.drawPolygon(triangle, 3);
    } else {
        painter.drawRect(xl, y, w, h);
    }
}
