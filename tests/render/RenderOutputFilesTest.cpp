/*
 * Checks the picture files that the render manager writes, by producing them in temporary folders
 * and reading them back through OpenImageIO. The first tests call the manager's static functions
 * directly: texture settings, raw exports by channel set, and the PNG and EXR exports of a
 * finished view. The rest build on a fixture whose job shares one parameter block with the test
 * and has a 16 x 8 temporary file waiting to be converted. Some of those call the conversion
 * itself, others send a job through AddRenderJob, wait for its event and then look at what is on
 * disk. Failure, cancellation and withdrawal are judged by the reported event and by counting the
 * files that remain.
 */
#include "QtMessageLog.h"
#include "RenderFakes.h"

#include "core/CLiveSettings.h"
#include "RadianceLoad.h"
#include "render/CPicFile.h"
#include "render/RenderTextureMode.h"
#include "scene/lightnode/CLiveRenderSettingsAreaLight.h"
#include "scene/lightnode/CProductionRenderParameters.h"
#include "scene/lightnode/IProgressCallback.h"

#include <OpenImageIO/imagebuf.h>
#include <OpenImageIO/imageio.h>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <fstream>
#include <memory>
#include <vector>

#include <sys/mount.h>

namespace {

// A 4-channel float picture whose pixel i is (i, 0.5, 0.25, 0.5).
std::vector<CCacheColour> Pixels(unsigned width, unsigned height)
{
    std::vector<CCacheColour> pixels(static_cast<size_t>(width) * height);
    for (size_t i = 0; i < pixels.size(); ++i)
        pixels[i] = {static_cast<float>(i), 0.5f, 0.25f, 0.5f};
    return pixels;
}

// A picture as read from disk. The values are interleaved in row order, so channel c of pixel p is
// at p * nchannels + c, with nchannels taken from the file and not assumed to be 4.
struct CReadBack
{
    OIIO::ImageSpec m_Spec;
    std::vector<float> m_vValues;
};

// Converts whatever the file stores to float, so 8-bit channels arrive as 0 to 1. If the file
// cannot be opened the result is false and out is not touched.
bool Read(const std::string& path, CReadBack& out)
{
    std::unique_ptr<OIIO::ImageInput> in = OIIO::ImageInput::open(path);
    if (!in)
        return false;
    out.m_Spec = in->spec();
    out.m_vValues.resize(out.m_Spec.image_pixels() * out.m_Spec.nchannels);
    return in->read_image(0, 0, 0, out.m_Spec.nchannels, OIIO::TypeDesc::FLOAT,
                          out.m_vValues.data());
}

// The ASSERT macros return from this helper alone, so the calling test goes on after a failure
// here. Being a void function also lets the fixture's constructor use it, where the macros could
// not stand themselves.
void WriteExr(const std::string& path, unsigned width, unsigned height)
{
    const std::vector<CCacheColour> pixels = Pixels(width, height);
    std::unique_ptr<OIIO::ImageOutput> out = OIIO::ImageOutput::create(path);
    ASSERT_TRUE(out);
    ASSERT_TRUE(out->open(path, OIIO::ImageSpec(static_cast<int>(width), static_cast<int>(height),
                                                4, OIIO::TypeDesc::FLOAT)));
    ASSERT_TRUE(out->write_image(OIIO::TypeDesc::FLOAT, pixels.data()));
    out->close();
}

// Hidden files count too, so a leftover whose name starts with a dot is noticed. Subfolders and
// what they contain are not counted.
size_t FileCount(const QTemporaryDir& dir)
{
    return static_cast<size_t>(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size());
}

// One combination of production settings and the texture settings it must give. The fields after
// m_bValid are compared only for a combination that is accepted.
struct ConfigCase
{
    unsigned m_nFormat;
    bool m_bTiled;
    bool m_bMipmap;
    bool m_bValid;
    OIIO::TypeDesc m_Type;
    int m_nTile;
    int m_nTileDepth;
    int m_nNoMipmap;
};

class FinalTextureConfigTest : public testing::TestWithParam<ConfigCase>
{
};

TEST_P(FinalTextureConfigTest, FollowsTheProductionSettings)
{
    const ConfigCase& c = GetParam();
    CProductionRenderParameters parameters;
    parameters.m_nFinalImageFormat = c.m_nFormat;
    parameters.m_bTiled = c.m_bTiled;
    parameters.m_bMipmap = c.m_bMipmap;
    // Bit 1 is set beside 2 so that the PRMan attribute has to appear in the result. The lookup
    // below falls back to 0, so a missing attribute fails the comparison with 1.
    parameters.m_nTextureOptions = 2 | 1;
    OIIO::ImageSpec config;
    ASSERT_EQ(CRenderManager::MakeFinalTextureConfig(parameters, config), c.m_bValid);
    if (!c.m_bValid)
        return;
    EXPECT_EQ(config.format, c.m_Type);
    EXPECT_EQ(config.tile_width, c.m_nTile);
    EXPECT_EQ(config.tile_height, c.m_nTile);
    EXPECT_EQ(config.tile_depth, c.m_nTileDepth);
    // The fallback of -1 tells a missing attribute from one that is present and 0, which is what
    // the mipmapped case expects.
    EXPECT_EQ(config.get_int_attribute("maketx:nomipmap", -1), c.m_nNoMipmap);
    EXPECT_EQ(config.get_string_attribute("maketx:fileformatname"), "exr");
    EXPECT_EQ(config.get_int_attribute("maketx:prman_options", 0), 1);
}

// Untiled output has tile sizes of 0 and turns mipmaps off, while tiled output uses 64 x 64 x 1
// tiles. Format 3 is refused, so the last four values of its row are fillers that nothing
// compares.
INSTANTIATE_TEST_SUITE_P(
    Settings, FinalTextureConfigTest,
    testing::Values(ConfigCase{2, false, false, true, OIIO::TypeDesc::FLOAT, 0, 0, 1},
                    ConfigCase{1, true, true, true, OIIO::TypeDesc::HALF, 64, 1, 0},
                    ConfigCase{3, true, true, false, OIIO::TypeDesc::HALF, 0, 0, 0}));

TEST(TextureOptions, SelectTheMakeTextureMode)
{
    using IBA = OIIO::ImageBufAlgo::MakeTextureMode;
    // Option 2 selects the latitude-longitude mode when it stands alone. Combined with 1 or 4, as
    // in 3 and 6, the plain texture mode wins. With 0 or 8 there is nothing to write and the
    // function returns false.
    const struct
    {
        unsigned m_nOptions;
        bool m_bWrites;
        IBA m_eMode;
    } cases[] = {{0, false, OIIO::ImageBufAlgo::MakeTxTexture},
                 {8, false, OIIO::ImageBufAlgo::MakeTxTexture},
                 {1, true, OIIO::ImageBufAlgo::MakeTxTexture},
                 {2, true, OIIO::ImageBufAlgo::MakeTxEnvLatl},
                 {3, true, OIIO::ImageBufAlgo::MakeTxTexture},
                 {4, true, OIIO::ImageBufAlgo::MakeTxTexture},
                 {6, true, OIIO::ImageBufAlgo::MakeTxTexture}};
    for (const auto& c : cases) {
        // Starts from a mode that no case expects, so a call that returns true without setting the
        // mode fails the comparison below.
        IBA mode = OIIO::ImageBufAlgo::MakeTxShadow;
        EXPECT_EQ(SelectTextureMode(c.m_nOptions, mode), c.m_bWrites);
        if (c.m_bWrites) {
            EXPECT_EQ(mode, c.m_eMode) << c.m_nOptions;
        }
    }
    EXPECT_EQ(CRenderManager::MakeTextureConfig(1, 3).get_int_attribute("maketx:prman_options"), 1);
    EXPECT_EQ(CRenderManager::MakeTextureConfig(1, 3).nchannels, 3);
}

// Gives each test its own empty folder and an 8 x 4 picture. Since the folder starts empty, the
// file counts in these tests are exact.
class RawExportTest : public testing::Test
{
protected:
    std::string Path(const char* name) { return m_Dir.filePath(name).toStdString(); }
    QTemporaryDir m_Dir;
    std::vector<CCacheColour> m_vPixels = Pixels(8, 4);
};

// A channel set and what pixel 5 must hold after the export. For a three-channel set the fourth
// expected value is not compared, which is why it is 0 there.
struct RawCase
{
    const char* m_szName;
    eRawFileFormatFlags m_eSet;
    int m_nChannels;
    float m_aPixel5[4]; // pixel 5: (5, 0.5, 0.25, 0.5)
};

class RawExrTest : public RawExportTest, public testing::WithParamInterface<RawCase>
{
};

TEST_P(RawExrTest, WritesTheChannelSetUnderTheJobName)
{
    const RawCase& c = GetParam();
    // The premultiplied sets change the colours on the way to the file. The copy shows that this
    // happens without altering the caller's buffer.
    const std::vector<CCacheColour> before = m_vPixels;
    ASSERT_TRUE(CRenderManager::SaveRawDataToExr(Path("x.exr"), "A", m_vPixels.data(), 8, 4,
                                                 c.m_eSet, 4));
    EXPECT_EQ(std::memcmp(before.data(), m_vPixels.data(), before.size() * sizeof(CCacheColour)), 0);
    CReadBack image;
    // The job name is appended to the complete path, extension included: "x.exr" with job "A"
    // becomes "x.exrJob-A.exr".
    ASSERT_TRUE(Read(Path("x.exrJob-A.exr"), image));
    EXPECT_EQ(image.m_Spec.nchannels, c.m_nChannels);
    EXPECT_EQ(image.m_Spec.tile_width, 64);
    // Pixel 5 starts at value 15 in a three-channel file and at 20 in a four-channel one.
    // Premultiplying (5, 0.5, 0.25) by the alpha of 0.5 gives (2.5, 0.25, 0.125).
    for (int ch = 0; ch < c.m_nChannels; ++ch)
        EXPECT_FLOAT_EQ(image.m_vValues[5 * c.m_nChannels + ch], c.m_aPixel5[ch]) << ch;
    EXPECT_EQ(FileCount(m_Dir), 1u);
}

INSTANTIATE_TEST_SUITE_P(
    Sets, RawExrTest,
    testing::Values(RawCase{"PremultRGB", LFS_PREMULT_RGB, 3, {2.5f, 0.25f, 0.125f, 0}},
                    RawCase{"RGBA", LFS_RGBA, 4, {5, 0.5f, 0.25f, 0.5f}},
                    RawCase{"RGB", LFS_RGB, 3, {5, 0.5f, 0.25f, 0}},
                    RawCase{"AAA", LFS_AAA, 3, {0.5f, 0.5f, 0.5f, 0}},
                    RawCase{"PremultRGBA", LFS_PREMULT_RGBA, 4, {2.5f, 0.25f, 0.125f, 0.5f}}),
    [](const testing::TestParamInfo<RawCase>& info) { return info.param.m_szName; });

TEST_F(RawExportTest, NoTextureOptionWritesNothingAndSucceeds)
{
    // With texture options of 0 there is no file to make, and that counts as success for each
    // channel set. A caller therefore cannot take true to mean that a file exists.
    for (int set = 0; set <= 4; ++set)
        EXPECT_TRUE(CRenderManager::SaveRawDataToExr(Path("none.exr"), nullptr, m_vPixels.data(),
                                                     8, 4, static_cast<eRawFileFormatFlags>(set), 0));
    // The TIFF export also succeeds without a file when given option 1, whereas AlphaTiffNames
    // gets files from it with 4 and with 2.
    EXPECT_TRUE(CRenderManager::SaveRawDataToTiff(Path("none.tif"), nullptr, m_vPixels.data(), 8,
                                                  4, LFS_AAA, 1));
    EXPECT_EQ(FileCount(m_Dir), 0u);
    EXPECT_FALSE(CRenderManager::SaveRawDataToExr("", nullptr, m_vPixels.data(), 8, 4, LFS_RGBA, 4));
}

TEST_F(RawExportTest, AlphaTiffNames)
{
    // The name is cut at its first dot, so "a.b.c" gives "a.tif" and not "a.b.tif". The set asked
    // for is LFS_RGBA, yet the file holds three 8-bit channels of alpha.
    ASSERT_TRUE(CRenderManager::SaveRawDataToTiff(Path("a.b.c"), nullptr, m_vPixels.data(), 8, 4,
                                                  LFS_RGBA, 4));
    CReadBack image;
    ASSERT_TRUE(Read(Path("a.tif"), image));
    EXPECT_EQ(image.m_Spec.format, OIIO::TypeDesc::UINT8);
    EXPECT_EQ(image.m_Spec.nchannels, 3);
    // Pixel 0 has red 0 and alpha 0.5, so a first value near 0.5 can only come from the alpha. The
    // tolerance is one 8-bit step, because 0.5 falls between 127 and 128 of 255.
    EXPECT_NEAR(image.m_vValues[0], 0.5f, 1.0f / 255);
    // The job name "B" does not enter the TIFF's name, unlike that of the raw EXR export.
    ASSERT_TRUE(CRenderManager::SaveRawDataToTiff(Path("card.exr"), "B", m_vPixels.data(), 8, 4,
                                                  LFS_AAA, 2));
    EXPECT_TRUE(QFile::exists(m_Dir.filePath("card.tif")));
    // A value outside the known channel sets is refused before a file appears under the final
    // name.
    EXPECT_FALSE(CRenderManager::SaveRawDataToTiff(Path("five.exr"), nullptr, m_vPixels.data(), 8,
                                                   4, static_cast<eRawFileFormatFlags>(5), 4));
    EXPECT_FALSE(QFile::exists(m_Dir.filePath("five.tif")));
}

TEST_F(RawExportTest, PngIsScaledAndFlipped)
{
    // The odd height shows how scaling rounds: 51 * 0.5 is 25.5 and the file gets 25 rows. Only
    // the buffer's first row is white, which makes the flip visible.
    std::vector<CCacheColour> image(100 * 51, CCacheColour{0, 0, 0, 1});
    for (int x = 0; x < 100; ++x)
        image[x] = {1, 1, 1, 1}; // the top row of the buffer
    ASSERT_TRUE(CRenderManager::SaveCacheColourToPng(Path("full.png"), 100, 51, image.data(), 1.0f));
    ASSERT_TRUE(CRenderManager::SaveCacheColourToPng(Path("half.png"), 100, 51, image.data(), 0.5f));
    CReadBack full, half;
    ASSERT_TRUE(Read(Path("full.png"), full));
    ASSERT_TRUE(Read(Path("half.png"), half));
    EXPECT_EQ(full.m_Spec.width, 100);
    EXPECT_EQ(full.m_Spec.height, 51);
    EXPECT_EQ(half.m_Spec.width, 50);
    EXPECT_EQ(half.m_Spec.height, 25);
    // Flipped: the buffer's top row is the file's bottom row.
    EXPECT_EQ(full.m_vValues[50 * 100 * 4], 1.0f);
    EXPECT_EQ(full.m_vValues[0], 0.0f);
    // The export does not create a missing parent folder; it fails.
    EXPECT_FALSE(CRenderManager::SaveCacheColourToPng(Path("missing/x.png"), 100, 51, image.data(), 1.0f));
}

TEST_F(RawExportTest, RenderViewExrIsAFlippedTexture)
{
    std::vector<CCacheColour> image = Pixels(8, 4);
    ASSERT_TRUE(CRenderManager::SaveCacheColourToExr(Path("view.exr"), 8, 4, image.data()));
    CReadBack view;
    ASSERT_TRUE(Read(Path("view.exr"), view));
    EXPECT_EQ(view.m_Spec.tile_width, 64);
    EXPECT_EQ(view.m_vValues[3 * 8 * 4], 0.0f);  // row 3 of the file is row 0 of the buffer
    // The file's first row is the buffer's row 3, whose first pixel has index 3 * 8 = 24, and
    // Pixels stores that index in red.
    EXPECT_EQ(view.m_vValues[0], 24.0f);
}

// Holds a production job ready for conversion: its parameters live in the fixture, its folder
// already has the temporary file, and its output path is left for each test to set. File counts in
// this folder therefore start at 1, which is the value the tests without stray files expect at the
// end.
class JobConversionTest : public CManagerFixture
{
protected:
    JobConversionTest()
    {
        m_Job.m_eJobType = JT_PRODUCTION_RENDER;
        // Not owned: the tests change them and read what the writers put in them.
        m_Job.m_pProductionParameters =
            std::shared_ptr<CProductionRenderParameters>(std::shared_ptr<void>(), &m_Parameters);
        // The size given here has to agree with the 16 x 8 file written below, because reading the
        // file back into a job of another size is refused, as ReadBackRefusesAnotherSize shows.
        m_Job.InitialiseSize(8);
        m_Job.m_strTempOutputFile = m_Dir.filePath("PD-TMP.exr").toStdString();
        WriteExr(m_Job.m_strTempOutputFile, 16, 8);
        m_Parameters.m_nTextureOptions = 2;
    }
    // The settings object is static and outlives the fixture. Without this, a card format
    // registered by one test would still be in force in the next.
    ~JobConversionTest() override
    {
        CLiveSettings::sm_cSettings.UnregisterSettingValue("area_light_format", "");
        CLiveSettings::sm_cSettings.UnregisterSettingValue("area_light_file_set", "");
    }

