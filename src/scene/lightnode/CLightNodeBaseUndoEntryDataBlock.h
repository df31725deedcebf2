#pragma once

#include "scene/lightnode/CBaseUndoEntryDataBlock.h"
#include "scene/lightnode/CLightNodeBase.h"

#include <Imath/ImathVec.h>

#include <cstdint>

// The saved state of a light node's base part: identity, placement, rotations, flags and name.
class CLightNodeBaseUndoEntryDataBlock : public CBaseUndoEntryDataBlock
{
public:
    uint32_t m_nNodeId = 0xFFFFFFFFu;
    // The id of the node the entry belongs to, as the undo history gives it.
    uint32_t m_nEntryNodeId = 0xFFFFFFFFu;
    // The node's place in the project's list, kept by the history for a created or deleted
    // node so that undo and redo put it back there; -1 when not recorded.
    int m_nListPosition = -1;
    eLightNodeTypes m_eNodeType = eLNT_None;
    float m_fLongitude = 0.0f;
    float m_fLatitude = 0.0f;
    float m_fScaleX = 1.0f;
    float m_fScaleY = 1.0f;
    RotationList m_lstRotations;
    Imath::V2f m_vCenterOffset{0.0f, 0.0f};
    eLightNodeBlends m_eBlendMode = eLNB_Default;
    bool m_bSolo = false;
    bool m_bLightOn = true;
    bool m_bPickable = true;
    bool m_bLocked = false;
    wchar_t m_szName[CLightNodeBase::sm_nNameLength] = {};
    Imath::V3f m_vLightPaintPos{0.0f, 0.0f, 0.0f};
    Imath::V3f m_vLightPaintCameraPos{0.0f, 0.0f, 0.0f};
    float m_fDolly = 1.0f;
    float m_fDAScaler = 1.0f;
    bool m_bMaintainReflectionSize = false;
    eLightPaintMode m_eLastUsedLightPaintMode = eLPM_Never;
    eRotationSpace m_eRotationSpace = eRS_Free;
    bool m_bUseAdvancedRotations = false;
    float m_fEulerZRotation = 0.0f;
};
