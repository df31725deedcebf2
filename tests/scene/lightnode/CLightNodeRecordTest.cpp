/*
 * Checks the text record of a light node in both directions: what the writer emits, what the
 * reader accepts at versions 20, 24, 25 and 26, and what it refuses. The tests start from lists of
 * named elements, drop or swap single entries, join the rest into text and hand that to the loader
 * with a version number. The loader advances a caller's cursor, so two records in one text can be
 * read one after the other. Optional elements that are absent must fall back to defaults, while
 * absent mandatory ones and bad values must fail the load.
 */
#include "LightNodeFakes.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace {

using Record = std::vector<std::pair<std::string, std::string>>;

// The trailing newline is part of the layout; the nested blocks below are built from these lines
// too, so changing it alters every record in the tests.
std::string Element(const std::string& key, const std::string& value)
{
    return "<" + key + ">" + value + "</" + key + ">\n";
}

// The block carries no name of its own. Two of them in a row can be told apart by position alone,
// which is why element order matters in the records below.
std::string V3Block(const char* x, const char* y, const char* z)
{
    return "<V3f>" + Element("ix0", x) + Element("ix1", y) + Element("ix2", z) + "</V3f>\n";
}

// The record as the current writer lays it out, with hand-picked values.
Record CurrentRecord()
{
    // A vector of pairs keeps the file order, which a map would lose. The first string of a pair
    // is just a handle for Build and is not written: "centeroffset" and "lightpaintpos" appear
    // nowhere in the text, since their elements open with V2f and V3f. Values differ from the
    // defaults wherever a test must prove that they were read, for example lighton false and
    // lightpickable 0. The rotation list opens with its own tag but closes with a plain list tag,
    // as the writer test also expects.
    return {
        {"nodeid", Element("nodeid", "12")},
        {"longitide", Element("longitide", "1.00000000")},
        {"latitude", Element("latitude", "2.00000000")},
        {"scalex", Element("scalex", "0.30000000")},
        {"scaley", Element("scaley", "0.40000000")},
        {"centeroffset", "<V2f>" + Element("ix0", "0.10000000") + Element("ix1", "0.20000000") +
                             "</V2f>\n"},
        {"rotationlist", "<rotationlist>\n" + Element("count", "2") + "<pair>\n" +
                             Element("a", "1") + Element("b", "0.50000000") + "</pair>\n" +
                             "<pair>\n" + Element("a", "0") + Element("b", "0.25000000") +
                             "</pair>\n</list>\n"},
        {"nodetype", Element("nodetype", "6")},
        {"blendmode", Element("blendmode", "4")},
        {"nodename", Element("nodename", "Key light")},
        {"soloing", Element("soloing", "true")},
        {"lighton", Element("lighton", "false")},
        {"lightpickable", Element("lightpickable", "0")},
        {"locked", Element("locked", "1")},
        {"lightpaintpos", V3Block("1.00000000", "2.00000000", "3.00000000")},
        {"lightpaintcamerapos", V3Block("4.00000000", "5.00000000", "6.00000000")},
        {"dolly", Element("dolly", "2.00000000")},
        {"dascaler", Element("dascaler", "3.00000000")},
        {"lastusedlightpaintmode", Element("lastusedlightpaintmode", "2")},
        {"maintainreflectionsize", Element("maintainreflectionsize", "true")},
        {"rotationspace", Element("rotationspace", "2")},
        {"advancedrotations", Element("advancedrotations", "true")},
        {"basiceulerzrotation", Element("basiceulerzrotation", "0.70000000")},
    };
}

