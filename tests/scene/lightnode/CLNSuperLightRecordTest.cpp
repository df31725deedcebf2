/*
 * Checks that a super light keeps its settings through a saved record, a copy and an undo state,
 * and that damaged records are refused. Most tests configure a light, save it as text, alter that
 * text with the helpers and load it into a new light. Lights are compared by their saved text for
 * the settings, by the dumped render graph for the wiring and by preview pixels for the result.
 * Fields assigned directly do not rebuild anything, so UpdateLightShaderConnections has to follow
 * them before graph or pixels are read.
 */
#include <Imath/ImathVec.h>

#include "LightNodeFakes.h"

#include "core/TaggedText.h"
#include "scene/lightnode/CLNSuperLight.h"
#include "scene/shading/CSharedTextureSystem.h"
#include "scene/lightnode/CSuperLightLNUndoEntry.h"
#include "scene/shading/CThreadState.h"

#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace {

class SuperLightRecordTest : public ::testing::Test
{
protected:
    // The texture system is up before the test body starts and goes down only after the body's
    // local lights are destroyed, so no light in these tests outlives it.
    void SetUp() override { CSharedTextureSystem::InitialiseTextureSystem(); }
    void TearDown() override { CSharedTextureSystem::ShutdownTextureSystem(); }

    std::unique_ptr<CLNSuperLight> Make(eLightNodeTypes type = eLNT_SuperLight)
    {
        return std::make_unique<CLNSuperLight>(type, m_Notifier, m_Controller);
    }

    // A light whose every group of settings differs from a new light's.
    std::unique_ptr<CLNSuperLight> MakeBusy()
    {
        auto light = Make();
        light->m_nNodeId = 7;
        light->UpdateName(L"Busy light");
        light->SetMasterProjection(ePT_Spherical);
        light->UpdatePosition(2.5f, 1.1f);
        light->UpdateDimensions(0.4f, 0.3f);
        light->m_eMasterCookie = eCT_Hexagon;
        light->m_eMasterShader = eST_Gradient;
        light->m_eMasterBlend = eBMT_Hue;
        light->m_bMasterInverseBlend = true;
        light->m_bMasterPreserveAlphaBlend = true;
        // With the master's gradient, the channels make up five different shaders, so one record
        // exercises them all.
        const eShaderTypes shaders[] = {eST_Image, eST_Flat, eST_Sky, eST_Bulb};
        const eBlendModeTypes blends[] = {eBMT_Multiply, eBMT_Over, eBMT_LowPass, eBMT_Amplify};
        for (int c = 0; c < 4; ++c) {
            light->m_aeChannelShader[c] = shaders[c];
            light->m_aeChannelBlend[c] = blends[c];
            // The two flags alternate in opposite phase, so a reader that mixed them up would
            // change the saved text.
            light->m_abChannelInverseBlend[c] = c % 2 == 0;
            light->m_abChannelPreserveAlphaBlend[c] = c % 2 == 1;
            // Reversed to 3, 2, 1, 0, so that no channel maps to itself.
            light->m_anBlendChannelMapping[c] = 3 - c;
            // Channel 1 stays without an override, so both values of the flag pass through the
            // record.
            light->m_abOverride[c] = c != 1;
            // The values step with the channel, here 10, 11, 12 and 13. A record restored into the
            // wrong channel would therefore not save as the same text.
            light->m_aSolidData[c].m_fPeakLuminosity = 10.0f + c;
            light->m_aSynthData[c].m_fBulbExtent = 20.0f + c;
            light->m_aGradientData[c].m_fRotation = 0.1f * c;
            light->m_aSkyData[c].m_bHorizonLogFalloff = c == 3;
        }
        light->m_MasterSynthData.m_fBulbOffset = 12.0f;
        light->m_MasterGradientData.m_fPeakLuminosity = 75.0f;
        light->m_MasterSolidData.m_nColour = 0x123456;
        light->m_MasterSkyData.m_bSolarDiskLogFalloff = true;
        std::string error;
        EXPECT_TRUE(light->m_aImageData[0].SetTextureFilename("/images/hue.exr", error));
        light->m_MasterImageData.m_fSaturation = 0.25f;
        light->m_RenderableNodeData.m_fValueMultiplier = 0.7f;
        light->m_RenderableNodeData.m_bRenderToCard = true;
        light->m_nPropertyView = 5;
        // Assigning m_eMasterCookie above only stores the value. The outline has to be laid
        // separately with the same shape, or it would disagree with the setting.
        light->AccessCookieProps().InitialiseAs(eCT_Hexagon);
        // Comes last because the wiring depends on the shaders, blends and overrides set above.
        light->UpdateLightShaderConnections();
        return light;
    }

