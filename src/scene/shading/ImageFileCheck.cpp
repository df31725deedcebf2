#include "scene/shading/ImageFileCheck.h"

#include "core/UserFile.h"

#include <OpenEXR/openexr.h>
#include <OpenImageIO/imageio.h>

#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <exception>
#include <memory>
#include <vector>

namespace {

// The bytes of an open file, read where asked.
class CFileBytes
{
public:
    explicit CFileBytes(const CUserFile& file) : m_nDescriptor(file.Descriptor()), m_nSize(file.Size())
    {
    }
    unsigned long long Size() const { return m_nSize; }
    // Reads up to n bytes at offset; the count read, -1 on an error.
    long long ReadSome(void* out, unsigned long long n, unsigned long long at) const
    {
        unsigned long long done = 0;
        while (done < n && at + done < m_nSize) {
            const ssize_t got = ::pread(m_nDescriptor, static_cast<char*>(out) + done,
                                        static_cast<size_t>(std::min(n - done, 1ull << 30)),
                                        static_cast<off_t>(at + done));
            if (got < 0 && errno == EINTR)
                continue;
            if (got < 0)
                return -1;
            if (got == 0)
                break;
            done += static_cast<unsigned long long>(got);
        }
        return static_cast<long long>(done);
    }
    // Whether all n bytes at offset were read.
    bool Read(void* out, unsigned long long n, unsigned long long at) const
    {
        return at <= m_nSize && n <= m_nSize - at && ReadSome(out, n, at) == static_cast<long long>(n);
    }

private:
    int m_nDescriptor;
    unsigned long long m_nSize;
};

// The fewest bytes a coder packing at most ratio bytes into one turns bytes into; a coder
// never stores more than the bytes themselves.
unsigned long long LeastPacked(unsigned long long bytes, unsigned long long ratio)
{
    return (bytes + ratio - 1) / ratio;
}

const char* const kCut = "its data ends before its pixels do";

std::string TooFewBytes(unsigned long long packed, unsigned long long at, unsigned long long pixelBytes,
                        unsigned long long least)
{
    return "its chunk of " + std::to_string(packed) + " bytes at byte " + std::to_string(at) +
           " cannot hold its " + std::to_string(pixelBytes) + " bytes of pixels (at least " +
           std::to_string(least) + " bytes packed)";
}

// Most bytes of pixels each compression of OpenEXR packs into one byte: a run-length record
// holds 128 bytes in 2; deflate 258 in 2 bits; Pxr24 deflates floats cut to 3 bytes; a B44A
// block holds 32 bytes in 3. The Huffman coder of Piz is no better than deflate. Dwa and any
// later coder get a bound above what their headers and deflated DC terms allow.
unsigned long long ExrRatio(uint8_t compression)
{
    switch (compression) {
    case EXR_COMPRESSION_NONE:
        return 1;
    case EXR_COMPRESSION_RLE:
        return 64;
    case EXR_COMPRESSION_ZIPS:
    case EXR_COMPRESSION_ZIP:
    case EXR_COMPRESSION_PIZ:
        return 1032;
    case EXR_COMPRESSION_PXR24:
        return 1032 * 4 / 3;
    case EXR_COMPRESSION_B44:
    case EXR_COMPRESSION_B44A:
        return 11;
    default:
        return 1ull << 17;
    }
}

int64_t ExrRead(exr_const_context_t, void* user, void* buffer, uint64_t size, uint64_t offset,
                exr_stream_error_func_ptr_t)
{
    return static_cast<const CFileBytes*>(user)->ReadSome(buffer, size, offset);
}

int64_t ExrSize(exr_const_context_t, void* user)
{
    return static_cast<int64_t>(static_cast<const CFileBytes*>(user)->Size());
}

// Whether every chunk of the first part of an OpenEXR file lies within its bytes and is large
// enough for the pixels it stands for, and all of them fit the file together. The chunk table
// and each chunk's own small header are read; no pixels. Empty when believable, else why not.
std::string ExrChunksSuffice(const CFileBytes& bytes, const std::string& path)
{
    exr_context_initializer_t init = EXR_DEFAULT_CONTEXT_INITIALIZER;
    init.error_handler_fn = [](exr_const_context_t, exr_result_t, const char*) {};
    init.user_data = const_cast<CFileBytes*>(&bytes);
    init.read_fn = ExrRead;
    init.size_fn = ExrSize;
    exr_context_t context = nullptr;
    if (exr_start_read(&context, path.c_str(), &init) != EXR_ERR_SUCCESS) {
        exr_finish(&context);
        return {}; // not ours to judge: the reader reports it
    }
    const unsigned long long fileBytes = bytes.Size();
    unsigned long long total = 0;
    std::string reason;
    // Judges one chunk; false stops the walk.
    const auto judge = [&](exr_result_t found, const exr_chunk_info_t& chunk) {
        if (found != EXR_ERR_SUCCESS || chunk.data_offset > fileBytes ||
            chunk.packed_size > fileBytes - chunk.data_offset) {
            reason = kCut;
            return false;
        }
        total += chunk.packed_size;
        const bool deep = chunk.type == EXR_STORAGE_DEEP_SCANLINE || chunk.type == EXR_STORAGE_DEEP_TILED;
        const unsigned long long least = LeastPacked(chunk.unpacked_size, ExrRatio(chunk.compression));
        if (!deep && chunk.packed_size < least) {
            reason = TooFewBytes(chunk.packed_size, chunk.data_offset, chunk.unpacked_size, least);
            return false;
        }
        return true;
    };
    exr_storage_t storage = EXR_STORAGE_LAST_TYPE;
    exr_attr_box2i_t window = {};
    exr_chunk_info_t chunk = {};
    bool going = true;
    if (exr_get_storage(context, 0, &storage) != EXR_ERR_SUCCESS ||
        exr_get_data_window(context, 0, &window) != EXR_ERR_SUCCESS) {
        reason = kCut;
    } else if (storage == EXR_STORAGE_SCANLINE || storage == EXR_STORAGE_DEEP_SCANLINE) {
        int32_t lines = 0;
        going = exr_get_scanlines_per_chunk(context, 0, &lines) == EXR_ERR_SUCCESS && lines > 0;
        if (!going)
            reason = kCut;
        for (long long y = window.min.y; going && y <= window.max.y; y += lines)
            going = judge(exr_read_scanline_chunk_info(context, 0, static_cast<int>(y), &chunk), chunk);
    } else {
        int32_t levelsX = 0, levelsY = 0;
        uint32_t sizeX = 0, sizeY = 0;
        exr_tile_level_mode_t mode = EXR_TILE_LAST_TYPE;
        exr_tile_round_mode_t round = EXR_TILE_ROUND_LAST_TYPE;
        going = exr_get_tile_levels(context, 0, &levelsX, &levelsY) == EXR_ERR_SUCCESS &&
                exr_get_tile_descriptor(context, 0, &sizeX, &sizeY, &mode, &round) == EXR_ERR_SUCCESS;
        if (!going)
            reason = kCut;
        for (int ly = 0; going && ly < levelsY; ++ly) {
            for (int lx = 0; going && lx < levelsX; ++lx) {
                // Only the diagonal of a MIP-mapped file exists; a ripmap has every pair.
                if (mode != EXR_TILE_RIPMAP_LEVELS && lx != ly)
                    continue;
                int32_t tileW = 0, tileH = 0, levelW = 0, levelH = 0;
                going = exr_get_tile_sizes(context, 0, lx, ly, &tileW, &tileH) == EXR_ERR_SUCCESS &&
                        exr_get_level_sizes(context, 0, lx, ly, &levelW, &levelH) == EXR_ERR_SUCCESS &&
                        tileW > 0 && tileH > 0;
                if (!going)
                    reason = kCut;
                for (int ty = 0; going && ty * static_cast<long long>(tileH) < levelH; ++ty)
                    for (int tx = 0; going && tx * static_cast<long long>(tileW) < levelW; ++tx)
                        going = judge(exr_read_tile_chunk_info(context, 0, tx, ty, lx, ly, &chunk), chunk);
            }
        }
    }
    exr_finish(&context);
    if (reason.empty() && total > fileBytes)
        reason = "its chunks add up to " + std::to_string(total) + " bytes, more than the file holds";
    return reason;
}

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

// The directory of a classic or big TIFF file: the values of the tags this check needs.
class CTiffDirectory
{
public:
    explicit CTiffDirectory(const CFileBytes& bytes) : m_Bytes(bytes) {}

