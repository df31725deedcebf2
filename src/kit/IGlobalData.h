#pragma once

// The application's key handling, offered every key pressed in a kit text box.
class IGlobalData
{
public:
    // Whether the key is also handed to GlobalKeyEvent; no side effects.
    virtual bool CanEditBoxProcessGlobalKeyEvent(unsigned modifiers, unsigned key) = 0;
    // Carries out the application-wide action bound to the key, if any.
    virtual void GlobalKeyEvent(unsigned modifiers, unsigned key) = 0;

protected:
    ~IGlobalData() = default;
};

// Set by the controller before it creates any widget; null while there is none.
extern IGlobalData* gpGlobalData;
