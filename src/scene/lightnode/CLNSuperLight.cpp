/*
 * Models a light whose hue, saturation, value and alpha come from a master shader, each optionally
 * blended with an override shader of its own. All candidate shader nodes exist for the whole life
 * of the light and are wired to the renderable node once; choosing a shader, blend or override
 * takes effect in the graph when UpdateLightShaderConnections rebuilds the output side. Placement
 * goes through the projection properties, whose matrices are refreshed on demand, and the cookie's
 * test points are rebuilt after them. Light paint events end up as position updates.
 */
#include "scene/lightnode/CLNSuperLight.h"

#include "core/CCoordinateTransforms.h"
#include "core/Utf8Text.h"
#include "scene/shading/CGradient.h"
#include "scene/lightnode/CLightPaintController.h"
#include "scene/shading/CThreadState.h"

#include <algorithm>
#include <cmath>
#include <iostream>
#include <string>

namespace {

constexpr float g_fTwoPi = 6.2831855f;

bool IsValidChannel(int channel)
{
    return channel >= 0 && channel < CLightNodeSuperLightData::sm_nChannelCount;
}

} // namespace

// The nodes are bound to their parameter records here, so later edits to a record need no new
// node. The additive, subtractive, multiply and amplify sets share one weight record per channel,
// which ChannelBlendNode rewrites whenever it selects a blend; the high-pass and low-pass sets
// take no weights.
CLNSuperLight::CLNSuperLight(eLightNodeTypes type, ILightNotifier& notifier,
                             IGlobalDataController& globalDataController)
    : CLightNodeBase(notifier, globalDataController)
    , m_RenderableNode(m_RenderableNodeData, "SuperLightNode")
    , m_MasterSynthNode(m_MasterSynthData, "Master Synthetic Shader Node")
    , m_MasterImageNode(m_MasterImageData, "Master Image Shader Node")
    , m_MasterGradientNode(m_MasterGradientData, "Master Gradient Shader Node")
    , m_MasterSolidNode(m_MasterSolidData, "Master Solid Shader Node")
    , m_MasterSkyNode(m_MasterSkyData, "Master Sky Shader Node")
    , m_SynthOverrides(m_aSynthData[0], "H Synthetic Shader Node", m_aSynthData[1],
                       "S Synthetic Shader Node", m_aSynthData[2], "V Synthetic Shader Node",
                       m_aSynthData[3], "A Synthetic Shader Node")
    , m_ImageOverrides(m_aImageData[0], "H Image Shader Node", m_aImageData[1],
                       "S Image Shader Node", m_aImageData[2], "V Image Shader Node",
                       m_aImageData[3], "A Image Shader Node")
    , m_GradientOverrides(m_aGradientData[0], "H Gradient Shader Node", m_aGradientData[1],
                          "S Gradient Shader Node", m_aGradientData[2], "V Gradient Shader Node",
                          m_aGradientData[3], "A Gradient Shader Node")
    , m_SolidOverrides(m_aSolidData[0], "H Solid Shader Node", m_aSolidData[1],
                       "S Solid Shader Node", m_aSolidData[2], "V Solid Shader Node",
                       m_aSolidData[3], "A Solid Shader Node")
    , m_SkyOverrides(m_aSkyData[0], "H Sky Shader Node", m_aSkyData[1], "S Sky Shader Node",
                     m_aSkyData[2], "V Sky Shader Node", m_aSkyData[3], "A Sky Shader Node")
    , m_AdditiveBlends(m_aBlendWeights[0], "H Additive Blend", m_aBlendWeights[1],
                       "S Additive Blend", m_aBlendWeights[2], "V Additive Blend",
                       m_aBlendWeights[3], "A Additive Blend")
    , m_SubtractiveBlends(m_aBlendWeights[0], "H Subtractive Blend", m_aBlendWeights[1],
                          "S Subtractive Blend", m_aBlendWeights[2], "V Subtractive Blend",
                          m_aBlendWeights[3], "A Subtractive Blend")
    , m_MultiplyBlends(m_aBlendWeights[0], "H Multiply Blend", m_aBlendWeights[1],
                       "S Multiply Blend", m_aBlendWeights[2], "V Multiply Blend",
                       m_aBlendWeights[3], "A Multiply Blend")
    , m_AmplifyBlends(m_aBlendWeights[0], "H Amplify Blend", m_aBlendWeights[1],
                      "S Amplify Blend", m_aBlendWeights[2], "V Amplify Blend",
                      m_aBlendWeights[3], "A Amplify Blend")
    , m_HighPassBlends("H HighPass Blend", "S HighPass Blend", "V HighPass Blend",
                       "A HighPass Blend")
    , m_LowPassBlends("H Blend Blend", "S Blend Blend", "V Blend Blend", "A Blend Blend")
    , m_ProjectionProps(*this)
{
    // The defaults come before the connections because UpdateLightShaderConnections reads the
    // shader, blend, mapping and override fields they set.
    ApplyNewLightDefaults();
    InitialiseStaticShaderConnections();
    UpdateLightShaderConnections();

    eCookieTypes cookie = eCT_Square;
    const wchar_t* name = L"SuperLight";
    switch (type) {
    case eLNT_Ellipse:
        cookie = eCT_Ellipse;
        name = L"SL-Legacy_Ellipse";
        break;
    case eLNT_Rectangle:
        name = L"SL-Legacy_Rectangle";
        break;
    case eLNT_Hexagon:
        cookie = eCT_Hexagon;
        name = L"SL-Legacy_Hexagon";
        break;
    case eLNT_Photo:
        m_eMasterShader = eST_Image;
        m_eMasterBlend = eBMT_Over;
        name = L"SL-Legacy_Photo";
        break;
    case eLNT_SunShade:
        m_eMasterShader = eST_Gradient;
        m_eMasterBlend = eBMT_LowPass;
        m_eMasterProjection = ePT_3D;
        // Both gradients get the same value at position 0 and at position 1.
        for (CGradient* gradient : {&m_MasterGradientData.m_ColourGradient,
                                    &m_MasterGradientData.m_LuminosityGradient}) {
            gradient->SetPeg(CGradient::sm_nStartPeg, 0xFFFFFFFFul, 0.0f);
            gradient->SetPeg(CGradient::sm_nEndPeg, 0xFFFFFFFFul, 1.0f);
        }
        name = L"SL-Legacy_SunShade";
        break;
    default:
        ApplyNewLightDefaults();
        break;
    }
    // Replaces the ellipse that InitialiseProperties sets: types that pick no cookie of their own,
    // such as the rectangle, the photo and the default light, end up square.
    m_eMasterCookie = cookie;
    m_CookieProps.InitialiseAs(cookie);
    // Connects again because the switch may have chosen another master shader: a photo light would
    // otherwise still output the bulb's node.
    UpdateLightShaderConnections();

    InitialiseBase(name);
    InitialiseFromDefaultParameters();
}

