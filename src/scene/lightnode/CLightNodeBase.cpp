/*
 * Holds a light's placement, size, rotations and light paint state, derives matrices and world
 * geometry from them, and writes and reads the light's record. A change stores its fields, then
 * calls FinishChange, which runs MatricesChanged while the matrices are marked dirty; the Update
 * methods also tell the notifier, after the fields are complete. Rotations live either in one
 * Euler Z angle or, in advanced mode, in a list that CalculateAdvancedRotationMatrix replays into
 * a cached matrix when m_bRotationDirty is set. The recursive m_mutex guards that list, so methods
 * holding it can call each other. A separate snapshot of the fields lets the area light code ask
 * what has changed since it last looked.
 */
#include "scene/lightnode/CLightNodeBase.h"

#include "core/CCoordinateTransforms.h"
#include "core/TaggedText.h"
#include "scene/lightnode/CBitmaskBuffer.h"
#include "scene/lightnode/CNodeCreationParams.h"
#include "scene/shading/IGlobalDataController.h"
#include "scene/lightnode/ILightNodeProjectSettings.h"
#include "scene/lightnode/ILightNotifier.h"
#include "scene/shading/RecordReading.h"

#include <QtGlobal>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <cwchar>
#include <limits>

namespace {

constexpr float g_fPi = 3.1415927f;
constexpr float g_fHalfPi = 1.5707964f;
constexpr float g_fTwoPi = 6.2831855f;
// Start value of the snapshot's placement fields, far from any real one, so that the first
// comparison reports a change.
constexpr float g_fLargest = std::numeric_limits<float>::max();
constexpr float g_fChangeTolerance = 0.001f;

// Kinds serve as index into matrix rows and three-element arrays further down, so other values
// must be filtered out before that.
bool IsValidRotationKind(eRotations kind)
{
    return kind == eRot_X || kind == eRot_Y || kind == eRot_Z;
}

// Type 3 lies inside the range but is refused, and a record that carries it fails to load.
bool IsValidNodeType(unsigned type)
{
    return type <= eLNT_SuperLight && type != 3;
}

bool IsValidLightPaintMode(unsigned mode)
{
    return mode <= eLPM_Illumination || mode == eLPM_Never;
}

// Shared by saving, loading and IsStorableName, so that the check tests the same element that is
// written.
const char* const g_szNameKey = "nodename";

bool IsFinite(const Imath::V2f& v)
{
    return std::isfinite(v.x) && std::isfinite(v.y);
}

bool IsFinite(const Imath::V3f& v)
{
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

// Changes below 0.001 count as none: 1.0 and 1.0005 do not differ. A value that is not a number
// compares as unchanged too.
bool Differs(float a, float b)
{
    return std::fabs(a - b) >= g_fChangeTolerance;
}

Imath::M44f EulerRotation(float x, float y, float z)
{
    Imath::M44f matrix;
    matrix.rotate(Imath::V3f(x, y, z));
    return matrix;
}

// An optional element is read only when it lies ahead of the cursor and before limit (when limit
// occurs at all), so that a key missing from one record is never taken from a later one.
bool IsOptionalAhead(const char* cursor, const char* name, const char* limit)
{
    // cursor is this function's own copy, so looking ahead does not move the caller's position.
    const char* value = nullptr;
    if (!FindNextDataString(&cursor, name, &value))
        return false;
    const char* end = std::strstr(cursor, limit);
    return !end || value <= end;
}

constexpr const char* g_szRecordEnd = "</node>";

// An optional float of this record, stored when present; false when present but not finite.
bool ReadOptionalFiniteFloat(const char** cursor, const char* name, float& value)
{
    float read = 0.0f;
    if (!IsOptionalAhead(*cursor, name, g_szRecordEnd) || !ReadDataString(cursor, name, read))
        return true;
    // The check comes before the store, so a caller's default survives both a missing element and
    // a bad one.
    if (!std::isfinite(read))
        return false;
    value = read;
    return true;
}

} // namespace

const wchar_t* const CLightNodeBase::sm_DefaultLightName = L"Light";

// The node id starts as all ones, the same value LoadProjectFromStream gives a record without an
// id. Both dirty flags start set, so the first rotation query builds its matrix.
CLightNodeBase::CLightNodeBase(ILightNotifier& notifier,
                               IGlobalDataController& globalDataController)
    : m_nNodeId(0xFFFFFFFFu)
    , m_bPickable(true)
    , m_bLocked(false)
    , m_bHighlight(false)
    , m_szName{}
    , m_pszDefaultName(sm_DefaultLightName)
    , m_fLongitude(0.0f)
    , m_fLatitude(0.0f)
    , m_fScaleX(1.0f)
    , m_fScaleY(1.0f)
    , m_fEulerZRotation(0.0f)
    , m_vGuiEulerAngles(0.0f, 0.0f, 0.0f)
    , m_vCenterOffset(0.0f, 0.0f)
    , m_eNodeType(eLNT_None)
    , m_eBlendMode(eLNB_Default)
    , m_bSolo(false)
    , m_bLightOn(true)
    , m_vLightPaintPos(0.0f, 0.0f, 0.0f)
    , m_vLightPaintCameraPos(0.0f, 0.0f, 0.0f)
    , m_fDolly(1.0f)
    , m_fDAScaler(ILightNodeProjectSettings::CurrentDefaultDAScaler())
    , m_eLastUsedLightPaintMode(eLPM_Never)
    , m_bMaintainReflectionSize(false)
    , m_eRotationSpace(eRS_Free)
    , m_bUseAdvancedRotations(false)
    , m_AreaLightSnapshot{{},
                          g_fLargest,
                          g_fLargest,
                          g_fLargest,
                          g_fLargest,
                          {},
                          Imath::V2f(0.0f, 0.0f),
                          Imath::V3f(g_fLargest, g_fLargest, g_fLargest),
                          Imath::V3f(0.0f, 0.0f, 0.0f),
                          g_fLargest,
                          g_fLargest,
                          eLPM_Never,
                          false,
                          eRS_Free,
                          false,
                          0.0f}
    , m_bMatricesDirty(true)
    , m_bRotationDirty(true)
    , m_rLightNotifier(notifier)
    , m_rGlobalDataController(globalDataController)
{
}

CLightNodeBase::~CLightNodeBase() = default;

// Empty here; a hook for recomputing what depends on the stored fields.
void CLightNodeBase::MatricesChanged()
{
}

// Call it after the last store of a change, so that the hook runs once and sees all fields in
// step, not half of them.
void CLightNodeBase::FinishChange()
{
    if (m_bMatricesDirty)
        MatricesChanged();
}

void CLightNodeBase::NotifyTransformed()
{
    m_rLightNotifier.CheckForAreaLightNotifyLightTransformed(*this);
}

// Adds or takes off a single turn, which is enough for angles from -2 pi to 4 pi: -0.5 becomes
// 5.78 and 7 becomes 0.72. Exactly 2 pi is kept and not turned into 0.
void CLightNodeBase::StoreLongitude(float longitude)
{
    if (longitude < 0.0f)
        longitude += g_fTwoPi;
    else if (longitude > g_fTwoPi)
        longitude -= g_fTwoPi;
    StoreMarked(m_fLongitude, longitude);
}

// Clearing the whole buffer first leaves a terminator after at most sm_nNameLength - 1 characters;
// a longer name is cut and a null one gives an empty name. The source must not be m_szName itself,
// which is wiped before the copy.
void CLightNodeBase::CopyName(const wchar_t* name)
{
    std::fill(std::begin(m_szName), std::end(m_szName), L'\0');
    if (name)
        std::wcsncpy(m_szName, name, sm_nNameLength - 1);
}

// --- Virtual operations with a base behaviour ---

void CLightNodeBase::GetAvailableLightPaintOperations(
    std::vector<std::pair<std::string, int>>& operations)
{
    operations.clear();
    operations.emplace_back("Position Node", 0);
}

void CLightNodeBase::UpdateTestPoints()
{
}

void CLightNodeBase::GetHandleOffet(Imath::V3f& offset) const
{
    offset = Imath::V3f(0.0f, 0.0f, 0.0f);
}

// Longitude spans the map's width and latitude its height: pi and pi / 2 give the centre, (0.5,
// 0.5).
bool CLightNodeBase::CalculateCanvasUVAnchorPos(float& u, float& v)
{
    u = m_fLongitude / g_fTwoPi;
    v = m_fLatitude / g_fPi;
    return true;
}

// Keeps the pointer, not a copy, so the string must live as long as the light.
void CLightNodeBase::InitialiseBase(const wchar_t* defaultName)
{
    m_pszDefaultName = defaultName;
}

// The other light's mutex stays locked during the whole call because its rotation list is passed
// by reference; this light's own mutex is taken inside. The node id is not copied, so a caller
// that needs the same id must set it afterwards.
void CLightNodeBase::InitialiseFromOther(CLightNodeBase& other)
{
    std::lock_guard<std::recursive_mutex> lock(other.m_mutex);
    InitialiseFromParameters(other.m_eNodeType, other.m_szName, other.m_fLongitude,
                             other.m_fLatitude, other.m_fScaleX, other.m_fScaleY,
                             other.m_lstRotations, other.m_eBlendMode, other.m_bSolo,
                             other.m_bLightOn, other.m_bPickable, other.m_bLocked,
                             other.m_vLightPaintPos, other.m_vLightPaintCameraPos, other.m_fDolly,
                             other.m_fDAScaler, other.m_eLastUsedLightPaintMode,
                             other.m_bMaintainReflectionSize, other.m_vCenterOffset,
                             other.m_eRotationSpace, other.m_bUseAdvancedRotations,
                             other.m_fEulerZRotation);
}

// --- Placement updates ---

void CLightNodeBase::UpdatePosition(const CNodeCreationParams& params)
{
    if (!params.m_bValid)
        return;
    const auto mode = static_cast<eLightPaintMode>(params.m_nLightPaintMode);
    if (mode == eLPM_Never)
        UpdatePosition(params.m_fLongitude, params.m_fLatitude);
    UpdatePosition(params.m_fLongitude, params.m_fLatitude, params.m_vLightPaintPos,
                   params.m_vLightPaintCameraPos, mode);
}

void CLightNodeBase::UpdatePosition(float longitude, float latitude)
{
    UpdatePosition(longitude, latitude, m_vLightPaintPos, m_vLightPaintCameraPos,
                   m_eLastUsedLightPaintMode);
}

void CLightNodeBase::UpdatePosition(float longitude, float latitude,
                                    const Imath::V3f& cameraPos, eLightPaintMode mode)
{
    UpdatePosition(longitude, latitude, m_vLightPaintPos, cameraPos, mode);
}

// The other overloads end here. The notifier is called last, when position, paint state and
// rotation matrix already agree.
void CLightNodeBase::UpdatePosition(float longitude, float latitude, const Imath::V3f& paintPos,
                                    const Imath::V3f& cameraPos, eLightPaintMode mode)
{
    StoreLongitude(longitude);
    StoreMarked(m_fLatitude, latitude);
    StoreMarked(m_vLightPaintPos, paintPos);
    StoreMarked(m_vLightPaintCameraPos, cameraPos);
    StoreMarked(m_eLastUsedLightPaintMode, mode);
    CalculateAdvancedRotationMatrix();
    FinishChange();
    NotifyTransformed();
}

void CLightNodeBase::UpdateDimensions(float scaleX, float scaleY)
{
    StoreMarked(m_fScaleX, scaleX);
    StoreMarked(m_fScaleY, scaleY);
    UpdatePosition(m_fLongitude, m_fLatitude);
    NotifyTransformed();
}

void CLightNodeBase::UpdateCenterOffset(const Imath::V2f& offset)
{
    StoreMarked(m_vCenterOffset, offset);
    FinishChange();
    NotifyTransformed();
}

void CLightNodeBase::UpdateLightPaintPos(const Imath::V3f& paintPos, const Imath::V3f& cameraPos)
{
    StoreMarked(m_vLightPaintPos, paintPos);
    StoreMarked(m_vLightPaintCameraPos, cameraPos);
    FinishChange();
    NotifyTransformed();
}

void CLightNodeBase::UpdateDolly(float dolly)
{
    StoreMarked(m_fDolly, dolly);
    FinishChange();
    NotifyTransformed();
}

void CLightNodeBase::UpdateDAScaler(float scaler)
{
    StoreMarked(m_fDAScaler, scaler);
    FinishChange();
    NotifyTransformed();
}

// The mode only affects geometry through AdjustGeometicDetailsForAreaLight, which runs for lights
// rendered to a card, so other lights send no notice.
void CLightNodeBase::UpdateLastUsedLightPaintMode(eLightPaintMode mode)
{
    StoreMarked(m_eLastUsedLightPaintMode, mode);
    FinishChange();
    if (GetRenderToCard())
        NotifyTransformed();
}

// Like the paint mode, this flag only matters to a card, where it selects the sizing used for
// reflections.
void CLightNodeBase::UpdateMaintainReflectionSize(bool maintain)
{
    StoreMarked(m_bMaintainReflectionSize, maintain);
    FinishChange();
    if (GetRenderToCard())
        NotifyTransformed();
}

void CLightNodeBase::UpdateName(const std::wstring& name)
{
    CopyName(name.c_str());
    m_rLightNotifier.CheckForAreaLightNotifyLightPropertyChanged(*this);
}

// Trial write into a scratch string; the result is the one SaveProjectToStream returns for the
// name, so a name can be refused before it is set.
bool CLightNodeBase::IsStorableName(const std::wstring& name)
{
    std::string scratch;
    return WriteDataString(g_szNameKey, name.c_str(), scratch);
}

void CLightNodeBase::SetToSolo(bool solo)
{
    m_bSolo = solo;
    m_rLightNotifier.UpdateAreaLightVisibility();
}

void CLightNodeBase::SetToLightOn(bool lightOn)
{
    m_bLightOn = lightOn;
    m_rLightNotifier.CheckForAreaLightNotifyLightPropertyChanged(*this);
}

// --- Setters that tell nobody ---

void CLightNodeBase::SetPosition(float longitude, float latitude)
{
    StoreLongitude(longitude);
    StoreMarked(m_fLatitude, latitude);
    FinishChange();
}

void CLightNodeBase::SetScale(float scaleX, float scaleY)
{
    StoreMarked(m_fScaleX, scaleX);
    StoreMarked(m_fScaleY, scaleY);
    FinishChange();
}

// Unlike UpdateRotation(angle), this leaves the rotation list alone and also stores the angle in
// advanced mode.
void CLightNodeBase::SetEulerRotation(float angle)
{
    StoreMarked(m_fEulerZRotation, angle);
    FinishChange();
}

void CLightNodeBase::SetCenterOffset(const Imath::V2f& offset)
{
    StoreMarked(m_vCenterOffset, offset);
    FinishChange();
}

void CLightNodeBase::SetLightPaintPos(const Imath::V3f& paintPos)
{
    StoreMarked(m_vLightPaintPos, paintPos);
    FinishChange();
}

void CLightNodeBase::SetLightPaintCameraPos(const Imath::V3f& cameraPos)
{
    StoreMarked(m_vLightPaintCameraPos, cameraPos);
    FinishChange();
}

void CLightNodeBase::SetDolly(float dolly)
{
    StoreMarked(m_fDolly, dolly);
    FinishChange();
}

void CLightNodeBase::SetDAScaler(float scaler)
{
    StoreMarked(m_fDAScaler, scaler);
    FinishChange();
}

void CLightNodeBase::SetLastUsedLightPaintMode(eLightPaintMode mode)
{
    StoreMarked(m_eLastUsedLightPaintMode, mode);
    FinishChange();
}

void CLightNodeBase::SetMaintainReflectionSize(bool maintain)
{
    StoreMarked(m_bMaintainReflectionSize, maintain);
    FinishChange();
}

// Unlike UpdateRotationSpace, this keeps the recorded rotations.
void CLightNodeBase::SetRotationSpace(eRotationSpace space)
{
    StoreMarked(m_eRotationSpace, space);
    FinishChange();
}

void CLightNodeBase::SetUseAdvancedRotations(bool on)
{
    StoreMarked(m_bUseAdvancedRotations, on);
    FinishChange();
}

// --- Initialisation ---

void CLightNodeBase::InitialiseFromParameters(
    eLightNodeTypes type, const wchar_t* name, float longitude, float latitude, float scaleX,
    float scaleY, const RotationList& rotations, eLightNodeBlends blend, bool solo, bool lightOn,
    bool pickable, bool locked, const Imath::V3f& paintPos, const Imath::V3f& cameraPos,
    float dolly, float daScaler, eLightPaintMode mode, bool maintainReflectionSize,
    const Imath::V2f& centerOffset, eRotationSpace space, bool advancedRotations, float eulerZ)
{
    {
        // The lock covers the field stores and the rotation rebuild; the block closes before
        // FinishChange and the notifier calls, so this method does not hold it while listeners
        // run.
        std::lock_guard<std::recursive_mutex> lock(m_mutex);
        m_eNodeType = type;
        StoreMarked(m_fScaleX, scaleX);
        StoreMarked(m_fScaleY, scaleY);
        StoreLongitude(longitude);
        StoreMarked(m_fLatitude, latitude);

        // The light's own list may be passed in and is then left as it is. Another list is copied
        // without entries of unknown kind and in its original order, which matters because an
        // entry's effect depends on those before it.
        if (&rotations != &m_lstRotations) {
            RotationList copy;
            for (const auto& entry : rotations)
                if (IsValidRotationKind(entry.first))
                    copy.push_back(entry);
            m_lstRotations.swap(copy);
        }
        StoreMarked(m_vCenterOffset, centerOffset);

        m_eBlendMode = blend;
        m_bSolo = solo;
        m_bLightOn = lightOn;
        m_bPickable = pickable;
        m_bLocked = locked;
        m_bHighlight = false;

        StoreMarked(m_vLightPaintPos, paintPos);
        StoreMarked(m_vLightPaintCameraPos, cameraPos);
        StoreMarked(m_fDolly, dolly);
        StoreMarked(m_fDAScaler, daScaler);
        StoreMarked(m_eLastUsedLightPaintMode, mode);
        StoreMarked(m_bMaintainReflectionSize, maintainReflectionSize);
        StoreMarked(m_eRotationSpace, space);
        StoreMarked(m_bUseAdvancedRotations, advancedRotations);
        StoreMarked(m_fEulerZRotation, eulerZ);

        // A null name falls back to the light's default and then to the class default. The light's
        // own buffer is skipped, since CopyName would clear it before reading it.
        if (name != m_szName)
            CopyName(name ? name : (m_pszDefaultName ? m_pszDefaultName : sm_DefaultLightName));

        // Both flags are set by force, because a new rotation list alone marks nothing. The GUI
        // angles come last, as they are read from the rebuilt matrix or the Euler angle stored
        // above.
        m_bMatricesDirty = true;
        m_bRotationDirty = true;
        CalculateAdvancedRotationMatrix();
        RecalculateRotationsForGui();
    }
    FinishChange();
    NotifyTransformed();
    m_rLightNotifier.CheckForAreaLightNotifyLightPropertyChanged(*this);
}

void CLightNodeBase::InitialiseFromDefaultParameters()
{
    InitialiseFromParameters(eLNT_SuperLight, nullptr, g_fPi, g_fHalfPi, 0.2f, 0.2f,
                             RotationList(), eLNB_Default, false, true, true, false,
                             Imath::V3f(0.0f, 0.0f, 0.0f), Imath::V3f(0.0f, 0.0f, 0.0f), 1.0f,
                             1.0f, eLPM_Never, false, Imath::V2f(0.0f, 0.0f), eRS_Free, false,
                             0.0f);
}

// --- Rotations ---

void CLightNodeBase::UpdateRotation(float angle, eRotations axis, bool notify)
{
    if (!IsValidRotationKind(axis))
        return;
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    bool changed = false;
    // Entries hold an axis's absolute angle, not a step. Setting X 0.3, X 0.5, Y 0.2 and X 0.7
    // leaves X 0.5, Y 0.2, X 0.7: a repeat on the last axis overwrites, a change of axis appends.
    // A first angle of 0 adds nothing.
    if (m_lstRotations.empty()) {
        if (angle != 0.0f) {
            m_lstRotations.emplace_back(axis, angle);
            changed = true;
        }
    } else if (m_lstRotations.back().first == axis) {
        if (m_lstRotations.back().second != angle) {
            m_lstRotations.back().second = angle;
            changed = true;
        }
    } else {
        // Searching from the back finds the angle the axis has now. An axis without an entry
        // counts as 0, so setting an unchanged angle does not lengthen the list.
        auto latest = std::find_if(m_lstRotations.rbegin(), m_lstRotations.rend(),
                                   [axis](const auto& entry) { return entry.first == axis; });
        const bool found = latest != m_lstRotations.rend();
        if ((found && latest->second != angle) || (!found && angle != 0.0f)) {
            m_lstRotations.emplace_back(axis, angle);
            changed = true;
        }
    }
    // The matrix must be rebuilt before the GUI angles, which are taken from it in advanced mode.
    if (changed) {
        m_bMatricesDirty = true;
        m_bRotationDirty = true;
        CalculateAdvancedRotationMatrix();
        RecalculateRotationsForGui();
        FinishChange();
    }
    // Sent on request even when the angle was already set.
    if (notify)
        NotifyTransformed();
}

// Advanced mode takes any of the three axes; simple mode knows only the Z angle and ignores X and
// Y.
void CLightNodeBase::UpdateRotation(float angle, eRotations axis)
{
    if (m_bUseAdvancedRotations) {
        if (IsValidRotationKind(axis)) {
            UpdateRotation(angle, axis, false);
            NotifyTransformed();
        }
    } else if (axis == eRot_Z) {
        UpdateRotation(angle);
    }
}

void CLightNodeBase::UpdateRotation(float angle)
{
    if (m_bUseAdvancedRotations)
        return;
    // The reset sets the Euler angle to 0, so it has to come before the new angle is stored.
    ResetRotationCache();
    StoreMarked(m_fEulerZRotation, angle);
    FinishChange();
    NotifyTransformed();
}

// Drops the list and the Euler Z angle, which leaves the advanced rotation as identity. It sends
// no notice itself; its callers do so once their own changes are done.
void CLightNodeBase::ResetRotationCache()
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    m_lstRotations.clear();
    m_bMatricesDirty = true;
    m_bRotationDirty = true;
    CalculateAdvancedRotationMatrix();
    RecalculateRotationsForGui();
    StoreMarked(m_fEulerZRotation, 0.0f);
    FinishChange();
}

