/*
 * Drives a CLightCore through its public calls and checks what is left in the light list, the undo
 * history, the modified flag and the saved text. Many tests create lights through the core and
 * then compare node ids in list order, so a lost or misplaced light shows up as a wrong sequence.
 * Project texts are written by one core and read back by another. The second fixture replaces the
 * current colour configuration, which is global to the process, and puts the earlier one back
 * afterwards.
 */
#include "CoreFakes.h"

#include "scene/lightnode/CLNSuperLight.h"
#include "scene/lightnode/CLightNodeBaseUndoEntryDataBlock.h"

#include <OpenColorIO/OpenColorIO.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace OCIO = OCIO_NAMESPACE;

namespace {

class LightCoreTest : public ::testing::Test
{
protected:
    std::vector<uint32_t> Ids()
    {
        std::vector<uint32_t> ids;
        for (const CLightNodeBase* node : m_Core.GetProjectSettings().GetLightNodes())
            ids.push_back(node->m_nNodeId);
        return ids;
    }

    CTestCore m_Test;
    // Refers into m_Test and has to be declared after it: members are initialised in declaration
    // order, and the reference would otherwise be bound through an object not yet built.
    CLightCore& m_Core = m_Test.m_Core;
    CFakeRefreshTimer m_Timer;
};

TEST_F(LightCoreTest, StartsEmptyAndUnmodified)
{
    EXPECT_EQ(m_Core.GetUndoHistory(), nullptr);
    EXPECT_EQ(m_Core.GetCurrentUndoNode(), nullptr);
    EXPECT_FALSE(m_Core.IsProjectModified());
    // A boolean goes in and a count comes out: two requests give 1 and 2, and a release takes back
    // one request, not the whole state.
    EXPECT_EQ(m_Core.SetForceRenderState(true), 1) << "the count starts at 0";
    EXPECT_EQ(m_Core.SetForceRenderState(true), 2);
    EXPECT_EQ(m_Core.SetForceRenderState(false), 1);
}

TEST_F(LightCoreTest, TitleTexts)
{
    std::string text;
    m_Core.GetBasicAppTitleText(text, false);
    EXPECT_EQ(text, "Lumerin5 5.0");
    m_Core.GetApplicationName(text);
    EXPECT_EQ(text, "Lumerin5 5.0 build 12");
}

TEST_F(LightCoreTest, CreateNodeOfEveryListedType)
{
    for (eLightNodeTypes type :
         {eLNT_Ellipse, eLNT_Rectangle, eLNT_Hexagon, eLNT_Photo, eLNT_SunShade, eLNT_SuperLight}) {
        CLightNodeBase* node = m_Core.CreateNode(type, m_Timer);
        ASSERT_NE(node, nullptr) << type;
        EXPECT_EQ(m_Core.GetLightIndexInList(node), static_cast<int>(Ids().size()) - 1);
        EXPECT_EQ(m_Core.GetCurrentUndoNode()->m_eType, UT_NODE_CREATED);
        EXPECT_TRUE(m_Core.GetCurrentUndoNode()->m_bFinalised);
    }
}

// The refused call still uses up an id: if the first light has id n, the unlisted type takes n + 1
// and the next light gets n + 2. Ids can therefore have gaps and must not be treated as list
// positions.
TEST_F(LightCoreTest, CreateNodeOfUnlistedTypeLosesAnId)
{
    const uint32_t before = m_Core.CreateNode(eLNT_SuperLight, m_Timer)->m_nNodeId;
    EXPECT_EQ(m_Core.CreateNode(static_cast<eLightNodeTypes>(3), m_Timer), nullptr);
    EXPECT_EQ(m_Core.CreateNode(eLNT_SuperLight, m_Timer)->m_nNodeId, before + 2);
    EXPECT_EQ(Ids().size(), 2u);
}

// The clone goes directly behind its source and not to the end: first, last becomes first, clone,
// last. Its id is still the newest one, so ids do not rise along the list.
TEST_F(LightCoreTest, CloneCopiesSourceBehindItWithNewId)
{
    CLightNodeBase* first = m_Core.CreateNode(eLNT_SuperLight, m_Timer);
    CLightNodeBase* last = m_Core.CreateNode(eLNT_SuperLight, m_Timer);
    first->UpdateName(L"Key");
    first->UpdatePosition(2.0f, 1.0f);
    CLightNodeBase* clone = m_Core.CloneNode(*first, m_Timer, L"");
    ASSERT_NE(clone, nullptr);
    EXPECT_EQ(Ids(), (std::vector<uint32_t>{first->m_nNodeId, clone->m_nNodeId, last->m_nNodeId}));
    EXPECT_GT(clone->m_nNodeId, last->m_nNodeId);
    EXPECT_EQ(std::wstring(clone->GetName()), L"Key");
    EXPECT_FLOAT_EQ(clone->GetLongitude(), 2.0f);
    EXPECT_EQ(m_Core.GetCurrentUndoNode()->m_eType, UT_NODE_CREATED);
}

struct CCloneNameCase
{
    const char* m_szName;
    std::wstring m_strGiven;
    std::wstring m_strExpected;
};

void PrintTo(const CCloneNameCase& test, std::ostream* out)
{
    *out << test.m_szName;
}

class CloneNameTest : public LightCoreTest, public ::testing::WithParamInterface<CCloneNameCase>
{
};

// Both ends of the range are tested: 1 and 30 characters are taken, 0 and 31 are not. A name
// outside the range neither fails the clone nor is cut short; the clone keeps the name of its
// source.
TEST_P(CloneNameTest, NameTakenOnlyWithOneToThirtyCharacters)
{
    CLightNodeBase* source = m_Core.CreateNode(eLNT_SuperLight, m_Timer);
    source->UpdateName(L"Source");
    CLightNodeBase* clone = m_Core.CloneNode(*source, m_Timer, GetParam().m_strGiven);
    ASSERT_NE(clone, nullptr);
    EXPECT_EQ(std::wstring(clone->GetName()), GetParam().m_strExpected);
}

INSTANTIATE_TEST_SUITE_P(
    Names, CloneNameTest,
    ::testing::Values(CCloneNameCase{"Empty", L"", L"Source"},
                      CCloneNameCase{"OneCharacter", L"K", L"K"},
                      CCloneNameCase{"ThirtyCharacters", std::wstring(30, L'x'),
                                     std::wstring(30, L'x')},
                      CCloneNameCase{"ThirtyOneCharacters", std::wstring(31, L'x'), L"Source"}),
    [](const auto& info) { return std::string(info.param.m_szName); });

TEST_F(LightCoreTest, CloneOfOtherTypeIsRefused)
{
    m_Core.CreateNode(eLNT_SuperLight, m_Timer);
    CTestLightNode ellipse(m_Test.m_Notifier, m_Test.m_Controller);
    CLightNodeBaseUndoEntryDataBlock state;
    state.m_eNodeType = eLNT_Ellipse;
    ellipse.CopyFromUndoBuffer(state, false);
    ASSERT_EQ(ellipse.GetNodeType(), eLNT_Ellipse);
    // Kept to compare by address: a refused clone must not add an undo step, so the current entry
    // has to be the very same object afterwards.
    const CUndoEntry* current = m_Core.GetCurrentUndoNode();
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(m_Core.CloneNode(ellipse, m_Timer, L"Copy"), nullptr);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(),
              "Trying to clone a node we know nothing about!\n");
    EXPECT_EQ(Ids().size(), 1u);
    EXPECT_EQ(m_Core.GetCurrentUndoNode(), current);
}

