/*
 * Computes the same reflected CRC-32 in several ways, from one bit at a time to carry-less
 * multiplication. Each public function inverts previous on entry and the register on exit, so the
 * result for one piece can be passed as previous for the next, starting from 0. The helpers work
 * on the register as it is, without inversion. Tables are computed at compile time and copied into
 * Crc32Lookup, which the byte and slicing steps read. crc32_fast folds where the processor can and
 * leaves the last bytes to the tables.
 */
#include "core/CRC.h"

#include <array>
#include <cstring>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#define LUMERIN_CRC_FOLDING 1
#endif

namespace {

// Bit-reversed form: the lowest bit stands for the highest power of x, so the register shifts
// right.
constexpr uint32_t kPolynomial = 0xEDB88320u;

// t[0][n] is the effect of byte n on an empty register; t[k][n] is the effect of the same byte
// followed by k zero bytes. This lets a step look up several bytes independently and XOR the
// results.
constexpr std::array<std::array<uint32_t, 256>, 16> makeTables()
{
    std::array<std::array<uint32_t, 256>, 16> t{};
    for (uint32_t n = 0; n < 256; ++n) {
        uint32_t crc = n;
        // 0 - (crc & 1) is all ones when the low bit is set and zero otherwise, so the polynomial
        // is applied without a branch.
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc >> 1) ^ (kPolynomial & (0u - (crc & 1u)));
        t[0][n] = crc;
    }
    // Pushes one more zero byte through the entry of the table before, so the tables must be
    // filled in rising order of k.
    for (size_t k = 1; k < 16; ++k)
        for (size_t n = 0; n < 256; ++n)
            t[k][n] = (t[k - 1][n] >> 8) ^ t[0][t[k - 1][n] & 0xFF];
    return t;
}

constexpr auto g_tables = makeTables();

// The same as the first byte table, but for four bits, which needs 16 entries.
constexpr std::array<uint32_t, 16> makeNibbleTable()
{
    std::array<uint32_t, 16> t{};
    for (uint32_t n = 0; n < 16; ++n) {
        uint32_t crc = n;
        for (int bit = 0; bit < 4; ++bit)
            crc = (crc >> 1) ^ (kPolynomial & (0u - (crc & 1u)));
        t[n] = crc;
    }
    return t;
}

constexpr auto g_nibbles = makeNibbleTable();

// Unaligned little-endian 32-bit load.
inline uint32_t load32(const uint8_t* p)
{
    uint32_t v;
    std::memcpy(&v, p, 4);
#if __BYTE_ORDER__ == __ORDER_BIG_ENDIAN__
    v = __builtin_bswap32(v);
#endif
    return v;
}

inline uint32_t tailBytes(uint32_t crc, const uint8_t* p, size_t length)
{
    while (length--)
        crc = (crc >> 8) ^ Crc32Lookup[0][(crc ^ *p++) & 0xFF];
    return crc;
}

// The first byte in memory is the lowest of the word and has three bytes after it, hence table 3;
// the last has none, hence table 0.
inline uint32_t step4(uint32_t crc, const uint8_t* p)
{
    const uint32_t one = load32(p) ^ crc;
    return Crc32Lookup[0][one >> 24] ^ Crc32Lookup[1][(one >> 16) & 0xFF] ^
           Crc32Lookup[2][(one >> 8) & 0xFF] ^ Crc32Lookup[3][one & 0xFF];
}

inline uint32_t step8(uint32_t crc, const uint8_t* p)
{
    // The register is 32 bits wide, so it mixes with the first word only. The first byte now has
    // seven bytes after it and uses table 7.
    const uint32_t one = load32(p) ^ crc;
    const uint32_t two = load32(p + 4);
    return Crc32Lookup[0][two >> 24] ^ Crc32Lookup[1][(two >> 16) & 0xFF] ^
           Crc32Lookup[2][(two >> 8) & 0xFF] ^ Crc32Lookup[3][two & 0xFF] ^
           Crc32Lookup[4][one >> 24] ^ Crc32Lookup[5][(one >> 16) & 0xFF] ^
           Crc32Lookup[6][(one >> 8) & 0xFF] ^ Crc32Lookup[7][one & 0xFF];
}

inline uint32_t step16(uint32_t crc, const uint8_t* p)
{
    const uint32_t one = load32(p) ^ crc;
    const uint32_t two = load32(p + 4);
    const uint32_t three = load32(p + 8);
    const uint32_t four = load32(p + 12);
    return Crc32Lookup[0][four >> 24] ^ Crc32Lookup[1][(four >> 16) & 0xFF] ^
           Crc32Lookup[2][(four >> 8) & 0xFF] ^ Crc32Lookup[3][four & 0xFF] ^
           Crc32Lookup[4][three >> 24] ^ Crc32Lookup[5][(three >> 16) & 0xFF] ^
           Crc32Lookup[6][(three >> 8) & 0xFF] ^ Crc32Lookup[7][three & 0xFF] ^
           Crc32Lookup[8][two >> 24] ^ Crc32Lookup[9][(two >> 16) & 0xFF] ^
           Crc32Lookup[10][(two >> 8) & 0xFF] ^ Crc32Lookup[11][two & 0xFF] ^
           Crc32Lookup[12][one >> 24] ^ Crc32Lookup[13][(one >> 16) & 0xFF] ^
           Crc32Lookup[14][(one >> 8) & 0xFF] ^ Crc32Lookup[15][one & 0xFF];
}

