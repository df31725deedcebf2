#pragma once

#include <cstdint>
#include <string>
#include <vector>

class IRenderManager;
class IRenderRequester;

// One stored item that the presets panel lists: a file of tags followed by a record. Presets are
// only ever read.
class CPreset
{
public:
    CPreset();
    virtual ~CPreset() = default;
    CPreset(const CPreset&) = delete;
    CPreset& operator=(const CPreset&) = delete;

    // Reads the whole file and parses it (ParsePresetText); false when it is not a readable
    // regular file of at most 16 MiB (said on the standard error stream), does not open or has
    // no "tags" element.
    virtual bool LoadFromFile(const char* path);
    virtual bool RequestNew8BitThumbnail(IRenderManager& manager, IRenderRequester& requester,
                                         unsigned width, unsigned height) = 0;
    virtual void Initialise() = 0;

    // Takes the tags, the record version and the record text from the text of a preset file at
    // path, and the key and folder from path. Tags read before are kept.
    bool ParsePresetText(const std::string& text, const std::string& path);

    // Takes a new id for this preset; returns the taken id plus one.
    uint32_t AssignNewUniqueId();

    static uint32_t sm_nPresetCounter;

    uint32_t m_nId;
    uint32_t m_nVersion;
    std::string m_strType;
    std::string m_strData;
    std::string m_strKey;
    std::string m_strDisplayName;
    std::string m_strName;
    std::string m_strDescription;
    std::string m_strFolder;
    std::vector<std::string> m_vecTags;

private:
    static uint32_t TakeId();
};
