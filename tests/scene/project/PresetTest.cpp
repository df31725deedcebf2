/*
 * Checks how a light preset is loaded from a file, how its texts and id are made, how it asks for
 * a thumbnail, and how a project searches its presets. The fixture writes small record files into
 * a temporary folder and loads them through a fake importer, which builds a test node and
 * remembers the folder and version it was handed. A fake render manager records a thumbnail
 * request in the same way. The list tests reuse this fixture and fill a project with three
 * presets, whose order the expected search results rely on.
 */
#include "CNullRenderManager.h"
#include "ProjectFakes.h"

#include "scene/project/CSuperLightNodePreset.h"
#include "scene/project/ILightNodeImporter.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

namespace {

// Reads only "nodename" of a record into a test node, and remembers what it was given.
class CFakeImporter : public ILightNodeImporter
{
public:
    // Folder and version are stored before the record is read, so a test can check them even when
    // the record is refused. A null version is remembered as 0, which differs from the 22 a preset
    // without a version passes on. Without a "nodename" the output node is left untouched.
    bool ImportNewNodeFromStream(const char** cursor, CLightNodeBase** node,
                                 const std::string& folder, unsigned* version) override
    {
        m_strFolder = folder;
        m_nVersion = version ? *version : 0;
        wchar_t name[32];
        if (!ReadDataString(cursor, "nodename", name, 32))
            return false;
        auto* created = new CTestLightNode(m_Notifier, m_Controller);
        // The defaults go in first, so the name taken from the record is the last thing set.
        created->InitialiseFromDefaultParameters();
        created->UpdateName(name);
        *node = created;
        return true;
    }

    CFakeLightNotifier m_Notifier;
    CFakeGlobalDataController m_Controller;
    std::string m_strFolder;
    unsigned m_nVersion = 0;
};

class CFakeRenderManager : public CNullRenderManager
{
public:
    CRenderJob* RequestLightNodeRender(IRenderRequester&, unsigned id, eJobType type,
                                       unsigned width, unsigned height, CLightNodeBase& node,
                                       const std::string& a, const std::string& b,
                                       const std::string& c, float scale, const int* channels,
                                       eChannels view, bool flag) override
    {
        m_nId = id;
        m_eType = type;
        m_nWidth = width;
        m_nHeight = height;
        m_pNode = &node;
        m_bEmptyTexts = a.empty() && b.empty() && c.empty();
        m_fScale = scale;
        // Reads four entries, so the caller must pass an array of at least that length.
        m_bAllChannels = channels[0] == 1 && channels[1] == 1 && channels[2] == 1 &&
                         channels[3] == 1;
        m_eView = view;
        m_bFlag = flag;
        // The job type belongs to the render pipeline: the preset only tells null from a job.
        return reinterpret_cast<CRenderJob*>(m_aJobToken);
    }

    // Only the address matters: it is a non-null result, which the preset must report as a
    // successful request.
    alignas(16) char m_aJobToken[16] = {};
    // The starting values from here down differ from what the thumbnail test expects, so a request
    // that never arrives, or an argument not stored, fails the comparison.
    unsigned m_nId = 0;
    eJobType m_eType = JT_CANVAS_UPDATE;
    unsigned m_nWidth = 0, m_nHeight = 0;
    CLightNodeBase* m_pNode = nullptr;
    bool m_bEmptyTexts = false;
    float m_fScale = 0.0f;
    bool m_bAllChannels = false;
    eChannels m_eView = eCH_Hue;
    bool m_bFlag = false;
};

class PresetTest : public ::testing::Test
{
protected:
    PresetTest()
    {
        m_Folder = std::filesystem::temp_directory_path() / "presets";
        // An output stream does not create folders, so "sub" must exist before a test writes a
        // preset into it.
        std::filesystem::create_directories(m_Folder / "sub");
    }
    // Runs after each test, passed or failed. Symbolic links are removed as links, so the target
    // of one made by a test is not touched.
    ~PresetTest() override { std::filesystem::remove_all(m_Folder); }

    std::string Write(const std::string& name, const std::string& text)
    {
        const std::filesystem::path path = m_Folder / name;
        // The unnamed stream is closed at the end of this statement, so the text is on disk before
        // the path is handed out. Binary mode keeps the line feeds as given, which the exact
        // comparison of the record text needs.
        std::ofstream(path, std::ios::binary) << text;
        return path.string();
    }

