#pragma once

class QObject;

// The floating custom falloff editor; the opener becomes both the falloff and the value
// instigator of the node GUI handler, whose falloff source the editor works on.
class ICustomFalloffPicker
{
public:
    // Hides the luminosity picker, records the opener, shows and raises the editor and loads it.
    virtual void ShowCustomFalloffPicker(const QObject* opener) = 0;
    // Records the opener and reloads a shown editor.
    virtual void UpdateCustomFalloffPicker(const QObject* opener) = 0;
    // Forgets the opener, stores the position and hides the editor.
    virtual void HideCustomFalloffPicker() = 0;
    virtual bool IsCustomFalloffPickerShown() const = 0;

protected:
    ~ICustomFalloffPicker() = default;
};
