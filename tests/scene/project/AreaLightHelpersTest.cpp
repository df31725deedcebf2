/*
 * Tests how CAreaLightHelpers turns two text settings, a format and a file set, into one or two
 * image files. CImageWriter stands in for the converter, writing real images and recording its
 * calls, while CNameSource supplies file names. The fixture sets the working folder and clears the
 * shared settings around each test; a test registers its settings first, then exports, then
 * compares calls, file contents, log lines and returned values. Layout rows use the overload that
 * is given names, naming rows the one that asks for them and reports the layout.
 */
#include "QtMessageLog.h"

#include "core/CLiveSettings.h"
#include "scene/project/CAreaLightHelpers.h"
#include "scene/project/IApiOutboundCommsCallbacks.h"
#include "scene/project/IOutputFileConversion.h"

#include <OpenImageIO/imageio.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace {

// Writes each file asked for as a real image in the given format and layout and records the
// call as "format layout options name".
class CImageWriter : public IOutputFileConversion
{
public:
    bool ExportRawDataToHdr(int width, int height, const CCacheColour* pixels,
                            const std::string& path, eRawFileFormatFlags layout) override
    {
        // HDR takes no options, so the record shows 0 for them, as in "hdr 0 0 card_first".
        return Write("hdr", width, height, pixels, path, layout, 0);
    }
    bool ExportRawDataToExr(int width, int height, const CCacheColour* pixels,
                            const std::string& path, eRawFileFormatFlags layout,
                            unsigned int options) override
    {
        return Write("openexr", width, height, pixels, path, layout, options);
    }
    bool ExportRawDataToTiff(int width, int height, const CCacheColour* pixels,
                             const std::string& path, eRawFileFormatFlags layout,
                             unsigned int options) override
    {
        return Write("tiff", width, height, pixels, path, layout, options);
    }

    // Its length also numbers the calls for m_nFailingCall, so clearing it restarts the count at
    // 0.
    std::vector<std::string> m_vecCalls;
    // Full paths in call order, which lets a test read the files back or find the last one
    // written.
    std::vector<std::string> m_vecPaths;
    // The call (from 0) that fails.
    int m_nFailingCall = -1;

private:
    // Records the call first, then either fails on request or writes the image. A refused call
    // therefore still appears in m_vecCalls but leaves no new file behind.
    bool Write(const char* format, int width, int height, const CCacheColour* pixels,
               const std::string& path, eRawFileFormatFlags layout, unsigned options)
    {
        // The layout is recorded as its number. The expected strings rely on 0 for premultiplied
        // RGB, 1 for RGBA, 2 for RGB, 3 for AAA and 4 for premultiplied RGBA, so renumbering the
        // enum breaks them. A path without a slash is kept whole, because npos + 1 wraps to 0.
        m_vecCalls.push_back(std::string(format) + " " + std::to_string(layout) + " " +
                             std::to_string(options) + " " +
                             path.substr(path.find_last_of('/') + 1));
        m_vecPaths.push_back(path);
        // The call just recorded has index size - 1, so the first call is 0. The default of -1
        // matches no call.
        if (static_cast<int>(m_vecCalls.size()) - 1 == m_nFailingCall)
            return false;
        const bool withAlpha = layout == LFS_RGBA || layout == LFS_PREMULT_RGBA;
        const bool premultiplied = layout == LFS_PREMULT_RGB || layout == LFS_PREMULT_RGBA;
        const int channels = withAlpha ? 4 : 3;
        std::vector<float> data;
        for (int i = 0; i < width * height; ++i) {
            const CCacheColour& p = pixels[i];
            // Only the colour is scaled: a pixel with red 0.2 and alpha 0.5 stores red 0.1, while
            // its alpha stays 0.5 if the layout has an alpha channel.
            const float scale = premultiplied ? p.a : 1.0f;
            // Alpha is repeated in three channels, so the file is an ordinary three-channel image.
            if (layout == LFS_AAA)
                data.insert(data.end(), {p.a, p.a, p.a});
            else
                data.insert(data.end(), {p.r * scale, p.g * scale, p.b * scale});
            if (withAlpha)
                data.push_back(p.a);
        }
        // The writer is chosen by format name and not by path, which is why names without an
        // extension such as "card_first" work.
        auto out = OIIO::ImageOutput::create(format);
        // TIFF files are stored with 8 bits per channel, the others as floats. OpenImageIO
        // converts from the float buffer while writing.
        const OIIO::TypeDesc type =
            std::string(format) == "tiff" ? OIIO::TypeDesc::UINT8 : OIIO::TypeDesc::FLOAT;
        OIIO::ImageSpec spec(width, height, channels, type);
        // A null writer or a failed step stops the chain. The result of close counts too, since
        // data may only reach the disk there.
        return out && out->open(path, spec) && out->write_image(OIIO::TypeDesc::FLOAT, data.data()) &&
               out->close();
    }
};

