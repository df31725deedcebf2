/*
 * Checks that a light project saved as text reads back unchanged, and what happens when the text
 * is damaged, older or names pictures that cannot be shown. A test adds lights to a project, turns
 * it into a document, often edits that text, loads it into the same project and compares ids,
 * names, saved records and the errors told to the fake GUI. A refused record costs only its own
 * light, while a missing node type fails the load but keeps the lights already read. Node ids come
 * from a counter that a load moves past the largest id it kept.
 */
#include "ProjectFakes.h"

#include "scene/lightnode/CLNSuperLight.h"
#include "scene/project/CLightNodeLocker.h"
#include "scene/lightnode/CNodeCreationParams.h"

#include <gtest/gtest.h>

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

constexpr float g_fPi = 3.1415927f;

// Error texts are compared exactly and in order. A refused record gives two, its cause and then
// g_szNotLoaded; a missing node type gives g_szMissing alone.
const char* const g_szMissing = "Malformed project file. Light node data missing.";
const char* const g_szNotLoaded = "Failed to load light node";
const char* const g_szInvalidId = "Invalid LightID. Light node data missing.";

using Errors = std::vector<std::string>;

class ProjectFileTest : public ::testing::Test
{
protected:
    // A super light in the project with the given id and name.
    CLNSuperLight* AddLight(uint32_t id, const std::wstring& name, float longitude = 1.0f)
    {
        // The project takes ownership in AddNode. The returned pointer is for use only while the
        // light is in the project, so tests do not touch it after a load.
        auto* light = new CLNSuperLight(eLNT_SuperLight, m_Test.m_Notifier, m_Test.m_Controller);
        // Sets the id directly, past the counter, so a test can choose repeated, unordered or
        // absent ids.
        light->m_nNodeId = id;
        light->UpdateName(name);
        light->UpdatePosition(longitude, 1.25f);
        m_Project.AddNode(std::unique_ptr<CLightNodeBase>(light));
        return light;
    }

    // Ids come in list order, so comparing them checks the order of the lights as well.
    std::vector<uint32_t> Ids()
    {
        std::vector<uint32_t> ids;
        for (const CLightNodeBase* node : m_Project.GetLightNodes())
            ids.push_back(node->m_nNodeId);
        return ids;
    }

    std::vector<std::wstring> Names()
    {
        std::vector<std::wstring> names;
        for (const CLightNodeBase* node : m_Project.GetLightNodes())
            names.emplace_back(node->GetName());
        return names;
    }

    // The saved records of the listed nodes.
    std::string Records()
    {
        std::string text;
        for (CLightNodeBase* node : m_Project.GetLightNodes())
            node->SaveProjectToStream(text);
        return text;
    }

    // A document of three lights with ids 4, 9 and 2, in that order.
    std::string ThreeLights()
    {
        // The ids are neither sorted nor consecutive, so a load that sorted or renumbered the
        // lights would be noticed.
        AddLight(4, L"Key", 1.0f);
        AddLight(9, L"Fill", 2.0f);
        AddLight(2, L"Rim", 3.0f);
        m_Project.m_nSizeID = 2;
        return ProjectDocument(m_Project);
    }

    CTestProject m_Test;
    // This reference and the next are bound to parts of m_Test and must stay declared after it.
    RUZOrAvaruziVazoridu& m_Project = m_Test.m_Project;
    CFakeGuiLoadProject& m_Gui = m_Test.m_Gui;
};

TEST_F(ProjectFileTest, Version26RoundTripKeepsOrderIdsAndRecords)
{
    const std::string document = ThreeLights();
    // Records and settings are taken before the load, because the load replaces the lights they
    // are compared with.
    const std::string records = Records();
    std::string settings;
    m_Project.SaveProjectToStream(settings);

    ASSERT_EQ(m_Test.Load(document), RUZOrAvaruziVazoridu::eLPR_Success);
    EXPECT_EQ(Ids(), (std::vector<uint32_t>{4, 9, 2}));
    EXPECT_EQ(Names(), (std::vector<std::wstring>{L"Key", L"Fill", L"Rim"}));
    EXPECT_EQ(Records(), records);
    std::string reread;
    m_Project.SaveProjectToStream(reread);
    EXPECT_EQ(reread, settings);
    EXPECT_EQ(m_Project.GetNodeCount(), 3u);
    EXPECT_EQ(m_Gui.m_vecLoaded.size(), 3u);
    EXPECT_TRUE(m_Gui.m_vecErrors.empty());
    EXPECT_EQ(m_Gui.m_nRefreshes, 0) << "no repairs for current documents";

    std::string name;
    // The largest loaded id is 9, so the counter stands at 10 although the last light read has id
    // 2.
    EXPECT_EQ(RUZOrAvaruziVazoridu::GetNewNodeName(name), 10u) << "one more than the largest id";
}

