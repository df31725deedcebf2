/*
 * Offers a text button captioned Yes that passes ButtonPressed() on as a signal, so the receiver
 * interprets the answer.
 */
#pragma once

#include "kit/CSingleButtonQt.h"

// The kit's "Yes" button.
class CButtonsYes : public CSingleButtonQt
{
    Q_OBJECT

public:
    explicit CButtonsYes(QWidget* parent = nullptr)
        : CSingleButtonQt("Yes", "", parent)
    {
    }

signals:
    void itemYesButtonPressed();

protected:
    void ButtonPressed() override { emit itemYesButtonPressed(); }
};
