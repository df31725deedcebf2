/*
 * Turns the light's settings into a text record and back, and copies them between nodes and undo
 * blocks. Saving appends the keys in a fixed order and loading asks for them in the same order
 * through one advancing cursor, so the two sequences have to change together. Undo and node copies
 * skip the text and assign the parameter block member by member. The outline, the graph wiring and
 * the matrices are derived from those settings and are not stored here; a successful load, restore
 * or copy ends in one shared rebuild step.
 */
#include "scene/lightnode/CLNSuperLight.h"

#include "core/TaggedText.h"
#include "core/ZarimMacItoA.h"
#include "scene/lightnode/CSuperLightLNUndoEntry.h"
#include "scene/shading/RecordReading.h"

#include <cstring>
#include <string>
#include <vector>

namespace {

// Used both to write the tags and to find the record's end, so saving and loading agree on the
// name.
constexpr const char* g_szNodeRecord = "node";

// The elements of a node record that hold free text.
const std::vector<const char*> g_vecRecordTextKeys = {"nodename", "PhotoBaseName",
                                                      "TextureFilename", "ColourSpace"};

// Every setting of the parameter block, member by member.
void CopyParameterBlock(CLightNodeSuperLightData& to, const CLightNodeSuperLightData& from)
{
    // Copying a node onto itself through InitialiseFromOther ends up here with both references to
    // the same block, and there is nothing to do.
    if (&to == &from)
        return;
    // A setting added to the parameter block needs a line in this function too. Without it, undo
    // and node copies leave the target's old value in place and nothing reports it.
    const int channels = CLightNodeSuperLightData::sm_nChannelCount;
    for (int c = 0; c < channels; ++c)
        to.m_aBlendWeights[c] = from.m_aBlendWeights[c];
    to.m_eMasterCookie = from.m_eMasterCookie;
    to.m_eMasterProjection = from.m_eMasterProjection;
    to.m_eMasterShader = from.m_eMasterShader;
    to.m_eMasterBlend = from.m_eMasterBlend;
    to.m_bMasterInverseBlend = from.m_bMasterInverseBlend;
    to.m_bMasterPreserveAlphaBlend = from.m_bMasterPreserveAlphaBlend;
    for (int c = 0; c < channels; ++c) {
        to.m_aeChannelShader[c] = from.m_aeChannelShader[c];
        to.m_aeChannelBlend[c] = from.m_aeChannelBlend[c];
        to.m_abChannelInverseBlend[c] = from.m_abChannelInverseBlend[c];
        to.m_abChannelPreserveAlphaBlend[c] = from.m_abChannelPreserveAlphaBlend[c];
        to.m_anBlendChannelMapping[c] = from.m_anBlendChannelMapping[c];
        to.m_abOverride[c] = from.m_abOverride[c];
    }
    to.m_MasterSynthData = from.m_MasterSynthData;
    to.m_MasterImageData = from.m_MasterImageData;
    to.m_MasterGradientData = from.m_MasterGradientData;
    to.m_MasterSolidData = from.m_MasterSolidData;
    to.m_MasterSkyData = from.m_MasterSkyData;
    for (int c = 0; c < channels; ++c) {
        to.m_aSynthData[c] = from.m_aSynthData[c];
        to.m_aImageData[c] = from.m_aImageData[c];
        to.m_aGradientData[c] = from.m_aGradientData[c];
        to.m_aSolidData[c] = from.m_aSolidData[c];
        to.m_aSkyData[c] = from.m_aSkyData[c];
    }
    to.m_RenderableNodeData = from.m_RenderableNodeData;
    to.m_nPropertyView = from.m_nPropertyView;
}

// A key followed by a channel's digit: "Blend" and 2 give "Blend2".
std::string ChannelKey(const char* key, int channel)
{
    // Sixteen characters hold any 32-bit number in base 10: at most eleven with the sign, plus the
    // terminator. The result is a std::string with its own copy, so the buffer may end with the
    // call.
    char digit[16];
    return std::string(key) + ZarimMacItoA(channel, digit, 10);
}

// Narrower than the check on the master blend, which accepts values up to eBMT_Amplify: a channel
// takes just these five modes, and loading refuses a record with another one.
bool IsValidChannelBlend(int blend)
{
    return blend == eBMT_Add || blend == eBMT_Multiply || blend == eBMT_Over ||
           blend == eBMT_LowPass || blend == eBMT_Amplify;
}

} // namespace

// --- Record ---

