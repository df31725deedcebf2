#pragma once

#include "scene/lightnode/LightNodeTypes.h"

#include <Imath/ImathMatrix.h>
#include <Imath/ImathVec.h>

#include <cstdint>
#include <list>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

class CBaseUndoEntryDataBlock;
class CBitmaskBuffer;
class CLightPaintController;
class CProjectAsset;
class CLiveRenderSettings;
class CNodeCreationParams;
class CRenderJobChunk;
class CThreadState;
class CUndoEntry;
struct CCacheColour;
enum eUndoType : int32_t;
class IGlobalDataController;
class ILightNotifier;

using RotationList = std::list<std::pair<eRotations, float>>;

// The common part of every light node: identity and name, placement on the lat-long canvas,
// size, rotations, light-paint placement, flags, the canvas pixels it was last drawn into and a
// snapshot that tells when its area light has moved. Angles are radians; the anchor's longitude
// is the canvas angle theta (u = longitude / 2 pi), its latitude the canvas angle phi.
//
// Operations named Update... store and tell the light notifier; Set... only store. Every
// effective change of a placement field marks the matrices and the rotation matrix dirty; the
// node brings its matrices up to date (MatricesChanged) before any public operation returns, so
// render bands only ever read them.
class CLightNodeBase
{
public:
    static constexpr int sm_nNameLength = 32;
    static const wchar_t* const sm_DefaultLightName;

    CLightNodeBase(ILightNotifier& notifier, IGlobalDataController& globalDataController);
    virtual ~CLightNodeBase();
    CLightNodeBase(const CLightNodeBase&) = delete;
    CLightNodeBase& operator=(const CLightNodeBase&) = delete;

    // The record. The base versions handle the base keys; the subclass calls them first and
    // continues the record with its own keys.
    virtual bool LoadProjectFromStream(const char** cursor, int version,
                                       const std::string& projectFolder) = 0;
    // Appends the record; false when a text in it would not read back whole (the record is
    // still written).
    virtual bool SaveProjectToStream(std::string& text) = 0;

    // A copy of the node for one render job, made on the thread that edits the node: every
    // setting, ramp and sky model, the colour processors (shared, never changed) and a shader
    // graph wired for those settings. It tells nobody of anything; render bands read only it.
    virtual std::unique_ptr<CLightNodeBase> CreateRenderSnapshot() = 0;
    virtual void ReserveMemoryForRendering(CThreadState& state) const = 0;
    virtual void GetAvailableLightPaintOperations(
        std::vector<std::pair<std::string, int>>& operations);
    virtual float GetPeakLuminance() const = 0;
    virtual int GetTestPointCount() const = 0;
    virtual bool GetTestPointLocation(int index, float& theta, float& phi) = 0;
    virtual float GetRenderAngleHint() = 0;
    virtual eBlendModeTypes GetMasterBlend() const = 0;
    virtual bool GetMasterInvertBlend() const = 0;
    virtual float GetRenderableNodeValueModifier() const = 0;
    // True when the node is an area light (rendered to a card).
    virtual bool GetRenderToCard() const = 0;
    // The image files the node uses, labelled with its name.
    virtual std::vector<CProjectAsset> GetAssetList() const = 0;
    virtual void UpdateAssetPath(unsigned slot, const char* path) = 0;
    virtual void UpdateTestPoints();
    virtual void RecalculateRotationsForGui();
    virtual void GetHandleOffet(Imath::V3f& offset) const;

    virtual void UpdatePosition(const CNodeCreationParams& params);
    virtual void UpdatePosition(float longitude, float latitude);
    virtual void UpdatePosition(float longitude, float latitude, const Imath::V3f& cameraPos,
                                eLightPaintMode mode);
    virtual void UpdatePosition(float longitude, float latitude, const Imath::V3f& paintPos,
                                const Imath::V3f& cameraPos, eLightPaintMode mode);
    virtual void UpdateDimensions(float scaleX, float scaleY);
    virtual void UpdateRotation(float angle);
    virtual void UpdateRotation(float angle, eRotations axis);
    virtual void UpdateCenterOffset(const Imath::V2f& offset);
    virtual void UpdateLightPaintPos(const Imath::V3f& paintPos, const Imath::V3f& cameraPos);
    virtual void UpdateDolly(float dolly);
    virtual void UpdateDAScaler(float scaler);
    virtual void UpdateLastUsedLightPaintMode(eLightPaintMode mode);
    virtual void UpdateMaintainReflectionSize(bool maintain);