// A record of version 24, as the built-in presets carry it.
Record PresetRecord()
{
    // Against the current layout this one has a single rotation angle in place of the list, a
    // worldpos block in place of the two light paint positions, and no nodeid or dolly. The flags
    // are all written as 0 or 1. OldRecord addresses entries by index, so inserting or moving one
    // here shifts what it edits.
    return {
        {"longitide", Element("longitide", "1.00000000")},
        {"latitude", Element("latitude", "2.00000000")},
        {"scalex", Element("scalex", "0.30000000")},
        {"scaley", Element("scaley", "0.40000000")},
        {"rotation", Element("rotation", "0.50000000")},
        {"nodetype", Element("nodetype", "6")},
        {"blendmode", Element("blendmode", "0")},
        {"nodename", Element("nodename", "Preset")},
        {"soloing", Element("soloing", "0")},
        {"lighton", Element("lighton", "1")},
        {"lightpickable", Element("lightpickable", "1")},
        {"locked", Element("locked", "0")},
        {"worldpos", V3Block("9.00000000", "9.00000000", "9.00000000")},
    };
}

// A record of version 20: one render-enabled flag in place of solo and light on.
Record OldRecord()
{
    Record record = PresetRecord();
    // Index 8 is soloing and index 9 is lighton. The first is overwritten and the second erased,
    // which leaves 12 of the 13 entries with the single flag sitting where the pair was.
    record[8] = {"renderenablednode", Element("renderenablednode", "1")};
    record.erase(record.begin() + 9);
    return record;
}

// Joins the elements in record order. A key in omit wins over the same key in replace. A
// replacement is the whole element text, so it may rename the tag or expand into several elements,
// as the version 25 cases do with worldpos. A key that matches no entry is ignored silently, so a
// misspelt one leaves the record unchanged.
std::string Build(const Record& record, const std::set<std::string>& omit = {},
                  const std::map<std::string, std::string>& replace = {})
{
    std::string text;
    for (const auto& [key, element] : record) {
        if (omit.count(key))
            continue;
        const auto replaced = replace.find(key);
        text += replaced == replace.end() ? element : replaced->second;
    }
    return text;
}

class LightNodeRecordTest : public ::testing::Test
{
protected:
    LightNodeRecordTest()
        : m_Node(m_Notifier, m_Controller)
    {
        // The value 750 is far from the 1.0 that a default-initialised node writes for dascaler. A
        // load without that key can therefore be seen to take the project's default and not the
        // value the node held before.
        m_Project.m_fDefaultDAScaler = 750.0f;
        m_Node.InitialiseFromDefaultParameters();
    }

    // The cursor is local, so the place where reading stopped is lost. Tests that read on into a
    // second record keep a cursor of their own.
    bool Load(const std::string& text, int version)
    {
        const char* cursor = text.c_str();
        return m_Node.LoadProjectFromStream(&cursor, version, "/projects");
    }

    // Members are constructed in declaration order, and the node's constructor takes the notifier
    // and the controller, so both must stay above it.
    CFakeProjectSettings m_Project;
    CFakeLightNotifier m_Notifier;
    CFakeGlobalDataController m_Controller;
    CTestLightNode m_Node;
};

TEST_F(LightNodeRecordTest, TheWriterLaysOutTheCurrentForm)
{
    std::string text;
    ASSERT_TRUE(m_Node.SaveProjectToStream(text));
    // The two angles are the float values of pi and half pi printed with eight decimals, and the
    // unset id is printed as -1 although the member compares equal to 0xFFFFFFFF elsewhere.
    const char* expectedStart = "<nodeid>-1</nodeid>\n"
                                "<longitide>3.14159274</longitide>\n"
                                "<latitude>1.57079637</latitude>\n"
                                "<scalex>0.20000000</scalex>\n"
                                "<scaley>0.20000000</scaley>\n"
                                "<V2f><ix0>0.00000000</ix0>\n";
    // Searching backwards from position 0 can match only at the very start, so this is a prefix
    // test that does not scan the rest of the text.
    EXPECT_EQ(text.rfind(expectedStart, 0), 0u) << text;
    const char* keys[] = {"<rotationlist>\n<count>0</count>\n</list>\n",
                          "<nodetype>6</nodetype>",
                          "<blendmode>0</blendmode>",
                          "<nodename>Light</nodename>",
                          "<soloing>false</soloing>",
                          "<lighton>true</lighton>",
                          "<lightpickable>1</lightpickable>",
                          "<locked>0</locked>",
                          "<V3f>",
                          "<V3f>",
                          "<dolly>1.00000000</dolly>",
                          "<dascaler>1.00000000</dascaler>",
                          "<lastusedlightpaintmode>65535</lastusedlightpaintmode>",
                          "<maintainreflectionsize>false</maintainreflectionsize>",
                          "<rotationspace>0</rotationspace>",
                          "<advancedrotations>false</advancedrotations>",
                          "<basiceulerzrotation>0.00000000</basiceulerzrotation>\n"};
    size_t at = 0;
    for (const char* key : keys) {
        const size_t found = text.find(key, at);
        ASSERT_NE(found, std::string::npos) << key << " in order";
        // Moving one past the match enforces the order and also makes the second V3f entry find
        // the second block; searching again from the same position would find the first block
        // twice.
        at = found + 1;
    }
    // The closing tag with its newline is 23 characters long, so the sum equals the text size only
    // if nothing follows the last element.
    EXPECT_EQ(text.size(), text.rfind("</basiceulerzrotation>\n") + 23);
}