// Deleting moves the same object, compared here by pointer, to the other list and does not destroy
// it, so an undo of the step can bring it back.
TEST_F(LightCoreTest, DeleteMovesNodeToDeletedListWithUndoStep)
{
    CLightNodeBase* node = m_Core.CreateNode(eLNT_SuperLight, m_Timer);
    m_Core.DeleteNode(*node, m_Timer);
    EXPECT_TRUE(Ids().empty());
    EXPECT_EQ(m_Core.GetProjectSettings().GetDeletedNodes(),
              (std::vector<CLightNodeBase*>{node}));
    EXPECT_EQ(m_Core.GetCurrentUndoNode()->m_eType, UT_NODE_DELETED);
    EXPECT_TRUE(m_Core.GetCurrentUndoNode()->m_bFinalised);
}

TEST_F(LightCoreTest, LookupsAndSwap)
{
    CLightNodeBase* a = m_Core.CreateNode(eLNT_SuperLight, m_Timer);
    CLightNodeBase* b = m_Core.CreateNode(eLNT_SuperLight, m_Timer);
    EXPECT_EQ(m_Core.LocateNodeFromID(b->m_nNodeId), b);
    EXPECT_EQ(m_Core.LocateNodeFromID(b->m_nNodeId + 100), nullptr);
    EXPECT_EQ(m_Core.GetLightIndexInList(b), 1);
    EXPECT_EQ(m_Core.GetLightIndexInList(nullptr), 0) << "absent nodes answer the first place";
    EXPECT_TRUE(m_Core.SwapLightNodeItemsOrder(0, 1));
    EXPECT_EQ(Ids(), (std::vector<uint32_t>{b->m_nNodeId, a->m_nNodeId}));
    // With two lights the valid indices are 0 and 1, so 2 is one past the end. A refused swap
    // leaves the order as it was.
    EXPECT_FALSE(m_Core.SwapLightNodeItemsOrder(0, 2));
    EXPECT_FALSE(m_Core.SwapLightNodeItemsOrder(-1, 0));
    EXPECT_EQ(Ids(), (std::vector<uint32_t>{b->m_nNodeId, a->m_nNodeId}));
}

