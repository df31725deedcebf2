// The size an image declares is checked against the file before any reader believes it.
#include "TestImages.h"

#include "scene/shading/CImageLightData.h"
#include "scene/shading/ImageFileCheck.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

namespace {

// A private folder, removed with what it holds.
class CScratchFolder
{
public:
    CScratchFolder()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "claim.XXXXXX").string();
        if (mkdtemp(pattern.data()))
            m_strPath = pattern;
    }
    ~CScratchFolder()
    {
        if (!m_strPath.empty())
            std::filesystem::remove_all(m_strPath);
    }
    std::string File(const char* name) const { return m_strPath + "/" + name; }

private:
    std::string m_strPath;
};

// A Radiance picture whose header declares width x height and that holds body bytes of
// pixel records after the header.
void WriteRadiance(const std::string& path, unsigned width, unsigned height, size_t body)
{
    std::ofstream out(path, std::ios::binary);
    out << "#?RADIANCE\nFORMAT=32-bit_rle_rgbe\n\n-Y " << height << " +X " << width << "\n";
    out << std::string(body, '\x40');
}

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
        EXPECT_NE(error.find(c.reason), std::string::npos) << error;
        EXPECT_NE(error.find(path), std::string::npos) << error;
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
        ClaimCase{"missing.hdr", nullptr, true, ""},
        ClaimCase{"text.hdr",
                  [](const std::string& p) { std::ofstream(p) << "not an image"; }, true, ""},
        ClaimCase{"fifo.hdr", [](const std::string& p) { mkfifo(p.c_str(), 0600); }, false,
                  "not a regular file"}),
    [](const ::testing::TestParamInfo<ClaimCase>& info) {
        std::string name = info.param.name;
        for (char& c : name)
            if (!std::isalnum(static_cast<unsigned char>(c)))
                c = '_';
        return name;
    });

TEST(ImageLightTextureTest, LyingImageNeverBecomesTheTexture)
{
    CScratchFolder folder;
    const std::string path = folder.File("lying.hdr");
    WriteRadiance(path, 30000, 30000, 40 * 1024);
    CImageLightData image;
    std::string error;
    EXPECT_FALSE(image.SetTextureFilename(path, error));
    EXPECT_NE(error.find("texture file refused: the image declares 30000 x 30000 pixels"),
              std::string::npos)
        << error;
    EXPECT_TRUE(image.m_TextureName.empty());
}

} // namespace
