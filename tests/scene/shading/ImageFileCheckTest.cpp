// The size an image declares is checked against the file before any reader believes it.
#include "TestImages.h"

#include "scene/shading/CImageLightData.h"
#include "scene/shading/ImageFileCheck.h"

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

// A private folder, removed with what it holds.
class CScratchFolder
{
public:
    // Each object gets a folder of its own, so files of the same name in two tests never meet.
    CScratchFolder()
    {
        // mkdtemp overwrites the six X characters in place, so the pattern has to be a writable
        // string and not a literal.
        std::string pattern = (std::filesystem::temp_directory_path() / "claim.XXXXXX").string();
        // The path is kept only when the folder was made, so an empty m_strPath means there is
        // nothing to remove.
        if (mkdtemp(pattern.data()))
            m_strPath = pattern;
    }
    ~CScratchFolder()
    {
        // remove_all takes the folder with all it holds. It removes a symbolic link itself and not
        // what the link points to, so the link to /dev/zero goes without touching the device.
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
    // The height comes before the width: -Y and +X give the storage order, rows from top to bottom
    // and each row from left to right. The empty line ends the header.
    out << "#?RADIANCE\nFORMAT=32-bit_rle_rgbe\n\n-Y " << height << " +X " << width << "\n";
    // The body is one repeated byte rather than encoded pixels, so a case controls how many bytes
    // follow the header and nothing else.
    out << std::string(body, '\x40');
}

// An uncompressed 8-bit grey TIFF (little-endian) declaring width x height in one strip, of
// the given size in bytes: its strip runs past the end when the size is smaller than the
// picture.
void WriteGreyTiff(const std::string& path, uint32_t width, uint32_t height, size_t size)
{
    // The length is passed because the fourth byte is a NUL, at which a plain literal would end
    // after three characters.
    std::string file("II*\0", 4);
    // Appends the low bytes of value, lowest first, as the II byte order demands: put(258, 2)
    // appends 0x02 and then 0x01.
    const auto put = [&file](uint32_t value, int bytes) {
        for (int i = 0; i < bytes; ++i)
            file.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
    };
    // The first directory starts at byte 8, right after the four signature bytes and this
    // four-byte offset.
    put(8, 4);
    // Each entry is tag, type (3 for 16 bits, 4 for 32 bits) and value, in the ascending tag order
    // that TIFF requires. Tag 273 puts the strip at byte 256 and tag 279 declares its full length,
    // whatever the file really holds.
    const uint32_t entries[][3] = {{256, 4, width},      {257, 4, height}, {258, 3, 8},
                                   {259, 3, 1},          {262, 3, 1},      {273, 4, 256},
                                   {277, 3, 1},          {278, 4, height}, {279, 4, width * height}};
    put(static_cast<uint32_t>(std::size(entries)), 2);
    for (const auto& entry : entries) {
        put(entry[0], 2);
        put(entry[1], 2);
        put(1, 4);
        // A 16-bit value sits in the first bytes of the four-byte field. With the low byte first,
        // writing it as 32 bits puts it there.
        put(entry[2], 4);
    }
    // A next-directory offset of zero ends the list, so the file holds one picture.
    put(0, 4);
    // The directory ends at byte 8 + 2 + 9 * 12 + 4 = 122, so padding to at least 256 keeps it
    // whole and puts the strip where tag 273 says. A size of 256 + 64 * 32 holds a 64 x 32 picture
    // exactly.
    file.resize(std::max<size_t>(size, 256), '\x40');
    // The temporary stream is closed at the end of this statement, so the file is complete when
    // the function returns.
    std::ofstream(path, std::ios::binary) << file;
}

// One file to make and the verdict expected on it.
struct ClaimCase
{
    // Serves as the file name, extension included, and as the source of the test's name.
    const char* name;
    // Null when no file is to be made.
    std::function<void(const std::string&)> make;
    bool accepted;
    // A part of the expected message, looked at only when the file is to be refused.
    const char* reason;
};

// GoogleTest builds a new fixture for each case, so every file is made in a fresh folder.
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
    // An accepted file is judged by the verdict alone. A refusal must give the right reason and
    // also name the file, so that a file refused on other grounds fails the test.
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
                      // Half of the file still holds the header with its 64 x 64 claim but not all
                      // of the pixels, so the size looks modest and only the missing data can give
                      // it away.
                      std::filesystem::resize_file(p, std::filesystem::file_size(p) / 2);
                  },
                  false, "declares 64 x 64 pixels, but its data ends before its pixels do"},
        ClaimCase{"whole.tif",
                  [](const std::string& p) {
                      TestImages::WriteImage(p, 64, 64, OIIO::TypeDesc::UINT8, [](int x, int y) {
                          // Dividing by 64 keeps the values between 0 and 63/64, inside the range
                          // that 8-bit channels store.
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
                  "declares 16384 x 8192 pixels, but its data ends before its pixels do"},
        ClaimCase{"whole.jpg",
                  [](const std::string& p) { TestImages::WriteLyingJpeg(p, 64, 64); }, true, ""},
        ClaimCase{"lying.jpg",
                  [](const std::string& p) { TestImages::WriteLyingJpeg(p, 16384, 8192); },
                  false, "declares 16384 x 8192 pixels, but its data ends before its pixels do"},
        ClaimCase{"honest.tif",
                  [](const std::string& p) { WriteGreyTiff(p, 64, 32, 256 + 64 * 32); }, true,
                  ""},
        ClaimCase{"lying.tif",
                  [](const std::string& p) { WriteGreyTiff(p, 16384, 8192, 40 * 1024); }, false,
                  "declares 16384 x 8192 pixels, but its data ends before its pixels do"}),
    [](const ::testing::TestParamInfo<ClaimCase>& info) {
        std::string name = info.param.name;
        // GoogleTest takes only letters, digits and underscores in these names: just-enough.hdr
        // becomes just_enough_hdr. The results must stay distinct. The cast is needed because
        // isalnum is undefined for negative char values.
        for (char& c : name)
            if (!std::isalnum(static_cast<unsigned char>(c)))
                c = '_';
        return name;
    });

// Like ClaimCase, but the reason also carries the verdict.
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
    // The verdict is derived from the reason: a case without one must be usable, any other must be
    // refused.
    EXPECT_EQ(CheckImageFile(path, error), *c.reason == '\0') << error;
    // An empty reason is found in any string, so for usable files this check passes whatever the
    // message is.
    EXPECT_NE(error.find(c.reason), std::string::npos) << error;
}

// A missing file and a text file pass CheckImageFileClaim in the suite above but are refused by
// CheckImageFile here, which tells the two functions apart.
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
                   "not an image that can be read"},
        UsableCase{"empty.exr", [](const std::string& p) { std::ofstream{p}; },
                   "not an image that can be read"},
        UsableCase{"fifo.exr", [](const std::string& p) { mkfifo(p.c_str(), 0600); },
                   "not a regular file"},
        UsableCase{"unfinished.exr",
                   [](const std::string& p) { TestImages::WriteUnfinishedExr(p, 256, 128, 16); },
                   "its data ends before its pixels do"}),
    [](const ::testing::TestParamInfo<UsableCase>& info) {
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
    // At the least 12 bytes a scanline, 30000 rows need 360000 bytes, while the body has 40960.
    WriteRadiance(path, 30000, 30000, 40 * 1024);
    CImageLightData image;
    std::string error;
    EXPECT_FALSE(image.SetTextureFilename(path, error));
    EXPECT_NE(error.find("texture file refused: the image declares 30000 x 30000 pixels"),
              std::string::npos)
        << error;
    // The record began without a texture, and the refused name must not be left in it.
    EXPECT_TRUE(image.m_TextureName.empty());
}

} // namespace