    void SetOutput(const std::string& name)
    {
        const std::string path = m_Dir.filePath(QString::fromStdString(name)).toStdString();
        // strncpy fills the rest of the 259 characters with zeros, so a shorter path leaves
        // nothing behind of a longer one set before it.
        std::strncpy(m_Parameters.m_szOutputPath, path.c_str(), 259);
    }

    // 8-pixel thumbnails of a 16-pixel map, into the folder "thumbs".
    void WantThumbnails()
    {
        m_Parameters.m_bThumbnails = true;
        m_Parameters.m_nMapWidth = 16;
        m_Parameters.m_nThumbnailSize = 8;
        m_Parameters.m_strThumbnailFolder = m_Dir.filePath("thumbs").toStdString();
    }

    // A production card of the light into the target, its raw file in the folder, 8 x 8, for
    // the manager.
    CRenderJob* ProductionCard(CRenderManager& manager, CScriptedLight* light,
                               CLiveRenderSettingsAreaLight& target, const QString& folder)
    {
        // The tests pass this job to AddRenderJob and do not delete it themselves. It shares the
        // fixture's parameters, so the card paths that the writers record can be read from
        // m_Parameters after the render.
        auto* card = new CRenderJob(m_Requester, &manager);
        card->m_eJobType = JT_AREA_LIGHT_RENDER;
        card->m_nDuplicateKind = JT_AREA_LIGHT_RENDER;
        card->m_nPurpose = CRenderJob::sm_nPurposeProduction;
        card->m_nOutputKind = CRenderJob::sm_nOutputFile;
        card->m_pNode = light;
        card->m_pTargetRenderData = &target;
        card->m_pProductionParameters = m_Job.m_pProductionParameters;
        card->m_strRawTempFolder = folder.toStdString();
        card->InitialiseSize(8, 8);
        return card;
    }