    // Reads the header and the first directory; false when this is no TIFF it knows.
    bool Read(std::string& reason)
    {
        unsigned char head[16] = {};
        if (!m_Bytes.Read(head, 8, 0))
            return false;
        m_bLittle = head[0] == 'I' && head[1] == 'I';
        if (!m_bLittle && !(head[0] == 'M' && head[1] == 'M'))
            return false;
        const unsigned magic = static_cast<unsigned>(Number(head + 2, 2));
        m_bBig = magic == 43;
        if (magic != 42 && !(m_bBig && Number(head + 4, 2) == 8 && m_Bytes.Read(head, 16, 0)))
            return false;
        const unsigned long long directory = m_bBig ? Number(head + 8, 8) : Number(head + 4, 4);
        const unsigned countBytes = m_bBig ? 8 : 2;
        const unsigned entryBytes = m_bBig ? 20 : 12;
        unsigned char count[8] = {};
        if (!m_Bytes.Read(count, countBytes, directory)) {
            reason = kCut;
            return true;
        }
        const unsigned long long entries = Number(count, countBytes);
        const unsigned long long at = directory + countBytes;
        if (entries > (m_Bytes.Size() - std::min(m_Bytes.Size(), at)) / entryBytes) {
            reason = kCut;
            return true;
        }
        m_Table.resize(static_cast<size_t>(entries * entryBytes));
        if (!m_Bytes.Read(m_Table.data(), m_Table.size(), at))
            reason = kCut;
        return true;
    }