    static std::string Save(CLNSuperLight& light)
    {
        std::string text;
        // EXPECT and not ASSERT, because the fatal form returns without a value and cannot be used
        // in a function that returns one.
        EXPECT_TRUE(light.SaveProjectToStream(text));
        return text;
    }

    // Loads a record as the project reader does: the cursor inside the "node" element.
    bool Load(CLNSuperLight& light, const std::string& text)
    {
        const char* cursor = text.c_str();
        // A text with no "node" element gives the same false as a refused record, so a test of a
        // refusal has to keep the opening tag for the reader itself to be reached.
        if (!ReadToNode(&cursor, "node"))
            return false;
        return light.LoadProjectFromStream(&cursor, 26, "");
    }

    // Dumping the graph as text lets two wirings be compared as strings, and a failing test prints
    // both.
    static std::string Graph(const CLNSuperLight& light)
    {
        std::ostringstream text;
        light.AccessRenderableNode().DumpRenderGraph(text);
        return text.str();
    }

    static std::vector<float> Preview(CLNSuperLight& light)
    {
        auto state = std::make_unique<CThreadState>();
        // Both the memory and the thread's texture system have to be ready in the state before the
        // preview is rendered with it.
        light.ReserveMemoryForRendering(*state);
        state->InitialiseOnThreadTextureSystem();
        // Four floats for each of 64 pixels, 256 in all. A row of 8 pixels takes 8 * 16 = 128
        // bytes, which is the row size passed below.
        std::vector<float> pixels(8 * 8 * 4);
        EXPECT_TRUE(light.CreatePreviewFloat(8, 8, 0, 8, reinterpret_cast<CCacheColour*>(pixels.data()),
                                             8 * 16, *state));
        return pixels;
    }

    // The text with the value of the first element name replaced, or the element removed.
    static std::string WithValue(std::string text, const std::string& name, const char* value)
    {
        // The angle brackets keep a name from matching a longer one, so "Shader0" is not found
        // inside "MasterShader" or a similar tag.
        const std::string open = "<" + name + ">", close = "</" + name + ">";
        const size_t start = text.find(open);
        const size_t end = text.find(close, start);
        EXPECT_NE(start, std::string::npos) << name;
        if (value)
            return text.replace(start + open.size(), end - start - open.size(), value);
        // The extra character is the newline after the closing tag, so removing an element takes
        // its whole line end with it and leaves no blank line behind.
        return text.erase(start, end + close.size() + 1 - start);
    }

    // The text without the n-th (from 0) record of the given name.
    static std::string WithoutRecord(std::string text, const std::string& name, int n)
    {
        // Each search after the first starts one character past the last find, otherwise it would
        // return the same tag again. With n = 2 the loop runs three times and stops at the third
        // record.
        size_t start = 0;
        for (int i = 0; i <= n; ++i)
            start = text.find("<" + name + ">", i == 0 ? 0 : start + 1);
        const std::string close = "</" + name + ">\n";
        const size_t end = text.find(close, start);
        return text.erase(start, end + close.size() - start);
    }

    // The text with the value of the n-th (from 0) element name inside the first record of the
    // given name replaced.
    static std::string WithValueIn(std::string text, const std::string& record,
                                   const std::string& name, int n, const char* value)
    {
        const std::string open = "<" + name + ">", close = "</" + name + ">";
        size_t start = text.find("<" + record + ">");
        EXPECT_NE(start, std::string::npos) << record;
        // The search starts at the record's opening tag but does not stop at its closing tag, so
        // the record must hold at least n + 1 elements of that name. For "ix3" with n = 1 in a
        // solid record, the second match is the last component of the second colour.
        for (int i = 0; i <= n; ++i)
            start = text.find(open, start + 1);
        const size_t end = text.find(close, start);
        EXPECT_NE(start, std::string::npos) << record << " " << name;
        return text.replace(start + open.size(), end - start - open.size(), value);
    }