// Hands out the names the test sets and records what it was asked for.
class CNameSource : public IApiOutboundCommsCallbacks
{
public:
    void GetNewRawFilenames(std::string& first, std::string& second, eExportFileTypes type,
                            bool card) override
    {
        // Both names are handed out whatever the file set; the helper has to drop the second when
        // it writes a single file.
        first = m_strFirst;
        second = m_strSecond;
        m_eAskedType = type;
        m_bAskedCard = card;
    }
    unsigned int GetDLLApiVersion() const override { return 15; }
    void SetLiveDoesNotSupportRawUpdates() override {}
    unsigned int GetNewLiveUpdateCounter() override { return 0; }
    unsigned int GetLastLiveUpdateCounter() override { return 0; }
    bool DoesLiveSupportRawUpdates() override { return true; }
    // Leaves the name untouched, so names in these tests come only from the two-name request
    // above.
    void GetNewRawFilename(std::string&, eExportFileTypes, bool) override {}
    bool IsInLiveMode() override { return true; }

    std::string m_strFirst;
    std::string m_strSecond;
    eExportFileTypes m_eAskedType = static_cast<eExportFileTypes>(-1);
    // Becomes true only through GetNewRawFilenames, so finding it true also proves that the names
    // were asked for.
    bool m_bAskedCard = false;
};

class AreaLightHelpersTest : public ::testing::Test
{
protected:
    // Files are written in the temporary folder under names without folders, so that a dot in
    // the folder's name cannot stand in for a missing extension.
    AreaLightHelpersTest() : m_OriginalFolder(std::filesystem::current_path())
    {
        // The working folder belongs to the whole process. The old one is saved in the initialiser
        // list, before this change, and the destructor puts it back.
        std::filesystem::current_path(::testing::TempDir());
        // Eight pixels fill the 4 x 2 card used in the tests. Alpha alternates between 1 and 0.5,
        // so premultiplying changes every other pixel.
        for (int i = 0; i < 8; ++i)
            m_vecCard.push_back({0.1f * i, 0.5f, 1.0f, i % 2 ? 0.5f : 1.0f});
        // The settings object is static and outlives the fixture, so a value left over from
        // elsewhere would otherwise hide the defaults that some rows check.
        Clear();
    }
    ~AreaLightHelpersTest() override
    {
        Clear();
        std::filesystem::current_path(m_OriginalFolder);
    }

    static void Clear()
    {
        CLiveSettings::sm_cSettings.UnregisterSettingValue(CAreaLightHelpers::sm_strAreaLightFormat,
                                                           "");
        CLiveSettings::sm_cSettings.UnregisterSettingValue(
            CAreaLightHelpers::sm_strAreaLightFileSet, "");
    }

    // A null value leaves the key unregistered, which is how a row tests the default. That works
    // only because the constructor has already cleared the keys.
    static void Set(const char* key, const char* value)
    {
        if (value)
            CLiveSettings::sm_cSettings.RegisterSettingValue(key, value);
    }

    // The format name and channel count of a written file.
    static std::string Describe(const std::string& path)
    {
        // The result looks like "openexr 3 4x2". The format comes from the file itself, so a file
        // written in the wrong format shows up even though its name has no extension.
        auto in = OIIO::ImageInput::open(path);
        if (!in)
            return "unreadable";
        const OIIO::ImageSpec& spec = in->spec();
        return std::string(in->format_name()) + " " + std::to_string(spec.nchannels) + " " +
               std::to_string(spec.width) + "x" + std::to_string(spec.height);
    }

    static std::string Path(const char* name) { return name; }

    // The card format the settings ask for now.
    CAreaLightHelpers::CCardFormat Format()
    {
        // The settings are read at the moment of the call, so a test must call Set beforehand.
        // Problems with them may be logged here, before the export starts.
        return CAreaLightHelpers::GetSuitableCardFormat(m_Writer);
    }

    const std::filesystem::path m_OriginalFolder;
    std::vector<CCacheColour> m_vecCard;
    CImageWriter m_Writer;
    CQtMessageLog m_Log;
};

