#pragma once

#include <cstddef>
#include <cstdint>

// Slicing tables of CRC-32 (reflected polynomial 0xEDB88320); table 0 is the byte-wise table.
extern "C" const uint32_t Crc32Lookup[16][256];

// CRC-32 as zlib computes it. previous is 0 for a fresh checksum or an earlier result to
// continue it. Every variant gives the same result for the same bytes.
class CRC
{
public:
    static uint32_t crc32_fast(const void* data, size_t length, uint32_t previous = 0);
    static uint32_t crc32_bitwise(const void* data, size_t length, uint32_t previous = 0);
    static uint32_t crc32_halfbyte(const void* data, size_t length, uint32_t previous = 0);
    static uint32_t crc32_1byte(const void* data, size_t length, uint32_t previous = 0);
    static uint32_t crc32_4bytes(const void* data, size_t length, uint32_t previous = 0);
    static uint32_t crc32_8bytes(const void* data, size_t length, uint32_t previous = 0);
    static uint32_t crc32_4x8bytes(const void* data, size_t length, uint32_t previous = 0);
    static uint32_t crc32_16bytes(const void* data, size_t length, uint32_t previous = 0);
    static uint32_t crc32_16bytes_prefetch(const void* data, size_t length, uint32_t previous = 0,
                                           size_t prefetchAhead = 256);
};
