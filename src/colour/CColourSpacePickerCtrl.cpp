/*
 * Turns mouse positions into HSV colours and passes the chosen one to the current source. A press
 * is tested against the hue and saturation square and the value strip, then the grid of
 * neighbouring colours, then the saved slots. A drag in the square or strip moves m_ptDrag and is
 * committed on release, while a press on a grid cell or filled slot commits at once. m_vCurrent is
 * the chosen colour and m_vCentre the middle of the grid; a grid pick is what lets them differ.
 * Hue, saturation and value run from 0 to 1.
 */
#include "colour/CColourSpacePickerCtrl.h"

#include "colour/CGamutZoomStrip.h"
#include "colour/CHSVUsage.h"
#include "colour/ColourPickerPacking.h"
#include "interfaces/IColourCache.h"
#include "interfaces/ICurrentNodeColourChange.h"
#include "kit/CButtonsClose.h"
#include "kit/CButtonsOK.h"
#include "kit/ZarimPointer.h"

#include <QKeyEvent>
#include <QMouseEvent>

#include <algorithm>
#include <cmath>

namespace {

// Both ends count as inside, so the square spans 181 positions, 10 to 190, and dividing the offset
// by 180 gives exactly 0 at one end and 1 at the other.
constexpr int scGamutLeft = 10;
constexpr int scGamutTop = 10;
constexpr int scGamutEnd = 190;
constexpr int scValueTop = 210;
constexpr int scValueBottom = 225;
constexpr size_t scBins = static_cast<size_t>(CHSVUsage::scSide) * CHSVUsage::scSide;

bool InGamut(int x, int y)
{
    return x >= scGamutLeft && x <= scGamutEnd && y >= scGamutTop && y <= scGamutEnd;
}

bool InValueStrip(int x, int y)
{
    return x >= scGamutLeft && x <= scGamutEnd && y >= scValueTop && y <= scValueBottom;
}

// Moves and releases take the event position rounded to the nearest pixel.
QPoint RoundedPosition(const QMouseEvent* event)
{
    return event->localPos().toPoint();
}

} // namespace

CColourSpacePickerCtrl::CColourSpacePickerCtrl(QWidget* parent, const QPoint& position,
                                               IColourCache& cache, eDlgButtons buttons)
    : QWidget(parent)
    , m_pSource(nullptr)
    , m_pZoomStrip(nullptr)
    , m_pOk(nullptr)
    , m_pClose(nullptr)
    , m_eButtons(buttons)
    , m_vCurrent(0.0f, 0.0f, 1.0f)
    , m_vCentre(0.0f, 0.0f, 1.0f)
    , m_vDragged(0.0f, 0.0f, 1.0f)
    , m_vHover(0.0f, 0.0f, 1.0f)
    , m_bHoverValid(false)
    , m_nSelectedColumn(0)
    , m_nSelectedRow(0)
    , m_fLargestCoverage(0.0f)
    , m_fThreshold(0.0f)
    , m_eGamutView(GV_FULL)
    , m_bGamutDrag(false)
    , m_fHueStep(4.0f / 180.0f)
    , m_fSatStep(4.0f / 180.0f)
    , m_bShift(false)
    , m_bControl(false)
    , m_aArrowPoints()
    , m_aGrid()
    , m_rCache(cache)
    , m_bGridColourDrag(false)
    , m_eDragSource(DS_NONE)
    , m_bPressed(false)
{
    move(position);
    resize(430, 300);
    setMouseTracking(true);
    setFocusPolicy(Qt::ClickFocus);
    m_aGrid.fill(Imath::V3f(0.0f, 0.0f, 1.0f));
}

CColourSpacePickerCtrl::~CColourSpacePickerCtrl() = default;