// One combination of settings with the calls, files and log lines it must produce. The three lists
// are compared in order, and an empty log list means that nothing may be logged.
struct CLayoutCase
{
    // Becomes part of the gtest name, so it must be unique and hold only letters, digits and
    // underscores.
    const char* m_szName;
    const char* m_szFormat;  // null: not set
    const char* m_szFileSet; // null: not set
    std::vector<std::string> m_vecCalls;
    std::vector<std::string> m_vecFiles; // what each written file holds
    std::vector<std::string> m_vecLog;
};

void PrintTo(const CLayoutCase& test, std::ostream* out)
{
    *out << test.m_szName;
}

// WithParamInterface adds the parameter to a fixture that already derives from Test; TestWithParam
// would bring in a second Test base.
class AreaLightLayoutTest : public AreaLightHelpersTest,
                            public ::testing::WithParamInterface<CLayoutCase>
{
};

TEST_P(AreaLightLayoutTest, FilesWritten)
{
    const CLayoutCase& test = GetParam();
    Set(CAreaLightHelpers::sm_strAreaLightFormat, test.m_szFormat);
    Set(CAreaLightHelpers::sm_strAreaLightFileSet, test.m_szFileSet);
    std::string first = Path("card_first");
    std::string second = Path("card_second");
    // The rows reuse the same two names. Removing old files keeps a result from an earlier row
    // from passing as this row's output.
    std::remove(first.c_str());
    std::remove(second.c_str());
    // Cleared before Format runs, so that messages about bad settings and messages about fallbacks
    // both count.
    m_Log.m_vecLines.clear();
    EXPECT_TRUE(CAreaLightHelpers::ExportRawDataToFile(m_Writer, Format(), 4, 2, m_vecCard.data(),
                                                       first, second));
    EXPECT_EQ(m_Writer.m_vecCalls, test.m_vecCalls);
    // An emptied second name is how the caller learns that only one file exists.
    EXPECT_EQ(second.empty(), test.m_vecCalls.size() == 1) << "one file: the second name empties";
    std::vector<std::string> files;
    // Reads back the files that were written, so the check covers their actual channel count and
    // size as well as the arguments passed.
    for (const std::string& path : m_Writer.m_vecPaths)
        files.push_back(Describe(path));
    EXPECT_EQ(files, test.m_vecFiles);
    EXPECT_EQ(m_Log.m_vecLines, test.m_vecLog);
}

const std::string g_strNoFormat = "Host has not set area light format - defaulting to EXR.";
const std::string g_strNoFileSet =
    "CCommsNotifRawFile: Host has not defined area light file set - defaulting to premultiplied "
    "RGB";
// RGBA, premultiplied RGBA and the premultiplied pair are not produced with HDR; they fall back to
// one premultiplied RGB file, each with its own message.
const std::string g_strRgbaHdr =
    "CAreaLightHelpers: Cannot generate RGBA HDR format data! Falling back to "
    "[ZARIM_LIDF_PREMULT_RGB]";
// Shared by two rows: the pair with a TIFF alpha file logs the same text as the pair with an HDR
// one.
const std::string g_strPairHdr =
    "CAreaLightHelpers: Cannot generate premultiplied RGB AAA pair HDR format data! Falling back "
    "to [ZARIM_LIDF_PREMULT_RGB]";
const std::string g_strPremultRgbaHdr =
    "CAreaLightHelpers: Cannot generate premultiplied RGBA HDR format data! Falling back to "
    "[ZARIM_LIDF_PREMULT_RGB]";

// Texts that Describe returns for the 4 x 2 card in the formats and channel counts used below.
const std::string g_strExr3 = "openexr 3 4x2";
const std::string g_strExr4 = "openexr 4 4x2";
const std::string g_strHdr3 = "hdr 3 4x2";
const std::string g_strTiff3 = "tiff 3 4x2";

