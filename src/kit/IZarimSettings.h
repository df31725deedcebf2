#pragma once

#include <string>

// Typed, persistent key/value settings through which every kit window reads and writes its state.
// An out-value is valid only when the call returned true.
class IZarimSettings
{
public:
    virtual bool GetSetting(const std::string& key, unsigned int& value) const = 0;
    virtual bool SetSetting(const std::string& key, unsigned int value) = 0;
    virtual bool GetSetting(const std::string& key, float& value) const = 0;
    virtual bool SetSetting(const std::string& key, float value) = 0;
    virtual bool GetSetting(const std::string& key, std::string& value) const = 0;
    virtual bool SetSetting(const std::string& key, const std::string& value) = 0;
    // data receives a new array (array-new) that the caller releases with array-delete.
    virtual bool GetSetting(const std::string& key, char** data, int& size) const = 0;
    virtual bool SetSetting(const std::string& key, const char* data, int size) = 0;
    virtual void RemoveSetting(const std::string& key) = 0;
    // With keepUserSettings, keys that begin with "User" stay.
    virtual bool RemoveAllSettings(bool keepUserSettings) = 0;

protected:
    ~IZarimSettings() = default;
};
