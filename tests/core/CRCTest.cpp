/*
 * Checks the CRC-32 variants against zlib, over whole buffers, unaligned starts and split input.
 * All variants share one signature and sit in one table, so a new one is tested by adding a row
 * there.
 */
#include "core/CRC.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <random>
#include <vector>

namespace {

using CrcFunction = uint32_t (*)(const void*, size_t, uint32_t);

// Fixes the extra prefetch argument so that this variant fits the common signature.
uint32_t prefetch64(const void* data, size_t length, uint32_t previous)
{
    return CRC::crc32_16bytes_prefetch(data, length, previous, 64);
}

const struct { const char* name; CrcFunction fn; } g_variants[] = {
    {"fast", CRC::crc32_fast},         {"bitwise", CRC::crc32_bitwise},
    {"halfbyte", CRC::crc32_halfbyte}, {"1byte", CRC::crc32_1byte},
    {"4bytes", CRC::crc32_4bytes},     {"8bytes", CRC::crc32_8bytes},
    {"4x8bytes", CRC::crc32_4x8bytes}, {"16bytes", CRC::crc32_16bytes},
    {"16bytes_prefetch", prefetch64},
};

uint32_t zlibCrc(const std::vector<uint8_t>& bytes, size_t from, size_t to, uint32_t previous)
{
    return static_cast<uint32_t>(crc32(previous, bytes.data() + from, static_cast<uInt>(to - from)));
}

} // namespace

TEST(CRC, TablesFollowTheSlicingRule)
{
    EXPECT_EQ(Crc32Lookup[0][1], 0x77073096u);
    // Entry 128 has only its top bit set, which reaches the low end at the last of eight shifts,
    // so the entry is the reflected polynomial itself.
    EXPECT_EQ(Crc32Lookup[0][128], 0xEDB88320u);
    // Each table advances the previous one by one zero byte.
    for (int k = 1; k < 16; ++k)
        for (int n = 0; n < 256; ++n)
            ASSERT_EQ(Crc32Lookup[k][n],
                      (Crc32Lookup[k - 1][n] >> 8) ^ Crc32Lookup[0][Crc32Lookup[k - 1][n] & 0xFF]);
}

TEST(CRC, EveryVariantMatchesZlibAndContinues)
{
    std::mt19937 random(1234);
    std::vector<uint8_t> bytes(4099);
    for (auto& b : bytes)
        b = static_cast<uint8_t>(random());
    // Lengths on and around multiples of 4, 8, 16 and 64 exercise both the block loops and the
    // leftover bytes.
    const size_t lengths[] = {0, 1, 3, 4, 7, 8, 15, 16, 31, 63, 64, 65, 100, 127, 128, 129, 1000, 4099};
    for (const auto& v : g_variants) {
        for (size_t length : lengths) {
            EXPECT_EQ(v.fn(bytes.data(), length, 0), zlibCrc(bytes, 0, length, 0))
                << v.name << " length " << length;
            for (size_t offset : {size_t(1), size_t(3)}) { // unaligned starts
                // Without this check the unsigned length - offset would wrap for short inputs.
                if (offset <= length) {
                    EXPECT_EQ(v.fn(bytes.data() + offset, length - offset, 0),
                              zlibCrc(bytes, offset, length, 0))
                        << v.name << " offset " << offset;
                }
            }
            const size_t half = length / 2;
            // The finished result of the first part is passed on unchanged as the start of the
            // second: 7 bytes are split into 3 and 4.
            const uint32_t first = v.fn(bytes.data(), half, 0);
            EXPECT_EQ(v.fn(bytes.data() + half, length - half, first), zlibCrc(bytes, 0, length, 0))
                << v.name << " continued, length " << length;
        }
    }
}

TEST(CRC, KnownCheckValue)
{
    const char text[] = "123456789";
    for (const auto& v : g_variants)
        EXPECT_EQ(v.fn(text, 9, 0), 0xCBF43926u) << v.name;
}