void CLightNodeBase::ResetRotationArray()
{
    ResetRotationCache();
    CalculateAdvancedRotationMatrix();
    FinishChange();
    NotifyTransformed();
}

// Recorded angles turn about axes of a frame that depends on the rotation space, so they lose
// their meaning when the space changes and are cleared.
void CLightNodeBase::UpdateRotationSpace(eRotationSpace space)
{
    StoreMarked(m_eRotationSpace, space);
    ResetRotationCache();
    CalculateAdvancedRotationMatrix();
    FinishChange();
    NotifyTransformed();
}

// Clears the rotation whichever way the mode is switched, so neither mode starts with angles left
// from the other.
void CLightNodeBase::UpdateUseAdvancedRotations(bool on)
{
    StoreMarked(m_bUseAdvancedRotations, on);
    ResetRotationCache();
    CalculateAdvancedRotationMatrix();
    FinishChange();
    NotifyTransformed();
}

// Advanced mode shows the Euler angles of the combined matrix, which generally differ from the
// angles in the list; simple mode shows only Z.
void CLightNodeBase::RecalculateRotationsForGui()
{
    m_vGuiEulerAngles = Imath::V3f(0.0f, 0.0f, 0.0f);
    if (m_bUseAdvancedRotations) {
        std::lock_guard<std::recursive_mutex> lock(m_mutex);
        if (m_bRotationDirty)
            CalculateAdvancedRotationMatrix();
        CalcEulerAngles(m_mAdvancedRotation, m_vGuiEulerAngles);
    } else {
        m_vGuiEulerAngles.z = m_fEulerZRotation;
    }
}