TEST_F(ProjectFileTest, RefusedNodeTypeIsSkippedAndTheRestLoad)
{
    std::string document = ThreeLights();
    // A record has its type before its name, so the search from "Key" skips the first light's type
    // and finds the second's. The text replaced is 22 characters long, 10 + 1 + 11, and the new
    // one has the same length.
    const size_t second = document.find("<nodetype>6</nodetype>", document.find("Key"));
    document.replace(second, 22, "<nodetype>5</nodetype>");

    ASSERT_EQ(m_Test.Load(document), RUZOrAvaruziVazoridu::eLPR_Success);
    EXPECT_EQ(Ids(), (std::vector<uint32_t>{4, 2}));
    EXPECT_EQ(m_Gui.m_vecErrors, (Errors{g_szMissing, g_szNotLoaded}));
}

// Texts holding tags of the record's structure: a light's name, image path and colour space.
struct CTaggedTextCase
{
    const char* m_szName;
    std::wstring m_strLightName;
    std::string m_strPath;
};

// GoogleTest finds this function by the argument's type and prints the case's name instead of the
// bytes of the struct.
void PrintTo(const CTaggedTextCase& test, std::ostream* out)
{
    *out << test.m_szName;
}

// ProjectFileTest is already a test class, so only the parameter interface is added; TestWithParam
// would bring in a second Test base. The odd light stands between two plain ones, so a record end
// found too early or too late would also harm Rim.
class TaggedTextTest : public ProjectFileTest, public ::testing::WithParamInterface<CTaggedTextCase>
{
protected:
    // Key, then the light with the case's texts, then Rim.
    std::string Document()
    {
        AddLight(4, L"Key", 1.0f);
        CLNSuperLight* odd = AddLight(9, GetParam().m_strLightName, 2.0f);
        std::string error;
        EXPECT_TRUE(odd->m_MasterImageData.SetTextureFilename(GetParam().m_strPath, error));
        // The path text is used a second time as a colour space, so one record holds the tags in
        // three places, counting the name.
        odd->m_aImageData[1].m_strColourSpace = GetParam().m_strPath;
        AddLight(2, L"Rim", 3.0f);
        return ProjectDocument(m_Project);
    }
};

TEST_P(TaggedTextTest, SavedTextsReadBack)
{
    const std::string document = Document();
    // Taken before the load, so the comparison at the end covers each text in the record, not only
    // the name.
    const std::string records = Records();
    ASSERT_EQ(m_Test.Load(document), RUZOrAvaruziVazoridu::eLPR_Success);
    EXPECT_EQ(Ids(), (std::vector<uint32_t>{4, 9, 2}));
    EXPECT_TRUE(m_Gui.m_vecErrors.empty());
    // Stops the test here if lights are missing, since the next line reads the second entry.
    ASSERT_EQ(Names().size(), 3u);
    EXPECT_EQ(Names()[1], GetParam().m_strLightName);
    EXPECT_EQ(Records(), records);
}

TEST_P(TaggedTextTest, RefusedRecordDoesNotCostTheNext)
{
    std::string document = Document();
    // The odd light's record is refused by a cookie out of range.
    const size_t at = document.find("<MasterCookie>", document.find("<nodeid>9</nodeid>"));
    // Replaces the 14 characters of the tag and the first digit of its value, which becomes 7. To
    // reach Rim afterwards, the reader has to find the true end of the refused record in spite of
    // the closing tags inside its texts.
    document.replace(at, 15, "<MasterCookie>7");
    ASSERT_EQ(m_Test.Load(document), RUZOrAvaruziVazoridu::eLPR_Success);
    EXPECT_EQ(Ids(), (std::vector<uint32_t>{4, 2}));
    EXPECT_EQ(m_Gui.m_vecErrors, (Errors{g_szMissing, g_szNotLoaded}));
}

