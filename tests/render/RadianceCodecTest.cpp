/*
 * Pins down how Radiance pictures are coded, written and read, from single pixels up to whole
 * files. Pixel tests compare encoder and decoder results with worked numbers. Writer tests open,
 * write header and data, then close, and inspect the bytes and the folder left behind. Reader
 * tests assemble a file from header lines, a resolution line and raw bytes, load it through the
 * shared fixture, and compare pixels or the exact error text. The fixture's temporary folder and
 * last loaded size are the state those steps share.
 */
#include "core/CCacheColour.h"
#include "RadianceLoad.h"
#include "render/CPicFile.h"
#include "pictures/RgbePixel.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <limits>
#include <string>
#include <vector>

namespace {

// Builds the string byte by byte so that embedded zeros are kept; a plain string literal converted
// to std::string would end at the first zero. Values above 127 keep their bit pattern through the
// cast to char.
std::string Bytes(std::initializer_list<int> values)
{
    std::string bytes;
    for (int v : values)
        bytes.push_back(static_cast<char>(v));
    return bytes;
}

std::string Repeat(const std::string& bytes, int times)
{
    std::string out;
    for (int i = 0; i < times; ++i)
        out += bytes;
    return out;
}

class RadianceTest : public testing::Test
{
protected:
    std::string Write(const std::string& name, const std::string& bytes)
    {
        // The stream on the next line is a temporary, so it is flushed and closed before the path
        // is returned and a reader sees the full content. Binary mode keeps newline bytes from
        // being translated.
        const std::string path = m_Dir.filePath(QString::fromStdString(name)).toStdString();
        std::ofstream(path, std::ios::binary) << bytes;
        return path;
    }
    // Loads a picture written from the bytes; the pixels or, on failure, the error text.
    bool Load(const std::string& bytes, std::vector<CCacheColour>& pixels, std::string& error)
    {
        const std::string path = Write("picture.hdr", bytes);
        CCacheColour* data = nullptr;
        // Clears the size left by an earlier load, so a test can't pass on old numbers.
        m_nWidth = m_nHeight = 0;
        const bool ok = LoadHDR(path.c_str(), m_nWidth, m_nHeight, &data, error);
        // Copies the pixels out before the array is freed below. The width is widened before
        // multiplying so that the product is not computed in int. On failure the caller's vector
        // stays as it was.
        if (ok)
            pixels.assign(data, data + static_cast<size_t>(m_nWidth) * m_nHeight);
        // Success and a non-null array must go together: a refused picture hands nothing back. The
        // caller owns the array and frees it with delete[], which also accepts null.
        EXPECT_EQ(ok, data != nullptr);
        delete[] data;
        return ok;
    }
    // Every header line passed in must bring its own newline, because the newline added after them
    // forms the blank line that ends the header. The resolution is passed without one.
    static std::string Picture(const std::string& resolution, const std::string& body,
                               const std::string& headerLines = "FORMAT=32-bit_rle_rgbe\n")
    {
        return "#?RADIANCE\n" + headerLines + "\n" + resolution + "\n" + body;
    }

