#pragma once

#include "kit/IZarimSettings.h"

// Settings that store nothing: every getter and setter fails without touching its arguments.
class CDummySettings final : public IZarimSettings
{
public:
    bool GetSetting(const std::string& key, unsigned int& value) const override;
    bool SetSetting(const std::string& key, unsigned int value) override;
    bool GetSetting(const std::string& key, float& value) const override;
    bool SetSetting(const std::string& key, float value) override;
    bool GetSetting(const std::string& key, std::string& value) const override;
    bool SetSetting(const std::string& key, const std::string& value) override;
    bool GetSetting(const std::string& key, char** data, int& size) const override;
    bool SetSetting(const std::string& key, const char* data, int size) override;
    void RemoveSetting(const std::string& key) override;
    bool RemoveAllSettings(bool keepUserSettings) override;
};

// The program-wide instance; windows built with it never remember a position.
extern CDummySettings scDummySettings;