// Each override gradient is limited to the part its channel needs: colour for hue, luminosity for
// saturation and value, alpha for alpha. The master gradient feeds all four outputs and so keeps
// every component.
void CLNSuperLight::ApplyNewLightDefaults()
{
    InitialiseProperties();
    m_MasterGradientData.m_eGradientComponents = GC_ALL;
    const eGradientComponents channelComponents[sm_nChannelCount] = {GC_COLOUR, GC_LUMINOSITY,
                                                                     GC_LUMINOSITY, GC_ALPHA};
    for (int c = 0; c < sm_nChannelCount; ++c)
        m_aGradientData[c].m_eGradientComponents = channelComponents[c];
}

// Resets the choices that shape the graph. With every override off, the channel shaders and blends
// set here have no effect on the output until an override is switched on.
void CLNSuperLight::InitialiseProperties()
{
    m_eMasterCookie = eCT_Ellipse;
    m_eMasterProjection = ePT_3D;
    m_eMasterShader = eST_Bulb;
    m_eMasterBlend = eBMT_Add;
    m_bMasterInverseBlend = false;
    m_bMasterPreserveAlphaBlend = false;
    for (int c = 0; c < sm_nChannelCount; ++c) {
        m_aeChannelShader[c] = eST_Gradient;
        m_aeChannelBlend[c] = eBMT_Add;
        m_abChannelInverseBlend[c] = false;
        m_abChannelPreserveAlphaBlend[c] = false;
        // The identity mapping: channel c blends with the same channel of its override shader.
        m_anBlendChannelMapping[c] = c;
        m_abOverride[c] = false;
    }
    m_MasterSynthData.m_fPeakLuminosity = 100.0f;
}