bool CLNSuperLight::SaveProjectToStream(std::string& text)
{
    WriteNodeStart(text, g_szNodeRecord);
    // Gathers the results of the base part and of the image records. A false result does not stop
    // the writing, so the text still gets its remaining keys and its closing tag.
    bool faithful = CLightNodeBase::SaveProjectToStream(text);
    for (CBlendWeightData& weights : m_aBlendWeights)
        weights.SaveProjectToStream(text);
    WriteDataString("PropertyView", static_cast<unsigned int>(m_nPropertyView), text);
    WriteDataString("MasterCookie", static_cast<int>(m_eMasterCookie), text);
    WriteDataString("MasterProjection", static_cast<int>(m_eMasterProjection), text);
    WriteDataString("MasterShader", static_cast<int>(m_eMasterShader), text);
    WriteDataString("MasterBlend", static_cast<int>(m_eMasterBlend), text);
    WriteDataString("MasterInverseBlend", m_bMasterInverseBlend, text);
    WriteDataString("MasterPreserveAlphaBlend", m_bMasterPreserveAlphaBlend, text);
    for (int c = 0; c < sm_nChannelCount; ++c)
        WriteDataString(ChannelKey("Shader", c).c_str(), static_cast<int>(m_aeChannelShader[c]),
                        text);
    // These three keys alternate by channel: Blend0, InverseBlend0, PreserveAlphaBlend0, then
    // Blend1 and so on. The Shader keys before them form a run of their own, and the loader
    // follows the same pattern.
    for (int c = 0; c < sm_nChannelCount; ++c) {
        WriteDataString(ChannelKey("Blend", c).c_str(), static_cast<int>(m_aeChannelBlend[c]),
                        text);
        WriteDataString(ChannelKey("InverseBlend", c).c_str(), m_abChannelInverseBlend[c], text);
        WriteDataString(ChannelKey("PreserveAlphaBlend", c).c_str(),
                        m_abChannelPreserveAlphaBlend[c], text);
    }
    for (int c = 0; c < sm_nChannelCount; ++c)
        WriteDataString(ChannelKey("BlendChannelMapping", c).c_str(),
                        static_cast<int>(m_anBlendChannelMapping[c]), text);
    for (int c = 0; c < sm_nChannelCount; ++c)
        WriteDataString(ChannelKey("Override", c).c_str(), m_abOverride[c], text);

    m_MasterSynthData.SaveProjectToStream(text);
    // The &= operator does not short-circuit, so the image record is written even when faithful is
    // already false.
    faithful &= m_MasterImageData.SaveProjectToStream(text);
    m_MasterGradientData.SaveProjectToStream(text);
    m_MasterSolidData.SaveProjectToStream(text);
    m_MasterSkyData.SaveProjectToStream(text);
    m_RenderableNodeData.SaveProjectToStream(text);
    // Channel records are grouped by shader kind, not by channel: the synth records of all
    // channels come first, then all image records, and so on.
    for (CSynthLightData& data : m_aSynthData)
        data.SaveProjectToStream(text);
    for (CImageLightData& data : m_aImageData)
        faithful &= data.SaveProjectToStream(text);
    for (CGradientLightData& data : m_aGradientData)
        data.SaveProjectToStream(text);
    for (CSolidLightData& data : m_aSolidData)
        data.SaveProjectToStream(text);
    for (CSkyLightData& data : m_aSkyData)
        data.SaveProjectToStream(text);
    WriteNodeStop(text, g_szNodeRecord);
    return faithful;
}

const char* CLNSuperLight::FindNodeRecordEnd(const char* text)
{
    if (text == nullptr)
        return nullptr;
    // Leading white space is skipped so that a cursor standing just before the opening tag counts
    // as being at the record.
    const char* start = text + std::strspn(text, " \t\r\n");
    const std::string opening = std::string("<") + g_szNodeRecord + ">";
    // The closing bracket is part of the comparison, so "<nodename>" does not pass for "<node>":
    // they differ at the sixth character. An element that holds free text has to be in
    // g_vecRecordTextKeys, or tags inside its text would be taken for structure.
    if (std::strncmp(start, opening.c_str(), opening.size()) == 0)
        return FindStructureEnd(start, g_vecRecordTextKeys);
    // Inside the record, just after its opening tag.
    if (const char* end = FindStructureEnd(start, g_vecRecordTextKeys, g_szNodeRecord))
        return end;
    // Reached when the text neither starts with a record nor lies inside one. The search then
    // moves on to the next opening tag, and without one the result is null.
    const char* open = std::strstr(start, opening.c_str());
    return open ? FindStructureEnd(open, g_vecRecordTextKeys) : nullptr;
}

