#include "scene/shading/ImageFileCheck.h"

#include "core/UserFile.h"

#include <OpenEXR/openexr.h>
#include <OpenImageIO/imageio.h>

#include <algorithm>
#include <cstring>
#include <exception>
#include <fstream>
#include <memory>
#include <vector>

namespace {

// Whether every chunk of the first part of an OpenEXR file lies within its bytes. The chunk
// table and each chunk's own small header are read; no pixels.
bool ExrChunksPresent(const std::string& path, unsigned long long fileBytes)
{
    exr_context_initializer_t init = EXR_DEFAULT_CONTEXT_INITIALIZER;
    init.error_handler_fn = [](exr_const_context_t, exr_result_t, const char*) {};
    exr_context_t context = nullptr;
    if (exr_start_read(&context, path.c_str(), &init) != EXR_ERR_SUCCESS) {
        exr_finish(&context);
        return true; // not ours to judge: the reader reports it
    }
    const auto inside = [fileBytes](const exr_chunk_info_t& chunk) {
        return chunk.data_offset <= fileBytes && chunk.packed_size <= fileBytes - chunk.data_offset;
    };
    bool present = true;
    exr_storage_t storage = EXR_STORAGE_LAST_TYPE;
    exr_attr_box2i_t window = {};
    exr_chunk_info_t chunk = {};
    if (exr_get_storage(context, 0, &storage) != EXR_ERR_SUCCESS ||
        exr_get_data_window(context, 0, &window) != EXR_ERR_SUCCESS) {
        present = false;
    } else if (storage == EXR_STORAGE_SCANLINE || storage == EXR_STORAGE_DEEP_SCANLINE) {
        int32_t lines = 0;
        present = exr_get_scanlines_per_chunk(context, 0, &lines) == EXR_ERR_SUCCESS && lines > 0;
        for (long long y = window.min.y; present && y <= window.max.y; y += lines)
            present = exr_read_scanline_chunk_info(context, 0, static_cast<int>(y), &chunk) ==
                          EXR_ERR_SUCCESS &&
                      inside(chunk);
    } else {
        int32_t levelsX = 0, levelsY = 0;
        uint32_t sizeX = 0, sizeY = 0;
        exr_tile_level_mode_t mode = EXR_TILE_LAST_TYPE;
        exr_tile_round_mode_t round = EXR_TILE_ROUND_LAST_TYPE;
        present = exr_get_tile_levels(context, 0, &levelsX, &levelsY) == EXR_ERR_SUCCESS &&
                  exr_get_tile_descriptor(context, 0, &sizeX, &sizeY, &mode, &round) ==
                      EXR_ERR_SUCCESS;
        for (int ly = 0; present && ly < levelsY; ++ly) {
            for (int lx = 0; present && lx < levelsX; ++lx) {
                // Only the diagonal of a MIP-mapped file exists; a ripmap has every pair.
                if (mode != EXR_TILE_RIPMAP_LEVELS && lx != ly)
                    continue;
                int32_t tileW = 0, tileH = 0, levelW = 0, levelH = 0;
                present = exr_get_tile_sizes(context, 0, lx, ly, &tileW, &tileH) ==
                              EXR_ERR_SUCCESS &&
                          exr_get_level_sizes(context, 0, lx, ly, &levelW, &levelH) ==
                              EXR_ERR_SUCCESS &&
                          tileW > 0 && tileH > 0;
                for (int ty = 0; present && ty * static_cast<long long>(tileH) < levelH; ++ty)
                    for (int tx = 0; present && tx * static_cast<long long>(tileW) < levelW; ++tx)
                        present = exr_read_tile_chunk_info(context, 0, tx, ty, lx, ly, &chunk) ==
                                      EXR_ERR_SUCCESS &&
                                  inside(chunk);
            }
        }
    }
    exr_finish(&context);
    return present;
}

// Whether every strip or tile listed in the first directory of a classic TIFF file lies within
// its bytes. Only the directory and the two tables are read; BigTIFF and a layout this does not
// know pass (the reader judges those).
bool TiffChunksPresent(const std::string& path, unsigned long long fileBytes)
{
    std::ifstream in(path, std::ios::binary);
    unsigned char head[8] = {};
    if (!in.read(reinterpret_cast<char*>(head), sizeof head))
        return true;
    const bool little = head[0] == 'I' && head[1] == 'I';
    if (!little && !(head[0] == 'M' && head[1] == 'M'))
        return true;
    const auto u16 = [little](const unsigned char* p) {
        return little ? unsigned(p[0]) | unsigned(p[1]) << 8 : unsigned(p[0]) << 8 | unsigned(p[1]);
    };
    const auto u32 = [little](const unsigned char* p) {
        return little ? uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 |
                            uint32_t(p[3]) << 24
                      : uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 |
                            uint32_t(p[3]);
    };
    if (u16(head + 2) != 42)
        return true;
    const unsigned long long directory = u32(head + 4);
    unsigned char countBytes[2] = {};
    if (directory + 2 > fileBytes || !in.seekg(static_cast<std::streamoff>(directory)) ||
        !in.read(reinterpret_cast<char*>(countBytes), 2))
        return false;
    const unsigned entries = u16(countBytes);
    std::vector<unsigned char> table(static_cast<size_t>(entries) * 12);
    if (directory + 2 + table.size() > fileBytes ||
        !in.read(reinterpret_cast<char*>(table.data()), static_cast<std::streamsize>(table.size())))
        return false;
    // The values of one table entry (SHORT or LONG); false when they lie beyond the file.
    const auto values = [&](const unsigned char* entry, std::vector<uint32_t>& out) {
        const unsigned type = u16(entry + 2);
        const unsigned long long count = u32(entry + 4);
        const unsigned size = type == 3 ? 2 : type == 4 ? 4 : 0;
        if (size == 0)
            return true;
        const unsigned long long bytes = count * size;
        std::vector<unsigned char> raw(4);
        if (bytes <= 4) {
            std::copy(entry + 8, entry + 12, raw.begin());
        } else {
            const unsigned long long at = u32(entry + 8);
            if (at + bytes > fileBytes)
                return false;
            raw.resize(static_cast<size_t>(bytes));
            if (!in.seekg(static_cast<std::streamoff>(at)) ||
                !in.read(reinterpret_cast<char*>(raw.data()), static_cast<std::streamsize>(bytes)))
                return false;
        }
        out.resize(static_cast<size_t>(count));
        for (size_t i = 0; i < out.size(); ++i)
            out[i] = size == 2 ? u16(&raw[i * 2]) : u32(&raw[i * 4]);
        return true;
    };
    std::vector<uint32_t> offsets, counts;
    for (unsigned i = 0; i < entries; ++i) {
        const unsigned char* entry = &table[static_cast<size_t>(i) * 12];
        const unsigned tag = u16(entry);
        if ((tag == 273 || tag == 324) && !values(entry, offsets))
            return false;
        if ((tag == 279 || tag == 325) && !values(entry, counts))
            return false;
    }
    if (offsets.size() != counts.size())
        return offsets.empty() || counts.empty();
    for (size_t i = 0; i < offsets.size(); ++i)
        if (static_cast<unsigned long long>(offsets[i]) + counts[i] > fileBytes)
            return false;
    return true;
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

// Whether a PNG file's compressed pixel data can hold the pixels its header declares: its
// IDAT chunks lie within the file, and hold at least one byte for every 1032 bytes of pixels
// (the most deflate can pack into a byte). Only the chunk headers are read.
bool PngDataSuffices(const std::string& path, unsigned long long fileBytes)
{
    std::ifstream in(path, std::ios::binary);
    unsigned char head[8 + 8 + 13] = {};
    if (!in.read(reinterpret_cast<char*>(head), sizeof head) ||
        std::memcmp(head + 12, "IHDR", 4) != 0)
        return true;
    static const unsigned channelsOfType[7] = {1, 0, 3, 1, 2, 0, 4};
    const unsigned type = head[16 + 9];
    const unsigned long long pixelBits = static_cast<unsigned long long>(Big32(head + 16)) *
                                         Big32(head + 20) * head[16 + 8] *
                                         (type < 7 ? channelsOfType[type] : 0);
    unsigned long long packed = 0;
    unsigned long long at = 8;
    for (;;) {
        unsigned char chunk[8] = {};
        if (!in.seekg(static_cast<std::streamoff>(at)) ||
            !in.read(reinterpret_cast<char*>(chunk), sizeof chunk))
            break;
        const unsigned long long end = at + 12 + Big32(chunk);
        const bool data = std::memcmp(chunk + 4, "IDAT", 4) == 0;
        if (data && end > fileBytes)
            return false;
        if (data)
            packed += Big32(chunk);
        if (std::memcmp(chunk + 4, "IEND", 4) == 0 || end > fileBytes)
            break;
        at = end;
    }
    return packed >= pixelBits / 8 / 1032;
}

// Whether a JPEG file's coded data can hold the blocks its frame declares: a Huffman-coded
// picture spends at least one bit on every 8 x 8 block of a full-resolution component. Only
// the markers up to the first scan are read; arithmetic-coded pictures pass.
bool JpegDataSuffices(const std::string& path, unsigned long long fileBytes)
{
    std::ifstream in(path, std::ios::binary);
    unsigned char marker[4] = {};
    if (!in.read(reinterpret_cast<char*>(marker), 2) || marker[0] != 0xFF || marker[1] != 0xD8)
        return true;
    unsigned long long blocks = 0;
    for (unsigned long long at = 2; in.seekg(static_cast<std::streamoff>(at)) &&
                                    in.read(reinterpret_cast<char*>(marker), 4);) {
        if (marker[0] != 0xFF)
            return true;
        const unsigned code = marker[1];
        const unsigned long long length = Big16(marker + 2);
        const bool huffmanFrame = code >= 0xC0 && code <= 0xC3;
        const bool arithmeticFrame = code >= 0xC9 && code <= 0xCB;
        if (arithmeticFrame)
            return true;
        if (huffmanFrame) {
            unsigned char frame[5] = {};
            if (!in.read(reinterpret_cast<char*>(frame), sizeof frame))
                return true;
            blocks = (Big16(frame + 1) + 7ull) / 8 * ((Big16(frame + 3) + 7ull) / 8);
        }
        if (code == 0xDA)
            return fileBytes - std::min(fileBytes, at) >= blocks / 8;
        at += 2 + length;
    }
    return true;
}

// The claim check; strict: a missing file or one no image reader opens fails too.
bool CheckImage(const CUserFile& file, bool strict, std::string& error)
{
    const std::string& path = file.Path();
    const std::string opened = file.DescriptorPath();
    const unsigned long long bytes = file.Size();
    if (bytes > g_nLargestImageFileBytes) {
        error = "file of " + std::to_string(bytes) + " bytes is larger than the " +
                std::to_string(g_nLargestImageFileBytes) + " bytes allowed: " + path;
        return false;
    }
    OIIO::ImageSpec spec;
    std::string format;
    try {
        const std::unique_ptr<OIIO::ImageInput> input = OIIO::ImageInput::open(opened);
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
    if ((format == "openexr" && !ExrChunksPresent(opened, bytes)) ||
        (format == "tiff" && !TiffChunksPresent(opened, bytes)) ||
        (format == "png" && !PngDataSuffices(opened, bytes)) ||
        (format == "jpeg" && !JpegDataSuffices(opened, bytes))) {
        error = claim + ", but its data ends before its pixels do: " + path;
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
