#pragma once

#include <string>

// Creates light nodes from presets.
class IPresetHandler
{
public:
    // Creates the node and makes it current.
    virtual void CreateNodeFromPreset(const std::string& presetKey) = 0;
    // Creates it at that canvas position (radians) and renders it.
    virtual void CreateNodeFromPreset(const std::string& presetKey, float latitude,
                                      float longitude) = 0;

protected:
    ~IPresetHandler() = default;
};