TEST_F(LightCoreTest, SaveAndLoadRoundTripAndClearModified)
{
    CLightNodeBase* key = m_Core.CreateNode(eLNT_SuperLight, m_Timer);
    // The name holds the tags that end and begin a node record, so a reader that cut the text at
    // the first closing node tag would lose part of this light. The swap further down makes list
    // order differ from id order, which the file has to preserve.
    key->UpdateName(L"Key</node><node>");
    CLightNodeBase* fill = m_Core.CreateNode(eLNT_SuperLight, m_Timer);
    fill->UpdateName(L"Fill");
    m_Core.SwapLightNodeItemsOrder(0, 1);
    EXPECT_TRUE(m_Core.IsProjectModified());

    char* text = nullptr;
    unsigned size = 7;
    EXPECT_FALSE(m_Core.SaveProject(nullptr, size));
    ASSERT_TRUE(m_Core.SaveProject(&text, size));
    // The buffer belongs to the caller and is released with delete[], which the array form of
    // unique_ptr does.
    std::unique_ptr<char[]> owned(text);
    EXPECT_FALSE(m_Core.IsProjectModified());
    EXPECT_EQ(size, std::strlen(text) + 1);
    const std::string document(text);
    EXPECT_EQ(document.rfind("<?xml version=\"1.0\"?>\n<ZARIMProject>\n", 0), 0u);
    EXPECT_EQ(document.substr(document.size() - 16), "</ZARIMProject>\n");

    CTestCore other;
    // Set beforehand so that the cleared flag after loading is the work of LoadProject and not the
    // starting state.
    other.m_Core.SetProjectModified(true);
    CFakeGuiLoadProject load;
    EXPECT_EQ(other.m_Core.LoadProject(text, load, "/projects"), 0);
    EXPECT_FALSE(other.m_Core.IsProjectModified());
    std::vector<uint32_t> ids;
    for (const CLightNodeBase* node : other.m_Core.GetProjectSettings().GetLightNodes())
        ids.push_back(node->m_nNodeId);
    EXPECT_EQ(ids, Ids());
    EXPECT_EQ(std::wstring(other.m_Core.GetProjectSettings().GetLightNodes().at(1)->GetName()),
              L"Key</node><node>");
    char* again = nullptr;
    ASSERT_TRUE(other.m_Core.SaveProject(&again, size));
    std::unique_ptr<char[]> ownedAgain(again);
    // Saving what was loaded has to give the identical text, which also catches fields that are
    // dropped or altered on the way and that the checks above do not look at.
    EXPECT_EQ(std::string(again), document);
}

