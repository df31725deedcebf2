// The request channel's polling thread on a real channel end.
#include "../core/ZarimChannelTestSupport.h"
#include "../core/ZarimTestLog.h"

#include "core/CZarimMutexPosix.h"
#include "core/CZarimSharedMemoryReceiver.h"
#include "hostlink/CSharedMemoryManagerThread.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

using namespace zarimtest;

// A running lock that another holds when the thread starts (longer than one try waits) is
// taken once it is free: a start that failed once must not leave the studio unreachable.
TEST(SharedMemoryManagerThread, TakesItsRunningLockOnceAnotherHolderLetsGo)
{
    const EndNames names = ChannelEnd(1, false, "T" + std::to_string(getpid()) + "-");
    TestLog log;
    auto receiver = MakeEnd<CZarimSharedMemoryReceiver>(names, &log);
    ASSERT_TRUE(receiver->Initialise());
    CZarimMutexPosix holder("/" + names.running);
    ASSERT_EQ(holder.Lock(0), eZMLocked);

    CSharedMemoryManagerThread thread;
    thread.SetupObject(nullptr, receiver.get());
    thread.start();
    // One try waits 5 s for the lock.
    std::this_thread::sleep_for(std::chrono::milliseconds(5500));
    ASSERT_EQ(holder.Unlock(), eZMLocked);

    bool taken = false;
    for (int check = 0; check < 200 && !taken; ++check) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        CZarimMutexPosix probe("/" + names.running);
        taken = probe.Lock(0) != eZMLocked;
        probe.Unlock();
    }
    EXPECT_TRUE(taken);
    thread.Stop();
    thread.wait();
    receiver->Shutdown();
}
