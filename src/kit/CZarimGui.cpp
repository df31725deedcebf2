/*
 * Converts a window position to one unsigned setting and back. WriteSettings and ReadSettings both
 * test the point against the current screens, because a screen may have gone between two runs.
 * PackPosition and UnpackPosition must change together, or stored settings are misread.
 */
#include "kit/CZarimGui.h"

#include <QGuiApplication>
#include <QScreen>

#include <utility>

CZarimGui::CZarimGui(IZarimSettings& settings, std::string windowName)
    : m_pSettings(&settings)
    , m_strWindowName(std::move(windowName))
{
}

CZarimGui::~CZarimGui() = default;

// (100, -5) gives 0x00640000 for x and 0xF005 for y, together 0x0064F005. Only 12 bits hold each
// magnitude, so coordinates from -4095 to 4095 survive the round trip.
unsigned int CZarimGui::PackPosition(const QPoint& point)
{
    unsigned int packed = 0;
    if (point.x() > 0)
        packed |= (static_cast<unsigned int>(point.x()) & 0xFFFu) << 16;
    else
        packed |= 0xF0000000u | ((0u - static_cast<unsigned int>(point.x())) & 0xFFFu) << 16;
    if (point.y() > 0)
        packed |= static_cast<unsigned int>(point.y()) & 0xFFFu;
    else
        packed |= 0x0000F000u | ((0u - static_cast<unsigned int>(point.y())) & 0xFFFu);
    return packed;
}

// Zero is packed with its flag set and comes back as minus 0, which is 0 again.
QPoint CZarimGui::UnpackPosition(unsigned int packed)
{
    const int x = (packed & 0xF0000000u) ? -static_cast<int>((packed >> 16) & 0xFFFu)
                                         : static_cast<int>(packed >> 16);
    const int y = (packed & 0x0000F000u) ? -static_cast<int>(packed & 0xFFFu)
                                         : static_cast<int>(packed & 0xFFFFu);
    return QPoint(x, y);
}

bool CZarimGui::IsOnScreen(const QPoint& point)
{
    for (const QScreen* screen : QGuiApplication::screens()) {
        if (screen->geometry().contains(point))
            return true;
    }
    return false;
}

bool CZarimGui::ReadSettings(QPoint& point)
{
    if (m_strWindowName.empty())
        return false;
    unsigned int packed = 0;
    if (!m_pSettings->GetSetting(m_strWindowName, packed))
        return false;
    point = UnpackPosition(packed);
    return IsOnScreen(point);
}

void CZarimGui::WriteSettings(QPoint point)
{
    if (m_strWindowName.empty() || point == QPoint(0, 0))
        return;
    if (!IsOnScreen(point))
        return;
    m_pSettings->SetSetting(m_strWindowName, PackPosition(point));
}
