/*
 * Sets up one thread's pin store and its access to image files. The constructor reserves the slots
 * for U and V, graphs then reserve their own blocks, and StartPixel opens each pixel. Texture
 * handles are cached by name for as long as the texture system stays the same.
 */
#include "scene/shading/CThreadState.h"

#include "scene/shading/CSharedTextureSystem.h"

#include <cassert>
#include <cstring>

const float CThreadState::m_sfMissingColour[4] = {1.0f, 0.0f, 0.0f, 1.0f};

CThreadState::CThreadState()
{
    std::memset(m_afPinValues, 0, sizeof(m_afPinValues));
    std::memset(m_anPinSetFlags, 0, sizeof(m_anPinSetFlags));
    // The reservation must come first, because SetPinValue asserts that its slot is already
    // reserved.
    ReserveData(2);
    SetPinValue(0, 1, 0.0f);
    SetPinValue(0, 2, 0.0f);
}

CThreadState::~CThreadState()
{
    CSharedTextureSystem::ReleaseLookupData(m_pPT);
}

void CThreadState::InitialiseOnThreadTextureSystem()
{
    m_TextureOpt.swrap = OIIO::TextureOpt::WrapClamp;
    m_TextureOpt.twrap = OIIO::TextureOpt::WrapClamp;
    m_TextureOpt.interpmode = OIIO::TextureOpt::InterpSmartBicubic;
    m_TextureOpt.fill = 1.0f;
    m_TextureOpt.missingcolor = m_sfMissingColour;
    OIIO::TextureSystem* textures = CSharedTextureSystem::AccessThreadTextureSystem();
    // Handles belong to the system that gave them, so a change of system empties the cache.
    if (textures != m_pTextures) {
        m_pTextures = textures;
        m_vecTextureHandles.clear();
    }
    // Data of its own rather than the thread's: a state may be made on one thread and used
    // on another.
    if (!m_pPT)
        m_pPT = CSharedTextureSystem::AcquireLookupData();
    assert(m_pTextures && m_pPT);
}

OIIO::TextureSystem::TextureHandle* CThreadState::GetTextureHandle(OIIO::ustring name)
{
    for (const auto& entry : m_vecTextureHandles) {
        if (entry.first == name)
            return entry.second;
    }
    assert(m_pTextures && m_pPT);
    OIIO::TextureSystem::TextureHandle* handle = m_pTextures->get_texture_handle(name, m_pPT);
    m_vecTextureHandles.emplace_back(name, handle);
    return handle;
}

uint32_t CThreadState::ReserveData(uint32_t n)
{
    const uint32_t offset = m_nNextFreePin;
    // Comparing with the space left avoids a sum that could wrap for a huge n.
    assert(n < sm_nPinStoreSize - offset);
    m_nNextFreePin += n;
    return offset;
}

void CThreadState::SetNodePinOffset(uint64_t node, uint32_t offset)
{
    assert(GetNodePinOffset(node) == sm_nNoPinOffset);
    m_vecNodePinOffsets.emplace_back(node, offset);
}

void CThreadState::StartPixel(float u, float v)
{
    // Clearing after setting U and V would drop their flags as well.
    ClearPinSetFlags();
    SetPinValue(0, 1, u);
    SetPinValue(0, 2, v);
}
