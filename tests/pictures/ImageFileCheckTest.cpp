// The size an image declares is checked against the file before any reader believes it.
#include "TestImages.h"

#include "CScratchFolder.h"
#include "core/UserFile.h"
#include "pictures/CPictureDecoder.h"
#include "pictures/PictureFormat.h"
#include "pictures/PictureLimits.h"
#include "pictures/decoder/CImageFileReader.h"
#include "pictures/decoder/CRadianceReader.h"

#include <OpenEXR/ImfTiledOutputFile.h>
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>

namespace {

// The claim check as the decoder process runs it, here in the test's own process: the format
// named by the file's bytes, its header read by that format's reader, then the check.
bool CheckImageFileClaim(const std::string& path, std::string& error)
{
    // Declared before the readers, which borrow its descriptor, so it is destroyed after them.
    CUserFile file;
    std::string format;
    // The steps run in order and stop at the first failure, whose reason stays in error. Open
    // turns away what is missing or not a regular file, so the format is looked for only in a file
    // that can be read.
    if (file.Open(path, g_nLargestImageFileBytes, error) != eUserFile::Usable ||
        !NamePictureFormat(file, format, error))
        return false;
    // Radiance has a reader of its own, whose ReadHeader makes the check. For the other formats it
    // is part of CImageFileReader::Open.
    if (format == "hdr") {
        CRadianceReader radiance(CRadianceReader::FromDescriptor(file.Descriptor(), file.Size()), file.Size());
        return radiance.ReadHeader(error);
    }
    CImageFileReader reader;
    return reader.Open(file.Descriptor(), file.Size(), format, path, error);
}

// A Radiance picture whose header declares width x height and that holds body bytes of
// pixel records after the header.
void WriteRadiance(const std::string& path, unsigned width, unsigned height, size_t body)
{
    std::ofstream out(path, std::ios::binary);
    out << "#?RADIANCE\nFORMAT=32-bit_rle_rgbe\n\n-Y " << height << " +X " << width << "\n";
    // Filler, not coded rows. Only the header is read here, so what counts is how many bytes
    // follow it.
    out << std::string(body, '\x40');
}

// An uncompressed 8-bit grey TIFF (little-endian) declaring width x height in one strip, of
// the given size in bytes: its strip runs past the end when the size is smaller than the
// picture.
void WriteGreyTiff(const std::string& path, uint32_t width, uint32_t height, size_t size)
{
    // The length is given because the literal holds a zero byte, which would otherwise end the
    // string after three characters.
    std::string file("II*\0", 4);
    // Appends the low bytes first, as a little-endian TIFF needs: put(256, 2) adds 0x00, then
    // 0x01.
    const auto put = [&file](uint32_t value, int bytes) {
        for (int i = 0; i < bytes; ++i)
            file.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
    };
    // The directory starts at byte 8, right after this header.
    put(8, 4);
    // Each entry is a tag, a field type (3 for 16 bits, 4 for 32 bits) and a value, in rising
    // order of tags as TIFF requires. Tag 273 puts the strip at byte 256, and tag 279 gives it
    // width * height bytes whatever the file really holds.
    const uint32_t entries[][3] = {{256, 4, width},      {257, 4, height}, {258, 3, 8},
                                   {259, 3, 1},          {262, 3, 1},      {273, 4, 256},
                                   {277, 3, 1},          {278, 4, height}, {279, 4, width * height}};
    put(static_cast<uint32_t>(std::size(entries)), 2);
    for (const auto& entry : entries) {
        put(entry[0], 2);
        put(entry[1], 2);
        // Each entry holds a single value, small enough to stand in the entry itself.
        put(1, 4);
        // A 16-bit value belongs in the first two bytes of this field. Writing it as four
        // little-endian bytes puts it there: 8 becomes 08 00 00 00.
        put(entry[2], 4);
    }
    // No further directory follows.
    put(0, 4);
    // The directory ends at byte 8 + 2 + 9 * 12 + 4 = 122. Padding to at least 256 keeps it whole
    // and lets the pixels start where tag 273 says. With a size of 40 * 1024, a picture of 16384 x
    // 8192 has 40704 bytes for a strip of 134217728.
    file.resize(std::max<size_t>(size, 256), '\x40');
    std::ofstream(path, std::ios::binary) << file;
}


// An OpenEXR file of channels half channels, every sample the same (the most any compression
// packs), written by the OpenEXR library: scanlines, or tiles of 64 x 64 when tiled.
void WriteConstantExr(const std::string& path, int width, int height, int channels,
                      Imf::Compression compression, bool tiled)
{
    Imf::Header header(width, height);
    header.compression() = compression;
    // One row that every row is read from.
    std::vector<half> row(static_cast<size_t>(width), half(0.5f));
    Imf::FrameBuffer frame;
    for (int c = 0; c < channels; ++c) {
        // Counting from 100 keeps the names equally long, so that OpenEXR's sorting by name agrees
        // with their number; "c10" would sort before "c2".
        const std::string name = "c" + std::to_string(100 + c);
        header.channels().insert(name, Imf::Channel(Imf::HALF));
        // The row stride of 0 makes every row read the same memory, and the channels share it too,
        // so one row is enough for a file of any height.
        frame.insert(name, Imf::Slice(Imf::HALF, reinterpret_cast<char*>(row.data()), sizeof(half), 0));
    }
    if (!tiled) {
        // The header is complete by now, since the file is written from the header it is
        // constructed with. Leaving the block destroys the file object and closes the file before
        // the caller checks it.
        Imf::OutputFile file(path.c_str(), header);
        file.setFrameBuffer(frame);
        file.writePixels(height);
        return;
    }
    // The tile size has to be in the header before the tiled file is constructed from it.
    header.setTileDescription(Imf::TileDescription(64, 64, Imf::ONE_LEVEL));
    Imf::TiledOutputFile file(path.c_str(), header);
    file.setFrameBuffer(frame);
    // Both ranges include their last tile, hence the - 1.
    file.writeTiles(0, file.numXTiles() - 1, 0, file.numYTiles() - 1);
}

// A TIFF file of channels channels of the given format, every sample the same, written by the
// image library with the compression named.
void WriteConstantTiff(const std::string& path, int width, int height, int channels,
                       OIIO::TypeDesc format, const char* compression, bool big, bool tiled)
{
    OIIO::ImageSpec spec(width, height, channels, format);
    spec.attribute("compression", compression);
    // BigTIFF has 64-bit offsets and a directory of another layout, so it takes the check through
    // different parsing.
    spec.attribute("tiff:bigtiff", big ? 1 : 0);
    if (tiled)
        spec.tile_width = spec.tile_height = 64;
    // Kept as floats for either format; the library converts to 8 bits while writing.
    const std::vector<float> pixels(static_cast<size_t>(width) * height * channels, 0.5f);
    auto out = OIIO::ImageOutput::create(path);
    // ASSERT needs a function returning void, and a failure ends only this helper. The caller goes
    // on, with the failure recorded.
    ASSERT_TRUE(out && out->open(path, spec)) << OIIO::geterror();
    ASSERT_TRUE(out->write_image(OIIO::TypeDesc::FLOAT, pixels.data())) << out->geterror();
    // Closed explicitly so that a failure to finish the file shows here, and not as a refusal
    // later.
    ASSERT_TRUE(out->close());
}

// One file and the verdict expected of it. A null make leaves the path without a file. The reason
// is a part of the message, looked at only when the file is to be refused.
struct ClaimCase
{
    const char* name;
    std::function<void(const std::string&)> make;
    bool accepted;
    const char* reason;
};

class ImageFileCheckTest : public ::testing::TestWithParam<ClaimCase>
{
protected:
    CScratchFolder m_folder;
};

TEST_P(ImageFileCheckTest, ClaimIsCheckedAgainstTheFile)
{
    const ClaimCase& c = GetParam();
    const std::string path = m_folder.File(c.name);
    if (c.make)
        c.make(path);
    std::string error;
    EXPECT_EQ(CheckImageFileClaim(path, error), c.accepted) << error;
    if (!c.accepted) {
        // Matched as a part of the message, since the full text may also hold the path and byte
        // positions that vary.
        EXPECT_NE(error.find(c.reason), std::string::npos) << error;
    }
}

// The smallest scanline of 30000 pixels is 4 bytes for the first pixel and 4 per byte of the
// remaining count 29999 (two bytes): 12 bytes; of 8192 pixels also 12.
INSTANTIATE_TEST_SUITE_P(
    Images, ImageFileCheckTest,
    ::testing::Values(
        ClaimCase{"honest.hdr", [](const std::string& p) { WriteRadiance(p, 4, 2, 4 * 4 * 2); },
                  true, ""},
        ClaimCase{"lying.hdr",
                  [](const std::string& p) { WriteRadiance(p, 8192, 8192, 40 * 1024); }, false,
                  "declares 8192 x 8192 pixels, more than its"},
        ClaimCase{"just-enough.hdr",
                  [](const std::string& p) { WriteRadiance(p, 30000, 1000, 12 * 1000); }, true,
                  ""},
        ClaimCase{"too-many-pixels.hdr",
                  [](const std::string& p) { WriteRadiance(p, 16385, 8193, 12 * 8193); }, false,
                  "more than 134217728"},
        ClaimCase{"small.exr",
                  [](const std::string& p) {
                      TestImages::WriteImage(p, 4, 4, OIIO::TypeDesc::HALF,
                                             [](int, int) { return TestImages::Pixel{1, 1, 1, 1}; });
                  },
                  true, ""},
        ClaimCase{"missing.hdr", nullptr, false, "no such file"},
        ClaimCase{"text.hdr",
                  [](const std::string& p) { std::ofstream(p) << "not an image"; }, false,
                  "its name says it is Radiance HDR, but its first bytes say otherwise"},
        ClaimCase{"fifo.hdr", [](const std::string& p) { mkfifo(p.c_str(), 0600); }, false,
                  "not a regular file (a pipe (FIFO))"},
        ClaimCase{"zero-link.exr",
                  [](const std::string& p) { symlink("/dev/zero", p.c_str()); }, false,
                  "not a regular file (a device)"},
        ClaimCase{"folder.exr", [](const std::string& p) { mkdir(p.c_str(), 0700); }, false,
                  "not a regular file (a folder)"},
        // 20 bytes a scanline hold 44444444 pixels, but no picture is that wide.
        ClaimCase{"wide.hdr",
                  [](const std::string& p) { WriteRadiance(p, 44444444, 2, 2 * 20); }, false,
                  "declares 44444444 x 2 pixels, a side longer than 65536"},
        ClaimCase{"unfinished.exr",
                  [](const std::string& p) { TestImages::WriteUnfinishedExr(p, 16384, 8192, 16); },
                  false, "declares 16384 x 8192 pixels, but its data ends before its pixels do"},
        ClaimCase{"finished.exr",
                  [](const std::string& p) { TestImages::WriteUnfinishedExr(p, 64, 64, 64); },
                  true, ""},
        ClaimCase{"cut.exr",
                  [](const std::string& p) {
                      TestImages::WriteImage(p, 64, 64, OIIO::TypeDesc::FLOAT,
                                             [](int x, int y) {
                                                 return TestImages::Pixel{float(x), float(y), 0, 1};
                                             });
                      // The header survives the cut, as the expected reason still quotes the
                      // declared size.
                      std::filesystem::resize_file(p, std::filesystem::file_size(p) / 2);
                  },
                  false, "declares 64 x 64 pixels, but its data ends before its pixels do"},
        ClaimCase{"whole.tif",
                  [](const std::string& p) {
                      TestImages::WriteImage(p, 64, 64, OIIO::TypeDesc::UINT8, [](int x, int y) {
                          return TestImages::Pixel{x / 64.0f, y / 64.0f, 0, 1};
                      });
                  },
                  true, ""},
        ClaimCase{"whole.png",
                  [](const std::string& p) {
                      TestImages::WriteImage(p, 64, 64, OIIO::TypeDesc::UINT8, [](int x, int y) {
                          return TestImages::Pixel{x / 64.0f, y / 64.0f, 0, 1};
                      });
                  },
                  true, ""},
        ClaimCase{"lying.png",
                  [](const std::string& p) { TestImages::WriteLyingPng(p, 16384, 8192); }, false,
                  "declares 16384 x 8192 pixels, but its pixel data unpacks to"},
        ClaimCase{"whole.jpg",
                  [](const std::string& p) { TestImages::WriteLyingJpeg(p, 64, 64); }, true, ""},
        ClaimCase{"lying.jpg",
                  [](const std::string& p) { TestImages::WriteLyingJpeg(p, 16384, 8192); },
                  false, "bytes of coded data cannot hold its 3145728 blocks (at least 393216 bytes)"},
        ClaimCase{"honest.tif",
                  [](const std::string& p) { WriteGreyTiff(p, 64, 32, 256 + 64 * 32); }, true,
                  ""},
        ClaimCase{"lying.tif",
                  [](const std::string& p) { WriteGreyTiff(p, 16384, 8192, 40 * 1024); }, false,
                  "declares 16384 x 8192 pixels, but its data ends before its pixels do"},
        // 16 rows of 16384 x 16 halves are 8 MB, 2 MB for 4: no chunk of 8 bytes holds them.
        ClaimCase{"16-channel-8-byte-chunks.exr",
                  [](const std::string& p) { TestImages::WriteExrOfChunks(p, 16384, 8192, 16, 0, 8); },
                  false, "its chunk of 8 bytes at byte"},
        ClaimCase{"8-channel-8-byte-chunks.exr",
                  [](const std::string& p) { TestImages::WriteExrOfChunks(p, 16384, 8192, 8, 0, 8); },
                  false, "its chunk of 8 bytes at byte"},
        ClaimCase{"4-channel-8-byte-chunks.exr",
                  [](const std::string& p) { TestImages::WriteExrOfChunks(p, 16384, 8192, 4, 0, 8); },
                  false, "cannot hold its 2097152 bytes of pixels"},
        ClaimCase{"16-channel-8-byte-tiles.exr",
                  [](const std::string& p) { TestImages::WriteExrOfChunks(p, 16384, 8192, 16, 512, 8); },
                  false, "cannot hold its 8388608 bytes of pixels"},
        // 16 rows of 16384 x 20 bytes deflate to at least 5081 bytes, of 16384 float RGBA to 4065.
        ClaimCase{"20-channel-64-byte-strips.tif",
                  [](const std::string& p) {
                      // Deflate packs at most about 1032 to 1. A strip of 16 * 16384 * 20 =
                      // 5242880 bytes therefore needs 5081 packed, far more than 64.
                      TestImages::WriteTiff(p, {16384, 8192, 20, 8, 1, 8, 16, 64, false, false});
                  },
                  false, "its chunk of 64 bytes at byte"},
        ClaimCase{"float-rgba-64-byte-strips.tif",
                  [](const std::string& p) {
                      // Here a strip is 16 rows of 16384 pixels of 16 bytes, 4194304 in all, and a
                      // 1032nd of that, rounded up, is the 4065 of the message.
                      TestImages::WriteTiff(p, {16384, 8192, 4, 32, 3, 8, 16, 64, false, false});
                  },
                  false, "cannot hold its 4194304 bytes of pixels (at least 4065 bytes packed)"},
        ClaimCase{"float-rgba-64-byte-strips-big.tif",
                  [](const std::string& p) {
                      TestImages::WriteTiff(p, {16384, 8192, 4, 32, 3, 8, 16, 64, true, false});
                  },
                  false, "cannot hold its 4194304 bytes of pixels (at least 4065 bytes packed)"},
        ClaimCase{"strips-past-the-end-big.tif",
                  [](const std::string& p) {
                      // At 8192 bytes a strip clears the least of 4065, so its size alone would
                      // pass. The refusal has to come from where the strips lie.
                      TestImages::WriteTiff(p, {16384, 8192, 4, 32, 3, 8, 16, 8192, true, true});
                  },
                  false, "but its data ends before its pixels do"},
        ClaimCase{"strips-in-place-big.tif",
                  [](const std::string& p) {
                      // Each strip is given its full unpacked size, 1024 pixels * 16 rows * 16
                      // bytes = 262144, so nothing is missing and the file passes.
                      TestImages::WriteTiff(p, {1024, 64, 4, 32, 3, 1, 16, 1024 * 16 * 16, true, false});
                  },
                  true, ""},
        // Luma of 16384 x 8192 in 8 x 8 blocks and two chroma planes of a quarter of that:
        // 3145728 blocks, at least a bit each.
        ClaimCase{"fill-bytes.jpg",
                  [](const std::string& p) { TestImages::WriteJpegWithBeforeFrame(p, 16384, 8192, "\xFF\xFF"); },
                  false, "bytes of coded data cannot hold its 3145728 blocks"},
        ClaimCase{"honest-fill-bytes.jpg",
                  [](const std::string& p) { TestImages::WriteJpegWithBeforeFrame(p, 64, 64, "\xFF\xFF"); },
                  true, ""},
        ClaimCase{"stray-byte.jpg",
                  [](const std::string& p) { TestImages::WriteJpegWithBeforeFrame(p, 16384, 8192, "\x01"); },
                  false, "it is broken: byte"},
        // 8192 rows of a filter byte and 2048 bytes; the noise stops after 10 rows.
        ClaimCase{"1-bit-20-KB.png",
                  [](const std::string& p) { TestImages::WriteOneBitPng(p, 16384, 8192, false); }, false,
                  "its pixel data unpacks to 20490 bytes, fewer than the 16785408 its rows need"},
        ClaimCase{"1-bit-honest.png",
                  [](const std::string& p) { TestImages::WriteOneBitPng(p, 16384, 8192, true); }, true, ""}),
    [](const ::testing::TestParamInfo<ClaimCase>& info) {
        // Test names may hold only letters, digits and underscores. The extension stays as part of
        // the name, which keeps lying.hdr and lying.png apart as lying_hdr and lying_png.
        std::string name = info.param.name;
        for (char& c : name)
            if (!std::isalnum(static_cast<unsigned char>(c)))
                c = '_';
        return name;
    });

// Files of the shapes above, written honestly by the libraries with every sample the same,
// which their compressions pack the most: each passes.
TEST(ImageFileCheckHonestTest, MostCompressedFilesOfEachCoderPass)
{
    CScratchFolder folder;
    const Imf::Compression exrCoders[] = {Imf::NO_COMPRESSION,  Imf::RLE_COMPRESSION,
                                          Imf::ZIPS_COMPRESSION, Imf::ZIP_COMPRESSION,
                                          Imf::PIZ_COMPRESSION,  Imf::PXR24_COMPRESSION,
                                          Imf::B44_COMPRESSION,  Imf::B44A_COMPRESSION,
                                          Imf::DWAA_COMPRESSION, Imf::DWAB_COMPRESSION};
    for (const Imf::Compression coder : exrCoders) {
        for (const int channels : {4, 16}) {
            for (const bool tiled : {false, true}) {
                // The same name serves each turn, and every file overwrites the one before.
                const std::string path = folder.File("honest.exr");
                // 256 rows fill one chunk of DWAB, the tallest of these coders, and as tiles the
                // picture is 16 x 4 whole ones.
                WriteConstantExr(path, 1024, 256, channels, coder, tiled);
                std::string error;
                // EXPECT lets the remaining combinations run after a failure, so the message has
                // to name the one that failed.
                EXPECT_TRUE(CheckImageFileClaim(path, error))
                    << "coder " << coder << ", " << channels << " channels, tiled " << tiled << ": " << error;
            }
        }
    }
    for (const char* coder : {"none", "zip", "lzw", "packbits"}) {
        for (const int channels : {1, 4, 20}) {
            for (const OIIO::TypeDesc format : {OIIO::TypeDesc::UINT8, OIIO::TypeDesc::FLOAT}) {
                for (const bool big : {false, true}) {
                    for (const bool tiled : {false, true}) {
                        const std::string path = folder.File("honest.tif");
                        // Both sides are multiples of 64, so the tiled files have no partly filled
                        // tiles.
                        WriteConstantTiff(path, 512, 128, channels, format, coder, big, tiled);
                        std::string error;
                        EXPECT_TRUE(CheckImageFileClaim(path, error))
                            << coder << ", " << channels << " channels of " << format << ", big "
                            << big << ", tiled " << tiled << ": " << error;
                    }
                }
            }
        }
    }
}

// Has no separate verdict: the reason alone tells whether the file is to be accepted.
struct UsableCase
{
    const char* name;
    std::function<void(const std::string&)> make; // null: no file
    const char* reason;                           // empty: usable
};

class ImageFileUsableTest : public ::testing::TestWithParam<UsableCase>
{
protected:
    CScratchFolder m_folder;
};

// A file asked for now must be there and be an image; the claim is checked as above.
TEST_P(ImageFileUsableTest, OnlyReadableImagesAreUsable)
{
    const UsableCase& c = GetParam();
    const std::string path = m_folder.File(c.name);
    if (c.make)
        c.make(path);
    std::string error;
    CPictureHeader header;
    // Goes through the decoder's own entry point, where the claim test above puts the steps
    // together itself. An empty reason means that the call must succeed.
    EXPECT_EQ(CPictureDecoder::ReadHeader(path, header, error), *c.reason == '\0') << error;
    // Needs no branch for usable files: an empty reason is found at position 0 of any string, so
    // the check passes for them.
    EXPECT_NE(error.find(c.reason), std::string::npos) << error;
}

// The fifo case also shows that the call returns at all: a blocking open of a pipe that nobody
// writes to would wait without end. In empty.exr the stream is created and closed at once, which
// leaves a file of 0 bytes.
INSTANTIATE_TEST_SUITE_P(
    Images, ImageFileUsableTest,
    ::testing::Values(
        UsableCase{"small.exr",
                   [](const std::string& p) {
                       TestImages::WriteImage(p, 4, 4, OIIO::TypeDesc::HALF, [](int, int) {
                           return TestImages::Pixel{1, 1, 1, 1};
                       });
                   },
                   ""},
        UsableCase{"missing.exr", nullptr, "no such file"},
        UsableCase{"text.exr", [](const std::string& p) { std::ofstream(p) << "not an image"; },
                   "its name says it is OpenEXR, but its first bytes say otherwise"},
        UsableCase{"empty.exr", [](const std::string& p) { std::ofstream{p}; },
                   "the file is empty"},
        UsableCase{"fifo.exr", [](const std::string& p) { mkfifo(p.c_str(), 0600); },
                   "not a regular file"},
        UsableCase{"unfinished.exr",
                   [](const std::string& p) { TestImages::WriteUnfinishedExr(p, 256, 128, 16); },
                   "its data ends before its pixels do"}),
    [](const ::testing::TestParamInfo<UsableCase>& info) {
        // As with the claim cases, characters that test names may not hold become underscores:
        // "small.exr" is listed as "small_exr".
        std::string name = info.param.name;
        for (char& c : name)
            if (!std::isalnum(static_cast<unsigned char>(c)))
                c = '_';
        return name;
    });

} // namespace
