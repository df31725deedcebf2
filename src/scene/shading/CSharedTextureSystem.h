#pragma once

#include <cstdint>

#include <OpenImageIO/oiioversion.h>

OIIO_NAMESPACE_BEGIN
class TextureSystem;
OIIO_NAMESPACE_END

class IGlobalDataController;

// The process's shared texture system, and one texture system of its own for every thread that
// renders, so that lookups running side by side write no file record in common. The thread
// systems take the shared one's settings and a share of its cache memory. The application core
// derives from it; the shaders use it directly.
class CSharedTextureSystem
{
public:
    // Creates the texture system once, on the shared image cache; a second call only sets the
    // "unassociatedalpha" attribute again.
    static void InitialiseTextureSystem();
    // The texture system, or null when none exists.
    static OIIO::TextureSystem* AccessTextureCache();
    // The calling thread's own texture system, made on first use (or taken over from a thread
    // that has ended); null when no shared system exists.
    static OIIO::TextureSystem* AccessThreadTextureSystem();
    // Counts the shutdowns: the thread systems handed out under another count are gone.
    static uint64_t ThreadSystemGeneration();
    // Destroys the texture system and every thread's system (the shared image cache stays).
    // Call while nothing renders.
    static void ShutdownTextureSystem();

    // Start-up attributes: automatic tiling and mip-mapping and the cache size the controller
    // gives. Nothing happens without a texture system.
    static void ApplyTextureSystemStartupAttributes(IGlobalDataController& data);
    // Sets the cache size to what the controller gives now.
    static void UpdateOIIOTextureCacheSize(IGlobalDataController& data);

protected:
    static OIIO::TextureSystem* m_spOIIOTextureCache;

private:
    // Gives every thread's system the shared one's settings.
    static void SyncThreadTextureSystems();
};
