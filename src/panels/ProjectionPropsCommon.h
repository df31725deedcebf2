#pragma once

#include <QColor>
#include <QPalette>
#include <QPoint>
#include <QWidget>

// What the projection panels and the extended transform panel share.
namespace ProjectionProps {

constexpr float kPi = 3.14159265358979f;
constexpr float kTwoPi = 2.0f * kPi;
constexpr float kDegreesPerRadian = 180.0f / kPi;
const QPoint kSetPosition(19, 9);
const QColor kBackground(30, 30, 30);

// The panel grey in every colour group.
inline void FillBackground(QWidget& widget)
{
    QPalette palette = widget.palette();
    palette.setColor(QPalette::All, QPalette::Window, kBackground);
    widget.setPalette(palette);
    widget.setAutoFillBackground(true);
}

} // namespace ProjectionProps