    // Google Test builds a new fixture for each test, so each starts with an empty folder. The
    // tests that count files in it depend on that.
    QTemporaryDir m_Dir;
    int m_nWidth = 0;
    int m_nHeight = 0;
};

struct EncodeCase
{
    const char* m_szName;
    float m_aIn[3];
    // Three mantissas in red, green, blue order, then the exponent byte, which is biased by 128.
    // They are held as int so that a mismatch prints as a number.
    int m_aBytes[4];
};

class RgbeEncodeTest : public testing::TestWithParam<EncodeCase>
{
};

TEST_P(RgbeEncodeTest, EncodesByTheSharedExponent)
{
    const EncodeCase& c = GetParam();
    const CRgbePixel pixel = EncodeRgbe(c.m_aIn[0], c.m_aIn[1], c.m_aIn[2]);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(pixel.m_aBytes[i], c.m_aBytes[i]) << i;
}

const float kNaN = std::numeric_limits<float>::quiet_NaN();
const float kInf = std::numeric_limits<float>::infinity();
INSTANTIATE_TEST_SUITE_P(
    Values, RgbeEncodeTest,
    testing::Values(EncodeCase{"Example", {1.0f, 0.5f, 0.25f}, {127, 63, 31, 129}},
                    EncodeCase{"Zero", {0, 0, 0}, {0, 0, 0, 0}},
                    EncodeCase{"Tiny", {1e-33f, 0, 0}, {0, 0, 0, 0}},
                    EncodeCase{"Negative", {-1.0f, 0.5f, -2.0f}, {0, 127, 0, 128}},
                    EncodeCase{"AllNegative", {-1.0f, -0.5f, -2.0f}, {0, 0, 0, 0}},
                    // 1e30 = 0.788886 x 2^100: 0.788886 x 255.9999 = 201.95.
                    EncodeCase{"Huge", {1e30f, 0, 0}, {201, 0, 0, 228}},
                    EncodeCase{"NaNChannel", {kNaN, 0.5f, 0.25f}, {0, 127, 63, 128}},
                    EncodeCase{"AllNaN", {kNaN, kNaN, kNaN}, {0, 0, 0, 0}},
                    EncodeCase{"Infinite", {kInf, 1, 1}, {255, 255, 255, 255}},
                    EncodeCase{"Largest", {3.4e38f, 0, 0}, {255, 255, 255, 255}}),
    [](const testing::TestParamInfo<EncodeCase>& info) { return info.param.m_szName; });

TEST(RgbeDecode, MantissaMidpointsScaledByTheExponent)
{
    float r, g, b;
    // A zero exponent byte means black whatever the mantissas hold.
    const uint8_t black[4] = {200, 100, 50, 0};
    DecodeRgbe(black, r, g, b);
    EXPECT_EQ(r, 0.0f);
    const uint8_t bytes[4] = {127, 63, 31, 129};
    DecodeRgbe(bytes, r, g, b);
    // The decoder adds half a step to the mantissa and scales by 2^(exponent - 136): 127.5 x
    // 2^(129 - 136) = 127.5 / 128. The original 1.0 therefore comes back as 0.99609375, not
    // exactly.
    EXPECT_FLOAT_EQ(r, 127.5f / 128.0f);
    EXPECT_FLOAT_EQ(g, 63.5f / 128.0f);
    EXPECT_FLOAT_EQ(b, 31.5f / 128.0f);
    const uint8_t top[4] = {255, 0, 0, 255};
    DecodeRgbe(top, r, g, b);
    EXPECT_FLOAT_EQ(r, 255.5f * std::ldexp(1.0f, 119));
    // The smallest exponents scale by subnormal powers of two.
    const uint8_t bottom[4] = {128, 255, 1, 1};
    DecodeRgbe(bottom, r, g, b);
    // Compared exactly, since 128.5 x 2^-135 = 257 x 2^-136 is representable as a subnormal float.
    // A decoder that flushed small scales to zero would fail here.
    EXPECT_EQ(r, 128.5f * std::ldexp(1.0f, -135));
    EXPECT_EQ(g, 255.5f * std::ldexp(1.0f, -135));
    EXPECT_EQ(b, 1.5f * std::ldexp(1.0f, -135));
}

TEST_F(RadianceTest, WrittenPictureReadsBackWithinOneMantissaStep)
{
    const unsigned width = 40, height = 20;
    std::vector<CCacheColour> image(width * height);
    // Green is the largest channel in every pixel, which is why the tolerance below is taken from
    // green. Alpha is 0.5 to show that it neither scales the colours nor survives the trip.
    for (unsigned i = 0; i < image.size(); ++i)
        image[i] = {0.001f * i, 1.0f + i, 0.5f, 0.5f};
    const std::string path = m_Dir.filePath("out.hdr").toStdString();
    std::string error;
    CPicFile writer;
    ASSERT_TRUE(writer.InitialiseForWriting(path.c_str(), error)) << error;
    ASSERT_TRUE(writer.WriteHeader(width, height, error));
    ASSERT_TRUE(writer.WriteData(image.data(), error, LFS_RGB));
    ASSERT_TRUE(writer.Close());
    // Hidden files are counted too, so a temporary file left after Close would show up as a second
    // entry.
    EXPECT_EQ(QDir(m_Dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 1);

    CCacheColour* data = nullptr;
    int w = 0, h = 0;
    ASSERT_TRUE(LoadHDR(path.c_str(), w, h, &data, error)) << error;
    ASSERT_EQ(w, 40);
    ASSERT_EQ(h, 20);
    for (unsigned i = 0; i < image.size(); ++i) {
        // One step of the largest channel's mantissa: at most 1/128 of it.
        const float step = image[i].g / 128.0f;
        EXPECT_NEAR(data[i].r, image[i].r, step) << i;
        EXPECT_NEAR(data[i].g, image[i].g, step) << i;
        EXPECT_NEAR(data[i].b, image[i].b, step) << i;
        // The format stores no alpha, so the reader fills in 1.
        EXPECT_EQ(data[i].a, 1.0f);
    }
    delete[] data;

    std::ifstream file(path, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(file)), {});
    const std::string header =
        "#?RADIANCE\n# Made with Lumerin\nFORMAT=32-bit_rle_rgbe\n\n-Y 20 +X 40\n";
    ASSERT_EQ(bytes.substr(0, header.size()), header);
    // Four bytes a pixel exactly: the writer stores flat records even at width 40, where
    // run-length scanlines would be allowed.
    EXPECT_EQ(bytes.size(), header.size() + 4u * width * height);
}

TEST_F(RadianceTest, ChannelSetsOfTheWriter)
{
    const CCacheColour pixel{1.0f, 0.5f, 0.25f, 0.5f};
    const struct
    {
        eRawFileFormatFlags m_eSet;
        // With alpha 0.5 the premultiplied colour is (0.5, 0.25, 0.125), whose mantissas match the
        // plain colour's but whose exponent is one lower, 128 against 129. The alpha set writes
        // 0.5 to all three channels.
        std::string m_strRecord;
    } cases[] = {{LFS_PREMULT_RGB, Bytes({127, 63, 31, 128})},
                 {LFS_RGB, Bytes({127, 63, 31, 129})},
                 {LFS_AAA, Bytes({127, 127, 127, 128})}};
    for (const auto& c : cases) {
        const std::string path = m_Dir.filePath("set.hdr").toStdString();
        std::string error;
        CPicFile writer;
        ASSERT_TRUE(writer.InitialiseForWriting(path.c_str(), error));
        ASSERT_TRUE(writer.WriteHeader(1, 1, error));
        ASSERT_TRUE(writer.WriteData(&pixel, error, c.m_eSet));
        ASSERT_TRUE(writer.Close());
        std::ifstream file(path, std::ios::binary);
        const std::string bytes((std::istreambuf_iterator<char>(file)), {});
        // The picture has one pixel, so the last four bytes are its whole record.
        EXPECT_EQ(bytes.substr(bytes.size() - 4), c.m_strRecord) << c.m_eSet;
    }
}

// A writer that fails leaves the good file in place and no stray file behind.
TEST_F(RadianceTest, FailedWritesKeepTheOldFile)
{
    const std::string path = Write("keep.hdr", "good");
    const CCacheColour pixel{1, 1, 1, 1};
    for (int set : {static_cast<int>(LFS_RGBA), 7}) {
        std::string error;
        {
            // The inner scope destroys the writer without a call to Close, as on an abandoned
            // write. The file and folder are checked only after its destructor has run.
            CPicFile writer;
            ASSERT_TRUE(writer.InitialiseForWriting(path.c_str(), error));
            ASSERT_TRUE(writer.WriteHeader(1, 1, error));
            EXPECT_FALSE(writer.WriteData(&pixel, error, static_cast<eRawFileFormatFlags>(set)));
        }
        EXPECT_EQ(error, set == LFS_RGBA
                             ? "Error Writing Data: LFS_RGBA file format is invalid for HDR files."
                             : "Error Writing Data: file format flags are invalid.");
        std::ifstream file(path, std::ios::binary);
        EXPECT_EQ(std::string((std::istreambuf_iterator<char>(file)), {}), "good");
        EXPECT_EQ(QDir(m_Dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 1);
    }
}

TEST_F(RadianceTest, WriterWithoutAFile)
{
    // The earlier text shows that opening appends to the error string, while the header and data
    // steps replace it. The folder in the path does not exist, so the open fails.
    std::string error = "earlier. ";
    CPicFile writer;
    const std::string path = m_Dir.filePath("missing/x.hdr").toStdString();
    EXPECT_FALSE(writer.InitialiseForWriting(path.c_str(), error));
    EXPECT_EQ(error, "earlier. Error Initialising Output File: Could not open file for writing ["
                         + path + "]");
    EXPECT_FALSE(writer.WriteHeader(1, 1, error));
    EXPECT_EQ(error, "Error Writing Header: File not initialised");
    // The null pixels are never needed, because the missing file must be reported first.
    EXPECT_FALSE(writer.WriteData(nullptr, error, LFS_RGB));
    EXPECT_EQ(error, "Error Writing Data: File not initialised");
    // Closing a writer that has no open file counts as success.
    EXPECT_TRUE(writer.Close());
}

// Eight records, 32 bytes. The odd last record lets the test tell that the final pixel came from
// the end of the data, and the size cases below rely on the 32 bytes.
const std::string kFlat = Repeat(Bytes({10, 20, 30, 130}), 7) + Bytes({1, 2, 3, 128});

struct HeaderCase
{
    const char* m_szName;
    std::string m_strHeaderLines;
    std::string m_strResolution;
    bool m_bLoads;
    // The expected size; refused cases leave it 0 and the test returns before comparing it.
    int m_nWidth;
    int m_nHeight;
};

// The parameter interface is added separately because the fixture already derives from
// testing::Test; TestWithParam would bring in a second copy of it.
class RadianceHeaderTest : public RadianceTest, public testing::WithParamInterface<HeaderCase>
{
};

TEST_P(RadianceHeaderTest, ReadsTheHeaderAndResolution)
{
    const HeaderCase& c = GetParam();
    std::vector<CCacheColour> pixels;
    std::string error;
    const bool ok = Load(Picture(c.m_strResolution, kFlat, c.m_strHeaderLines), pixels, error);
    ASSERT_EQ(ok, c.m_bLoads) << error;
    if (!ok) {
        EXPECT_EQ(error, "Invalid HDR file - header invalid [" + m_Dir.filePath("picture.hdr").toStdString() + "]");
        return;
    }
    EXPECT_EQ(m_nWidth, c.m_nWidth);
    EXPECT_EQ(m_nHeight, c.m_nHeight);
    // Records in file order: the first seven are (10, 20, 30, 130), the last (1, 2, 3, 128).
    EXPECT_FLOAT_EQ(pixels[0].r, 10.5f / 64.0f);
    // Exponent 130 scales by 2^-6 = 1/64 and 128 by 2^-8 = 1/256, each after adding half to the
    // mantissa.
    EXPECT_FLOAT_EQ(pixels[7].b, 3.5f / 256.0f);
}

const std::string kFormat = "FORMAT=32-bit_rle_rgbe\n";
// The second number of the resolution line is the scanline length and becomes the width, so "+X 4
// -Y 2" loads as 2 x 4 with the records neither turned nor flipped. For 257 pixels, one pixel and
// one repeat record reach only 1 + 255 = 256, so a third record is needed: 12 bytes a row, 36 for
// three rows, more than the 32 present.
INSTANTIATE_TEST_SUITE_P(
    Headers, RadianceHeaderTest,
    testing::Values(
        HeaderCase{"WithExposure", "# comment\n" + kFormat + "EXPOSURE=2.0\n", "-Y 2 +X 4", true, 4, 2},
        HeaderCase{"NoFormat", "", "-Y 2 +X 4", true, 4, 2},
        HeaderCase{"FormatWithBlanks", "FORMAT=  32-bit_rle_rgbe  \n", "-Y 2 +X 4", true, 4, 2},
        HeaderCase{"XyzeFormat", "FORMAT=32-bit_rle_xyze\n", "-Y 2 +X 4", false, 0, 0},
        HeaderCase{"LaterFormatWins", "FORMAT=32-bit_rle_xyze\n" + kFormat, "-Y 2 +X 4", true, 4, 2},
        HeaderCase{"FormatCase", "FORMAT=32-BIT_RLE_RGBE\n", "-Y 2 +X 4", false, 0, 0},
        HeaderCase{"RisingY", kFormat, "+Y 2 +X 4", true, 4, 2},
        HeaderCase{"XMajor", kFormat, "+X 4 -Y 2", true, 2, 4},
        HeaderCase{"NoX", kFormat, "-Y 2 +Z 4", false, 0, 0},
        HeaderCase{"ZeroSize", kFormat, "-Y 0 +X 4", false, 0, 0},
        HeaderCase{"NegativeSize", kFormat, "-Y -2 +X 4", false, 0, 0},
        // More scanlines than the file has bytes for, or too many pixels.
        HeaderCase{"MoreRowsThanBytes", kFormat, "-Y 9 +X 1", false, 0, 0},
        // 32 bytes hold 8 scanlines of one pixel but no scanline of 16384: any encoding of
        // one needs a pixel and two repeat records, so the claim is refused before allocating.
        HeaderCase{"RowsTooWideForTheBytes", kFormat, "-Y 8 +X 16384", false, 0, 0},
        HeaderCase{"ThreeRowsOf257Pixels", kFormat, "-Y 3 +X 257", false, 0, 0},
        HeaderCase{"Huge", kFormat, "-Y 100000 +X 100000", false, 0, 0}),
    [](const testing::TestParamInfo<HeaderCase>& info) { return info.param.m_szName; });

TEST_F(RadianceTest, HeaderWithoutItsEndIsRefused)
{
    std::vector<CCacheColour> pixels;
    std::string error;
    // The blank line that ends the header is absent, so the data runs out while header lines are
    // still being read.
    EXPECT_FALSE(Load("#?RADIANCE\nFORMAT=32-bit_rle_rgbe\n", pixels, error));
    EXPECT_NE(error.find("Invalid HDR file - header invalid ["), std::string::npos);
    // Emptied so that the exact comparison below sees only the text of the second failure.
    error.clear();
    CCacheColour* data = nullptr;
    int w = 0, h = 0;
    const std::string missing = m_Dir.filePath("none.hdr").toStdString();
    EXPECT_FALSE(LoadHDR(missing.c_str(), w, h, &data, error));
    EXPECT_EQ(error, "Could not open file [" + missing + "]");
    EXPECT_EQ(data, nullptr);
}

// The peak resident memory of this process since the last reset, in bytes.
long long PeakResidentBytes()
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.compare(0, 6, "VmHWM:") == 0)
            return std::stoll(line.substr(6)) * 1024;
    // Reached where the status file or its peak line is absent; the caller's check for a positive
    // value then stops the test.
    return -1;
}