// Fixed turn that starts the chain base * face * latLong. CalcRotationWorldMatrix and
// CalculateAdvancedRotationMatrix must use the same chain, or advanced turns would go about the
// wrong axes.
void CLightNodeBase::CalcBaseAdjustmentMatrix(Imath::M44f& matrix) const
{
    matrix = EulerRotation(0.0f, g_fPi, -g_fHalfPi);
}

void CLightNodeBase::CalcFaceRotationMatrix(Imath::M44f& matrix) const
{
    matrix = EulerRotation(0.0f, 0.0f, m_fEulerZRotation);
}

void CLightNodeBase::CalcLatLongRotationMatrix(Imath::M44f& matrix) const
{
    if (!m_bUseAdvancedRotations) {
        matrix = EulerRotation(0.0f, m_fLatitude, -m_fLongitude);
        return;
    }
    // The spaces differ in which part of the placement turns the light: eRS_VLock replaces the
    // latitude with pi / 2, eRS_HLock leaves it out, eRS_Fixed ignores the position, and the rest
    // follow both angles. Simple mode has returned above and ignores the space.
    switch (m_eRotationSpace) {
    case eRS_VLock:
        matrix = EulerRotation(0.0f, g_fHalfPi, -m_fLongitude);
        break;
    case eRS_HLock:
        matrix = EulerRotation(0.0f, 0.0f, -m_fLongitude);
        break;
    case eRS_Fixed:
        matrix.makeIdentity();
        break;
    case eRS_Free:
    default:
        matrix = EulerRotation(0.0f, m_fLatitude, -m_fLongitude);
        break;
    }
}

