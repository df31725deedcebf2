#include "pictures/decoder/ClaimCheck.h"

#include "pictures/decoder/CFileBytes.h"

#include <zlib.h>

#include <algorithm>
#include <cstring>
#include <vector>

// Whether a PNG file's compressed pixel data unpacks to every row its header declares (a
// filter byte and the packed samples of each row of each pass). The IDAT chunks are inflated
// into a small buffer that is counted and dropped, and only up to the bytes needed. Empty when
// believable, else why not.
std::string PngDataSuffices(const CFileBytes& bytes)
{
    unsigned char head[8 + 8 + 13] = {};
    if (!bytes.Read(head, sizeof head, 0) || std::memcmp(head + 12, "IHDR", 4) != 0)
        return {};
    static const unsigned channelsOfType[7] = {1, 0, 3, 1, 2, 0, 4};
    const unsigned long long width = Big32(head + 16);
    const unsigned long long height = Big32(head + 20);
    const unsigned type = head[16 + 9];
    const unsigned long long pixelBits = head[16 + 8] * (type < 7 ? channelsOfType[type] : 0ull);
    if (pixelBits == 0)
        return {}; // the reader judges these
    const bool interlaced = head[16 + 12] == 1;
    // The seven passes of an interlaced picture, or the one of a plain one.
    static const unsigned passes[7][4] = {{0, 0, 8, 8}, {4, 0, 8, 8}, {0, 4, 4, 8}, {2, 0, 4, 4},
                                          {0, 2, 2, 4}, {1, 0, 2, 2}, {0, 1, 1, 2}};
    static const unsigned whole[1][4] = {{0, 0, 1, 1}};
    unsigned long long needed = 0;
    for (int p = 0; p < (interlaced ? 7 : 1); ++p) {
        const unsigned* pass = interlaced ? passes[p] : whole[0];
        const unsigned long long columns = width > pass[0] ? (width - pass[0] + pass[2] - 1) / pass[2] : 0;
        const unsigned long long rows = height > pass[1] ? (height - pass[1] + pass[3] - 1) / pass[3] : 0;
        if (columns && rows)
            needed += rows * (1 + (columns * pixelBits + 7) / 8);
    }
    z_stream stream = {};
    if (inflateInit(&stream) != Z_OK)
        return {};
    std::vector<unsigned char> in(1 << 16), out(1 << 18);
    unsigned long long unpacked = 0;
    std::string reason;
    bool ended = false;
    for (unsigned long long at = 8; !ended && unpacked < needed && reason.empty();) {
        unsigned char chunk[8] = {};
        if (!bytes.Read(chunk, sizeof chunk, at))
            break;
        const unsigned long long length = Big32(chunk);
        const unsigned long long data = at + 8;
        if (std::memcmp(chunk + 4, "IEND", 4) == 0)
            break;
        if (data + length + 4 > bytes.Size()) {
            reason = kClaimCut;
            break;
        }
        at = data + length + 4;
        if (std::memcmp(chunk + 4, "IDAT", 4) != 0)
            continue;
        for (unsigned long long done = 0; !ended && done < length && unpacked < needed;) {
            const unsigned long long take = std::min<unsigned long long>(in.size(), length - done);
            if (!bytes.Read(in.data(), take, data + done)) {
                reason = kClaimCut;
                break;
            }
            done += take;
            stream.next_in = in.data();
            stream.avail_in = static_cast<uInt>(take);
            while (stream.avail_in > 0 && unpacked < needed) {
                stream.next_out = out.data();
                stream.avail_out = static_cast<uInt>(out.size());
                const int result = inflate(&stream, Z_NO_FLUSH);
                unpacked += out.size() - stream.avail_out;
                if (result != Z_OK) {
                    ended = true;
                    break;
                }
            }
        }
    }
    inflateEnd(&stream);
    if (reason.empty() && unpacked < needed)
        reason = "its pixel data unpacks to " + std::to_string(unpacked) + " bytes, fewer than the " +
                 std::to_string(needed) + " its rows need";
    return reason;
}
