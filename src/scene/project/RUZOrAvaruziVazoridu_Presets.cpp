// The loaded light presets of the project and their search by tag.

#include "scene/project/RUZOrAvaruziVazoridu.h"

#include "core/TaggedText.h"
#include "scene/lightnode/CLNSuperLight.h"
#include "scene/project/CSuperLightNodePreset.h"

#include <QByteArray>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <memory>

// The built-in presets live in a static library: their resources are registered explicitly.
static void RegisterPresetResources()
{
    // A function-local static runs its initialiser on the first call only, and concurrent first
    // calls wait for it, so later calls cost no more than a check.
    static const bool registered = [] {
        // Qt does not allow this macro inside a namespace, which is why the function stands
        // outside the unnamed one below.
        Q_INIT_RESOURCE(presets);
        return true;
    }();
    (void)registered;
}

namespace {

// Bytes compare unsigned, so that names outside ASCII sort after it on every platform.
unsigned char Folded(char c)
{
    // The inner cast matters: std::tolower is undefined for negative values other than EOF, which
    // a signed char can hold.
    return static_cast<unsigned char>(std::tolower(static_cast<unsigned char>(c)));
}

bool LessNoCase(const std::string& a, const std::string& b)
{
    // A name that is a prefix of another sorts first, as "Sun" before "sunset". Names differing
    // only in case are equivalent here, not ordered.
    return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(),
                                        [](char x, char y) { return Folded(x) < Folded(y); });
}

bool EqualNoCase(const std::string& a, const std::string& b)
{
    // The form with both end iterators returns false for texts of different length instead of
    // reading past the shorter one.
    return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                      [](char x, char y) { return Folded(x) == Folded(y); });
}

// Whole-text match of a pattern with "*" (any run) and "?" (any one character), without regard
// to case.
bool WildcardMatch(const std::string& pattern, const std::string& text)
{
    size_t p = 0, t = 0;
    // star is the position of the last "*" seen, and resume is the text index where the run it
    // covers currently ends.
    size_t star = std::string::npos, resume = 0;
    while (t < text.size()) {
        if (p < pattern.size() && (pattern[p] == '?' || Folded(pattern[p]) == Folded(text[t]))) {
            ++p;
            ++t;
        } else if (p < pattern.size() && pattern[p] == '*') {
            star = p++;
            resume = t;
        } else if (star != std::string::npos) {
            // On a mismatch the last "*" swallows one more character and matching restarts behind
            // it. With "a*b" and "acab", the star first covers nothing, then "c", then "ca", after
            // which "b" matches and the text is used up.
            p = star + 1;
            t = ++resume;
        } else {
            return false;
        }
    }
    // Stars left over when the text ends match an empty run; any other leftover pattern character
    // makes the match fail.
    while (p < pattern.size() && pattern[p] == '*')
        ++p;
    return p == pattern.size();
}

} // namespace

bool RUZOrAvaruziVazoridu::PopulatePresets(std::vector<std::string>& paths)
{
    bool all = true;
    for (const std::string& path : paths) {
        auto preset = std::make_unique<CSuperLightNodePreset>(*this);
        // A file that fails to load is dropped and only turns the result to false; the remaining
        // paths are still tried, and presets already added stay.
        if (!preset->LoadFromFile(path.c_str())) {
            all = false;
            continue;
        }
        preset->Initialise();
        // The list holds raw pointers that it owns; DeletePresets frees them.
        m_vecPresets.push_back(preset.release());
    }
    return all;
}

std::unique_ptr<CLightNodeBase> RUZOrAvaruziVazoridu::CreateHoldingNodeFromPreset(const char* path)
{
    return CreateHoldingSuperLight(path);
}