// A name is either stored so that it reads back whole or refused, never saved into a project
// that loses the light when reopened.
TEST_F(LightCoreTest, NamesReadBackWholeOrAreNotSaved)
{
    // What makes a name unstorable is the complete closing nodename tag in exactly that case.
    // Without its last character the name can be stored: the real closing tag follows it in the
    // file, and the first complete match is still the real one. Tags of other elements, capitals
    // and line breaks come back unchanged.
    const struct
    {
        const wchar_t* name;
        bool storable;
    } cases[] = {
        {L"Sky</node>x</nodename>y", false},
        {L"</nodename>", false},
        {L"a</nodename>", false},
        {L"Sky</node>x", true},
        {L"x</ZARIMProject><node>", true},
        {L"<nodename>x", true},
        {L"a</nodename", true},
        {L"</NODENAME>", true},
        {L"</soloing></lighton>", true},
        {L"two\nlines", true},
        {L"\u00dcber \u5149", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.name, c.name + std::wcslen(c.name)));
        CTestCore core;
        CFakeRefreshTimer timer;
        core.m_Core.CreateNode(eLNT_SuperLight, timer)->UpdateName(c.name);
        // A second light follows so that a name that breaks out of its own record would also show
        // in the light after it.
        core.m_Core.CreateNode(eLNT_SuperLight, timer)->UpdateName(L"Fill");
        EXPECT_EQ(CLightNodeBase::IsStorableName(c.name), c.storable);
        char* text = nullptr;
        unsigned size = 0;
        ASSERT_EQ(core.m_Core.SaveProject(&text, size), c.storable);
        if (!c.storable) {
            EXPECT_EQ(text, nullptr);
            continue;
        }
        std::unique_ptr<char[]> owned(text);
        CTestCore other;
        CFakeGuiLoadProject load;
        ASSERT_EQ(other.m_Core.LoadProject(text, load, "/projects"), 0);
        EXPECT_TRUE(load.m_vecErrors.empty());
        const auto& nodes = other.m_Core.GetProjectSettings().GetLightNodes();
        ASSERT_EQ(nodes.size(), 2u);
        EXPECT_EQ(std::wstring(nodes.at(0)->GetName()), c.name);
        EXPECT_EQ(std::wstring(nodes.at(1)->GetName()), L"Fill");
    }
}

TEST_F(LightCoreTest, FailedLoadKeepsModifiedFlag)
{
    m_Core.SetProjectModified(true);
    CFakeGuiLoadProject load;
    EXPECT_EQ(m_Core.LoadProject("<magic>Bad</magic>", load, "/projects"), -1);
    EXPECT_EQ(m_Core.LoadProject(nullptr, load, "/projects"), -1);
    EXPECT_TRUE(m_Core.IsProjectModified());
}

TEST_F(LightCoreTest, StartupNeedsTextureSystem)
{
    // The texture system is reached through static calls and not through one core, so the test
    // shuts it down first to start from a known state, and again at the end to leave none running
    // for later tests.
    CLightCore::ShutdownTextureSystem();
    EXPECT_FALSE(m_Core.Startup());
    CLightCore::InitialiseTextureSystem();
    EXPECT_TRUE(m_Core.Startup());
    CLightCore::ShutdownTextureSystem();
}

// The colour configuration: from a file, from the environment, and a bad file.
class ColourConfigTest : public ::testing::Test
{
protected:
    // Answers the core's question for the configuration with a path and a source number set by the
    // test. With the default of 2 the path is used; with 4 the core takes the OCIO environment
    // variable instead.
    class CConfigController : public CFakeProjectDataController
    {
    public:
        int QueryOCIOConfig(std::string& path) const override
        {
            path = m_strPath;
            return m_nSource;
        }
        std::string m_strPath;
        int m_nSource = 2;
    };