    CFakeProjectSettings m_Project;
    CFakeLightNotifier m_Notifier;
    CFakeGlobalDataController m_Controller;
};

TEST_F(SuperLightRecordTest, RoundTripRestoresSettingsOutlineAndWiring)
{
    auto light = MakeBusy();
    const std::string text = Save(*light);
    EXPECT_EQ(text.rfind("<node>\n", 0), 0u);
    // The closing line is eight characters with its newline, the same length that RefusedRecords
    // cuts off.
    EXPECT_EQ(text.substr(text.size() - 8), "</node>\n");

    auto loaded = Make();
    ASSERT_TRUE(Load(*loaded, text));
    // Saving again and comparing the whole text covers every setting the record holds without
    // naming them one by one.
    EXPECT_EQ(Save(*loaded), text);
    EXPECT_EQ(loaded->m_nNodeId, 7u);
    // Nothing in this test lays the outline of the new light, so the 6 * 32 points show that
    // loading rebuilt it from the cookie.
    EXPECT_EQ(loaded->GetTestPointCount(), 192) << "hexagon outline";
    // Graph and pixels cover what equal text cannot show: that the loaded values were also put to
    // work.
    EXPECT_EQ(Graph(*loaded), Graph(*light));
    EXPECT_EQ(Preview(*loaded), Preview(*light));
}

TEST_F(SuperLightRecordTest, RecordKeysInWritingOrder)
{
    const std::string text = Save(*Make());
    const char* keys[] = {"nodeid", "basiceulerzrotation", "BlendWeightData", "PropertyView",
                          "MasterCookie", "MasterProjection", "MasterShader", "MasterBlend",
                          "MasterInverseBlend", "MasterPreserveAlphaBlend", "Shader0", "Shader3",
                          "Blend0", "InverseBlend0", "PreserveAlphaBlend0", "Blend3",
                          "PreserveAlphaBlend3", "BlendChannelMapping0", "BlendChannelMapping3",
                          "Override0", "Override3", "SynthLightData", "ImageLightData",
                          "GradientLightData", "SolidLightData", "SkyLightData",
                          "RenderableNodeData"};
    // Each search starts at the previous find, so a key written too early is not found and the
    // order is checked along with the presence.
    size_t at = 0;
    for (const char* key : keys) {
        const size_t found = text.find(std::string("<") + key + ">", at);
        ASSERT_NE(found, std::string::npos) << key << " after position " << at;
        at = found;
    }
    // Then the twenty channel records, by kind.
    for (const char* record : {"SynthLightData", "ImageLightData", "SolidLightData",
                               "SkyLightData"}) {
        // The position now stands at the renderable node data, past the master records of the same
        // names, so the count takes in one record for each channel and no master.
        size_t count = 0;
        for (size_t p = text.find(std::string("<") + record + ">", at); p != std::string::npos;
             p = text.find(std::string("<") + record + ">", p + 1))
            ++count;
        EXPECT_EQ(count, 4u) << record;
    }
}

