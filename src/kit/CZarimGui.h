#pragma once

#include "kit/IZarimSettings.h"

#include <QPoint>

#include <string>

// Base of every kit window: remembers one screen position per window name, packed into a
// single unsigned setting stored under that name. An empty name turns position memory off.
class CZarimGui
{
public:
    CZarimGui(IZarimSettings& settings, std::string windowName);
    virtual ~CZarimGui();

    // Reads and unpacks the saved position; true when it lies on a current screen. The point
    // is filled whenever a value was stored, whatever the result.
    bool ReadSettings(QPoint& point);
    // Packs and stores the position, unless it is (0, 0) or lies on no current screen.
    void WriteSettings(QPoint point);

    // Bits 28-31 flag x < 1 and bits 16-27 hold |x| & 0xFFF; bits 12-15 and 0-11 do so for y.
    static unsigned int PackPosition(const QPoint& point);
    static QPoint UnpackPosition(unsigned int packed);
    // Whether a screen's geometry contains the point, edges included.
    static bool IsOnScreen(const QPoint& point);

protected:
    IZarimSettings* m_pSettings;
    std::string m_strWindowName;
};
