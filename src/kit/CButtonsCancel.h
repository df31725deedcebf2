/*
 * Offers a text button captioned Cancel that passes ButtonPressed() on as a signal and closes or
 * undoes nothing itself.
 */
#pragma once

#include "kit/CSingleButtonQt.h"

// The kit's "Cancel" button.
class CButtonsCancel : public CSingleButtonQt
{
    Q_OBJECT

public:
    explicit CButtonsCancel(QWidget* parent = nullptr)
        : CSingleButtonQt("Cancel", "", parent)
    {
    }

signals:
    void itemCancelButtonPressed();

protected:
    void ButtonPressed() override { emit itemCancelButtonPressed(); }
};
