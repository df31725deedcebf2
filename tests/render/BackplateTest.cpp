/*
 * Checks how CBackplateHelper tells a picture's type from its path and loads the picture as a
 * lat-long background. Each loading test first puts a small file into the fixture's temporary
 * folder, OpenEXR through WriteExr and Radiance through CPicFile, then reads it back with
 * LoadBackplateImage. The loader hands back a width, a CImagePixels block that the tests view as
 * CCacheColour, and an error text. Refused pictures must leave the pixel pointer null, and the
 * error text must match, since callers may already have words in it.
 */
#include "core/CCacheColour.h"
#include "render/CBackplateHelper.h"

#include "pictures/CImagePixels.h"
#include "render/CPicFile.h"

#include <OpenEXR/ImfRgbaFile.h>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <vector>

namespace {

struct TypeCase
{
    const char* m_szPath;
    bool m_bKnown;
    bool m_bHdr;
    bool m_bExr;
};

class BackplateTypeTest : public testing::TestWithParam<TypeCase>
{
};

TEST_P(BackplateTypeTest, TypeFollowsTheExtension)
{
    // Both flags start as true, so a false in the table proves that the function writes its
    // outputs, even for a path it does not know.
    bool hdr = true, exr = true;
    EXPECT_EQ(CBackplateHelper::GetBackplateImageType(GetParam().m_szPath, hdr, exr),
              GetParam().m_bKnown);
    EXPECT_EQ(hdr, GetParam().m_bHdr);
    EXPECT_EQ(exr, GetParam().m_bExr);
}

// The table separates three answers: unknown, known with one flag set, and known with neither, as
// for "sky.tif". The path "a.b/sky.hdr" holds a dot in its folder, which must not be taken for the
// start of the extension.
INSTANTIATE_TEST_SUITE_P(Paths, BackplateTypeTest,
                         testing::Values(TypeCase{"sky.exr", true, false, true},
                                         TypeCase{"sky.EXR", true, false, true},
                                         TypeCase{"sky.Exr", true, false, true},
                                         TypeCase{"sky.hDr", true, true, false},
                                         TypeCase{"sky.tif", true, false, false},
                                         TypeCase{"a.b/sky.hdr", true, true, false},
                                         TypeCase{"sky.HDR", true, true, false},
                                         TypeCase{"sky", false, false, false}));

class BackplateTest : public testing::Test
{
protected:
    // An EXR of the given data window whose pixel (x, y) of the window is (x, y, 1, 0.5).
    std::string WriteExr(const char* name, int width, int height, int x0, int y0)
    {
        const std::string path = m_Dir.filePath(name).toStdString();
        // Box corners are inclusive, hence the - 1. The display window stays at the origin while
        // the data window moves by (x0, y0), so an offset leaves an uncovered strip at the left
        // and top.
        const Imath::Box2i window({x0, y0}, {x0 + width - 1, y0 + height - 1});
        Imf::RgbaOutputFile file(path.c_str(), Imath::Box2i({0, 0}, {width - 1, height - 1}),
                                 window, Imf::WRITE_RGBA);
        std::vector<Imf::Rgba> pixels(static_cast<size_t>(width) * height);
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                pixels[y * width + x] = Imf::Rgba(static_cast<float>(x), static_cast<float>(y), 1, 0.5f);
        // OpenEXR addresses a pixel as base + x + y * width in absolute window coordinates. Moving
        // the base back by the window's origin makes pixel (x0, y0) land on element 0 of the
        // vector.
        file.setFrameBuffer(pixels.data() - x0 - y0 * width, 1, width);
        file.writePixels(height);
        return path;
    }

