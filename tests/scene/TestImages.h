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

// An RGBA PNG declaring width x height whose pixel data is the start of the real data, cut at
// about 40 KB (a whole, valid chunk structure around it).
inline void WriteLyingPng(const std::string& path, uint32_t width, uint32_t height)
{
    const auto put32 = [](std::string& out, uint32_t value) {
        for (int shift = 24; shift >= 0; shift -= 8)
            out.push_back(static_cast<char>((value >> shift) & 0xFF));
    };
    const auto chunk = [&put32](std::string& out, const char* type, const std::string& data) {
        put32(out, static_cast<uint32_t>(data.size()));
        const std::string body = type + data;
        out += body;
        put32(out, static_cast<uint32_t>(crc32(0, reinterpret_cast<const Bytef*>(body.data()),
                                               static_cast<uInt>(body.size()))));
    };
    std::string header;
    put32(header, width);
    put32(header, height);
    header += std::string("\x08\x06\x00\x00\x00", 5);
    const size_t row = static_cast<size_t>(width) * 4 + 1;
    std::vector<Bytef> rows(row * 64, 0x40);
    for (size_t i = 0; i < rows.size(); i += row)
        rows[i] = 0;
    uLongf size = compressBound(static_cast<uLong>(rows.size()));
    std::vector<Bytef> packed(size);
    compress2(packed.data(), &size, rows.data(), static_cast<uLong>(rows.size()), 0);
    std::string file("\x89PNG\r\n\x1a\n", 8);
    chunk(file, "IHDR", header);
    chunk(file, "IDAT", std::string(reinterpret_cast<const char*>(packed.data()),
                                    std::min<size_t>(size, 40 * 1024)));
    chunk(file, "IEND", std::string());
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

} // namespace TestImages