    // A preset on a record that names the node.
    std::unique_ptr<CSuperLightNodePreset> Loaded(const std::string& file, const std::string& tags,
                                                  const std::string& name = "Soft Box")
    {
        auto preset = std::make_unique<CSuperLightNodePreset>(m_Importer);
        const std::string path =
            Write(file, "<tags>" + tags + "</tags>\n<node>\n<nodename>" + name +
                            "</nodename>\n</node>\n");
        // An ASSERT cannot be used in a function that returns a value, so a failed load is
        // reported here with the file's name and the test goes on.
        EXPECT_TRUE(preset->LoadFromFile(path.c_str())) << file;
        preset->Initialise();
        return preset;
    }

    std::filesystem::path m_Folder;
    // Belongs to the fixture, so it outlives the presets a test holds as locals and the project of
    // the derived fixture.
    CFakeImporter m_Importer;
};

TEST_F(PresetTest, FileGivesTagsVersionRecordKeyAndFolder)
{
    // The version stands inside the tags element here. Of the two dots in the file name only the
    // last starts the extension, so the key keeps ".v2".
    auto preset = Loaded("sub/Studio Key.v2.xml",
                         "<tag>studio</tag><tag>soft</tag>\n<version>25</version>");
    EXPECT_EQ(preset->m_vecTags, (std::vector<std::string>{"studio", "soft"}));
    EXPECT_EQ(preset->m_nVersion, 25u);
    EXPECT_EQ(m_Importer.m_nVersion, 25u);
    EXPECT_EQ(preset->m_strKey, "Studio Key.v2");
    EXPECT_EQ(preset->m_strFolder, (m_Folder / "sub").string());
    EXPECT_EQ(m_Importer.m_strFolder, (m_Folder / "sub").string());
    // The record is everything behind the closing tags element, beginning with its line feed.
    EXPECT_EQ(preset->m_strData, "\n<node>\n<nodename>Soft Box</nodename>\n</node>\n");
    EXPECT_EQ(preset->m_strType, "lightnode");
    EXPECT_EQ(preset->m_strName, "Soft Box");
    EXPECT_EQ(preset->m_strDisplayName, "Soft Box");
    EXPECT_EQ(preset->m_strDescription, "Soft Box - Tags: studio, soft");
    ASSERT_NE(preset->GetNode(), nullptr);
    EXPECT_EQ(std::wstring(preset->GetNode()->GetName()), L"Soft Box");
}

// A name outside ASCII reaches the display name and the description whole, as UTF-8.
TEST_F(PresetTest, NamesOutsideAsciiStayUtf8)
{
    const std::string name = "Lumi\xC3\xA8re \xE2\x98\x80";
    auto preset = Loaded("sun.xml", "<tag>warm</tag>", name);
    EXPECT_EQ(std::wstring(preset->GetNode()->GetName()), L"Lumi\u00E8re \u2600");
    EXPECT_EQ(preset->m_strName, name);
    EXPECT_EQ(preset->m_strDisplayName, name);
    EXPECT_EQ(preset->m_strDescription, name + " - Tags: warm");
}

// A preset whose tags element holds no version counts as version 22, and the importer is told the
// same number. With no tags the description is the name alone, without the "Tags:" part.
TEST_F(PresetTest, EmptyTagsAndMisplacedVersion)
{
    auto preset = Loaded("plain.xml", "");
    EXPECT_TRUE(preset->m_vecTags.empty());
    EXPECT_EQ(preset->m_strDescription, "Soft Box");
    EXPECT_EQ(preset->m_nVersion, 22u);

    CSuperLightNodePreset misplaced(m_Importer);
    const std::string path =
        Write("late.xml", "<tags><tag>a</tag></tags>\n<version>26</version>\n<nodename>X"
                          "</nodename>\n");
    ASSERT_TRUE(misplaced.LoadFromFile(path.c_str()));
    EXPECT_EQ(misplaced.m_nVersion, 22u) << "a version after the tags is not the record's";
    EXPECT_EQ(m_Importer.m_nVersion, 22u);
}

TEST_F(PresetTest, RefusedFiles)
{
    CSuperLightNodePreset preset(m_Importer);
    EXPECT_FALSE(preset.LoadFromFile((m_Folder / "absent.xml").string().c_str()));
    EXPECT_FALSE(preset.LoadFromFile(nullptr));
    const std::string untagged = Write("untagged.xml", "<node>\n<nodename>A</nodename>\n");
    EXPECT_FALSE(preset.LoadFromFile(untagged.c_str())) << "a valid record needs its tags";
    // The tags are in order here; the fake importer refuses the record because it has no
    // "nodename", and the load fails with it.
    const std::string badRecord = Write("bad.xml", "<tags><tag>x</tag></tags><node></node>");
    EXPECT_FALSE(preset.LoadFromFile(badRecord.c_str()));
    EXPECT_EQ(preset.GetNode(), nullptr);
    // A negative version makes the load fail instead of falling back to 22.
    const std::string negative =
        Write("negative.xml", "<tags><version>-3</version></tags><nodename>A</nodename>");
    EXPECT_FALSE(preset.LoadFromFile(negative.c_str()));
}

// A FIFO would block the reader and a link to /dev/zero never end it: such presets, folders
// named like presets and files far larger than a light record are refused unread, each with
// what is wrong.
TEST_F(PresetTest, SpecialAndOversizedFilesAreRefusedUnread)
{
    const std::string fifo = (m_Folder / "pipe.xml").string();
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    const std::string zero = (m_Folder / "zero.xml").string();
    // The expected reason names a device, so the check looks at the link's target and not at the
    // link.
    ASSERT_EQ(symlink("/dev/zero", zero.c_str()), 0);
    const std::string folder = (m_Folder / "folder.xml").string();
    std::filesystem::create_directory(folder);
    const std::string large = Write("large.xml", "<tags><tag>x</tag></tags>");
    // One byte above the limit: 16 x 1048576 + 1 = 16777217. Growing the file this way avoids
    // writing that much text.
    std::filesystem::resize_file(large, (16u << 20) + 1);
    const struct
    {
        std::string m_strPath;
        const char* m_szReason;
    } cases[] = {{fifo, "not a regular file (a pipe (FIFO))"},
                 {zero, "not a regular file (a device)"},
                 {folder, "not a regular file (a folder)"},
                 {large, "file of 16777217 bytes is larger than the 16777216 bytes allowed"}};
    for (const auto& c : cases) {
        CSuperLightNodePreset preset(m_Importer);
        ::testing::internal::CaptureStderr();
        EXPECT_FALSE(preset.LoadFromFile(c.m_strPath.c_str()));
        // The whole captured output is compared, so exactly one line may be printed for each
        // refused file.
        EXPECT_EQ(::testing::internal::GetCapturedStderr(),
                  std::string("Preset not loaded: ") + c.m_szReason + ": " + c.m_strPath + "\n");
    }
}

TEST_F(PresetTest, IdsStayWithin24Bits)
{
    // The counter is shared by all presets, so the test sets it just below the upper end. The ids
    // then run 0xFFFFFE, 0xFFFFFF and on to 1, skipping 0. Assigning anew gives the preset 2 and
    // returns 3, the id that comes next.
    CPreset::sm_nPresetCounter = 0xFFFFFE;
    CSuperLightNodePreset a(m_Importer);
    CSuperLightNodePreset b(m_Importer);
    CSuperLightNodePreset c(m_Importer);
    EXPECT_EQ(a.m_nId, 0xFFFFFEu);
    EXPECT_EQ(b.m_nId, 0xFFFFFFu);
    EXPECT_EQ(c.m_nId, 1u);
    EXPECT_EQ(a.AssignNewUniqueId(), 3u);
    EXPECT_EQ(a.m_nId, 2u);
}

TEST_F(PresetTest, ThumbnailRequestCarriesTheTaggedId)
{
    auto preset = Loaded("thumb.xml", "");
    CFakeRenderManager manager;
    // The requester is only passed through; its type belongs to the render pipeline.
    alignas(16) char storage[64] = {};
    IRenderRequester& requester = *reinterpret_cast<IRenderRequester*>(storage);
    // A known id makes the result predictable: the request carries 0xAB in the top byte above the
    // 24 bits of the id, giving 0xAB123456. An id wider than 24 bits would run into that byte.
    preset->m_nId = 0x123456;
    EXPECT_TRUE(preset->RequestNew8BitThumbnail(manager, requester, 64, 32));
    EXPECT_EQ(manager.m_nId, 0xAB123456u);
    EXPECT_EQ(manager.m_eType, JT_PRESET_THUMBNAIL);
    EXPECT_EQ(manager.m_nWidth, 64u);
    EXPECT_EQ(manager.m_nHeight, 32u);
    EXPECT_EQ(manager.m_pNode, preset->GetNode());
    EXPECT_TRUE(manager.m_bEmptyTexts);
    EXPECT_EQ(manager.m_fScale, 1.0f);
    EXPECT_TRUE(manager.m_bAllChannels);
    EXPECT_EQ(manager.m_eView, eCH_PremultipliedRGBA);
    EXPECT_TRUE(manager.m_bFlag);
}

class PresetListTest : public PresetTest
{
protected:
    // Each release() leaves the project's list with the only pointer to the preset. "Studio" and
    // "studio" differ in case across two presets, which the search and tag list tests depend on.
    PresetListTest()
    {
        m_Project.m_vecPresets.push_back(Loaded("Key.xml", "<tag>Studio</tag><tag>soft</tag>")
                                             .release());
        m_Project.m_vecPresets.push_back(Loaded("Rim.xml", "<tag>rim</tag><tag>Hard</tag>")
                                             .release());
        m_Project.m_vecPresets.push_back(Loaded("Fill.xml", "<tag>studio</tag><tag>fill</tag>")
                                             .release());
    }

