/*
 * Counts, cuts and converts UTF-8 text. Counting and cutting step from one character's start to
 * the next through NextCharacter and do not check that the bytes are well formed. The encoders all
 * end in AppendUtf8, while the decoder, Utf8ToWide, is strict and stops at the first malformed
 * sequence.
 */
#include "core/Utf8Text.h"

namespace
{
bool Continues(char byte)
{
    // 0xA9 & 0xC0 is 0x80, so it continues a character; the lead byte 0xC3 gives 0xC0 and does
    // not.
    return (static_cast<unsigned char>(byte) & 0xC0u) == 0x80u;
}

// The byte where the character after the one starting at start begins.
size_t NextCharacter(const std::string& text, size_t start)
{
    // The first byte is passed without a look, so the callers' loops advance even from a stray
    // continuation byte.
    size_t next = start + 1;
    while (next < text.size() && Continues(text[next]))
        ++next;
    return next;
}

constexpr uint32_t kReplacementCharacter = 0xFFFD;

void AppendUtf8OrReplacement(std::string& text, uint32_t code)
{
    // The second call cannot fail, as U+FFFD is itself a scalar value.
    if (!AppendUtf8(text, code))
        AppendUtf8(text, kReplacementCharacter);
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
        // With "a" and a two-byte character and maxBytes 2, next is 1, then 3, which is over the
        // limit, so just "a" is kept.
        const size_t next = NextCharacter(text, end);
        if (next > maxBytes)
            break;
        end = next;
    }
    return text.substr(0, end);
}

bool AppendUtf8(std::string& text, uint32_t code)
{
    if (code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
        return false;
    if (code < 0x80) {
        text += static_cast<char>(code);
    } else if (code < 0x800) {
        // U+00E9 gives 0xC0 | 3 and 0x80 | 0x29, the bytes C3 A9.
        text += static_cast<char>(0xC0 | (code >> 6));
        text += static_cast<char>(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
        text += static_cast<char>(0xE0 | (code >> 12));
        text += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        text += static_cast<char>(0x80 | (code & 0x3F));
    } else {
        text += static_cast<char>(0xF0 | (code >> 18));
        text += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
        text += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        text += static_cast<char>(0x80 | (code & 0x3F));
    }
    return true;
}

std::string Utf32ToUtf8(const uint32_t* characters, size_t count)
{
    std::string text;
    for (size_t i = 0; characters != nullptr && i < count; ++i)
        AppendUtf8OrReplacement(text, characters[i]);
    return text;
}

std::string WideToUtf8(const wchar_t* text)
{
    std::string bytes;
    for (const wchar_t* c = text; c != nullptr && *c != 0; ++c)
        AppendUtf8OrReplacement(bytes, static_cast<uint32_t>(*c));
    return bytes;
}

// On failure wide keeps the characters decoded before the bad sequence.
bool Utf8ToWide(const char* start, const char* end, std::wstring& wide)
{
    wide.clear();
    const auto* at = reinterpret_cast<const unsigned char*>(start);
    const auto* stop = reinterpret_cast<const unsigned char*>(end);
    while (at != stop) {
        const unsigned char lead = *at++;
        int more = 0;
        uint32_t code = lead;
        uint32_t least = 0;
        if (lead >= 0xF0 && lead <= 0xF4) {
            more = 3;
            code = lead & 0x07;
            least = 0x10000;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            more = 2;
            code = lead & 0x0F;
            least = 0x800;
        } else if (lead >= 0xC2 && lead <= 0xDF) {
            // Leads 0xC0 and 0xC1 could only encode values below 0x80, so they fall through to the
            // refusal with the stray continuation bytes.
            more = 1;
            code = lead & 0x1F;
            least = 0x80;
        } else if (lead >= 0x80) {
            return false;
        }
        for (; more > 0; --more) {
            if (at == stop || (*at & 0xC0) != 0x80)
                return false;
            code = (code << 6) | (*at++ & 0x3F);
        }
        // least refuses overlong forms: E0 80 80 decodes to 0, below the 0x800 that three bytes
        // must reach.
        if (code < least || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
            return false;
        wide += static_cast<wchar_t>(code);
    }
    return true;
}

