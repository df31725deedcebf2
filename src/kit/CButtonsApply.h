/*
 * Offers a text button captioned Apply that turns the base class's ButtonPressed() hook into a
 * signal owners can connect to.
 */
#pragma once

#include "kit/CSingleButtonQt.h"

// The kit's "Apply" button.
class CButtonsApply : public CSingleButtonQt
{
    Q_OBJECT

public:
    explicit CButtonsApply(QWidget* parent = nullptr)
        : CSingleButtonQt("Apply", "", parent)
    {
    }

signals:
    void itemApplyButtonPressed();

protected:
    void ButtonPressed() override { emit itemApplyButtonPressed(); }
};