// The last argument names the tests after the cases. GoogleTest accepts only letters, digits and
// underscores there, and each name must be unique.
INSTANTIATE_TEST_SUITE_P(
    Texts, TaggedTextTest,
    ::testing::Values(
        CTaggedTextCase{"ClosingNodeTag", L"a</node>b", "/images/a</node>b.exr"},
        CTaggedTextCase{"OnlyClosingTags", L"</node>", "</node></ZARIMProject>"},
        CTaggedTextCase{"OpeningTags", L"<node>", "<ImageLightData><node>"},
        CTaggedTextCase{"WholeElement", L"<nodetype>5</nodetype>", "<nodeid>3</nodeid>"},
        CTaggedTextCase{"ListEnd", L"<count>0</count></list>", "<x>1</x>\n</list>\n"},
        CTaggedTextCase{"LineFeeds", L"\n</node>\n<node>\n", "\n<a>\n</node>\n"}),
    [](const auto& info) { return std::string(info.param.m_szName); });

// Pictures a light cannot show: the light is kept (without a picture that was refused) and
// the user is told why.
TEST_F(ProjectFileTest, PicturesThatCannotBeShownAreToldAndTheLightKept)
{
    // The six X are replaced in place by mkdtemp, which is why the path is kept in a string that
    // can be changed.
    std::string folder = (std::filesystem::temp_directory_path() / "pictures.XXXXXX").string();
    ASSERT_NE(mkdtemp(folder.data()), nullptr);
    const auto write = [&](const char* name, const std::string& bytes) {
        std::ofstream(folder + "/" + name, std::ios::binary) << bytes;
        return folder + "/" + name;
    };
    // A Radiance header claiming 30000 x 30000 pixels over 40 KB.
    const std::string lying = write("lying.hdr", "#?RADIANCE\nFORMAT=32-bit_rle_rgbe\n\n"
                                                 "-Y 30000 +X 30000\n" +
                                                     std::string(40 * 1024, '\x40'));
    const std::string empty = write("empty.exr", "");
    const std::string garbage = write("garbage.png", std::string(3000, '\x5a'));
    // A picture that is in order: 2 x 1 pixels of four bytes each make the 8 bytes behind the
    // header.
    const std::string good = write("good.hdr", "#?RADIANCE\nFORMAT=32-bit_rle_rgbe\n\n"
                                               "-Y 1 +X 2\n" + std::string(8, '\x40'));
    // No file is written under this name. Unlike a refused picture, an absent one leaves its name
    // with the light.
    const std::string missing = folder + "/missing.exr";
    // Garbage and Again use the same file, so a refusal has to be told for each light by its name,
    // not once per file.
    const struct
    {
        const wchar_t* light;
        std::string path;
        bool kept; // the light keeps the file's name
        // The beginning of the expected error; empty where the user is told nothing.
        std::string told;
    } cases[] = {
        {L"Lying", lying, false, "Image file not loaded for Lying [Master]: texture file refused: "
                                 "Cannot read the image " + lying + ": the image declares 30000 x 30000 pixels"},
        {L"Empty", empty, false, "Image file not loaded for Empty [Master]: texture file refused: "
                                 "Cannot read the image " + empty + ": the file is empty"},
        {L"Garbage", garbage, false, "Image file not loaded for Garbage [Master]: texture file refused: "
                                     "Cannot read the image " + garbage + ": its name says it is PNG"},
        {L"Missing", missing, true, "Image file not found: " + missing},
        {L"Good", good, true, ""},
        {L"Again", garbage, false, "Image file not loaded for Again [Master]: texture file refused: "},
    };
    // Each light names its picture; the files it cannot show are written after the names were
    // taken.
    std::vector<std::pair<std::string, std::string>> refused;
    // The name of an absent file is accepted by SetTextureFilename, as the Missing case shows, so
    // the three bad files are kept as bytes and removed until the document is written.
    for (const std::string& path : {lying, empty, garbage}) {
        std::ifstream in(path, std::ios::binary);
        refused.emplace_back(path, std::string(std::istreambuf_iterator<char>(in), {}));
        in.close();
        std::filesystem::remove(path);
    }
    uint32_t id = 1;
    for (const auto& c : cases) {
        CLNSuperLight* light = AddLight(id++, c.light);
        light->m_eMasterShader = eST_Image;
        std::string error;
        ASSERT_TRUE(light->m_MasterImageData.SetTextureFilename(c.path, error)) << error;
    }
    const std::string document = ProjectDocument(m_Project);
    // Puts the bad files back before the load, so it is the loader that meets them and not the
    // setup.
    for (const auto& [path, bytes] : refused)
        std::ofstream(path, std::ios::binary) << bytes;

    ASSERT_EQ(m_Test.Load(document), RUZOrAvaruziVazoridu::eLPR_Success);
    // The loop below indexes the lights by case, so it needs one light for each case, including
    // those that lost their picture.
    ASSERT_EQ(m_Project.GetLightNodes().size(), std::size(cases));
    Errors expected;
    for (size_t i = 0; i < std::size(cases); ++i) {
        const auto& c = cases[i];
        SCOPED_TRACE(c.path);
        // The cast holds because AddLight puts only super lights into the document.
        const auto* light = static_cast<const CLNSuperLight*>(m_Project.GetLightNodes()[i]);
        EXPECT_EQ(std::wstring(light->GetName()), c.light);
        EXPECT_EQ(light->m_MasterImageData.m_TextureName.string(), c.kept ? c.path : "");
        if (!c.told.empty())
            expected.push_back(c.told);
    }
    ASSERT_EQ(m_Gui.m_vecErrors.size(), expected.size());
    // Searching backwards from position 0 can match only at the start, so the result is 0 exactly
    // when the message begins with the expected text. What follows it is left open.
    for (size_t i = 0; i < expected.size(); ++i)
        EXPECT_EQ(m_Gui.m_vecErrors[i].rfind(expected[i], 0), 0u)
            << m_Gui.m_vecErrors[i] << "\nshould start with\n" << expected[i];
    std::filesystem::remove_all(folder);
}

