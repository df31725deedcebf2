#include "scene/shading/CSharedTextureSystem.h"

#include "core/ThreadStart.h"
#include "core/UserFile.h"
#include "pictures/CPictureDecoder.h"
#include "pictures/CPictureLevels.h"
#include "pictures/PictureLimits.h"
#include "scene/shading/CPictureTextureInput.h"
#include "scene/shading/IGlobalDataController.h"

#include <OpenImageIO/imagecache.h>
#include <OpenImageIO/texture.h>

#include <sys/stat.h>

#ifdef __GLIBC__
#include <malloc.h>
#endif

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <thread>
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

// Which file a picture was read from, and as it was then.
struct FileIdentity
{
    dev_t m_nDevice = 0;
    ino_t m_nInode = 0;
    off_t m_nSize = -1;
    long long m_nModified = 0;

    explicit FileIdentity(const struct stat& status = {})
        : m_nDevice(status.st_dev), m_nInode(status.st_ino), m_nSize(status.st_size),
          m_nModified(status.st_mtim.tv_sec * 1000000000ll + status.st_mtim.tv_nsec)
    {
    }
    bool operator==(const FileIdentity& other) const
    {
        return m_nDevice == other.m_nDevice && m_nInode == other.m_nInode &&
               m_nSize == other.m_nSize && m_nModified == other.m_nModified;
    }
};

FileIdentity IdentityOf(const std::string& path)
{
    struct stat status = {};
    return ::stat(path.c_str(), &status) == 0 ? FileIdentity(status) : FileIdentity();
}

// The pictures read, by texture name. Their users hold them through handles; once the last
// handle goes a picture is kept for reuse, and the pictures kept for longest go once those kept
// pass the image cache's size.
struct StoredPicture
{
    std::shared_ptr<const CPictureLevels> m_pLevels;
    FileIdentity m_File;
    std::weak_ptr<const CImagePixels> m_pUsers;
    // When the last user let it go (the store's count of drops); 0 while it is used.
    uint64_t m_nDropped = 0;
};

struct Pictures
{
    std::mutex m_Mutex;
    std::map<std::string, StoredPicture> m_mapPictures;
    uint64_t m_nDrops = 0;
    // The names the image cache reads from the store. Serving a name again replaces its cache
    // entry under any lookup running on it, so a name is served again only for a new picture.
    std::set<std::string> m_setServed;
};

Pictures& PictureStore()
{
    static Pictures* pictures = new Pictures;
    return *pictures;
}

size_t PictureBytes(const CPictureLevels& levels)
{
    const CImagePixels& top = levels.m_Picture;
    return static_cast<size_t>(top.m_nWidth) * top.m_nHeight * top.m_nChannels * sizeof(float) +
           levels.KeptBytes();
}

// The name becomes a texture read from memory, in place of whatever the cache held under it.
void ServeFromMemory(const std::string& name)
{
    OIIO::ImageCache* cache = OIIO::ImageCache::create(true);
    cache->add_file(OIIO::ustring(name), &CPictureTextureInput::Create, nullptr, true);
    cache->geterror();
}

// The image cache forgets pictures: their tiles, and the inputs open on them. Without a texture
// system (also at the process's end) nothing looks them up: they are left to the cache.
void Forget(const std::vector<std::string>& names)
{
    if (names.empty() || !CSharedTextureSystem::AccessTextureCache())
        return;
    OIIO::ImageCache* cache = OIIO::ImageCache::create(true);
    for (const std::string& name : names)
        cache->invalidate(OIIO::ustring(name), true);
    cache->geterror();
}

// The image cache's size and the bytes of the tiles it holds; none without a texture system.
struct CacheFigures
{
    size_t m_nSize = 0;
    size_t m_nTiles = 0;
};

CacheFigures ImageCacheFigures()
{
    CacheFigures figures;
    if (!CSharedTextureSystem::AccessTextureCache())
        return figures;
    OIIO::ImageCache* cache = OIIO::ImageCache::create(true);
    float megabytes = 0.0f;
    cache->getattribute("max_memory_MB", megabytes);
    long long tiles = 0;
    cache->getattribute("stat:cache_memory_used", OIIO::TypeInt64, &tiles);
    figures.m_nSize = static_cast<size_t>(std::max(0.0f, megabytes)) << 20;
    figures.m_nTiles = static_cast<size_t>(std::max(0ll, tiles));
    return figures;
}

