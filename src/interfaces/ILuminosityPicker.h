#pragma once

class ICurrentNodeColourChange;
class QObject;

// The floating luminosity picker; the opener becomes the node GUI handler's value instigator.
class ILuminosityPicker
{
public:
    // Hides the custom falloff editor and the colour picker, records the opener, shows and raises
    // the picker and refreshes it from the source (the handler's own source when null).
    virtual void ShowLuminosityPicker(const QObject* opener, ICurrentNodeColourChange* source) = 0;
    // Records the opener and refreshes a shown picker.
    virtual void UpdateLuminosityPicker(const QObject* opener,
                                        ICurrentNodeColourChange* source) = 0;
    // Forgets the opener, stores the position and hides the picker.
    virtual void HideLuminosityPicker() = 0;
    virtual bool IsLuminosityPickerShown() const = 0;

protected:
    ~ILuminosityPicker() = default;
};