bool CColourSpacePickerCtrl::Startup()
{
    m_pZoomStrip = new CGamutZoomStrip(this, QPoint(0, 0));
    m_pOk = new CButtonsOK(this);
    m_pClose = new CButtonsClose(this);
    m_pixBackBuffer = QPixmap(size());
    if (m_pixBackBuffer.isNull())
        return false;
    if (!connect(m_pZoomStrip, &CGamutZoomStrip::itemZoom1, this, &CColourSpacePickerCtrl::slotZoom1) ||
        !connect(m_pZoomStrip, &CGamutZoomStrip::itemZoom2, this, &CColourSpacePickerCtrl::slotZoom2) ||
        !connect(m_pZoomStrip, &CGamutZoomStrip::itemZoom4, this, &CColourSpacePickerCtrl::slotZoom4) ||
        !connect(m_pZoomStrip, &CGamutZoomStrip::itemZoom8, this, &CColourSpacePickerCtrl::slotZoom8) ||
        !connect(m_pZoomStrip, &CGamutZoomStrip::itemZoom16, this,
                 &CColourSpacePickerCtrl::slotZoom16) ||
        !connect(m_pOk, &CButtonsOK::itemOkButtonPressed, this,
                 &CColourSpacePickerCtrl::slotOkButtonPressed) ||
        !connect(m_pClose, &CButtonsClose::itemCloseButtonPressed, this,
                 &CColourSpacePickerCtrl::slotOkButtonPressed))
        return false;
    if (!m_pZoomStrip->Startup())
        return false;
    m_pOk->setVisible(m_eButtons == DB_OK);
    m_pClose->setVisible(m_eButtons == DB_CLOSE);
    m_pZoomStrip->move(width() - m_pZoomStrip->width() - 1, 1);
    for (QWidget* button : {static_cast<QWidget*>(m_pOk), static_cast<QWidget*>(m_pClose)})
        button->move(width() - button->width() - 10, height() - button->height() - 10);
    QRect bounds = geometry();
    // geometry() is in the parent's coordinates and a child's is in this widget's, so each child
    // is shifted by pos() before joining the union.
    for (const QWidget* child : {static_cast<QWidget*>(m_pZoomStrip), static_cast<QWidget*>(m_pOk),
                                 static_cast<QWidget*>(m_pClose)})
        bounds |= child->geometry().translated(pos());
    resize(bounds.size());
    if (m_pixBackBuffer.size() != size())
        m_pixBackBuffer = QPixmap(size());
    // ResetGamutLimit() gives the bin vectors their length. slotZoom4() sets the grid step and the
    // zoom strip's picture together, so it follows the strip's Startup().
    ResetGamutLimit();
    slotZoom4();
    return true;
}

void CColourSpacePickerCtrl::RefreshFromSource(ICurrentNodeColourChange& source)
{
    m_pSource = &source;
    RefreshFromSource();
}

void CColourSpacePickerCtrl::RefreshFromSource()
{
    if (!m_pSource)
        return;
    const unsigned long colour = m_pSource->GetCurrentNodeColourMode() == 1
                                     ? m_pSource->GetLastUsedGradientPegColour()
                                     : m_pSource->GetCurrentNodeSolidColour();
    m_vCurrent = m_vCentre = ColourPickerUnpackHsv(colour);
    InvalidateForNewColour();
}

void CColourSpacePickerCtrl::InvalidateForNewColour()
{
    // The readout shows the new colour until the pointer hovers again.
    m_bHoverValid = false;
    m_pixHsGamut = QPixmap();
    m_pixVGamut = QPixmap();
    update();
}

void CColourSpacePickerCtrl::UpdateParentForColourChange(bool final)
{
    if (m_pSource)
        m_pSource->CurrentNodeSolidColourChange(ColourPickerPackHsv(m_vCurrent), final);
}

void CColourSpacePickerCtrl::TakeColour(const Imath::V3f& hsv, bool final)
{
    // m_vCurrent has to be set before the source is told, because UpdateParentForColourChange()
    // sends that member. The selection returns to (0, 0), the middle of the grid.
    m_vCurrent = m_vCentre = hsv;
    m_nSelectedColumn = m_nSelectedRow = 0;
    UpdateParentForColourChange(final);
    InvalidateForNewColour();
}

void CColourSpacePickerCtrl::UpdateColour(const Imath::V3f& hsv)
{
    TakeColour(hsv, false);
}

void CColourSpacePickerCtrl::UpdateColour(const unsigned long& colour)
{
    TakeColour(ColourPickerUnpackHsv(colour), false);
}

void CColourSpacePickerCtrl::ColourSelected(const Imath::V3f& hsv)
{
    TakeColour(hsv, true);
}

void CColourSpacePickerCtrl::ColourSelected(const unsigned long& colour)
{
    TakeColour(ColourPickerUnpackHsv(colour), true);
}

