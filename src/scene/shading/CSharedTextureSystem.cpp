#include "scene/shading/CSharedTextureSystem.h"

#include "core/UserFile.h"
#include "pictures/CPictureDecoder.h"
#include "pictures/CPictureLevels.h"
#include "pictures/PictureLimits.h"
#include "scene/shading/CPictureTextureInput.h"
#include "scene/shading/IGlobalDataController.h"

#include <OpenImageIO/imagecache.h>
#include <OpenImageIO/texture.h>

#include <atomic>
#include <cstdint>
#include <map>
#include <mutex>
#include <vector>

OIIO::TextureSystem* CSharedTextureSystem::m_spOIIOTextureCache = nullptr;

namespace {

// Every thread system made since start-up, those of ended threads free for the next thread.
// A shutdown destroys them all and starts a new generation, so thread leases of the old one
// are dropped. Lookup data of the shared image cache is pooled the same way but never
// destroyed: the cache's statistics walk every such data it ever made and cannot skip a freed
// one, and the cache outlives every texture system.
struct ThreadSystems
{
    std::mutex m_Mutex;
    std::vector<OIIO::TextureSystem*> m_vecAll;
    std::vector<OIIO::TextureSystem*> m_vecFree;
    std::vector<OIIO::TextureSystem::Perthread*> m_vecFreeLookupData;
    std::atomic<uint64_t> m_nGeneration{1};
};

// Never destroyed: pool threads may end after the process's statics are gone.
ThreadSystems& Systems()
{
    static ThreadSystems* systems = new ThreadSystems;
    return *systems;
}

// A thread's hold on its system; the system goes back to the pool when the thread ends.
struct ThreadLease
{
    OIIO::TextureSystem* m_pSystem = nullptr;
    uint64_t m_nGeneration = 0;

    ~ThreadLease()
    {
        ThreadSystems& systems = Systems();
        std::lock_guard<std::mutex> lock(systems.m_Mutex);
        if (m_pSystem && m_nGeneration == systems.m_nGeneration.load())
            systems.m_vecFree.push_back(m_pSystem);
    }
};

thread_local ThreadLease tLease;

// The pictures lights hold, by texture name; the lights own them.
struct Pictures
{
    std::mutex m_Mutex;
    std::map<std::string, std::weak_ptr<const CPictureLevels>> m_mapPictures;
};

Pictures& PictureStore()
{
    static Pictures* pictures = new Pictures;
    return *pictures;
}

// The name becomes a texture read from memory, in place of whatever the cache held under it.
void ServeFromMemory(const std::string& name)
{
    OIIO::ImageCache* cache = OIIO::ImageCache::create(true);
    cache->add_file(OIIO::ustring(name), &CPictureTextureInput::Create, nullptr, true);
    cache->geterror();
}

} // namespace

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

OIIO::TextureSystem* CSharedTextureSystem::AccessThreadTextureSystem()
{
    ThreadSystems& systems = Systems();
    ThreadLease& lease = tLease;
    if (lease.m_pSystem && lease.m_nGeneration == systems.m_nGeneration.load())
        return lease.m_pSystem;
    std::lock_guard<std::mutex> lock(systems.m_Mutex);
    if (!m_spOIIOTextureCache)
        return nullptr;
    lease.m_nGeneration = systems.m_nGeneration.load();
    if (!systems.m_vecFree.empty()) {
        lease.m_pSystem = systems.m_vecFree.back();
        systems.m_vecFree.pop_back();
        return lease.m_pSystem;
    }
    // On the shared system's image cache, so a picture's tiles are held once for all threads.
    lease.m_pSystem = OIIO::TextureSystem::create(false, m_spOIIOTextureCache->imagecache());
    systems.m_vecAll.push_back(lease.m_pSystem);
    return lease.m_pSystem;
}

OIIO::TextureSystem::Perthread* CSharedTextureSystem::AcquireLookupData()
{
    ThreadSystems& systems = Systems();
    std::lock_guard<std::mutex> lock(systems.m_Mutex);
    if (!systems.m_vecFreeLookupData.empty()) {
        OIIO::TextureSystem::Perthread* data = systems.m_vecFreeLookupData.back();
        systems.m_vecFreeLookupData.pop_back();
        return data;
    }
    return m_spOIIOTextureCache ? m_spOIIOTextureCache->create_thread_info() : nullptr;
}

void CSharedTextureSystem::ReleaseLookupData(OIIO::TextureSystem::Perthread* data)
{
    if (!data)
        return;
    ThreadSystems& systems = Systems();
    std::lock_guard<std::mutex> lock(systems.m_Mutex);
    systems.m_vecFreeLookupData.push_back(data);
}

void CSharedTextureSystem::ShutdownTextureSystem()
{
    ThreadSystems& systems = Systems();
    {
        std::lock_guard<std::mutex> lock(systems.m_Mutex);
        for (OIIO::TextureSystem* system : systems.m_vecAll)
            OIIO::TextureSystem::destroy(system);
        systems.m_vecAll.clear();
        systems.m_vecFree.clear();
        ++systems.m_nGeneration;
    }
    if (!m_spOIIOTextureCache)
        return;
    OIIO::TextureSystem::destroy(m_spOIIOTextureCache, false);
    m_spOIIOTextureCache = nullptr;
}

bool CSharedTextureSystem::LoadPicture(const std::string& path,
                                       std::shared_ptr<const CImagePixels>& picture,
                                       std::string& error)
{
    picture = FindPicture(path);
    if (picture)
        return true;
    CUserFile file;
    const eUserFile kind = file.Open(path, g_nLargestImageFileBytes, error);
    if (kind == eUserFile::Refused)
        return false;
    auto levels = std::make_shared<CPictureLevels>();
    CPictureHeader header;
    bool givenUp = false;
    if (kind == eUserFile::Usable &&
        !CPictureDecoder::Decode(file, ePictureChannels::RgbAlpha, header, levels->m_Picture,
                                 error, &givenUp) &&
        !givenUp)
        return false;
    const bool read = levels->m_Picture.m_pData != nullptr;
    if (read)
        levels->MakeLevels();
    {
        Pictures& store = PictureStore();
        std::lock_guard<std::mutex> lock(store.m_Mutex);
        for (auto it = store.m_mapPictures.begin(); it != store.m_mapPictures.end();)
            it = it->second.expired() ? store.m_mapPictures.erase(it) : std::next(it);
        if (read)
            store.m_mapPictures[path] = levels;
        else
            store.m_mapPictures.erase(path);
    }
    ServeFromMemory(path);
    if (read)
        picture = std::shared_ptr<const CImagePixels>(levels, &levels->m_Picture);
    return true;
}

std::shared_ptr<const CImagePixels> CSharedTextureSystem::FindPicture(const std::string& name)
{
    const std::shared_ptr<const CPictureLevels> levels = FindPictureLevels(name);
    return levels ? std::shared_ptr<const CImagePixels>(levels, &levels->m_Picture) : nullptr;
}

std::shared_ptr<const CPictureLevels>
CSharedTextureSystem::FindPictureLevels(const std::string& name)
{
    Pictures& store = PictureStore();
    std::lock_guard<std::mutex> lock(store.m_Mutex);
    const auto it = store.m_mapPictures.find(name);
    return it == store.m_mapPictures.end() ? nullptr : it->second.lock();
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