TEST_F(SuperLightRecordTest, RefusedRecords)
{
    const std::string good = Save(*MakeBusy());
    // Each case damages a good record in one place, so a refusal can be traced to it. The number
    // cases go one past the last valid value or just below zero, except that channel blends 4, 5
    // and 6 are refused although 7 loads. In WithoutRecord the master sky record is number 0, so
    // number 4 belongs to the last channel.
    const struct
    {
        const char* name;
        std::string text;
    } cases[] = {
        {"Override2 missing", WithValue(good, "Override2", nullptr)},
        {"PropertyView missing", WithValue(good, "PropertyView", nullptr)},
        {"MasterPreserveAlphaBlend missing", WithValue(good, "MasterPreserveAlphaBlend", nullptr)},
        {"MasterCookie 3", WithValue(good, "MasterCookie", "3")},
        {"MasterCookie -1", WithValue(good, "MasterCookie", "-1")},
        {"MasterProjection 3", WithValue(good, "MasterProjection", "3")},
        {"MasterShader 5", WithValue(good, "MasterShader", "5")},
        {"MasterBlend 8", WithValue(good, "MasterBlend", "8")},
        {"Shader0 5", WithValue(good, "Shader0", "5")},
        {"Shader2 -1", WithValue(good, "Shader2", "-1")},
        {"Blend1 5", WithValue(good, "Blend1", "5")},
        {"Blend0 4", WithValue(good, "Blend0", "4")},
        {"Blend2 6", WithValue(good, "Blend2", "6")},
        {"BlendChannelMapping3 4", WithValue(good, "BlendChannelMapping3", "4")},
        {"BlendChannelMapping1 -1", WithValue(good, "BlendChannelMapping1", "-1")},
        {"third blend weights missing", WithoutRecord(good, "BlendWeightData", 2)},
        {"master bulb record missing", WithoutRecord(good, "SynthLightData", 0)},
        {"last sky record missing", WithoutRecord(good, "SkyLightData", 4)},
        {"renderable node data missing", WithoutRecord(good, "RenderableNodeData", 0)},
        {"closing line missing", good.substr(0, good.size() - 8)},
    };
    for (const auto& c : cases) {
        auto light = Make();
        EXPECT_FALSE(Load(*light, c.text)) << c.name;
        // A refused record may have been partly read, but an out-of-range value must not stay
        // behind in the light, where later code would use it to choose a shape, shader or blend.
        EXPECT_LE(light->m_eMasterCookie, eCT_Hexagon) << c.name;
        EXPECT_LE(light->m_eMasterShader, eST_Sky) << c.name;
        EXPECT_LE(light->m_eMasterBlend, eBMT_Amplify) << c.name;
    }
    // The limits themselves load.
    auto light = Make();
    // 7 is the highest blend and is valid for the master and for a channel alike, which shows that
    // the checks above do not cut off too early.
    EXPECT_TRUE(Load(*light, WithValue(WithValue(good, "MasterBlend", "7"), "Blend1", "7")));
}

TEST_F(SuperLightRecordTest, NonFiniteNumbersRefuseTheRecord)
{
    const std::string good = Save(*MakeBusy());
    // The third column picks among elements that share a name inside one record. In the solid
    // record, "ix0" number 0 is in the first colour and "ix3" number 1 in the second.
    const struct
    {
        const char* record;
        const char* name;
        int nth;
    } fields[] = {
        {"RenderableNodeData", "ValueMultiplier", 0},
        {"RenderableNodeData", "AlphaMultiplier", 0},
        {"BlendWeightData", "Src1Multiplier", 0},
        {"BlendWeightData", "Src2Multiplier", 0},
        {"SynthLightData", "BulbExtent", 0},
        {"SynthLightData", "BulbOffset", 0},
        {"SynthLightData", "Opacity", 0},
        {"SynthLightData", "FalloffPlateauSize", 0},
        {"SynthLightData", "PeakLuminosity", 0},
        {"ImageLightData", "Saturation", 0},
        {"ImageLightData", "GradLength", 0},
        {"SolidLightData", "PeakLuminosity", 0},
        {"SolidLightData", "Opacity", 0},
        {"SolidLightData", "ix0", 0},  // ColourRGBA
        {"SolidLightData", "ix3", 1},  // ColourHSVA
        {"GradientLightData", "PeakLuminosity", 0},
        {"GradientLightData", "Rotation", 0},
        {"GradientLightData", "ix0", 0}, // CenterPoint
        {"GradientLightData", "ix1", 1}, // Grad
        {"GradientLightData", "GradLength", 0},
    };
    for (const auto& field : fields) {
        // The last two values are finite as doubles but exceed the largest float, about 3.4e38, so
        // they would become infinite once stored. They have to be refused just like the
        // spelled-out forms.
        for (const char* value : {"nan", "-nan", "inf", "-infinity", "1e308", "-1e39"}) {
            auto light = Make();
            EXPECT_FALSE(Load(*light, WithValueIn(good, field.record, field.name, field.nth, value)))
                << field.record << " " << field.name << " " << field.nth << " = " << value;
        }
        // Large finite numbers still load.
        auto light = Make();
        // -3e38 still fits in a float, so the refusal depends on being finite and not on being of
        // a sensible size.
        EXPECT_TRUE(Load(*light, WithValueIn(good, field.record, field.name, field.nth, "-3e38")))
            << field.record << " " << field.name << " " << field.nth;
    }
}

