#pragma once

class CColourGradientCtrl;

// Keeps the selected pegs of related ramp editors at one position.
class IGradientSyncHandler
{
public:
    // The control has (or no longer has) an ordinary peg selected; with available true the
    // answer says whether it may show its Sync button.
    virtual bool SetSyncAvailable(CColourGradientCtrl& control, bool available) = 0;
    // The control's Sync button was pressed: the related ramps move their selected pegs there.
    virtual void PerformSync(CColourGradientCtrl& control, float position) = 0;

protected:
    ~IGradientSyncHandler() = default;
};