// The base offset is zero, so the matrix is identity unless GetHandleOffet is overridden.
void CLightNodeBase::CalcLocalTranslationMatrix(Imath::M44f& matrix) const
{
    Imath::V3f offset;
    GetHandleOffet(offset);
    matrix.makeIdentity();
    matrix.translate(offset);
}

void CLightNodeBase::CalculateAdvancedRotationMatrix()
{
    Imath::M44f base, face, latLong;
    CalcBaseAdjustmentMatrix(base);
    CalcFaceRotationMatrix(face);
    CalcLatLongRotationMatrix(latLong);
    Imath::M44f frame = base * face * latLong;
    if (!m_bRotationDirty)
        return;

    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    m_mAdvancedRotation.makeIdentity();
    // Starting at 0 lets the first entry of an axis apply its whole angle.
    float lastAngle[3] = {0.0f, 0.0f, 0.0f};
    for (const auto& entry : m_lstRotations) {
        if (!IsValidRotationKind(entry.first))
            continue;
        const int k = static_cast<int>(entry.first);
        // With Imath's row vectors, the upper three rows of frame are the light's current axes in
        // world space. The axis is normalised again because rounding builds up over the products.
        const Imath::V3f axis(frame[k][0], frame[k][1], frame[k][2]);
        const float step = entry.second - lastAngle[k];
        lastAngle[k] = entry.second;
        Imath::M44f rotation;
        rotation.setAxisAngle(axis.normalized(), step);
        m_mAdvancedRotation = m_mAdvancedRotation * rotation;
        // Turning the frame along makes the next entry use the axes as they now stand; without
        // this, later turns would go about the starting axes.
        frame = frame * rotation;
    }
    m_bRotationDirty = false;
}

