#pragma once

// Shared by the channel tests and their peer program: channel names made unique per test
// process, message contents, a raw view of a channel's block and malformed page sequences.

#include "core/CZarimChannelNames.h"
#include "core/CZarimSharedMemoryManager.h"
#include "core/CZarimSharedMemoryOperator.h"
#include "core/CZarimUserIpc.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace zarimtest {

constexpr uint32_t kPageCapacity = CZarimSharedMemoryOperator::kPageCapacity;
constexpr uint32_t kBlockSize = CZarimSharedMemoryManager::m_nMemorySize;
constexpr uint32_t kMaxMessageSize = CZarimSharedMemoryOperator::kMaxMessageSize;

// The five names of one end of channel 1 (requests) or 2 (notifications), prefixed.
struct EndNames
{
    std::string sharedMemory, safety, control, running, otherRunning;
};

inline EndNames ChannelEnd(int channel, bool sender, const std::string& prefix)
{
    const CZarimChannelNames& n =
        channel == 1 ? (sender ? g_zarimRequestSenderNames : g_zarimRequestReceiverNames)
                     : (sender ? g_zarimNotificationSenderNames : g_zarimNotificationReceiverNames);
    return {prefix + n.m_pszSharedMemory, prefix + n.m_pszSafetyMutex,
            prefix + n.m_pszControlMutex, prefix + n.m_pszRunningMutex,
            prefix + n.m_pszOtherRunningMutex};
}

template <typename End>
std::unique_ptr<End> MakeEnd(const EndNames& n, ILoggingRedirector* log = nullptr,
                             bool verbose = false)
{
    return std::make_unique<End>(n.sharedMemory.c_str(), n.safety.c_str(), n.control.c_str(),
                                 n.running.c_str(), n.otherRunning.c_str(), log, verbose);
}

// Message number seed of size bytes: a xorshift stream, so misplaced bytes show.
inline std::vector<char> Pattern(size_t size, uint32_t seed)
{
    std::vector<char> bytes(size);
    uint32_t x = seed * 2654435761u + 0x9E3779B9u;
    for (char& b : bytes) {
        x ^= x << 13;
        x ^= x >> 17;
        x ^= x << 5;
        b = static_cast<char>(x >> 24);
    }
    return bytes;
}

inline std::vector<char> ReplyTo(const char* request, size_t size)
{
    std::vector<char> reply(request, request + size);
    for (char& b : reply)
        b = static_cast<char>(b ^ 0xA5);
    return reply;
}

inline std::vector<char> Record(std::initializer_list<uint32_t> header, size_t dataBytes = 0)
{
    std::vector<char> record(header.size() * 4 + dataBytes, 'd');
    size_t offset = 0;
    for (uint32_t value : header) {
        std::memcpy(record.data() + offset, &value, 4);
        offset += 4;
    }
    return record;
}

// The block of a channel mapped directly: flags at 0 to 3, record kind at 4, length at 8 and
// the record's bytes from 12.
class RawBlock
{
public:
    explicit RawBlock(const std::string& sharedMemoryName)
    {
        const std::string object = CZarimUserIpc::SharedMemoryObjectName("/" + sharedMemoryName);
        const int fd = shm_open(object.c_str(), O_RDWR, 0);
        if (fd < 0)
            return;
        void* memory = mmap(nullptr, kBlockSize, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
        close(fd);
        if (memory != MAP_FAILED)
            m_memory = static_cast<uint8_t*>(memory);
    }
    ~RawBlock()
    {
        if (m_memory)
            munmap(m_memory, kBlockSize);
    }
    RawBlock(const RawBlock&) = delete;
    RawBlock& operator=(const RawBlock&) = delete;

    bool IsMapped() const { return m_memory != nullptr; }
    volatile uint8_t& Pending() { return m_memory[0]; }
    volatile uint8_t& Processed() { return m_memory[1]; }
    volatile uint8_t& Paging() { return m_memory[2]; }
    volatile uint8_t& PageReceived() { return m_memory[3]; }
    uint32_t Kind() const { return U32(4); }
    uint32_t Length() const { return U32(8); }
    const uint8_t* Bytes() const { return m_memory + 12; }

    void ClearFlags() { Pending() = Processed() = Paging() = PageReceived() = 0; }
    void WriteRecord(uint32_t kind, const std::vector<char>& record)
    {
        WriteHeader(kind, static_cast<uint32_t>(record.size()));
        std::memcpy(m_memory + 12, record.data(), record.size());
    }
    void WriteHeader(uint32_t kind, uint32_t length)
    {
        std::memcpy(m_memory + 4, &kind, 4);
        std::memcpy(m_memory + 8, &length, 4);
    }

private:
    uint32_t U32(size_t offset) const
    {
        uint32_t value;
        std::memcpy(&value, m_memory + offset, 4);
        return value;
    }

    uint8_t* m_memory = nullptr;
};

// A lock file of the channel taken exactly as the plain lock does it: a try every 50 ms,
// timeoutMs / 50 tries (one for 0), never woken early. Ends built on it poll as slowly as a
// channel end may.
class PollingLock
{
public:
    explicit PollingLock(const std::string& name)
    {
        std::string folder;
        if (CZarimUserIpc::GetLockFolder(folder, m_error))
            m_fd = CZarimUserIpc::OpenLockFile(folder, name, m_error);
    }
    ~PollingLock()
    {
        if (m_fd >= 0)
            close(m_fd);
    }
    PollingLock(const PollingLock&) = delete;
    PollingLock& operator=(const PollingLock&) = delete;