// Unset or unknown settings end in EXR and premultiplied RGB, with a message for each. Upper and
// lower case make no difference to the layout. For HDR the plain RGB and AAA pair is still written
// as two files, whereas the premultiplied pair shrinks to one. In the TIFF sets only the alpha
// file is TIFF; the colour file keeps the format from the settings.
INSTANTIATE_TEST_SUITE_P(
    Layouts, AreaLightLayoutTest,
    ::testing::Values(
        CLayoutCase{"NoSettings", nullptr, nullptr, {"openexr 0 4 card_first"}, {g_strExr3},
                    {g_strNoFormat, g_strNoFileSet}},
        CLayoutCase{"UpperCaseHdr", "HDR", "rgbpremultiplied", {"hdr 0 0 card_first"},
                    {g_strHdr3}, {}},
        CLayoutCase{"InvalidFormat", "tiff", "rgbpremultiplied", {"openexr 0 4 card_first"},
                    {g_strExr3},
                    {"Host has invalid area light format set [tiff] - defaulting to EXR."}},
        CLayoutCase{"InvalidFileSet", "exr", "rgbx", {"openexr 0 4 card_first"}, {g_strExr3},
                    {"CAreaLightHelpers: Host defined area light file set invalid [rgbx] - "
                     "defaulting to [LFS_PREMULT_RGB]"}},
        CLayoutCase{"RgbaExr", "exr", "rgba", {"openexr 1 4 card_first"}, {g_strExr4}, {}},
        CLayoutCase{"RgbaHdr", "hdr", "rgba", {"hdr 0 0 card_first"}, {g_strHdr3}, {g_strRgbaHdr}},
        CLayoutCase{"RgbAaaExr", "exr", "rgbaaa",
                    {"openexr 2 4 card_first", "openexr 3 4 card_second"}, {g_strExr3, g_strExr3},
                    {}},
        CLayoutCase{"RgbAaaHdrAnyCase", "Hdr", "RGBAAA",
                    {"hdr 2 0 card_first", "hdr 3 0 card_second"}, {g_strHdr3, g_strHdr3}, {}},
        CLayoutCase{"PremultAaaExr", "exr", "rgbpremultipliedaaa",
                    {"openexr 0 4 card_first", "openexr 3 4 card_second"},
                    {g_strExr3, g_strExr3}, {}},
        CLayoutCase{"PremultAaaHdr", "hdr", "rgbpremultipliedaaa", {"hdr 0 0 card_first"},
                    {g_strHdr3}, {g_strPairHdr}},
        CLayoutCase{"TiffAlphaExr", "exr", "rgb8bitaaatiff",
                    {"openexr 2 4 card_first", "tiff 3 4 card_second"}, {g_strExr3, g_strTiff3},
                    {}},
        CLayoutCase{"TiffAlphaHdr", "hdr", "rgb8bitaaatiff",
                    {"hdr 2 0 card_first", "tiff 3 4 card_second"}, {g_strHdr3, g_strTiff3}, {}},
        CLayoutCase{"PremultRgbaExr", "exr", "rgbapremultiplied", {"openexr 4 4 card_first"},
                    {g_strExr4}, {}},
        CLayoutCase{"PremultRgbaHdr", "hdr", "rgbapremultiplied", {"hdr 0 0 card_first"},
                    {g_strHdr3}, {g_strPremultRgbaHdr}},
        CLayoutCase{"PremultTiffAlphaExr", "exr", "rgbpremultiplied8bitaaatiff",
                    {"openexr 0 4 card_first", "tiff 3 4 card_second"}, {g_strExr3, g_strTiff3},
                    {}},
        CLayoutCase{"PremultTiffAlphaHdr", "hdr", "rgbpremultiplied8bitaaatiff",
                    {"hdr 0 0 card_first"}, {g_strHdr3}, {g_strPairHdr}}),
    [](const auto& info) { return std::string(info.param.m_szName); });

TEST_F(AreaLightHelpersTest, FailedFirstFileSkipsTheSecond)
{
    // The format stays unset and defaults to EXR. The file set must be a pair, or there would be
    // no second call to skip or fail.
    Set(CAreaLightHelpers::sm_strAreaLightFileSet, "rgbaaa");
    std::string first = Path("fail_first");
    std::string second = Path("fail_second");
    m_Writer.m_nFailingCall = 0;
    EXPECT_FALSE(CAreaLightHelpers::ExportRawDataToFile(m_Writer, Format(), 4, 2, m_vecCard.data(),
                                                        first, second));
    EXPECT_EQ(m_Writer.m_vecCalls.size(), 1u);

    // Restarts the call numbering, so that index 1 below means the second file of the second
    // export.
    m_Writer.m_vecCalls.clear();
    m_Writer.m_nFailingCall = 1;
    EXPECT_FALSE(CAreaLightHelpers::ExportRawDataToFile(m_Writer, Format(), 4, 2, m_vecCard.data(),
                                                        first, second))
        << "the second write's result";
    EXPECT_EQ(m_Writer.m_vecCalls.size(), 2u);
}

