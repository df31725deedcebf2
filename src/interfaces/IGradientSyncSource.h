#pragma once

// A ramp editor whose selected ordinary peg can be moved to a position shared with other ramps.
class IGradientSyncSource
{
public:
    // Whether an ordinary peg is selected.
    virtual bool IsSyncAvailable() const = 0;
    // Shows the Sync button, or hides it keeping its place.
    virtual void EnableSync(bool enable) = 0;
    // Moves the selected ordinary peg to the position.
    virtual void SyncToValue(float position) = 0;

protected:
    ~IGradientSyncSource() = default;
};
