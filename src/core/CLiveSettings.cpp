/*
 * Stores named text settings in a map and reports changes to one optional listener. Changes are
 * made in a short locked scope that ends before the listener is called, because the mutex is not
 * recursive and a listener calling back in would deadlock.
 */
#include "core/CLiveSettings.h"

#include <vector>

CLiveSettings CLiveSettings::sm_cSettings;

bool CLiveSettings::RegisterSettingValue(const std::string& key, const std::string& value)
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_mapSettings[key] = value;
    }
    if (m_pCallbacks)
        m_pCallbacks->LiveSettingChanged(key, value);
    return true;
}

bool CLiveSettings::UnregisterSettingValue(const std::string& key, const std::string& value)
{
    // Carried out of the locked scope so that the listener hears only of keys that were really
    // erased.
    bool removed;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        removed = m_mapSettings.erase(key) > 0;
    }
    if (removed && m_pCallbacks)
        m_pCallbacks->LiveSettingChanged(key, value);
    return true;
}

bool CLiveSettings::GetSettingValue(const std::string& key, std::string& value) const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    const auto it = m_mapSettings.find(key);
    if (it == m_mapSettings.end())
        return false;
    value = it->second;
    return true;
}

bool CLiveSettings::SettingExists(const std::string& key) const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_mapSettings.count(key) > 0;
}

void CLiveSettings::SyncSettings()
{
    if (!m_pCallbacks)
        return;
    std::vector<std::string> keys;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        keys.reserve(m_mapSettings.size());
        for (const auto& setting : m_mapSettings)
            keys.push_back(setting.first);
    }
    // The listener may register or unregister settings while it is told of them.
    for (const auto& key : keys) {
        // A fresh copy, so the text passed on stays valid even if the listener replaces or erases
        // the entry. The pointer is tested again because an earlier call may have cleared it.
        std::string value;
        if (GetSettingValue(key, value) && m_pCallbacks)
            m_pCallbacks->LiveSettingChanged(key, value);
    }
}