TEST_F(AreaLightHelpersTest, CardWithoutPixelsWritesNothing)
{
    std::string first = Path("empty_first");
    std::string second;
    // Null pixels, a zero width and a negative height are tried in turn. The helper must refuse
    // them before it reaches the writer, which would index pixels without checking.
    EXPECT_FALSE(
        CAreaLightHelpers::ExportRawDataToFile(m_Writer, Format(), 4, 2, nullptr, first, second));
    EXPECT_FALSE(CAreaLightHelpers::ExportRawDataToFile(m_Writer, Format(), 0, 2, m_vecCard.data(),
                                                        first, second));
    EXPECT_FALSE(CAreaLightHelpers::ExportRawDataToFile(m_Writer, Format(), 4, -2,
                                                        m_vecCard.data(), first, second));
    EXPECT_TRUE(m_Writer.m_vecCalls.empty());
}

// One combination of settings with the second name supplied, the second name expected back and the
// layout reported to the caller.
struct CNamingCase
{
    const char* m_szName;
    const char* m_szFormat;
    const char* m_szFileSet;
    const char* m_szSecondGiven;
    // Empty when the file set ends up as a single file, even though a second name was supplied.
    const char* m_szSecondWritten; // the second name handed out
    // The layout actually written, which after a fallback differs from the one the settings asked
    // for.
    eZARIMLightImageDataFormat m_eLayout;
};

void PrintTo(const CNamingCase& test, std::ostream* out)
{
    *out << test.m_szName;
}

class AreaLightNamingTest : public AreaLightHelpersTest,
                            public ::testing::WithParamInterface<CNamingCase>
{
};

TEST_P(AreaLightNamingTest, NamesAndLayoutHandedOut)
{
    const CNamingCase& test = GetParam();
    Set(CAreaLightHelpers::sm_strAreaLightFormat, test.m_szFormat);
    Set(CAreaLightHelpers::sm_strAreaLightFileSet, test.m_szFileSet);
    // This overload fetches the names itself and reports what it used through the three pointers.
    CNameSource names;
    names.m_strFirst = Path("ZarimTempRawCardFile1.exr");
    names.m_strSecond = Path(test.m_szSecondGiven);
    // Placeholder values that no row expects, so an output the helper forgets to fill fails the
    // comparison.
    std::string first = "unset";
    std::string second = "unset";
    eZARIMLightImageDataFormat layout = static_cast<eZARIMLightImageDataFormat>(99);
    ASSERT_TRUE(CAreaLightHelpers::ExportRawDataToFile(names, m_Writer, 4, 2, m_vecCard.data(),
                                                       &first, &second, &layout));
    EXPECT_TRUE(names.m_bAskedCard);
    // The null test must come first, because building a std::string from a null pointer is
    // undefined. The comparison is exact, so a row that wants HDR has to spell it "hdr".
    EXPECT_EQ(names.m_eAskedType, test.m_szFormat && std::string(test.m_szFormat) == "hdr"
                                      ? eEFT_RadianceHDR
                                      : eEFT_OpenEXR);
    EXPECT_EQ(first, names.m_strFirst);
    EXPECT_EQ(second, *test.m_szSecondWritten ? Path(test.m_szSecondWritten) : "");
    EXPECT_EQ(layout, test.m_eLayout);
    if (!second.empty()) {
        // The alpha file is the last one written, so this ties the name given to the caller to the
        // file on disk.
        EXPECT_EQ(m_Writer.m_vecPaths.back(), second) << "the alpha file is written there";
    }
}