void CColourSpacePickerCtrl::LimitGamut(const CHSVUsage& usage, eGamutView view, float threshold)
{
    // The bin vectors are sized for scSide by scSide, so usage with another side is ignored and
    // the previous limit stays.
    if (usage.GetSide() != CHSVUsage::scSide)
        return;
    m_vecCoverage = usage.GetCoverage();
    m_vecBrightest = usage.GetBrightest();
    m_fLargestCoverage = usage.GetHighestCoverage();
    m_pixHsGamut = QPixmap();
    m_eGamutView = view;
    m_fThreshold = threshold;
    update();
}

void CColourSpacePickerCtrl::UpdateGamut(float threshold)
{
    m_fThreshold = threshold;
    m_pixHsGamut = QPixmap();
    m_pixVGamut = QPixmap();
    update();
}

void CColourSpacePickerCtrl::ResetGamutLimit()
{
    m_eGamutView = GV_FULL;
    m_vecCoverage.assign(scBins, 0.0f);
    m_vecBrightest.assign(scBins, 0.0f);
    m_fLargestCoverage = 0.0f;
    m_fThreshold = 0.0f;
    m_pixHsGamut = QPixmap();
    update();
}

void CColourSpacePickerCtrl::UpdateQuantisation(float degrees)
{
    // A full turn of hue is 1.0, so 8 degrees gives 8 / 360 = 0.022, the same step as slotZoom4().
    m_fHueStep = m_fSatStep = degrees / 360.0f;
    InvalidateQuantisedColours();
}

void CColourSpacePickerCtrl::SetZoom(int factor, unsigned level)
{
    // Recentring first makes the chosen colour the middle cell; a column and row kept from the old
    // step would name another colour under the new one.
    UpdateSelectedToCenter();
    // The square is 180 pixels across, so a factor of 4 makes neighbouring cells differ by what 4
    // pixels cover there.
    m_fHueStep = m_fSatStep = static_cast<float>(factor) / 180.0f;
    InvalidateQuantisedColours();
    if (m_pZoomStrip)
        m_pZoomStrip->UpdateGfxToZoomLevel(level);
}

void CColourSpacePickerCtrl::slotZoom1()
{
    SetZoom(1, 0);
}

void CColourSpacePickerCtrl::slotZoom2()
{
    SetZoom(2, 1);
}

void CColourSpacePickerCtrl::slotZoom4()
{
    SetZoom(4, 2);
}

void CColourSpacePickerCtrl::slotZoom8()
{
    SetZoom(8, 3);
}

void CColourSpacePickerCtrl::slotZoom16()
{
    SetZoom(16, 4);
}

void CColourSpacePickerCtrl::slotOkButtonPressed()
{
    emit itemDialogClosed();
}

bool CColourSpacePickerCtrl::GetHSVValue(int x, int y, Imath::V3f& hsv,
                                         eColourDragSource* source) const
{
    if (source)
        *source = DS_NONE;
    if (InGamut(x, y)) {
        if (source)
            *source = DS_GAMUT;
        // A drag belongs to the area it began in: over the other area the call fails, though
        // source still names that area, and callers fall back on GetEdgeHSVValue().
        if (m_bGamutDrag && m_eDragSource == DS_VALUE)
            return false;
        // Saturation grows upwards. The point (100, 55) gives hue 90 / 180 = 0.5 and saturation 1
        // - 45 / 180 = 0.75; value is kept.
        hsv = Imath::V3f(static_cast<float>(x - scGamutLeft) / 180.0f,
                         1.0f - static_cast<float>(y - scGamutTop) / 180.0f, m_vCurrent.z);
        return true;
    }
    if (InValueStrip(x, y)) {
        if (source)
            *source = DS_VALUE;
        if (m_bGamutDrag && m_eDragSource == DS_GAMUT)
            return false;
        hsv = Imath::V3f(m_vCurrent.x, m_vCurrent.y,
                         std::clamp(static_cast<float>(x - scGamutLeft) / 180.0f, 0.0f, 1.0f));
        return true;
    }
    return false;
}

bool CColourSpacePickerCtrl::GetEdgeHSVValue(int x, int y, Imath::V3f& hsv) const
{
    if (!m_bGamutDrag)
        return false;
    // Clamping pins an outside pointer to the nearest edge: a square drag at (250, 100) reads as
    // (190, 100), hue 1 and saturation 0.5. The clamped point lies in the drag's own area, so
    // GetHSVValue() accepts it.
    if (m_eDragSource == DS_GAMUT)
        return GetHSVValue(std::clamp(x, scGamutLeft, scGamutEnd),
                           std::clamp(y, scGamutTop, scGamutEnd), hsv, nullptr);
    if (m_eDragSource == DS_VALUE)
        return GetHSVValue(std::clamp(x, scGamutLeft, scGamutEnd),
                           std::clamp(y, scValueTop, scValueBottom), hsv, nullptr);
    return false;
}

