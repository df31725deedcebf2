#pragma once

#include "scene/shading/CBlendFloatNode.h"
#include "scene/lightnode/CCookieProps.h"
#include "scene/shading/CHSVAOverrides.h"
#include "scene/lightnode/CLightNodeBase.h"
#include "scene/lightnode/CLightNodeSuperLightData.h"
#include "scene/shading/CNodeGradientLight.h"
#include "scene/shading/CNodeImageLight.h"
#include "scene/shading/CNodeSkyLight.h"
#include "scene/shading/CNodeSolidLight.h"
#include "scene/shading/CNodeSynthLight.h"
#include "scene/lightnode/CProjectAsset.h"
#include "scene/lightnode/CProjectionProps.h"
#include "scene/shading/CRenderableNode.h"
#include "scene/lightnode/IMatrixValidation.h"

struct CCanvasFrame;

// The light node: a shaped light (its cookie) placed on the canvas by one of three projections,
// coloured by one of five master shaders, with up to four channel overrides that blend a further
// shader into one output channel of the master. It owns its shader graph (25 shader nodes, 24
// blend nodes and the end node), built once and rewired from its settings.
class CLNSuperLight : public CLightNodeBase,
                      public CLightNodeSuperLightData,
                      public IMatrixValidation
{
public:
    using CProjectionProps = ::CProjectionProps;

    CLNSuperLight(eLightNodeTypes type, ILightNotifier& notifier,
                  IGlobalDataController& globalDataController);
    ~CLNSuperLight() override = default;

    // The whole record "node" (CLNSuperLight_Record.cpp): the base keys, then the parameter
    // block and every shader record. Loading refuses a missing element or an out-of-range
    // setting with false.
    bool LoadProjectFromStream(const char** cursor, int version,
                               const std::string& projectFolder) override;
    bool SaveProjectToStream(std::string& text) override;
    // Where the record "node" that the text is in, or that opens next, ends (just after its
    // closing tag), read from the record's structure so that texts holding closing tags do not
    // end it early; null when there is no such record.
    static const char* FindNodeRecordEnd(const char* text);

    // A super light of the same settings, placement and wiring (CLNSuperLight_Snapshot.cpp).
    std::unique_ptr<CLightNodeBase> CreateRenderSnapshot() override;
    void ReserveMemoryForRendering(CThreadState& state) const override;
    float GetPeakLuminance() const override;
    int GetTestPointCount() const override;
    bool GetTestPointLocation(int index, float& theta, float& phi) override;
    float GetRenderAngleHint() override;
    eBlendModeTypes GetMasterBlend() const override;
    bool GetMasterInvertBlend() const override;
    float GetRenderableNodeValueModifier() const override;
    bool GetRenderToCard() const override;
    // The master image (when the master shader is the image shader, even without a file) and
    // every channel image shader that has a file, whether or not the channel is overridden.
    std::vector<CProjectAsset> GetAssetList() const override;
    // For each image record whose file the last load refused (the record is without an image):
    // its asset label, ": " and the reason.
    std::vector<std::string> GetRefusedPictures() const;
    // Slot 0 is the master image record, 1 to 4 the channel image records; null clears.
    void UpdateAssetPath(unsigned slot, const char* path) override;
    void UpdateTestPoints() override;
    void GetHandleOffet(Imath::V3f& offset) const override;
    bool PerformLightPaintOp(CLightPaintController& controller) override;
    bool StartUndoForLightPaintOp(CLightPaintController& controller) override;
    bool EndUndoForLightPaintOp(CLightPaintController& controller) override;
    void UpdateCurrentShaderViaLightPaint(CLightPaintController& controller,
                                          const CLiveRenderSettings& settings,
                                          eLightPaintMode mode) override;
    bool CalculateCanvasUVAnchorPos(float& u, float& v) override;
    void GetWorldMatrix(Imath::M44f& matrix) override;
    bool AreMatriciesValid() override;
    void RecalcualteMatricies() override;

    // Master and channel settings back to the defaults of a new light; neither rebuilds the
    // cookie nor rewires.
    void InitialiseProperties();
    // Connects the U and V inputs of every shader node to the end node; done once.
    void InitialiseStaticShaderConnections();
    // Points the end node's four channels at the master shader, or at a channel's blend of its
    // override shader and the master, as the settings say.
    void UpdateLightShaderConnections();
    CNodeUVtoHSVA& AccessCurrentMasterShaderNode();
    CNodeUVtoHSVA& AccessCurrentOverrideShaderNode(int channel);
    CRenderableNode& AccessRenderableNode() { return m_RenderableNode; }
    const CRenderableNode& AccessRenderableNode() const { return m_RenderableNode; }
    CCookieProps& AccessCookieProps() { return m_CookieProps; }
    const CProjectionProps& AccessProjectionProps() const { return m_ProjectionProps; }

    // Stores the projection with its default size: 3D 0.2 x 0.2; planar 1.5 x 3.0 and
    // spherical 1 x 1, both with advanced rotations off and no rotation steps left. Nobody is
    // told.
    void SetMasterProjection(eProjectionTypes projection);
    // A card-rendering 3D light's area-light card; nothing is filled for other lights.
    void GetWorldAreaLightDetails(Imath::V3f& position, Imath::V2f& size,
                                  Imath::M44f& rotationWorld, Imath::M44f& world);

    // Per-pixel mappings into light space; they only read the matrices. False when the pixel
    // cannot belong to the light or the light uses another projection.
    bool ProjectToWorldAndEarlyReject(const Imath::V3f& direction, Imath::V3f& out) const;
    bool ProjectToPolarAndEarlyReject(const Imath::V3f& direction, Imath::V3f& out) const;
    bool ProjectToPatchAndEarlyReject(int x, int y, int width, float uStart, float vStart,
                                      float zoom, Imath::V3f& out, bool mirror) const;
    // Whether a light-space point lies inside the master cookie.
    bool CheckShapeClipping(const Imath::V3f& point) const;

    // Undo states and copies (CLNSuperLight_Record.cpp). Restoring a state or copying another
    // node also rebuilds the outline and rewires the graph for the settings taken over.
    std::unique_ptr<CUndoEntry> CreateUndoEntry(eUndoType type) const override;
    void WriteToUndoBuffer(CBaseUndoEntryDataBlock& block, unsigned id) const override;
    void CopyFromUndoBuffer(const CBaseUndoEntryDataBlock& block, bool restoreId) override;
    void InitialiseFromOther(CLightNodeBase& other) override;
    void GetAreaLightUndoStates(const CBaseUndoEntryDataBlock& block, bool& removed,
                                bool& added) override;

    // Rendering (CLNSuperLight_Render.cpp).
    bool RenderPixel(CThreadState& state, int x, int y, int width, int height, bool coverageOnly,
                     CCacheColour* out, int unused, int index, CLiveRenderSettings* settings,
                     bool evaluateOnly) override;
    bool CreatePreviewFloat(int width, int height, int firstRow, int endRow, CCacheColour* out,
                            int rowStrideBytes, CThreadState& state) override;
    bool RenderProductionChunk(const CRenderJobChunk& band, CThreadState& state,
                               std::string& error) override;
    bool RenderCanvasChunk(const CRenderJobChunk& band, CThreadState& state,
                           std::string& error) override;
    bool IsNodeUnderUVPos(float u, float v, const CLiveRenderSettings& target) override;
    // Evaluates the graph for the U and V already in the state: hsva as the graph gives it,
    // rgba its conversion to red, green and blue (alpha unchanged).
    bool CalculateHSVA(Imath::Color4f& hsva, Imath::Color4f& rgba, CThreadState& state);

protected:
    void MatricesChanged() override;

private:
    // Rendering helpers.
    bool MapCanvasPixel(int x, int y, const CCanvasFrame& frame, Imath::V3f& point) const;
    bool ShadeLightPoint(CThreadState& state, float u, float v, float peakScale,
                         CCacheColour& colour);
    float GetPeakScale() const;
    // After the settings were replaced: the outline for the master cookie, the graph's wiring
    // and the test points.
    void RebuildOutlineAndWiring();
    // Advanced rotations off and the rotation steps emptied, without telling the notifier.
    void TurnAdvancedRotationsOffQuietly();
    bool LoadSuperLightRecord(const char** cursor, int version, const std::string& projectFolder);
    // The node's name in UTF-8 and the slot's name in brackets.
    std::string AssetLabel(unsigned slot) const;

    void ApplyNewLightDefaults();
    CBlendFloatNode* ChannelBlendNode(int channel);
    float ShaderPeak(eShaderTypes shader, int channel) const;

    CRenderableNode m_RenderableNode;
    CNodeSynthLight m_MasterSynthNode;
    CNodeImageLight m_MasterImageNode;
    CNodeGradientLight m_MasterGradientNode;
    CNodeSolidLight m_MasterSolidNode;
    CNodeSkyLight m_MasterSkyNode;
    CHSVAOverrides<CNodeSynthLight> m_SynthOverrides;
    CHSVAOverrides<CNodeImageLight> m_ImageOverrides;
    CHSVAOverrides<CNodeGradientLight> m_GradientOverrides;
    CHSVAOverrides<CNodeSolidLight> m_SolidOverrides;
    CHSVAOverrides<CNodeSkyLight> m_SkyOverrides;
    CHSVAOverrides<CBlendAdditiveFloat> m_AdditiveBlends;
    CHSVAOverrides<CBlendSubtractiveFloat> m_SubtractiveBlends;
    CHSVAOverrides<CBlendMultiplyFloat> m_MultiplyBlends;
    CHSVAOverrides<CBlendAmplifyFloat> m_AmplifyBlends;
    CHSVAOverrides<CBlendHighPassFloat> m_HighPassBlends;
    CHSVAOverrides<CBlendLowPassFloat> m_LowPassBlends;
    CProjectionProps m_ProjectionProps;
    CCookieProps m_CookieProps;
};
