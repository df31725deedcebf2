/*
 * Guards the registered checksum tables with one mutex and compares, records or clears their
 * entries.
 */
#include "hostlink/CCommsCRCManager.h"

#include <algorithm>

std::mutex& CCommsCRCManager::Lock()
{
    // Built on first use, so a message constructed during static initialisation already finds it.
    static std::mutex lock;
    return lock;
}

std::vector<CCommsCRCManager::CRCMap*>& CCommsCRCManager::Maps()
{
    static std::vector<CRCMap*> maps;
    return maps;
}

void CCommsCRCManager::RegisterCRC(CRCMap* map)
{
    const std::lock_guard<std::mutex> lock(Lock());
    auto& maps = Maps();
    // Each message constructor registers its class's table again, so duplicates are dropped.
    if (std::find(maps.begin(), maps.end(), map) == maps.end())
        maps.push_back(map);
}

void CCommsCRCManager::FlushCRCs()
{
    const std::lock_guard<std::mutex> lock(Lock());
    for (CRCMap* map : Maps())
        map->clear();
}

void CCommsCRCManager::FlushCRC(unsigned int lightId)
{
    const std::lock_guard<std::mutex> lock(Lock());
    for (CRCMap* map : Maps())
        map->erase(lightId);
}

void CCommsCRCManager::FlushMap(CRCMap& map)
{
    const std::lock_guard<std::mutex> lock(Lock());
    map.clear();
}

// Comparing leaves the table alone: content counts as sent only after Commit.
bool CCommsCRCManager::Matches(CRCMap& map, unsigned int key, unsigned int crc)
{
    const std::lock_guard<std::mutex> lock(Lock());
    const auto found = map.find(key);
    return found != map.end() && found->second == crc;
}

void CCommsCRCManager::Commit(CRCMap& map, unsigned int key, unsigned int crc)
{
    const std::lock_guard<std::mutex> lock(Lock());
    map[key] = crc;
}
