#pragma once
// Writes small generated images for the image shader tests.

#include <OpenEXR/ImfChannelList.h>
#include <OpenEXR/ImfFrameBuffer.h>
#include <OpenEXR/ImfHeader.h>
#include <OpenEXR/ImfOutputFile.h>
#include <OpenImageIO/imageio.h>

#include <zlib.h>

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

namespace TestImages {

struct Pixel
{
    float r, g, b, a;
};

using PixelFunction = std::function<Pixel(int x, int y)>;

// Writes an RGBA image of the given pixel format (FLOAT or HALF for EXR, UINT8 for PNG), the
// values stored as given (8-bit: 0..1 scaled to 0..255), alpha not associated.
inline bool WriteImage(const std::string& path, int width, int height, OIIO::TypeDesc format,
                       const PixelFunction& pixel)
{
    auto out = OIIO::ImageOutput::create(path);
    if (!out)
        return false;
    OIIO::ImageSpec spec(width, height, 4, format);
    spec.attribute("oiio:UnassociatedAlpha", 1);
    std::vector<float> data(static_cast<size_t>(width) * height * 4);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const Pixel p = pixel(x, y);
            float* d = &data[(static_cast<size_t>(y) * width + x) * 4];
            d[0] = p.r;
            d[1] = p.g;
            d[2] = p.b;
            d[3] = p.a;
        }
    }
    if (!out->open(path, spec))
        return false;
    const bool written = out->write_image(OIIO::TypeDesc::FLOAT, data.data());
    return out->close() && written;
}

// An OpenEXR file of one ZIP-compressed half channel whose header declares width x height but
// that holds only its first rows (the rest of its chunk table stays empty, as after a write
// that was cut short). Every pixel is 1, so the file stays small whatever it declares.
inline void WriteUnfinishedExr(const std::string& path, int width, int height, int rows)
{
    Imf::Header header(width, height);
    header.compression() = Imf::ZIP_COMPRESSION;
    header.channels().insert("R", Imf::Channel(Imf::HALF));
    Imf::OutputFile file(path.c_str(), header);
    // One row of ones that every row is read from.
    std::vector<half> row(static_cast<size_t>(width), half(1.0f));
    Imf::FrameBuffer frame;
    frame.insert("R", Imf::Slice(Imf::HALF, reinterpret_cast<char*>(row.data()), sizeof(half), 0));
    file.setFrameBuffer(frame);
    file.writePixels(rows);
}

// A big-endian 32-bit number, as PNG writes them.
inline void PutPng32(std::string& out, uint32_t value)
{
    for (int shift = 24; shift >= 0; shift -= 8)
        out.push_back(static_cast<char>((value >> shift) & 0xFF));
}

// One PNG chunk: length, type, data and CRC.
inline void PutPngChunk(std::string& out, const char* type, const std::string& data)
{
    PutPng32(out, static_cast<uint32_t>(data.size()));
    const std::string body = type + data;
    out += body;
    PutPng32(out, static_cast<uint32_t>(crc32(0, reinterpret_cast<const Bytef*>(body.data()),
                                              static_cast<uInt>(body.size()))));
}

// An RGBA PNG declaring width x height whose pixel data is the start of the real data, cut at
// about 40 KB (a whole, valid chunk structure around it).
inline void WriteLyingPng(const std::string& path, uint32_t width, uint32_t height)
{
    std::string header;
    PutPng32(header, width);
    PutPng32(header, height);
    header += std::string("\x08\x06\x00\x00\x00", 5);
    const size_t row = static_cast<size_t>(width) * 4 + 1;
    std::vector<Bytef> rows(row * 64, 0x40);
    for (size_t i = 0; i < rows.size(); i += row)
        rows[i] = 0;
    uLongf size = compressBound(static_cast<uLong>(rows.size()));
    std::vector<Bytef> packed(size);
    compress2(packed.data(), &size, rows.data(), static_cast<uLong>(rows.size()), 0);
    std::string file("\x89PNG\r\n\x1a\n", 8);
    PutPngChunk(file, "IHDR", header);
    PutPngChunk(file, "IDAT", std::string(reinterpret_cast<const char*>(packed.data()),
                                    std::min<size_t>(size, 40 * 1024)));
    PutPngChunk(file, "IEND", std::string());
    std::ofstream(path, std::ios::binary) << file;
}