    virtual bool PerformLightPaintOp(CLightPaintController& controller) = 0;
    virtual bool StartUndoForLightPaintOp(CLightPaintController& controller) = 0;
    virtual bool EndUndoForLightPaintOp(CLightPaintController& controller) = 0;
    virtual void UpdateCurrentShaderViaLightPaint(CLightPaintController& controller,
                                                  const CLiveRenderSettings& settings,
                                                  eLightPaintMode mode) = 0;

    // Names longer than 31 characters are cut to 31.
    virtual void UpdateName(const std::wstring& name);
    // Whether a project can store name so that it reads back whole: the record's text cannot
    // hold the closing tag of its own element. sm_szUnstorableName says so to the user.
    static bool IsStorableName(const std::wstring& name);
    static constexpr const char* sm_szUnstorableName =
        "Node names cannot contain \"</nodename>\": a saved project could not read the name "
        "back.\n";
    virtual bool CalculateCanvasUVAnchorPos(float& u, float& v);
    virtual void UpdateRotationSpace(eRotationSpace space);
    virtual void UpdateUseAdvancedRotations(bool on);
    virtual void GetWorldMatrix(Imath::M44f& matrix) = 0;
    // Keeps the pointer (not a copy) as the name of initialisations given none.
    virtual void InitialiseBase(const wchar_t* defaultName);
    virtual void InitialiseFromOther(CLightNodeBase& other);

    // Rendering (CLNSuperLight_Render.cpp) and undo states (CLightNodeBase_Undo.cpp,
    // CLNSuperLight_Record.cpp). A node that cannot render answers false and writes nothing.
    virtual std::unique_ptr<CUndoEntry> CreateUndoEntry(eUndoType type) const;
    // The base part of an undo state: id (and the caller's id of the entry), type, placement,
    // rotations, flags, name and light-paint data. Blocks of another kind are left alone.
    virtual void WriteToUndoBuffer(CBaseUndoEntryDataBlock& block, unsigned id) const;
    virtual void CopyFromUndoBuffer(const CBaseUndoEntryDataBlock& block, bool restoreId);
    // Whether the node stopped (removed) or started (added) rendering to a card compared with
    // the state in block.
    virtual void GetAreaLightUndoStates(const CBaseUndoEntryDataBlock& block, bool& removed,
                                        bool& added);
    virtual bool RenderPixel(CThreadState& state, int x, int y, int width, int height,
                             bool coverageOnly, CCacheColour* out, int unused, int index,
                             CLiveRenderSettings* settings, bool evaluateOnly);
    virtual bool CreatePreviewFloat(int width, int height, int firstRow, int endRow,
                                    CCacheColour* out, int rowStrideBytes, CThreadState& state);
    virtual bool RenderProductionChunk(const CRenderJobChunk& band, CThreadState& state,
                                       std::string& error);
    virtual bool RenderCanvasChunk(const CRenderJobChunk& band, CThreadState& state,
                                   std::string& error);
    virtual bool IsNodeUnderUVPos(float u, float v, const CLiveRenderSettings& target);

    // Store only, with dirty marking; nobody is told.
    void SetPosition(float longitude, float latitude);
    void SetScale(float scaleX, float scaleY);
    void SetEulerRotation(float angle);
    void SetCenterOffset(const Imath::V2f& offset);
    void SetLightPaintPos(const Imath::V3f& paintPos);
    void SetLightPaintCameraPos(const Imath::V3f& cameraPos);
    void SetDolly(float dolly);
    void SetDAScaler(float scaler);
    void SetLastUsedLightPaintMode(eLightPaintMode mode);
    void SetMaintainReflectionSize(bool maintain);
    void SetRotationSpace(eRotationSpace space);
    void SetUseAdvancedRotations(bool on);