void CColourSpacePickerCtrl::GetGamutPosFromHSV(int& x, int& y, const Imath::V3f& hsv)
{
    // The inverse of the square's mapping, cut to a whole pixel: hue 0.5 and saturation 0.25 give
    // x = 90 + 10 = 100 and y = 135 + 10 = 145.
    x = static_cast<int>(hsv.x * 180.0f) + scGamutLeft;
    y = static_cast<int>((1.0f - hsv.y) * 180.0f) + scGamutTop;
}

bool CColourSpacePickerCtrl::GetQuantisedIndex(int x, int y, int& column, int& row)
{
    for (int c = 0; c < scGridSize; ++c) {
        // Cells are 19 pixels wide on a pitch of 27, so the 8 pixels between them hit nothing. At
        // x = 290, c = 3 matches (281 to 299) and the column becomes 0, the middle one.
        if (x < 200 + 27 * c || x > 218 + 27 * c)
            continue;
        for (int r = 0; r < scGridSize; ++r) {
            if (y >= 10 + 27 * r && y <= 28 + 27 * r) {
                column = c - 3;
                row = r - 3;
                return true;
            }
        }
    }
    return false;
}

void CColourSpacePickerCtrl::GetSavedColourIndex(int x, int y, int& slot)
{
    // -1 means no slot. Two rows of ten give 0 to 19: the point (70, 280) falls in i = 2 (64 to
    // 82) and r = 1 (272 to 290), so slot 12.
    slot = -1;
    for (int r = 0; r < 2; ++r) {
        if (y < 245 + 27 * r || y > 263 + 27 * r)
            continue;
        for (int i = 0; i < 10; ++i) {
            if (x >= 10 + 27 * i && x <= 28 + 27 * i)
                slot = i + 10 * r;
        }
    }
}

Imath::V3f CColourSpacePickerCtrl::GetQuantisationValue(int column, int row) const
{
    // Offsets beyond 3 fall back to the outer cells; adding 3 makes them indices into an array
    // stored row by row. Column 1, row -2 becomes c = 4, r = 1.
    const int c = std::clamp(column, -3, 3) + 3;
    const int r = std::clamp(row, -3, 3) + 3;
    return m_aGrid[static_cast<size_t>(c + scGridSize * r)];
}

void CColourSpacePickerCtrl::SetQuantisationValue(int column, int row, const Imath::V3f& hsv)
{
    const int c = std::clamp(column, -3, 3) + 3;
    const int r = std::clamp(row, -3, 3) + 3;
    m_aGrid[static_cast<size_t>(c + scGridSize * r)] = hsv;
}

bool CColourSpacePickerCtrl::DraggedColour(Imath::V3f& hsv) const
{
    return GetHSVValue(m_ptDrag.x(), m_ptDrag.y(), hsv, nullptr) ||
           GetEdgeHSVValue(m_ptDrag.x(), m_ptDrag.y(), hsv);
}

// The coordinate left untouched is the lock: in the square, Shift lets only hue follow the pointer
// and Control only saturation. Shift wins when both are set.
void CColourSpacePickerCtrl::FollowPointer(const QPoint& point)
{
    if (m_bShift)
        m_ptDrag.setX(point.x());
    else if (m_bControl)
        m_ptDrag.setY(point.y());
    else
        m_ptDrag = point;
}

