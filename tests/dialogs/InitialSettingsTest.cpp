// The production render's initial settings and the host's override text, applied to the record
// and to the project's export settings.
#include "FakeController.h"
#include "../kit/LogCapture.h"
#include "dialogs/CInitialSettings.h"
#include "scene/project/RUZOrAvaruziVazoridu.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <tuple>

namespace
{
using CInitialSettings = CProductionRenderDlg::CInitialSettings;

// make_tuple copies the values, so the result outlives the record it was built from, as in
// Fields(CInitialSettings()). The tuple also holds fields that no override in these tests changes,
// such as the guides, the rotation and the target ids, so a stray write to one of them fails the
// comparison.
auto Fields(const CInitialSettings& r)
{
    return std::make_tuple(r.m_strOutputFilename, r.m_nPresetSizeIndex, r.m_bSuperSample,
                           r.m_bRenderGuides, r.m_eExportFileType, r.m_nCustomWidth,
                           r.m_bFlipLongitude, r.m_fCustomRotation, r.m_nTargetHostId,
                           r.m_nTargetRendererId, r.m_eFileFormatOption, r.m_bMipmap, r.m_bTiled,
                           r.m_strColourSpace, r.m_nAreaLightResolution, r.m_bGenerateThumbnails,
                           r.m_nThumbnailResolution, r.m_bGenerateRenderViewSnapshot,
                           r.m_bGenerateProjectFile, r.m_strRenderViewSubFolder,
                           r.m_strThumbnailSubFolder, r.m_strProjectFileSubFolder);
}

// The project settings an override reaches, under the names of the record's fields.
auto ProjectFields(const RUZOrAvaruziVazoridu& p)
{
    // The character array becomes a std::string so that the comparison looks at the text and not
    // at addresses. Tuples compare by position, so the order here must match ProjectFieldsOf()
    // item by item.
    return std::make_tuple(std::string(p.m_szFile), p.m_nSizeID, p.m_bQuickRender, p.m_nTypeID,
                           p.m_nCustomWidth, p.m_nExportFileFormatOptions, p.m_bExportMipmappedFile,
                           p.m_strExportColourSpace, p.m_nCardExportResolution,
                           p.m_bPrGenerateThumbnails, p.m_nPrThumbnailSize,
                           p.m_bPrGenerateRenderViewSnapshot, p.m_bPrGenerateProjectFile,
                           p.m_strPrSubfolderRenderView, p.m_strPrSubfolderThumbnail,
                           p.m_strPrSubfolderProjectFile);
}

// Gives what ProjectFields() returns for a project that agrees with the record. The casts bring
// the record's numbers to uint32_t, so no signed value is compared with an unsigned one. A field
// added here must be added at the same place in ProjectFields(), and to Store().
auto ProjectFieldsOf(const CInitialSettings& r)
{
    return std::make_tuple(r.m_strOutputFilename, static_cast<uint32_t>(r.m_nPresetSizeIndex),
                           r.m_bSuperSample, static_cast<uint32_t>(r.m_eExportFileType),
                           static_cast<uint32_t>(r.m_nCustomWidth),
                           static_cast<uint32_t>(r.m_eFileFormatOption), r.m_bMipmap,
                           r.m_strColourSpace, static_cast<uint32_t>(r.m_nAreaLightResolution),
                           r.m_bGenerateThumbnails, static_cast<uint32_t>(r.m_nThumbnailResolution),
                           r.m_bGenerateRenderViewSnapshot, r.m_bGenerateProjectFile,
                           r.m_strRenderViewSubFolder, r.m_strThumbnailSubFolder,
                           r.m_strProjectFileSubFolder);
}

// The project holding a record's values.
void Store(const CInitialSettings& r, RUZOrAvaruziVazoridu& p)
{
    // The copy is bounded by the array and ends in a null, so a path longer than the array would
    // be cut here. The tests store only default records.
    std::snprintf(p.m_szFile, sizeof p.m_szFile, "%s", r.m_strOutputFilename.c_str());
    p.m_nSizeID = static_cast<uint32_t>(r.m_nPresetSizeIndex);
    p.m_bQuickRender = r.m_bSuperSample;
    p.m_nTypeID = static_cast<uint32_t>(r.m_eExportFileType);
    p.m_nCustomWidth = static_cast<uint32_t>(r.m_nCustomWidth);
    p.m_nExportFileFormatOptions = static_cast<uint32_t>(r.m_eFileFormatOption);
    p.m_bExportMipmappedFile = r.m_bMipmap;
    p.m_strExportColourSpace = r.m_strColourSpace;
    p.m_nCardExportResolution = static_cast<uint32_t>(r.m_nAreaLightResolution);
    p.m_bPrGenerateThumbnails = r.m_bGenerateThumbnails;
    p.m_nPrThumbnailSize = static_cast<uint32_t>(r.m_nThumbnailResolution);
    p.m_bPrGenerateRenderViewSnapshot = r.m_bGenerateRenderViewSnapshot;
    p.m_bPrGenerateProjectFile = r.m_bGenerateProjectFile;
    p.m_strPrSubfolderRenderView = r.m_strRenderViewSubFolder;
    p.m_strPrSubfolderThumbnail = r.m_strThumbnailSubFolder;
    p.m_strPrSubfolderProjectFile = r.m_strProjectFileSubFolder;
    // The record has no field for this flag. It starts as false, so a true seen afterwards can
    // only come from the override text.
    p.m_bCanQuickRender = false;
}

// One override text with its outcome. A single expected record serves both sides: it is compared
// with the changed record directly, and with the project through ProjectFieldsOf().
struct COverrideCase
{
    const char* m_szName;
    std::string m_strText;
    // What the text changes in a default record.
    std::function<void(CInitialSettings&)> m_fnExpected;
    // Entries that list only three values leave this false, so a case has to ask for true
    // explicitly.
    bool m_bCanQuickRender = false;
};

// 6 + 300 + 4 = 310 characters, more than the project's file array can hold.
const std::string kLongPath = "/maps/" + std::string(300, 'x') + ".exr";

// Pairs are split at semicolons, and a key from its value at the comma. Pairs that do not have
// exactly two parts are skipped, as "/maps/a,b.exr" shows, where the extra comma makes three.
// Blanks count: " pr_supersample" matches no key and is skipped, whereas " true" is a value that
// is not "true" and so switches the mipmap flag off.
const COverrideCase kOverrides[] = {
    {"SizeDepthAndMipmap", "pr_env_size,4096;pr_exr_format,half;pr_mipmap,TRUE",
     [](CInitialSettings& r) {
         // Index 5 is the "Custom" entry, which follows the five presets at 0 to 4. A width given
         // in the text is a custom width, so both fields change together.
         r.m_nPresetSizeIndex = 5;
         r.m_nCustomWidth = 4096;
         r.m_eFileFormatOption = 1;
         r.m_bMipmap = true;
     }},
    {"EmptyText", "", [](CInitialSettings&) {}},
    {"SizeNoNumber", "pr_env_size,abc",
     [](CInitialSettings& r) {
         // An unusable width does not leave the record as it was: the selection still moves to
         // "Custom" and the width falls back to 1500.
         r.m_nPresetSizeIndex = 5;
         r.m_nCustomWidth = 1500;
     }},
    {"SizeZero", "pr_env_size,0",
     [](CInitialSettings& r) {
         r.m_nPresetSizeIndex = 5;
         r.m_nCustomWidth = 1500;
     }},
    {"SizeNegative", "pr_env_size,-64",
     [](CInitialSettings& r) {
         r.m_nPresetSizeIndex = 5;
         r.m_nCustomWidth = 1500;
     }},
    {"SizeAboveTheBox", "pr_env_size,1000001",
     [](CInitialSettings& r) {
         // The largest accepted width is 1,000,000, so this is the first value beyond it.
         r.m_nPresetSizeIndex = 5;
         r.m_nCustomWidth = 1500;
     }},
    {"SizeBeyondAnInteger", "pr_env_size,99999999999",
     [](CInitialSettings& r) {
         // 99,999,999,999 does not fit a 32-bit int. It has to end in the same fallback as other
         // unusable widths, not in a wrapped number.
         r.m_nPresetSizeIndex = 5;
         r.m_nCustomWidth = 1500;
     }},
    {"SizeLimits", "pr_env_size,2;pr_arealight_resolution,1000000;pr_thumbnail_resolution,2",
     [](CInitialSettings& r) {
         // The limits themselves are accepted: 2 for the width and the thumbnail, 1,000,000 for
         // the area light.
         r.m_nPresetSizeIndex = 5;
         r.m_nCustomWidth = 2;
         r.m_nAreaLightResolution = 1000000;
         r.m_nThumbnailResolution = 2;
     }},
    // A map one pixel wide cannot be rendered.
    {"SizeOne", "pr_env_size,1",
     [](CInitialSettings& r) {
         r.m_nPresetSizeIndex = 5;
         r.m_nCustomWidth = 1500;
     }},
    {"LaterPairWins", "pr_env_size,2048;pr_env_size,512",
     [](CInitialSettings& r) {
         // Pairs apply from left to right, so 2048 is stored first and then replaced by 512.
         r.m_nPresetSizeIndex = 5;
         r.m_nCustomWidth = 512;
     }},
    {"AreaLightZero", "pr_arealight_resolution,0",
     [](CInitialSettings& r) { r.m_nAreaLightResolution = 1000; }},
    {"AreaLightBelowTheBox", "pr_arealight_resolution,99",
     [](CInitialSettings& r) { r.m_nAreaLightResolution = 1000; }},
    {"AreaLightSmallest", "pr_arealight_resolution,100",
     [](CInitialSettings& r) { r.m_nAreaLightResolution = 100; }},
    {"ThumbnailNoNumber", "pr_thumbnail_resolution,x",
     [](CInitialSettings& r) { r.m_nThumbnailResolution = 128; }},
    {"ThumbnailOutsideTheBox", "pr_thumbnail_resolution,1;pr_thumbnail_resolution,1025",
     [](CInitialSettings& r) { r.m_nThumbnailResolution = 128; }},
    {"ThumbnailLargest", "pr_thumbnail_resolution,1024",
     [](CInitialSettings& r) { r.m_nThumbnailResolution = 1024; }},
    {"DepthFloat", "pr_exr_format,float", [](CInitialSettings& r) { r.m_eFileFormatOption = 2; }},
    {"DepthNumber", "pr_exr_format,32", [](CInitialSettings& r) { r.m_eFileFormatOption = 2; }},
    {"DepthHalfAnyCase", "pr_exr_format,HALF",
     [](CInitialSettings& r) { r.m_eFileFormatOption = 1; }},
    {"FileTypeHdrAnyCase", "pr_export_filetype,HDR",
     [](CInitialSettings& r) { r.m_eExportFileType = 1; }},
    {"FileTypeLiveIsExr", "pr_export_filetype,hdr;pr_export_filetype,live",
     [](CInitialSettings& r) { r.m_eExportFileType = 0; }},
    {"TrailingSeparator", "pr_mipmap,true;", [](CInitialSettings& r) { r.m_bMipmap = true; }},
    {"ValueWithAComma", "pr_output_filename,/maps/a,b.exr", [](CInitialSettings&) {}},
    {"KeyWithoutValue", "pr_mipmap", [](CInitialSettings&) {}},
    {"BlankBeforeAKey", "pr_mipmap,true; pr_supersample,false",
     [](CInitialSettings& r) { r.m_bMipmap = true; }},
    {"KeysAreCaseSensitive", "PR_MIPMAP,true", [](CInitialSettings&) {}},
    {"ValuesAreNotTrimmed", "pr_mipmap,true;pr_mipmap, true",
     [](CInitialSettings& r) { r.m_bMipmap = false; }},
    {"EveryOtherKey",
     "pr_colorprofile,ACES - ACEScg;pr_supersample,False;pr_generate_output_thumbnails,true;"
     "pr_generate_renderview_thumbnail,true;pr_generate_project_file,True;"
     "pr_subfolder_output_thumbnails,thumbs;pr_subfolder_renderview_thumbnail,views;"
     "pr_subfolder_project_file,projects;pr_output_filename,/maps/sky.exr",
     [](CInitialSettings& r) {
         // Blanks inside a value are kept, which colour space names with spaces depend on.
         r.m_strColourSpace = "ACES - ACEScg";
         r.m_bSuperSample = false;
         r.m_bGenerateThumbnails = true;
         r.m_bGenerateRenderViewSnapshot = true;
         r.m_bGenerateProjectFile = true;
         r.m_strThumbnailSubFolder = "thumbs";
         r.m_strRenderViewSubFolder = "views";
         r.m_strProjectFileSubFolder = "projects";
         r.m_strOutputFilename = "/maps/sky.exr";
     }},
    {"PathInUtf8", "pr_output_filename,/karten/stra\xc3\x9f" "e \xe5\x9c\xb0\xe5\x9b\xbe.exr",
     [](CInitialSettings& r) {
         // The literal is split because a hex escape takes in all hex digits that follow it.
         // Without the break, the "e" would join \x9f and make a value too large for a char.
         r.m_strOutputFilename = "/karten/stra\xc3\x9f" "e \xe5\x9c\xb0\xe5\x9b\xbe.exr";
     }},
    {"RerenderOnlyInTheProject", "pr_allow_rerender,TRUE", [](CInitialSettings&) {}, true},
};

// The controller is declared before the project because the project is built from it, and members
// are destroyed in reverse order. GoogleTest makes a new fixture for each test, so no override
// carries over to the next one.
class OverrideTest : public ::testing::TestWithParam<COverrideCase>
{
protected:
    CFakeController m_controller;
    RUZOrAvaruziVazoridu m_project{m_controller, m_controller};
};

TEST_P(OverrideTest, ReachesTheRecordAndTheProject)
{
    const COverrideCase& c = GetParam();
    // Starting from a default record means that the fields a case does not mention are checked as
    // unchanged.
    CInitialSettings expected;
    c.m_fnExpected(expected);
    CInitialSettings record;
    // Gives the project the record's defaults, so both sides start equal and one expected record
    // can describe both.
    Store(record, m_project);

    CInitialSettings::InitialiseFromSettingsString(c.m_strText, &record, &m_project);
    EXPECT_EQ(Fields(record), Fields(expected));
    EXPECT_EQ(ProjectFields(m_project), ProjectFieldsOf(expected));
    // Checked apart because the record has no such field and ProjectFields() leaves it out.
    EXPECT_EQ(m_project.m_bCanQuickRender, c.m_bCanQuickRender);
}

// The case name becomes part of the test's name, so it must be unique and made of letters, digits
// and underscores.
INSTANTIATE_TEST_SUITE_P(Pairs, OverrideTest, ::testing::ValuesIn(kOverrides),
                         [](const ::testing::TestParamInfo<COverrideCase>& info) {
                             return std::string(info.param.m_szName);
                         });

// TEST_F on a parameterised fixture runs once and has no parameter, so GetParam() must not be
// called here.
TEST_F(OverrideTest, EitherSideMayBeLeftOut)
{
    const std::string text = "pr_env_size,2048;pr_mipmap,true;pr_allow_rerender,true";
    CInitialSettings record;
    Store(record, m_project);

    // The host's path: the project alone.
    CInitialSettings::InitialiseFromSettingsString(text, nullptr, &m_project);
    // The record was not passed, so it must still equal a default one although the same text
    // changed the project.
    EXPECT_EQ(Fields(record), Fields(CInitialSettings()));
    EXPECT_EQ(m_project.m_nSizeID, 5u);
    EXPECT_EQ(m_project.m_nCustomWidth, 2048u);
    EXPECT_TRUE(m_project.m_bExportMipmappedFile);
    EXPECT_TRUE(m_project.m_bCanQuickRender);

    CInitialSettings::InitialiseFromSettingsString(text, &record, nullptr);
    EXPECT_EQ(record.m_nCustomWidth, 2048);
    EXPECT_TRUE(record.m_bMipmap);
    // With neither target there is nothing to compare; the call only has to return.
    CInitialSettings::InitialiseFromSettingsString(text, nullptr, nullptr);
}

TEST_F(OverrideTest, PathTooLongForTheProjectIsKeptOnlyByTheRecord)
{
    CInitialSettings record;
    Store(record, m_project);
    // A known earlier path lets the test tell "left alone" from "cleared" or "cut short".
    std::strcpy(m_project.m_szFile, "/maps/before.exr");
    LogCapture log;
    CInitialSettings::InitialiseFromSettingsString("pr_output_filename," + kLongPath, &record,
                                                   &m_project);
    EXPECT_EQ(record.m_strOutputFilename, kLongPath);
    EXPECT_STREQ(m_project.m_szFile, "/maps/before.exr");
    EXPECT_NE(log.Text().find("too long"), std::string::npos) << log.Text();
    // The refused pair must not be logged as set, even though the record took the path.
    EXPECT_EQ(log.Text().find("\"pr_output_filename\"  set"), std::string::npos) << log.Text();
    size_t length = 0;
    EXPECT_TRUE(CInitialSettings::HasOverlongOutputFilename(
        "pr_env_size,64;pr_output_filename," + kLongPath, length));
    // The function returns the length through its second argument: 310 here, found although the
    // path is in the second pair.
    EXPECT_EQ(length, kLongPath.size());

    // The longest path that fits is stored whole.
    const std::string longest = "/" + std::string(258, 'y');
    CInitialSettings::InitialiseFromSettingsString("pr_output_filename," + longest, &record,
                                                   &m_project);
    EXPECT_EQ(std::string(m_project.m_szFile), longest);
    EXPECT_FALSE(CInitialSettings::HasOverlongOutputFilename("pr_output_filename," + longest,
                                                             length));
}

TEST_F(OverrideTest, LogsEachPairAndWhatWasSkipped)
{
    // The text holds one pair of each kind: a good one, one with three parts, a number out of
    // range and an unknown key.
    LogCapture log;
    CInitialSettings::InitialiseFromSettingsString("pr_mipmap,true;a,b,c;pr_env_size,-3;x,1",
                                                   nullptr, &m_project);
    const std::string text = log.Text();
    EXPECT_NE(text.find("Initial Render Setting Override - Param: \"pr_mipmap\"  Value: \"true\""),
              std::string::npos)
        << text;
    EXPECT_NE(text.find("- \"pr_mipmap\"  set"), std::string::npos) << text;
    EXPECT_NE(text.find("Not a pair of settings!"), std::string::npos) << text;
    EXPECT_NE(text.find("out of range"), std::string::npos) << text;
    EXPECT_NE(text.find("\"-3\""), std::string::npos) << text;
    // The unknown key may be mentioned in the log, but not as a setting that was applied.
    EXPECT_EQ(text.find("- \"x\"  set"), std::string::npos) << text;
}
} // namespace