    CTestProject m_Test;
    // Must be declared after m_Test, from which it is initialised.
    RUZOrAvaruziVazoridu& m_Project = m_Test.m_Project;
};

TEST_F(PresetListTest, LocateAndTags)
{
    EXPECT_EQ(m_Project.LocatePreset("Rim"), m_Project.m_vecPresets[1]);
    // Keys are compared with regard to case, unlike the tags in a search.
    EXPECT_EQ(m_Project.LocatePreset("rim"), nullptr);
    EXPECT_EQ(m_Project.GetPresetTags("Fill"), (std::vector<std::string>{"studio", "fill"}));
    EXPECT_TRUE(m_Project.GetPresetTags("None").empty());
}

// Words are separated by blanks and matched against whole tags without regard to case, with * and
// ? as wildcards. Results come word by word, then in list order, and a preset appears once. For
// "fill studio" the first word finds Fill; the second finds Key and Fill, but Fill is already
// listed, giving Fill, Key.
TEST_F(PresetListTest, SearchByWildcardTags)
{
    using Keys = std::vector<std::string>;
    EXPECT_EQ(m_Project.SearchForPresetsWithTag("All"), (Keys{"Key", "Rim", "Fill"}));
    // "All" takes over wherever it stands among the words: the result is in list order, not with
    // Rim first.
    EXPECT_EQ(m_Project.SearchForPresetsWithTag("rim All"), (Keys{"Key", "Rim", "Fill"}));
    EXPECT_EQ(m_Project.SearchForPresetsWithTag("all"), Keys{}) << "only \"All\" is every preset";
    EXPECT_EQ(m_Project.SearchForPresetsWithTag("ST*"), (Keys{"Key", "Fill"}));
    // The double blank adds no empty word, and ? stands for one letter, so "fi?l" finds "fill".
    EXPECT_EQ(m_Project.SearchForPresetsWithTag("hard  fi?l"), (Keys{"Rim", "Fill"}));
    EXPECT_EQ(m_Project.SearchForPresetsWithTag("fill studio"), (Keys{"Fill", "Key"}));
    EXPECT_EQ(m_Project.SearchForPresetsWithTag("stud"), Keys{}) << "whole-tag match";
    EXPECT_EQ(m_Project.SearchForPresetsWithTag("*i*o"), (Keys{"Key", "Fill"}));
    EXPECT_EQ(m_Project.SearchForPresetsWithTag(""), Keys{});
}

TEST_F(PresetListTest, UniqueTagListIsSortedWithoutRegardToCase)
{
    // Tags that differ only in case are distinct entries; a tag "all" stands beside "All".
    m_Project.m_vecPresets.push_back(Loaded("Misc.xml", "<tag>all</tag><tag>rim</tag>").release());
    // "rim" belongs to two presets but is listed once.
    EXPECT_EQ(m_Project.GetUniquePresetsTagList(),
              (std::vector<std::string>{"All", "all", "fill", "Hard", "rim", "soft", "Studio",
                                        "studio"}));
    m_Project.DeletePresets();
    EXPECT_TRUE(m_Project.m_vecPresets.empty());
    // "All" is added by the list itself, so it remains when there are no presets.
    EXPECT_EQ(m_Project.GetUniquePresetsTagList(), std::vector<std::string>{"All"});
}

} // namespace
