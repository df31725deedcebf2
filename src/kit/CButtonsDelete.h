/*
 * Offers a text button captioned Delete that passes ButtonPressed() on as a signal; it neither
 * asks for confirmation nor removes anything.
 */
#pragma once

#include "kit/CSingleButtonQt.h"

// The kit's "Delete" button.
class CButtonsDelete : public CSingleButtonQt
{
    Q_OBJECT

public:
    explicit CButtonsDelete(QWidget* parent = nullptr)
        : CSingleButtonQt("Delete", "", parent)
    {
    }

signals:
    void itemDeleteButtonPressed();

protected:
    void ButtonPressed() override { emit itemDeleteButtonPressed(); }
};