// Returns a copy taken under the lock, so a later rebuild cannot change it while the caller uses
// it. The rebuild locks m_mutex again, which works because it is recursive.
Imath::M44f CLightNodeBase::GetRotationAdjustmentMatrix()
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    if (m_bRotationDirty)
        CalculateAdvancedRotationMatrix();
    return m_mAdvancedRotation;
}

void CLightNodeBase::CalcRotationWorldMatrix(Imath::M44f& matrix)
{
    Imath::M44f base, face, latLong;
    CalcBaseAdjustmentMatrix(base);
    CalcFaceRotationMatrix(face);
    CalcLatLongRotationMatrix(latLong);
    // Row vectors apply the left factor first. The advanced rotation comes last because its axes
    // were taken from the frame the first three factors make.
    matrix = base * face * latLong * GetRotationAdjustmentMatrix();
}

void CLightNodeBase::GetLastRotationSetForCalculations(float& x, float& y, float& z)
{
    if (!m_bUseAdvancedRotations) {
        x = 0.0f;
        y = 0.0f;
        z = m_fEulerZRotation;
        return;
    }
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    float* angles[3] = {&x, &y, &z};
    bool seen[3] = {false, false, false};
    x = y = z = 0.0f;
    int seenCount = 0;
    // Walking backwards, the first entry met for an axis is its latest: X 0.5, Y 0.2, X 0.7 gives
    // x 0.7, y 0.2 and z 0. The walk stops once all three axes are found.
    for (auto it = m_lstRotations.rbegin(); it != m_lstRotations.rend() && seenCount < 3; ++it) {
        if (!IsValidRotationKind(it->first))
            continue;
        const int k = static_cast<int>(it->first);
        if (!seen[k]) {
            seen[k] = true;
            *angles[k] = it->second;
            ++seenCount;
        }
    }
}

// Takes apart a matrix built like EulerRotation's, where m[0][2] is minus the sine of y. The
// angles are one valid set, not necessarily those the user entered.
void CLightNodeBase::CalcEulerAngles(const Imath::M44f& m, Imath::V3f& angles)
{
    float x, y, z;
    // At a y of a quarter turn, x and z turn about the same line and cannot be told apart, so z is
    // set to 0 and x takes the whole turn. Testing with >= also catches rounding just past 1, for
    // which asin has no result.
    if (m[0][2] >= 1.0f) {
        x = std::atan2(-m[1][0], -m[2][0]);
        y = -g_fHalfPi;
        z = 0.0f;
    } else if (m[0][2] <= -1.0f) {
        x = std::atan2(m[1][0], m[2][0]);
        y = g_fHalfPi;
        z = 0.0f;
    } else {
        y = -std::asin(m[0][2]);
        const float c = std::cos(y);
        x = std::atan2(m[1][2] / c, m[2][2] / c);
        z = std::atan2(m[0][1] / c, m[0][0] / c);
    }
    angles = Imath::V3f(x, y, z);
    // Rebuilding the matrix from the angles checks them; a mismatch is only logged and the angles
    // are kept.
    if (!MatrixCompare(EulerRotation(x, y, z), m))
        qDebug(" *** EULER MATRIX MISMATCH *** [%f, %f, %f]", static_cast<double>(x),
               static_cast<double>(y), static_cast<double>(z));
}

// Returns a copy, so the caller can walk it without holding the lock.
RotationList CLightNodeBase::GetRotationList() const
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    return m_lstRotations;
}

