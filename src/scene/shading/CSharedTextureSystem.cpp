#include "scene/shading/CSharedTextureSystem.h"

#include "scene/shading/IGlobalDataController.h"

#include <OpenImageIO/texture.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <mutex>
#include <thread>
#include <vector>

OIIO::TextureSystem* CSharedTextureSystem::m_spOIIOTextureCache = nullptr;

namespace {

// Every thread system made since start-up, those of ended threads free for the next thread.
// A shutdown destroys them all and starts a new generation, so thread leases of the old one
// are dropped.
struct ThreadSystems
{
    std::mutex m_Mutex;
    std::vector<OIIO::TextureSystem*> m_vecAll;
    std::vector<OIIO::TextureSystem*> m_vecFree;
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

// Attributes a thread system takes unchanged from the shared one.
const char* const scCopiedAttributes[] = {"unassociatedalpha", "autotile", "autoscanline",
                                          "automip", "forcefloat", "accept_untiled",
                                          "accept_unmipped", "failure_retries"};

// A thread system's share of the shared system's cache memory and open files.
void CopySettings(OIIO::TextureSystem& from, OIIO::TextureSystem& to)
{
    for (const char* name : scCopiedAttributes) {
        int value = 0;
        if (from.getattribute(name, value))
            to.attribute(name, value);
    }
    const int threads = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
    float megabytes = 0.0f;
    if (from.getattribute("max_memory_MB", megabytes))
        to.attribute("max_memory_MB", megabytes / static_cast<float>(threads));
    int files = 0;
    if (from.getattribute("max_open_files", files))
        to.attribute("max_open_files", std::max(files / threads, 8));
}

} // namespace

void CSharedTextureSystem::InitialiseTextureSystem()
{
    if (!m_spOIIOTextureCache)
        m_spOIIOTextureCache = OIIO::TextureSystem::create(true);
    m_spOIIOTextureCache->attribute("unassociatedalpha", 1);
    SyncThreadTextureSystems();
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
    lease.m_pSystem = OIIO::TextureSystem::create(false);
    CopySettings(*m_spOIIOTextureCache, *lease.m_pSystem);
    systems.m_vecAll.push_back(lease.m_pSystem);
    return lease.m_pSystem;
}

uint64_t CSharedTextureSystem::ThreadSystemGeneration()
{
    return Systems().m_nGeneration.load();
}

void CSharedTextureSystem::ShutdownTextureSystem()
{
    ThreadSystems& systems = Systems();
    {
        std::lock_guard<std::mutex> lock(systems.m_Mutex);
        for (OIIO::TextureSystem* system : systems.m_vecAll)
            OIIO::TextureSystem::destroy(system, true);
        systems.m_vecAll.clear();
        systems.m_vecFree.clear();
        ++systems.m_nGeneration;
    }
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
    SyncThreadTextureSystems();
}

void CSharedTextureSystem::SyncThreadTextureSystems()
{
    ThreadSystems& systems = Systems();
    std::lock_guard<std::mutex> lock(systems.m_Mutex);
    for (OIIO::TextureSystem* system : systems.m_vecAll)
        CopySettings(*m_spOIIOTextureCache, *system);
}
