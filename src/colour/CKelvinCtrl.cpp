/*
 * Paints a ribbon of black-body colours and turns the marker position into a temperature and that
 * into a colour. Startup renders the scale once into a pixmap, which later repaints copy. While
 * the marker is dragged, the base class calls ColourUpdated to recolour the margin; at the end of
 * the drag ColourSelected passes the packed colour to the controller.
 */
#include "colour/CKelvinCtrl.h"

#include "colour/IColourMatcherController.h"

#include <QImage>
#include <QPainter>
#include <QPen>

#include <algorithm>
#include <iterator>
#include <string>

namespace {

unsigned char ToByte(double channel)
{
    const double scaled = channel * 255.0;
    // Written as a negation so that NaN gives 0 too.
    if (!(scaled > 0.0))
        return 0;
    if (scaled >= 255.0)
        return 255;
    return static_cast<unsigned char>(scaled);
}

unsigned long Pack(unsigned char r, unsigned char g, unsigned char b)
{
    // The top byte is a full alpha, so pure red packs to 0xFFFF0000.
    return 0xFF000000ul | (static_cast<unsigned long>(r) << 16) |
           (static_cast<unsigned long>(g) << 8) | b;
}

} // namespace

CKelvinCtrl::CKelvinCtrl(QWidget* parent, const QRect& rect, IColourMatcherController& controller)
    : CScaleRibbon(parent, rect)
    , m_rController(controller)
{
}

bool CKelvinCtrl::Startup()
{
    // The scale comes first; if it cannot be made, the base class is not started and there is no
    // back buffer to paint into.
    return CreateKelvinScale() && CScaleRibbon::Startup();
}

void CKelvinCtrl::RefreshFromSource()
{
}

double CKelvinCtrl::GetCurrentTemperature() const
{
    // With the half added, truncating to int rounds to the nearest kelvin: position 0.5 gives
    // 6500.5, shown as 6500 K.
    return scMinimumKelvin + scKelvinSpan * static_cast<double>(m_fPosition) + 0.5;
}

void CKelvinCtrl::SetColourTemperature(double kelvin)
{
    // The inverse of GetCurrentTemperature without its half: 6500 K gives 5500 / 11000 = 0.5.
    // Temperatures beyond the ends put the marker at that end.
    m_fPosition = static_cast<float>(std::clamp((kelvin - scMinimumKelvin) / scKelvinSpan, 0.0, 1.0));
    update();
}

void CKelvinCtrl::GetColourFromTemperature(double kelvin, unsigned char& r, unsigned char& g,
                                           unsigned char& b)
{
    // BlackbodyToXyz has only output arguments, so the temperature goes in through this shared
    // static and has to be set before the call.
    CieColourSystem::sm_bBlackBodyTemperature = kelvin;
    double x = 0.0, y = 0.0, z = 0.0;
    CieColourSystem::BlackbodyToXyz(x, y, z);
    double red = 0.0, green = 0.0, blue = 0.0;
    g_ColourSystems[scRec709ColourSystem].XyzToRgb(x, y, z, red, green, blue);
    // The gamut step precedes the scaling to the largest component, and both precede ToByte, which
    // would otherwise cut off out-of-range channels one by one.
    CieColourSystem::ConstrainRgb(red, green, blue);
    CieColourSystem::NormRgb(red, green, blue);
    r = ToByte(red);
    g = ToByte(green);
    b = ToByte(blue);
}

unsigned long CKelvinCtrl::PackedColourFromTemperature(double kelvin)
{
    unsigned char r = 0, g = 0, b = 0;
    GetColourFromTemperature(kelvin, r, g, b);
    return Pack(r, g, b);
}

void CKelvinCtrl::GetCurrentColour(unsigned char& r, unsigned char& g, unsigned char& b)
{
    GetColourFromTemperature(GetCurrentTemperature(), r, g, b);
}

unsigned long CKelvinCtrl::GetCurrentColour()
{
    return PackedColourFromTemperature(GetCurrentTemperature());
}

void CKelvinCtrl::ColourUpdated()
{
    m_nBackgroundColour = GetCurrentColour();
}

void CKelvinCtrl::ColourSelected()
{
    m_rController.ColourSelected(GetCurrentColour());
}

const CWhitePoint* CKelvinCtrl::GetWhitePoints(int& count)
{
    count = static_cast<int>(std::size(whitePoints));
    return whitePoints;
}

bool CKelvinCtrl::CreateKelvinScale()
{
    const int width = m_rcRibbon.width();
    const int height = m_rcRibbon.height();
    // Also keeps the division by the width below from dividing by zero.
    if (width <= 0 || height <= 0)
        return false;
    QImage scale(width, height, QImage::Format_RGB32);
    if (scale.isNull())
        return false;
    const int step = static_cast<int>(scKelvinSpan) / width;
    for (int column = 0; column < width; ++column) {
        // The colour depends on the column alone, so it is computed once and repeated down the
        // rows.
        const QRgb colour = static_cast<QRgb>(
            PackedColourFromTemperature(scMinimumKelvin + static_cast<double>(column) * step));
        for (int row = 0; row < height; ++row)
            scale.setPixel(column, row, colour);
    }
    m_pixScale = QPixmap::fromImage(scale);
    return !m_pixScale.isNull();
}

void CKelvinCtrl::DrawColourScale(QPainter& painter)
{
    painter.drawPixmap(m_rcRibbon.topLeft(), m_pixScale);
    QPen pen(Qt::black);
    QRect unused = m_rcRibbon;
    DrawCenteredText(painter, std::to_string(static_cast<int>(GetCurrentTemperature())) + " K",
                     unused, pen);
}
