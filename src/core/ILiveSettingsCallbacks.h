#pragma once

#include <string>

// The one listener of CLiveSettings; told of every change and, on a resync, of every setting.
class ILiveSettingsCallbacks
{
public:
    virtual void LiveSettingChanged(const std::string& key, const std::string& value) = 0;

protected:
    ~ILiveSettingsCallbacks() = default;
};