// Under the store's mutex: the pictures nobody uses, those dropped longest ago first, leave the
// store until the rest fit within what the cache size leaves beside the tiles: those the cache
// holds, or all it may hold of the pictures in use when that is more. Their names are added to
// gone.
void TrimKept(Pictures& store, const CacheFigures& cache, std::vector<std::string>& gone,
              std::vector<std::shared_ptr<const CPictureLevels>>& freed)
{
    std::vector<std::map<std::string, StoredPicture>::iterator> kept;
    size_t bytes = 0;
    size_t used = 0;
    for (auto it = store.m_mapPictures.begin(); it != store.m_mapPictures.end(); ++it) {
        if (it->second.m_nDropped == 0) {
            used += it->second.m_pLevels->TiledBytes(CPictureTextureInput::sm_nTileSide);
            continue;
        }
        kept.push_back(it);
        bytes += PictureBytes(*it->second.m_pLevels);
    }
    const size_t allowed = cache.m_nSize - std::min(cache.m_nSize, std::max(cache.m_nTiles, used));
    std::sort(kept.begin(), kept.end(), [](const auto& a, const auto& b) {
        return a->second.m_nDropped < b->second.m_nDropped;
    });
    for (auto it : kept) {
        if (bytes <= allowed)
            break;
        bytes -= PictureBytes(*it->second.m_pLevels);
        gone.push_back(it->first);
        freed.push_back(std::move(it->second.m_pLevels));
        store.m_mapPictures.erase(it);
    }
}

// The kept pictures are trimmed to the cache size, and the image cache forgets those that go.
void Trim()
{
    // Outside the store's mutex: the image cache asks the store for pictures under its own.
    const CacheFigures cache = ImageCacheFigures();
    std::vector<std::string> gone;
    std::vector<std::shared_ptr<const CPictureLevels>> freed;
    {
        Pictures& store = PictureStore();
        std::lock_guard<std::mutex> lock(store.m_Mutex);
        TrimKept(store, cache, gone, freed);
    }
    Forget(gone);
}

// Gives the allocator's free memory back to the system on a thread of its own: a trim walks
// every arena and would hold up the thread that let a picture go. Requests while a trim runs make
// one more. Where the system makes no thread, nothing is trimmed; the next request tries again.
class HeapTrimmer
{
public:
    void Request()
    {
        const std::lock_guard<std::mutex> lock(m_Mutex);
        m_bWanted = true;
        if (m_bStarted) {
            m_Wanted.notify_one();
            return;
        }
        std::thread thread;
        std::string error;
        m_bStarted = StartThread(thread, [this] { Run(); }, error);
        if (m_bStarted)
            thread.detach();
    }

private:
    void Run()
    {
        std::unique_lock<std::mutex> lock(m_Mutex);
        for (;;) {
            m_Wanted.wait(lock, [this] { return m_bWanted; });
            m_bWanted = false;
            lock.unlock();
#ifdef __GLIBC__
            ::malloc_trim(0);
#endif
            lock.lock();
        }
    }

    std::mutex m_Mutex;
    std::condition_variable m_Wanted;
    bool m_bWanted = false;
    bool m_bStarted = false;
};

// Never destroyed: its thread waits for requests until the process ends.
HeapTrimmer& Trimmer()
{
    static HeapTrimmer* trimmer = new HeapTrimmer;
    return *trimmer;
}

// The last user of a picture let it go: it is kept without tiles (taken again, they are read
// again from its pixels), within the cache size. The memory of its tiles, and of any picture
// that leaves, goes back to the system, on the trimmer's thread, rather than staying with the
// allocator.
void Dropped(const std::string& name, const CPictureLevels* levels)
{
    {
        Pictures& store = PictureStore();
        std::lock_guard<std::mutex> lock(store.m_Mutex);
        const auto it = store.m_mapPictures.find(name);
        if (it == store.m_mapPictures.end() || it->second.m_pLevels.get() != levels ||
            !it->second.m_pUsers.expired())
            return;
        it->second.m_nDropped = ++store.m_nDrops;
    }
    Forget({name});
    Trim();
    Trimmer().Request();
}