    // The number of values of a tag, 0 when it is absent or of a type this check does not read.
    unsigned long long Count(unsigned tag) const
    {
        const unsigned char* entry = Find(tag);
        return entry && ValueBytes(entry) ? Number(entry + 4, m_bBig ? 8 : 4) : 0;
    }
    // Values first .. first + n - 1 of a tag into out; false when they lie beyond the file.
    bool Values(unsigned tag, unsigned long long first, unsigned long long n,
                std::vector<unsigned long long>& out) const
    {
        const unsigned char* entry = Find(tag);
        const unsigned size = entry ? ValueBytes(entry) : 0;
        const unsigned long long count = Count(tag);
        if (size == 0 || first > count || n > count - first)
            return false;
        const unsigned inlineBytes = m_bBig ? 8 : 4;
        const unsigned char* field = entry + (m_bBig ? 12 : 8);
        std::vector<unsigned char> raw(static_cast<size_t>(n * size));
        if (count * size <= inlineBytes)
            std::copy(field + first * size, field + (first + n) * size, raw.begin());
        else if (!m_Bytes.Read(raw.data(), raw.size(), Number(field, inlineBytes) + first * size))
            return false;
        out.resize(static_cast<size_t>(n));
        for (size_t i = 0; i < out.size(); ++i)
            out[i] = Number(&raw[i * size], size);
        return true;
    }
    bool Value(unsigned tag, unsigned long long index, unsigned long long& value) const
    {
        std::vector<unsigned long long> one;
        if (!Values(tag, index, 1, one))
            return false;
        value = one[0];
        return true;
    }
    unsigned long long ValueOr(unsigned tag, unsigned long long fallback) const
    {
        unsigned long long value = 0;
        return Value(tag, 0, value) ? value : fallback;
    }

private:
    const unsigned char* Find(unsigned tag) const
    {
        const size_t entryBytes = m_bBig ? 20 : 12;
        for (size_t at = 0; at + entryBytes <= m_Table.size(); at += entryBytes)
            if (Number(&m_Table[at], 2) == tag)
                return &m_Table[at];
        return nullptr;
    }
    // Bytes of one value: SHORT, LONG, or the 8-byte LONG8 and IFD8.
    unsigned ValueBytes(const unsigned char* entry) const
    {
        switch (Number(entry + 2, 2)) {
        case 3:
            return 2;
        case 4:
        case 13:
            return 4;
        case 16:
        case 18:
            return 8;
        default:
            return 0;
        }
    }
    unsigned long long Number(const unsigned char* p, unsigned size) const
    {
        unsigned long long value = 0;
        for (unsigned i = 0; i < size; ++i)
            value |= static_cast<unsigned long long>(p[i]) << (8 * (m_bLittle ? i : size - 1 - i));
        return value;
    }

