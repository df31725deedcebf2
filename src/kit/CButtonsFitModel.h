/*
 * Supplies the base picture button with a normal picture, a selected picture and a tooltip, and
 * turns ButtonPressed() into a signal; the view change itself is left to the receiver.
 */
#pragma once

#include "kit/CSingleButton.h"

// The render view's fit-model picture button.
class CButtonsFitModel : public CSingleButton
{
    Q_OBJECT

public:
    explicit CButtonsFitModel(QWidget* parent = nullptr, const QPoint& position = QPoint(0, 0))
        : CSingleButton(parent, position, ":res/renderview-controls/Button_FitModel.png",
                        ":res/renderview-controls/Button_FitModel_Selected.png",
                        "Fit Model To View")
    {
    }

signals:
    void itemFitModelButtonPressed();

protected:
    void ButtonPressed() override { emit itemFitModelButtonPressed(); }
};
