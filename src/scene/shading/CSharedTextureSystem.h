#pragma once

#include <OpenImageIO/oiioversion.h>

OIIO_NAMESPACE_BEGIN
class TextureSystem;
OIIO_NAMESPACE_END

class IGlobalDataController;

// The process's one shared texture system, through which every image lookup of the light shaders
// and the renderers goes. The application core derives from it; the shaders use it directly.
class CSharedTextureSystem
{
public:
    // Creates the texture system once, on the shared image cache; a second call only sets the
    // "unassociatedalpha" attribute again.
    static void InitialiseTextureSystem();
    // The texture system, or null when none exists.
    static OIIO::TextureSystem* AccessTextureCache();
    // Destroys the texture system (the shared image cache stays).
    static void ShutdownTextureSystem();

    // Start-up attributes: automatic tiling and mip-mapping and the cache size the controller
    // gives. Nothing happens without a texture system.
    static void ApplyTextureSystemStartupAttributes(IGlobalDataController& data);
    // Sets the cache size to what the controller gives now.
    static void UpdateOIIOTextureCacheSize(IGlobalDataController& data);

protected:
    static OIIO::TextureSystem* m_spOIIOTextureCache;
};
