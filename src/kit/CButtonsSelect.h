/*
 * Offers a text button captioned Select that passes ButtonPressed() on as a signal; it holds no
 * selection of its own.
 */
#pragma once

#include "kit/CSingleButtonQt.h"

// The kit's "Select" button.
class CButtonsSelect : public CSingleButtonQt
{
    Q_OBJECT

public:
    explicit CButtonsSelect(QWidget* parent = nullptr)
        : CSingleButtonQt("Select", "", parent)
    {
    }

signals:
    void itemSelectButtonPressed();

protected:
    void ButtonPressed() override { emit itemSelectButtonPressed(); }
};
