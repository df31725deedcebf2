#pragma once

#include "core/ILiveSettingsCallbacks.h"

#include <map>
#include <mutex>
#include <string>

// Process-wide registry of named settings pushed by the host. The map is guarded so that any
// thread may look values up; the listener is always called with the lock released, so it may
// change the registry from inside the call.
class CLiveSettings
{
public:
    virtual ~CLiveSettings() = default;

    // Inserts or replaces the value, then tells the listener. Always true.
    bool RegisterSettingValue(const std::string& key, const std::string& value);
    // Removes a present key, then tells the listener with the given value; an absent key is
    // ignored. Always true.
    bool UnregisterSettingValue(const std::string& key, const std::string& value);
    // Copies the value of a present key; value is left unchanged when the key is absent.
    bool GetSettingValue(const std::string& key, std::string& value) const;
    bool SettingExists(const std::string& key) const;
    // Tells the listener of every setting in key order. Keys removed by the listener before
    // their turn are skipped; a key still present is reported with its current value.
    void SyncSettings();

    static CLiveSettings sm_cSettings;

    // Not owned; set directly by the owner of the registry.
    ILiveSettingsCallbacks* m_pCallbacks = nullptr;

private:
    std::map<std::string, std::string> m_mapSettings;
    mutable std::mutex m_mutex;
};
