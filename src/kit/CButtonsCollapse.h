/*
 * Shows the open-divider arrow and reports its press as a signal. CCollapsibleDivider keeps it
 * visible while a section is unfolded and does the folding itself.
 */
#pragma once

#include "kit/CSingleButton.h"

// The arrow that folds a collapsible divider; fixed size.
class CButtonsCollapse : public CSingleButton
{
    Q_OBJECT

public:
    explicit CButtonsCollapse(QWidget* parent = nullptr, const QPoint& position = QPoint(0, 0))
        : CSingleButton(parent, position, ":res/CoreWidgets/DividerOpen.png",
                        ":res/CoreWidgets/DividerOpen.png", nullptr)
    {
        // Keeps a layout from stretching the arrow.
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    }

signals:
    void itemCollapseButtonPressed();

protected:
    void ButtonPressed() override { emit itemCollapseButtonPressed(); }
};