// Goes from hand-written text to a node, to written text, to a second node. The getters are
// checked on the second node, so a value lost by either the reader or the writer shows up here.
TEST_F(LightNodeRecordTest, CurrentRecordRoundTrips)
{
    ASSERT_TRUE(Load(Build(CurrentRecord()), 26));
    std::string written;
    ASSERT_TRUE(m_Node.SaveProjectToStream(written));

    CFakeLightNotifier notifier;
    CTestLightNode copy(notifier, m_Controller);
    copy.InitialiseFromDefaultParameters();
    const char* cursor = written.c_str();
    ASSERT_TRUE(copy.LoadProjectFromStream(&cursor, 26, ""));

    EXPECT_EQ(copy.m_nNodeId, 12u);
    EXPECT_EQ(copy.GetLongitude(), 1.0f);
    EXPECT_EQ(copy.GetLatitude(), 2.0f);
    EXPECT_EQ(copy.GetScaleX(), 0.3f);
    EXPECT_EQ(copy.GetScaleY(), 0.4f);
    EXPECT_EQ(copy.GetCenterOffset(), Imath::V2f(0.1f, 0.2f));
    // In a pair, a is the axis and b the angle: 1 maps to eRot_Y and 0 to eRot_X. The order of the
    // pairs is kept, which matters because the steps are applied in sequence.
    const RotationList expected{{eRot_Y, 0.5f}, {eRot_X, 0.25f}};
    EXPECT_EQ(copy.GetRotationList(), expected);
    EXPECT_EQ(copy.GetNodeType(), eLNT_SuperLight);
    EXPECT_EQ(copy.GetBlendMode(), 4u);
    EXPECT_EQ(std::wstring(copy.GetName()), L"Key light");
    EXPECT_TRUE(copy.IsSolo());
    EXPECT_FALSE(copy.IsLightOn());
    EXPECT_FALSE(copy.m_bPickable);
    EXPECT_TRUE(copy.m_bLocked);
    EXPECT_EQ(copy.GetLightPaintPos(), Imath::V3f(1, 2, 3));
    EXPECT_EQ(copy.GetLightPaintCameraPos(), Imath::V3f(4, 5, 6));
    EXPECT_EQ(copy.GetDolly(), 2.0f);
    EXPECT_EQ(copy.GetDAScaler(), 3.0f);
    EXPECT_EQ(copy.GetLastUsedLightPaintMode(), eLPM_Rim);
    EXPECT_TRUE(copy.GetMaintainReflectionSize());
    EXPECT_EQ(copy.GetRotationSpace(), eRS_HLock);
    EXPECT_TRUE(copy.GetUseAdvancedRotations());
    EXPECT_EQ(copy.GetEulerZRotation(), 0.7f);
    // The matrix has no element in the record, so each node has to derive it from the loaded
    // values; the comparison allows a small tolerance.
    EXPECT_TRUE(MatrixCompare(copy.GetRotationAdjustmentMatrix(),
                              m_Node.GetRotationAdjustmentMatrix()));

    std::string again;
    copy.SaveProjectToStream(again);
    // Comparing the whole text also covers any written field that has no getter check above.
    EXPECT_EQ(again, written);
}

