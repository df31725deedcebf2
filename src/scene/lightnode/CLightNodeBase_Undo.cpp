/*
 * Saves the base state of a light node into an undo block and puts it back. WriteToUndoBuffer
 * fills the block field by field and CopyFromUndoBuffer passes those values on to
 * InitialiseFromParameters, so a new saved setting needs a line in both. Neither touches the
 * block's list position.
 */
#include "scene/lightnode/CLightNodeBase.h"

#include "scene/lightnode/CLightNodeBaseUndoEntryDataBlock.h"
#include "scene/lightnode/CUndoEntry.h"

#include <algorithm>
#include <iterator>

std::unique_ptr<CUndoEntry> CLightNodeBase::CreateUndoEntry(eUndoType) const
{
    return nullptr;
}

void CLightNodeBase::WriteToUndoBuffer(CBaseUndoEntryDataBlock& block, unsigned id) const
{
    // The pointer form of the cast gives null for a block of another type instead of throwing; the
    // block then stays as it was.
    auto* base = dynamic_cast<CLightNodeBaseUndoEntryDataBlock*>(&block);
    if (!base)
        return;
    base->m_nNodeId = m_nNodeId;
    // The caller's id is kept beside the node's own; the copy back reads only m_nNodeId.
    base->m_nEntryNodeId = id;
    base->m_eNodeType = GetNodeType();
    base->m_fLongitude = GetLongitude();
    base->m_fLatitude = GetLatitude();
    base->m_fScaleX = GetScaleX();
    base->m_fScaleY = GetScaleY();
    base->m_lstRotations = GetRotationList();
    base->m_vCenterOffset = GetCenterOffset();
    base->m_eBlendMode = GetBlendMode();
    base->m_bSolo = IsSolo();
    base->m_bLightOn = IsLightOn();
    base->m_bPickable = m_bPickable;
    base->m_bLocked = m_bLocked;
    // Copies the full array length, not just up to the zero, so GetName() must point to at least
    // sm_nNameLength characters.
    std::copy(GetName(), GetName() + sm_nNameLength, std::begin(base->m_szName));
    base->m_vLightPaintPos = GetLightPaintPos();
    base->m_vLightPaintCameraPos = GetLightPaintCameraPos();
    base->m_fDolly = GetDolly();
    base->m_fDAScaler = GetDAScaler();
    base->m_bMaintainReflectionSize = GetMaintainReflectionSize();
    base->m_eLastUsedLightPaintMode = GetLastUsedLightPaintMode();
    base->m_eRotationSpace = GetRotationSpace();
    base->m_bUseAdvancedRotations = GetUseAdvancedRotations();
    base->m_fEulerZRotation = GetEulerZRotation();
}

void CLightNodeBase::CopyFromUndoBuffer(const CBaseUndoEntryDataBlock& block, bool restoreId)
{
    const auto* base = dynamic_cast<const CLightNodeBaseUndoEntryDataBlock*>(&block);
    if (!base)
        return;
    // Without restoreId the node keeps its present id, so one node's saved state can be put on
    // another without both ending up with the same id.
    if (restoreId)
        m_nNodeId = base->m_nNodeId;
    // The saved name always ends in a zero; a block filled some other way is cut to fit.
    wchar_t name[sm_nNameLength];
    std::copy(std::begin(base->m_szName), std::end(base->m_szName), name);
    name[sm_nNameLength - 1] = L'\0';
    // The arguments do not follow the order of the block's fields, and neighbouring floats and
    // bools convert silently, so a swapped pair would still compile.
    InitialiseFromParameters(base->m_eNodeType, name, base->m_fLongitude, base->m_fLatitude,
                             base->m_fScaleX, base->m_fScaleY, base->m_lstRotations,
                             base->m_eBlendMode, base->m_bSolo, base->m_bLightOn,
                             base->m_bPickable, base->m_bLocked, base->m_vLightPaintPos,
                             base->m_vLightPaintCameraPos, base->m_fDolly, base->m_fDAScaler,
                             base->m_eLastUsedLightPaintMode, base->m_bMaintainReflectionSize,
                             base->m_vCenterOffset, base->m_eRotationSpace,
                             base->m_bUseAdvancedRotations, base->m_fEulerZRotation);
}

void CLightNodeBase::GetAreaLightUndoStates(const CBaseUndoEntryDataBlock&, bool& removed,
                                            bool& added)
{
    removed = false;
    added = false;
}