// --- Shader graph ---

void CLNSuperLight::InitialiseStaticShaderConnections()
{
    CNodeUVtoHSVA* shaders[] = {&m_MasterSynthNode, &m_MasterImageNode, &m_MasterGradientNode,
                                &m_MasterSolidNode, &m_MasterSkyNode};
    // Feeds outputs 1 and 2 of the renderable node to the same input pins of a shader; the second
    // is tried only if the first connected.
    auto connect = [this](CNodeUVtoHSVA& shader) {
        if (shader.ConnectInputPinToSourceNode(1, &m_RenderableNode, 1))
            shader.ConnectInputPinToSourceNode(2, &m_RenderableNode, 2);
    };
    for (CNodeUVtoHSVA* shader : shaders)
        connect(*shader);
    // Override shaders are wired even while their override is off, so switching one on needs
    // changes on the output side alone.
    for (int c = 0; c < sm_nChannelCount; ++c) {
        connect(m_SynthOverrides.GetNode(c));
        connect(m_ImageOverrides.GetNode(c));
        connect(m_GradientOverrides.GetNode(c));
        connect(m_SolidOverrides.GetNode(c));
        connect(m_SkyOverrides.GetNode(c));
    }
}

// A shader value without a case falls back to the synthetic node, so the graph has a master
// whatever the field holds.
CNodeUVtoHSVA& CLNSuperLight::AccessCurrentMasterShaderNode()
{
    switch (m_eMasterShader) {
    case eST_Image:
        return m_MasterImageNode;
    case eST_Gradient:
        return m_MasterGradientNode;
    case eST_Flat:
        return m_MasterSolidNode;
    case eST_Sky:
        return m_MasterSkyNode;
    case eST_Bulb:
    default:
        return m_MasterSynthNode;
    }
}

// The channel indexes the arrays unchecked and must be 0 to 3. As with the master, an unknown
// shader value gives the synthetic node.
CNodeUVtoHSVA& CLNSuperLight::AccessCurrentOverrideShaderNode(int channel)
{
    switch (m_aeChannelShader[channel]) {
    case eST_Image:
        return m_ImageOverrides.GetNode(channel);
    case eST_Gradient:
        return m_GradientOverrides.GetNode(channel);
    case eST_Flat:
        return m_SolidOverrides.GetNode(channel);
    case eST_Sky:
        return m_SkyOverrides.GetNode(channel);
    case eST_Bulb:
    default:
        return m_SynthOverrides.GetNode(channel);
    }
}

// Picks the node for the channel's blend mode and sets up its weights. A mode without a case
// returns null, which makes the caller leave the channel on the master.
CBlendFloatNode* CLNSuperLight::ChannelBlendNode(int channel)
{
    CBlendWeightData& weights = m_aBlendWeights[channel];
    // Both weights go back to 1 first, because the record is shared between modes and an earlier
    // eBMT_Over would leave the second at 0.
    weights.m_fSrc1Multiplier = 1.0f;
    weights.m_fSrc2Multiplier = 1.0f;
    switch (m_aeChannelBlend[channel]) {
    case eBMT_Add:
        return &m_AdditiveBlends.GetNode(channel);
    case eBMT_Multiply:
        return &m_MultiplyBlends.GetNode(channel);
    case eBMT_Over:
        // Over has no node set of its own: it uses the additive node with the weight of the second
        // input, the master, at 0.
        weights.m_fSrc2Multiplier = 0.0f;
        return &m_AdditiveBlends.GetNode(channel);
    case eBMT_LowPass:
        return &m_LowPassBlends.GetNode(channel);
    case eBMT_Amplify:
        return &m_AmplifyBlends.GetNode(channel);
    default:
        return nullptr;
    }
}