// A 24800-byte picture claiming 2048 scanlines of 65536 pixels (2 GB as floats) whose records
// fill 6200 pixels before the file ends: the reader holds what the records filled, not the claim.
TEST_F(RadianceTest, ClaimTheDataDoesNotFillTakesNoMemory)
{
    // Writing 5 resets the peak to the current resident size on Linux. Without it, a high peak
    // from an earlier test could hide the growth measured here.
    std::ofstream("/proc/self/clear_refs") << "5";
    const long long before = PeakResidentBytes();
    ASSERT_GT(before, 0);
    // Chosen to pass the header's size check: 65536 pixels = 1 + 255 + (255 << 8) need at least
    // three records, so 2048 rows need 24576 bytes and 24800 are there. The failure must therefore
    // come from reading the pixels, as the error text below confirms.
    const std::string body = Repeat(Bytes({10, 20, 30, 130}), 6200);
    std::vector<CCacheColour> pixels;
    std::string error;
    EXPECT_FALSE(Load(Picture("-Y 2048 +X 65536", body), pixels, error));
    EXPECT_NE(error.find("Failed to read image into memory ["), std::string::npos) << error;
    // The limit of 64 MiB leaves room for the file and the filled pixels but is far below the
    // claimed 2 GB.
    EXPECT_LT(PeakResidentBytes() - before, 64ll << 20);
}

