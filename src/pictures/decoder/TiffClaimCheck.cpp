#include "pictures/decoder/ClaimCheck.h"

#include "pictures/PictureLimits.h"
#include "pictures/decoder/CFileBytes.h"
#include "pictures/decoder/CTiffDirectory.h"

#include <algorithm>
#include <vector>

namespace {

// Most bytes of pixels a TIFF compression packs into one: PackBits holds 128 bytes in 2; an
// LZW code of at least 9 bits stands for at most 4096 bytes; deflate 258 bytes in 2 bits; a
// JPEG block of 64 samples (of subsampled chroma, 256 pixels) takes at least 2 bits; a CCITT
// row at least 1 bit. A compression this check does not know is given more than any of these.
unsigned long long TiffRatio(unsigned compression, unsigned long long rowBytes, unsigned bitsPerSample)
{
    switch (compression) {
    case 1:
        return 1;
    case 32773:
        return 64;
    case 5:
        return 4096 * 8 / 9;
    case 8:
    case 32946:
        return 1032;
    case 6:
    case 7:
        return 128ull * std::max(8u, bitsPerSample);
    case 2:
    case 3:
    case 4:
        return 8 * std::max(1ull, rowBytes);
    default:
        return 1ull << 17;
    }
}

} // namespace

// Whether every strip or tile of the first directory of a TIFF file lies within its bytes and
// is large enough for the samples it stands for, and all of them fit the file together. Only
// the directory and its tables are read. Empty when believable, else why not.
std::string TiffChunksSuffice(const CFileBytes& bytes)
{
    enum : unsigned
    {
        Width = 256, Height = 257, BitsPerSample = 258, Compression = 259, StripOffsets = 273,
        SamplesPerPixel = 277, RowsPerStrip = 278, StripByteCounts = 279, Planar = 284,
        TileWidth = 322, TileLength = 323, TileOffsets = 324, TileByteCounts = 325
    };
    CTiffDirectory directory(bytes);
    std::string reason;
    if (!directory.Read(reason) || !reason.empty())
        return reason;
    const unsigned long long width = directory.ValueOr(Width, 0);
    const unsigned long long height = directory.ValueOr(Height, 0);
    const unsigned long long samples = std::max(1ull, directory.ValueOr(SamplesPerPixel, 1));
    if (width == 0 || height == 0 || width > g_nLongestImageSide || height > g_nLongestImageSide ||
        samples > 0xFFFF)
        return {}; // the reader judges these
    const bool planar = directory.ValueOr(Planar, 1) == 2;
    // Bits of each plane: every sample's own when planar, all of them together when not.
    std::vector<unsigned long long> planeBits(planar ? samples : 1, 0);
    unsigned long long widest = 0;
    for (unsigned long long s = 0; s < samples; ++s) {
        unsigned long long bits = 1;
        if (!directory.Value(BitsPerSample, directory.Count(BitsPerSample) > 1 ? s : 0, bits))
            bits = 1;
        bits = std::min(bits, 64ull);
        widest = std::max(widest, bits);
        planeBits[planar ? s : 0] += bits;
    }
    const bool tiled = directory.Count(TileOffsets) > 0;
    const unsigned offsetsTag = tiled ? TileOffsets : StripOffsets;
    const unsigned countsTag = tiled ? TileByteCounts : StripByteCounts;
    const unsigned long long chunkWidth = tiled ? directory.ValueOr(TileWidth, 0) : width;
    const unsigned long long chunkRows =
        tiled ? directory.ValueOr(TileLength, 0) : std::min(height, directory.ValueOr(RowsPerStrip, height));
    if (chunkWidth == 0 || chunkRows == 0 || chunkWidth > g_nLongestImageSide)
        return {};
    const unsigned long long across = (width + chunkWidth - 1) / chunkWidth;
    const unsigned long long down = (height + chunkRows - 1) / chunkRows;
    const unsigned long long perPlane = across * down;
    const unsigned long long chunks = perPlane * planeBits.size();
    if (directory.Count(offsetsTag) < chunks || directory.Count(countsTag) < chunks)
        return kClaimCut;
    const unsigned compression = static_cast<unsigned>(directory.ValueOr(Compression, 1));
    const unsigned long long fileBytes = bytes.Size();
    unsigned long long total = 0;
    std::vector<unsigned long long> offsets, counts;
    for (unsigned long long i = 0; i < chunks; ++i) {
        const unsigned long long batch = i % 4096;
        if (batch == 0 && (!directory.Values(offsetsTag, i, std::min(4096ull, chunks - i), offsets) ||
                           !directory.Values(countsTag, i, std::min(4096ull, chunks - i), counts)))
            return kClaimCut;
        const unsigned long long at = offsets[batch], packed = counts[batch];
        if (at > fileBytes || packed > fileBytes - at)
            return kClaimCut;
        total += packed;
        // A strip's last rows may be missing from the last strip; a tile is always whole.
        const unsigned long long row = i % perPlane / across;
        const unsigned long long rows = tiled ? chunkRows : std::min(chunkRows, height - row * chunkRows);
        const unsigned long long rowBytes = (chunkWidth * planeBits[i / perPlane] + 7) / 8;
        const unsigned long long pixelBytes = rows * rowBytes;
        const unsigned long long least =
            LeastPacked(pixelBytes, TiffRatio(compression, rowBytes, static_cast<unsigned>(widest)));
        if (packed < least)
            return TooFewBytes(packed, at, pixelBytes, least);
    }
    if (total > fileBytes)
        return "its strips add up to " + std::to_string(total) + " bytes, more than the file holds";
    return {};
}
