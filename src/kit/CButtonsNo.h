/*
 * Offers a text button captioned No that passes ButtonPressed() on as a signal, so the receiver
 * interprets the answer.
 */
#pragma once

#include "kit/CSingleButtonQt.h"

// The kit's "No" button.
class CButtonsNo : public CSingleButtonQt
{
    Q_OBJECT

public:
    explicit CButtonsNo(QWidget* parent = nullptr)
        : CSingleButtonQt("No", "", parent)
    {
    }

signals:
    void itemNoButtonPressed();

protected:
    void ButtonPressed() override { emit itemNoButtonPressed(); }
};
