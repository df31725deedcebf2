#include "scene/shading/RecordReading.h"

#include <cstring>
#include <string>

namespace {

// Longest tag name the writers use, with room to spare.
constexpr size_t g_nLongestTagName = 128;

// Reads the name of the tag at p ("<name>" or "</name>"), moving p past it.
bool ReadTag(const char*& p, bool closing, std::string& name)
{
    if (*p != '<')
        return false;
    const char* q = p + 1;
    if ((*q == '/') != closing)
        return false;
    if (closing)
        ++q;
    const char* first = q;
    while (*q != '>' && *q != '<' && *q != '/' && *q != '\n' && *q != '\0')
        ++q;
    if (*q != '>' || q == first || static_cast<size_t>(q - first) > g_nLongestTagName)
        return false;
    name.assign(first, q);
    p = q + 1;
    return true;
}

const char* SkipLineFeeds(const char* p)
{
    while (*p == '\n')
        ++p;
    return p;
}

bool IsTextKey(const std::string& name, const std::vector<const char*>& textKeys)
{
    for (const char* key : textKeys) {
        if (name == key)
            return true;
    }
    return false;
}

} // namespace

const char* FindStructureEnd(const char* start, const std::vector<const char*>& textKeys,
                             const char* enclosing)
{
    if (start == nullptr)
        return nullptr;
    std::vector<std::string> open;
    if (enclosing != nullptr)
        open.emplace_back(enclosing);
    std::string name;
    const char* p = start;
    bool closing = enclosing != nullptr;
    for (;;) {
        if (closing) {
            // Close the groups that end here.
            if (open.empty())
                return p;
            p = SkipLineFeeds(p);
            const char* tag = p;
            std::string closed;
            if (ReadTag(tag, true, closed)) {
                if (closed != open.back() && closed != "list")
                    return nullptr;
                open.pop_back();
                p = tag;
                continue;
            }
            closing = false; // the next child
        }
        if (!ReadTag(p, false, name))
            return nullptr;
        const char* content = SkipLineFeeds(p);
        if (!IsTextKey(name, textKeys) && content[0] == '<' && content[1] != '/') {
            // A group: its children follow.
            open.push_back(name);
            p = content;
            continue;
        }
        // An element: its value runs to the first closing tag of its own name.
        const std::string closingTag = "</" + name + ">";
        const char* end = std::strstr(p, closingTag.c_str());
        if (end == nullptr)
            return nullptr;
        p = end + closingTag.size();
        closing = true;
    }
}
