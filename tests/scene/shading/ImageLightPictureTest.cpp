// A light's picture that declares more than its file holds is refused with the reason, and
// never becomes the light's texture.
#include "scene/shading/CImageLightData.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace {

TEST(ImageLightTextureTest, LyingImageNeverBecomesTheTexture)
{
    const std::string path =
        (std::filesystem::temp_directory_path() / "lying-image-light.hdr").string();
    {
        std::ofstream out(path, std::ios::binary);
        out << "#?RADIANCE\nFORMAT=32-bit_rle_rgbe\n\n-Y 30000 +X 30000\n"
            << std::string(40 * 1024, '\x40');
    }
    CImageLightData image;
    std::string error;
    EXPECT_FALSE(image.SetTextureFilename(path, error));
    EXPECT_NE(error.find("texture file refused: Cannot read the image " + path +
                         ": the image declares 30000 x 30000 pixels"),
              std::string::npos)
        << error;
    EXPECT_TRUE(image.m_TextureName.empty());
    std::filesystem::remove(path);
}

} // namespace