    // The order matters: m_Job points into m_Parameters and its temporary file is in m_Dir, so the
    // job is declared last and destroyed first.
    QTemporaryDir m_Dir;
    CProductionRenderParameters m_Parameters;
    CRenderJob m_Job{m_Requester, &m_Manager};
};

TEST_F(JobConversionTest, FinalExrTexture)
{
    SetOutput("map.exr");
    m_Parameters.m_bTiled = true;
    m_Parameters.m_bMipmap = true;
    // The qualified name runs CRenderManager's own conversion, whatever the fixture's manager
    // overrides. A null second argument uses the output path of the parameters; a path given there
    // takes its place.
    ASSERT_TRUE(m_Manager.CRenderManager::ConvertJobToEXR(m_Job, nullptr));
    CReadBack map;
    ASSERT_TRUE(Read(m_Dir.filePath("map.exr").toStdString(), map));
    EXPECT_EQ(map.m_Spec.format, OIIO::TypeDesc::HALF);
    EXPECT_EQ(map.m_Spec.width, 16);
    // Pixel 53 is row 3, column 5 of the 16-pixel rows, and its red value is its own index. A half
    // float holds 53 exactly, so no tolerance is needed.
    EXPECT_EQ(map.m_vValues[4 * 53], 53.0f); // away from the pole rows, which maketx averages

    // Without a texture option the conversion reports success and leaves no file, as the raw
    // exports do.
    m_Parameters.m_nTextureOptions = 0;
    const std::string other = m_Dir.filePath("other.exr").toStdString();
    EXPECT_TRUE(m_Manager.CRenderManager::ConvertJobToEXR(m_Job, &other));
    EXPECT_FALSE(QFile::exists(QString::fromStdString(other)));
}

// The map is made from the image the job still holds, without its temporary file.
TEST_F(JobConversionTest, FinalExrTextureFromTheJobImage)
{
    SetOutput("map.exr");
    m_Parameters.m_bTiled = true;
    m_Parameters.m_bMipmap = true;
    // The colour is the same everywhere, so filtering cannot change it, and it differs from the
    // temporary file, where pixel 53 has red 53. The job keeps the address of the local pointer,
    // so both locals must stay alive through the conversion.
    std::vector<CCacheColour> image(16 * 8, CCacheColour{2.0f, 3.0f, 4.0f, 1.0f});
    CCacheColour* pixels = image.data();
    m_Job.m_ppOutputImage = &pixels;
    ASSERT_TRUE(QFile::remove(QString::fromStdString(m_Job.m_strTempOutputFile)));
    ASSERT_TRUE(m_Manager.CRenderManager::ConvertJobToEXR(m_Job, nullptr));
    CReadBack map;
    ASSERT_TRUE(Read(m_Dir.filePath("map.exr").toStdString(), map));
    EXPECT_EQ(map.m_Spec.width, 16);
    EXPECT_EQ(map.m_vValues[4 * 53], 2.0f);
    EXPECT_EQ(map.m_vValues[4 * 53 + 2], 4.0f);
}

TEST_F(JobConversionTest, FinalRadianceFileReadsBack)
{
    SetOutput("map.hdr");
    ASSERT_TRUE(m_Manager.CRenderManager::ConvertJobToHDR(m_Job, nullptr));
    int width = 0, height = 0;
    CCacheColour* data = nullptr;
    std::string error;
    // LoadHDR allocates the pixels and the caller releases them with delete[].
    ASSERT_TRUE(LoadHDR(m_Dir.filePath("map.hdr").toStdString().c_str(), width, height, &data, error));
    EXPECT_EQ(width, 16);
    EXPECT_EQ(height, 8);
    // A Radiance pixel has 8-bit mantissas under one shared exponent. For 53, which lies between
    // 32 and 64, one step is 64 / 256 = 0.25, within the allowed 53 / 128 = 0.41.
    EXPECT_NEAR(data[53].r, 53.0f, 53.0f / 128);
    delete[] data;
}

// A conversion that fails leaves the good final file as it was and no stray file.
TEST_F(JobConversionTest, FailedConversionKeepsTheOldFile)
{
    SetOutput("map.hdr");
    std::ofstream(m_Dir.filePath("map.hdr").toStdString()) << "good";
    m_Job.m_strTempOutputFile = m_Dir.filePath("missing.exr").toStdString();
    // Taken before the conversions, so a staged file that either of them left behind would raise
    // the count.
    const size_t files = FileCount(m_Dir);
    EXPECT_FALSE(m_Manager.CRenderManager::ConvertJobToHDR(m_Job, nullptr));
    EXPECT_NE(m_Job.m_strFailure.find("missing.exr"), std::string::npos) << m_Job.m_strFailure;
    // The same failure is then tried through the EXR writer, with the same old file at the output
    // path.
    m_Parameters.m_nFinalImageFormat = 2;
    SetOutput("map.hdr");
    EXPECT_FALSE(m_Manager.CRenderManager::ConvertJobToEXR(m_Job, nullptr));
    std::ifstream file(m_Dir.filePath("map.hdr").toStdString());
    EXPECT_EQ(std::string((std::istreambuf_iterator<char>(file)), {}), "good");
    EXPECT_EQ(FileCount(m_Dir), files);
    // A non-null start value proves that the failing call itself clears the pointer. It is
    // compared and must not be dereferenced.
    CCacheColour* data = reinterpret_cast<CCacheColour*>(1);
    EXPECT_FALSE(CRenderManager::GetImageDataFromProductionRenderJob(m_Job, &data));
    EXPECT_EQ(data, nullptr);
}

// A small tmpfs mounted for the test's life; not mounted where mounting is not permitted.
class CSmallDisk
{
public:
    explicit CSmallDisk(const QString& folder) : m_strFolder(QFile::encodeName(folder).toStdString())
    {
        QDir().mkpath(folder);
        // Mounting needs privileges that a normal test run may lack. A failure is remembered and
        // not reported, so the test can skip itself and the destructor does not unmount what was
        // never mounted.
        m_bMounted = ::mount("tmpfs", m_strFolder.c_str(), "tmpfs", 0, "size=256k,mode=0700") == 0;
    }
    ~CSmallDisk()
    {
        // A lazy unmount detaches the folder at once, even if a file on it is still open, so that
        // the fixture's temporary folder can be deleted afterwards.
        if (m_bMounted)
            ::umount2(m_strFolder.c_str(), MNT_DETACH);
    }
    // A copy would unmount the same folder a second time.
    CSmallDisk(const CSmallDisk&) = delete;
    CSmallDisk& operator=(const CSmallDisk&) = delete;
    bool IsMounted() const { return m_bMounted; }

private:
    std::string m_strFolder;
    bool m_bMounted = false;
};

// A full disk makes the tiled writer hang rather than fail: the render fails first and the
// file already there stays as it was.
TEST_F(JobConversionTest, FullDiskFailsAndKeepsTheOldFile)
{
    const QString folder = m_Dir.filePath("small");
    CSmallDisk disk(folder);
    if (!disk.IsMounted())
        GTEST_SKIP() << "mounting a tmpfs is not permitted here";
    const std::string map = (folder + "/map.exr").toStdString();
    // The old file must be written before the filler takes the remaining space. The unnamed stream
    // is closed at the end of this statement, so its text is on the disk by then.
    std::ofstream(map) << "good";
    {
        std::ofstream filler((folder + "/filler").toStdString(), std::ios::binary);
        const std::string block(4096, 'x');
        // Writes blocks until the stream reports an error, which is when the disk is full. The
        // enclosing scope closes the filler before the conversion starts.
        while (filler.write(block.data(), block.size()))
            ;
    }
    // 512 x 256 pixels of four floats are 2 MiB, far more than the 256 KiB disk could take even
    // when empty. This temporary file itself is in the fixture's folder, outside the small disk.
    WriteExr(m_Job.m_strTempOutputFile, 512, 256);
    m_Parameters.m_bTiled = true;
    m_Parameters.m_bMipmap = true;
    EXPECT_FALSE(m_Manager.CRenderManager::ConvertJobToEXR(m_Job, &map));
    std::ifstream file(map);
    EXPECT_EQ(std::string((std::istreambuf_iterator<char>(file)), {}), "good");
    // The two are the old map and the filler.
    EXPECT_EQ(QDir(folder).entryList(QDir::Files).size(), 2);
    // The job says why, for the user.
    EXPECT_EQ(m_Job.m_strFailure.rfind("Not enough disk space for " + map + ": about ", 0), 0u)
        << m_Job.m_strFailure;
}

TEST_F(JobConversionTest, ReadBackRefusesAnotherSize)
{
    CCacheColour* data = nullptr;
    ASSERT_TRUE(CRenderManager::GetImageDataFromProductionRenderJob(m_Job, &data));
    EXPECT_EQ(data[5].r, 5.0f);
    delete[] data;
    // The file still has 16 x 8 pixels, which no longer suits the job. data holds a released
    // address at this point, so the null expected below must come from the refusing call.
    m_Job.InitialiseSize(4);
    EXPECT_FALSE(CRenderManager::GetImageDataFromProductionRenderJob(m_Job, &data));
    EXPECT_EQ(data, nullptr);
}

// Records the card files the manager asks the controller for.
class CRecordingConversion : public IOutputFileConversion
{
public:
    // Each export adds one entry of format, channel set number and file name, such as "HDR 2
    // map-12.hdr;", and claims success without writing. The order of the entries is the order of
    // the calls.
    bool ExportRawDataToHdr(int, int, const CCacheColour*, const std::string& path,
                            eRawFileFormatFlags set) override
    {
        m_strCalls += "HDR " + std::to_string(set) + " " + Name(path) + ";";
        return true;
    }
    bool ExportRawDataToExr(int, int, const CCacheColour*, const std::string& path,
                            eRawFileFormatFlags set, unsigned options) override
    {
        m_strCalls += "EXR " + std::to_string(set) + " " + Name(path) + ";";
        m_nExrOptions = options;
        return true;
    }
    bool ExportRawDataToTiff(int, int, const CCacheColour*, const std::string& path,
                             eRawFileFormatFlags set, unsigned) override
    {
        m_strCalls += "TIFF " + std::to_string(set) + " " + Name(path) + ";";
        return true;
    }
    // As the controller adds the PRMan texture option for the project's texture file format.
    unsigned ExrTextureOptions(unsigned options) override { return options | m_nAddedOptions; }
    // Drops the folder, which differs from run to run, so the recorded calls can be compared with
    // fixed strings.
    static std::string Name(const std::string& path)
    {
        return QFileInfo(QString::fromStdString(path)).fileName().toStdString();
    }
    std::string m_strCalls;
    unsigned m_nExrOptions = 0;
    unsigned m_nAddedOptions = 0;
};

// The host's two format settings and the texture options, with the export calls and recorded paths
// they must lead to. An empty m_szSecond means that the second path has to end up empty.
struct CardCase
{
    const char* m_szName;
    const char* m_szFormat;
    const char* m_szFileSet;
    unsigned m_nTextureOptions;
    const char* m_szCalls;
    const char* m_szFirst;
    const char* m_szSecond;
};

class CardConversionTest : public JobConversionTest, public testing::WithParamInterface<CardCase>
{
};

TEST_P(CardConversionTest, NamesAndRecordsTheCardFiles)
{
    const CardCase& c = GetParam();
    CRecordingConversion conversion;
    CRecordingManager manager(m_Test.m_Project, "Cards", conversion);
    CLiveSettings::sm_cSettings.RegisterSettingValue("area_light_format", c.m_szFormat);
    CLiveSettings::sm_cSettings.RegisterSettingValue("area_light_file_set", c.m_szFileSet);
    CScriptedLight* light = AddLight({});
    light->m_nNodeId = 12;
    CRenderJob card(m_Requester, &manager);
    card.m_eJobType = JT_AREA_LIGHT_RENDER;
    card.m_pNode = light;
    card.m_pProductionParameters = m_Job.m_pProductionParameters;
    card.m_strTempOutputFile = m_Job.m_strTempOutputFile;
    CLiveRenderSettingsAreaLight target(8, 12, false, true, nullptr, false);
    // Replaces the fixture's 16 x 8 picture, under the same name, by one of the card's 8 x 8 size.
    WriteExr(card.m_strTempOutputFile, 8, 8);
    card.m_pTargetRenderData = &target;
    // Has to follow the registration of both settings, since this is the point at which the job
    // takes over the card format for its later conversion.
    card.TakeCardFormat(conversion);
    m_Parameters.m_nTextureOptions = c.m_nTextureOptions;
    // A layout with a single file must clear the second path. Starting from old text shows that it
    // does.
    std::strcpy(m_Parameters.m_szSecondCardPath, "stale");
    // The card's name keeps the part before the first dot and adds the light's id: "map.final.exr"
    // and id 12 give "map-12.exr".
    SetOutput("map.final.exr");
    ASSERT_TRUE(manager.CRenderManager::ConvertCardRenderJob(card));
    EXPECT_EQ(conversion.m_strCalls, c.m_szCalls);
    const std::string folder = m_Dir.path().toStdString() + "/";
    EXPECT_EQ(std::string(m_Parameters.m_szFirstCardPath), folder + c.m_szFirst);
    EXPECT_EQ(std::string(m_Parameters.m_szSecondCardPath),
              *c.m_szSecond ? folder + c.m_szSecond : std::string());
}

// Format and file set are matched regardless of case. A set that has no Radiance layout falls back
// to set 0. The TIFF export is handed a name ending in .exr while the recorded path ends in .tif,
// which matches how SaveRawDataToTiff replaces the extension. Options 3 contain the PRMan bit,
// which appends ".tex".
INSTANTIATE_TEST_SUITE_P(
    Layouts, CardConversionTest,
    testing::Values(
        CardCase{"ExrPremultiplied", "exr", "rgbpremultiplied", 2, "EXR 0 map-12.exr;",
                 "map-12.exr", ""},
        CardCase{"ExrTiffAlpha", "EXR", "rgb8bitaaatiff", 2,
                 "EXR 2 map-12.exr;TIFF 3 map-12b.exr;", "map-12.exr", "map-12b.tif"},
        CardCase{"HdrPair", "hdr", "RGBAAA", 2, "HDR 2 map-12.hdr;HDR 3 map-12b.hdr;",
                 "map-12.hdr", "map-12b.hdr"},
        CardCase{"HdrFallsBack", "hdr", "rgba", 2, "HDR 0 map-12.hdr;", "map-12.hdr", ""},
        CardCase{"PrmanTexture", "exr", "rgbapremultiplied", 3, "EXR 4 map-12.exr.tex;",
                 "map-12.exr.tex", ""}),
    [](const testing::TestParamInfo<CardCase>& info) { return info.param.m_szName; });

TEST_F(JobConversionTest, CardPathsThatDoNotFitTheirFieldAreRefused)
{
    CLiveSettings::sm_cSettings.RegisterSettingValue("area_light_format", "exr");
    CScriptedLight* light = AddLight({});
    CRenderJob card(m_Requester, &m_Manager);
    card.m_eJobType = JT_AREA_LIGHT_RENDER;
    card.m_pNode = light;
    card.m_pProductionParameters = m_Job.m_pProductionParameters;
    card.m_strTempOutputFile = m_Job.m_strTempOutputFile;
    CLiveRenderSettingsAreaLight target(8, 12, false, true, nullptr, false);
    WriteExr(card.m_strTempOutputFile, 8, 8);
    card.m_pTargetRenderData = &target;
    card.TakeCardFormat(m_Conversion);
    // The folder, a slash and the letters come to 256 characters whatever the folder's length. The
    // light's id and the extension then make the card's path longer than its field, and it is
    // refused with the field left empty instead of being stored cut short.
    const std::string longName = std::string(255 - m_Dir.path().size(), 'n') + ".exr";
    SetOutput(longName);
    EXPECT_FALSE(m_Manager.CRenderManager::ConvertCardRenderJob(card));
    EXPECT_EQ(m_Parameters.m_szFirstCardPath[0], '\0');
    // The fixture's own job is a production map without a light, so the card conversion refuses
    // it.
    EXPECT_FALSE(m_Manager.CRenderManager::ConvertCardRenderJob(m_Job));
}

// A card is named for its light's id and written as the host's settings and the project asked
// when its job started: what the GUI thread changes while the card renders reaches neither its
// files, nor their names, nor its thumbnail's announcement.
TEST_F(JobConversionTest, CardIsWrittenAsItsStartFoundThings)
{
    QTemporaryDir work;
    SetOutput("map.final.exr");
    WantThumbnails();
    CRecordingConversion conversion;
    conversion.m_nAddedOptions = 1;
    CRecordingManager manager(m_Test.m_Project, "Cards", conversion);
    manager.SetColourProcessorBuilder(&BuildExposureProcessor);
    manager.m_bWriteFiles = true;
    manager.Startup();
    unsigned announced = 0;
    QObject::connect(&manager, &CRenderManager::signalZARIM_NOTIF_THUMBNAIL,
                     [&](unsigned id, eZARIMThumbnailType, const std::string&) { announced = id; });
    CLiveSettings::sm_cSettings.RegisterSettingValue("area_light_format", "exr");
    CLiveSettings::sm_cSettings.RegisterSettingValue("area_light_file_set", "rgb8bitaaatiff");
    CGate gate;
    // Opens the gate when the test is left early by a failed assertion. It is destroyed before the
    // gate and the manager, so a render thread waiting in the light is released before either goes
    // away.
    const std::unique_ptr<CGate, void (*)(CGate*)> opener(&gate, [](CGate* g) { g->Open(); });
    CScriptedLight* light = AddLight({0.5f, 0.5f, 0.5f, 1});
    light->m_nNodeId = 12;
    light->m_pGate = &gate;
    CLiveRenderSettingsAreaLight target(8, 12, true, true, nullptr, false);
    CRenderJob* card = ProductionCard(manager, light, target, work.path());
    ASSERT_TRUE(manager.AddRenderJob(card));
    // From here the render is held inside the light, so the changes that follow fall between the
    // job's start and the writing of its files.
    ASSERT_TRUE(gate.WaitForArrival());
    light->m_nNodeId = 13;
    CLiveSettings::sm_cSettings.RegisterSettingValue("area_light_format", "hdr");
    CLiveSettings::sm_cSettings.RegisterSettingValue("area_light_file_set", "rgba");
    conversion.m_nAddedOptions = 0;
    gate.Open();
    ASSERT_TRUE(WaitForEvents(1));
    EXPECT_EQ(m_Requester.Kinds(), "C");
    EXPECT_EQ(conversion.m_strCalls, "EXR 2 map-12.exr;TIFF 3 map-12b.exr;");
    // The export received 4 together with the 1 that the conversion added at the start, although
    // the added option was reset to 0 during the render. The file name has no ".tex", so the added
    // option does not affect the naming.
    EXPECT_EQ(conversion.m_nExrOptions, 5u) << "the plain texture option and the PRMan one";
    EXPECT_EQ(std::string(m_Parameters.m_szFirstCardPath),
              m_Dir.filePath("map-12.exr").toStdString());
    EXPECT_EQ(std::string(m_Parameters.m_szSecondCardPath),
              m_Dir.filePath("map-12b.tif").toStdString());
    EXPECT_EQ(announced, 12u);
}

// A production card cancelled while its bands run, and a map cancelled after its last band but
// before its thread's end reaches the GUI thread: both are reported failed, and neither is
// converted into a file under its final name nor leaves its temporary file.
TEST_F(JobConversionTest, CancelledProductionJobsWriteNoFile)
{
    QTemporaryDir work;
    SetOutput("map.final.exr");
    CGate gate;
    const std::unique_ptr<CGate, void (*)(CGate*)> opener(&gate, [](CGate* g) { g->Open(); });
    CScriptedLight* light = AddLight({0.5f, 0.5f, 0.5f, 1});
    light->m_pGate = &gate;
    CLiveRenderSettingsAreaLight target(8, light->m_nNodeId, true, true, nullptr, false);
    CRenderJob* card = ProductionCard(m_Manager, light, target, work.path());
    ASSERT_TRUE(m_Manager.AddRenderJob(card));
    ASSERT_TRUE(gate.WaitForArrival());
    // The gate still holds the render, so the job is in progress and its id can be read from it.
    m_Manager.CancelJob(card->m_nUniqueId);
    gate.Open();
    ASSERT_TRUE(WaitForEvents(1));

    light->m_pGate = nullptr;
    // Reset so that the count compared with the number of bands below belongs to the map alone.
    light->m_nPaints = 0;
    CRenderJob* map = NewProduction(m_Parameters, work.path().toStdString());
    ASSERT_TRUE(m_Manager.AddRenderJob(map));
    int bands = 0, rows = 0, rest = 0;
    CRenderManager::GetIdealChunking(*map, bands, rows, rest);
    // No events are processed meanwhile: the map's end waits in the GUI thread's queue.
    QElapsedTimer clock;
    clock.start();
    // Sleeping without handling events is the point of this loop: the threads finish while the GUI
    // thread has not yet learned of it. The limit of 60 seconds keeps a stuck render from blocking
    // the test run.
    while (!map->m_JobWatcher.future().isFinished() && clock.elapsed() < 60000)
        QThread::msleep(5);
    ASSERT_TRUE(map->m_JobWatcher.future().isFinished());
    // At least one paint per band shows that the rendering was complete, so the cancellation
    // really comes after the last band.
    EXPECT_GE(light->m_nPaints, bands);
    m_Manager.CancelJob(map->m_nUniqueId);
    ASSERT_TRUE(WaitForEvents(2));
    EXPECT_EQ(m_Requester.Kinds(), "FF");
    EXPECT_FALSE(QFile::exists(work.filePath("PD-TMP.exr")));
    EXPECT_FALSE(QFile::exists(QString::fromLatin1(m_Parameters.m_szOutputPath)));
    EXPECT_EQ(FileCount(m_Dir), 1u); // the fixture's temporary file: no staged map is left
}

// Withdraws the job it serves as the job's files begin to be written, as a host that dies then.
class CWithdrawingProgress : public IProgressCallback
{
public:
    void SetProgressBarTitle(const char*) override {}
    void SetProgressBarText(const char* text) override
    {
        // The exact progress text marks the moment of withdrawal. If the writer's text changes,
        // the flag is not raised and the test has to change with it.
        if (std::strcmp(text, "Writing file ....") == 0)
            *m_pWithdrawn = true;
    }
    void UpdateProgressBar(float) override {}
    void HideProgressBar() override {}
    void CloseProgressBar() override {}

