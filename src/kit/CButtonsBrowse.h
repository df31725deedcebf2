/*
 * Offers a text button captioned Browse whose ButtonPressed() override raises a signal, leaving
 * the choice of what to open to the receiver.
 */
#pragma once

#include "kit/CSingleButtonQt.h"

// The kit's "Browse" button.
class CButtonsBrowse : public CSingleButtonQt
{
    Q_OBJECT

public:
    explicit CButtonsBrowse(QWidget* parent = nullptr)
        : CSingleButtonQt("Browse", "", parent)
    {
    }

signals:
    void itemBrowseButtonPressed();

protected:
    void ButtonPressed() override { emit itemBrowseButtonPressed(); }
};