// --- World place, size and area light ---

void CLightNodeBase::CalcGeometicDetails(Imath::V3f& position, Imath::V2f& size) const
{
    Imath::V3f direction;
    CCoordinateTransforms::GetWorldVectorFromCanvasUV(
        Imath::V2f(m_fLongitude / g_fTwoPi, m_fLatitude / g_fPi), direction);
    // The scales are half extents, so a scale of 0.2 gives a size of 0.4. Without a card the
    // position is the direction itself; a card gets its distance and final size below.
    size = Imath::V2f(2.0f * m_fScaleX, 2.0f * m_fScaleY);
    if (!GetRenderToCard())
        position = direction;
    else
        AdjustGeometicDetailsForAreaLight(direction, position, size);
}

void CLightNodeBase::CalcGeometicDetails(Imath::V3f& position) const
{
    Imath::V2f size;
    CalcGeometicDetails(position, size);
}

// The number selects a case in AdjustGeometicDetailsForAreaLight: 1 places the card from the paint
// position, 2 does so and grows it with distance, 3 places it from the camera position, and 0 from
// the origin.
int CLightNodeBase::CalcualteALTContext() const
{
    switch (m_eLastUsedLightPaintMode) {
    case eLPM_Reflection:
        return m_bMaintainReflectionSize ? 2 : 1;
    case eLPM_Rim:
        return 3;
    case eLPM_Illumination:
        return 1;
    default:
        return 0;
    }
}

float CLightNodeBase::GetSmartDollyScaledValue() const
{
    float scale = 1.0f;
    // The scale is set back to 1 on failure, so the result does not depend on what the failed
    // query left in it.
    if (m_rGlobalDataController.QuerySmartDollyScale(scale) == -1)
        scale = 1.0f;
    return scale * m_fDAScaler;
}

void CLightNodeBase::AdjustGeometicDetailsForAreaLight(Imath::V3f direction,
                                                       Imath::V3f& position,
                                                       Imath::V2f& size) const
{
    // With a dolly of 2 and a k of 1.5, f is 3: a direction of (1, 0, 0) and a paint position of
    // (0, 1, 0) put the card at (3, 1, 0) in case 1, with its size times 1.5.
    const float k = GetSmartDollyScaledValue();
    const float f = m_fDolly * k;
    position = Imath::V3f(0.0f, 0.0f, 0.0f);
    switch (CalcualteALTContext()) {
    case 1:
        size *= k;
        position = direction * f + m_vLightPaintPos;
        break;
    case 2: {
        // Here the size grows with the whole path from camera to paint point to card. A distance
        // of 4, an f of 3 and a dolly of 2 give a factor of 9 / 2 = 4.5. The dolly is a divisor,
        // so it must not be 0.
        const float distance = (m_vLightPaintPos - m_vLightPaintCameraPos).length();
        size *= (distance + f + m_fDolly) / m_fDolly;
        position = direction * f + m_vLightPaintPos;
        break;
    }
    case 3:
        size *= k;
        position = direction * f + m_vLightPaintCameraPos;
        break;
    default:
        size *= k;
        position = direction * f;
        break;
    }
}

// Reports the first difference found and brings only that group of the snapshot up to date. A
// light both moved and resized therefore returns true twice and then false; call it until it
// returns false to take in all changes. Since the comparison is with the snapshot and not the last
// value, slow drift is reported once it adds up to 0.001.
bool CLightNodeBase::UpdateTransformsForAreaLightChange()
{
    CAreaLightSnapshot& s = m_AreaLightSnapshot;
    if (Differs(m_fLongitude, s.m_fLongitude) || Differs(m_fLatitude, s.m_fLatitude)) {
        s.m_fLongitude = m_fLongitude;
        s.m_fLatitude = m_fLatitude;
        return true;
    }
    if (m_vLightPaintPos != s.m_vLightPaintPos) {
        s.m_vLightPaintPos = m_vLightPaintPos;
        return true;
    }
    if (m_vLightPaintCameraPos != s.m_vLightPaintCameraPos) {
        s.m_vLightPaintCameraPos = m_vLightPaintCameraPos;
        return true;
    }
    if (Differs(m_fDolly, s.m_fDolly)) {
        s.m_fDolly = m_fDolly;
        return true;
    }
    if (Differs(m_fDAScaler, s.m_fDAScaler)) {
        s.m_fDAScaler = m_fDAScaler;
        return true;
    }
    if (m_eLastUsedLightPaintMode != s.m_eLastUsedLightPaintMode) {
        s.m_eLastUsedLightPaintMode = m_eLastUsedLightPaintMode;
        return true;
    }
    if (m_bMaintainReflectionSize != s.m_bMaintainReflectionSize) {
        s.m_bMaintainReflectionSize = m_bMaintainReflectionSize;
        return true;
    }
    if (Differs(m_fScaleX, s.m_fScaleX) || Differs(m_fScaleY, s.m_fScaleY)) {
        s.m_fScaleX = m_fScaleX;
        s.m_fScaleY = m_fScaleY;
        return true;
    }
    {
        // Only the rotation list needs the lock; comparing and copying it while another thread
        // appends would read a list in motion.
        std::lock_guard<std::recursive_mutex> lock(m_mutex);
        if (m_lstRotations != s.m_lstRotations) {
            s.m_lstRotations = m_lstRotations;
            return true;
        }
    }
    if (Differs(m_fEulerZRotation, s.m_fEulerZRotation)) {
        s.m_fEulerZRotation = m_fEulerZRotation;
        return true;
    }
    if (Differs(m_vCenterOffset.x, s.m_vCenterOffset.x) ||
        Differs(m_vCenterOffset.y, s.m_vCenterOffset.y)) {
        s.m_vCenterOffset = m_vCenterOffset;
        return true;
    }
    if (m_eRotationSpace != s.m_eRotationSpace) {
        s.m_eRotationSpace = m_eRotationSpace;
        return true;
    }
    if (m_bUseAdvancedRotations != s.m_bUseAdvancedRotations) {
        s.m_bUseAdvancedRotations = m_bUseAdvancedRotations;
        return true;
    }
    return false;
}