    // Shared with the job as its cancel flag, so the flag stays valid for as long as either holds
    // it, and atomic so that threads can set and read it at the same time.
    std::shared_ptr<std::atomic<bool>> m_pWithdrawn = std::make_shared<std::atomic<bool>>(false);
};

// A render withdrawn while its temporary file or its map is being written stops the write,
// leaves no file and is reported failed.
TEST_F(JobConversionTest, RenderWithdrawnDuringTheWriteLeavesNoFile)
{
    for (const bool duringTexture : {false, true}) {
        SCOPED_TRACE(duringTexture ? "map" : "temporary file");
        QTemporaryDir work;
        SetOutput("map.exr");
        m_Manager.m_bWriteFiles = true;
        m_Manager.m_strCalls.clear();
        m_Requester.m_vEvents.clear();
        CWithdrawingProgress progress;
        // In the map round the callback is left out, because it would already withdraw the job
        // while the temporary file is written.
        m_Parameters.m_pProgressCallback = duringTexture ? nullptr : &progress;
        // The function refers to this round's local variables, so each round installs its own
        // before the job is added.
        m_Manager.m_OnConvert = [&] {
            if (duringTexture)
                *progress.m_pWithdrawn = true;
        };
        // The scene lasts through both rounds, so the light is added once.
        if (m_vLights.empty())
            AddLight({0.5f, 0.5f, 0.5f, 1});
        CRenderJob* map = NewProduction(m_Parameters, work.path().toStdString(), 64);
        map->m_pRequesterCancel = progress.m_pWithdrawn;
        ASSERT_TRUE(m_Manager.AddRenderJob(map));
        ASSERT_TRUE(WaitForEvents(1));
        EXPECT_EQ(m_Requester.Kinds(), "F");
        // An empty record shows that a withdrawal during the temporary file stops the job before
        // the conversion is reached. In the other round the conversion has begun and is broken
        // off.
        EXPECT_EQ(m_Manager.m_strCalls, duringTexture ? "EXR;" : "");
        EXPECT_TRUE(QDir(work.path()).entryList(QDir::Files | QDir::Hidden).isEmpty());
        EXPECT_EQ(FileCount(m_Dir), 1u);
    }
}

// A map that cannot be written, or cannot replace what stands at its path, fails the render.
TEST_F(JobConversionTest, MapThatCannotBeWrittenFailsTheRender)
{
    ASSERT_TRUE(QDir(m_Dir.path()).mkdir("folder"));
    m_Manager.m_bWriteFiles = true;
    AddLight({0.5f, 0.5f, 0.5f, 1});
    // The first path lies in a folder that does not exist. The second is itself a folder, which
    // the finished map cannot replace and which must still be there afterwards.
    for (const char* output : {"no/such/folder/map.exr", "folder"}) {
        SCOPED_TRACE(output);
        QTemporaryDir work;
        SetOutput(output);
        m_Requester.m_vEvents.clear();
        ASSERT_TRUE(m_Manager.AddRenderJob(NewProduction(m_Parameters, work.path().toStdString())));
        ASSERT_TRUE(WaitForEvents(1));
        EXPECT_EQ(m_Requester.Kinds(), "F");
        EXPECT_TRUE(QFileInfo(m_Dir.filePath("folder")).isDir());
        EXPECT_EQ(FileCount(m_Dir), 1u);
        EXPECT_FALSE(QFile::exists(work.filePath("PD-TMP.exr")));
    }
}

// Paints pixel (x, y) of a production map with (x / width, y / height, 0.25, 1).
class CGradientLight : public CScriptedLight
{
public:
    using CScriptedLight::CScriptedLight;

