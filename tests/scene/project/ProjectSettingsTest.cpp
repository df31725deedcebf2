/*
 * Checks a project's settings from construction and reset through saving and loading to the host
 * transforms, preset lookups and file names derived from them. The load tests share one path:
 * ChangeEverySetting fills the project, ChangedDocument writes it out at a chosen version,
 * WithValue, Without or WithElement alters an element, and Load reads the result into the same
 * project. Because that project still holds the changed values when the load starts, the expected
 * values tell apart what the document supplied, what the reset restored and what neither touched.
 * Refusals are observed through a CQtMessageLog or the fake GUI's error list.
 */
#include "ProjectFakes.h"
#include "QtMessageLog.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

namespace {

constexpr float g_fPi = 3.1415927f;

using Flags = RUZOrAvaruziVazoridu::eResetFlags;

// Gives every saved setting a value other than its reset value.
void ChangeEverySetting(RUZOrAvaruziVazoridu& p)
{
    // A new saved setting belongs in this function as well: left at its reset value, it could be
    // dropped by the writer or the reader and the round trip would still match.
    p.m_bCanQuickRender = true;
    // The field is a character array, so the text has to fit together with its terminator; the
    // load tests accept 259 characters and refuse 260.
    std::strcpy(p.m_szFile, "/renders/studio.exr");
    p.m_nSizeID = 3;
    p.m_bQuickRender = false;
    p.m_bRenderGuides = true;
    p.m_bRenderSelectionMarks = false;
    p.m_bFlipLongitude = true;
    // 2 is the highest type that versions 20 and 21 accept. A larger value here would make the
    // older documents built from these settings fail for the wrong reason.
    p.m_nTypeID = 2;
    p.m_nCustomWidth = 3000;
    // The host preset test defines a preset for exactly host 12 and renderer 4, so these two ids
    // have to stay in step with it.
    p.m_nTargetHostId = 12;
    p.m_nTargetRendererId = 4;
    p.m_fCustomRotation = 33.5f;
    p.m_bFastPreview = true;
    p.m_nExportFileFormatOptions = 2;
    p.m_bExportTiledFile = false;
    p.m_bExportMipmappedFile = false;
    p.m_strExportColourSpace = "ACEScg";
    p.m_nCardExportResolution = 512;
    p.m_bPrGenerateThumbnails = true;
    p.m_nPrThumbnailSize = 256;
    p.m_bPrGenerateRenderViewSnapshot = true;
    p.m_bPrGenerateProjectFile = true;
    p.m_strPrSubfolderRenderView = "views";
    p.m_strPrSubfolderThumbnail = "thumbs";
    p.m_strPrSubfolderProjectFile = "projects";
    p.m_strGlowvexModel = "/models/car.obj";
    p.m_eGlowvexUpVector = eUpVector_Y;
    p.m_nGlowvexBackgroundMode = 2;
    p.m_strGlowvexBackplate = "/plates/street.exr";
    p.m_strGlowvexBackplateColourSpace = "sRGB";
    // Red and blue differ on purpose: if a load swapped them, the result would be 0x00563412 and
    // the version 17 check would notice.
    p.m_nGlowvexSolidBgColour = 0x00123456;
    p.m_fGlowvexReflectivity = 0.25f;
    p.m_fGlowvexLuminosity = 0.75f;
    p.m_fGlowvexFloorVisibility = 40.0f;
    p.m_bGlowvexShowFloorPlane = false;
    p.m_nGlowvexMappingId = 3;
    p.m_nGlowvexCameraId = 2;
    p.m_eGlowvexLightPaintMode = eLPM_Illumination;
    p.m_nGlowvexLightCamMode = 1;
    p.m_nGlowvexTraceDepth = 5;
    // 0 is chosen because a document without this key loads as 1, which keeps a value that was
    // read distinct from the fallback.
    p.m_nGlowvexFresnelStyle = 0;
    p.m_fGlowvexFresnelIor = 1.5f;
    p.m_fGlowvexRoughness = 0.125f;
    p.m_fGlowvexFresnel0Degrees = 0.3f;
    p.m_fGlowvexFresnel90Degrees = 0.9f;
    p.m_fGlowvexFresnelBrdf = 4.0f;
    p.m_nGlowvexMaxPasses = 120;
    p.m_nGlowvexViewOpMode = 3;
    p.m_nRenderViewVisualStyle = 2;
    p.m_nRenderViewWidth = 640;
    p.m_nRenderViewHeight = 480;
    p.m_fRenderViewAlembicTime = 1.5f;
    p.m_fRenderViewAnimationFps = 30.0f;
    p.m_fDefaultDAScaler = 250.0f;
    // Each cell gets its own number, row by row, so two exchanged cells would show. Cell [0][1]
    // has i = 1 and becomes 1.5, which the missing-key test expects back.
    for (int i = 0; i < 16; ++i)
        p.m_Camera.m_mMatrix[i / 4][i % 4] = 0.5f + static_cast<float>(i);
    p.m_Camera.m_fAperture = 1.0f;
    p.m_Camera.m_fFilmBackX = 0.1f;
    p.m_Camera.m_fFilmBackY = 0.2f;
    p.m_Camera.m_fFocalLength = 50.0f;
    p.m_Camera.m_fAspect = 1.5f;
    // The first component grows with the index, so a colour stored in the wrong slot is visible:
    // slot 19 holds 0.05 * 19 = 0.95.
    for (int i = 0; i < RUZOrAvaruziVazoridu::sm_nCachedColourCount; ++i)
        p.m_aCachedColours[i] = Imath::V3f(0.05f * i, 0.5f, 0.25f);
}

// The saved text serves as a snapshot: comparing two of them compares all saved settings at once.
// The check inside is an EXPECT because a GoogleTest ASSERT cannot be used in a function that
// returns a value.
std::string Settings(const RUZOrAvaruziVazoridu& project)
{
    std::string text;
    EXPECT_TRUE(project.SaveProjectToStream(text));
    return text;
}

class ProjectSettingsTest : public ::testing::Test
{
protected:
    // Has to be declared before m_Project, which refers to a member of it.
    CTestProject m_Test;
    RUZOrAvaruziVazoridu& m_Project = m_Test.m_Project;

