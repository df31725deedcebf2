/*
 * Offers a text button captioned OK that passes ButtonPressed() on as a signal; accepting a dialog
 * is up to the receiver.
 */
#pragma once

#include "kit/CSingleButtonQt.h"

// The kit's "OK" button.
class CButtonsOK : public CSingleButtonQt
{
    Q_OBJECT

public:
    explicit CButtonsOK(QWidget* parent = nullptr)
        : CSingleButtonQt("OK", "", parent)
    {
    }

signals:
    void itemOkButtonPressed();

protected:
    void ButtonPressed() override { emit itemOkButtonPressed(); }
};
