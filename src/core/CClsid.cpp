/*
 * Prints a class identifier as fixed-width text, padding each group with leading zeros.
 */
#include "core/CClsid.h"

#include <cstdio>

std::string CClsid::ToString() const
{
    // Room for the 36 characters and the terminating null.
    char text[40];
    std::snprintf(text, sizeof(text), "%08x-%04x-%04x-%02x%02x-%02x%02x%02x%02x%02x%02x",
                  static_cast<unsigned>(data1), static_cast<unsigned>(data2),
                  static_cast<unsigned>(data3), data4[0], data4[1], data4[2], data4[3], data4[4],
                  data4[5], data4[6], data4[7]);
    return text;
}