std::unique_ptr<CLNSuperLight> RUZOrAvaruziVazoridu::CreateHoldingSuperLight(const char* path)
{
    if (path == nullptr)
        return nullptr;
    // Must come before the open, since the ":/res" paths of built-in presets resolve only once
    // their resources are registered.
    RegisterPresetResources();
    const QString name = QString::fromLatin1(path);
    QFile file(name);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return nullptr;
    const QByteArray bytes = file.readAll();
    const std::string text(bytes.constData(), static_cast<size_t>(bytes.size()));
    const std::string folder = QFileInfo(name).absolutePath().toLatin1().toStdString();

    const char* cursor = text.c_str();
    unsigned version = sm_nCurrentVersion;
    static const char versionTag[] = "<version>";
    // The tag is optional: text that doesn't start with it is read as the current version, but a
    // tag that is present and can't be read fails the call.
    if (std::strncmp(cursor, versionTag, sizeof(versionTag) - 1) == 0 &&
        !ReadDataString(&cursor, "version", version))
        return nullptr;
    CLightNodeBase* node = nullptr;
    if (!ImportNewNodeFromStream(&cursor, &node, folder, &version))
        return nullptr;
    std::unique_ptr<CLNSuperLight> light(static_cast<CLNSuperLight*>(node));
    // The light belongs to no project yet. LoadPrev5Background gives it a real id before adding
    // it.
    light->m_nNodeId = 0xFFFFFFFFu;
    return light;
}

CPreset* RUZOrAvaruziVazoridu::LocatePreset(const std::string& key)
{
    // The key is compared with case, and the first loaded preset wins if two share a key. The
    // pointer stays owned by the list.
    for (CPreset* preset : m_vecPresets) {
        if (preset->m_strKey == key)
            return preset;
    }
    return nullptr;
}

std::vector<std::string> RUZOrAvaruziVazoridu::GetPresetTags(const std::string& key)
{
    const CPreset* preset = LocatePreset(key);
    return preset ? preset->m_vecTags : std::vector<std::string>();
}

std::vector<std::string> RUZOrAvaruziVazoridu::SearchForPresetsWithTag(const std::string& text)
{
    std::vector<std::string> words;
    size_t start = 0;
    // For "sun  soft" the two spaces yield an empty piece at 4, which is skipped, leaving "sun"
    // and "soft". The last end is the text size, so start becomes size + 1 and the loop stops.
    while (start <= text.size()) {
        const size_t end = std::min(text.find(' ', start), text.size());
        if (end > start)
            words.push_back(text.substr(start, end - start));
        start = end + 1;
    }

    std::vector<std::string> keys;
    // One word "All", in exactly this case, overrides the other words.
    if (std::find(words.begin(), words.end(), "All") != words.end()) {
        for (const CPreset* preset : m_vecPresets)
            keys.push_back(preset->m_strKey);
        return keys;
    }
    // A preset needs to match just one word. Results are ordered by word first and by load order
    // second, and the key check stops a preset matched by several words or tags from being listed
    // again.
    for (const std::string& word : words) {
        for (const CPreset* preset : m_vecPresets) {
            for (const std::string& tag : preset->m_vecTags) {
                if (WildcardMatch(word, tag) &&
                    std::find(keys.begin(), keys.end(), preset->m_strKey) == keys.end())
                    keys.push_back(preset->m_strKey);
            }
        }
    }
    return keys;
}

std::vector<std::string> RUZOrAvaruziVazoridu::GetPresetsWithTag(const std::string& tag)
{
    std::vector<std::string> keys;
    for (const CPreset* preset : m_vecPresets) {
        const auto& tags = preset->m_vecTags;
        // Unlike the search above, the tag is taken whole, with no wildcards or splitting at
        // spaces.
        if (tag == "All" || std::any_of(tags.begin(), tags.end(), [&tag](const std::string& t) {
                return EqualNoCase(t, tag);
            }))
            keys.push_back(preset->m_strKey);
    }
    return keys;
}

std::vector<std::string> RUZOrAvaruziVazoridu::GetUniquePresetsTagList()
{
    std::vector<std::string> tags{"All"};
    for (const CPreset* preset : m_vecPresets) {
        for (const std::string& tag : preset->m_vecTags) {
            if (std::find(tags.begin(), tags.end(), tag) == tags.end())
                tags.push_back(tag);
        }
    }
    // Duplicates were removed with case, so "Sun" and "sun" can both be present; the stable sort
    // keeps them in the order they were found. "All" is sorted in with the rest.
    std::stable_sort(tags.begin(), tags.end(), LessNoCase);
    return tags;
}

void RUZOrAvaruziVazoridu::DeletePresets()
{
    for (CPreset* preset : m_vecPresets)
        delete preset;
    // Pointers obtained earlier from LocatePreset are dangling from here on.
    m_vecPresets.clear();
}
