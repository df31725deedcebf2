/*
 * Paints the whole picker into an off-screen pixmap and copies that to the widget in one step. The
 * hue/saturation picture and the value strip are cached pixmaps, built when a paint finds them
 * null, so code that changes what they depend on has to drop them first. Grid, zoom frame, cursor
 * and texts are drawn anew on every paint. During a gamut drag the zoom frame, cursor and value
 * band follow the dragged colour instead of the stored one, falling back to the stored one when no
 * dragged colour is available.
 */
#include "colour/CColourSpacePickerCtrl.h"

#include "colour/CHSVUsage.h"
#include "colour/ColourPickerPacking.h"
#include "interfaces/IColourCache.h"
#include "kit/ZarimLook.h"

#include <QImage>
#include <QPainter>
#include <QPainterPath>

namespace {

const QColor scBackground(30, 30, 30);
const QColor scBandFrame(102, 102, 102);
const QColor scCellFrame(140, 140, 140);
const QColor scSavedPanel(60, 61, 60);
const QColor scInvalidCell(61, 61, 61);
const QColor scInvalidCross(100, 100, 100);
const QColor scHalfBlack(0, 0, 0, 128);

// QColor::fromRgb ignores the alpha byte, so the result is opaque whatever the packed value holds
// there.
QColor ScreenColour(const Imath::V3f& hsv)
{
    return QColor::fromRgb(static_cast<QRgb>(ColourPickerPackHsv(hsv)));
}

// The outline of a rectangle given by its inclusive edges.
void Outline(QPainter& painter, int left, int top, int right, int bottom, const QColor& colour)
{
    painter.setPen(colour);
    painter.setBrush(Qt::NoBrush);
    // With a one-pixel pen drawRect covers one pixel more than the width and height it is given,
    // so the plain differences land exactly on the inclusive edges.
    painter.drawRect(left, top, right - left, bottom - top);
}

// A black frame with a white one inside it stays visible on both light and dark colours. The inner
// frame is left out when the rectangle is too small, since its edges would cross.
void DoubleOutline(QPainter& painter, int left, int top, int right, int bottom)
{
    Outline(painter, left, top, right, bottom, Qt::black);
    if (right - left >= 2 && bottom - top >= 2)
        Outline(painter, left + 1, top + 1, right - 1, bottom - 1, Qt::white);
}

} // namespace

// Returns whether the bin is drawn at all; value is the brightness to draw it with. That stays 1
// except when viewing by coverage, where it becomes the bin's share of the largest coverage. The
// full view returns before the usage vectors are touched and so works while they are empty.
bool CColourSpacePickerCtrl::GamutBinShown(float hue, float saturation, float& value) const
{
    value = 1.0f;
    if (m_eGamutView == GV_FULL)
        return true;
    int column = 0, row = 0;
    CHSVUsage::Bin(hue, saturation, column, row);
    const size_t bin = static_cast<size_t>(CHSVUsage::Index(column, row));
    // Without usage data for the bin nothing shows, so empty vectors give a black gamut in all
    // views but the full one.
    if (bin >= m_vecCoverage.size() || bin >= m_vecBrightest.size())
        return false;
    const float coverage = m_vecCoverage[bin];
    const float fraction = m_fLargestCoverage > 0.0f ? coverage / m_fLargestCoverage : 0.0f;
    switch (m_eGamutView) {
    case GV_FULL:
        return true;
    case GV_USED:
        return coverage > 0.0f;
    case GV_USED_BY_COVERAGE:
        value = fraction;
        return coverage > 0.0f;
    case GV_COVERAGE_THRESHOLD:
        // The threshold runs against the share of the largest coverage: 250 shows bins with at
        // least 0.75 of it. At 1000 the limit drops to 0, and the first test still keeps unused
        // bins hidden.
        return fraction > 0.0f && fraction >= 1.0f - m_fThreshold / 1000.0f;
    case GV_DOMINANCE_THRESHOLD: {
        const float brightest = m_vecBrightest[bin];
        const float factor = m_fThreshold / 200.0f;
        // The factor is squared, so a threshold of 400 gives 2 * 2 = 4 and shows bins whose
        // brightest value is above 0.25. Above 995 every bin with a non-zero brightest value
        // shows, however dark.
        return brightest * factor * factor > 1.0f || (m_fThreshold > 995.0f && brightest > 0.0f);
    }
    }
    return false;
}

void CColourSpacePickerCtrl::CreateHsGamut()
{
    QImage image(180, 180, QImage::Format_RGB32);
    for (int y = 0; y < 180; ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        // Saturation falls from 1 in the top row to 1/180 in the bottom row; it never reaches 0.
        const float saturation = static_cast<float>(180 - y) / 180.0f;
        for (int x = 0; x < 180; ++x) {
            const float hue = static_cast<float>(x) / 180.0f;
            float value = 1.0f;
            line[x] = GamutBinShown(hue, saturation, value)
                          ? static_cast<QRgb>(ColourPickerPackHsv(Imath::V3f(hue, saturation, value)))
                          : qRgb(0, 0, 0);
        }
    }
    m_pixHsGamut = QPixmap::fromImage(image);
}

