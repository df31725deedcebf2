/*
 * Reads a preset file into tags, a version and a record text that is kept unparsed. LoadFromFile
 * fetches the text within a size limit and hands it to ParsePresetText, which also derives the key
 * and folder from the path. Each new preset draws its id from one shared counter.
 */
#include "scene/project/CPreset.h"

#include "core/TaggedText.h"
#include "core/UserFile.h"
#include "core/UserFileText.h"

#include <filesystem>
#include <iostream>
#include <system_error>

uint32_t CPreset::sm_nPresetCounter = 1;

namespace {

// Record version of a preset whose tags give none.
constexpr uint32_t g_nDefaultPresetVersion = 22;
constexpr uint32_t g_nLargestPresetId = 0xFFFFFF;
// A preset is one light record of a few kilobytes; anything far larger is not one.
constexpr unsigned long long g_nLargestPresetBytes = 16ull << 20;

} // namespace

CPreset::CPreset() : m_nId(TakeId()), m_nVersion(g_nDefaultPresetVersion)
{
}

uint32_t CPreset::TakeId()
{
    const uint32_t id = sm_nPresetCounter++;
    // Ids run from 1 to 0xFFFFFF and then start again at 1, so 0 is not given out by the wrap.
    if (sm_nPresetCounter > g_nLargestPresetId)
        sm_nPresetCounter = 1;
    return id;
}

uint32_t CPreset::AssignNewUniqueId()
{
    m_nId = TakeId();
    return m_nId + 1;
}

bool CPreset::LoadFromFile(const char* path)
{
    if (path == nullptr)
        return false;
    std::string refused;
    CUserFile file;
    std::string text;
    if (file.Open(path, g_nLargestPresetBytes, refused) != eUserFile::Usable ||
        !ReadUserFileText(file, text, refused)) {
        std::cerr << "Preset not loaded: " << refused << std::endl;
        return false;
    }
    return ParsePresetText(text, path);
}

bool CPreset::ParsePresetText(const std::string& text, const std::string& path)
{
    const char* cursor = text.c_str();
    std::string tags;
    if (!ReadDataString(&cursor, "tags", tags))
        return false;

    const char* inner = tags.c_str();
    std::string tag;
    // Each call moves inner past the tag it read, which ends the loop.
    while (ReadDataString(&inner, "tag", tag))
        m_vecTags.push_back(tag);
    int version = 0;
    if (ReadDataString(&inner, "version", version)) {
        if (version < 0)
            return false;
        m_nVersion = static_cast<uint32_t>(version);
    }

    // The cursor now stands behind the "tags" element, so the rest of the file is the record.
    m_strData.assign(cursor);

    const size_t separator = path.find_last_of('/');
    m_strKey = separator == std::string::npos ? path : path.substr(separator + 1);
    // Cuts at the last dot only: "sets/sky.soft.xml" gives the key "sky.soft".
    const size_t dot = m_strKey.find_last_of('.');
    if (dot != std::string::npos)
        m_strKey.erase(dot);

    std::error_code error;
    // With an error code this reports failure instead of throwing, and the folder is then left
    // empty.
    const std::filesystem::path absolute = std::filesystem::absolute(path, error);
    m_strFolder = error ? std::string() : absolute.parent_path().string();
    return true;
}