    // A document of the changed settings and no nodes, at the given version; older versions
    // hold no background.
    std::string ChangedDocument(unsigned version = 26)
    {
        // A side effect callers must allow for: the fixture's project itself is changed and stays
        // so. A test that wants reset values as its starting point has to reset after this call.
        ChangeEverySetting(m_Project);
        // Only the version number is rewritten, so an older document still carries the newer keys.
        // That lets a test show that the loader ignores them at that version instead of merely
        // missing them.
        std::string document =
            WithValue(ProjectDocument(m_Project), "version", std::to_string(version));
        // Documents up to version 20 get two more elements directly behind fastpreview. The search
        // needs that element's exact text, so it depends on ChangeEverySetting having set
        // m_bFastPreview to true.
        if (version <= 20) {
            const std::string fastPreview = "<fastpreview>true</fastpreview>\n";
            document.insert(document.find(fastPreview) + fastPreview.size(),
                            "<type>2</type>\n<soloinglights>1</soloinglights>\n");
        }
        return document;
    }
};

TEST_F(ProjectSettingsTest, ConstructionAndResetGiveTheTabledValues)
{
    const RUZOrAvaruziVazoridu& p = m_Project;
    EXPECT_STREQ(p.m_szMagic, "Qmb");
    EXPECT_EQ(p.m_nVersion, 26u);
    EXPECT_EQ(p.m_nBuild, 1u);
    EXPECT_TRUE(p.m_bQuickRender);
    EXPECT_TRUE(p.m_bRenderSelectionMarks);
    // -2 is the id for which GetCurrentHost answers "Canvas"; -1 marks a custom transform, and
    // other ids are looked up in the host presets.
    EXPECT_EQ(p.m_nTargetHostId, -2);
    EXPECT_EQ(p.m_nExportFileFormatOptions, 1u);
    EXPECT_TRUE(p.m_bExportTiledFile);
    EXPECT_EQ(p.m_nCardExportResolution, 1000u);
    EXPECT_EQ(p.m_nPrThumbnailSize, 128u);
    EXPECT_EQ(p.m_eGlowvexUpVector, eUpVector_Z);
    EXPECT_EQ(p.m_nGlowvexSolidBgColour, 0xFF909090u);
    EXPECT_EQ(p.m_nGlowvexMappingId, -1);
    EXPECT_EQ(p.m_eGlowvexLightPaintMode, eLPM_Reflection);
    EXPECT_EQ(p.m_nGlowvexMaxPasses, 80u);
    EXPECT_EQ(p.m_nRenderViewWidth, 400);
    EXPECT_EQ(p.m_nRenderViewHeight, 300);
    EXPECT_EQ(p.m_fRenderViewAnimationFps, 24.0f);
    EXPECT_EQ(p.m_fDefaultDAScaler, 1000.0f);
    // Compared without tolerance, since the reset assigns constants and computes nothing; the
    // literals have to give the very same float.
    EXPECT_EQ(p.m_Camera.m_mMatrix[3][1], -45.0049553f);
    EXPECT_EQ(p.m_Camera.m_fAperture, 1.41732001f);
    EXPECT_EQ(p.m_Camera.m_fFocalLength, 23.0f);
    EXPECT_EQ(p.m_aCachedColours[19], Imath::V3f(0, 0, 1));
    EXPECT_EQ(p.m_nBackplateDataId, -1);
    EXPECT_EQ(p.m_eProxyImageFormat, eEFT_RadianceHDR);
    EXPECT_EQ(p.m_fLightCamU, -1.0f);
    // The test makes no call to select a project: constructing the fixture is enough to make its
    // project the current one.
    EXPECT_EQ(RUZOrAvaruziVazoridu::GetCurrentProject(), &m_Project);
    EXPECT_EQ(ILightNodeProjectSettings::CurrentDefaultDAScaler(), 1000.0f);
}

TEST_F(ProjectSettingsTest, ResetGroups)
{
    ChangeEverySetting(m_Project);
    // Copied before the first reset overwrites the camera, so the later check has the changed
    // matrix to compare with.
    const CProjectCamera changedCamera = m_Project.m_Camera;

    m_Project.Reset(Flags::eRF_CameraOnly);
    EXPECT_EQ(m_Project.m_Camera.m_fAperture, 1.41732001f);
    EXPECT_EQ(m_Project.m_strGlowvexModel, "/models/car.obj") << "only the camera resets";
    EXPECT_EQ(m_Project.m_nSizeID, 3u);

    // The camera-only reset has just restored the camera, so it has to be changed again before the
    // next group can show that it is kept.
    ChangeEverySetting(m_Project);
    // Not one of the values ChangeEverySetting assigns, so it is set by hand; -1 after a reset and
    // 0.3 here make keeping and resetting distinguishable.
    m_Project.m_fLightCamU = 0.3f;
    // This group spares the model, the view size, the camera and the light camera position, while
    // general settings such as the size id go back.
    m_Project.Reset(Flags::eRF_KeepRenderView);
    EXPECT_EQ(m_Project.m_strGlowvexModel, "/models/car.obj");
    EXPECT_EQ(m_Project.m_nRenderViewWidth, 640);
    EXPECT_EQ(m_Project.m_Camera.m_mMatrix, changedCamera.m_mMatrix);
    EXPECT_EQ(m_Project.m_fLightCamU, 0.3f);
    EXPECT_EQ(m_Project.m_nSizeID, 0u) << "the rest resets";
    EXPECT_EQ(m_Project.m_fDefaultDAScaler, 1000.0f);

    m_Project.Reset(Flags::eRF_All);
    EXPECT_TRUE(m_Project.m_strGlowvexModel.empty());
    EXPECT_EQ(m_Project.m_Camera.m_fAperture, 1.41732001f);
    EXPECT_EQ(m_Project.m_fLightCamU, -1.0f);
    // Reset never touches these.
    EXPECT_EQ(m_Project.m_strExportColourSpace, "ACEScg");
    // This matters for loading: when a document lacks the key of such a field, the value from
    // before the load survives, where other fields fall back to their reset value.
    EXPECT_EQ(m_Project.m_nTargetHostId, 12);
    EXPECT_EQ(m_Project.m_strPrSubfolderThumbnail, "thumbs");
    EXPECT_TRUE(m_Project.m_bFlipLongitude);
    EXPECT_EQ(m_Project.m_nExportFileFormatOptions, 2u);
}

TEST_F(ProjectSettingsTest, NodeIdsCountFromZeroAfterReset)
{
    std::string name;
    // The counter is static and shared by all projects in the process, so getting 0 here depends
    // on it having been restarted, as the Reset further down does. The returned id and the number
    // in the name come from the same step.
    EXPECT_EQ(RUZOrAvaruziVazoridu::GetNewNodeName(name), 0u);
    EXPECT_EQ(name, "Node 0");
    EXPECT_EQ(RUZOrAvaruziVazoridu::GetNewNodeName(name), 1u);
    EXPECT_EQ(name, "Node 1");
    m_Project.Reset(Flags::eRF_All);
    EXPECT_EQ(RUZOrAvaruziVazoridu::GetNewNodeName(name), 0u);
}

TEST_F(ProjectSettingsTest, Version26RoundTripKeepsEverySetting)
{
    const std::string document = ChangedDocument();
    // Taken after ChangedDocument, which is what changes the project; taken earlier, it would hold
    // the reset values and the comparison after the load would fail.
    const std::string written = Settings(m_Project);
    ASSERT_EQ(m_Test.Load(document), RUZOrAvaruziVazoridu::eLPR_Success);
    EXPECT_EQ(Settings(m_Project), written);
    EXPECT_EQ(m_Project.m_Camera.m_fFocalLength, 50.0f);
    EXPECT_EQ(m_Project.m_aCachedColours[19], Imath::V3f(0.95f, 0.5f, 0.25f));
    EXPECT_STREQ(m_Project.m_szFile, "/renders/studio.exr");
    // The document was written from a project without nodes, so the node count read from the file
    // is 0.
    EXPECT_EQ(m_Project.m_nFileNodeCount, 0u);
    EXPECT_TRUE(m_Test.m_Gui.m_vecErrors.empty());
}

TEST_F(ProjectSettingsTest, WriterGivesTheDocumentLayout)
{
    const std::string document = ProjectDocument(m_Project);
    // rfind with position 0 can match only at the very start, so a result of 0 means that the
    // document begins with this text.
    EXPECT_EQ(document.rfind("<?xml version=\"1.0\"?>\n<ZARIMProject>\n<magic>Qmb</magic>\n"
                             "<version>26</version>\n<build>1</build>\n",
                             0),
              0u);
    EXPECT_NE(document.find("<export>\n<file></file>\n"), std::string::npos);
    // The colour is written as an unsigned decimal: 4287664272 is the reset value 0xFF909090.
    EXPECT_NE(document.find("<glowvexsolidbgcolour>4287664272</glowvexsolidbgcolour>"),
              std::string::npos);
    // Floats carry eight decimals, so the reset value 0.999993801 appears as 0.99999380.
    EXPECT_NE(document.find("<cameramatrix>\n<mat00>0.99999380</mat00>"), std::string::npos);
    EXPECT_NE(document.find("<cachedcolours>\n<count>20</count>\n<hsv>\n<h>0.00000000</h>"),
              std::string::npos);
    // The node count comes straight after the cached colours and, with no nodes, is the last
    // element before the closing tag.
    EXPECT_NE(document.find("</cachedcolours>\n<nodecount>0</nodecount>\n</ZARIMProject>\n"),
              std::string::npos);
}

TEST_F(ProjectSettingsTest, RefusedDocumentsFailBeforeAnySettingChanges)
{
    const std::string good = ChangedDocument();
    // Puts the project back to values that differ from those in the document. A load that stored
    // even one changed setting before refusing would then alter the snapshot.
    m_Project.Reset(Flags::eRF_All);
    const std::string pristine = Settings(m_Project);
    // "Qmbx" starts with the right three letters and must still fail, so the magic is compared as
    // a whole and not as a prefix.
    for (const std::string& bad :
         {WithValue(good, "magic", "Qmc"), WithValue(good, "magic", "Qmbx"),
          Without(good, "magic"), WithValue(good, "version", "7"), Without(good, "version")}) {
        EXPECT_EQ(m_Test.Load(bad), RUZOrAvaruziVazoridu::eLPR_Failure);
        EXPECT_EQ(Settings(m_Project), pristine);
    }
    // Two separate null cases: a valid pointer to a null text, and no pointer at all. Both have to
    // come back as a failure.
    const char* nullText = nullptr;
    EXPECT_EQ(m_Project.LoadProjectFromStream(&nullText, m_Test.m_Gui, m_Test.m_Controller, ""),
              RUZOrAvaruziVazoridu::eLPR_Failure);
    EXPECT_EQ(m_Project.LoadProjectFromStream(nullptr, m_Test.m_Gui, m_Test.m_Controller, ""),
              RUZOrAvaruziVazoridu::eLPR_Failure);
}

TEST_F(ProjectSettingsTest, MissingMandatoryKeysAndRefusedValuesFail)
{
    const std::string good = ChangedDocument();
    // Proves that the unaltered document loads, so each failure below can be put down to the one
    // key that was changed.
    ASSERT_EQ(m_Test.Load(good), RUZOrAvaruziVazoridu::eLPR_Success);
    // Removed keys are those a version 26 document cannot do without. The other rows keep the key
    // but give it a wrong boolean word, a number outside its range or one that is not finite;
    // 1e999 belongs to the last kind because it overflows a float.
    const struct {
        const char* key;
        const char* value; // null: the key is removed
    } cases[] = {
        {"build", nullptr},
        {"canquickrender", nullptr},
        {"canquickrender", "yes"},
        {"file", nullptr},
        {"sizeID", nullptr},
        {"quickrender", nullptr},
        {"renderguides", nullptr},
        {"RenderSelectionMarks", nullptr},
        {"typeID", nullptr},
        {"customwidth", nullptr},
        {"fastpreview", nullptr},
        {"nodecount", nullptr},
        {"fliplongitude", "maybe"},
        {"customrotation", "nan"},
        {"exporttiledfile", "2"},
        {"glowvexupvector", "3"},
        {"glowvexupvector", "0"},
        {"glowvexlightpaintmode", "4"},
        {"glowvexreflectivity", "inf"},
        {"glowvexbackgroundmode", "3"},
        {"glowvexfresnelstyle", "3"},
        {"glowvexfresnelstyle", "-1"},
        {"glowvexviewopmode", "8"},
        {"renderviewvisualstyle", "0"},
        {"renderviewvisualstyle", "3"},
        {"glowvextracedepth", "-1"},
        {"renderviewwidth", "0"},
        {"renderviewheight", "-300"},
        {"renderviewanimationfps", "0"},
        {"defaultdascaler", "-inf"},
        {"mat31", "nan"},
        {"aspect", "1e999"},
    };
    for (const auto& c : cases) {
        const std::string bad = c.value ? WithValue(good, c.key, c.value) : Without(good, c.key);
        EXPECT_EQ(m_Test.Load(bad), RUZOrAvaruziVazoridu::eLPR_Failure)
            << c.key << " " << (c.value ? c.value : "missing");
    }
}

// A refused document names the key that failed it in the log.
TEST_F(ProjectSettingsTest, RefusedLoadLogsTheKey)
{
    const std::string good = ChangedDocument();
    const struct {
        const char* key;
        const char* value; // null: the key is removed
    } cases[] = {
        {"magic", "Qmc"},
        {"version", "7"},
        {"build", nullptr},
        {"canquickrender", "yes"},
        {"customwidth", nullptr},
        {"glowvexupvector", "3"},
        {"glowvexlightpaintmode", "4"},
        {"glowvexfresnelstyle", "3"},
        {"renderviewanimationfps", "0"},
        {"aspect", "1e999"},
        {"nodecount", nullptr},
    };
    for (const auto& c : cases) {
        const std::string bad = c.value ? WithValue(good, c.key, c.value) : Without(good, c.key);
        // Created inside the loop so that each case is compared with its own messages only.
        CQtMessageLog log;
        EXPECT_EQ(m_Test.Load(bad), RUZOrAvaruziVazoridu::eLPR_Failure) << c.key;
        const std::string line =
            std::string("Project file: \"") + c.key + "\" is missing or its value is refused";
        // Comparing with a one-element list also fails on a second message, so the load must stop
        // reporting at the first refused key. A missing key and a bad value share the same
        // wording.
        EXPECT_EQ(log.m_vecLines, std::vector<std::string>{line});
    }
}

// Sizes the production settings or a host can store never fail a load; one that cannot be
// rendered keeps the field's value and is logged.
TEST_F(ProjectSettingsTest, StoredSizesAlwaysLoad)
{
    const std::string good = ChangedDocument();
    // The member pointer lets one loop check different fields. For a refused size, expected is the
    // reset value (0, 1000 or 128) and not the 3000, 512 or 256 from ChangeEverySetting, because
    // the reset has run by the time the key is read. The width limit of 1000000 is inclusive, and
    // a width of 0 is accepted silently, whereas a card resolution of 0 is logged.
    const struct {
        const char* key;
        const char* value;
        uint32_t RUZOrAvaruziVazoridu::*field;
        uint32_t expected;
        bool logged;
    } cases[] = {
        {"customwidth", "100000", &RUZOrAvaruziVazoridu::m_nCustomWidth, 100000, false},
        {"customwidth", "1000000", &RUZOrAvaruziVazoridu::m_nCustomWidth, 1000000, false},
        {"customwidth", "0", &RUZOrAvaruziVazoridu::m_nCustomWidth, 0, false},
        {"customwidth", "1000001", &RUZOrAvaruziVazoridu::m_nCustomWidth, 0, true},
        {"cardexportresolution", "32768", &RUZOrAvaruziVazoridu::m_nCardExportResolution, 32768,
         false},
        {"cardexportresolution", "0", &RUZOrAvaruziVazoridu::m_nCardExportResolution, 1000, true},
        {"cardexportresolution", "-5", &RUZOrAvaruziVazoridu::m_nCardExportResolution, 1000,
         true},
        {"prthumbnailsize", "1", &RUZOrAvaruziVazoridu::m_nPrThumbnailSize, 1, false},
        {"prthumbnailsize", "99999999", &RUZOrAvaruziVazoridu::m_nPrThumbnailSize, 128, true},
    };
    for (const auto& c : cases) {
        CQtMessageLog log;
        ASSERT_EQ(m_Test.Load(WithValue(good, c.key, c.value)),
                  RUZOrAvaruziVazoridu::eLPR_Success)
            << c.key << " " << c.value;
        EXPECT_EQ(m_Project.*c.field, c.expected) << c.key << " " << c.value;
        EXPECT_EQ(log.m_vecLines.size(), c.logged ? 1u : 0u) << c.key << " " << c.value;
        // A failed EXPECT does not end the test, so the list may be empty here even when a message
        // was due; the guard keeps the index valid.
        if (c.logged && !log.m_vecLines.empty()) {
            EXPECT_NE(log.m_vecLines[0].find(c.key), std::string::npos) << log.m_vecLines[0];
        }
    }
}

TEST_F(ProjectSettingsTest, ProjectWithHostSizesLoadsBack)
{
    // Stored straight into the fields, as a host could do: the width sits exactly on its limit,
    // and the card resolution of 0 is one that the reader logs and replaces with its own value.
    // Neither may stop the project from loading again.
    m_Project.m_nCustomWidth = 1000000;
    m_Project.m_nCardExportResolution = 0;
    m_Project.m_nPrThumbnailSize = 50000;
    const std::string saved = ProjectDocument(m_Project);
    CQtMessageLog log;
    EXPECT_EQ(m_Test.Load(saved), RUZOrAvaruziVazoridu::eLPR_Success);
    EXPECT_EQ(m_Project.m_nCustomWidth, 1000000u);
}

TEST_F(ProjectSettingsTest, OutputPathThatDoesNotFitIsRefusedWithAnError)
{
    const std::string good = ChangedDocument();
    // 259 characters plus the terminating zero take 260 places, the longest path that is accepted;
    // adding "b" goes one beyond it.
    const std::string fits(259, 'a');
    ASSERT_EQ(m_Test.Load(WithValue(good, "file", fits)), RUZOrAvaruziVazoridu::eLPR_Success);
    EXPECT_EQ(std::string(m_Project.m_szFile), fits);

    EXPECT_EQ(m_Test.Load(WithValue(good, "file", fits + "b")),
              RUZOrAvaruziVazoridu::eLPR_Failure);
    // The count covers both loads, so it also shows that the path that just fits raised no error.
    ASSERT_EQ(m_Test.m_Gui.m_vecErrors.size(), 1u);
    EXPECT_EQ(m_Test.m_Gui.m_vecErrors[0], "Malformed project file. Output file path too long.");
    // The first load left 259 characters in this field, so finding it empty shows that they were
    // cleared and that no part of the longer path was copied.
    EXPECT_STREQ(m_Project.m_szFile, "") << "never cut into the field";
}

TEST_F(ProjectSettingsTest, OptionalKeysKeepTheirFieldsWhenMissing)
{
    std::string document = ChangedDocument();
    for (const char* key :
         {"fliplongitude", "targethostid", "exportfileformatoptions", "exportcolourspace",
          "cardexportresolution", "glowvexmodel", "glowvexsolidbgcolour", "glowvexmappingid",
          "glowvexfresnelior", "glowvexviewopmode", "renderviewvisualstyle", "renderviewwidth",
          "mat00", "aperture", "aspect"})
        document = Without(document, key);
    // Has to follow ChangedDocument, which sets this field to "ACEScg". The new text occurs
    // nowhere in the document, so it can only survive by being left alone.
    m_Project.m_strExportColourSpace = "kept";
    ASSERT_EQ(m_Test.Load(document), RUZOrAvaruziVazoridu::eLPR_Success);
    const RUZOrAvaruziVazoridu& p = m_Project;
    EXPECT_TRUE(p.m_bFlipLongitude) << "not touched by Reset, so the value before the load";
    EXPECT_EQ(p.m_nTargetHostId, 12);
    EXPECT_EQ(p.m_nExportFileFormatOptions, 2u);
    EXPECT_EQ(p.m_strExportColourSpace, "kept");
    // From here on the missing keys belong to fields that the reset does restore, so the reset
    // values are expected in place of the changed ones.
    EXPECT_EQ(p.m_nCardExportResolution, 1000u);
    EXPECT_TRUE(p.m_strGlowvexModel.empty());
    EXPECT_EQ(p.m_nGlowvexSolidBgColour, 0xFF909090u);
    EXPECT_EQ(p.m_nGlowvexMappingId, -1);
    EXPECT_EQ(p.m_fGlowvexFresnelIor, 2.0f);
    EXPECT_EQ(p.m_nGlowvexViewOpMode, 0u);
    EXPECT_EQ(p.m_nRenderViewVisualStyle, 1u);
    EXPECT_EQ(p.m_nRenderViewWidth, 400);
    // Only the width was removed; the height is still read from the document, so the two keys do
    // not depend on each other.
    EXPECT_EQ(p.m_nRenderViewHeight, 480);
    // Matrix cells are read one by one: the missing mat00 keeps its reset value, while its
    // neighbour takes 1.5 from the document.
    EXPECT_EQ(p.m_Camera.m_mMatrix[0][0], 0.999993801f);
    EXPECT_EQ(p.m_Camera.m_mMatrix[0][1], 1.5f);
    EXPECT_EQ(p.m_Camera.m_fAperture, 1.41732001f);
    EXPECT_EQ(p.m_Camera.m_fAspect, 1.0f);
}

TEST_F(ProjectSettingsTest, MissingKeysWithFixedValues)
{
    std::string document = ChangedDocument();
    for (const char* key : {"glowvexupvector", "glowvexbackgroundmode", "glowvexlightpaintmode",
                            "glowvexlightcammode", "glowvexfresnelstyle"})
        document = Without(document, key);
    ASSERT_EQ(m_Test.Load(document), RUZOrAvaruziVazoridu::eLPR_Success);
    EXPECT_EQ(m_Project.m_eGlowvexUpVector, eUpVector_Z);
    EXPECT_EQ(m_Project.m_nGlowvexBackgroundMode, 0u);
    EXPECT_EQ(m_Project.m_eGlowvexLightPaintMode, eLPM_Reflection);
    EXPECT_EQ(m_Project.m_nGlowvexLightCamMode, 0u);
    EXPECT_EQ(m_Project.m_nGlowvexFresnelStyle, 1);

    // Building the document again sets the mode back to illumination, so the reflection found
    // afterwards must come from this load. A stored 0 is accepted and read as reflection, unlike
    // the 4 that is refused elsewhere.
    ASSERT_EQ(m_Test.Load(WithValue(ChangedDocument(), "glowvexlightpaintmode", "0")),
              RUZOrAvaruziVazoridu::eLPR_Success);
    EXPECT_EQ(m_Project.m_eGlowvexLightPaintMode, eLPM_Reflection);
}

TEST_F(ProjectSettingsTest, TypeIdIsLimitedInOlderVersions)
{
    // Version 22 takes a type of 5, while 20 and 21 stop at 2: there 3 fails and 2 still loads.
    EXPECT_EQ(m_Test.Load(WithValue(ChangedDocument(22), "typeID", "5")),
              RUZOrAvaruziVazoridu::eLPR_Success);
    EXPECT_EQ(m_Project.m_nTypeID, 5u);
    EXPECT_EQ(m_Test.Load(WithValue(ChangedDocument(20), "typeID", "3")),
              RUZOrAvaruziVazoridu::eLPR_Failure);
    EXPECT_EQ(m_Test.Load(WithValue(ChangedDocument(21), "typeID", "3")),
              RUZOrAvaruziVazoridu::eLPR_Failure);
    EXPECT_EQ(m_Test.Load(WithValue(ChangedDocument(21), "typeID", "2")),
              RUZOrAvaruziVazoridu::eLPR_Success);
}

TEST_F(ProjectSettingsTest, VersionGatesOfTheExportAndRenderViewKeys)
{
    // Version 24: the production-render keys and the v25 render-view keys are not read.
    ASSERT_EQ(m_Test.Load(ChangedDocument(24)), RUZOrAvaruziVazoridu::eLPR_Success);
    const RUZOrAvaruziVazoridu& p = m_Project;
    EXPECT_EQ(p.m_nVersion, 24u);
    // The document does contain 512 under this key; finding the reset value shows that version 24
    // skips it.
    EXPECT_EQ(p.m_nCardExportResolution, 1000u);
    EXPECT_FALSE(p.m_bPrGenerateThumbnails);
    EXPECT_EQ(p.m_nPrThumbnailSize, 128u);
    EXPECT_EQ(p.m_strPrSubfolderThumbnail, "thumbs") << "unchanged";
    // The document says false, but that key is not read at this version; loading the floor
    // visibility switches the plane on instead.
    EXPECT_TRUE(p.m_bGlowvexShowFloorPlane) << "set with the floor visibility";
    EXPECT_EQ(p.m_fGlowvexFresnelIor, 2.0f);
    EXPECT_EQ(p.m_fGlowvexRoughness, 0.0f);
    EXPECT_EQ(p.m_nGlowvexFresnelStyle, 1) << "no apply-fresnel key: 1";
    EXPECT_EQ(p.m_fRenderViewAlembicTime, 1.5f);
    EXPECT_EQ(p.m_fRenderViewAnimationFps, 24.0f);
    EXPECT_EQ(p.m_fDefaultDAScaler, 1000.0f);
    EXPECT_EQ(p.m_nRenderViewWidth, 640);

    // Replaces the style element with the older apply-fresnel key. Version 22 takes the style from
    // it, so 0 gives style 0, where its absence gave 1 above.
    const std::string applyFresnel =
        WithElement(ChangedDocument(22), "glowvexfresnelstyle",
                    "<glowvexapplyfresnel>0</glowvexapplyfresnel>\n");
    ASSERT_EQ(m_Test.Load(applyFresnel), RUZOrAvaruziVazoridu::eLPR_Success);
    EXPECT_EQ(p.m_nGlowvexFresnelStyle, 0);
    // The Alembic time is read at version 24 but not at 22, whereas the view width is already read
    // at 22. Loading version 21 below brings the width back to 400.
    EXPECT_EQ(p.m_fRenderViewAlembicTime, 0.0f);
    EXPECT_EQ(p.m_nRenderViewWidth, 640);

    ASSERT_EQ(m_Test.Load(ChangedDocument(21)), RUZOrAvaruziVazoridu::eLPR_Success);
    EXPECT_EQ(p.m_nRenderViewVisualStyle, 1u);
    EXPECT_EQ(p.m_nRenderViewWidth, 400);
    EXPECT_EQ(p.m_nRenderViewHeight, 300);
    // The export options and the focal length are read from version 21 on; the version 20 document
    // in the next test gets 1 and 23 instead.
    EXPECT_EQ(p.m_nExportFileFormatOptions, 2u);
    EXPECT_EQ(p.m_Camera.m_fFocalLength, 50.0f);
}

TEST_F(ProjectSettingsTest, VersionGatesOfOlderDocuments)
{
    const RUZOrAvaruziVazoridu& p = m_Project;
    // Swaps the visibility for the older shown flag. With false, the load hides the plane and sets
    // the visibility to 0.
    std::string v20 = WithElement(ChangedDocument(20), "glowvexfloorvisibility",
                                  "<glowvexfloorshown>false</glowvexfloorshown>\n");
    // This key is mandatory at version 26. At version 20 the load succeeds without it and the
    // marks are switched on, although the project held false beforehand.
    ASSERT_EQ(m_Test.Load(Without(v20, "RenderSelectionMarks")),
              RUZOrAvaruziVazoridu::eLPR_Success);
    EXPECT_TRUE(p.m_bRenderSelectionMarks);
    EXPECT_EQ(p.m_nTargetHostId, 12) << "read from version 20";
    // Reset leaves the export fields alone, so these values come from the loader itself: for a
    // version without the keys it replaces the earlier 2 and "ACEScg" with 1 and an empty text.
    EXPECT_EQ(p.m_nExportFileFormatOptions, 1u);
    EXPECT_FALSE(p.m_bExportTiledFile);
    EXPECT_FALSE(p.m_bExportMipmappedFile);
    EXPECT_TRUE(p.m_strExportColourSpace.empty());
    EXPECT_FALSE(p.m_bGlowvexShowFloorPlane);
    EXPECT_EQ(p.m_fGlowvexFloorVisibility, 0.0f);
    EXPECT_EQ(p.m_nGlowvexFresnelStyle, 1) << "not read before 21";
    // Differs from the reset value of 0, so the loader assigns it for this version and does not
    // just skip the key.
    EXPECT_EQ(p.m_nGlowvexViewOpMode, 1u);
    EXPECT_EQ(p.m_nGlowvexMaxPasses, 80u) << "not read before 21";
    EXPECT_EQ(p.m_Camera.m_fFocalLength, 23.0f);
    EXPECT_EQ(p.m_Camera.m_fAspect, 1.0f);
    // Film back is already read at version 20, although focal length and aspect are not: the gates
    // inside the camera block differ from key to key.
    EXPECT_EQ(p.m_Camera.m_fFilmBackX, 0.1f);

    ASSERT_EQ(m_Test.Load(ChangedDocument(19)), RUZOrAvaruziVazoridu::eLPR_Success);
    EXPECT_EQ(p.m_nTargetHostId, -1) << "before 20: -1 for a flipped longitude";
    EXPECT_EQ(p.m_nTargetRendererId, 0);
    EXPECT_EQ(p.m_fCustomRotation, 0.0f);
    EXPECT_EQ(p.m_nGlowvexTraceDepth, 5);

    // With the flip off, the derived host becomes -2 in place of -1. Version 17 also predates the
    // trace depth and film back keys, and its pass count is 160 where version 20 had 80.
    ASSERT_EQ(m_Test.Load(WithValue(ChangedDocument(17), "fliplongitude", "false")),
              RUZOrAvaruziVazoridu::eLPR_Success);
    EXPECT_EQ(p.m_nTargetHostId, -2);
    EXPECT_EQ(p.m_nGlowvexTraceDepth, 2);
    EXPECT_EQ(p.m_nGlowvexMaxPasses, 160u);
    EXPECT_EQ(p.m_Camera.m_fFilmBackX, 0.0f);
    EXPECT_EQ(p.m_Camera.m_fFilmBackY, 0.0f);
    // Taken over unchanged at version 17; the red and blue swap applies to the version 16 document
    // below.
    EXPECT_EQ(p.m_nGlowvexSolidBgColour, 0x00123456u);
}

TEST_F(ProjectSettingsTest, SolidColourOfVersion16SwapsRedAndBlue)
{
    // 16711680 is 0x00FF0000. Exchanging the lowest and the third byte gives 0x000000FF.
    ASSERT_EQ(m_Test.Load(WithValue(ChangedDocument(16), "glowvexsolidbgcolour", "16711680")),
              RUZOrAvaruziVazoridu::eLPR_Success);
    EXPECT_EQ(m_Project.m_nGlowvexSolidBgColour, 0x000000FFu);
}

TEST_F(ProjectSettingsTest, CachedColoursReadAtMostTwenty)
{
    ChangeEverySetting(m_Project);
    // The count claims 25 colours and 25 follow, but the array has 20 slots. The third component
    // carries the index, so slot 19 must hold 19 and nothing may be written beyond it.
    std::string block = "<cachedcolours>\n<count>25</count>\n";
    for (int i = 0; i < 25; ++i)
        block += "<hsv>\n<h>0.5</h>\n<s>0.5</s>\n<v>" + std::to_string(i) + "</v>\n</hsv>\n";
    block += "</cachedcolours>\n";
    const std::string document = WithElement(ProjectDocument(m_Project), "cachedcolours", block);
    ASSERT_EQ(m_Test.Load(document), RUZOrAvaruziVazoridu::eLPR_Success);
    EXPECT_EQ(m_Project.m_aCachedColours[19], Imath::V3f(0.5f, 0.5f, 19.0f));
    EXPECT_EQ(m_Project.m_aCachedColours[0], Imath::V3f(0.5f, 0.5f, 0.0f));

    // Fewer colours than the count, and a missing group: the rest stays as reset.
    const std::string shortBlock =
        "<cachedcolours>\n<count>3</count>\n<hsv>\n<h>0.25</h>\n</hsv>\n</cachedcolours>\n";
    ASSERT_EQ(m_Test.Load(WithElement(document, "cachedcolours", shortBlock)),
              RUZOrAvaruziVazoridu::eLPR_Success);
    // Missing components fall back one by one: the hue comes from the file, while the other two
    // keep the reset values 0 and 1. The previous load had left 0.5, 0.5, 0 in this slot, so the
    // reset did run in between.
    EXPECT_EQ(m_Project.m_aCachedColours[0], Imath::V3f(0.25f, 0.0f, 1.0f));
    EXPECT_EQ(m_Project.m_aCachedColours[1], Imath::V3f(0.0f, 0.0f, 1.0f));
    ASSERT_EQ(m_Test.Load(Without(document, "cachedcolours")),
              RUZOrAvaruziVazoridu::eLPR_Success);
    EXPECT_EQ(m_Project.m_aCachedColours[5], Imath::V3f(0.0f, 0.0f, 1.0f));
}

TEST_F(ProjectSettingsTest, HostPresetOfTheFileReplacesItsTransform)
{
    // Must be in place before the load, which looks up the file's host and renderer here. The
    // preset's flip of false and rotation of 90 then win over the document's true and 33.5.
    m_Project.m_vecHostPresets = {{12, "Studio", {{4, "Tracer", false, 90.0f}}}};
    const std::string document = ChangedDocument(); // host 12, renderer 4, flip, 33.5
    ASSERT_EQ(m_Test.Load(document), RUZOrAvaruziVazoridu::eLPR_Success);
    EXPECT_FALSE(m_Project.m_bFlipLongitude);
    EXPECT_EQ(m_Project.m_fCustomRotation, 90.0f);

    ASSERT_EQ(m_Test.Load(WithValue(document, "targetrendererid", "5")),
              RUZOrAvaruziVazoridu::eLPR_Success);
    EXPECT_TRUE(m_Project.m_bFlipLongitude) << "no such renderer: the file's values";
    EXPECT_EQ(m_Project.m_fCustomRotation, 33.5f);
}

TEST_F(ProjectSettingsTest, HostSpaceConversions)
{
    RUZOrAvaruziVazoridu& p = m_Project;
    p.SetCustomHostRendererTransform(false, 90.0f);
    EXPECT_EQ(p.m_nTargetHostId, -1);
    EXPECT_EQ(p.m_nTargetRendererId, 0);
    float u = 0, v = 0;
    // Longitude is divided by 2 pi and the rotation by 360: 0.5 + 0.25 = 0.75. Latitude is divided
    // by pi alone, so pi / 2 gives 0.5.
    p.TransformToHostSpace(g_fPi, g_fPi / 2, u, v);
    EXPECT_FLOAT_EQ(u, 0.75f);
    EXPECT_FLOAT_EQ(v, 0.5f);
    // 1.75 pi is 0.875 of a turn; adding 0.25 gives 1.125, which wraps to 0.125.
    p.TransformToHostSpace(1.75f * g_fPi, 0.0f, u, v);
    EXPECT_FLOAT_EQ(u, 0.125f) << "wrapped once";
    float longitude = 0, latitude = 0;
    // The inverse has to undo the rotation first: 0.75 - 0.25 = 0.5 of a turn, which is pi.
    p.TransformFromHostSpace(0.75f, 0.5f, longitude, latitude);
    EXPECT_FLOAT_EQ(longitude, g_fPi);
    EXPECT_FLOAT_EQ(latitude, g_fPi / 2);

    p.SetCustomHostRendererTransform(true, 90.0f);
    // With the flip the result mirrors the earlier 0.75: 1 - 0.75 = 0.25. The call back from host
    // space must return to the same longitude.
    p.TransformToHostSpace(g_fPi, 0.0f, u, v);
    EXPECT_FLOAT_EQ(u, 0.25f);
    p.TransformFromHostSpace(0.25f, 0.0f, longitude, latitude);
    EXPECT_FLOAT_EQ(longitude, g_fPi);

    p.SetCustomHostRendererTransform(false, -90.0f);
    p.TransformToHostSpace(g_fPi, 0.0f, u, v);
    EXPECT_FLOAT_EQ(u, 0.5f) << "a rotation of 0 or less is ignored";

    EXPECT_FALSE(p.HasHostSpaceTransform()) << "standalone";
    // The answer depends on both the start-up mode and the transform: the same transform that
    // counted for nothing standalone counts in slave mode, and one with neither flip nor rotation
    // does not count even there.
    p.m_eStartUpMode = eSUM_Slave;
    EXPECT_TRUE(p.HasHostSpaceTransform());
    p.SetCustomHostRendererTransform(false, 0.0f);
    EXPECT_FALSE(p.HasHostSpaceTransform());
}

TEST_F(ProjectSettingsTest, LiveModeResetsTheSettings)
{
    m_Project.m_nSizeID = 4;
    // Slave mode leaves the settings alone; it is the switch to live mode that resets them.
    m_Project.SetLiveMode(eSUM_Slave);
    EXPECT_EQ(m_Project.m_nSizeID, 4u);
    m_Project.SetLiveMode(eSUM_Live);
    EXPECT_EQ(m_Project.m_eStartUpMode, eSUM_Live);
    EXPECT_EQ(m_Project.m_nSizeID, 0u);
}

TEST_F(ProjectSettingsTest, HostPresetLookups)
{
    RUZOrAvaruziVazoridu& p = m_Project;
    // Beta has no renderers on purpose, to cover a host that is found but offers nothing to
    // select.
    p.m_vecHostPresets = {{7, "Alpha", {{1, "R1", false, 0.0f}, {2, "R2", true, 45.0f}}},
                          {8, "Beta", {}},
                          {9, "Gamma", {{3, "R3", false, 10.0f}}}};
    std::string text = "x:";
    p.GetHostRenderers(text);
    // The text is appended to what the string held, as host and renderer pairs joined by commas.
    // Beta adds an empty entry, hence the two commas in a row.
    EXPECT_EQ(text, "x:Alpha,R1,Alpha,R2,,Gamma,R3");

    // Names match whatever their case. The result points into the preset vector itself, so it is
    // compared by address and holds only as long as the vector is not changed.
    EXPECT_EQ(p.LocateHostPresetData("beta"), &p.m_vecHostPresets[1]);
    EXPECT_EQ(p.LocateHostPresetData(10), nullptr);
    EXPECT_EQ(p.LocateRendererPresetData(7, "r2"), &p.m_vecHostPresets[0].m_vecRenderers[1]);
    EXPECT_EQ(p.LocateRendererPresetData(8, 1), nullptr);
    EXPECT_EQ(p.LocateRendererPresetData(11, 1), nullptr);

    EXPECT_EQ(p.GetCurrentHost(), "Canvas");
    // Host 7 exists but has no renderer 5. Both must be found before anything is stored, so the
    // ids stay as they were.
    EXPECT_FALSE(p.SyncCurrentHostRendererSettings(7, 5));
    EXPECT_EQ(p.m_nTargetHostId, -2) << "nothing changes";
    EXPECT_TRUE(p.SyncCurrentHostRendererSettings(7, 2));
    EXPECT_EQ(p.m_fCustomRotation, 45.0f);
    EXPECT_TRUE(p.m_bFlipLongitude);
    EXPECT_EQ(p.GetCurrentHost(), "Alpha");
    EXPECT_EQ(p.GetCurrentHostAndRenderer(), "Alpha|R2");
    // The host is still known but renderer 9 is not, and the combined name is then empty, not just
    // the host's part.
    p.m_nTargetRendererId = 9;
    EXPECT_EQ(p.GetCurrentHostAndRenderer(), "");
    p.SetCustomHostRendererTransform(false, 0.0f);
    EXPECT_EQ(p.GetCurrentHostAndRenderer(), "Custom");
    p.m_nTargetHostId = 3;
    EXPECT_EQ(p.GetCurrentHost(), "");
}

TEST_F(ProjectSettingsTest, TemporaryRawFileNames)
{
    std::string folder, file = "unchanged";
    EXPECT_TRUE(m_Project.GetNewRawLiveTempFile("/tmp/x", "/live", folder, file,
                                                eEFT_RadianceHDR, false));
    // The folder name is joined without adding a separator, so "/tmp/x" runs into it; a base path
    // has to bring its own trailing slash.
    EXPECT_EQ(folder, "/tmp/xZarimBuckets");
    // Read after the call, because serving a name updates this static id and the file name
    // contains the number just served.
    const std::string number = std::to_string(RUZOrAvaruziVazoridu::sm_nLastServedRawFileId);
    EXPECT_EQ(file, "/tmp/xZarimBuckets/liveZarimTempRawFile" + number + ".hdr");

    // For OpenEXR the proxy format decides what follows ".exr", while the card flag changes only
    // the middle part of the name.
    const struct {
        eProxyFormat proxy;
        bool card;
        const char* ending;
    } exrCases[] = {{static_cast<eProxyFormat>(1), false, ".exr"},
                    {static_cast<eProxyFormat>(3), true, ".exr.tx"},
                    {static_cast<eProxyFormat>(2), false, ".exr.tex"}};
    for (const auto& c : exrCases) {
        m_Project.m_eProxyFormat = c.proxy;
        ASSERT_TRUE(m_Project.GetNewRawLiveTempFile("/b/", "/n", folder, file, eEFT_OpenEXR,
                                                    c.card));
        const std::string id = std::to_string(RUZOrAvaruziVazoridu::sm_nLastServedRawFileId);
        EXPECT_EQ(file, std::string("/b/ZarimBuckets/n") +
                            (c.card ? "ZarimTempRawCardFile" : "ZarimTempRawFile") + id +
                            c.ending);
    }

    // Both outputs are given known contents again, so what a failing call writes can be seen: the
    // folder is filled in, but the file name stays untouched.
    file = "unchanged";
    folder.clear();
    EXPECT_FALSE(m_Project.GetNewRawLiveTempFile("/b/", "/n", folder, file,
                                                 static_cast<eExportFileTypes>(5), false));
    EXPECT_EQ(folder, "/b/ZarimBuckets");
    EXPECT_EQ(file, "unchanged");
    EXPECT_EQ(RUZOrAvaruziVazoridu::GetRawLiveTempDir("/q/"), "/q/ZarimBuckets");
}

TEST_F(ProjectSettingsTest, AreaLightChecksumsAndBackplateData)
{
    RUZOrAvaruziVazoridu::sm_mapAreaLightTextureCRCs[4] = 99;
    RUZOrAvaruziVazoridu::ClearAreaLightCRCs(4);
    // No entry for 6 was set here. Clearing stores a zero and does not remove the key, so at()
    // finds it below; for an absent key it would throw.
    RUZOrAvaruziVazoridu::ClearAreaLightCRCs(6);
    EXPECT_EQ(RUZOrAvaruziVazoridu::sm_mapAreaLightTextureCRCs.at(4), 0u);
    EXPECT_EQ(RUZOrAvaruziVazoridu::sm_mapAreaLightTransformCRCs.at(6), 0u);

    // The array lengths match the sizes passed, 4 * 2 = 8 and 2 * 1 = 2. The test never frees
    // them, so ownership goes over with the call.
    m_Project.UpdateBackplateDidoData(new CCacheColour[8](), 4, 2, new CCacheColour[2](), 2, 1);
    EXPECT_EQ(m_Project.m_nBackplateDataId, 0);
    EXPECT_EQ(m_Project.m_BackplateImage.GetWidth(), 4);
    EXPECT_EQ(m_Project.m_BackplateImage2.GetWidth(), 2);
    m_Project.ClearBackplateDidoData();
    EXPECT_EQ(m_Project.m_BackplateImage.GetPixels(), nullptr);
    // Clearing drops the pixels but leaves the data id at 0; the id goes back to -1 only with the
    // reset below.
    EXPECT_EQ(m_Project.m_nBackplateDataId, 0);

    m_Project.Reset(Flags::eRF_All);
    // The checksum maps are static, yet resetting one project empties them, so no entries carry
    // over.
    EXPECT_TRUE(RUZOrAvaruziVazoridu::sm_mapAreaLightTextureCRCs.empty());
    EXPECT_EQ(m_Project.m_nBackplateDataId, -1);
}

} // namespace