TEST_F(ProjectFileTest, RefusedNodeIdsAreDroppedAndTheRestLoad)
{
    const std::string document = ThreeLights();
    // Each row replaces the id line of the second light and gives the ids that should remain.
    const struct {
        const char* replacement;
        std::vector<uint32_t> ids;
    } cases[] = {
        {"<nodeid>-1</nodeid>", {4, 2}},
        {"<nodeid>4</nodeid>", {4, 2}},         // repeats the first node's id
        {"<nodeid>-7</nodeid>", {4, 2}},        // negative ids are not handed out
        {"<nodeid>2147483648</nodeid>", {4, 2}}, // would wrap the id counter
        {"", {4, 2}},                            // no id: absent counts as -1
    };
    for (const auto& c : cases) {
        std::string edited = document;
        const size_t at = edited.find("<nodeid>9</nodeid>\n");
        // The 19 characters are the element's 18 and its line feed. The line feed is put back
        // unless the replacement is empty, so the case without an id leaves no blank line.
        edited.replace(at, 19, std::string(c.replacement) + (*c.replacement ? "\n" : ""));
        // The rounds share one project and one GUI. The exact lists expected below hold only if a
        // load begins with no lights and no errors from the round before.
        ASSERT_EQ(m_Test.Load(edited), RUZOrAvaruziVazoridu::eLPR_Success) << c.replacement;
        EXPECT_EQ(Ids(), c.ids) << c.replacement;
        EXPECT_EQ(m_Gui.m_vecErrors, (Errors{g_szInvalidId, g_szNotLoaded})) << c.replacement;
    }
    std::string name;
    // In the last round the largest id kept is 4, so 5 comes next; refused ids do not move the
    // counter.
    EXPECT_EQ(RUZOrAvaruziVazoridu::GetNewNodeName(name), 5u);
}

TEST_F(ProjectFileTest, MissingNodeTypeFailsTheLoad)
{
    std::string document = ThreeLights();
    // The document announces four lights but holds three, so the reader finds no node type for the
    // fourth.
    document = WithValue(document, "nodecount", "4");
    ASSERT_EQ(m_Test.Load(document), RUZOrAvaruziVazoridu::eLPR_Failure);
    EXPECT_EQ(Ids(), (std::vector<uint32_t>{4, 9, 2})) << "no roll back";
    EXPECT_EQ(m_Gui.m_vecErrors, Errors{g_szMissing});
}

