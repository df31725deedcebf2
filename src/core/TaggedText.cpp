/*
 * Turns values into tagged text and reads them back by plain substring search: nothing is escaped
 * and nesting is not tracked. Value writers end in AppendElement, composite ones by putting a
 * fixed wrapper around elements made by the float overload. Readers of single values let
 * FindElement locate the text between the tags, convert it and move the caller's cursor past the
 * closing tag; composite readers repeat that for each component. The cursor is the only state
 * carried from call to call, so values must be read in the order of writing: a search for a
 * missing name runs on and can match a later element.
 */
#include "core/TaggedText.h"

#include "core/Utf8Text.h"
#include "core/ZarimMacItoA.h"

#include <charconv>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <locale.h>
#include <string>

namespace {

std::string OpeningTag(const char* name)
{
    return std::string("<") + name + ">";
}

std::string ClosingTag(const char* name)
{
    return std::string("</") + name + ">";
}

// Appends <name>value</name> and a line feed; false when value holds the closing tag.
bool AppendElement(std::string& text, const char* name, const std::string& value)
{
    const std::string closing = ClosingTag(name);
    text += OpeningTag(name);
    text += value;
    text += closing;
    text += '\n';
    // Searching value and closing tag together makes sure there is a match, so the position alone
    // decides. For name "a" and the value "x", the closing tag is found at 1, the size of the
    // value, which gives true; a closing tag inside the value is found earlier and gives false,
    // after the element has been appended.
    return (value + closing).find(closing) == value.size();
}

// Wide text is written as UTF-8. Characters that are not Unicode scalar values are written as
// their low byte, as older writers wrote every character.
std::string TaggedWideText(const wchar_t* value)
{
    // A null value gives an empty text, the same as an empty one.
    std::string bytes;
    for (const wchar_t* c = value; c != nullptr && *c != 0; ++c)
        if (!AppendUtf8(bytes, static_cast<uint32_t>(*c)))
            bytes += static_cast<char>(static_cast<uint32_t>(*c) & 0xFF);
    return bytes;
}

// The text just past the first tag at or after cursor; null when there is none.
const char* SkipPast(const char* cursor, const std::string& tag)
{
    const char* found = std::strstr(cursor, tag.c_str());
    return found == nullptr ? nullptr : found + tag.size();
}

// Locates the next element of name: the start and end of its value text.
bool FindElement(const char* cursor, const char* name, const char** valueStart,
                 const char** valueEnd)
{
    if (cursor == nullptr || name == nullptr)
        return false;
    const char* start = SkipPast(cursor, OpeningTag(name));
    if (start == nullptr)
        return false;
    // The search starts behind the opening tag, so closing tags before it do not count. The first
    // one after it ends the value, even when an element of the same name is nested inside. The
    // out-pointers are set only when both tags are found.
    const char* end = std::strstr(start, ClosingTag(name).c_str());
    if (end == nullptr)
        return false;
    *valueStart = start;
    *valueEnd = end;
    return true;
}

// Reads the value text of the next element of name and moves the cursor past it.
bool ReadElement(const char** cursor, const char* name, std::string& value)
{
    const char* start = nullptr;
    const char* end = nullptr;
    if (cursor == nullptr || !FindElement(*cursor, name, &start, &end))
        return false;
    // The closing tag is three bytes longer than the name, for "</" and ">": six bytes for "ix0".
    // The cursor then stands on the line feed, which the next search skips.
    value.assign(start, end);
    *cursor = end + std::strlen(name) + 3;
    return true;
}

// Numbers are written and read in the "C" locale, whatever locale the program runs under.
locale_t CLocale()
{
    // Made once, on the first call, and kept for the life of the process. newlocale can fail and
    // give 0, which ParseDouble checks for.
    static const locale_t locale = newlocale(LC_ALL_MASK, "C", locale_t(0));
    return locale;
}

double ParseDouble(const std::string& text)
{
    // A locale with a decimal comma would make strtod stop at the point and read "0.5" as 0. Only
    // when there is no "C" locale object does the program's own locale decide.
    const locale_t locale = CLocale();
    return locale != locale_t(0) ? strtod_l(text.c_str(), nullptr, locale)
                                 : std::strtod(text.c_str(), nullptr);
}

// Value of the hexadecimal digits text[from, from + count); 0 when any of them is missing.
unsigned long ParseHex(const std::string& text, size_t from, size_t count)
{
    unsigned long value = 0;
    // Checked before from_chars gets its range, which would otherwise run past the end of a short
    // text.
    if (from + count > text.size())
        return 0;
    const char* first = text.data() + from;
    const auto result = std::from_chars(first, first + count, value, 16);
    // from_chars stops at the first character that is no hexadecimal digit and still reports
    // success, so the end pointer is compared too: "12G4" gives 0, not 0x12.
    return result.ec == std::errc() && result.ptr == first + count ? value : 0;
}

const char* const g_vectorNames[] = {"ix0", "ix1", "ix2", "ix3"};

// Writes components 0 to count - 1 as "ix0", "ix1"...
template <class TVector>
void WriteComponents(const TVector& value, int count, std::string& text)
{
    for (int i = 0; i < count; ++i)
        WriteDataString(g_vectorNames[i], value[i], text);
}

// Reads components in order; stops at the first missing one, keeping those read before it.
template <class TVector>
bool ReadComponents(const char** cursor, TVector& value, int count)
{
    // Each component read also moves the cursor, so after a failure it stands behind the last one
    // found, not where it began.
    for (int i = 0; i < count; ++i)
        if (!ReadDataString(cursor, g_vectorNames[i], value[i]))
            return false;
    return true;
}

// The order in which the colour reader asks for the channels. It must stay the order in which the
// CCacheColour writer puts them, because the cursor does not go back.
const char* const g_colourNames[] = {"red", "green", "blue", "alpha"};

// Gives "ix0" for 0 and "ix15" for 15. The tags built from these names include the ">", so a
// search for "ix1" does not stop at "ix10".
std::string IndexName(int index)
{
    char digits[16];
    return std::string("ix") + ZarimMacItoA(index, digits, 10);
}

} // namespace