// The strip shows the value range for one hue and saturation, so it goes stale as soon as either
// changes, including during a gamut drag.
void CColourSpacePickerCtrl::CreateVGamut()
{
    Imath::V3f base = m_vCurrent;
    if (m_bGamutDrag) {
        Imath::V3f dragged;
        if (DraggedColour(dragged))
            base = dragged;
    }
    QImage image(180, 15, QImage::Format_RGB32);
    auto* first = reinterpret_cast<QRgb*>(image.scanLine(0));
    for (int x = 0; x < 180; ++x)
        first[x] = static_cast<QRgb>(
            ColourPickerPackHsv(Imath::V3f(base.x, base.y, static_cast<float>(x) / 180.0f)));
    // All rows are alike, so the colours are computed for the first row only and copied down.
    for (int y = 1; y < 15; ++y)
        std::copy(first, first + 180, reinterpret_cast<QRgb*>(image.scanLine(y)));
    m_pixVGamut = QPixmap::fromImage(image);
}

// PaintCursor relies on this order: three points per arrow, the horizontal pair from index 0 and
// the vertical pair from index 6.
void CColourSpacePickerCtrl::InitialiseArrowPoints(int x, int y)
{
    // Left, right, up and down: tip 7 pixels out, base 5 pixels out and 2 to either side.
    m_aArrowPoints = {QPoint(x - 7, y), QPoint(x - 5, y - 2), QPoint(x - 5, y + 2),
                      QPoint(x + 7, y), QPoint(x + 5, y - 2), QPoint(x + 5, y + 2),
                      QPoint(x, y - 7), QPoint(x - 2, y - 5), QPoint(x + 2, y - 5),
                      QPoint(x, y + 7), QPoint(x - 2, y + 5), QPoint(x + 2, y + 5)};
}

QString CColourSpacePickerCtrl::ReadoutText(int component) const
{
    // A gamut drag shows the hover colour even when the hover flag is off, so the drag code has to
    // keep m_vHover up to date.
    const Imath::V3f& shown = m_bHoverValid || m_bGamutDrag ? m_vHover : m_vCurrent;
    const char* const names[3] = {"h: ", "s: ", "v: "};
    const int index = std::clamp(component, 0, 2);
    return QString::fromLatin1(names[index]) + QString::number(shown[index], 'f', 3);
}

void CColourSpacePickerCtrl::paintEvent(QPaintEvent*)
{
    // A new QPixmap has undefined content; the background fill below covers all of it before
    // anything else is drawn.
    if (m_pixBackBuffer.size() != size())
        m_pixBackBuffer = QPixmap(size());
    {
        // The inner scope ends this painter before the pixmap is used as a source for the widget.
        QPainter painter(&m_pixBackBuffer);
        painter.fillRect(rect(), scBackground);
        if (m_pixHsGamut.isNull())
            CreateHsGamut();
        painter.drawPixmap(10, 10, m_pixHsGamut);
        // Fills m_aGrid, which PaintGrid reads, so it has to run first.
        ComputeGrid();
        PaintZoomArea(painter);
        PaintCursor(painter);
        PaintValueBand(painter);
        PaintGrid(painter);
        PaintSavedColours(painter);
        // Drawn after the gamut, grid and saved slots so that the carried colour stays on top of
        // them.
        if (m_bGridColourDrag)
            painter.fillRect(m_ptDrag.x() - 9, m_ptDrag.y() - 9, 17, 17, ScreenColour(m_vDragged));
        PaintReadout(painter);
        Outline(painter, 0, 0, width() - 2, 234, scBandFrame);
    }
    QPainter(this).drawPixmap(0, 0, m_pixBackBuffer);
}

void CColourSpacePickerCtrl::PaintZoomArea(QPainter& painter)
{
    Imath::V3f base = m_vCentre;
    if (m_bGamutDrag) {
        Imath::V3f dragged;
        if (DraggedColour(dragged))
            base = dragged;
    }
    // Seven grid steps at 180 pixels per full hue turn make 1260. A step of 1/32 gives 39.375, cut
    // to 39 and raised to 40, so that both halves are equal.
    int size = static_cast<int>(1260.0f * m_fHueStep);
    if (size % 2 != 0)
        ++size;
    int x = 0, y = 0;
    GetGamutPosFromHSV(x, y, base);
    // Saturation does not wrap, so the frame is cut at the top and bottom, unlike at the sides.
    const int top = std::max(10, y - size / 2);
    const int bottom = std::min(188, y + size / 2);
    const int left = x - size / 2;
    const int right = x + size / 2;
    // Hue wraps around: what crosses one edge of the gamut shows at the other.
    if (left < 10) {
        DoubleOutline(painter, 10, top, right, bottom);
        DoubleOutline(painter, left + 180, top, 189, bottom);
    } else if (right > 189) {
        DoubleOutline(painter, left, top, 189, bottom);
        DoubleOutline(painter, 10, top, right - 180, bottom);
    } else {
        DoubleOutline(painter, left, top, right, bottom);
    }
}

