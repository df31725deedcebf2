/*
 * Supplies the base picture button with a normal picture, a selected picture and a tooltip, and
 * turns ButtonPressed() into a signal. It holds no zoom state, so the receiver has to do the
 * reset.
 */
#pragma once

#include "kit/CSingleButton.h"

// The canvas's reset-zoom picture button.
class CButtonsResetCanvasZoom : public CSingleButton
{
    Q_OBJECT

public:
    explicit CButtonsResetCanvasZoom(QWidget* parent = nullptr,
                                     const QPoint& position = QPoint(0, 0))
        : CSingleButton(parent, position, ":res/canvas-controls/ResetCanvasZoom.png",
                        ":res/canvas-controls/ResetCanvasZoom-Selected.png",
                        "Reset the current canvas zoom to fit all")
    {
    }

signals:
    void itemResetCanvasZoomButtonPressed();

protected:
    void ButtonPressed() override { emit itemResetCanvasZoomButtonPressed(); }
};
