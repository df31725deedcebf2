// Prints the CRC-32 throughput of each variant next to zlib's crc32 on the same 32 MiB buffer.
#include "core/CRC.h"

#include <zlib.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <random>
#include <vector>

namespace {

// Calls crc(data, length) on the whole buffer and returns the rate in units of 10^9 bytes per
// second.
template <typename F>
double measure(const char* name, const std::vector<uint8_t>& buffer, F&& crc)
{
    using Clock = std::chrono::steady_clock;
    // Printing the result keeps the timed call from being optimised away, and equal values down
    // the column show that the variants agree.
    uint32_t result = 0;
    double best = 1e9;
    // The shortest of five runs is kept, as the one least disturbed by other work.
    for (int run = 0; run < 5; ++run) {
        const auto start = Clock::now();
        result = crc(buffer.data(), buffer.size());
        best = std::min(best, std::chrono::duration<double>(Clock::now() - start).count());
    }
    // For example, 33,554,432 bytes in 0.01 s give 3.36 GB/s.
    const double rate = buffer.size() / best / 1e9;
    std::printf("%-22s %7.2f GB/s  (crc %08x)\n", name, rate, result);
    return rate;
}

} // namespace

int main()
{
    std::vector<uint8_t> buffer(32u << 20);
    // The fixed seed gives the same bytes, and so the same checksums, on every run.
    std::mt19937 random(42);
    for (auto& b : buffer)
        b = static_cast<uint8_t>(random());

    const double zlib = measure("zlib crc32", buffer, [](const uint8_t* p, size_t n) {
        return static_cast<uint32_t>(crc32(0, p, static_cast<uInt>(n)));
    });
    // Entries must share this signature; the last argument is the starting CRC, 0 here as for
    // zlib.
    const struct { const char* name; uint32_t (*fn)(const void*, size_t, uint32_t); } variants[] = {
        {"crc32_bitwise", CRC::crc32_bitwise},   {"crc32_halfbyte", CRC::crc32_halfbyte},
        {"crc32_1byte", CRC::crc32_1byte},       {"crc32_4bytes", CRC::crc32_4bytes},
        {"crc32_8bytes", CRC::crc32_8bytes},     {"crc32_4x8bytes", CRC::crc32_4x8bytes},
        {"crc32_16bytes", CRC::crc32_16bytes},   {"crc32_fast", CRC::crc32_fast},
    };
    double fastest = 0;
    for (const auto& v : variants)
        fastest = std::max(fastest, measure(v.name, buffer, [&](const uint8_t* p, size_t n) {
                               return v.fn(p, n, 0);
                           }));
    // Takes a fourth argument, so it cannot join the table; its rate is printed but does not count
    // towards the fastest.
    measure("crc32_16bytes_prefetch", buffer, [](const uint8_t* p, size_t n) {
        return CRC::crc32_16bytes_prefetch(p, n, 0, 256);
    });
    std::printf("fastest variant / zlib: %.2f\n", fastest / zlib);
    return 0;
}
