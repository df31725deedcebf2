#pragma once

class QObject;

// The floating colour gradient picker; the opener becomes the node GUI handler's gradient
// instigator and the picker works on the handler's colour source.
class IColourGradientPicker
{
public:
    virtual void ShowColourGradientPicker(const QObject* opener) = 0;
    // Records the opener and refreshes a visible picker.
    virtual void UpdateColourGradientPicker(const QObject* opener) = 0;
    // Forgets the opener, stores the position and hides the picker.
    virtual void HideColourGradientPicker() = 0;
    virtual bool IsColourGradientPickerShown() const = 0;
    // The colour of the peg last used in the picker; 0 without one.
    virtual unsigned long GetLastUsedGradientPegColour() const = 0;

protected:
    ~IColourGradientPicker() = default;
};
