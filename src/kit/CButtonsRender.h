/*
 * Offers a text button captioned Render that passes ButtonPressed() on as a signal and starts no
 * rendering itself.
 */
#pragma once

#include "kit/CSingleButtonQt.h"

// The kit's "Render" button.
class CButtonsRender : public CSingleButtonQt
{
    Q_OBJECT

public:
    explicit CButtonsRender(QWidget* parent = nullptr)
        : CSingleButtonQt("Render", "", parent)
    {
    }

signals:
    void itemRenderButtonPressed();

protected:
    void ButtonPressed() override { emit itemRenderButtonPressed(); }
};