void CColourSpacePickerCtrl::PaintCursor(QPainter& painter)
{
    Imath::V3f colour = m_vCurrent;
    if (m_bGamutDrag) {
        Imath::V3f dragged;
        if (DraggedColour(dragged))
            colour = dragged;
    }
    int x = 0, y = 0;
    GetGamutPosFromHSV(x, y, colour);
    // Save and restore keep antialiasing from reaching the one-pixel outlines painted later.
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(Qt::NoBrush);
    painter.setPen(scHalfBlack);
    painter.drawEllipse(QRectF(x - 3, y - 3, 5, 5));
    painter.setPen(Qt::white);
    painter.drawEllipse(QRectF(x - 2, y - 2, 3, 3));
    InitialiseArrowPoints(x, y);
    painter.setPen(scHalfBlack);
    painter.setBrush(Qt::white);
    // Shift wins over Control, and the arrows show the axis left free: left and right for Shift,
    // up and down for Control.
    const int first = m_bShift ? 0 : m_bControl ? 6 : -1;
    if (first >= 0) {
        painter.drawPolygon(&m_aArrowPoints[static_cast<size_t>(first)], 3);
        painter.drawPolygon(&m_aArrowPoints[static_cast<size_t>(first + 3)], 3);
    }
    painter.restore();
}

void CColourSpacePickerCtrl::PaintValueBand(QPainter& painter)
{
    Outline(painter, 0, 200, width() - 2, 234, scBandFrame);
    if (m_pixVGamut.isNull())
        CreateVGamut();
    painter.drawPixmap(10, 210, m_pixVGamut);
    Outline(painter, 10, 210, 189, 224, scCellFrame);
    float value = m_vCurrent.z;
    if (m_bGamutDrag) {
        Imath::V3f dragged;
        if (DraggedColour(dragged))
            value = dragged.z;
    }
    // Maps value 0 to pixel 9, 0.5 to 99 and 1 to 189.
    const int x = static_cast<int>(value * 180.0f) + 9;
    painter.setPen(Qt::white);
    painter.drawLine(x, 210, x, 225);
}

void CColourSpacePickerCtrl::PaintGrid(QPainter& painter)
{
    for (int r = 0; r < scGridSize; ++r) {
        for (int c = 0; c < scGridSize; ++c) {
            const int x = 200 + 27 * c;
            const int y = 10 + 27 * r;
            const Imath::V3f& cell = m_aGrid[static_cast<size_t>(c + scGridSize * r)];
            // Only saturation can make a cell invalid here; such a cell gets a grey square with a
            // cross.
            if (cell.y >= 0.0f && cell.y <= 1.0f) {
                painter.fillRect(x, y, 18, 18, ScreenColour(cell));
            } else {
                painter.fillRect(x, y, 18, 18, scInvalidCell);
                painter.setPen(scInvalidCross);
                painter.drawLine(x, y, x + 17, y + 17);
                painter.drawLine(x + 17, y, x, y + 17);
            }
            Outline(painter, x, y, x + 17, y + 17, scCellFrame);
            // The selection is kept as offsets from the centre, so column -3 is loop index 0. Its
            // frames reach 3 pixels outwards, within the 9-pixel gap between cells.
            if (c - 3 == m_nSelectedColumn && r - 3 == m_nSelectedRow) {
                Outline(painter, x, y, x + 17, y + 17, Qt::white);
                Outline(painter, x - 1, y - 1, x + 18, y + 18, Qt::white);
                Outline(painter, x - 2, y - 2, x + 19, y + 19, Qt::black);
                Outline(painter, x - 3, y - 3, x + 20, y + 20, Qt::black);
            }
        }
    }
}

void CColourSpacePickerCtrl::PaintSavedColours(QPainter& painter)
{
    painter.fillRect(0, 235, width(), height() - 235, scSavedPanel);
    Outline(painter, 0, 235, width() - 2, height() - 2, scBandFrame);
    for (int slot = 0; slot < scSavedColours; ++slot) {
        const int x = 10 + 27 * (slot % 10);
        const int y = 245 + 27 * (slot / 10);
        // The cache hands back a pointer that may be null; such a slot is painted black. Slot 13
        // lies in the second row at x 91, y 272.
        const Imath::V3f* colour = m_rCache.GetCachedColour(static_cast<unsigned>(slot));
        painter.fillRect(x, y, 18, 18, colour ? ScreenColour(*colour) : QColor(Qt::black));
        Outline(painter, x, y, x + 17, y + 17, scCellFrame);
    }
}

void CColourSpacePickerCtrl::PaintReadout(QPainter& painter)
{
    QFont font(ZarimLook::FontFamily);
    font.setPixelSize(9);
    painter.setFont(font);
    // Half-transparent text marks a hovered colour as opposed to the current one.
    painter.setPen(m_bHoverValid ? QColor(255, 255, 255, 128) : QColor(Qt::white));
    const int xs[3] = {203, 253, 303};
    for (int i = 0; i < 3; ++i)
        painter.drawText(xs[i], 222, ReadoutText(i));
}
