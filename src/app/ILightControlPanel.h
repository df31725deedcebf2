#pragma once

// The light control panel: its controls act on the current node.
class ILightControlPanel
{
public:
    virtual ~ILightControlPanel() = default;

    // smartDolly enables the smart-dolly control; planar disables the rotate control.
    virtual void SetActive(bool active, bool smartDolly, bool planar) = 0;
    virtual void SetInactive() = 0;
};