// Loading replaces the position, name and rotations the node got from its defaults, yet none of
// that may count as a pending change. The loaded state is the baseline that later edits are
// compared with.
TEST_F(LightNodeRecordTest, AFreshlyLoadedNodeReportsNoAreaLightChange)
{
    ASSERT_TRUE(Load(Build(CurrentRecord()), 26));
    EXPECT_FALSE(m_Node.UpdateTransformsForAreaLightChange());
    EXPECT_FALSE(m_Node.UpdateNameForAreaLightChange());
    EXPECT_FALSE(m_Node.AreMatricesDirty());
    EXPECT_FALSE(m_Node.IsRotationDirty());
}

// One record text with its version and expected outcome. An empty check is allowed and is used
// where the load must fail; calling an empty std::function would throw, so the loop tests it
// first.
struct CVersionCase
{
    const char* name;
    std::string text;
    int version;
    bool loads;
    std::function<void(const CTestLightNode&)> check;
};

// Each case pins down which keys a version demands, which it ignores and what takes the place of
// an absent one. The nodeid put in front of the version 24 preset shows the ignoring: 5 is present
// in the text, but the id stays unset.
TEST_F(LightNodeRecordTest, VersionGates)
{
    const Imath::V3f zero(0, 0, 0);
    const CVersionCase cases[] = {
        {"preset of version 24", Element("nodeid", "5") + Build(PresetRecord()), 24, true,
         [&](const CTestLightNode& n) {
             EXPECT_EQ(n.m_nNodeId, 0xFFFFFFFFu) << "ids are read from version 25";
             // The single rotation element of this version ends up as the basic Z angle, and the
             // rotation list stays empty.
             EXPECT_EQ(n.GetEulerZRotation(), 0.5f);
             EXPECT_TRUE(n.GetRotationList().empty());
             EXPECT_FALSE(n.GetUseAdvancedRotations());
             EXPECT_EQ(n.GetCenterOffset(), Imath::V2f(0, 0));
             // The worldpos block in this record holds 9, 9, 9, so zeros show that it is not
             // mistaken for a light paint position.
             EXPECT_EQ(n.GetLightPaintPos(), zero);
             EXPECT_EQ(n.GetLightPaintCameraPos(), zero);
             EXPECT_EQ(n.GetDolly(), 1.0f);
             EXPECT_EQ(n.GetDAScaler(), 750.0f);
             EXPECT_EQ(n.GetLastUsedLightPaintMode(), eLPM_Never);
             EXPECT_FALSE(n.IsSolo()) << "0 reads as false";
             EXPECT_TRUE(n.IsLightOn()) << "1 reads as true";
         }},
        {"version 24 without rotation", Build(PresetRecord(), {"rotation"}), 24, false, {}},
        {"version 20 render-enabled", Build(OldRecord()), 20, true,
         [](const CTestLightNode& n) {
             EXPECT_TRUE(n.IsSolo());
             EXPECT_FALSE(n.IsLightOn()) << "the light-on flag keeps its value";
         }},
        {"version 20 with soloing only", Build(PresetRecord()), 20, false, {}},
        {"version 25 without the optional keys",
         Build(PresetRecord(), {}, {{"worldpos", V3Block("1", "2", "3") +
                                                     V3Block("4", "5", "6") +
                                                     Element("dolly", "3")}}),
         25, true,
         [](const CTestLightNode& n) {
             // The first unnamed block is the paint position and the second the camera position;
             // exchanging them in the reader would swap these two results.
             EXPECT_EQ(n.GetLightPaintPos(), Imath::V3f(1, 2, 3));
             EXPECT_EQ(n.GetLightPaintCameraPos(), Imath::V3f(4, 5, 6));
             EXPECT_EQ(n.GetDolly(), 3.0f);
             EXPECT_EQ(n.GetDAScaler(), 750.0f);
             EXPECT_EQ(n.GetLastUsedLightPaintMode(), eLPM_Never);
         }},
        {"version 25 without dolly", Build(PresetRecord(), {}, {{"worldpos",
                                                                  V3Block("1", "2", "3") +
                                                                      V3Block("4", "5", "6")}}),
         25, false, {}},
        {"version 26 with the mandatory keys only",
         Build(CurrentRecord(),
               {"centeroffset", "rotationlist", "dascaler", "lastusedlightpaintmode",
                "maintainreflectionsize", "rotationspace", "advancedrotations",
                "basiceulerzrotation"}),
         26, true,
         [](const CTestLightNode& n) {
             EXPECT_EQ(n.GetCenterOffset(), Imath::V2f(0, 0)) << "keeps the current value";
             EXPECT_TRUE(n.GetRotationList().empty());
             EXPECT_EQ(n.GetDAScaler(), 750.0f);
             EXPECT_EQ(n.GetLastUsedLightPaintMode(), eLPM_Never);
             EXPECT_FALSE(n.GetMaintainReflectionSize());
             EXPECT_EQ(n.GetRotationSpace(), eRS_Free);
             EXPECT_FALSE(n.GetUseAdvancedRotations());
             EXPECT_EQ(n.GetEulerZRotation(), 0.0f);
         }},
        {"version 26 with no id", Build(CurrentRecord(), {}, {{"nodeid", Element("nodeid",
                                                                                   "-1")}}),
         26, true, [](const CTestLightNode& n) { EXPECT_EQ(n.m_nNodeId, 0xFFFFFFFFu); }},
        {"version 26 without nodeid", Build(CurrentRecord(), {"nodeid"}), 26, true,
         [](const CTestLightNode& n) { EXPECT_EQ(n.m_nNodeId, 0xFFFFFFFFu); }},
        {"the key is longitide, not longitude",
         Build(CurrentRecord(), {}, {{"longitide", Element("longitude", "1.00000000")}}), 26,
         false, {}},
        {"a preset with longitude", Build(PresetRecord(), {}, {{"longitide",
                                                               Element("longitude", "1.0")}}),
         24, false, {}},
    };
    for (const auto& c : cases) {
        // A fresh node for each case keeps values from an earlier load, including a failed one,
        // out of the next result.
        CFakeLightNotifier notifier;
        CTestLightNode node(notifier, m_Controller);
        node.InitialiseFromDefaultParameters();
        // The default is on, so turning the light off first gives both flag cases meaning: the
        // preset's 1 must turn it on again, and version 20, which has no such flag, must leave it
        // off.
        node.SetToLightOn(false);
        const char* cursor = c.text.c_str();
        EXPECT_EQ(node.LoadProjectFromStream(&cursor, c.version, ""), c.loads) << c.name;
        if (c.loads && c.check) {
            SCOPED_TRACE(c.name);
            c.check(node);
        }
    }
}