    // Returns this class again, so a snapshot of the light paints the gradient too. The id and the
    // colour are carried over.
    std::unique_ptr<CLightNodeBase> CreateRenderSnapshot() override
    {
        return std::make_unique<CGradientLight>(m_rNotifier, AccessGlobalDataController(),
                                                m_nNodeId, m_Colour);
    }
    bool RenderProductionChunk(const CRenderJobChunk& band, CThreadState&, std::string&) override
    {
        const IRenderJob* job = band.GetJob();
        const unsigned width = job->GetRenderWidth();
        const unsigned height = job->GetRenderHeight();
        // The band's end row is exclusive, and rows are counted from the top of the whole image,
        // so bands with different rows write to separate parts of the shared buffer. In a 96 x 48
        // map, pixel (5, 2) goes to index 2 * 96 + 5 = 197.
        for (unsigned y = band.GetFirstRow(); y < band.GetEndRow(); ++y)
            for (unsigned x = 0; x < width; ++x)
                job->GetOutputImage()[static_cast<size_t>(y) * width + x] = {
                    static_cast<float>(x) / width, static_cast<float>(y) / height, 0.25f, 1.0f};
        return true;
    }
};

// The map written on the job's threads holds what its bands rendered, row for row, as the
// image library reads it back: exactly as an OpenEXR float texture, within the 8-bit mantissa
// shared by the colour channels of a Radiance file.
TEST_F(JobConversionTest, WrittenMapHoldsTheRenderedPixels)
{
    struct CFormat
    {
        const char* m_szName;
        unsigned m_nFileType;
        int m_nChannels;
        float m_fTolerance;
    };
    // Option 4 makes a plain texture. The latitude-longitude mode averages the pole rows, which
    // would spoil a comparison of all rows. Format 2 stores full floats; half floats would round
    // values such as 1 / 96.
    m_Parameters.m_nTextureOptions = 4;
    m_Parameters.m_nFinalImageFormat = 2;
    m_Manager.m_bWriteFiles = true;
    // The project takes ownership below, so the pointer is not deleted here.
    auto* light = new CGradientLight(m_Test.m_Notifier, m_Test.m_Controller, 7, CCacheColour{});
    light->SetToLightOn(true);
    m_Test.m_Project.AddNode(std::unique_ptr<CLightNodeBase>(light));
    const unsigned width = 96;
    const unsigned height = width / 2;
    // A tolerance of 0 demands equal floats, which works because the expected values come from the
    // same divisions as the light's. In the Radiance file a largest channel between 0.5 and 1 has
    // steps of 1 / 256, half the tolerance; its three channels leave out the alpha.
    for (const CFormat& format :
         {CFormat{"map.exr", 0, 4, 0.0f}, CFormat{"map.hdr", 1, 3, 1.0f / 128}}) {
        SCOPED_TRACE(format.m_szName);
        QTemporaryDir work;
        SetOutput(format.m_szName);
        m_Parameters.m_nOutputFileType = format.m_nFileType;
        m_Requester.m_vEvents.clear();
        ASSERT_TRUE(
            m_Manager.AddRenderJob(NewProduction(m_Parameters, work.path().toStdString(), width)));
        ASSERT_TRUE(WaitForEvents(1));
        ASSERT_EQ(m_Requester.Kinds(), "C");
        CReadBack map;
        ASSERT_TRUE(Read(m_Dir.filePath(format.m_szName).toStdString(), map));
        ASSERT_EQ(map.m_Spec.width, static_cast<int>(width));
        ASSERT_EQ(map.m_Spec.height, static_cast<int>(height));
        ASSERT_EQ(map.m_Spec.nchannels, format.m_nChannels);
        for (unsigned y = 0; y < height; ++y)
            for (unsigned x = 0; x < width; ++x) {
                const float expected[4] = {static_cast<float>(x) / width,
                                           static_cast<float>(y) / height, 0.25f, 1.0f};
                const size_t at = (static_cast<size_t>(y) * width + x) * format.m_nChannels;
                for (int c = 0; c < format.m_nChannels; ++c)
                    ASSERT_NEAR(map.m_vValues[at + c], expected[c], format.m_fTolerance)
                        << "pixel " << x << ", " << y << " channel " << c;
            }
        EXPECT_FALSE(QFile::exists(work.filePath("PD-TMP.exr")));
    }
}

// The post-render step writes the thumbnail from the rendered image and announces it.
TEST_F(JobConversionTest, ProductionThumbnail)
{
    QTemporaryDir work;
    SetOutput("map.final.exr");
    WantThumbnails();
    AddLight({0.5f, 0.5f, 0.5f, 1});
    unsigned lightId = 0;
    // Starts at a value that differs from the expected 0, so the check below fails if the signal
    // does not arrive.
    int type = -1;
    std::string path;
    QObject::connect(&m_Manager, &CRenderManager::signalZARIM_NOTIF_THUMBNAIL,
                     [&](unsigned id, eZARIMThumbnailType t, const std::string& name) {
                         lightId = id;
                         type = t;
                         path = name;
                     });
    ASSERT_TRUE(m_Manager.AddRenderJob(NewProduction(m_Parameters, work.path().toStdString())));
    ASSERT_TRUE(WaitForEvents(1));
    EXPECT_EQ(m_Requester.Kinds(), "C");
    // A map covers the scene and not one light, so the announcement carries the value for no
    // light, where a card's carries the light's id.
    EXPECT_EQ(lightId, ZARIM_NO_LIGHT_ID);
    EXPECT_EQ(type, 0);
    // The name again keeps the part before the first dot, with "_thumb.png" added. The test does
    // not create "thumbs", so the folder must come from the render's last step.
    EXPECT_EQ(path, m_Dir.filePath("thumbs/map_thumb.png").toStdString());
    CReadBack thumbnail;
    ASSERT_TRUE(Read(path, thumbnail));
    // Scaling 16 pixels to 8 is a factor of 0.5, which turns the 8 rows into 4.
    EXPECT_EQ(thumbnail.m_Spec.width, 8);
    EXPECT_EQ(thumbnail.m_Spec.height, 4);
    EXPECT_FALSE(QFile::exists(work.filePath("PD-TMP.exr")));
}

// A thumbnail folder that cannot be made is logged with the write that then fails; the
// thumbnail is announced all the same.
TEST_F(JobConversionTest, ThumbnailFolderThatCannotBeMadeIsLogged)
{
    QTemporaryDir work;
    SetOutput("map.final.exr");
    WantThumbnails();
    // An ordinary file with the folder's name stands in the way, so the folder cannot be created
    // whatever rights the test runs with.
    QFile blocker(m_Dir.filePath("thumbs"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    AddLight({0.5f, 0.5f, 0.5f, 1});
    int announced = 0;
    QObject::connect(&m_Manager, &CRenderManager::signalZARIM_NOTIF_THUMBNAIL,
                     [&](unsigned, eZARIMThumbnailType, const std::string&) { ++announced; });
    CQtMessageLog log;
    ASSERT_TRUE(m_Manager.AddRenderJob(NewProduction(m_Parameters, work.path().toStdString())));
    ASSERT_TRUE(WaitForEvents(1));
    EXPECT_EQ(announced, 1);
    const std::vector<std::string>& lines = log.m_vecLines;
    // Looks for a complete line, so other messages logged during the render do no harm.
    const auto logged = [&lines](const std::string& line) {
        return std::find(lines.begin(), lines.end(), line) != lines.end();
    };
    EXPECT_TRUE(logged("Cannot create the thumbnail folder [" +
                       m_Dir.filePath("thumbs").toStdString() + "]"));
    EXPECT_TRUE(logged("Failed to save thumbnail [" +
                       m_Dir.filePath("thumbs/map_thumb.png").toStdString() + "]"));
}

} // namespace