bool CLNSuperLight::LoadProjectFromStream(const char** cursor, int version,
                                          const std::string& projectFolder)
{
    if (!cursor || !*cursor)
        return false;
    // Every element is read from this node's own record: a missing one must never be taken
    // from a record further on.
    const char* end = FindNodeRecordEnd(*cursor);
    // A second search by tag name, tried when the structure gives no end. Loading is refused when
    // both find nothing.
    if (!end)
        end = FindRecordEnd(cursor, g_szNodeRecord);
    if (!end)
        return false;
    // The copy ends where the record ends, so reads cannot run past it. It starts at the caller's
    // cursor, which makes an offset in the copy equal to the offset in the caller's text. The
    // pointer called inside refers to this string's buffer, so the string must stay unchanged
    // while reading.
    const std::string record(*cursor, end);
    const char* inside = record.c_str();
    // The base keys come first in the record, and the second call goes on from where the first
    // left the pointer. If the base part fails, the second is not tried.
    const bool loaded = CLightNodeBase::LoadProjectFromStream(&inside, version, projectFolder) &&
                        LoadSuperLightRecord(&inside, version, projectFolder);
    *cursor += inside - record.c_str();
    // The caller's cursor has moved by the characters consumed, on failure as well: after 120
    // characters read from the copy it stands 120 further on.
    return loaded;
}

// Stops at the first element that is missing or refused. Settings read before that point stay in
// the node, and the rebuild at the end is not reached, so a false result means a partly replaced
// node.
bool CLNSuperLight::LoadSuperLightRecord(const char** cursor, int version,
                                         const std::string& projectFolder)
{
    for (CBlendWeightData& weights : m_aBlendWeights)
        if (!weights.LoadProjectFromStream(cursor, version, projectFolder))
            return false;

    // Settings are checked as they are read, so the node never holds a value it cannot render.
    unsigned int propertyView = 0, cookie = 0, projection = 0, shader = 0, blend = 0;
    if (!ReadDataString(cursor, "PropertyView", propertyView))
        return false;
    m_nPropertyView = propertyView;
    // The value goes into an unsigned local and is stored only after the test, so a refused number
    // never reaches the member. Only the upper limit needs testing; a cookie type added after
    // eCT_Hexagon needs this limit raised.
    if (!ReadDataString(cursor, "MasterCookie", cookie) || cookie > eCT_Hexagon)
        return false;
    m_eMasterCookie = static_cast<eCookieTypes>(cookie);
    if (!ReadDataString(cursor, "MasterProjection", projection) || projection > ePT_Spherical)
        return false;
    m_eMasterProjection = static_cast<eProjectionTypes>(projection);
    if (!ReadDataString(cursor, "MasterShader", shader) || shader > eST_Sky)
        return false;
    m_eMasterShader = static_cast<eShaderTypes>(shader);
    if (!ReadDataString(cursor, "MasterBlend", blend) || blend > eBMT_Amplify)
        return false;
    m_eMasterBlend = static_cast<eBlendModeTypes>(blend);
    if (!ReadDataString(cursor, "MasterInverseBlend", m_bMasterInverseBlend) ||
        !ReadDataString(cursor, "MasterPreserveAlphaBlend", m_bMasterPreserveAlphaBlend))
        return false;

    for (int c = 0; c < sm_nChannelCount; ++c) {
        // Channel shaders are read as signed numbers, unlike the master shader, so both ends of
        // the range are tested and -1 is refused.
        int channelShader = 0;
        if (!ReadDataString(cursor, ChannelKey("Shader", c).c_str(), channelShader) ||
            channelShader < eST_Bulb || channelShader > eST_Sky)
            return false;
        m_aeChannelShader[c] = static_cast<eShaderTypes>(channelShader);
    }
    for (int c = 0; c < sm_nChannelCount; ++c) {
        int channelBlend = 0;
        if (!ReadDataString(cursor, ChannelKey("Blend", c).c_str(), channelBlend) ||
            !IsValidChannelBlend(channelBlend))
            return false;
        m_aeChannelBlend[c] = static_cast<eBlendModeTypes>(channelBlend);
        if (!ReadDataString(cursor, ChannelKey("InverseBlend", c).c_str(),
                            m_abChannelInverseBlend[c]) ||
            !ReadDataString(cursor, ChannelKey("PreserveAlphaBlend", c).c_str(),
                            m_abChannelPreserveAlphaBlend[c]))
            return false;
    }
    for (int c = 0; c < sm_nChannelCount; ++c) {
        // The mapping names a channel, so it has to be below the channel count: with four
        // channels, 0 to 3 pass and 4 is refused.
        int mapping = 0;
        if (!ReadDataString(cursor, ChannelKey("BlendChannelMapping", c).c_str(), mapping) ||
            mapping < 0 || mapping >= sm_nChannelCount)
            return false;
        m_anBlendChannelMapping[c] = mapping;
    }
    for (int c = 0; c < sm_nChannelCount; ++c)
        if (!ReadDataString(cursor, ChannelKey("Override", c).c_str(), m_abOverride[c]))
            return false;

    // Pointers to the common base let one loop read six records of different types. The order of
    // the array is the order in which SaveProjectToStream writes them.
    CNodeDataBase* records[] = {&m_MasterSynthData, &m_MasterImageData, &m_MasterGradientData,
                                &m_MasterSolidData, &m_MasterSkyData, &m_RenderableNodeData};
    for (CNodeDataBase* data : records)
        if (!data->LoadProjectFromStream(cursor, version, projectFolder))
            return false;
    for (CSynthLightData& data : m_aSynthData)
        if (!data.LoadProjectFromStream(cursor, version, projectFolder))
            return false;
    for (CImageLightData& data : m_aImageData)
        if (!data.LoadProjectFromStream(cursor, version, projectFolder))
            return false;
    for (CGradientLightData& data : m_aGradientData)
        if (!data.LoadProjectFromStream(cursor, version, projectFolder))
            return false;
    for (CSolidLightData& data : m_aSolidData)
        if (!data.LoadProjectFromStream(cursor, version, projectFolder))
            return false;
    for (CSkyLightData& data : m_aSkyData)
        if (!data.LoadProjectFromStream(cursor, version, projectFolder))
            return false;

    // Runs once every record has been read, because the wiring depends on the master and channel
    // settings together.
    RebuildOutlineAndWiring();
    return true;
}