    ColourConfigTest() : m_ApplicationData(m_Controller), m_Core(m_ApplicationData, m_Notifier, m_Controller)
    {
        // OpenColorIO keeps the current configuration for the whole process, so it is remembered
        // here and restored in the destructor.
        m_PreviousConfig = OCIO::GetCurrentConfig();
    }

    ~ColourConfigTest() override
    {
        OCIO::SetCurrentConfig(m_PreviousConfig);
        unsetenv("OCIO");
    }

    // A configuration file whose one colour space has the given name.
    std::string WriteConfig(const std::string& file, const std::string& space)
    {
        const std::string path = ::testing::TempDir() + file;
        // The space name fills the roles, the view and the colour space list, so that the
        // references agree and the file can be loaded. The stream is a temporary: its destruction
        // at the end of the statement flushes and closes the file before the path is returned.
        std::ofstream(path) << "ocio_profile_version: 2\n"
                               "roles:\n"
                               "  default: "
                            << space << "\n  scene_linear: " << space
                            << "\n"
                               "file_rules:\n"
                               "  - !<Rule> {name: Default, colorspace: default}\n"
                               "displays:\n"
                               "  sRGB:\n"
                               "    - !<View> {name: Raw, colorspace: "
                            << space
                            << "}\n"
                               "colorspaces:\n"
                               "  - !<ColorSpace>\n"
                               "    name: "
                            << space << "\n";
        return path;
    }

    static bool CurrentHas(const char* space)
    {
        return OCIO::GetCurrentConfig()->getColorSpace(space) != nullptr;
    }

    // The notifier and the controller have to stay above the application data and the core, which
    // are constructed from them in declaration order.
    CFakeLightNotifier m_Notifier;
    CConfigController m_Controller;
    CFakeApplicationData m_ApplicationData;
    CLightCore m_Core;
    OCIO::ConstConfigRcPtr m_PreviousConfig;
};

TEST_F(ColourConfigTest, FromFile)
{
    m_Controller.m_strPath = WriteConfig("core_file.ocio", "file_space");
    m_Core.UpdateOCIOConfig();
    EXPECT_TRUE(CurrentHas("file_space"));
}

TEST_F(ColourConfigTest, FromEnvironmentWhenSourceIsFour)
{
    const std::string path = WriteConfig("core_env.ocio", "environment_space");
    setenv("OCIO", path.c_str(), 1);
    // This path does not lead to the expected colour space, so the test passes only if the core
    // reads the variable instead.
    m_Controller.m_strPath = "/nowhere/else.ocio";
    m_Controller.m_nSource = 4;
    m_Core.UpdateOCIOConfig();
    EXPECT_TRUE(CurrentHas("environment_space"));
}

TEST_F(ColourConfigTest, BadFileKeepsConfigurationAndLogsOneLine)
{
    m_Controller.m_strPath = WriteConfig("core_good.ocio", "kept_space");
    // Loads a usable configuration first, since keeping it can be seen only when there is
    // something particular to keep.
    m_Core.UpdateOCIOConfig();
    const std::string bad = ::testing::TempDir() + "core_bad.ocio";
    std::ofstream(bad) << "this is: [not a configuration\n";
    for (const std::string& path : {bad, std::string("/no/such/config.ocio")}) {
        m_Controller.m_strPath = path;
        ::testing::internal::CaptureStderr();
        m_Core.UpdateOCIOConfig();
        const std::string printed = ::testing::internal::GetCapturedStderr();
        // The first check pins the message to the start of the output; the second searches from
        // position 1 and would find a repeated report.
        EXPECT_EQ(printed.rfind("OpenColorIO Error: ", 0), 0u) << printed;
        EXPECT_EQ(printed.find("OpenColorIO Error: ", 1), std::string::npos) << printed;
        EXPECT_EQ(printed.back(), '\n');
        EXPECT_TRUE(CurrentHas("kept_space")) << path;
    }
}

} // namespace