    const CFileBytes& m_Bytes;
    bool m_bLittle = true;
    bool m_bBig = false;
    std::vector<unsigned char> m_Table;
};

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
        return kCut;
    const unsigned compression = static_cast<unsigned>(directory.ValueOr(Compression, 1));
    const unsigned long long fileBytes = bytes.Size();
    unsigned long long total = 0;
    std::vector<unsigned long long> offsets, counts;
    for (unsigned long long i = 0; i < chunks; ++i) {
        const unsigned long long batch = i % 4096;
        if (batch == 0 && (!directory.Values(offsetsTag, i, std::min(4096ull, chunks - i), offsets) ||
                           !directory.Values(countsTag, i, std::min(4096ull, chunks - i), counts)))
            return kCut;
        const unsigned long long at = offsets[batch], packed = counts[batch];
        if (at > fileBytes || packed > fileBytes - at)
            return kCut;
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

// Big-endian numbers of a byte buffer.
uint32_t Big16(const unsigned char* p)
{
    return uint32_t(p[0]) << 8 | uint32_t(p[1]);
}
uint32_t Big32(const unsigned char* p)
{
    return Big16(p) << 16 | Big16(p + 2);
}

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
            reason = kCut;
            break;
        }
        at = data + length + 4;
        if (std::memcmp(chunk + 4, "IDAT", 4) != 0)
            continue;
        for (unsigned long long done = 0; !ended && done < length && unpacked < needed;) {
            const unsigned long long take = std::min<unsigned long long>(in.size(), length - done);
            if (!bytes.Read(in.data(), take, data + done)) {
                reason = kCut;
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
            return blocks ? kCut : std::string();
        if (byte != 0xFF)
            return "it is broken: byte " + std::to_string(at) + " is not the marker that must be there";
        while (byte == 0xFF) {
            if (!bytes.Read(&byte, 1, ++at))
                return blocks ? kCut : std::string();
        }
        const unsigned code = byte;
        ++at;
        if (code == 0x00)
            return "it is broken: byte " + std::to_string(at - 2) + " is not the marker that must be there";
        if (code == 0x01 || code == 0xD8 || (code >= 0xD0 && code <= 0xD7))
            continue;
        if (code == 0xD9)
            return blocks ? kCut : std::string();
        unsigned char lengthBytes[2] = {};
        if (!bytes.Read(lengthBytes, 2, at))
            return blocks ? kCut : std::string();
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
                return kCut;
            const unsigned long long lines = Big16(head + 1);
            const unsigned long long columns = Big16(head + 3);
            const unsigned components = head[5];
            std::vector<unsigned char> table(components * 3ull);
            if (!bytes.Read(table.data(), table.size(), at + 8))
                return kCut;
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

// The claim check; strict: a missing file or one no image reader opens fails too.
bool CheckImage(const CUserFile& file, bool strict, std::string& error)
{
    const std::string& path = file.Path();
    const unsigned long long bytes = file.Size();
    if (bytes > g_nLargestImageFileBytes) {
        error = "file of " + std::to_string(bytes) + " bytes is larger than the " +
                std::to_string(g_nLargestImageFileBytes) + " bytes allowed: " + path;
        return false;
    }
    OIIO::ImageSpec spec;
    std::string format;
    try {
        const std::unique_ptr<OIIO::ImageInput> input = OIIO::ImageInput::open(file.DescriptorPath());
        if (!input) {
            const std::string reason = OIIO::geterror();
            if (strict)
                error = "not an image that can be read (" + reason + "): " + path;
            return !strict;
        }
        spec = input->spec();
        format = input->format_name();
    } catch (const std::exception& exception) {
        if (strict)
            error = "not an image that can be read (" + std::string(exception.what()) + "): " + path;
        return !strict;
    }
    const auto positive = [](int value) {
        return value > 0 ? static_cast<unsigned long long>(value) : 0ull;
    };
    const unsigned long long width = positive(spec.width);
    const unsigned long long height = positive(spec.height);
    const unsigned long long depth = std::max(1ull, positive(spec.depth));
    const std::string claim = "the image declares " + std::to_string(width) + " x " +
                              std::to_string(height) + " pixels";
    if (width > g_nLongestImageSide || height > g_nLongestImageSide) {
        error = claim + ", a side longer than " + std::to_string(g_nLongestImageSide) + ": " + path;
        return false;
    }
    if (width * height > g_nLargestImagePixels / depth) {
        error = claim + ", more than " + std::to_string(g_nLargestImagePixels) + ": " + path;
        return false;
    }
    if (format == "hdr" && bytes / SmallestRadianceScanline(static_cast<unsigned>(width)) < height) {
        error = claim + ", more than its " + std::to_string(bytes) + " bytes can hold: " + path;
        return false;
    }
    const CFileBytes data(file);
    std::string reason;
    if (format == "openexr")
        reason = ExrChunksSuffice(data, path);
    else if (format == "tiff")
        reason = TiffChunksSuffice(data);
    else if (format == "png")
        reason = PngDataSuffices(data);
    else if (format == "jpeg")
        reason = JpegDataSuffices(data);
    if (!reason.empty()) {
        error = claim + ", but " + reason + ": " + path;
        return false;
    }
    return true;
}

// Opens path once for the check; a file that is not there passes unless strict.
bool CheckImagePath(const std::string& path, bool strict, std::string& error)
{
    CUserFile file;
    std::string refused;
    switch (file.Open(path, g_nLargestImageFileBytes, refused)) {
    case eUserFile::Missing:
        if (strict)
            error = refused;
        return !strict;
    case eUserFile::Refused:
        error = refused;
        return false;
    case eUserFile::Usable:
        break;
    }
    return CheckImage(file, strict, error);
}

} // namespace

bool CheckImageFileClaim(const CUserFile& file, std::string& error)
{
    return CheckImage(file, false, error);
}

bool CheckImageFileClaim(const std::string& path, std::string& error)
{
    return CheckImagePath(path, false, error);
}

bool CheckImageFile(const std::string& path, std::string& error)
{
    return CheckImagePath(path, true, error);
}
