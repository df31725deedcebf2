#pragma once

#include <OpenImageIO/texture.h>

#include <memory>
#include <string>

struct CImagePixels;
class CPictureLevels;
class IGlobalDataController;

// The process's shared texture system, and one texture system of its own for every thread that
// renders. The thread systems sit on the shared one's image cache, so they take its settings
// and hold each picture's tiles once between them. The application core derives from it; the
// shaders use it directly.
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
    // Lookup data on the shared image cache for one user at a time, whichever thread it runs
    // on; handed back with ReleaseLookupData and kept for the next user, across shutdowns.
    // Null when no shared system exists.
    static OIIO::TextureSystem::Perthread* AcquireLookupData();
    static void ReleaseLookupData(OIIO::TextureSystem::Perthread* data);
    // Destroys the texture system and every thread's system (the shared image cache stays),
    // and lets go of the pictures nobody uses. Call while nothing renders.
    static void ShutdownTextureSystem();

    // Reads the picture a path names for the image shader (CPictureDecoder) and makes it the
    // texture of that name in the shared image cache, which reads it from memory
    // (CPictureTextureInput): no texture system ever opens a user's file itself. A picture of
    // that path still held is taken again, not read twice; so is one nobody holds that is kept
    // for reuse, while its file is unchanged. The picture is unmapped once the last holder lets
    // go and it is no longer kept: the pictures nobody holds are kept without tiles in the image
    // cache, those let go longest ago leaving first, so that their pixels and MIP levels and the
    // cache's tiles (at least all those of the pictures in use) fit within the image cache's
    // "max_memory_MB", and the image cache then forgets them. The handle picture held before is
    // let go where the store is unlocked. The MIP levels are not made here (see
    // CPictureLevels). A path where nothing is gives no picture and true (its lookups are
    // black), and so does a picture whose wait was given up (the reason in error: that is no
    // refusal of the file); any other file that gives no picture (refused for what it is or
    // declares, not read by any reader, or whose pixels cannot all be read) gives false and the
    // reason, naming the path.
    static bool LoadPicture(const std::string& path, std::shared_ptr<const CImagePixels>& picture,
                            std::string& error);
    // The picture with its MIP levels under a texture name, held or kept, or null.
    static std::shared_ptr<const CPictureLevels> FindPictureLevels(const std::string& name);

    // Start-up attributes: automatic tiling and mip-mapping and the cache size the controller
    // gives. Nothing happens without a texture system.
    static void ApplyTextureSystemStartupAttributes(IGlobalDataController& data);
    // Sets the cache size to what the controller gives now.
    static void UpdateOIIOTextureCacheSize(IGlobalDataController& data);

protected:
    static OIIO::TextureSystem* m_spOIIOTextureCache;
};