void CColourSpacePickerCtrl::ComputeGrid()
{
    Imath::V3f base = m_vCentre;
    // During a drag the grid is built round the colour under the pointer, though m_vCentre has not
    // changed yet.
    if (m_bGamutDrag) {
        Imath::V3f dragged;
        if (DraggedColour(dragged))
            base = dragged;
    }
    for (int r = 0; r < scGridSize; ++r) {
        for (int c = 0; c < scGridSize; ++c) {
            float hue = base.x + static_cast<float>(c - 3) * m_fHueStep;
            // Hue is a circle, so it wraps: 0.99 plus three steps of 4 / 180 is 1.057, which
            // becomes 0.057. One wrap is enough, as three steps at slotZoom16() add only 0.27.
            if (hue > 1.0f)
                hue -= 1.0f;
            else if (hue < 0.0f)
                hue += 1.0f;
            float saturation = base.y - static_cast<float>(r - 3) * m_fSatStep;
            // Saturation stops rather than wraps. From 0.97 with a step of 0.022, two rows up is
            // 1.014, less than a step over, and becomes 1; three rows up is 1.037 and stays above
            // 1, which makes mousePressEvent() refuse the cell.
            if (saturation > 1.0f && saturation - 1.0f <= m_fSatStep)
                saturation = 1.0f;
            else if (saturation < 0.0f && -saturation <= m_fSatStep)
                saturation = 0.0f;
            m_aGrid[static_cast<size_t>(c + scGridSize * r)] = Imath::V3f(hue, saturation, base.z);
        }
    }
}

void CColourSpacePickerCtrl::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    // Modifiers come from the event, since a key pressed before this widget had the focus did not
    // reach keyPressEvent().
    if (event->modifiers() & Qt::ShiftModifier) {
        m_bShift = true;
        InvalidateHSVCursor();
    } else if (event->modifiers() & Qt::ControlModifier) {
        m_bControl = true;
        InvalidateHSVCursor();
    }
    const QPoint point = ZarimAdjustedPosition(event->localPos());
    Imath::V3f hsv;
    if (GetHSVValue(point.x(), point.y(), hsv, &m_eDragSource)) {
        // m_ptDrag starts at the current colour's position, so that an axis locked by Shift or
        // Control keeps its current value and only the free one jumps to the pointer.
        int x = 0, y = 0;
        GetGamutPosFromHSV(x, y, m_vCurrent);
        m_ptDrag = QPoint(x, y);
        FollowPointer(point);
        m_bGamutDrag = true;
        m_bPressed = true;
        InvalidateHSVCursor();
        InvalidateQuantisedColours();
        InvalidateVPanel();
        return;
    }
    // The cells may be out of date after a colour or zoom change, so they are worked out again
    // before one is read.
    ComputeGrid();
    int column = 0, row = 0;
    if (GetQuantisedIndex(point.x(), point.y(), column, row)) {
        const Imath::V3f cell = GetQuantisationValue(column, row);
        if (cell.y < 0.0f || cell.y > 1.0f)
            return;
        m_vCurrent = cell;
        m_nSelectedColumn = column;
        m_nSelectedRow = row;
        m_ptDrag = point;
        m_bGridColourDrag = true;
        m_vDragged = cell;
        m_bPressed = true;
        // The source's answer may refresh the picker: the grid stays centred where it was.
        const Imath::V3f centre = m_vCentre;
        UpdateParentForColourChange(true);
        m_pixHsGamut = QPixmap();
        m_pixVGamut = QPixmap();
        m_vCentre = centre;
        m_nSelectedColumn = column;
        m_nSelectedRow = row;
        update();
        return;
    }
    int slot = -1;
    GetSavedColourIndex(point.x(), point.y(), slot);
    if (slot < 0)
        return;
    const Imath::V3f* saved = m_rCache.GetCachedColour(static_cast<unsigned>(slot));
    if (!saved)
        return;
    m_bPressed = true;
    TakeColour(*saved, true);
}

void CColourSpacePickerCtrl::mouseMoveEvent(QMouseEvent* event)
{
    const QPoint point = RoundedPosition(event);
    // m_ptDrag still holds the previous position here; after FollowPointer() the old place would
    // be lost and could not be repainted.
    if (m_bGridColourDrag)
        InvalidateDraggedColourRegion(m_ptDrag, point);
    if (m_bGamutDrag) {
        // Starting again from the current colour on every move lets a Shift or Control pressed in
        // mid-drag lock to it, not to wherever the pointer had got.
        int x = 0, y = 0;
        GetGamutPosFromHSV(x, y, m_vCurrent);
        m_ptDrag = QPoint(x, y);
        FollowPointer(point);
        InvalidateHSVCursor();
        InvalidateQuantisedColours();
        InvalidateVPanel();
    }
    FollowPointer(point);
    if (m_bGridColourDrag) {
        m_bHoverValid = false;
        return;
    }
    m_bHoverValid = GetHSVValue(point.x(), point.y(), m_vHover, nullptr);
    if (!m_bHoverValid) {
        int column = 0, row = 0, slot = -1;
        if (m_bGamutDrag) {
            GetEdgeHSVValue(point.x(), point.y(), m_vHover);
        } else if (GetQuantisedIndex(point.x(), point.y(), column, row)) {
            m_vHover = GetQuantisationValue(column, row);
            m_bHoverValid = true;
        } else {
            GetSavedColourIndex(point.x(), point.y(), slot);
            const Imath::V3f* saved =
                slot >= 0 ? m_rCache.GetCachedColour(static_cast<unsigned>(slot)) : nullptr;
            if (saved) {
                m_vHover = *saved;
                m_bHoverValid = true;
            }
        }
    }
    InvalidateHSVTextRegion();
}