    void SetToSolo(bool solo);
    void SetToLightOn(bool lightOn);

    void InitialiseFromParameters(eLightNodeTypes type, const wchar_t* name, float longitude,
                                  float latitude, float scaleX, float scaleY,
                                  const RotationList& rotations, eLightNodeBlends blend,
                                  bool solo, bool lightOn, bool pickable, bool locked,
                                  const Imath::V3f& paintPos, const Imath::V3f& cameraPos,
                                  float dolly, float daScaler, eLightPaintMode mode,
                                  bool maintainReflectionSize, const Imath::V2f& centerOffset,
                                  eRotationSpace space, bool advancedRotations, float eulerZ);
    void InitialiseFromDefaultParameters();

    // Rotations.
    void UpdateRotation(float angle, eRotations axis, bool notify);
    void ResetRotationCache();
    void ResetRotationArray();
    void CalculateAdvancedRotationMatrix();
    Imath::M44f GetRotationAdjustmentMatrix();
    void CalcBaseAdjustmentMatrix(Imath::M44f& matrix) const;
    void CalcFaceRotationMatrix(Imath::M44f& matrix) const;
    void CalcLatLongRotationMatrix(Imath::M44f& matrix) const;
    void CalcLocalTranslationMatrix(Imath::M44f& matrix) const;
    void CalcRotationWorldMatrix(Imath::M44f& matrix);
    void GetLastRotationSetForCalculations(float& x, float& y, float& z);
    static void CalcEulerAngles(const Imath::M44f& matrix, Imath::V3f& angles);

    // World place and size, and the area-light placement.
    void CalcGeometicDetails(Imath::V3f& position, Imath::V2f& size) const;
    void CalcGeometicDetails(Imath::V3f& position) const;
    void AdjustGeometicDetailsForAreaLight(Imath::V3f direction, Imath::V3f& position,
                                           Imath::V2f& size) const;
    int CalcualteALTContext() const;
    float GetSmartDollyScaledValue() const;

    // Change detectors for the area light: true (and the snapshot updated) on a change.
    bool UpdateTransformsForAreaLightChange();
    bool UpdateNameForAreaLightChange();

    // (Re)creates the visibility buffer unless one of the same size exists.
    void InitialiseVisibilityBuffer(uint32_t bitCount, uint32_t height);
    CBitmaskBuffer* GetVisibilityBuffer() const { return m_pVisibilityBuffer.get(); }

    std::recursive_mutex& GetMutex() const { return m_mutex; }

    const wchar_t* GetName() const { return m_szName; }
    eLightNodeTypes GetNodeType() const { return m_eNodeType; }
    eLightNodeBlends GetBlendMode() const { return m_eBlendMode; }
    float GetLongitude() const { return m_fLongitude; }
    float GetLatitude() const { return m_fLatitude; }
    float GetScaleX() const { return m_fScaleX; }
    float GetScaleY() const { return m_fScaleY; }
    RotationList GetRotationList() const;
    float GetEulerZRotation() const { return m_fEulerZRotation; }
    const Imath::V3f& GetGuiEulerAngles() const { return m_vGuiEulerAngles; }
    const Imath::V2f& GetCenterOffset() const { return m_vCenterOffset; }
    bool IsSolo() const { return m_bSolo; }
    bool IsLightOn() const { return m_bLightOn; }
    const Imath::V3f& GetLightPaintPos() const { return m_vLightPaintPos; }
    const Imath::V3f& GetLightPaintCameraPos() const { return m_vLightPaintCameraPos; }
    float GetDolly() const { return m_fDolly; }
    float GetDAScaler() const { return m_fDAScaler; }
    eLightPaintMode GetLastUsedLightPaintMode() const { return m_eLastUsedLightPaintMode; }
    bool GetMaintainReflectionSize() const { return m_bMaintainReflectionSize; }
    eRotationSpace GetRotationSpace() const { return m_eRotationSpace; }
    bool GetUseAdvancedRotations() const { return m_bUseAdvancedRotations; }
    bool AreMatricesDirty() const { return m_bMatricesDirty; }
    bool IsRotationDirty() const { return m_bRotationDirty; }