// Each record has one bad element in an otherwise loadable text, so the refusal can be put down to
// that element. Several of these keys, such as rotationspace and dascaler, may be absent at
// version 26, but once present a bad value fails the load and does not fall back to the default.
TEST_F(LightNodeRecordTest, OutOfRangeValuesAreRefused)
{
    const std::pair<const char*, std::string> refused[] = {
        {"nodetype", Element("nodetype", "3")},
        {"nodetype", Element("nodetype", "7")},
        {"nodetype", Element("nodetype", "-1")},
        {"rotationspace", Element("rotationspace", "4")},
        {"lastusedlightpaintmode", Element("lastusedlightpaintmode", "9")},
        {"longitide", Element("longitide", "nan")},
        {"scalex", Element("scalex", "inf")},
        {"dolly", Element("dolly", "-inf")},
        {"dascaler", Element("dascaler", "nan")},
        {"basiceulerzrotation", Element("basiceulerzrotation", "nan")},
        {"lightpaintpos", V3Block("1", "nan", "3")},
        {"centeroffset", "<V2f>" + Element("ix0", "inf") + Element("ix1", "0") + "</V2f>\n"},
        {"rotationlist", "<rotationlist>\n" + Element("count", "1") + "<pair>\n" +
                             Element("a", "1") + Element("b", "nan") + "</pair>\n</list>\n"},
        {"soloing", Element("soloing", "yes")},
    };
    for (const auto& [key, element] : refused) {
        EXPECT_FALSE(Load(Build(CurrentRecord(), {}, {{key, element}}), 26)) << element;
    }
    // These are the neighbours of the refused types: 3 is a gap inside the range, and -1 and 7 lie
    // just outside it. The same node is reused after all the failed loads, so a refusal must not
    // prevent a later load.
    for (const char* type : {"0", "1", "2", "4", "5", "6"})
        EXPECT_TRUE(Load(Build(CurrentRecord(), {}, {{"nodetype", Element("nodetype", type)}}),
                         26))
            << type;
}

