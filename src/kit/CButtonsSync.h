/*
 * Supplies the base picture button with two pictures and a tooltip, and turns ButtonPressed() into
 * a signal. The signal carries no position, so the receiver has to supply the one to share.
 */
#pragma once

#include "kit/CSingleButton.h"

// The gradient-synchronise picture button.
class CButtonsSync : public CSingleButton
{
    Q_OBJECT

public:
    explicit CButtonsSync(QWidget* parent = nullptr, const QPoint& position = QPoint(0, 0))
        : CSingleButton(parent, position, ":res/Button_Sync.bmp",
                        ":res/Button_Sync_Selected.bmp",
                        "Synchronize gradient position of other selected gradient node "
                        "to this node")
    {
    }

signals:
    void itemSyncButtonPressed();

protected:
    void ButtonPressed() override { emit itemSyncButtonPressed(); }
};