// The check of a text reads it into a scratch project: the project is left alone, and a text
// that would not load comes back with the reader's reasons, each once.
TEST_F(ProjectFileTest, TextThatWouldNotLoadIsRefusedWithTheReadersReasons)
{
    const std::string three = ThreeLights();
    // A text that is not empty at the start shows that the check replaces what it finds there
    // instead of adding to it.
    std::string refused = "not cleared";
    std::string bad = WithValue(three, "nodecount", "4");
    EXPECT_FALSE(RUZOrAvaruziVazoridu::IsLoadableProjectText(bad.c_str(), m_Test.m_Controller,
                                                             nullptr, nullptr, "", &refused));
    EXPECT_EQ(refused, g_szMissing);
    // After the first type is changed, the second search starts at the same place, no longer
    // matches there, and so finds the second light's type.
    const size_t record = bad.find("<nodetype>6</nodetype>");
    bad.replace(record, 22, "<nodetype>3</nodetype>");
    bad.replace(bad.find("<nodetype>6</nodetype>", record), 22, "<nodetype>3</nodetype>");
    EXPECT_FALSE(RUZOrAvaruziVazoridu::IsLoadableProjectText(bad.c_str(), m_Test.m_Controller,
                                                             nullptr, nullptr, "", &refused));
    // Two refused records and one missing type would give g_szMissing three times and
    // g_szNotLoaded twice; repeats are dropped and the order of first appearance is kept.
    EXPECT_EQ(refused, std::string(g_szMissing) + "\n" + g_szNotLoaded);
    EXPECT_TRUE(RUZOrAvaruziVazoridu::IsLoadableProjectText(three.c_str(), m_Test.m_Controller,
                                                            nullptr, nullptr, "", &refused));
    EXPECT_EQ(Ids(), (std::vector<uint32_t>{4, 9, 2}));
    EXPECT_TRUE(m_Gui.m_vecErrors.empty());
}

TEST_F(ProjectFileTest, HugeNodeCountOfRepeatedBadRecordsEnds)
{
    std::string document = ThreeLights();
    // The search can go on from the same position, because the replaced text no longer matches.
    for (size_t at = document.find("<nodetype>6</nodetype>"); at != std::string::npos;
         at = document.find("<nodetype>6</nodetype>", at))
        document.replace(at, 22, "<nodetype>3</nodetype>");
    // The largest 32-bit count. The load ends at the first missing node type, after three records,
    // so the work depends on the text and not on the count: 3 x 2 errors + 1 = 7.
    document = WithValue(document, "nodecount", "4294967295");
    EXPECT_EQ(m_Test.Load(document), RUZOrAvaruziVazoridu::eLPR_Failure);
    EXPECT_TRUE(m_Project.GetLightNodes().empty());
    EXPECT_EQ(m_Gui.m_vecErrors.size(), 7u) << "two per refused record, then the missing type";
}

TEST_F(ProjectFileTest, OlderDocumentsGetNewIds)
{
    // Only the version number is changed. The records lack the rotation that version 24 requires,
    // so all three are refused with two errors each.
    const std::string document = WithValue(ThreeLights(), "version", "24");
    ASSERT_EQ(m_Test.Load(document), RUZOrAvaruziVazoridu::eLPR_Success);
    EXPECT_TRUE(m_Project.GetLightNodes().empty()) << "version 24 records need their rotation";
    EXPECT_EQ(m_Gui.m_vecErrors.size(), 6u);

    std::string v24 = document;
    const std::string scaleY = "</scaley>\n";
    // The insertion leaves the match where it is, so the search must continue one character
    // further on or it would find the same place again.
    for (size_t at = v24.find(scaleY); at != std::string::npos; at = v24.find(scaleY, at + 1))
        v24.insert(at + scaleY.size(), "<rotation>0.5</rotation>\n");
    ASSERT_EQ(m_Test.Load(v24), RUZOrAvaruziVazoridu::eLPR_Success);
    // The saved ids 4, 9 and 2 are passed over, and the lights are numbered from 0 in the order
    // they are read.
    EXPECT_EQ(Ids(), (std::vector<uint32_t>{0, 1, 2})) << "ids are not read before version 25";
    EXPECT_EQ(Names(), (std::vector<std::wstring>{L"Key", L"Fill", L"Rim"}));
}

