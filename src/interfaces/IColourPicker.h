#pragma once

class ICurrentNodeColourChange;
class QObject;

// The floating colour picker. The opener is the widget that asks (the instigator the node GUI
// handler routes by); a null source means the node GUI handler's colour source.
class IColourPicker
{
public:
    // Hides the luminosity picker, records the opener, shows the picker loaded from the source.
    virtual void ShowColourPicker(const QObject* opener, ICurrentNodeColourChange* source) = 0;
    // Records the opener; with an opener and the picker shown, points it at the source again.
    virtual void UpdateColourPicker(const QObject* opener, ICurrentNodeColourChange* source) = 0;
    // Forgets the opener and hides the picker.
    virtual void HideColourPicker() = 0;
    virtual bool IsColourPickerShown() const = 0;

protected:
    ~IColourPicker() = default;
};
