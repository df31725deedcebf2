#include "pictures/decoder/ClaimCheck.h"

#include "pictures/decoder/CFileBytes.h"

#include <OpenEXR/openexr.h>

#include <algorithm>

// Most bytes of pixels each compression of OpenEXR packs into one byte: a run-length record
// holds 128 bytes in 2; deflate 258 in 2 bits; Pxr24 deflates floats cut to 3 bytes; a B44A
// block holds 32 bytes in 3. The Huffman coder of Piz is no better than deflate. Dwa and any
// later coder get a bound above what their headers and deflated DC terms allow.
namespace {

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

} // namespace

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
            reason = kClaimCut;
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
        reason = kClaimCut;
    } else if (storage == EXR_STORAGE_SCANLINE || storage == EXR_STORAGE_DEEP_SCANLINE) {
        int32_t lines = 0;
        going = exr_get_scanlines_per_chunk(context, 0, &lines) == EXR_ERR_SUCCESS && lines > 0;
        if (!going)
            reason = kClaimCut;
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
            reason = kClaimCut;
        // The levels of a MIP-mapped file are (0, 0), (1, 1) and so on. Of a ripmap only the
        // first level is read, and OpenEXR 3.1 looks up its other levels' chunks at the wrong
        // places in the table.
        const int levels = mode == EXR_TILE_RIPMAP_LEVELS ? 1 : std::min(levelsX, levelsY);
        for (int level = 0; going && level < levels; ++level) {
            int32_t tileW = 0, tileH = 0, levelW = 0, levelH = 0;
            going =
                exr_get_tile_sizes(context, 0, level, level, &tileW, &tileH) == EXR_ERR_SUCCESS &&
                exr_get_level_sizes(context, 0, level, level, &levelW, &levelH) ==
                    EXR_ERR_SUCCESS &&
                tileW > 0 && tileH > 0;
            if (!going)
                reason = kClaimCut;
            for (int ty = 0; going && ty * static_cast<long long>(tileH) < levelH; ++ty)
                for (int tx = 0; going && tx * static_cast<long long>(tileW) < levelW; ++tx)
                    going = judge(
                        exr_read_tile_chunk_info(context, 0, tx, ty, level, level, &chunk), chunk);
        }
    }
    exr_finish(&context);
    if (reason.empty() && total > fileBytes)
        reason = "its chunks add up to " + std::to_string(total) + " bytes, more than the file holds";
    return reason;
}
