#pragma once

#include "core/TaggedText.h"

#include <cmath>

// Helpers of the record readers. Optional elements need care: a forward search would otherwise
// take a missing element from a later record.

// Reads a float that must be present and finite; value is kept on failure.
inline bool ReadFiniteFloat(const char** cursor, const char* name, float& value)
{
    float read = 0.0f;
    if (!ReadDataString(cursor, name, read) || !std::isfinite(read))
        return false;
    value = read;
    return true;
}

// Where the record that the cursor is in ends (just after its closing tag), or null when its
// closing tag is missing.
inline const char* FindRecordEnd(const char* const* cursor, const char* recordName)
{
    const char* end = *cursor;
    return ReadToEndNode(&end, recordName) ? end : nullptr;
}

// Reads an element only when its opening tag starts before limit (null: anywhere ahead).
template <class T>
bool ReadDataStringBefore(const char** cursor, const char* name, T& value, const char* limit)
{
    const char* start = nullptr;
    if (!FindNextDataString(cursor, name, &start) || (limit && start >= limit))
        return false;
    return ReadDataString(cursor, name, value);
}
