// The pictures lights take stay mapped while they are used, and beyond that only within the
// image cache's size; the image cache then forgets them.
#include "TestImages.h"

#include "pictures/CPictureLevels.h"
#include "scene/shading/CImageLightData.h"
#include "scene/shading/CSharedTextureSystem.h"

#include <OpenImageIO/imagecache.h>
#include <OpenImageIO/texture.h>
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {

// The threads that asked the allocator to give its free memory back, in order.
std::mutex g_TrimMutex;
std::vector<std::thread::id> g_vecTrims;

std::vector<std::thread::id> Trims()
{
    const std::lock_guard<std::mutex> lock(g_TrimMutex);
    return g_vecTrims;
}

} // namespace

// Stands in for the allocator's: notes the calling thread, trims nothing.
extern "C" int malloc_trim(size_t) noexcept
{
    const std::lock_guard<std::mutex> lock(g_TrimMutex);
    g_vecTrims.push_back(std::this_thread::get_id());
    return 0;
}

namespace {

namespace fs = std::filesystem;
using TestImages::Pixel;

const int kWidth = 1024;
const int kHeight = 512;
const double kTileBytes = 64.0 * 64.0 * 16.0;

// The pictures' pixels this process has mapped, as the kernel tells.
int MappedPictures()
{
    std::ifstream maps("/proc/self/maps");
    int count = 0;
    for (std::string line; std::getline(maps, line);)
        count += line.find("memfd:lumerin-picture") != std::string::npos;
    return count;
}

class PictureStore : public ::testing::Test
{
protected:
    void SetUp() override
    {
        CSharedTextureSystem::InitialiseTextureSystem();
        m_Folder = fs::temp_directory_path() / "picture-store";
        fs::create_directories(m_Folder);
        Textures()->attribute("max_memory_MB", 20.0f);
        float megabytes = 0.0f;
        Textures()->getattribute("max_memory_MB", megabytes);
        // Each picture: RGBA floats, and its kept levels (from an 8th of each side on); in the
        // image cache all its levels as tiles of 64 x 64 RGBA floats.
        double bytes = 16.0 * kWidth * kHeight;
        double tiles = kTileBytes * (kWidth / 64) * (kHeight / 64);
        for (int level = 1, w = kWidth, h = kHeight; w > 1 || h > 1; ++level) {
            w = std::max(1, w / 2);
            h = std::max(1, h / 2);
            if (level >= 3)
                bytes += 16.0 * w * h;
            tiles += kTileBytes * ((w + 63) / 64) * ((h + 63) / 64);
        }
        m_fCacheBytes = megabytes * 1048576.0;
        m_fPictureBytes = bytes;
        m_fTileBytes = tiles;
        m_nKept = static_cast<int>(m_fCacheBytes / bytes);
        m_nKeptBesideOne = static_cast<int>((m_fCacheBytes - tiles) / bytes);
        ASSERT_GE(m_nKeptBesideOne, 1);
        ASSERT_LT(m_nKeptBesideOne, m_nKept);
        ASSERT_LT(m_nKept, 4);
        ASSERT_EQ(MappedPictures(), 0);
        // The cache forgets earlier tests' files; what stays are the tiles their readers still
        // hold on to.
        OIIO::ImageCache::create(true)->invalidate_all(true);
        m_fTilesBefore = CacheTileBytes();
    }

    void TearDown() override
    {
        CSharedTextureSystem::ShutdownTextureSystem();
        fs::remove_all(m_Folder);
    }

    static OIIO::TextureSystem* Textures() { return CSharedTextureSystem::AccessTextureCache(); }

    std::string Write(int index)
    {
        const std::string path = (m_Folder / ("picture" + std::to_string(index) + ".exr")).string();
        const float level = 0.1f * static_cast<float>(index + 1);
        EXPECT_TRUE(TestImages::WriteImage(path, kWidth, kHeight, OIIO::TypeDesc::FLOAT,
                                           [level](int, int) { return Pixel{level, 0, 0, 1}; }));
        return path;
    }

    // The red of the light's texture at its centre, through the texture system.
    static float Red(const CImageLightData& light)
    {
        OIIO::TextureOpt options;
        float sample[4] = {};
        EXPECT_TRUE(Textures()->texture(light.m_TextureName, options, 0.5f, 0.5f, 0.001f, 0, 0,
                                        0.001f, 4, sample))
            << Textures()->geterror();
        return sample[0];
    }