void CLNSuperLight::RebuildOutlineAndWiring()
{
    // The outline comes first, since the matrices and test points renewed below depend on it.
    m_CookieProps.InitialiseAs(m_eMasterCookie);
    UpdateLightShaderConnections();
    // The test points follow the new outline and projection.
    InvalidateMatrices();
    // Recalculates at once what was just invalidated, so the next user of the matrices finds them
    // matching the new settings.
    m_ProjectionProps.EnsureMatriciesAreValid();
}

// --- Undo states and copies ---

std::unique_ptr<CUndoEntry> CLNSuperLight::CreateUndoEntry(eUndoType type) const
{
    return std::make_unique<CSuperLightLNUndoEntry>(type);
}

void CLNSuperLight::WriteToUndoBuffer(CBaseUndoEntryDataBlock& block, unsigned id) const
{
    CLightNodeBase::WriteToUndoBuffer(block, id);
    // The block arrives as its base type. If it is of another kind, only the base part is written.
    if (auto* state = dynamic_cast<CSuperLightLNUndoEntryDataBlock*>(&block))
        CopyParameterBlock(state->m_SuperLightData, *this);
}

void CLNSuperLight::CopyFromUndoBuffer(const CBaseUndoEntryDataBlock& block, bool restoreId)
{
    CLightNodeBase::CopyFromUndoBuffer(block, restoreId);
    const auto* state = dynamic_cast<const CSuperLightLNUndoEntryDataBlock*>(&block);
    // A block of another kind restores the base part only; the parameter block is untouched and
    // nothing is rebuilt.
    if (!state)
        return;
    CopyParameterBlock(*this, state->m_SuperLightData);
    RebuildOutlineAndWiring();
}

void CLNSuperLight::InitialiseFromOther(CLightNodeBase& other)
{
    CLightNodeBase::InitialiseFromOther(other);
    // Another kind of node passes on only its base part. Unlike the undo path, the rebuild below
    // still runs in that case.
    if (const auto* light = dynamic_cast<const CLNSuperLight*>(&other))
        CopyParameterBlock(*this, *light);
    RebuildOutlineAndWiring();
}

void CLNSuperLight::GetAreaLightUndoStates(const CBaseUndoEntryDataBlock& block, bool& removed,
                                           bool& added)
{
    removed = false;
    added = false;
    const auto* state = dynamic_cast<const CSuperLightLNUndoEntryDataBlock*>(&block);
    if (!state)
        return;
    // Compares the stored card setting with the node's present one. Stored true and now false
    // gives removed; stored false and now true gives added; equal values leave both false. The
    // answer therefore depends on asking before the block is restored into this node.
    const bool stored = state->m_SuperLightData.m_RenderableNodeData.m_bRenderToCard;
    const bool now = GetRenderToCard();
    removed = stored && !now;
    added = now && !stored;
}
