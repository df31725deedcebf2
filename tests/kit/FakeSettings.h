/*
 * Keeps settings in four maps, one for each value type, so a test can preset values, read them
 * back and count writes without real storage. The same key can hold a value of each type at once,
 * and a read looks only in the map of the requested type. A failed read returns false and leaves
 * the output untouched.
 */
#pragma once

#include "kit/IZarimSettings.h"

#include <cstring>
#include <map>
#include <string>

// In-memory settings store for kit tests.
class FakeSettings final : public IZarimSettings
{
public:
    bool GetSetting(const std::string& key, unsigned int& value) const override
    {
        auto it = m_unsigned.find(key);
        if (it == m_unsigned.end())
            return false;
        value = it->second;
        return true;
    }
    bool SetSetting(const std::string& key, unsigned int value) override
    {
        m_unsigned[key] = value;
        ++m_nWrites;
        return true;
    }
    bool GetSetting(const std::string& key, float& value) const override
    {
        auto it = m_float.find(key);
        if (it == m_float.end())
            return false;
        value = it->second;
        return true;
    }
    bool SetSetting(const std::string& key, float value) override
    {
        m_float[key] = value;
        ++m_nWrites;
        return true;
    }
    bool GetSetting(const std::string& key, std::string& value) const override
    {
        auto it = m_string.find(key);
        if (it == m_string.end())
            return false;
        value = it->second;
        return true;
    }
    bool SetSetting(const std::string& key, const std::string& value) override
    {
        m_string[key] = value;
        ++m_nWrites;
        return true;
    }
    // Hands out a fresh copy made with new[], which the caller must release with delete[].
    bool GetSetting(const std::string& key, char** data, int& size) const override
    {
        auto it = m_block.find(key);
        if (it == m_block.end())
            return false;
        size = static_cast<int>(it->second.size());
        *data = new char[it->second.size()];
        std::memcpy(*data, it->second.data(), it->second.size());
        return true;
    }
    bool SetSetting(const std::string& key, const char* data, int size) override
    {
        // Built from pointer and length, so zero bytes inside the block are kept.
        m_block[key] = std::string(data, static_cast<size_t>(size));
        ++m_nWrites;
        return true;
    }
    // Removes the key from all four maps, whichever type it was stored under; an unknown key is
    // ignored.
    void RemoveSetting(const std::string& key) override
    {
        m_unsigned.erase(key);
        m_float.erase(key);
        m_string.erase(key);
        m_block.erase(key);
    }
    bool RemoveAllSettings(bool) override
    {
        m_unsigned.clear();
        m_float.clear();
        m_string.clear();
        m_block.clear();
        return true;
    }

    std::map<std::string, unsigned int> m_unsigned;
    std::map<std::string, float> m_float;
    std::map<std::string, std::string> m_string;
    std::map<std::string, std::string> m_block;
    // Counts successful SetSetting calls, including those that store the same value again;
    // removals do not count.
    int m_nWrites = 0;
};