struct ScanlineCase
{
    const char* m_szName;
    int m_nWidth;
    std::string m_strScanline;
    bool m_bLoads;
    // The test compares red and green of the first pixel and red and blue of the last, so the
    // other channels given in a case have no effect.
    CCacheColour m_First; // as decoded
    CCacheColour m_Last;
};

class RadianceScanlineTest : public RadianceTest,
                             public testing::WithParamInterface<ScanlineCase>
{
};

TEST_P(RadianceScanlineTest, ReadsEachScanlineForm)
{
    const ScanlineCase& c = GetParam();
    std::vector<CCacheColour> pixels;
    std::string error;
    // One row only, so the body is a single scanline and its form alone decides the result.
    const std::string resolution = "-Y 1 +X " + std::to_string(c.m_nWidth);
    const bool ok = Load(Picture(resolution, c.m_strScanline), pixels, error);
    ASSERT_EQ(ok, c.m_bLoads) << error;
    if (!ok) {
        EXPECT_EQ(error, "Failed to read image into memory [" + m_Dir.filePath("picture.hdr").toStdString() + "]");
        return;
    }
    ASSERT_EQ(pixels.size(), static_cast<size_t>(c.m_nWidth));
    EXPECT_FLOAT_EQ(pixels.front().r, c.m_First.r);
    EXPECT_FLOAT_EQ(pixels.front().g, c.m_First.g);
    EXPECT_FLOAT_EQ(pixels.back().r, c.m_Last.r);
    EXPECT_FLOAT_EQ(pixels.back().b, c.m_Last.b);
}