// Kept apart from the transform check, so a rename alone is not taken for a move. As there, a true
// result also updates the snapshot.
bool CLightNodeBase::UpdateNameForAreaLightChange()
{
    if (std::wcsncmp(m_szName, m_AreaLightSnapshot.m_szName, sm_nNameLength) == 0)
        return false;
    std::copy(std::begin(m_szName), std::end(m_szName), m_AreaLightSnapshot.m_szName);
    return true;
}

// Takes over the fields in one go, so that both checks above return false until something changes
// again.
void CLightNodeBase::RefreshAreaLightSnapshot()
{
    CAreaLightSnapshot& s = m_AreaLightSnapshot;
    std::copy(std::begin(m_szName), std::end(m_szName), s.m_szName);
    s.m_fLongitude = m_fLongitude;
    s.m_fLatitude = m_fLatitude;
    s.m_fScaleX = m_fScaleX;
    s.m_fScaleY = m_fScaleY;
    {
        std::lock_guard<std::recursive_mutex> lock(m_mutex);
        s.m_lstRotations = m_lstRotations;
    }
    s.m_vCenterOffset = m_vCenterOffset;
    s.m_vLightPaintPos = m_vLightPaintPos;
    s.m_vLightPaintCameraPos = m_vLightPaintCameraPos;
    s.m_fDolly = m_fDolly;
    s.m_fDAScaler = m_fDAScaler;
    s.m_bMaintainReflectionSize = m_bMaintainReflectionSize;
    s.m_eLastUsedLightPaintMode = m_eLastUsedLightPaintMode;
    s.m_eRotationSpace = m_eRotationSpace;
    s.m_bUseAdvancedRotations = m_bUseAdvancedRotations;
    s.m_fEulerZRotation = m_fEulerZRotation;
}

// A buffer of the right size is kept along with its marks. Otherwise the old one is freed before
// the new one is allocated, so the two do not take memory together, and pointers to the old one
// must not be used any more.
void CLightNodeBase::InitialiseVisibilityBuffer(uint32_t bitCount, uint32_t height)
{
    if (m_pVisibilityBuffer && m_pVisibilityBuffer->GetBitCount() == bitCount &&
        m_pVisibilityBuffer->GetHeight() == height)
        return;
    m_pVisibilityBuffer.reset();
    m_pVisibilityBuffer = std::make_unique<CBitmaskBuffer>(bitCount, height);
}

// --- Record ---

bool CLightNodeBase::SaveProjectToStream(std::string& text)
{
    // An unset id of all ones is written as -1 and becomes all ones again when loaded. The
    // elements follow the order in which LoadProjectFromStream moves through them, so a new one
    // has to go to the same place in both.
    WriteDataString("nodeid", static_cast<int>(m_nNodeId), text);
    // The spelling of this key is part of the format: loading asks for exactly the same text.
    WriteDataString("longitide", m_fLongitude, text);
    WriteDataString("latitude", m_fLatitude, text);
    WriteDataString("scalex", m_fScaleX, text);
    WriteDataString("scaley", m_fScaleY, text);
    WriteDataString("centeroffset", m_vCenterOffset, text);
    WriteDataString("rotationlist", GetRotationList(), text);
    WriteDataString("nodetype", static_cast<int>(m_eNodeType), text);
    WriteDataString("blendmode", static_cast<unsigned int>(m_eBlendMode), text);
    // Only the name's result is returned. When the name cannot be written faithfully, the rest of
    // the record still follows.
    const bool faithful = WriteDataString(g_szNameKey, static_cast<const wchar_t*>(m_szName), text);
    WriteDataString("soloing", m_bSolo, text);
    WriteDataString("lighton", m_bLightOn, text);
    WriteDataString("lightpickable", m_bPickable ? 1u : 0u, text);
    WriteDataString("locked", m_bLocked ? 1u : 0u, text);
    WriteDataString("lightpaintpos", m_vLightPaintPos, text);
    WriteDataString("lightpaintcamerapos", m_vLightPaintCameraPos, text);
    WriteDataString("dolly", m_fDolly, text);
    WriteDataString("dascaler", m_fDAScaler, text);
    WriteDataString("lastusedlightpaintmode", static_cast<unsigned int>(m_eLastUsedLightPaintMode),
                    text);
    WriteDataString("maintainreflectionsize", m_bMaintainReflectionSize, text);
    WriteDataString("rotationspace", static_cast<unsigned int>(m_eRotationSpace), text);
    WriteDataString("advancedrotations", m_bUseAdvancedRotations, text);
    WriteDataString("basiceulerzrotation", m_fEulerZRotation, text);
    return faithful;
}

