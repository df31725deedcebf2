#pragma once

#include <string>

// The application's key handling, offered every key pressed in a kit text box, the program's
// folder and the modified mark of the open project.
class IGlobalData
{
public:
    // The folder of the program, ending with a separator.
    virtual void GetApplicationDirectory(std::string& path) const = 0;
    // Whether the key is also handed to GlobalKeyEvent; no side effects.
    virtual bool CanEditBoxProcessGlobalKeyEvent(unsigned modifiers, unsigned key) = 0;
    // Carries out the application-wide action bound to the key, if any.
    virtual void GlobalKeyEvent(unsigned modifiers, unsigned key) = 0;
    // Marks the open project as modified.
    virtual void SetCurrentProjectAsDirty() = 0;

protected:
    ~IGlobalData() = default;
};

// Set by the controller before it creates any widget; null while there is none.
extern IGlobalData* gpGlobalData;