void CColourSpacePickerCtrl::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton || !m_bPressed)
        return;
    const QPoint point = RoundedPosition(event);
    int slot = -1;
    // Only a colour carried from the grid can be stored in a slot; letting go of a click on a slot
    // must not overwrite it.
    if (m_bGridColourDrag)
        GetSavedColourIndex(point.x(), point.y(), slot);
    if (slot >= 0) {
        m_rCache.SetCachedColour(static_cast<unsigned>(slot), m_vDragged);
    } else {
        Imath::V3f hsv;
        bool found = GetHSVValue(point.x(), point.y(), hsv, nullptr);
        if (!found && m_eDragSource != DS_NONE)
            found = GetEdgeHSVValue(point.x(), point.y(), hsv);
        if (found) {
            // The locks apply to the final colour as they did to m_ptDrag: Shift keeps saturation,
            // Control keeps hue.
            if (m_bShift)
                hsv.y = m_vCurrent.y;
            else if (m_bControl)
                hsv.x = m_vCurrent.x;
            TakeColour(hsv, true);
        }
    }
    update();
    // These are cleared last because the lookups above need m_bGamutDrag and m_eDragSource to tell
    // which area the drag belongs to.
    m_bGamutDrag = false;
    m_bGridColourDrag = false;
    m_eDragSource = DS_NONE;
    m_bPressed = false;
}

void CColourSpacePickerCtrl::keyPressEvent(QKeyEvent* event)
{
    const bool shift = event->key() == Qt::Key_Shift;
    if (m_bShift != shift) {
        m_bShift = shift;
        InvalidateHSVCursor();
        return;
    }
    const bool control = event->key() == Qt::Key_Control;
    if (m_bControl != control) {
        m_bControl = control;
        InvalidateHSVCursor();
        return;
    }
    QWidget::keyPressEvent(event);
}

void CColourSpacePickerCtrl::keyReleaseEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Shift) {
        m_bShift = false;
        InvalidateHSVCursor();
    } else if (event->key() == Qt::Key_Control) {
        m_bControl = false;
        InvalidateHSVCursor();
    } else {
        QWidget::keyReleaseEvent(event);
    }
}

void CColourSpacePickerCtrl::leaveEvent(QEvent* event)
{
    // A key released once the pointer has gone may not be reported here, so both locks are dropped
    // on leaving.
    m_bShift = m_bControl = false;
    QWidget::leaveEvent(event);
}

void CColourSpacePickerCtrl::InvalidateVPanel()
{
    if (m_bGamutDrag)
        m_pixVGamut = QPixmap();
    update(QRect(QPoint(0, 200), QPoint(width() - 1, 235)));
}

void CColourSpacePickerCtrl::InvalidateHSVCursor()
{
    update(QRect(QPoint(0, 0), QPoint(199, 199)));
}

void CColourSpacePickerCtrl::InvalidateHSVTextRegion()
{
    update(QRect(QPoint(200, 211), QPoint(379, 225)));
}

void CColourSpacePickerCtrl::InvalidateQuantisedColours()
{
    update(QRect(QPoint(197, 7), QPoint(382, 192)));
}

void CColourSpacePickerCtrl::InvalidateDraggedColourRegion(const QPoint& from, const QPoint& to)
{
    // An 18 pixel square round each point: the old one to wipe the carried colour, the new one to
    // show it.
    update(QRect(from - QPoint(9, 9), from + QPoint(8, 8)) |
           QRect(to - QPoint(9, 9), to + QPoint(8, 8)));
}

void CColourSpacePickerCtrl::UpdateSelectedToCenter()
{
    m_vCentre = m_vCurrent;
    m_nSelectedColumn = m_nSelectedRow = 0;
    InvalidateForNewColour();
}