    // Read and set directly by the project, the canvas and the panels.
    uint32_t m_nNodeId;
    bool m_bPickable;
    bool m_bLocked;
    bool m_bHighlight;

protected:
    // Called before a public operation that changed placement returns, while the matrices are
    // dirty; a node with projection matrices recomputes them here.
    virtual void MatricesChanged();
    IGlobalDataController& AccessGlobalDataController() const { return m_rGlobalDataController; }
    void InvalidateMatrices() { m_bMatricesDirty = true; }
    void ClearMatricesDirty() { m_bMatricesDirty = false; }

private:
    struct CAreaLightSnapshot
    {
        wchar_t m_szName[sm_nNameLength];
        float m_fLongitude;
        float m_fLatitude;
        float m_fScaleX;
        float m_fScaleY;
        RotationList m_lstRotations;
        Imath::V2f m_vCenterOffset;
        Imath::V3f m_vLightPaintPos;
        Imath::V3f m_vLightPaintCameraPos;
        float m_fDolly;
        float m_fDAScaler;
        eLightPaintMode m_eLastUsedLightPaintMode;
        bool m_bMaintainReflectionSize;
        eRotationSpace m_eRotationSpace;
        bool m_bUseAdvancedRotations;
        float m_fEulerZRotation;
    };

    // Stores the value as given (a zero keeps its sign, so a restored state saves as it was
    // written); only a value that compares unequal marks the matrices.
    template <class T> void StoreMarked(T& field, const T& value)
    {
        const bool changed = !(field == value);
        field = value;
        if (changed) {
            m_bMatricesDirty = true;
            m_bRotationDirty = true;
        }
    }
    void StoreLongitude(float longitude);
    void CopyName(const wchar_t* name);
    void RefreshAreaLightSnapshot();
    void FinishChange();
    void NotifyTransformed();

    wchar_t m_szName[sm_nNameLength];
    const wchar_t* m_pszDefaultName;
    float m_fLongitude;
    float m_fLatitude;
    float m_fScaleX;
    float m_fScaleY;
    RotationList m_lstRotations;
    Imath::M44f m_mAdvancedRotation;
    float m_fEulerZRotation;
    Imath::V3f m_vGuiEulerAngles;
    Imath::V2f m_vCenterOffset;
    eLightNodeTypes m_eNodeType;
    eLightNodeBlends m_eBlendMode;
    bool m_bSolo;
    bool m_bLightOn;
    std::unique_ptr<CBitmaskBuffer> m_pVisibilityBuffer;
    Imath::V3f m_vLightPaintPos;
    Imath::V3f m_vLightPaintCameraPos;
    float m_fDolly;
    float m_fDAScaler;
    eLightPaintMode m_eLastUsedLightPaintMode;
    bool m_bMaintainReflectionSize;
    eRotationSpace m_eRotationSpace;
    bool m_bUseAdvancedRotations;
    CAreaLightSnapshot m_AreaLightSnapshot;
    bool m_bMatricesDirty;
    bool m_bRotationDirty;
    ILightNotifier& m_rLightNotifier;
    IGlobalDataController& m_rGlobalDataController;
    mutable std::recursive_mutex m_mutex;
};

// Holds a node's rotation-list mutex for its lifetime.
class CRotationListLocker
{
public:
    explicit CRotationListLocker(const CLightNodeBase& node);
    virtual ~CRotationListLocker();
    CRotationListLocker(const CRotationListLocker&) = delete;
    CRotationListLocker& operator=(const CRotationListLocker&) = delete;

private:
    const CLightNodeBase& m_rNode;
};

// True when every element of the two matrices differs by less than 0.001.
bool MatrixCompare(const Imath::M44f& a, const Imath::M44f& b);
