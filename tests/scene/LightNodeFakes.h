#pragma once

#include "scene/lightnode/CLightNodeBase.h"
#include "scene/lightnode/CLightPaintData.h"
#include "scene/lightnode/CProjectAsset.h"
#include "scene/shading/IGlobalDataController.h"
#include "scene/lightnode/IGlowvexInternalComms.h"
#include "scene/lightnode/ILightNodeProjectSettings.h"
#include "scene/lightnode/ILightNotifier.h"

#include <cstring>
#include <memory>
#include <string>

// Counts what a light node tells the light notifier.
class CFakeLightNotifier : public ILightNotifier
{
public:
    void NotifyAreaLightCreated(CLightNodeBase&, eZARIMLightType, bool) override { ++m_nCreated; }
    void NotifyAreaLightDeleted(CLightNodeBase&) override { ++m_nDeleted; }
    void CheckForAreaLightNotifyLightTransformed(CLightNodeBase&) override { ++m_nTransformed; }
    void CheckForAreaLightNotifyLightPropertyChanged(CLightNodeBase&) override { ++m_nProperty; }
    void UpdateAreaLightVisibility() override { ++m_nVisibility; }

    // Zeroes the counters so that a test can drop the calls made during its setup and count just
    // what follows.
    void Reset() { m_nCreated = m_nDeleted = m_nTransformed = m_nProperty = m_nVisibility = 0; }
    // A result of 0 shows that none of the notifications above came; a counter added later has to
    // go in here and in Reset().
    int Total() const
    {
        return m_nCreated + m_nDeleted + m_nTransformed + m_nProperty + m_nVisibility;
    }

    int m_nCreated = 0;
    int m_nDeleted = 0;
    int m_nTransformed = 0;
    int m_nProperty = 0;
    int m_nVisibility = 0;
};

// Gives answers that depend on no environment or stored settings: the strings come back emptied
// whatever the caller had in them, and the cache size is a fixed 256.
class CFakeGlobalDataController : public IGlobalDataController
{
public:
    int QueryPresetsDirectory(std::string& path) const override { path.clear(); return 1; }
    int QueryOIIOImageCacheSize(unsigned& megabytes) const override { megabytes = 256; return 1; }
    int QueryOCIOConfig(std::string& path) const override { path.clear(); return 1; }
    int QueryOCIOViewSpace(std::string& view) const override { view.clear(); return 2; }
    int QuerySmartDollyScale(float& scale) const override
    {
        // The scale is written whatever the answer code is, so a test can vary the two fields
        // independently.
        scale = m_fSmartDollyScale;
        return m_nSmartDollyAnswer;
    }

    float m_fSmartDollyScale = 1.0f;
    int m_nSmartDollyAnswer = 2;
};

// Registers itself as the current project while it lives.
class CFakeProjectSettings : public ILightNodeProjectSettings
{
public:
    CFakeProjectSettings() { SetCurrent(this); }
    // Registers null and does not bring back an earlier object, so the lifetimes of two of these
    // must not overlap.
    ~CFakeProjectSettings() override { SetCurrent(nullptr); }
    float GetDefaultDAScaler() const override { return m_fDefaultDAScaler; }
    eLightPaintMode GetLightPaintMode() const override { return m_eLightPaintMode; }
    bool CanLightBeRendered(const CLightNodeBase* node) override
    {
        // A null node gives false without reaching IsLightOn().
        return node && node->IsLightOn();
    }

    float m_fDefaultDAScaler = 1000.0f;
    eLightPaintMode m_eLightPaintMode = eLPM_Reflection;
};

// The base alone: the subclass operations answer plain values. MatricesChanged counts the calls
// and, while m_bValidate is set, marks the matrices current as a real node does.
class CTestLightNode : public CLightNodeBase
{
public:
    CTestLightNode(ILightNotifier& notifier, IGlobalDataController& controller)
        : CLightNodeBase(notifier, controller)
        , m_rNotifier(notifier)
    {
    }

    // The id and the card switch; the base state keeps its defaults.
    std::unique_ptr<CLightNodeBase> CreateRenderSnapshot() override
    {
        // The copy refers to the same notifier and controller as this node. Its call counter
        // starts at 0 and its m_bValidate at true, whatever this node has.
        auto copy = std::make_unique<CTestLightNode>(m_rNotifier, AccessGlobalDataController());
        copy->m_nNodeId = m_nNodeId;
        copy->m_bRenderToCard = m_bRenderToCard;
        return copy;
    }