void WriteNodeStart(std::string& text, const char* name)
{
    text += OpeningTag(name);
    text += '\n';
}

void WriteNodeStop(std::string& text, const char* name)
{
    text += ClosingTag(name);
    text += '\n';
}

// The result of AppendElement is dropped here and in the number writers: their texts hold no "<",
// so they cannot contain a closing tag.
void WriteDataString(const char* name, bool value, std::string& text)
{
    AppendElement(text, name, value ? "true" : "false");
}

void WriteDataString(const char* name, int value, std::string& text)
{
    AppendElement(text, name, std::to_string(value));
}

void WriteDataString(const char* name, unsigned int value, std::string& text)
{
    AppendElement(text, name, std::to_string(value));
}

void WriteDataString(const char* name, unsigned long value, std::string& text)
{
    AppendElement(text, name, std::to_string(value));
}

void WriteDataString(const char* name, float value, std::string& text)
{
    // The largest float has 39 digits before the point; with a sign, the point and eight decimals
    // that makes 49 characters, so to_chars does not run out of room and its error code is not
    // looked at.
    char digits[400];
    // to_chars ignores the locale, so the decimal sign is a point, as ParseDouble expects. Eight
    // decimals limit small values: 0.000000001 is written as "0.00000000" and reads back as 0.
    const auto result = std::to_chars(digits, digits + sizeof(digits), static_cast<double>(value),
                                      std::chars_format::fixed, 8);
    AppendElement(text, name, std::string(digits, result.ptr));
}

void WriteDataString(const char* name, const CClsid& value, std::string& text)
{
    // 32 digits, four dashes and two braces make 38 characters, 39 with the final zero.
    char digits[40];
    std::snprintf(digits, sizeof(digits), "{%08X-%04X-%04X-%02X%02X-%02X%02X%02X%02X%02X%02X}",
                  static_cast<unsigned>(value.data1), static_cast<unsigned>(value.data2),
                  static_cast<unsigned>(value.data3), value.data4[0], value.data4[1],
                  value.data4[2], value.data4[3], value.data4[4], value.data4[5], value.data4[6],
                  value.data4[7]);
    AppendElement(text, name, digits);
}

bool WriteDataString(const char* name, const char* value, std::string& text)
{
    // A null value is written as an empty element, so it reads back as an empty text.
    return AppendElement(text, name, value != nullptr ? value : "");
}

bool WriteDataString(const char* name, const wchar_t* value, std::string& text)
{
    return AppendElement(text, name, TaggedWideText(value));
}

