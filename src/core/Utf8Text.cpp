#include "core/Utf8Text.h"

namespace
{
bool Continues(char byte)
{
    return (static_cast<unsigned char>(byte) & 0xC0u) == 0x80u;
}

// The byte where the character after the one starting at start begins.
size_t NextCharacter(const std::string& text, size_t start)
{
    size_t next = start + 1;
    while (next < text.size() && Continues(text[next]))
        ++next;
    return next;
}
} // namespace

size_t Utf8CharacterCount(const std::string& text)
{
    size_t count = 0;
    for (size_t at = 0; at < text.size(); at = NextCharacter(text, at))
        ++count;
    return count;
}

std::string Utf8FirstCharacters(const std::string& text, size_t count)
{
    size_t end = 0;
    for (; end < text.size() && count > 0; --count)
        end = NextCharacter(text, end);
    return text.substr(0, end);
}

std::string Utf8Prefix(const std::string& text, size_t maxBytes)
{
    size_t end = 0;
    while (end < text.size()) {
        const size_t next = NextCharacter(text, end);
        if (next > maxBytes)
            break;
        end = next;
    }
    return text.substr(0, end);
}