    bool LoadProjectFromStream(const char** cursor, int version,
                               const std::string& projectFolder) override
    {
        return CLightNodeBase::LoadProjectFromStream(cursor, version, projectFolder);
    }
    bool SaveProjectToStream(std::string& text) override
    {
        return CLightNodeBase::SaveProjectToStream(text);
    }
    void ReserveMemoryForRendering(CThreadState&) const override {}
    float GetPeakLuminance() const override { return 100.0f; }
    int GetTestPointCount() const override { return 0; }
    bool GetTestPointLocation(int, float&, float&) override { return false; }
    float GetRenderAngleHint() override { return 0.0f; }
    eBlendModeTypes GetMasterBlend() const override { return eBMT_Add; }
    bool GetMasterInvertBlend() const override { return false; }
    float GetRenderableNodeValueModifier() const override { return 1.0f; }
    bool GetRenderToCard() const override { return m_bRenderToCard; }
    std::vector<CProjectAsset> GetAssetList() const override { return {}; }
    void UpdateAssetPath(unsigned, const char*) override {}
    bool PerformLightPaintOp(CLightPaintController&) override { return false; }
    bool StartUndoForLightPaintOp(CLightPaintController&) override { return false; }
    bool EndUndoForLightPaintOp(CLightPaintController&) override { return false; }
    void UpdateCurrentShaderViaLightPaint(CLightPaintController&, const CLiveRenderSettings&,
                                          eLightPaintMode) override
    {
    }
    // Gives the identity whatever transform the node holds, so results based on this matrix do not
    // follow the node's position or rotation.
    void GetWorldMatrix(Imath::M44f& matrix) override { matrix.makeIdentity(); }

    // Marks both matrices current, as the consumers of the dirty flags do.
    void Validate()
    {
        ClearMatricesDirty();
        CalculateAdvancedRotationMatrix();
    }

    bool m_bRenderToCard = false;
    bool m_bValidate = true;
    int m_nMatricesChanged = 0;
    ILightNotifier& m_rNotifier;

protected:
    void MatricesChanged() override
    {
        // Counted before the switch is looked at, so the call shows up either way. With
        // m_bValidate false the dirty flags are left alone for a test to examine.
        ++m_nMatricesChanged;
        if (m_bValidate)
            ClearMatricesDirty();
    }
};

// Copies the bytes of the float, which works at an offset of any alignment. The block must have
// sizeof(float) bytes left from offset on.
inline void PutFloat(uint8_t* block, size_t offset, float value)
{
    std::memcpy(block + offset, &value, sizeof value);
}

// Answers traces with a prepared result; the camera query likewise.
class CFakeTrace : public IGlowvexInternalComms
{
public:
    bool RequestTraceRay(unsigned x, unsigned y, CLightPaintData& result) override
    {
        ++m_nTraces;
        m_nLastX = x;
        m_nLastY = y;
        m_bGivenEvent = result.m_bHasEvent;
        // Taken before the copies below overwrite these values. Only the hit distance and the U of
        // the view ray are compared, so other leftovers in result go unnoticed.
        m_bGivenZeroData = result.GetHitDistance() == 0.0f && result.GetViewRayUV().x == 0.0f;
        // A failed trace has still been counted and its pixel recorded, but result stays as the
        // caller passed it.
        if (!m_bTraceSucceeds)
            return false;
        // The blocks and the view ray are copied one by one rather than by assigning the whole
        // object, so m_bHasEvent keeps the caller's value.
        std::memcpy(result.m_aHitBlock, m_Result.m_aHitBlock, sizeof m_Result.m_aHitBlock);
        std::memcpy(result.m_aIlluminationBlock, m_Result.m_aIlluminationBlock,
                    sizeof m_Result.m_aIlluminationBlock);
        std::memcpy(result.m_aReflectionBlock, m_Result.m_aReflectionBlock,
                    sizeof m_Result.m_aReflectionBlock);
        result.m_afViewRayUV[0] = m_Result.m_afViewRayUV[0];
        result.m_afViewRayUV[1] = m_Result.m_afViewRayUV[1];
        return true;
    }
    bool RequestGetCameraWorldTranslation(Imath::V3f& position) override
    {
        // The position is written even when the answer is false.
        position = m_vCamera;
        return m_bCameraSucceeds;
    }

    // The blocks are raw bytes, so these offsets must agree with where CLightPaintData looks for
    // the values. A pair takes two neighbouring floats: U at byte 96 and V at 96 + 4 = 100. Bytes
    // outside the written ones keep what they had.
    void SetHit(float distance, Imath::V2f illumination, Imath::V2f reflection, Imath::V2f view)
    {
        PutFloat(m_Result.m_aHitBlock, 48, distance);
        PutFloat(m_Result.m_aIlluminationBlock, 96, illumination.x);
        PutFloat(m_Result.m_aIlluminationBlock, 100, illumination.y);
        PutFloat(m_Result.m_aReflectionBlock, 96, reflection.x);
        PutFloat(m_Result.m_aReflectionBlock, 100, reflection.y);
        m_Result.m_afViewRayUV[0] = view.x;
        m_Result.m_afViewRayUV[1] = view.y;
    }

    CLightPaintData m_Result;
    bool m_bTraceSucceeds = true;
    bool m_bCameraSucceeds = true;
    Imath::V3f m_vCamera{0, 0, 5};
    int m_nTraces = 0;
    bool m_bGivenEvent = false;
    bool m_bGivenZeroData = false;
    unsigned m_nLastX = 0;
    unsigned m_nLastY = 0;
};
