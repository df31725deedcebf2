/*
 * Offers a text button captioned Close that passes ButtonPressed() on as a signal; hiding the
 * window is the receiver's job.
 */
#pragma once

#include "kit/CSingleButtonQt.h"

// The kit's "Close" button.
class CButtonsClose : public CSingleButtonQt
{
    Q_OBJECT

public:
    explicit CButtonsClose(QWidget* parent = nullptr)
        : CSingleButtonQt("Close", "", parent)
    {
    }

signals:
    void itemCloseButtonPressed();

protected:
    void ButtonPressed() override { emit itemCloseButtonPressed(); }
};
