#pragma once

#include <map>
#include <mutex>
#include <vector>

// The tables of last-sent content checksums, one per message class, keyed by light id (0 for
// messages about no light). The outbound thread reads and writes them; the controller resets
// them; every access is under one lock.
class CCommsCRCManager
{
public:
    using CRCMap = std::map<unsigned int, unsigned int>;

    static void RegisterCRC(CRCMap* map);
    // Forgets every stored checksum: the next message of every kind is sent.
    static void FlushCRCs();
    // Forgets the checksums stored for one light.
    static void FlushCRC(unsigned int lightId);
    // Forgets every checksum of one table: its class's next message is sent.
    static void FlushMap(CRCMap& map);
    // True when crc equals the one stored for key (an absent key counts as "never sent");
    // otherwise stores nothing and answers false.
    static bool Matches(CRCMap& map, unsigned int key, unsigned int crc);
    // Records crc for key once the message was sent.
    static void Commit(CRCMap& map, unsigned int key, unsigned int crc);

private:
    static std::mutex& Lock();
    static std::vector<CRCMap*>& Maps();
};

// Second base of a message class whose content is compared before sending: one table per
// class T.
template <typename T>
class CCommsWithCRC
{
public:
    CCommsWithCRC() { CCommsCRCManager::RegisterCRC(&sm_mapCRCs); }
    virtual ~CCommsWithCRC() = default;
    // The next message of class T is sent even when its content is the last one sent.
    static void ForgetLastSent() { CCommsCRCManager::FlushMap(sm_mapCRCs); }

protected:
    static inline CCommsCRCManager::CRCMap sm_mapCRCs;
};
