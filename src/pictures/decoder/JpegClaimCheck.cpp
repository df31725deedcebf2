#include "pictures/decoder/ClaimCheck.h"

#include "pictures/decoder/CFileBytes.h"

#include <algorithm>
#include <vector>

// Whether a JPEG file's coded data can hold the blocks its frame declares. The markers up to
// the first scan are read as the standard lays them out: each starts with 0xFF, any further
// 0xFF bytes before its code are fill, and anything else where a marker must be is a broken
// file. A Huffman-coded picture spends at least one bit on every 8 x 8 block of every
// component; an arithmetic-coded one can spend less, and passes. Empty when believable.
std::string JpegDataSuffices(const CFileBytes& bytes)
{
    unsigned char at2[2] = {};
    if (!bytes.Read(at2, 2, 0) || at2[0] != 0xFF || at2[1] != 0xD8)
        return {};
    const unsigned long long fileBytes = bytes.Size();
    unsigned long long blocks = 0;
    unsigned long long at = 2;
    for (;;) {
        unsigned char byte = 0;
        if (!bytes.Read(&byte, 1, at))
            return blocks ? kClaimCut : std::string();
        if (byte != 0xFF)
            return "it is broken: byte " + std::to_string(at) + " is not the marker that must be there";
        while (byte == 0xFF) {
            if (!bytes.Read(&byte, 1, ++at))
                return blocks ? kClaimCut : std::string();
        }
        const unsigned code = byte;
        ++at;
        if (code == 0x00)
            return "it is broken: byte " + std::to_string(at - 2) + " is not the marker that must be there";
        if (code == 0x01 || code == 0xD8 || (code >= 0xD0 && code <= 0xD7))
            continue;
        if (code == 0xD9)
            return blocks ? kClaimCut : std::string();
        unsigned char lengthBytes[2] = {};
        if (!bytes.Read(lengthBytes, 2, at))
            return blocks ? kClaimCut : std::string();
        const unsigned long long length = Big16(lengthBytes);
        if (length < 2)
            return "it is broken: the segment at byte " + std::to_string(at - 2) + " has no length";
        const bool frame = code >= 0xC0 && code <= 0xCF && code != 0xC4 && code != 0xC8 && code != 0xCC;
        const bool arithmetic = code >= 0xC9 && code <= 0xCF;
        if (frame && arithmetic)
            return {};
        if (frame) {
            unsigned char head[6] = {};
            if (!bytes.Read(head, sizeof head, at + 2))
                return kClaimCut;
            const unsigned long long lines = Big16(head + 1);
            const unsigned long long columns = Big16(head + 3);
            const unsigned components = head[5];
            std::vector<unsigned char> table(components * 3ull);
            if (!bytes.Read(table.data(), table.size(), at + 8))
                return kClaimCut;
            unsigned maxH = 1, maxV = 1;
            for (unsigned c = 0; c < components; ++c) {
                maxH = std::max(maxH, static_cast<unsigned>(table[c * 3 + 1] >> 4));
                maxV = std::max(maxV, static_cast<unsigned>(table[c * 3 + 1] & 15));
            }
            blocks = 0;
            for (unsigned c = 0; c < components; ++c) {
                const unsigned long long w = (columns * (table[c * 3 + 1] >> 4) + maxH - 1) / maxH;
                const unsigned long long h = (lines * (table[c * 3 + 1] & 15) + maxV - 1) / maxV;
                blocks += (w + 7) / 8 * ((h + 7) / 8);
            }
        }
        if (code == 0xDA) {
            const unsigned long long scan = at + length;
            const unsigned long long least = (blocks + 7) / 8;
            if (scan > fileBytes || fileBytes - scan < least)
                return "its " + std::to_string(fileBytes - std::min(fileBytes, scan)) +
                       " bytes of coded data cannot hold its " + std::to_string(blocks) +
                       " blocks (at least " + std::to_string(least) + " bytes)";
            return {};
        }
        at += length;
    }
}