    // What the image cache holds in tiles, as it counts them.
    static double CacheTileBytes()
    {
        long long bytes = -1;
        EXPECT_TRUE(OIIO::ImageCache::create(true)->getattribute("stat:cache_memory_used",
                                                                  OIIO::TypeInt64, &bytes));
        return static_cast<double>(bytes);
    }

    // A render's reads of a picture: every tile of every level into the cache.
    static void ReadTiles(const std::string& path)
    {
        OIIO::ImageCache* cache = OIIO::ImageCache::create(true);
        for (int level = 0, w = kWidth, h = kHeight;; ++level) {
            std::vector<float> pixels(static_cast<size_t>(w) * h * 4);
            EXPECT_TRUE(cache->get_pixels(OIIO::ustring(path), 0, level, 0, w, 0, h, 0, 1,
                                          OIIO::TypeFloat, pixels.data()))
                << cache->geterror();
            EXPECT_NEAR(pixels[pixels.size() - 4], pixels[0], 1e-6f);
            if (w == 1 && h == 1)
                break;
            w = std::max(1, w / 2);
            h = std::max(1, h / 2);
        }
    }

    fs::path m_Folder;
    double m_fCacheBytes = 0.0;
    // A picture's RGBA floats and its kept levels; all its tiles.
    double m_fPictureBytes = 0.0;
    double m_fTileBytes = 0.0;
    // The pictures kept within the cache size, and beside all tiles of one picture in use.
    int m_nKept = 0;
    int m_nKeptBesideOne = 0;
    double m_fTilesBefore = 0.0;
};

// A light changing its picture again and again, as a host changing the background does: each
// picture is shown, and what stays mapped is the picture in use and those the cache size keeps
// beside its tiles.
TEST_F(PictureStore, PicturesNobodyUsesAreKeptWithinTheCacheSize)
{
    CImageLightData light;
    const int pictures = 6;
    for (int index = 0; index < pictures; ++index) {
        std::string error;
        ASSERT_TRUE(light.SetTextureFilename(Write(index), error)) << error;
        EXPECT_NEAR(Red(light), 0.1f * static_cast<float>(index + 1), 1e-5f);
        EXPECT_EQ(MappedPictures(), 1 + std::min(index, m_nKeptBesideOne)) << "picture " << index;
    }
    // A new project: nobody uses any of them.
    light.ClearTexture();
    EXPECT_EQ(MappedPictures(), m_nKept);
    // The image cache no longer serves those that went.
    OIIO::TextureOpt options;
    float sample[4] = {};
    EXPECT_FALSE(Textures()->texture(OIIO::ustring((m_Folder / "picture0.exr").string()), options,
                                     0.5f, 0.5f, 0.001f, 0, 0, 0.001f, 4, sample));
    Textures()->geterror();
    CSharedTextureSystem::ShutdownTextureSystem();
    EXPECT_EQ(MappedPictures(), 0);
}

// A kept picture is taken again unread while its file is unchanged; a changed file is read.
TEST_F(PictureStore, AKeptPictureIsReusedUntilItsFileChanges)
{
    const std::string path = Write(0);
    std::string error;
    const float* pixels = nullptr;
    {
        CImageLightData light;
        ASSERT_TRUE(light.SetTextureFilename(path, error)) << error;
        pixels = light.m_pPicture->m_pData.get();
    }
    ASSERT_EQ(MappedPictures(), 1);
    {
        CImageLightData light;
        ASSERT_TRUE(light.SetTextureFilename(path, error)) << error;
        EXPECT_EQ(light.m_pPicture->m_pData.get(), pixels);
        EXPECT_EQ(MappedPictures(), 1);
        EXPECT_NEAR(Red(light), 0.1f, 1e-5f);
    }
    // Rewritten with other pixels (and, to be sure, another size).
    fs::remove(path);
    ASSERT_TRUE(TestImages::WriteImage(path, kWidth / 2, kHeight, OIIO::TypeDesc::FLOAT,
                                       [](int, int) { return Pixel{0.7f, 0, 0, 1}; }));
    CImageLightData light;
    ASSERT_TRUE(light.SetTextureFilename(path, error)) << error;
    EXPECT_EQ(light.m_pPicture->m_nWidth, kWidth / 2);
    EXPECT_NEAR(Red(light), 0.7f, 1e-5f);
}

// Two lights of one file share one picture; it stays until both let go, however little the
// cache keeps.
TEST_F(PictureStore, APictureStaysWhileAnyLightUsesIt)
{
    Textures()->attribute("max_memory_MB", 1.0f);
    float megabytes = 0.0f;
    Textures()->getattribute("max_memory_MB", megabytes);
    ASSERT_LT(megabytes, 8.0f);
    const std::string path = Write(1);
    std::string error;
    CImageLightData first;
    CImageLightData second;
    ASSERT_TRUE(first.SetTextureFilename(path, error)) << error;
    ASSERT_TRUE(second.SetTextureFilename(path, error)) << error;
    EXPECT_EQ(first.m_pPicture, second.m_pPicture);
    first.ClearTexture();
    EXPECT_EQ(MappedPictures(), 1);
    EXPECT_NEAR(Red(second), 0.2f, 1e-5f);
    second.ClearTexture();
    EXPECT_EQ(MappedPictures(), 0);
}

// A light uses one picture while others are read, rendered (every tile of every level) and let
// go. The pictures kept (counted from their size) leave room within the cache size for all
// tiles of the picture in use, also before it has read any; then its tiles are all the cache
// holds (as the cache counts them). No tiles of the pictures let go stay but the last two this
// reader holds on to.
TEST_F(PictureStore, KeptPicturesAndTheCacheTilesStayWithinTheCacheSize)
{
    const double held = m_fTilesBefore + 2.01 * kTileBytes;
    std::string error;
    CImageLightData used;
    ASSERT_TRUE(used.SetTextureFilename(Write(0), error)) << error;
    for (int index = 1; index < 5; ++index) {
        CImageLightData light;
        ASSERT_TRUE(light.SetTextureFilename(Write(index), error)) << error;
        ReadTiles(light.m_TextureName.string());
        light.ClearTexture();
        EXPECT_EQ(MappedPictures(), 1 + std::min(index, m_nKeptBesideOne)) << "picture " << index;
        EXPECT_LE(CacheTileBytes(), held) << "picture " << index;
    }
    ReadTiles(used.m_TextureName.string());
    EXPECT_NEAR(CacheTileBytes() - m_fTilesBefore, m_fTileBytes, 2 * kTileBytes);
    EXPECT_LE((MappedPictures() - 1) * m_fPictureBytes + CacheTileBytes(), m_fCacheBytes);
    EXPECT_NEAR(Red(used), 0.1f, 1e-5f);
    used.ClearTexture();
    EXPECT_LE(CacheTileBytes(), held);
    EXPECT_EQ(MappedPictures(), m_nKept);
}

// Letting a picture go leaves the allocator's trim, which walks the whole heap, to another
// thread.
TEST_F(PictureStore, LettingAPictureGoTrimsOnAnotherThread)
{
    std::string error;
    std::shared_ptr<const CImagePixels> picture;
    ASSERT_TRUE(CSharedTextureSystem::LoadPicture(Write(0), picture, error)) << error;
    const size_t before = Trims().size();
    picture.reset();
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (Trims().size() == before && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    const std::vector<std::thread::id> trims = Trims();
    ASSERT_GT(trims.size(), before);
    for (size_t i = before; i < trims.size(); ++i)
        EXPECT_NE(trims[i], std::this_thread::get_id());
}

using PictureStoreDeathTest = PictureStore;

// Loading into a handle that is the last on another picture lets that picture go and returns;
// should the store wait on itself, the alarm ends the process and the test fails.
TEST_F(PictureStoreDeathTest, LoadingOverTheLastHandleOfAnotherPictureReturns)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const std::string first = Write(0);
    const std::string second = Write(1);
    std::string error;
    std::shared_ptr<const CImagePixels> picture;
    std::shared_ptr<const CImagePixels> other;
    ASSERT_TRUE(CSharedTextureSystem::LoadPicture(first, picture, error)) << error;
    ASSERT_TRUE(CSharedTextureSystem::LoadPicture(second, other, error)) << error;
    EXPECT_EXIT(
        {
            ::alarm(10);
            const bool loaded = CSharedTextureSystem::LoadPicture(second, picture, error);
            std::_Exit(loaded && picture == other && MappedPictures() == 2 ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

} // namespace
