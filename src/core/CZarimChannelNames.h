#pragma once

// The names one end of a host-link channel is opened with (shared-memory block, safety lock,
// control lock, this end's running lock, the other end's running lock). Each end's other
// running lock is the running lock of the opposite end of the same channel.
struct CZarimChannelNames
{
    const char* m_pszSharedMemory;
    const char* m_pszSafetyMutex;
    const char* m_pszControlMutex;
    const char* m_pszRunningMutex;
    const char* m_pszOtherRunningMutex;
};

// Requests from the host: the connection library sends, the studio program answers.
inline constexpr CZarimChannelNames g_zarimRequestSenderNames{
    "ZARIMSharedMemory1", "ZARIMSafeMutex1", "ZARIMSharedMemoryMutex1",
    "ZARIMSharedMemoryRunningMutexS1", "ZARIMSharedMemoryRunningMutexR2"};
inline constexpr CZarimChannelNames g_zarimRequestReceiverNames{
    "ZARIMSharedMemory1", "ZARIMSafeMutex1", "ZARIMSharedMemoryMutex1",
    "ZARIMSharedMemoryRunningMutexR2", "ZARIMSharedMemoryRunningMutexS1"};

// Notifications to the host: the studio program sends, the connection library answers.
inline constexpr CZarimChannelNames g_zarimNotificationSenderNames{
    "ZARIMSharedMemory2", "ZARIMSafeMutex2", "ZARIMSharedMemoryMutex2",
    "ZARIMSharedMemoryRunningMutexS2", "ZARIMSharedMemoryRunningMutexR1"};
inline constexpr CZarimChannelNames g_zarimNotificationReceiverNames{
    "ZARIMSharedMemory2", "ZARIMSafeMutex2", "ZARIMSharedMemoryMutex2",
    "ZARIMSharedMemoryRunningMutexR1", "ZARIMSharedMemoryRunningMutexS2"};
