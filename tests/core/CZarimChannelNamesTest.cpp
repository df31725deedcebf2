/*
 * Compares the five object names in each of the four name sets with fixed strings, so that both
 * ends of a channel meet at the same block and locks.
 */
#include "core/CZarimChannelNames.h"

#include <gtest/gtest.h>

#include <string>

// Both processes open the channels under these names; a swapped name breaks the link.
TEST(ZarimChannelNames, EachEndOpensItsChannelUnderTheSharedNames)
{
    const struct
    {
        const char* end;
        const CZarimChannelNames& names;
        // Shared memory, safety, control, own running and other end's running mutex. The last two
        // trade places between a channel's ends: S1, R2 for the requester, R2, S1 for the
        // answerer.
        const char* expected[5];
    } cases[] = {
        {"library sends requests", g_zarimRequestSenderNames,
         {"ZARIMSharedMemory1", "ZARIMSafeMutex1", "ZARIMSharedMemoryMutex1",
          "ZARIMSharedMemoryRunningMutexS1", "ZARIMSharedMemoryRunningMutexR2"}},
        {"program answers requests", g_zarimRequestReceiverNames,
         {"ZARIMSharedMemory1", "ZARIMSafeMutex1", "ZARIMSharedMemoryMutex1",
          "ZARIMSharedMemoryRunningMutexR2", "ZARIMSharedMemoryRunningMutexS1"}},
        {"program sends notifications", g_zarimNotificationSenderNames,
         {"ZARIMSharedMemory2", "ZARIMSafeMutex2", "ZARIMSharedMemoryMutex2",
          "ZARIMSharedMemoryRunningMutexS2", "ZARIMSharedMemoryRunningMutexR1"}},
        {"library answers notifications", g_zarimNotificationReceiverNames,
         {"ZARIMSharedMemory2", "ZARIMSafeMutex2", "ZARIMSharedMemoryMutex2",
          "ZARIMSharedMemoryRunningMutexR1", "ZARIMSharedMemoryRunningMutexS2"}},
    };
    for (const auto& c : cases) {
        // Keep this in the order of expected: the loop below pairs the two arrays by index alone.
        const char* actual[5] = {c.names.m_pszSharedMemory, c.names.m_pszSafetyMutex,
                                 c.names.m_pszControlMutex, c.names.m_pszRunningMutex,
                                 c.names.m_pszOtherRunningMutex};
        for (int i = 0; i < 5; ++i)
            EXPECT_EQ(std::string(actual[i]), c.expected[i]) << c.end << ", name " << i;
    }
}