// For a TIFF alpha file, up to three characters after the last dot become "tif": "card2.abcd"
// turns into "card2.tifd", and in ".exr.tx" only the last part changes. A name without a dot gets
// ".exr" appended. With "RGB8bitaaatiff" the layout is still recognised but the name is left as it
// was.
INSTANTIATE_TEST_SUITE_P(
    Names, AreaLightNamingTest,
    ::testing::Values(
        CNamingCase{"NoSettings", nullptr, nullptr, "ZarimTempRawCardFile2.exr", "",
                    ZARIM_LIDF_PREMULT_RGB},
        CNamingCase{"PairKeepsName", "exr", "rgbaaa", "ZarimTempRawCardFile2.exr",
                    "ZarimTempRawCardFile2.exr", ZARIM_LIDF_RGB_AAA},
        CNamingCase{"TiffAlphaGetsTif", "exr", "rgb8bitaaatiff", "ZarimTempRawCardFile2.exr",
                    "ZarimTempRawCardFile2.tif", ZARIM_LIDF_RGB_8BIT_AAA_TIFF},
        CNamingCase{"PremultTiffAlphaGetsTif", "exr", "rgbpremultiplied8bitaaatiff",
                    "ZarimTempRawCardFile2.exr", "ZarimTempRawCardFile2.tif",
                    ZARIM_LIDF_PREMULT_RGB_8BIT_AAA_TIFF},
        CNamingCase{"LastExtensionOnly", "exr", "rgb8bitaaatiff", "ZarimTempRawCardFile2.exr.tx",
                    "ZarimTempRawCardFile2.exr.tif", ZARIM_LIDF_RGB_8BIT_AAA_TIFF},
        CNamingCase{"AtMostThreeCharactersReplaced", "exr", "rgb8bitaaatiff", "card2.abcd",
                    "card2.tifd", ZARIM_LIDF_RGB_8BIT_AAA_TIFF},
        CNamingCase{"NoExtension", "exr", "rgb8bitaaatiff", "ZarimTempRawCardFile2",
                    "ZarimTempRawCardFile2.exr", ZARIM_LIDF_RGB_8BIT_AAA_TIFF},
        CNamingCase{"CapitalsKeepName", "exr", "RGB8bitaaatiff", "ZarimTempRawCardFile2.exr",
                    "ZarimTempRawCardFile2.exr", ZARIM_LIDF_RGB_8BIT_AAA_TIFF},
        CNamingCase{"HdrFallbackReportsLayoutWritten", "hdr", "rgbapremultiplied",
                    "ZarimTempRawCardFile2.hdr", "", ZARIM_LIDF_PREMULT_RGB}),
    [](const auto& info) { return std::string(info.param.m_szName); });

TEST_F(AreaLightHelpersTest, NoExtensionIsLogged)
{
    // Both settings are given so that the messages about missing ones stay out of the exact log
    // comparison below.
    Set(CAreaLightHelpers::sm_strAreaLightFormat, "exr");
    Set(CAreaLightHelpers::sm_strAreaLightFileSet, "rgb8bitaaatiff");
    CNameSource names;
    names.m_strFirst = Path("first.exr");
    names.m_strSecond = "second";
    m_Log.m_vecLines.clear();
    // The three output pointers may be null when the caller does not need the results.
    ASSERT_TRUE(CAreaLightHelpers::ExportRawDataToFile(names, m_Writer, 4, 2, m_vecCard.data(),
                                                       nullptr, nullptr, nullptr));
    EXPECT_EQ(m_Log.m_vecLines,
              (std::vector<std::string>{"*** ExportRawDataToFile: Invalid filename for exporting "
                                        "to rgb8bitaaatiff, cannot find file extension ***"}));
}

// The outputs are assigned only on success, so a caller keeps its old values after a failure. With
// no settings the layout would be premultiplied RGB, so a stray write over ZARIM_LIDF_RGBA would
// be noticed.
TEST_F(AreaLightHelpersTest, FailedExportLeavesOutputsAlone)
{
    CNameSource names;
    names.m_strFirst = Path("first.exr");
    names.m_strSecond = Path("second.exr");
    m_Writer.m_nFailingCall = 0;
    std::string first = "kept";
    std::string second = "kept";
    eZARIMLightImageDataFormat layout = ZARIM_LIDF_RGBA;
    EXPECT_FALSE(CAreaLightHelpers::ExportRawDataToFile(names, m_Writer, 4, 2, m_vecCard.data(),
                                                        &first, &second, &layout));
    EXPECT_EQ(first, "kept");
    EXPECT_EQ(second, "kept");
    EXPECT_EQ(layout, ZARIM_LIDF_RGBA);
}

TEST_F(AreaLightHelpersTest, InternalFormatToApiFormat)
{
    m_Log.m_vecLines.clear();
    EXPECT_EQ(CAreaLightHelpers::MapInternalFileFormatToApiFormat(eEFT_OpenEXR), eEFT_OpenEXR);
    // These values all map to HDR, but only 7 is reported as unknown; the log check after the loop
    // expects that single line.
    for (int value : {1, 2, -1, 7}) {
        EXPECT_EQ(CAreaLightHelpers::MapInternalFileFormatToApiFormat(
                      static_cast<eExportFileTypes>(value)),
                  eEFT_RadianceHDR)
            << value;
    }
    EXPECT_EQ(m_Log.m_vecLines, (std::vector<std::string>{
                                    "CAreaLightHelpers: Unknown internal file format [7] - "
                                    "defaulting to HDR"}));
}

} // namespace
