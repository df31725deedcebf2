#include "scene/shading/CSharedTextureSystem.h"

#include "scene/shading/IGlobalDataController.h"

#include <OpenImageIO/texture.h>

OIIO::TextureSystem* CSharedTextureSystem::m_spOIIOTextureCache = nullptr;

void CSharedTextureSystem::InitialiseTextureSystem()
{
    if (!m_spOIIOTextureCache)
        m_spOIIOTextureCache = OIIO::TextureSystem::create(true);
    m_spOIIOTextureCache->attribute("unassociatedalpha", 1);
}

OIIO::TextureSystem* CSharedTextureSystem::AccessTextureCache()
{
    return m_spOIIOTextureCache;
}

void CSharedTextureSystem::ShutdownTextureSystem()
{
    if (!m_spOIIOTextureCache)
        return;
    OIIO::TextureSystem::destroy(m_spOIIOTextureCache, false);
    m_spOIIOTextureCache = nullptr;
}

void CSharedTextureSystem::ApplyTextureSystemStartupAttributes(IGlobalDataController& data)
{
    if (!m_spOIIOTextureCache)
        return;
    m_spOIIOTextureCache->attribute("autotile", 64);
    m_spOIIOTextureCache->attribute("automip", 1);
    UpdateOIIOTextureCacheSize(data);
}

void CSharedTextureSystem::UpdateOIIOTextureCacheSize(IGlobalDataController& data)
{
    if (!m_spOIIOTextureCache)
        return;
    unsigned megabytes = 0;
    data.QueryOIIOImageCacheSize(megabytes);
    m_spOIIOTextureCache->attribute("max_memory_MB", static_cast<int>(megabytes));
}