TEST_F(SuperLightRecordTest, AMissingElementIsNotTakenFromTheNextRecord)
{
    const std::string good = Save(*MakeBusy());
    // A reader that simply searched ahead for Override2 would find it in the second record and
    // carry on from there to a successful load. The refusal shows that the search ends with the
    // record it began in.
    const std::string document = WithValue(good, "Override2", nullptr) + good;
    auto light = Make();
    EXPECT_FALSE(Load(*light, document));

    // Two complete records load one after the other from one cursor.
    const std::string two = good + good;
    const char* cursor = two.c_str();
    for (int i = 0; i < 2; ++i) {
        auto next = Make();
        ASSERT_TRUE(ReadToNode(&cursor, "node"));
        ASSERT_TRUE(next->LoadProjectFromStream(&cursor, 26, "")) << i;
        // The load leaves the cursor before its own closing tag. This step moves past it, so that
        // the next ReadToNode starts at the second record.
        ASSERT_TRUE(ReadToEndNode(&cursor, "node"));
    }
}

TEST_F(SuperLightRecordTest, CopyFromAnotherLight)
{
    // A light of this type comes with a hexagon outline and a name of its own, so both differ from
    // those of the new light it is copied to.
    auto source = Make(eLNT_Hexagon);
    source->m_abOverride[0] = true;
    source->m_MasterSynthData.m_fBulbExtent = 30.0f;
    source->UpdateLightShaderConnections();
    source->UpdatePosition(1.0f, 0.5f);

    auto copy = Make();
    copy->m_nNodeId = 3;
    copy->InitialiseFromOther(*source);
    EXPECT_EQ(copy->GetTestPointCount(), 192) << "hexagon outline";
    // Looked up by name first, since two graphs that both lacked the overridden channel's blend
    // would also compare equal.
    EXPECT_NE(Graph(*copy).find("H Additive Blend"), std::string::npos);
    EXPECT_EQ(Graph(*copy), Graph(*source));
    EXPECT_EQ(std::wstring(copy->GetName()), L"SL-Legacy_Hexagon");
    EXPECT_EQ(copy->m_nNodeId, 3u) << "the id is not copied";
    // The id is part of the record, so it has to match before the two texts can be compared.
    copy->m_nNodeId = source->m_nNodeId;
    EXPECT_EQ(Save(*copy), Save(*source));
    EXPECT_EQ(Preview(*copy), Preview(*source));
}

TEST_F(SuperLightRecordTest, UndoStateRoundTrip)
{
    auto light = MakeBusy();
    const std::string before = Save(*light);
    const std::vector<float> pixels = Preview(*light);
    const std::string graph = Graph(*light);
    std::unique_ptr<CUndoEntry> entry = light->CreateUndoEntry(UT_NODE_CHANGE);
    ASSERT_TRUE(entry);
    // The 42 is stored beside the light's own id of 7 and not in place of it. The restore at the
    // end brings back 7.
    light->WriteToUndoBuffer(entry->AccessInitialState(), 42);
    // The entry hands out its states as a general block type. Casting to a reference throws if the
    // block is of another kind, which fails the test instead of reading a wrong object.
    EXPECT_EQ(dynamic_cast<const CLightNodeBaseUndoEntryDataBlock&>(entry->GetInitialState())
                  .m_nEntryNodeId,
              42u);

    // Change everything an edit can change, then restore.
    light->m_nNodeId = 99;
    light->UpdateName(L"Edited");
    light->UpdatePosition(0.5f, 2.0f);
    light->m_eMasterCookie = eCT_Ellipse;
    light->AccessCookieProps().InitialiseAs(eCT_Ellipse);
    light->m_eMasterShader = eST_Flat;
    light->m_abOverride[0] = false;
    light->m_aSynthData[2].m_fBulbExtent = 1.0f;
    light->UpdateLightShaderConnections();
    // These two checks make sure the edits are visible in text and pixels. Without them, a restore
    // that did nothing could still pass.
    ASSERT_NE(Save(*light), before);
    ASSERT_NE(Preview(*light), pixels);

    // With false the light keeps its current id, with true it also takes the stored one. The
    // second call restores onto a light that was already restored, so repeating it must do no
    // harm.
    light->CopyFromUndoBuffer(entry->GetInitialState(), false);
    EXPECT_EQ(light->m_nNodeId, 99u);
    light->CopyFromUndoBuffer(entry->GetInitialState(), true);
    EXPECT_EQ(light->m_nNodeId, 7u);
    EXPECT_EQ(Save(*light), before);
    // The restored light is outlined, wired and rendered as its restored settings say.
    EXPECT_EQ(light->GetTestPointCount(), 192);
    // The edits rewired the light, so the old graph and pixels return only if the restore rebuilds
    // the connections and does not just copy the fields.
    EXPECT_EQ(Graph(*light), graph);
    EXPECT_EQ(Preview(*light), pixels);
}