// (10, 20, 30, 130) decodes to (10.5, 20.5, 30.5) / 64.
const CCacheColour kTen{10.5f / 64, 20.5f / 64, 30.5f / 64, 1};
const std::string kTenRecord = Bytes({10, 20, 30, 130});
// A run-length scanline opens with 2, 2 and the width in two bytes, then holds the red, green,
// blue and exponent planes in turn. A count above 128 is a run of count - 128 (136 repeats the
// next byte 8 times); a smaller one announces that many literal bytes. A plane may not pass the
// width: 6 literals and a run of 133 - 128 = 5 make 11, over 8. In the older form (1, 1, 1, n)
// repeats the previous pixel, and each directly following repeat record shifts its n by 8 more
// bits.
INSTANTIATE_TEST_SUITE_P(
    Forms, RadianceScanlineTest,
    testing::Values(
        ScanlineCase{"Flat", 4, Repeat(kTenRecord, 4), true, kTen, kTen},
        // Too short for run-length encoding: the first pixel is (2, 2, 0, 7).
        ScanlineCase{"SevenWideStartingLikeRle", 7, Bytes({2, 2, 0, 7}) + Repeat(kTenRecord, 6),
                     true, {std::ldexp(2.5f, -129), std::ldexp(2.5f, -129), 0, 1}, kTen},
        // Planes: a run of 8; a literal of 8; a run of 4 and a literal of 4; a run of 8.
        ScanlineCase{"RunLength", 8,
                     Bytes({2, 2, 0, 8, 136, 10, 8, 20, 20, 20, 20, 20, 20, 20, 21, 132, 30, 4,
                            30, 30, 30, 40, 136, 130}),
                     true, kTen, {10.5f / 64, 21.5f / 64, 40.5f / 64, 1}},
        ScanlineCase{"RunLengthWrongLength", 8, Bytes({2, 2, 0, 9, 136, 10, 136, 20, 136, 30, 136, 130}),
                     false, {}, {}},
        ScanlineCase{"RunPastTheLineEnd", 8,
                     Bytes({2, 2, 0, 8, 6, 1, 2, 3, 4, 5, 6, 133, 10, 136, 20, 136, 30, 136, 130}),
                     false, {}, {}},
        ScanlineCase{"LiteralPastTheLineEnd", 8, Bytes({2, 2, 0, 8, 9, 1, 2, 3, 4, 5, 6, 7, 8, 9}),
                     false, {}, {}},
        ScanlineCase{"RunLengthTruncated", 8, Bytes({2, 2, 0, 8, 136, 10, 136, 10}), false, {},
                     {}},
        // Top bit of the length byte set: not run-length, read as records.
        ScanlineCase{"RleLookalike", 8, Bytes({2, 2, 128, 130}) + Repeat(kTenRecord, 7), true,
                     {2.5f / 64, 2.5f / 64, 128.5f / 64, 1}, kTen},
        // 1 + 2 + (1 << 8) = 259 copies of the pixel.
        ScanlineCase{"OldRepeatRecords", 259,
                     kTenRecord + Bytes({1, 1, 1, 2, 1, 1, 1, 1}), true, kTen, kTen},
        ScanlineCase{"OldRepeatTooLong", 258, kTenRecord + Bytes({1, 1, 1, 2, 1, 1, 1, 1}),
                     false, {}, {}},
        ScanlineCase{"RepeatBeforeAnyPixel", 4, Bytes({1, 1, 1, 3}) + kTenRecord, false, {}, {}},
        ScanlineCase{"RepeatAfterRlePixel", 8, Bytes({2, 2, 128, 130, 1, 1, 1, 7}), true,
                     {2.5f / 64, 2.5f / 64, 128.5f / 64, 1}, {2.5f / 64, 2.5f / 64, 128.5f / 64, 1}},
        ScanlineCase{"OldTruncated", 4, Repeat(kTenRecord, 3) + Bytes({1, 2}), false, {}, {}}),
    [](const testing::TestParamInfo<ScanlineCase>& info) { return info.param.m_szName; });

} // namespace
