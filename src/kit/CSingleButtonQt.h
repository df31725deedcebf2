#pragma once

#include "kit/CZarimPushButton.h"

// A text button 100 pixels wide that calls ButtonPressed() when clicked. It can look hidden
// (disabled, text in the background colour) while it keeps its place in the layout.
class CSingleButtonQt : public CZarimPushButton
{
    Q_OBJECT

public:
    CSingleButtonQt(const char* text, const char* toolTip, QWidget* parent);

    void SetActive(bool active);
    void HideButMaintainFootprint(bool hide);
    // Text buttons have no side spacers.
    void ShowSidePadding(bool leftOnly);

public slots:
    void slotMasterEvent(bool bState);

protected:
    virtual void ButtonPressed() = 0;

private:
    // Set once HideButMaintainFootprint has been used; from then on SetActive sets the text colour.
    bool m_bHiddenLook;
};