    QTemporaryDir m_Dir;
};

// The suffix is compared without regard to case. The display window is the picture: where the
// data window does not cover it, it is zero.
TEST_F(BackplateTest, ExrWithAnOffsetDataWindowLoadsAsItsDisplayWindow)
{
    const std::string path = WriteExr("offset.Exr", 64, 32, 10, 10);
    int width = 0;
    CImagePixels pixels;
    std::string error;
    ASSERT_TRUE(CBackplateHelper::LoadBackplateImage(path.c_str(), width, pixels, error)) << error;
    const CCacheColour* data = reinterpret_cast<const CCacheColour*>(pixels.m_pData.get());
    EXPECT_EQ(width, 64);
    EXPECT_EQ(pixels.m_nHeight, 32);
    const auto expect = [data](int x, int y, CCacheColour colour) {
        const CCacheColour& pixel = data[y * 64 + x];
        EXPECT_EQ(pixel.r, colour.r) << x << ", " << y;
        EXPECT_EQ(pixel.g, colour.g) << x << ", " << y;
        EXPECT_EQ(pixel.b, colour.b) << x << ", " << y;
        EXPECT_EQ(pixel.a, colour.a) << x << ", " << y;
    };
    // With the data window starting at (10, 10), the first two points lie outside it, one above
    // and one a single column to the left. Values count from the window's corner, so (63, 31)
    // holds (53, 21).
    expect(5, 0, {0, 0, 0, 0});
    expect(9, 20, {0, 0, 0, 0});
    expect(10, 10, {0, 0, 1, 0.5f});
    expect(63, 31, {53, 21, 1, 0.5f});
}

TEST_F(BackplateTest, PicturesThatAreNotTwoToOneFailSayingWhy)
{
    // One picture is too high, 2 x 33 being 66 and not 64, and the other too wide, 2 x 3 being 6
    // and not 8, so both directions and both formats are refused.
    const std::string exr = WriteExr("tall.exr", 64, 33, 0, 0);
    std::vector<CCacheColour> pixels(8 * 3, CCacheColour{1, 1, 1, 1});
    const std::string hdr = m_Dir.filePath("odd.hdr").toStdString();
    std::string error;
    CPicFile writer;
    ASSERT_TRUE(writer.InitialiseForWriting(hdr.c_str(), error) && writer.WriteHeader(8, 3, error)
                && writer.WriteData(pixels.data(), error, LFS_RGB) && writer.Close());
    const struct
    {
        std::string m_strPath;
        const char* m_szSize;
    } cases[] = {{exr, "64 x 33"}, {hdr, "8 x 3"}};
    for (const auto& c : cases) {
        int width = 0;
        CImagePixels data;
        // The loader can append to the text it is given, as ErrorTexts shows, so the previous
        // case's message must go before the whole string is compared.
        error.clear();
        EXPECT_FALSE(CBackplateHelper::LoadBackplateImage(c.m_strPath.c_str(), width, data, error));
        EXPECT_FALSE(data.m_pData);
        EXPECT_EQ(error, "Cannot use the image " + c.m_strPath + " as a lat-long image: it is " +
                             c.m_szSize + " pixels, not twice as wide as high");
    }
}

TEST_F(BackplateTest, RadiancePictureLoadsAtItsOwnWidth)
{
    // The largest channel, 1, sets the shared exponent: 1 is 0.5 x 2, so one mantissa step is 2 /
    // 256 = 1 / 128, the tolerance used below.
    std::vector<CCacheColour> pixels(8 * 4, CCacheColour{0.5f, 0.25f, 1, 1});
    const std::string hdr = m_Dir.filePath("sky.HDR").toStdString();
    std::string error;
    CPicFile writer;
    ASSERT_TRUE(writer.InitialiseForWriting(hdr.c_str(), error) && writer.WriteHeader(8, 4, error)
                && writer.WriteData(pixels.data(), error, LFS_RGB) && writer.Close());
    int width = 0;
    CImagePixels read;
    ASSERT_TRUE(CBackplateHelper::LoadBackplateImage(hdr.c_str(), width, read, error)) << error;
    EXPECT_EQ(width, 8);
    // Within one step of the shared exponent's mantissa: readers differ in where in the step
    // they place a value.
    EXPECT_NEAR(reinterpret_cast<const CCacheColour*>(read.m_pData.get())[31].g, 0.25f,
                1.0f / 128);
}

TEST_F(BackplateTest, ErrorTexts)
{
    int width = 0;
    CImagePixels data;
    // The text already present must survive: a path without a known type adds nothing to it, while
    // a known type that cannot be loaded adds its message at the end.
    std::string error = "before. ";
    EXPECT_FALSE(CBackplateHelper::LoadBackplateImage("sky", width, data, error));
    EXPECT_EQ(error, "before. ");
    EXPECT_FALSE(CBackplateHelper::LoadBackplateImage("sky.tif", width, data, error));
    EXPECT_EQ(error, "before. File is not in EXR or HDR format.");
    error.clear();
    const std::string broken = m_Dir.filePath("broken.exr").toStdString();
    FILE* file = std::fopen(broken.c_str(), "wb");
    std::fputs("not an exr", file);
    std::fclose(file);
    EXPECT_FALSE(CBackplateHelper::LoadBackplateImage(broken.c_str(), width, data, error));
    // A search from the end limited to position 0 finds the text only as a prefix, so whatever
    // follows it is left open.
    EXPECT_EQ(error.rfind("Error processing file: ", 0), 0u) << error;
    EXPECT_FALSE(data.m_pData);
}

} // namespace