// Under the store's mutex: a handle on a stored picture for one more user.
std::shared_ptr<const CImagePixels> Handle(const std::string& name, StoredPicture& stored)
{
    if (std::shared_ptr<const CImagePixels> users = stored.m_pUsers.lock())
        return users;
    // The handle holds the picture: the store may let go of it first.
    std::shared_ptr<const CImagePixels> users(
        &stored.m_pLevels->m_Picture,
        [name, levels = stored.m_pLevels](const CImagePixels*) mutable {
            Dropped(name, levels.get());
            levels.reset();
        });
    stored.m_pUsers = users;
    stored.m_nDropped = 0;
    return users;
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
    // The pictures nobody uses go with it.
    std::vector<std::string> gone;
    std::vector<std::shared_ptr<const CPictureLevels>> freed;
    {
        Pictures& store = PictureStore();
        std::lock_guard<std::mutex> lock(store.m_Mutex);
        TrimKept(store, CacheFigures(), gone, freed);
    }
    Forget(gone);
    if (!m_spOIIOTextureCache)
        return;
    OIIO::TextureSystem::destroy(m_spOIIOTextureCache, false);
    m_spOIIOTextureCache = nullptr;
}

bool CSharedTextureSystem::LoadPicture(const std::string& path,
                                       std::shared_ptr<const CImagePixels>& picture,
                                       std::string& error)
{
    // The caller's old handle may be the last on a picture, whose release takes the store's
    // mutex: it is let go only where the store is unlocked.
    std::shared_ptr<const CImagePixels> previous = std::move(picture);
    Pictures& store = PictureStore();
    {
        // One in use is taken again; one kept for reuse only while its file is unchanged.
        const FileIdentity now = IdentityOf(path);
        std::lock_guard<std::mutex> lock(store.m_Mutex);
        const auto it = store.m_mapPictures.find(path);
        if (it != store.m_mapPictures.end() &&
            (!it->second.m_pUsers.expired() || it->second.m_File == now))
            picture = Handle(path, it->second);
    }
    // A picture taken into use may leave less room for those kept.
    if (picture) {
        Trim();
        return true;
    }
    previous.reset();
    CUserFile file;
    const eUserFile kind = file.Open(path, g_nLargestImageFileBytes, error);
    if (kind == eUserFile::Refused)
        return false;
    struct stat status = {};
    const FileIdentity read =
        file.IsOpen() && ::fstat(file.Descriptor(), &status) == 0 ? FileIdentity(status)
                                                                   : FileIdentity();
    auto levels = std::make_shared<CPictureLevels>();
    CPictureHeader header;
    bool givenUp = false;
    if (kind == eUserFile::Usable &&
        !CPictureDecoder::Decode(file, ePictureChannels::RgbAlpha, header, levels->m_Picture,
                                 error, &givenUp) &&
        !givenUp)
        return false;
    bool serve = false;
    {
        std::lock_guard<std::mutex> lock(store.m_Mutex);
        const auto it = store.m_mapPictures.find(path);
        if (it != store.m_mapPictures.end() && !it->second.m_pUsers.expired()) {
            // Read by another thread meanwhile: all its users share that one.
            picture = Handle(path, it->second);
            return true;
        }
        // A name without a picture (a missing or unreadable file) that the cache already reads
        // from the store has nothing to replace: lookups may be running on it.
        const bool firstTime = store.m_setServed.insert(path).second;
        serve = firstTime || it != store.m_mapPictures.end() || levels->m_Picture.m_pData;
        if (it != store.m_mapPictures.end())
            store.m_mapPictures.erase(it);
        if (levels->m_Picture.m_pData) {
            StoredPicture& stored = store.m_mapPictures[path];
            stored.m_pLevels = std::move(levels);
            stored.m_File = read;
            picture = Handle(path, stored);
        }
    }
    if (serve)
        ServeFromMemory(path);
    Trim();
    return true;
}

std::shared_ptr<const CPictureLevels>
CSharedTextureSystem::FindPictureLevels(const std::string& name)
{
    Pictures& store = PictureStore();
    std::lock_guard<std::mutex> lock(store.m_Mutex);
    const auto it = store.m_mapPictures.find(name);
    return it == store.m_mapPictures.end() ? nullptr : it->second.m_pLevels;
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