// An unknown axis is treated more mildly than a bad angle: the pair with kind 5 is skipped and the
// load succeeds. The count of 3 still includes that pair, so the reader has to consume it to reach
// the third one.
TEST_F(LightNodeRecordTest, RotationEntriesOfUnknownKindAreDropped)
{
    const std::string list = "<rotationlist>\n" + Element("count", "3") + "<pair>\n" +
                             Element("a", "2") + Element("b", "0.5") + "</pair>\n<pair>\n" +
                             Element("a", "5") + Element("b", "1.5") + "</pair>\n<pair>\n" +
                             Element("a", "0") + Element("b", "0.25") + "</pair>\n</list>\n";
    ASSERT_TRUE(Load(Build(CurrentRecord(), {}, {{"rotationlist", list}}), 26));
    const RotationList expected{{eRot_Z, 0.5f}, {eRot_X, 0.25f}};
    EXPECT_EQ(m_Node.GetRotationList(), expected);
    float x, y, z;
    m_Node.GetLastRotationSetForCalculations(x, y, z);
    // The result is ordered by axis and not by list position. Y has no entry in the list and so
    // reads as 0.
    EXPECT_EQ(Imath::V3f(x, y, z), Imath::V3f(0.25f, 0, 0.5f));
}

TEST_F(LightNodeRecordTest, AnOptionalKeyIsNeverTakenFromTheNextRecord)
{
    const std::set<std::string> optional = {"nodeid", "centeroffset", "rotationlist",
                                            "dascaler", "lastusedlightpaintmode",
                                            "maintainreflectionsize", "rotationspace",
                                            "advancedrotations", "basiceulerzrotation"};
    // The first record lacks all nine optional keys and the second has them all. A key search that
    // ran past the end of the first record would pick up id 12, two rotations and a scaler of 3
    // from the second.
    const std::string text = "<node>\n" + Build(CurrentRecord(), optional) + "</node>\n<node>\n" +
                             Build(CurrentRecord()) + "</node>\n";
    const char* cursor = text.c_str();
    ASSERT_TRUE(m_Node.LoadProjectFromStream(&cursor, 26, ""));
    EXPECT_EQ(m_Node.m_nNodeId, 0xFFFFFFFFu);
    EXPECT_TRUE(m_Node.GetRotationList().empty());
    EXPECT_EQ(m_Node.GetDAScaler(), 750.0f);
    EXPECT_EQ(m_Node.GetRotationSpace(), eRS_Free);
    EXPECT_EQ(m_Node.GetEulerZRotation(), 0.0f);

    CFakeLightNotifier notifier;
    CTestLightNode second(notifier, m_Controller);
    // Continues with the cursor the first load left behind, so this also checks that the first
    // load stopped before the second record's data.
    ASSERT_TRUE(second.LoadProjectFromStream(&cursor, 26, ""));
    EXPECT_EQ(second.m_nNodeId, 12u);
    EXPECT_EQ(second.GetDAScaler(), 3.0f);
    EXPECT_EQ(second.GetRotationList().size(), 2u);
}

// An overlong name does not fail the load: of 40 characters the first 31 are kept and the rest are
// dropped.
TEST_F(LightNodeRecordTest, LongNamesAreCutToTheBuffer)
{
    const std::string name(40, 'n');
    ASSERT_TRUE(Load(Build(CurrentRecord(), {}, {{"nodename", Element("nodename", name)}}), 26));
    EXPECT_EQ(std::wstring(m_Node.GetName()), std::wstring(31, L'n'));
}

} // namespace