void WriteDataString(const char* /*name*/, const Imath::V2f& value, std::string& text)
{
    // No line feed follows this wrapper tag, unlike WriteNodeStart; readers search for tags and do
    // not depend on line breaks.
    text += "<V2f>";
    WriteComponents(value, 2, text);
    text += "</V2f>\n";
}

void WriteDataString(const char* /*name*/, const Imath::V3f& value, std::string& text)
{
    text += "<V3f>";
    WriteComponents(value, 3, text);
    text += "</V3f>\n";
}

void WriteDataString(const char* /*name*/, const Imath::Color4f& value, std::string& text)
{
    text += "<Color4f>";
    WriteComponents(value, 4, text);
    text += "</Color4f>\n";
}

void WriteDataString(const char* /*name*/, const Imath::M44f& value, std::string& text)
{
    WriteNodeStart(text, "M44f");
    // Row by row: "ix6" holds value[1][2]. The reader uses the same split of the index, and both
    // must change together.
    for (int i = 0; i < 16; ++i)
        WriteDataString(IndexName(i).c_str(), value[i / 4][i % 4], text);
    WriteNodeStop(text, "M44f");
}

void WriteDataString(const char* /*name*/, const CCacheColour& value, std::string& text)
{
    text += "<cachecolour>";
    WriteDataString("red", value.r, text);
    WriteDataString("green", value.g, text);
    WriteDataString("blue", value.b, text);
    WriteDataString("alpha", value.a, text);
    text += "</cachecolour>\n";
}

// Leaves the cursor where it is, so a caller can test for a tag without consuming it; ReadToNode
// is the same search with the move.
bool FindNextDataString(const char** cursor, const char* name, const char** valueStart)
{
    if (cursor == nullptr || *cursor == nullptr || name == nullptr || valueStart == nullptr)
        return false;
    const char* start = SkipPast(*cursor, OpeningTag(name));
    if (start == nullptr)
        return false;
    *valueStart = start;
    return true;
}

bool ReadToNode(const char** cursor, const char* name)
{
    const char* start = nullptr;
    if (!FindNextDataString(cursor, name, &start))
        return false;
    *cursor = start;
    return true;
}

bool ReadToEndNode(const char** cursor, const char* name)
{
    if (cursor == nullptr || *cursor == nullptr || name == nullptr)
        return false;
    // Stops at the first closing tag of that name. When nodes of the same name are nested, that is
    // the end of the inner one.
    const char* end = SkipPast(*cursor, ClosingTag(name));
    if (end == nullptr)
        return false;
    *cursor = end;
    return true;
}

bool ReadDataString(const char** cursor, const char* name, std::string& value)
{
    return ReadElement(cursor, name, value);
}

bool ReadDataString(const char** cursor, const char* name, char* buffer, size_t size)
{
    const char* start = nullptr;
    const char* end = nullptr;
    if (cursor == nullptr || buffer == nullptr || !FindElement(*cursor, name, &start, &end))
        return false;
    const size_t length = static_cast<size_t>(end - start);
    // One byte must remain for the final zero: a buffer of 8 takes up to 7 bytes, and size 0
    // refuses every text. The buffer is still untouched at this point. The wchar_t overload cuts a
    // long text instead.
    if (length >= size)
        return false;
    std::memset(buffer, 0, size);
    std::memcpy(buffer, start, length);
    *cursor = end + std::strlen(name) + 3;
    return true;
}

bool ReadDataString(const char** cursor, const char* name, wchar_t* buffer, size_t count)
{
    const char* start = nullptr;
    const char* end = nullptr;
    if (cursor == nullptr || buffer == nullptr || count == 0 ||
        !FindElement(*cursor, name, &start, &end))
        return false;
    // Older files hold one byte a character: those are widened byte by byte, sign-extended.
    std::wstring wide;
    // The value is converted as a whole: one invalid sequence sends all its bytes through the
    // fallback, where the byte 0xE9 becomes -23 and not 233.
    if (!Utf8ToWide(start, end, wide)) {
        // Drops anything the failed conversion may have left, so that no character appears twice.
        wide.clear();
        for (const char* c = start; c != end; ++c)
            wide += static_cast<wchar_t>(static_cast<signed char>(*c));
    }
    size_t i = 0;
    // Stops one short of count, so the loop below writes at least one zero: with count 4, "hello"
    // becomes "hel" and a zero, and the result is still true.
    for (; i < wide.size() && i + 1 < count; ++i)
        buffer[i] = wide[i];
    for (; i < count; ++i)
        buffer[i] = 0;
    *cursor = end + std::strlen(name) + 3;
    return true;
}