// Moves cursor through the record in the order it was written and returns false at the first
// required element that is missing or out of range. Fields stored up to then keep their new
// values, so a light that failed to load is part old and part new.
bool CLightNodeBase::LoadProjectFromStream(const char** cursor, int version,
                                           const std::string& /*projectFolder*/)
{
    m_nNodeId = 0xFFFFFFFFu;
    if (version >= 25) {
        int id = -1;
        // The longitude element always follows the id, so an id found beyond it belongs to another
        // record and is left alone.
        if (IsOptionalAhead(*cursor, "nodeid", "<longitide>") &&
            ReadDataString(cursor, "nodeid", id))
            m_nNodeId = static_cast<uint32_t>(id);
    }

    float longitude = 0.0f, latitude = 0.0f, scaleX = 0.0f, scaleY = 0.0f;
    // Read into locals first, so that none of the four is stored unless all are present and
    // finite.
    if (!ReadFiniteFloat(cursor, "longitide", longitude) ||
        !ReadFiniteFloat(cursor, "latitude", latitude) ||
        !ReadFiniteFloat(cursor, "scalex", scaleX) || !ReadFiniteFloat(cursor, "scaley", scaleY))
        return false;
    StoreMarked(m_fLongitude, longitude);
    StoreMarked(m_fLatitude, latitude);
    StoreMarked(m_fScaleX, scaleX);
    StoreMarked(m_fScaleY, scaleY);

    // Records before 26 hold one plain angle. The advanced flag has to be off first, since
    // UpdateRotation(angle) does nothing in advanced mode. The angle ends up in m_fEulerZRotation,
    // which the rest of the load leaves alone for these versions.
    if (version < 26) {
        float rotation = 0.0f;
        if (!ReadFiniteFloat(cursor, "rotation", rotation))
            return false;
        StoreMarked(m_bUseAdvancedRotations, false);
        UpdateRotation(rotation);
        StoreMarked(m_vCenterOffset, Imath::V2f(0.0f, 0.0f));
    } else {
        Imath::V2f offset = m_vCenterOffset;
        if (IsOptionalAhead(*cursor, "V2f", "<nodetype>") &&
            ReadDataString(cursor, "centeroffset", offset)) {
            if (!IsFinite(offset))
                return false;
            StoreMarked(m_vCenterOffset, offset);
        }
        RotationList read;
        if (IsOptionalAhead(*cursor, "rotationlist", "<nodetype>"))
            ReadDataString(cursor, "rotationlist", read);
        std::lock_guard<std::recursive_mutex> lock(m_mutex);
        for (const auto& entry : read) {
            // An entry of unknown kind is passed over, while an angle that is not finite fails the
            // load.
            if (!IsValidRotationKind(entry.first))
                continue;
            if (!std::isfinite(entry.second))
                return false;
            m_lstRotations.push_back(entry);
        }
    }

    unsigned int type = 0, blend = 0;
    if (!ReadDataString(cursor, "nodetype", type) || !IsValidNodeType(type))
        return false;
    m_eNodeType = static_cast<eLightNodeTypes>(type);
    if (!ReadDataString(cursor, "blendmode", blend))
        return false;
    m_eBlendMode = static_cast<eLightNodeBlends>(blend);
    if (!ReadDataString(cursor, g_szNameKey, m_szName, sm_nNameLength))
        return false;

    // Records before 21 carry one flag where later ones have two; it goes to m_bSolo, and
    // m_bLightOn stays as it was.
    if (version < 21) {
        unsigned int renderEnabled = 0;
        if (!ReadDataString(cursor, "renderenablednode", renderEnabled))
            return false;
        m_bSolo = renderEnabled != 0;
    } else {
        if (!ReadDataString(cursor, "soloing", m_bSolo) ||
            !ReadDataString(cursor, "lighton", m_bLightOn))
            return false;
    }
    unsigned int pickable = 0, locked = 0;
    if (!ReadDataString(cursor, "lightpickable", pickable) ||
        !ReadDataString(cursor, "locked", locked))
        return false;
    m_bPickable = pickable != 0;
    m_bLocked = locked != 0;

    // These stand for records before 25, which have no paint state; later records must supply all
    // three values.
    Imath::V3f paintPos(0.0f, 0.0f, 0.0f), cameraPos(0.0f, 0.0f, 0.0f);
    float dolly = 1.0f;
    if (version >= 25) {
        if (!ReadDataString(cursor, "lightpaintpos", paintPos) || !IsFinite(paintPos) ||
            !ReadDataString(cursor, "lightpaintcamerapos", cameraPos) || !IsFinite(cameraPos) ||
            !ReadFiniteFloat(cursor, "dolly", dolly))
            return false;
    }
    StoreMarked(m_vLightPaintPos, paintPos);
    StoreMarked(m_vLightPaintCameraPos, cameraPos);
    StoreMarked(m_fDolly, dolly);

    float daScaler = ILightNodeProjectSettings::CurrentDefaultDAScaler();
    unsigned int mode = eLPM_Never;
    if (version >= 25) {
        if (!ReadOptionalFiniteFloat(cursor, "dascaler", daScaler))
            return false;
        // A missing mode keeps eLPM_Never, but one that is present and unknown fails the load, so
        // the cast below only sees valid modes.
        if (IsOptionalAhead(*cursor, "lastusedlightpaintmode", g_szRecordEnd) &&
            ReadDataString(cursor, "lastusedlightpaintmode", mode) && !IsValidLightPaintMode(mode))
            return false;
    }
    StoreMarked(m_fDAScaler, daScaler);
    StoreMarked(m_eLastUsedLightPaintMode, static_cast<eLightPaintMode>(mode));

    bool maintain = false;
    if (IsOptionalAhead(*cursor, "maintainreflectionsize", g_szRecordEnd))
        ReadDataString(cursor, "maintainreflectionsize", maintain);
    StoreMarked(m_bMaintainReflectionSize, maintain);

    unsigned int space = eRS_Free;
    bool advanced = false;
    if (version >= 26) {
        // As with the paint mode, a missing space keeps its default and an unknown one fails the
        // load.
        if (IsOptionalAhead(*cursor, "rotationspace", g_szRecordEnd) &&
            ReadDataString(cursor, "rotationspace", space) && space > eRS_Fixed)
            return false;
        if (IsOptionalAhead(*cursor, "advancedrotations", g_szRecordEnd))
            ReadDataString(cursor, "advancedrotations", advanced);
        float eulerZ = 0.0f;
        if (!ReadOptionalFiniteFloat(cursor, "basiceulerzrotation", eulerZ))
            return false;
        StoreMarked(m_fEulerZRotation, eulerZ);
    }
    StoreMarked(m_eRotationSpace, static_cast<eRotationSpace>(space));
    StoreMarked(m_bUseAdvancedRotations, advanced);

    // The snapshot takes the loaded values, so the area light checks do not report a freshly
    // loaded light as changed.
    RefreshAreaLightSnapshot();

    // The rebuild waits until here because the matrix depends on the list, the rotation space, the
    // mode and the Euler angle, the last of which are read only just above.
    m_bMatricesDirty = true;
    m_bRotationDirty = true;
    CalculateAdvancedRotationMatrix();
    RecalculateRotationsForGui();
    FinishChange();
    return true;
}

// --- Helpers ---

CRotationListLocker::CRotationListLocker(const CLightNodeBase& node)
    : m_rNode(node)
{
    // Holds the node's mutex until the destructor runs, for work that spans several uses of the
    // rotation list. Only a reference to the node is kept, so the node must outlive the locker.
    m_rNode.GetMutex().lock();
}

CRotationListLocker::~CRotationListLocker()
{
    m_rNode.GetMutex().unlock();
}

// Compares the 16 elements one by one with a tolerance of 0.001. The negated test makes a value
// that is not a number count as a mismatch, which a plain >= would let through.
bool MatrixCompare(const Imath::M44f& a, const Imath::M44f& b)
{
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            if (!(std::fabs(a[r][c] - b[r][c]) < g_fChangeTolerance))
                return false;
    return true;
}
