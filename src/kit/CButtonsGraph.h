/*
 * Supplies the base picture button with a normal and a selected picture but no tooltip, and turns
 * ButtonPressed() into a signal for its owner.
 */
#pragma once

#include "kit/CSingleButton.h"

// The graph picture button.
class CButtonsGraph : public CSingleButton
{
    Q_OBJECT

public:
    explicit CButtonsGraph(QWidget* parent = nullptr, const QPoint& position = QPoint(0, 0))
        : CSingleButton(parent, position, ":res/Button_Graph.png",
                        ":res/Button_Graph_Selected.png", nullptr)
    {
    }

signals:
    void itemGraphButtonPressed();

protected:
    void ButtonPressed() override { emit itemGraphButtonPressed(); }
};
