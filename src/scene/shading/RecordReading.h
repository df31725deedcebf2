#pragma once

#include "core/TaggedText.h"

#include <cmath>
#include <vector>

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

// Reads a vector or colour whose components must all be present and finite; value is kept on
// failure.
template <class TVector>
bool ReadFiniteVector(const char** cursor, const char* name, TVector& value)
{
    TVector read = value;
    if (!ReadDataString(cursor, name, read))
        return false;
    for (unsigned i = 0; i < TVector::dimensions(); ++i)
        if (!std::isfinite(read[i]))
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

// Where the element or group whose opening tag is at start ends (just after its closing tag),
// read from the structure the writers produce: a group holds elements and groups and closes with
// its own tag (a list closes with "</list>"); an element named in textKeys holds text, which may
// contain any tag but its own closing one. With enclosing given, start lies inside a group of that
// name (after its opening tag) and the end is that group's. Null when the text is not such a
// structure.
const char* FindStructureEnd(const char* start, const std::vector<const char*>& textKeys,
                             const char* enclosing = nullptr);

// Reads an element only when its opening tag starts before limit (null: anywhere ahead).
template <class T>
bool ReadDataStringBefore(const char** cursor, const char* name, T& value, const char* limit)
{
    const char* start = nullptr;
    if (!FindNextDataString(cursor, name, &start) || (limit && start >= limit))
        return false;
    return ReadDataString(cursor, name, value);
}