// Rebuilds the output side of the graph from the current fields; call it after changing a shader,
// blend, mapping or override flag. Each channel starts on the master's matching pin and moves to a
// blend node only if its override is on and both its mapping and its blend mode are usable.
void CLNSuperLight::UpdateLightShaderConnections()
{
    INode* master = &AccessCurrentMasterShaderNode();
    INode* sources[sm_nChannelCount] = {master, master, master, master};
    uint8_t pins[sm_nChannelCount] = {1, 2, 3, 4};
    for (int c = 0; c < sm_nChannelCount; ++c) {
        if (!m_abOverride[c])
            continue;
        // Values the record reader refuses leave the channel on the master.
        const int mapping = m_anBlendChannelMapping[c];
        CBlendFloatNode* blend = IsValidChannel(mapping) ? ChannelBlendNode(c) : nullptr;
        if (!blend)
            continue;
        // Pins count from 1. Hue (c = 0) overridden with mapping 2 blends the override shader's
        // pin 3, its value, with the master's pin 1, and the result leaves on pin 1 of the blend.
        blend->ConnectInputPins(&AccessCurrentOverrideShaderNode(c),
                                static_cast<uint8_t>(mapping + 1), master,
                                static_cast<uint8_t>(c + 1));
        sources[c] = blend;
        pins[c] = 1;
    }
    m_RenderableNode.ConnectHSVAOutputPins(sources[0], pins[0], sources[1], pins[1], sources[2],
                                           pins[2], sources[3], pins[3]);
}

void CLNSuperLight::ReserveMemoryForRendering(CThreadState& state) const
{
    // One map serves the whole walk, since the master can be reached through several channels and
    // CThreadState asserts that a node is given its offset only once.
    NodeVisitedMap visited;
    m_RenderableNode.ReserveMemoryForRendering(state, visited);
}

// --- Queries ---

float CLNSuperLight::ShaderPeak(eShaderTypes shader, int channel) const
{
    // A negative channel selects the master's record, 0 to 3 the override's.
    const bool master = channel < 0;
    switch (shader) {
    case eST_Bulb:
        return (master ? m_MasterSynthData : m_aSynthData[channel]).m_fPeakLuminosity;
    case eST_Image:
        return (master ? m_MasterImageData : m_aImageData[channel])
            .m_GradientData.m_fPeakLuminosity;
    case eST_Gradient:
        return (master ? m_MasterGradientData : m_aGradientData[channel]).m_fPeakLuminosity;
    case eST_Flat:
        return (master ? m_MasterSolidData : m_aSolidData[channel]).m_fPeakLuminosity;
    case eST_Sky: {
        const CSkyLightData& sky = master ? m_MasterSkyData : m_aSkyData[channel];
        // Without a sky model there is no luminosity to report, so the peak is 0.
        return sky.m_pSkyModel ? sky.m_pSkyModel->m_fPeakLuminosity : 0.0f;
    }
    }
    return 0.0f;
}

// Estimates the peak from the master and the value channel's override; the other channels and the
// channel mapping do not count. For a master of 50 and an override of 80, add gives 130, multiply
// 50 * 80 / 100 = 40, over and low pass 80, and amplify 50 * 81 / 100 = 40.5.
float CLNSuperLight::GetPeakLuminance() const
{
    const float master = ShaderPeak(m_eMasterShader, -1);
    const int value = 2;
    if (!m_abOverride[value])
        return master;
    const float peak = ShaderPeak(m_aeChannelShader[value], value);
    switch (m_aeChannelBlend[value]) {
    case eBMT_Add:
        return master + peak;
    case eBMT_Multiply:
        return master * peak / 100.0f;
    case eBMT_Over:
    case eBMT_LowPass:
        return peak;
    case eBMT_Amplify:
        return master * (peak + 1.0f) / 100.0f;
    default:
        return master;
    }
}

eBlendModeTypes CLNSuperLight::GetMasterBlend() const
{
    return m_eMasterBlend;
}

bool CLNSuperLight::GetMasterInvertBlend() const
{
    return m_bMasterInverseBlend;
}

float CLNSuperLight::GetRenderableNodeValueModifier() const
{
    return m_RenderableNodeData.m_fValueMultiplier;
}

bool CLNSuperLight::GetRenderToCard() const
{
    return m_RenderableNodeData.m_bRenderToCard;
}

// Slot 0 is the master and slots 1 to 4 are the channels. The slot is not checked here, so callers
// must keep it within that range.
std::string CLNSuperLight::AssetLabel(unsigned slot) const
{
    const char* const slotNames[sm_nChannelCount + 1] = {" [Master]", " [Hue]", " [Saturation]",
                                                         " [Value]", " [Alpha]"};
    return WideToUtf8(GetName()) + slotNames[slot];
}

