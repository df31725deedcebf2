#pragma once

// Tagged text: every value is written as <name>value</name> and a line feed; a node is an
// opening line <name> and a closing line </name>. Readers search forward from a cursor for the
// opening tag of a name, so elements are read in the order in which they were written.

#include "core/CCacheColour.h"
#include "core/CClsid.h"

#include <Imath/ImathColor.h>
#include <Imath/ImathMatrix.h>
#include <Imath/ImathVec.h>

#include <cstddef>
#include <list>
#include <string>
#include <utility>

// Writers append to text.
void WriteNodeStart(std::string& text, const char* name);
void WriteNodeStop(std::string& text, const char* name);

void WriteDataString(const char* name, bool value, std::string& text);
void WriteDataString(const char* name, int value, std::string& text);
void WriteDataString(const char* name, unsigned int value, std::string& text);
void WriteDataString(const char* name, unsigned long value, std::string& text);
// Fixed notation with eight decimals, never an exponent.
void WriteDataString(const char* name, float value, std::string& text);
// "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}" in upper case.
void WriteDataString(const char* name, const CClsid& value, std::string& text);

// Text is copied byte for byte (wide text as UTF-8). Returns false
// when the value holds the element's own closing tag: the element is still written, but it
// would read back as something else.
bool WriteDataString(const char* name, const char* value, std::string& text);
bool WriteDataString(const char* name, const wchar_t* value, std::string& text);

// Composite blocks carry the fixed tag of their type ("V2f", "V3f", "Color4f", "M44f",
// "cachecolour"); name is not written.
void WriteDataString(const char* name, const Imath::V2f& value, std::string& text);
void WriteDataString(const char* name, const Imath::V3f& value, std::string& text);
void WriteDataString(const char* name, const Imath::Color4f& value, std::string& text);
void WriteDataString(const char* name, const Imath::M44f& value, std::string& text);
void WriteDataString(const char* name, const CCacheColour& value, std::string& text);

// Cursor operations. The cursor points into a zero-terminated text and only moves forward.
// A null cursor or out-pointer gives false.

// Finds the next opening tag of name; valueStart receives the byte after it.
bool FindNextDataString(const char** cursor, const char* name, const char** valueStart);
// Moves the cursor past the next opening tag of name.
bool ReadToNode(const char** cursor, const char* name);
// Moves the cursor past the next closing tag of name.
bool ReadToEndNode(const char** cursor, const char* name);

// Readers: find the next element of name, convert its text and move the cursor past it. On
// failure the cursor and the value are unchanged, except for bool (see below).
bool ReadDataString(const char** cursor, const char* name, std::string& value);
// Accepts a text shorter than size; the buffer is zero-filled behind it.
bool ReadDataString(const char** cursor, const char* name, char* buffer, size_t size);
// Widens each byte as a signed 8-bit value; a text of count characters or more is cut to
// count - 1, so the buffer always ends in a zero. count 0 gives false.
bool ReadDataString(const char** cursor, const char* name, wchar_t* buffer, size_t count);
// "true"/"1" and "false"/"0"; any other text gives false, but the cursor moves past it.
bool ReadDataString(const char** cursor, const char* name, bool& value);
// Numbers are not validated: a text that is no number reads as 0.
bool ReadDataString(const char** cursor, const char* name, int& value);
bool ReadDataString(const char** cursor, const char* name, unsigned int& value);
bool ReadDataString(const char** cursor, const char* name, unsigned long& value);
bool ReadDataString(const char** cursor, const char* name, float& value);
// Groups that fail to parse are zero.
bool ReadDataString(const char** cursor, const char* name, CClsid& value);

// Components "ix0", "ix1"... are read in order, ignoring name and the wrapper tags; a missing
// component ends the read, keeping those read before it.
bool ReadDataString(const char** cursor, const char* name, Imath::V2f& value);
bool ReadDataString(const char** cursor, const char* name, Imath::V3f& value);
bool ReadDataString(const char** cursor, const char* name, Imath::Color4f& value);
bool ReadDataString(const char** cursor, const char* name, Imath::M44f& value);
// "red", "green", "blue", "alpha"; any missing channel leaves the colour unchanged.
bool ReadDataString(const char** cursor, const char* name, CCacheColour& value);

// A list of (enum, float) pairs: a node under name with "count", then one node "pair" per entry
// holding "a" (the enum's number) and "b", closed by the closing line of "list".
template <class TEnum, class TValue>
void WriteDataString(const char* name, const std::list<std::pair<TEnum, TValue>>& value,
                     std::string& text)
{
    WriteNodeStart(text, name);
    WriteDataString("count", static_cast<unsigned int>(value.size()), text);
    for (const auto& entry : value) {
        WriteNodeStart(text, "pair");
        WriteDataString("a", static_cast<unsigned int>(entry.first), text);
        WriteDataString("b", static_cast<float>(entry.second), text);
        WriteNodeStop(text, "pair");
    }
    WriteNodeStop(text, "list");
}

// Appends the pairs to value (not cleared first). Needs the opening tag of name ahead and a
// "count"; a pair that fails to read ends with false, keeping the pairs read before it.
template <class TEnum, class TValue>
bool ReadDataString(const char** cursor, const char* name,
                    std::list<std::pair<TEnum, TValue>>& value)
{
    const char* start = nullptr;
    unsigned int count = 0;
    if (!FindNextDataString(cursor, name, &start) || !ReadDataString(cursor, "count", count))
        return false;
    for (unsigned int i = 0; i < count; ++i) {
        unsigned int kind = 0;
        float number = 0.0f;
        if (!ReadDataString(cursor, "a", kind) || !ReadDataString(cursor, "b", number))
            return false;
        value.emplace_back(static_cast<TEnum>(kind), static_cast<TValue>(number));
    }
    return true;
}