    bool IsOpen() const { return m_fd >= 0; }
    const std::string& Error() const { return m_error; }

    bool Lock(unsigned timeoutMs)
    {
        for (unsigned tries = timeoutMs == 0 ? 1 : timeoutMs / 50; tries > 0; --tries) {
            if (flock(m_fd, LOCK_EX | LOCK_NB) == 0)
                return true;
            if (errno != EWOULDBLOCK && errno != EINTR)
                return false;
            if (tries > 1)
                std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return false;
    }
    void Unlock() { flock(m_fd, LOCK_UN); }

private:
    int m_fd = -1;
    std::string m_error;
};

// A page sequence that a well-behaved sender never writes, and the error it must produce.
struct MalformedCase
{
    const char* name;
    std::vector<std::vector<char>> records; // the first is written as a page init
    uint32_t slotLength;                    // when not 0, replaces the first record's length
    const char* expected;                   // log line of the receiving end
};

inline std::vector<MalformedCase> MalformedCases()
{
    const uint32_t cap = kPageCapacity;
    return {
        {"short page init", {Record({1})}, 0, "CZarimSMR::GetData - Failed to decompile PageInit"},
        {"zero pages", {Record({0, 8})}, 0, "CZarimSMR::GetData - Failed to decompile PageInit"},
        {"total beyond page capacity", {Record({1, cap + 1})}, 0,
         "CZarimSMR::GetData - Failed to decompile PageInit"},
        {"short page", {Record({1, 8}), Record({0})}, 0,
         "CZarimSMR::GetData - Failed to decompile Page"},
        {"page longer than its record", {Record({1, 8}), Record({0, 9}, 8)}, 0,
         "CZarimSMR::GetData - Failed to decompile Page"},
        {"empty page", {Record({1, 8}), Record({0, 0}, 8)}, 0,
         "CZarimSMR::GetData - Failed to decompile Page"},
        {"more pages than announced", {Record({1, 8}), Record({0, 8}, 8), Record({1, 8}, 8)}, 0,
         "CZarimSMR::GetData - Page count mismatch"},
        {"data beyond total", {Record({1, 4}), Record({0, 8}, 8)}, 0,
         "CZarimSMR::GetData - Data size mismatch"},
        {"fewer pages than announced", {Record({2, 16}), Record({0, 8}, 8)}, 0,
         "CZarimSMR::DecompileFromPages - Page count mismatch"},
        {"wrong page index", {Record({1, 8}), Record({1, 8}, 8)}, 0,
         "CZarimSMR::DecompileFromPages - Page number mismatch"},
        {"data short of total", {Record({1, 16}), Record({0, 8}, 8)}, 0,
         "CZarimSMR::DecompileFromPages - Data size mismatch"},
        {"slot length beyond the slot", {Record({1, 8})}, CZarimSharedMemoryManager::m_nMaxRecordSize + 1,
         "CZarimSMR::GetData - Failed to get page"},
        // Refused on the page init alone, before anything is allocated for it.
        {"announced size beyond the limit", {Record({9, kMaxMessageSize + 1})}, 0,
         "CZarimSMR::GetData - Message too large for the channel"},
    };
}

} // namespace zarimtest
