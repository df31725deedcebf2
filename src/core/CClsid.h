#pragma once

#include <cstdint>
#include <string>

// A 16-byte class identifier: one 32-bit group, two 16-bit groups and eight single bytes.
struct CClsid
{
    uint32_t data1;
    uint16_t data2;
    uint16_t data3;
    uint8_t data4[8];

    // Lower-case hexadecimal without braces, grouped 8-4-4-4-12 (36 characters).
    std::string ToString() const;
};