std::vector<CProjectAsset> CLNSuperLight::GetAssetList() const
{
    std::vector<CProjectAsset> assets;
    // The master image is listed even with an empty file name, while a channel needs one. A
    // channel is listed by its shader choice, whether or not its override is on.
    if (m_eMasterShader == eST_Image)
        assets.emplace_back(AssetLabel(0).c_str(), m_MasterImageData.m_TextureName.c_str(), this,
                            0u);
    for (int c = 0; c < sm_nChannelCount; ++c) {
        const OIIO::ustring& file = m_aImageData[c].m_TextureName;
        const auto slot = static_cast<unsigned>(c + 1);
        if (m_aeChannelShader[c] == eST_Image && !file.empty())
            assets.emplace_back(AssetLabel(slot).c_str(), file.c_str(), this, slot);
    }
    return assets;
}

// Looks at all five image records whatever shader is in use, so a refused picture is still
// reported after the light has switched to another shader.
std::vector<std::string> CLNSuperLight::GetRefusedPictures() const
{
    std::vector<std::string> refused;
    for (unsigned slot = 0; slot <= sm_nChannelCount; ++slot) {
        const CImageLightData& image = slot == 0 ? m_MasterImageData : m_aImageData[slot - 1];
        if (!image.m_strRefusedTexture.empty())
            refused.push_back(AssetLabel(slot) + ": " + image.m_strRefusedTexture);
    }
    return refused;
}

// Takes the slot numbers that GetAssetList hands out. A null path clears the texture, a slot above
// 4 is ignored, and a file that cannot be set is reported on the error stream without telling the
// caller.
void CLNSuperLight::UpdateAssetPath(unsigned slot, const char* path)
{
    if (slot > sm_nChannelCount)
        return;
    CImageLightData& image = slot == 0 ? m_MasterImageData : m_aImageData[slot - 1];
    if (!path) {
        image.ClearTexture();
        return;
    }
    std::string error;
    if (!image.SetTextureFilename(path, error))
        std::cerr << "Image light: " << error << std::endl;
}

// --- Matrices, projections and cookie ---

bool CLNSuperLight::AreMatriciesValid()
{
    return !AreMatricesDirty();
}

// The order matters: the projections are computed first, and the dirty flag is cleared before the
// test points are rebuilt, because UpdateTestPoints asks for valid matrices itself and would
// otherwise find them still marked dirty.
void CLNSuperLight::RecalcualteMatricies()
{
    m_ProjectionProps.UpdateProjections(*this);
    ClearMatricesDirty();
    UpdateTestPoints();
}

void CLNSuperLight::MatricesChanged()
{
    m_ProjectionProps.EnsureMatriciesAreValid();
}

// Runs the cookie update that belongs to the current projection. The planar form works directly
// from scale, angles and centre offset, so it is the one case that asks for no matrix.
void CLNSuperLight::UpdateTestPoints()
{
    switch (m_eMasterProjection) {
    case ePT_3D:
        m_ProjectionProps.EnsureMatriciesAreValid();
        m_CookieProps.UpdateTestPointsWorld(m_ProjectionProps.GetWorld());
        break;
    case ePT_Planar:
        m_CookieProps.UpdateTestPointsPatch(GetScaleX(), GetScaleY(), GetLongitude(),
                                            GetLatitude(), GetCenterOffset());
        break;
    case ePT_Spherical:
        m_ProjectionProps.EnsureMatriciesAreValid();
        m_CookieProps.UpdateTestPointsPolar(m_ProjectionProps.GetPolar(), GetScaleX(),
                                            GetScaleY());
        break;
    }
}

int CLNSuperLight::GetTestPointCount() const
{
    return m_CookieProps.GetTestPointCount();
}

bool CLNSuperLight::GetTestPointLocation(int index, float& theta, float& phi)
{
    // Recalculating the matrices also rebuilds the test points, so this has to happen before a
    // location is read.
    m_ProjectionProps.EnsureMatriciesAreValid();
    switch (m_eMasterProjection) {
    case ePT_3D:
        return m_CookieProps.GetTestPointLocationWorld(index, theta, phi);
    case ePT_Planar:
        return m_CookieProps.GetTestPointLocationPatch(index, theta, phi);
    case ePT_Spherical:
        return m_CookieProps.GetTestPointLocationPolar(index, theta, phi);
    }
    return false;
}