// Runs step over blocks of blockBytes, each made of blockBytes / stepBytes steps, while more
// than reserve bytes are left after the block; the rest goes byte by byte.
template <size_t StepBytes, uint32_t (*Step)(uint32_t, const uint8_t*)>
uint32_t sliced(const void* data, size_t length, uint32_t previous, size_t blockBytes,
                size_t reserve = 0)
{
    uint32_t crc = ~previous;
    const uint8_t* p = static_cast<const uint8_t*>(data);
    // With blocks of 32 and no reserve, 100 bytes make three blocks and 4 single bytes. blockBytes
    // must be a multiple of StepBytes, or p would run past what is taken off length.
    while (length >= blockBytes + reserve) {
        for (size_t done = 0; done < blockBytes; done += StepBytes, p += StepBytes)
            crc = Step(crc, p);
        length -= blockBytes;
    }
    return ~tailBytes(crc, p, length);
}

#ifdef LUMERIN_CRC_FOLDING
// CRC-32 by folding with carry-less multiplication: four 16-byte lanes are folded 64 bytes
// forward at a time, then into one lane, which is reduced to 32 bits (Barrett). The constants
// are powers of x modulo the polynomial, bit-reflected: x^(4*128+32), x^(4*128-32) (64-byte
// fold), x^(128+32), x^(128-32) (16-byte fold), x^64 (64 to 32 bits), then the polynomial and
// its Barrett quotient. length is a multiple of 16, at least 64; crc is not inverted here.
#define LUMERIN_CRC_TARGET __attribute__((target("pclmul,sse4.1")))

LUMERIN_CRC_TARGET inline __m128i load128(const uint8_t* at)
{
    return _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
}

// a * x^(128 + shift) folded onto next: the low half times k's low, the high half times k's high.
LUMERIN_CRC_TARGET inline __m128i fold(__m128i a, __m128i k, __m128i next)
{
    return _mm_xor_si128(
        _mm_xor_si128(_mm_clmulepi64_si128(a, k, 0x00), _mm_clmulepi64_si128(a, k, 0x11)), next);
}

LUMERIN_CRC_TARGET uint32_t foldedCrc(uint32_t crc, const uint8_t* p, size_t length)
{
    // The second argument is the low half. In the reflected layout that half holds the higher
    // powers of x, so it takes the constant with the larger exponent.
    const __m128i k1k2 = _mm_set_epi64x(0x01c6e41596, 0x0154442bd4);
    const __m128i k3k4 = _mm_set_epi64x(0x00ccaa009e, 0x01751997d0);
    const __m128i k5 = _mm_set_epi64x(0, 0x0163cd6124);
    const __m128i poly = _mm_set_epi64x(0x01f7011641, 0x01db710641);
    // Keeps the low 32 bits of each 64-bit half.
    const __m128i low32 = _mm_setr_epi32(~0, 0, ~0, 0);
    // The register enters through the first four bytes, as in the table steps.
    __m128i x1 = _mm_xor_si128(load128(p), _mm_cvtsi32_si128(static_cast<int>(crc)));
    __m128i x2 = load128(p + 16);
    __m128i x3 = load128(p + 32);
    __m128i x4 = load128(p + 48);
    p += 64;
    length -= 64;
    for (; length >= 64; p += 64, length -= 64) {
        x1 = fold(x1, k1k2, load128(p));
        x2 = fold(x2, k1k2, load128(p + 16));
        x3 = fold(x3, k1k2, load128(p + 32));
        x4 = fold(x4, k1k2, load128(p + 48));
    }
    // The lanes lie 16 bytes apart, so each fold moves the sum onto its neighbour; the order x2,
    // x3, x4 is that of the data.
    x1 = fold(x1, k3k4, x2);
    x1 = fold(x1, k3k4, x3);
    x1 = fold(x1, k3k4, x4);
    // At most three blocks are left here.
    for (; length >= 16; p += 16, length -= 16)
        x1 = fold(x1, k3k4, load128(p));

    // 128 to 64 bits, then 64 to 32.
    x1 = _mm_xor_si128(_mm_srli_si128(x1, 8), _mm_clmulepi64_si128(x1, k3k4, 0x10));
    x1 = _mm_xor_si128(_mm_srli_si128(x1, 4),
                       _mm_clmulepi64_si128(_mm_and_si128(x1, low32), k5, 0x00));
    // The high half of poly, the quotient constant, gives the multiple of the polynomial to
    // remove; the next product with the low half is that multiple, and the XOR leaves the
    // remainder in the second 32-bit word.
    __m128i t = _mm_clmulepi64_si128(_mm_and_si128(x1, low32), poly, 0x10);
    t = _mm_clmulepi64_si128(_mm_and_si128(t, low32), poly, 0x00);
    return static_cast<uint32_t>(_mm_extract_epi32(_mm_xor_si128(x1, t), 1));
}
#undef LUMERIN_CRC_TARGET