bool ReadDataString(const char** cursor, const char* name, bool& value)
{
    std::string text;
    if (!ReadElement(cursor, name, text))
        return false;
    // The match is exact: "True" or a text with a space around it is refused and leaves value as
    // it was.
    if (text == "true" || text == "1") {
        value = true;
        return true;
    }
    if (text == "false" || text == "0") {
        value = false;
        return true;
    }
    return false;
}

bool ReadDataString(const char** cursor, const char* name, int& value)
{
    std::string text;
    if (!ReadElement(cursor, name, text))
        return false;
    // strtol takes the leading number and ignores what follows, so "12px" reads as 12.
    value = static_cast<int>(std::strtol(text.c_str(), nullptr, 10));
    return true;
}

bool ReadDataString(const char** cursor, const char* name, unsigned int& value)
{
    std::string text;
    if (!ReadElement(cursor, name, text))
        return false;
    value = static_cast<unsigned int>(std::strtoul(text.c_str(), nullptr, 10));
    return true;
}

bool ReadDataString(const char** cursor, const char* name, unsigned long& value)
{
    std::string text;
    if (!ReadElement(cursor, name, text))
        return false;
    value = std::strtoul(text.c_str(), nullptr, 10);
    return true;
}

bool ReadDataString(const char** cursor, const char* name, float& value)
{
    std::string text;
    if (!ReadElement(cursor, name, text))
        return false;
    value = static_cast<float>(ParseDouble(text));
    return true;
}

bool ReadDataString(const char** cursor, const char* name, CClsid& value)
{
    std::string text;
    if (!ReadElement(cursor, name, text))
        return false;
    // Positions follow the written form: the brace is at 0 and the dashes at 9, 14, 19 and 24.
    // These characters are skipped without being checked, and each group is parsed on its own, so
    // a bad one does not spoil the others.
    value.data1 = static_cast<uint32_t>(ParseHex(text, 1, 8));
    value.data2 = static_cast<uint16_t>(ParseHex(text, 10, 4));
    value.data3 = static_cast<uint16_t>(ParseHex(text, 15, 4));
    // Two bytes in one number, the high one first: "8A3F" gives 0x8A and then 0x3F.
    const unsigned long bytes89 = ParseHex(text, 20, 4);
    value.data4[0] = static_cast<uint8_t>(bytes89 >> 8);
    value.data4[1] = static_cast<uint8_t>(bytes89);
    const unsigned long bytes10to15 = ParseHex(text, 25, 12);
    // The first byte sits highest: i = 0 shifts by 40 bits and i = 5 by none, so "0123456789AB"
    // gives 0x01 first and 0xAB last.
    for (int i = 0; i < 6; ++i)
        value.data4[2 + i] = static_cast<uint8_t>(bytes10to15 >> (8 * (5 - i)));
    return true;
}

bool ReadDataString(const char** cursor, const char* /*name*/, Imath::V2f& value)
{
    return ReadComponents(cursor, value, 2);
}

bool ReadDataString(const char** cursor, const char* /*name*/, Imath::V3f& value)
{
    return ReadComponents(cursor, value, 3);
}

bool ReadDataString(const char** cursor, const char* /*name*/, Imath::Color4f& value)
{
    return ReadComponents(cursor, value, 4);
}

bool ReadDataString(const char** cursor, const char* /*name*/, Imath::M44f& value)
{
    // Elements read before a missing one stay in value, as in ReadComponents, which cannot serve
    // here because a matrix needs two indices.
    for (int i = 0; i < 16; ++i)
        if (!ReadDataString(cursor, IndexName(i).c_str(), value[i / 4][i % 4]))
            return false;
    return true;
}

bool ReadDataString(const char** cursor, const char* /*name*/, CCacheColour& value)
{
    // Collected here first, so that a missing channel leaves value untouched; the cursor has by
    // then moved past the channels that were found.
    float channels[4];
    for (int i = 0; i < 4; ++i)
        if (!ReadDataString(cursor, g_colourNames[i], channels[i]))
            return false;
    value = {channels[0], channels[1], channels[2], channels[3]};
    return true;
}