bool CLNSuperLight::CheckShapeClipping(const Imath::V3f& point) const
{
    return CCookieProps::CheckShapeClipping(m_eMasterCookie, point);
}

// Changing the projection overwrites the light's scale, because the same number means a different
// size in each one: the cookie divides a planar scale by 20 but uses a spherical one directly.
void CLNSuperLight::SetMasterProjection(eProjectionTypes projection)
{
    m_eMasterProjection = projection;
    switch (projection) {
    case ePT_3D:
        SetScale(0.2f, 0.2f);
        break;
    case ePT_Planar:
        // Gives an outline of equal angular size both ways: 1.5 / 20 * 2 pi and 3 / 20 * pi are
        // both 0.47 radians.
        SetScale(1.5f, 3.0f);
        TurnAdvancedRotationsOffQuietly();
        break;
    case ePT_Spherical:
        SetScale(1.0f, 1.0f);
        TurnAdvancedRotationsOffQuietly();
        break;
    }
    // The handle offset and the test points follow the projection.
    InvalidateMatrices();
    m_ProjectionProps.EnsureMatriciesAreValid();
}

void CLNSuperLight::TurnAdvancedRotationsOffQuietly()
{
    // The rotation steps would stay out of sight in the panel and still turn the light once it
    // is 3D again: they go, as when advanced rotations are switched off.
    if (GetUseAdvancedRotations() || !GetRotationList().empty()) {
        SetUseAdvancedRotations(false);
        ResetRotationCache();
    }
}

void CLNSuperLight::GetWorldMatrix(Imath::M44f& matrix)
{
    // The identity is what the caller gets if the projection is none of the three cases.
    matrix.makeIdentity();
    m_ProjectionProps.EnsureMatriciesAreValid();
    switch (m_eMasterProjection) {
    case ePT_3D:
        matrix = m_ProjectionProps.GetWorld();
        break;
    case ePT_Planar:
        matrix = m_ProjectionProps.GetPatch();
        break;
    case ePT_Spherical:
        matrix = m_ProjectionProps.GetPolar();
        break;
    }
}

// The centre offset applies to 3D and planar lights; a spherical light reports none.
void CLNSuperLight::GetHandleOffet(Imath::V3f& offset) const
{
    if (m_eMasterProjection == ePT_Spherical)
        offset = Imath::V3f(0.0f, 0.0f, 0.0f);
    else
        offset = Imath::V3f(GetCenterOffset().x, GetCenterOffset().y, 0.0f);
}

void CLNSuperLight::GetWorldAreaLightDetails(Imath::V3f& position, Imath::V2f& size,
                                             Imath::M44f& rotationWorld, Imath::M44f& world)
{
    // Leaves all four outputs untouched for a light that is not a 3D card, so the caller must give
    // them usable values beforehand.
    if (!GetRenderToCard() || m_eMasterProjection != ePT_3D)
        return;
    m_ProjectionProps.EnsureMatriciesAreValid();
    CalcRotationWorldMatrix(rotationWorld);
    world = m_ProjectionProps.GetWorld();
    size = m_ProjectionProps.GetCardSize();
    position = world.translation();
}

// A 3D card takes its anchor from the translation of the matrix without the centre offset, not
// from the full world matrix that GetWorldAreaLightDetails reports. Other lights keep the base
// class's anchor.
bool CLNSuperLight::CalculateCanvasUVAnchorPos(float& u, float& v)
{
    if (!GetRenderToCard() || m_eMasterProjection != ePT_3D)
        return CLightNodeBase::CalculateCanvasUVAnchorPos(u, v);
    m_ProjectionProps.EnsureMatriciesAreValid();
    CCoordinateTransforms::GetCanvasUVFromWorldVector(
        m_ProjectionProps.GetWorldNoOffset().translation(), u, v);
    return true;
}