// A small real JPEG whose frame header is then made to declare width x height.
inline void WriteLyingJpeg(const std::string& path, uint16_t width, uint16_t height)
{
    WriteImage(path, 64, 64, OIIO::TypeDesc::UINT8, [](int x, int y) {
        return Pixel{x / 64.0f, y / 64.0f, 0.5f, 1.0f};
    });
    std::ifstream in(path, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    in.close();
    for (size_t at = 2; at + 9 < bytes.size() && bytes[at] == '\xFF';) {
        const unsigned char code = static_cast<unsigned char>(bytes[at + 1]);
        if (code >= 0xC0 && code <= 0xC2) {
            bytes[at + 5] = static_cast<char>(height >> 8);
            bytes[at + 6] = static_cast<char>(height & 0xFF);
            bytes[at + 7] = static_cast<char>(width >> 8);
            bytes[at + 8] = static_cast<char>(width & 0xFF);
            break;
        }
        at += 2 + (static_cast<size_t>(static_cast<unsigned char>(bytes[at + 2])) << 8 |
                   static_cast<unsigned char>(bytes[at + 3]));
    }
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

// An OpenEXR file of channels ZIP-compressed half channels declaring width x height, written
// byte by byte: scanline chunks of 16 rows or, when tile is not 0, tiles of tile x tile
// pixels, each chunk chunkBytes bytes of filler whatever its pixels need.
inline void WriteExrOfChunks(const std::string& path, int width, int height, int channels,
                             int tile, size_t chunkBytes)
{
    std::string out("\x76\x2f\x31\x01", 4);
    const auto put = [&out](uint64_t value, int bytes) {
        for (int i = 0; i < bytes; ++i)
            out.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
    };
    const auto attribute = [&](const char* name, const char* type, const std::string& value) {
        out += std::string(name) + '\0' + type + '\0';
        put(value.size(), 4);
        out += value;
    };
    const auto ints = [](std::initializer_list<uint32_t> values) {
        std::string bytes;
        for (uint32_t v : values)
            for (int i = 0; i < 4; ++i)
                bytes.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
        return bytes;
    };
    put(tile ? 0x202 : 2, 4);
    std::string list;
    for (int c = 0; c < channels; ++c) {
        list += "c" + std::to_string(100 + c) + '\0';
        list += ints({1, 0, 1, 1}); // half; not linear, 3 reserved bytes; sampling 1 x 1
    }
    attribute("channels", "chlist", list + '\0');
    attribute("compression", "compression", std::string(1, '\x03'));
    const std::string window = ints({0, 0, uint32_t(width - 1), uint32_t(height - 1)});
    attribute("dataWindow", "box2i", window);
    attribute("displayWindow", "box2i", window);
    attribute("lineOrder", "lineOrder", std::string(1, '\0'));
    attribute("pixelAspectRatio", "float", ints({0x3F800000}));
    attribute("screenWindowCenter", "v2f", ints({0, 0}));
    attribute("screenWindowWidth", "float", ints({0x3F800000}));
    if (tile)
        attribute("tiles", "tiledesc", ints({uint32_t(tile), uint32_t(tile)}) + '\0');
    out.push_back('\0');
    const int across = tile ? (width + tile - 1) / tile : 1;
    const int chunks = tile ? across * ((height + tile - 1) / tile) : (height + 15) / 16;
    const size_t chunkHead = tile ? 20 : 8;
    const size_t first = out.size() + 8 * static_cast<size_t>(chunks);
    for (int i = 0; i < chunks; ++i)
        put(first + i * (chunkHead + chunkBytes), 8);
    for (int i = 0; i < chunks; ++i) {
        if (tile)
            out += ints({uint32_t(i % across), uint32_t(i / across), 0, 0});
        else
            put(static_cast<uint32_t>(i * 16), 4);
        put(chunkBytes, 4);
        out += std::string(chunkBytes, '\x78');
    }
    std::ofstream(path, std::ios::binary) << out;
}

// The shape of a TIFF file written byte by byte: one directory, strips of rows rows, each
// stripBytes bytes of filler (the filler left out, the strips said to lie past the end, when
// pastEnd).
struct TiffShape
{
    uint32_t width, height, samples, bits, format; // format: 1 integer, 3 float
    uint32_t compression, rows;
    size_t stripBytes;
    bool big, pastEnd;
};

inline void WriteTiff(const std::string& path, const TiffShape& s)
{
    const uint64_t strips = (s.height + s.rows - 1) / s.rows;
    const unsigned word = s.big ? 8 : 4;
    const uint16_t offsetType = s.big ? 16 : 4;
    struct Tag
    {
        uint16_t tag, type;
        std::vector<uint64_t> values;
    };
    std::vector<Tag> tags = {{256, 4, {s.width}},
                             {257, 4, {s.height}},
                             {258, 3, std::vector<uint64_t>(s.samples, s.bits)},
                             {259, 3, {s.compression}},
                             {262, 3, {s.samples >= 3 ? 2u : 1u}},
                             {273, offsetType, std::vector<uint64_t>(strips)},
                             {277, 3, {s.samples}},
                             {278, 4, {s.rows}},
                             {279, offsetType, std::vector<uint64_t>(strips, s.stripBytes)},
                             {284, 3, {1}},
                             {339, 3, std::vector<uint64_t>(s.samples, s.format)}};
    const auto size = [](uint16_t type) { return type == 3 ? 2u : type == 4 ? 4u : 8u; };
    uint64_t end = (s.big ? 16 + 8 + 20 * tags.size() : 8 + 2 + 12 * tags.size()) + word;
    std::vector<uint64_t> at(tags.size(), 0);
    for (size_t i = 0; i < tags.size(); ++i) {
        const uint64_t bytes = size(tags[i].type) * tags[i].values.size();
        if (bytes > word) {
            at[i] = end;
            end += bytes;
        }
    }
    for (uint64_t k = 0; k < strips; ++k)
        tags[5].values[k] = end + (k + (s.pastEnd ? strips : 0)) * s.stripBytes;
    std::string out(s.big ? "II+\0" : "II*\0", 4);
    const auto put = [&out](uint64_t value, unsigned bytes) {
        for (unsigned i = 0; i < bytes; ++i)
            out.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
    };
    if (s.big) {
        put(8, 2);
        put(0, 2);
        put(16, 8);
        put(tags.size(), 8);
    } else {
        put(8, 4);
        put(tags.size(), 2);
    }
    for (size_t i = 0; i < tags.size(); ++i) {
        put(tags[i].tag, 2);
        put(tags[i].type, 2);
        put(tags[i].values.size(), word);
        if (at[i] != 0) {
            put(at[i], word);
            continue;
        }
        const size_t start = out.size();
        for (uint64_t v : tags[i].values)
            put(v, size(tags[i].type));
        out.resize(start + word, '\0');
    }
    put(0, word);
    for (size_t i = 0; i < tags.size(); ++i)
        if (at[i] != 0)
            for (uint64_t v : tags[i].values)
                put(v, size(tags[i].type));
    if (!s.pastEnd)
        out += std::string(strips * s.stripBytes, '\x78');
    std::ofstream(path, std::ios::binary) << out;
}

// A grey PNG of the given bit depth declaring width x height whose pixel data is the deflated
// bytes of rows (filter bytes included) as given, at the best compression.
inline void WriteGreyPng(const std::string& path, uint32_t width, uint32_t height, int depth,
                         const std::vector<Bytef>& rows)
{
    std::string header;
    PutPng32(header, width);
    PutPng32(header, height);
    header += std::string(1, static_cast<char>(depth)) + std::string(4, '\0');
    uLongf size = compressBound(static_cast<uLong>(rows.size()));
    std::vector<Bytef> packed(size);
    compress2(packed.data(), &size, rows.data(), static_cast<uLong>(rows.size()), 9);
    std::string file("\x89PNG\r\n\x1a\n", 8);
    PutPngChunk(file, "IHDR", header);
    PutPngChunk(file, "IDAT", std::string(reinterpret_cast<const char*>(packed.data()), size));
    PutPngChunk(file, "IEND", std::string());
    std::ofstream(path, std::ios::binary) << file;
}

// A small real JPEG with the bytes given put in front of its frame marker.
inline void WriteJpegWithBeforeFrame(const std::string& path, uint16_t width, uint16_t height,
                                     const std::string& before)
{
    WriteLyingJpeg(path, width, height);
    std::ifstream in(path, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    in.close();
    bytes.insert(bytes.find("\xFF\xC0"), before);
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

// A 1-bit grey PNG declaring width x height: all its rows when honest, else only 10 rows of
// noise (about 20 KB once deflated).
inline void WriteOneBitPng(const std::string& path, uint32_t width, uint32_t height, bool honest)
{
    const size_t row = 1 + (width + 7) / 8;
    std::vector<Bytef> rows(row * (honest ? height : 10), 0);
    uint32_t noise = 12345;
    for (size_t i = 0; !honest && i < rows.size(); ++i) {
        noise = noise * 1103515245u + 12345u;
        rows[i] = i % row == 0 ? 0 : static_cast<Bytef>(noise >> 24);
    }
    WriteGreyPng(path, width, height, 1, rows);
}

} // namespace TestImages
