/*
 * Shows the closed-divider arrow and reports its press as a signal. CCollapsibleDivider swaps it
 * in for the collapse arrow while a section is folded.
 */
#pragma once

#include "kit/CSingleButton.h"

// The arrow that unfolds a collapsible divider; fixed size.
class CButtonsExpand : public CSingleButton
{
    Q_OBJECT

public:
    explicit CButtonsExpand(QWidget* parent = nullptr, const QPoint& position = QPoint(0, 0))
        : CSingleButton(parent, position, ":res/CoreWidgets/DividerClosed.png",
                        ":res/CoreWidgets/DividerClosed.png", nullptr)
    {
        // Keeps a layout from stretching the arrow.
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    }

signals:
    void itemExpandButtonPressed();

protected:
    void ButtonPressed() override { emit itemExpandButtonPressed(); }
};