// Estimates the angle, in radians, that the light spans, going by the larger of its two scales.
float CLNSuperLight::GetRenderAngleHint()
{
    const float largest = std::max(GetScaleX(), GetScaleY());
    switch (m_eMasterProjection) {
    case ePT_3D: {
        float extent = CProjectionProps::sm_fDimensionScalar * largest;
        // For a card the dolly acts as the distance: doubling it halves the extent. An extent of 1
        // gives 2 * atan(1), a quarter turn.
        if (GetRenderToCard())
            extent /= GetDolly();
        return 2.0f * std::atan(extent);
    }
    case ePT_Planar:
        // A planar scale of 10 is a full turn, twice the outline's half-width of scale / 20 turns;
        // the default scale of 3 gives 1.88 radians.
        return largest * g_fTwoPi / 10.0f;
    case ePT_Spherical:
        return largest * g_fTwoPi;
    }
    return g_fTwoPi;
}

bool CLNSuperLight::ProjectToWorldAndEarlyReject(const Imath::V3f& direction,
                                                 Imath::V3f& out) const
{
    // Each of the three early-reject methods tests the projection first, so at most one of them
    // can succeed for a light. This one and the polar one do not ask for valid matrices, so those
    // must be up to date before rendering starts.
    return m_eMasterProjection == ePT_3D && m_ProjectionProps.ProjectToWorld(direction, out);
}

bool CLNSuperLight::ProjectToPolarAndEarlyReject(const Imath::V3f& direction,
                                                 Imath::V3f& out) const
{
    return m_eMasterProjection == ePT_Spherical &&
           m_ProjectionProps.ProjectToPolar(direction, GetScaleX(), GetScaleY(), out);
}

bool CLNSuperLight::ProjectToPatchAndEarlyReject(int x, int y, int width, float uStart,
                                                 float vStart, float zoom, Imath::V3f& out,
                                                 bool mirror) const
{
    // Needs no matrix: the static helper gets the light's angles, scale and centre offset as
    // arguments with each call.
    return m_eMasterProjection == ePT_Planar &&
           CProjectionProps::ProjectToPatch(x, y, width, uStart, vStart, zoom, out, mirror,
                                            GetLongitude(), GetLatitude(), GetScaleX(),
                                            GetScaleY(), GetCenterOffset());
}

// --- Light paint ---

bool CLNSuperLight::StartUndoForLightPaintOp(CLightPaintController& controller)
{
    // An undo step opens on the first event of a stroke, and only if that was made with the left
    // button.
    return controller.IsFirstEvent() && controller.GetFirstEvent() &&
           controller.GetFirstEvent()->m_nButton == CLightPaintMouseEvent::eLeft;
}

// Closes the step on the last event of the stroke, provided it is a release; the button is not
// checked here.
bool CLNSuperLight::EndUndoForLightPaintOp(CLightPaintController& controller)
{
    return controller.IsLastEvent() && controller.GetCurrentEvent() &&
           controller.GetCurrentEvent()->m_nKind == CLightPaintMouseEvent::eRelease;
}

// Accepts the left button's press, drag and release. A press counts only as the first event of the
// stroke.
bool CLNSuperLight::PerformLightPaintOp(CLightPaintController& controller)
{
    const uint32_t left = CLightPaintMouseEvent::eLeft;
    return (controller.IsFirstEvent() && controller.IsButtonEvent(left)) ||
           controller.IsMovingEvent(left) || controller.IsReleaseEvent(left);
}

void CLNSuperLight::UpdateCurrentShaderViaLightPaint(CLightPaintController& controller,
                                                     const CLiveRenderSettings&,
                                                     eLightPaintMode mode)
{
    const CLightPaintMouseEvent* current = controller.GetCurrentEvent();
    // Events that arrive while the controller is busy are dropped, not queued.
    if (controller.m_nBusy || !current)
        return;
    // Works on a copy, so the values stay the same through the controller calls below.
    const CLightPaintMouseEvent event = *current;
    float theta = 0.0f, phi = 0.0f;
    // A point without canvas angles leaves the light where it is.
    if (!controller.GetCanvasThetaPhiValues(event, theta, phi))
        return;
    Imath::V3f position;
    // Passes on the world position under the cursor when the controller can supply one; otherwise
    // the light is placed from the canvas angles and the camera position alone.
    if (controller.GetWorldPosValuesFromGlowvexData(event, position))
        UpdatePosition(theta, phi, position, event.m_vCameraPos, mode);
    else
        UpdatePosition(theta, phi, event.m_vCameraPos, mode);
}