TEST_F(ProjectFileTest, CreatingANodeFromARecordWithoutAnId)
{
    // 0xFFFFFFFF is -1 as an unsigned number and stands for a light without an id.
    CLNSuperLight* source = AddLight(0xFFFFFFFFu, L"Template");
    std::string record;
    source->SaveProjectToStream(record);
    m_Project.DeleteAllLightNodes();
    m_Project.Reset(RUZOrAvaruziVazoridu::eRF_All);
    std::string name;
    // Takes id 0 after the reset, so the node below gets 1. That differs from the 0 its id
    // variable starts with, which shows that the variable was written.
    RUZOrAvaruziVazoridu::GetNewNodeName(name);

    CNodeCreationParams place;
    // The given place wins over the position in the record, which AddLight saved as longitude 1
    // and latitude 1.25.
    place.m_fLongitude = 2.0f;
    place.m_fLatitude = 0.5f;
    place.m_bValid = true;
    unsigned id = 0;
    // The cursor points into the record's own text, which must stay alive and unchanged while it
    // is read. It is set afresh before each later attempt.
    const char* cursor = record.c_str();
    CLightNodeBase* node =
        m_Project.CreateNewNodeFromStream(&cursor, m_Gui, id, "/p", place, nullptr);
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(id, 1u);
    EXPECT_EQ(node->m_nNodeId, 1u);
    EXPECT_EQ(node->GetLongitude(), 2.0f);
    EXPECT_EQ(node->GetLatitude(), 0.5f);
    EXPECT_EQ(m_Project.GetLightNodes(), std::vector<CLightNodeBase*>{node});
    EXPECT_EQ(m_Gui.m_vecLoaded, std::vector<CLightNodeBase*>{node});

    // Saved again, the light's record now carries id 1. Creating a node accepts only records
    // without an id, so this one is refused and the id comes back as 0xFFFFFFFF.
    std::string withId;
    node->SaveProjectToStream(withId);
    cursor = withId.c_str();
    EXPECT_EQ(m_Project.CreateNewNodeFromStream(&cursor, m_Gui, id, "/p", place, nullptr),
              nullptr);
    EXPECT_EQ(id, 0xFFFFFFFFu);
    EXPECT_EQ(m_Gui.m_vecErrors, Errors{g_szInvalidId});

    // The record ends after its type, so the type is accepted and the data behind it is missing.
    const std::string broken = "<nodetype>6</nodetype>\n";
    cursor = broken.c_str();
    EXPECT_EQ(m_Project.CreateNewNodeFromStream(&cursor, m_Gui, id, "/p", place, nullptr),
              nullptr);
    EXPECT_EQ(m_Gui.m_vecErrors.back(), g_szMissing);
    // Neither refused record left a light behind: the one created first is still the only one.
    EXPECT_EQ(m_Project.GetLightNodes().size(), 1u);
}

TEST_F(ProjectFileTest, ImporterRefusesOtherKindsAndNullOutput)
{
    const std::string record = "<nodetype>4</nodetype>\n";
    const char* cursor = record.c_str();
    // The address is never followed. It is only a value other than null, so the null found
    // afterwards must have been written by the importer.
    CLightNodeBase* node = reinterpret_cast<CLightNodeBase*>(0x1);
    EXPECT_FALSE(m_Project.ImportNewNodeFromStream(&cursor, &node, "", nullptr));
    EXPECT_EQ(node, nullptr);
    // A refused kind uses up nothing: the cursor still stands at the start of the record.
    EXPECT_EQ(cursor, record.c_str());
    EXPECT_FALSE(m_Project.ImportNewNodeFromStream(&cursor, nullptr, "", nullptr));
}

TEST_F(ProjectFileTest, LockerListsTheSuperLightsInOrder)
{
    CLNSuperLight* a = AddLight(1, L"A");
    CLNSuperLight* b = AddLight(2, L"B");
    // The null entry put in beforehand must be gone at the end, so the locker replaces the list
    // instead of adding to it.
    std::vector<CLNSuperLight*> lights{nullptr};
    {
        // The inner scope ends the locker's life before the lists are compared.
        CLightNodeLocker locker(m_Project);
        locker.GetCurrentSuperlightList(lights);
        EXPECT_TRUE(m_Project.GetNodeListMutex().try_lock()) << "recursive for its holder";
        // Undoes the extra lock taken by try_lock; a recursive mutex is free only after as many
        // unlocks as locks.
        m_Project.GetNodeListMutex().unlock();
    }
    EXPECT_EQ(lights, (std::vector<CLNSuperLight*>{a, b}));
}

} // namespace
