#pragma once

#include <QColor>
#include <QFont>

// Constants of the kit's dark, owner-drawn look.
namespace ZarimLook {

// Family of the text that kit controls draw themselves; falls back where it is not installed.
constexpr const char* FontFamily = "Tahoma";
constexpr int ControlFontPixelSize = 11;

// The font of that text.
inline QFont ControlFont()
{
    QFont font(FontFamily);
    font.setPixelSize(ControlFontPixelSize);
    return font;
}

inline QColor WindowBackground() { return QColor(60, 60, 61); }

constexpr int DisabledSquareSize = 10;
constexpr int DisabledDarkGrey = 30;
constexpr int DisabledLightGrey = 43;
constexpr const char* DisabledText = "Control Disabled";

} // namespace ZarimLook