// The folding functions are compiled for instructions that the rest of the program does not
// assume, so running them on a processor without these would fault. The answer is found once and
// kept.
bool hasFolding()
{
    static const bool has = __builtin_cpu_supports("pclmul") && __builtin_cpu_supports("sse4.1");
    return has;
}
#endif

} // namespace

// A plain array cannot be initialised from a std::array, so these macros spell out the elements,
// each listing four times as many as the one before.
#define L1(k, n) g_tables[k][n]
#define L4(k, n) L1(k, n), L1(k, n + 1), L1(k, n + 2), L1(k, n + 3)
#define L16(k, n) L4(k, n), L4(k, n + 4), L4(k, n + 8), L4(k, n + 12)
#define L64(k, n) L16(k, n), L16(k, n + 16), L16(k, n + 32), L16(k, n + 48)
#define L256(k) { L64(k, 0), L64(k, 64), L64(k, 128), L64(k, 192) }
extern "C" const uint32_t Crc32Lookup[16][256] = {
    L256(0), L256(1), L256(2),  L256(3),  L256(4),  L256(5),  L256(6),  L256(7),
    L256(8), L256(9), L256(10), L256(11), L256(12), L256(13), L256(14), L256(15),
};
#undef L256
#undef L64
#undef L16
#undef L4
#undef L1

uint32_t CRC::crc32_bitwise(const void* data, size_t length, uint32_t previous)
{
    uint32_t crc = ~previous;
    const uint8_t* p = static_cast<const uint8_t*>(data);
    while (length--) {
        crc ^= *p++;
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc >> 1) ^ (kPolynomial & (0u - (crc & 1u)));
    }
    return ~crc;
}

uint32_t CRC::crc32_halfbyte(const void* data, size_t length, uint32_t previous)
{
    uint32_t crc = ~previous;
    const uint8_t* p = static_cast<const uint8_t*>(data);
    while (length--) {
        // The low half of the byte goes first, as the register is reflected. After the shift by
        // four, the high half lines up with the lowest bits in the next lookup.
        crc = g_nibbles[(crc ^ *p) & 0x0F] ^ (crc >> 4);
        crc = g_nibbles[(crc ^ (*p >> 4)) & 0x0F] ^ (crc >> 4);
        ++p;
    }
    return ~crc;
}

uint32_t CRC::crc32_1byte(const void* data, size_t length, uint32_t previous)
{
    return ~tailBytes(~previous, static_cast<const uint8_t*>(data), length);
}

uint32_t CRC::crc32_4bytes(const void* data, size_t length, uint32_t previous)
{
    return sliced<4, step4>(data, length, previous, 4);
}

uint32_t CRC::crc32_8bytes(const void* data, size_t length, uint32_t previous)
{
    return sliced<8, step8>(data, length, previous, 8);
}

uint32_t CRC::crc32_4x8bytes(const void* data, size_t length, uint32_t previous)
{
    return sliced<8, step8>(data, length, previous, 32);
}

uint32_t CRC::crc32_16bytes(const void* data, size_t length, uint32_t previous)
{
    return sliced<16, step16>(data, length, previous, 64);
}

uint32_t CRC::crc32_16bytes_prefetch(const void* data, size_t length, uint32_t previous,
                                     size_t prefetchAhead)
{
    // prefetchAhead serves as the reserve: 1,000 bytes with 256 ahead make 11 blocks of 64 and
    // leave 296 single bytes.
    return sliced<16, step16>(data, length, previous, 64, prefetchAhead);
}

uint32_t CRC::crc32_fast(const void* data, size_t length, uint32_t previous)
{
#ifdef LUMERIN_CRC_FOLDING
    // foldedCrc loads four 16-byte lanes before it looks at the length, so shorter input must not
    // reach it.
    if (length >= 64 && hasFolding()) {
        // Rounds down to a multiple of 16: of 100 bytes, 96 are folded and 4 go to the tables.
        const size_t folded = length & ~size_t(15);
        const uint8_t* p = static_cast<const uint8_t*>(data);
        // The inversions around the call turn the raw register into an ordinary CRC, which the
        // next call can take as previous.
        const uint32_t crc = ~foldedCrc(~previous, p, folded);
        return crc32_16bytes(p + folded, length - folded, crc);
    }
#endif
    return crc32_16bytes(data, length, previous);
}