// A state with a negative zero, restored onto a light that holds a positive one, saves the
// same text: values that compare equal are still stored.
TEST_F(SuperLightRecordTest, ARestoredStateKeepsTheSignOfAZero)
{
    auto light = MakeBusy();
    light->UpdateCenterOffset(Imath::V2f(0.5f, 0.5f));
    // Negative and positive zero compare equal, so an update that skips unchanged values could
    // keep the old sign. Going through 0.5 first makes this a real change, and the negative zero
    // is stored.
    light->UpdateCenterOffset(Imath::V2f(-0.0f, 0.0f));
    const std::string written = Save(*light);
    // Confirms that the sign reaches the text. If it did not, the comparison at the end would pass
    // whatever the restore did.
    ASSERT_NE(written.find("<ix0>-0.00000000</ix0>"), std::string::npos);
    std::unique_ptr<CUndoEntry> entry = light->CreateUndoEntry(UT_NODE_CHANGE);
    ASSERT_TRUE(entry);
    light->WriteToUndoBuffer(entry->AccessInitialState(), 0);

    auto other = MakeBusy();
    other->UpdateCenterOffset(Imath::V2f(0.0f, 0.0f));
    other->CopyFromUndoBuffer(entry->GetInitialState(), true);
    // The lights are set up alike apart from the sign, and text is compared because a comparison
    // of the floats would not see the difference.
    EXPECT_EQ(Save(*other), written);
}

TEST_F(SuperLightRecordTest, UndoEntriesAndAreaLightStates)
{
    auto light = Make();
    for (eUndoType type : {UT_NODE_CHANGE, UT_NODE_CREATED, UT_NODE_DELETED}) {
        std::unique_ptr<CUndoEntry> entry = light->CreateUndoEntry(type);
        ASSERT_TRUE(entry);
        EXPECT_EQ(entry->m_eType, type);
        EXPECT_FALSE(entry->m_bInitialised || entry->m_bFinalised || entry->m_bUndonePastStart);
        EXPECT_FALSE(entry->m_pNext || entry->m_pPrevious);
        // The cast gives null if the block is not of the super light's own kind, which a plain
        // base block would not be.
        const auto* initial =
            dynamic_cast<const CSuperLightLNUndoEntryDataBlock*>(&entry->GetInitialState());
        ASSERT_TRUE(initial);
        // This is how a block looks before anything is written to it: the id has all bits set and
        // the list of rotations is empty.
        EXPECT_EQ(initial->m_nNodeId, 0xFFFFFFFFu);
        EXPECT_TRUE(initial->m_lstRotations.empty());
        EXPECT_TRUE(dynamic_cast<const CSuperLightLNUndoEntryDataBlock*>(&entry->GetFinalState()));
    }

    CSuperLightLNUndoEntryDataBlock stored;
    light->WriteToUndoBuffer(stored, 0);
    // Both start as true, so the call has to write both outputs for the check to pass.
    bool removed = true, added = true;
    light->GetAreaLightUndoStates(stored, removed, added);
    EXPECT_FALSE(removed || added);

    light->m_RenderableNodeData.m_bRenderToCard = true; // became an area light since
    // The stored state is compared with the light as it is now. Not a card then but a card now
    // counts as added; the opposite case further down counts as removed.
    light->GetAreaLightUndoStates(stored, removed, added);
    EXPECT_FALSE(removed);
    EXPECT_TRUE(added);

    // The same block is written again, so it now holds the light as a card, replacing the earlier
    // state.
    light->WriteToUndoBuffer(stored, 0);
    light->m_RenderableNodeData.m_bRenderToCard = false;
    light->GetAreaLightUndoStates(stored, removed, added);
    EXPECT_TRUE(removed);
    EXPECT_FALSE(added);

    // A block of the base kind only carries no area-light state.
    CLightNodeBaseUndoEntryDataBlock base;
    // The previous call left removed as true, so the check also shows that the outputs are cleared
    // for a block that cannot answer the question.
    light->GetAreaLightUndoStates(base, removed, added);
    EXPECT_FALSE(removed || added);
}

} // namespace
