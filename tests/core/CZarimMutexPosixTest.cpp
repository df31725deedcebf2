/*
 * Checks a lock kept in a file: which folder the file goes to, which folders and names are
 * refused, and what Lock and Unlock return to holders, rivals and interrupted waiters. The folder
 * tests set environment variables first and construct the mutex afterwards, then read the outcome
 * from IsInitialised, GetPath and GetLastError. The other tests keep the environment as it is and
 * put the process id in the lock name. They set two mutex objects, a peer process or a second
 * thread against each other, and tell a wait from an immediate answer by context switches or
 * elapsed time.
 */
#include "../support/LockWaiters.h"
#include "ZarimPeerProcess.h"

#include "core/CZarimMutexPosix.h"

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <string>
#include <thread>

using namespace zarimtest;
using Clock = std::chrono::steady_clock;

namespace {

double SecondsSince(Clock::time_point start)
{
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// The calling thread's voluntary context switches: every sleep or blocking wait adds one, however
// busy the machine; a preemption does not.
long VoluntarySwitches()
{
    rusage usage{};
    EXPECT_EQ(getrusage(RUSAGE_THREAD, &usage), 0);
    return usage.ru_nvcsw;
}

// Lock names of this test process, so that direct parallel runs never share a lock file.
std::string UniqueName(const std::string& base)
{
    return base + std::to_string(getpid());
}

// Permission bits of the path itself, as lstat does not follow a link. A missing path gives 0,
// which callers also use to check that nothing was created.
mode_t ModeOf(const std::string& path)
{
    struct stat st;
    return lstat(path.c_str(), &st) == 0 ? st.st_mode & 07777 : 0;
}

// Each test may change where lock files go; the environment is put back afterwards.
class ZarimLockFolder : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Save("XDG_RUNTIME_DIR", m_runtime);
        Save("TMPDIR", m_temp);
        Save("XDG_CACHE_HOME", m_cache);
        Save("HOME", m_home);
        // mkdtemp writes the final name over the X's, so this has to be a writable array.
        char pattern[] = "/tmp/zarim-lock-test.XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        m_scratch = pattern;
    }
    void TearDown() override
    {
        Restore("XDG_RUNTIME_DIR", m_runtime);
        Restore("TMPDIR", m_temp);
        Restore("XDG_CACHE_HOME", m_cache);
        Restore("HOME", m_home);
        std::system(("rm -rf '" + m_scratch + "'").c_str());
    }

    // A fresh folder with the given mode, used as XDG_RUNTIME_DIR.
    std::string UseRuntimeFolder(const std::string& name, mode_t mode)
    {
        const std::string folder = m_scratch + "/" + name;
        EXPECT_EQ(mkdir(folder.c_str(), 0700), 0);
        // The umask trims the mode given to mkdir (0777 under 022 becomes 0755); chmod sets
        // exactly the mode asked for.
        EXPECT_EQ(chmod(folder.c_str(), mode), 0);
        setenv("XDG_RUNTIME_DIR", folder.c_str(), 1);
        return folder;
    }

    std::string m_scratch;

private:
    // Keeps an unset variable apart from an empty one, so that Restore removes the first and sets
    // the second to an empty string.
    struct Saved
    {
        bool set = false;
        std::string value;
    };
    static void Save(const char* name, Saved& saved)
    {
        const char* value = std::getenv(name);
        saved.set = value != nullptr;
        saved.value = value ? value : "";
    }
    static void Restore(const char* name, const Saved& saved)
    {
        if (saved.set)
            setenv(name, saved.value.c_str(), 1);
        else
            unsetenv(name);
    }
    Saved m_runtime, m_temp, m_cache, m_home;
};

} // namespace

TEST_F(ZarimLockFolder, LockFileLivesInTheRuntimeFolder)
{
    const std::string folder = UseRuntimeFolder("runtime", 0700);
    CZarimMutexPosix mutex("/ZARIMSafeMutex1");
    ASSERT_TRUE(mutex.IsInitialised()) << mutex.GetLastError();
    EXPECT_EQ(mutex.GetPath(), folder + "/ZARIMSafeMutex1");
    EXPECT_EQ(ModeOf(folder + "/ZARIMSafeMutex1"), 0600u);
}

TEST_F(ZarimLockFolder, WithoutRuntimeFolderLocksGoToAPrivateFolderInTheUsersCache)
{
    struct Case
    {
        const char* name;
        const char* cacheHome; // null: unset
        const char* cache;     // the cache folder expected, under the scratch folder
    };
    // The trailing slash must not show up doubled in the path. A relative cache home is ignored,
    // so the third case expects the same folder as the second.
    const Case cases[] = {
        {"cache home", "/xdg-cache/", "/xdg-cache"},
        {"no cache home", nullptr, "/home/.cache"},
        {"relative cache home", "relative", "/home/.cache"},
    };
    unsetenv("XDG_RUNTIME_DIR");
    // Pointed at the scratch folder so that the last check can see that no lock folder was made in
    // the temporary one.
    setenv("TMPDIR", m_scratch.c_str(), 1);
    setenv("HOME", (m_scratch + "/home/").c_str(), 1);
    // Only the home folder is made here; its .cache is left for the mutex to create, with mode
    // 0700 as checked at the end. The 0755 parents are accepted, because just the zarim folder
    // inside has to be private.
    ASSERT_EQ(mkdir((m_scratch + "/home").c_str(), 0755), 0);
    ASSERT_EQ(mkdir((m_scratch + "/xdg-cache").c_str(), 0755), 0);
    const std::string uid = std::to_string(geteuid());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.cacheHome)
            setenv("XDG_CACHE_HOME",
                   (c.cacheHome[0] == '/' ? m_scratch + c.cacheHome : c.cacheHome).c_str(), 1);
        else
            unsetenv("XDG_CACHE_HOME");
        const std::string folder = m_scratch + c.cache + "/zarim-" + uid;
        CZarimMutexPosix mutex("/ZARIMSafeMutex1");
        ASSERT_TRUE(mutex.IsInitialised()) << mutex.GetLastError();
        EXPECT_EQ(mutex.GetPath(), folder + "/ZARIMSafeMutex1");
        EXPECT_EQ(ModeOf(folder), 0700u);
        EXPECT_EQ(ModeOf(folder + "/ZARIMSafeMutex1"), 0600u);
    }
    EXPECT_EQ(ModeOf(m_scratch + "/home/.cache"), 0700u);
    EXPECT_EQ(ModeOf(m_scratch + "/zarim-" + uid), 0u);
}

// Another user who makes "zarim-<uid>" in a shared temporary folder first stops nothing.
TEST_F(ZarimLockFolder, AFolderSquattedInTheTemporaryFolderIsNotUsed)
{
    unsetenv("XDG_RUNTIME_DIR");
    ASSERT_EQ(chmod(m_scratch.c_str(), 01777), 0);
    setenv("TMPDIR", m_scratch.c_str(), 1);
    setenv("XDG_CACHE_HOME", (m_scratch + "/cache").c_str(), 1);
    const std::string squatted = m_scratch + "/zarim-" + std::to_string(geteuid());
    // Without root the squatted folder belongs to the test's own user and is merely open to all;
    // with root it is also handed to another owner.
    ASSERT_EQ(mkdir(squatted.c_str(), 0777), 0);
    ASSERT_EQ(chmod(squatted.c_str(), 0777), 0);
    if (geteuid() == 0) {
        ASSERT_EQ(chown(squatted.c_str(), 65534, 65534), 0); // nobody
    }
    CZarimMutexPosix mutex("/ZARIMSafeMutex1");
    ASSERT_TRUE(mutex.IsInitialised()) << mutex.GetLastError();
    // rfind with position 0 can match only at the start, so this tests for a prefix.
    EXPECT_EQ(mutex.GetPath().rfind(m_scratch + "/cache/zarim-", 0), 0u) << mutex.GetPath();
    EXPECT_EQ(mutex.Lock(0), eZMLocked);
    EXPECT_EQ(mutex.Unlock(), eZMLocked);
}

TEST_F(ZarimLockFolder, RefusesFoldersOthersCanReach)
{
    struct Case
    {
        const char* name;
        std::function<void()> prepare;
    };
    // A private folder that would pass by itself, so the link case can fail only because of the
    // link.
    const std::string own = m_scratch + "/own";
    ASSERT_EQ(mkdir(own.c_str(), 0700), 0);
    const Case cases[] = {
        {"runtime folder open to the group", [&] { UseRuntimeFolder("group", 0750); }},
        {"runtime folder open to all", [&] { UseRuntimeFolder("all", 0777); }},
        {"runtime folder as a symbolic link",
         [&] {
             const std::string link = m_scratch + "/link";
             ASSERT_EQ(symlink(own.c_str(), link.c_str()), 0);
             setenv("XDG_RUNTIME_DIR", link.c_str(), 1);
         }},
        {"relative runtime folder", [&] { setenv("XDG_RUNTIME_DIR", "relative", 1); }},
        {"cache folder made by someone else, open to all",
         [&] {
             // The cases share one environment and run in order, so the runtime folder left by the
             // case before has to go before the cache folder is considered.
             unsetenv("XDG_RUNTIME_DIR");
             setenv("XDG_CACHE_HOME", m_scratch.c_str(), 1);
             const std::string folder = m_scratch + "/zarim-" + std::to_string(geteuid());
             ASSERT_EQ(mkdir(folder.c_str(), 0700), 0);
             ASSERT_EQ(chmod(folder.c_str(), 0777), 0);
         }},
    };
    for (const Case& c : cases) {
        c.prepare();
        CZarimMutexPosix mutex("/ZARIMSafeMutex1");
        // A runtime folder that is set but unfit is an error; the mutex does not fall back to the
        // cache folder.
        EXPECT_FALSE(mutex.IsInitialised()) << c.name;
        EXPECT_NE(mutex.GetLastError().find("Lock folder"), std::string::npos)
            << c.name << ": " << mutex.GetLastError();
        EXPECT_EQ(mutex.Lock(0), eZMError) << c.name;
        EXPECT_EQ(mutex.Unlock(), eZMError) << c.name;
    }
}

TEST_F(ZarimLockFolder, RefusesAForeignRuntimeFolder)
{
    if (geteuid() != 0)
        GTEST_SKIP() << "needs root to hand a folder to another user";
    const std::string folder = UseRuntimeFolder("foreign", 0700);
    // The mode stays 0700, so the owner is the only thing wrong. Root could still write there, so
    // a mere access test would not notice.
    ASSERT_EQ(chown(folder.c_str(), 65534, 65534), 0);
    CZarimMutexPosix mutex("/ZARIMSafeMutex1");
    EXPECT_FALSE(mutex.IsInitialised());
    EXPECT_NE(mutex.GetLastError().find("not private"), std::string::npos);
}

TEST_F(ZarimLockFolder, NeverFollowsALinkPlantedAsLockFile)
{
    const std::string folder = UseRuntimeFolder("runtime", 0700);
    const std::string target = m_scratch + "/target";
    std::ofstream(target) << "keep";
    ASSERT_EQ(symlink(target.c_str(), (folder + "/ZARIMSafeMutex1").c_str()), 0);
    CZarimMutexPosix mutex("/ZARIMSafeMutex1");
    EXPECT_FALSE(mutex.IsInitialised());
    std::string content;
    std::ifstream(target) >> content;
    EXPECT_EQ(content, "keep");
}

TEST_F(ZarimLockFolder, RefusesNamesThatLeaveTheFolder)
{
    UseRuntimeFolder("runtime", 0700);
    // A valid name is a slash followed by one plain file name. The last entry fails only because
    // it lacks the slash.
    for (const char* name : {"", "/", "/a/b", "/..", "/.", "ZARIMSafeMutex1"}) {
        CZarimMutexPosix mutex(name);
        EXPECT_FALSE(mutex.IsInitialised()) << name;
    }
}

// A timeout of 0 means one try; otherwise the tries follow whole steps of 50 ms, so 30 ms holds
// none and 5000 ms holds 100.
TEST(ZarimMutex, ResultCodesOfLockAndUnlock)
{
    const std::string name = "/" + UniqueName("ZARIMTestLock");
    CZarimMutexPosix a(name);
    CZarimMutexPosix b(name); // a second open file: conflicts even in one process
    ASSERT_TRUE(a.IsInitialised()) << a.GetLastError();

    EXPECT_EQ(a.Lock(0), eZMLocked);
    EXPECT_TRUE(a.IsLocked());
    EXPECT_EQ(a.Lock(0), eZMAlreadyLocked);
    const long switches = VoluntarySwitches();
    // The results are kept in variables and checked later, so that nothing but the two Lock calls
    // runs between the two switch counts.
    const int once = b.Lock(0);
    const int none = b.Lock(30);
    EXPECT_EQ(VoluntarySwitches(), switches); // neither waited
    EXPECT_EQ(once, eZMTimedOut);
    EXPECT_EQ(none, eZMTimedOut);
    EXPECT_EQ(b.Unlock(), eZMLocked); // not held: nothing done
    EXPECT_TRUE(a.IsLocked());

    // One Unlock is enough after two Lock calls: a repeated Lock is reported but not counted.
    EXPECT_EQ(a.Unlock(), eZMLocked);
    EXPECT_FALSE(a.IsLocked());
    EXPECT_EQ(b.Lock(30), eZMTimedOut); // 1 to 49 ms gives no try at all
    EXPECT_EQ(b.Lock(0), eZMLocked);
    b.Shutdown();
    EXPECT_FALSE(b.IsInitialised());
    EXPECT_EQ(a.Lock(0), eZMLocked); // shutting down released it
}

TEST(ZarimMutex, OnlyBusyOrInterruptedTriesAreRetried)
{
    EXPECT_TRUE(CZarimMutexPosix::IsRetryableLockError(EWOULDBLOCK));
    EXPECT_TRUE(CZarimMutexPosix::IsRetryableLockError(EINTR));
    // These errors do not pass by waiting, so a retry would only delay the failure.
    for (int err : {EBADF, ENOLCK, EINVAL, EIO})
        EXPECT_FALSE(CZarimMutexPosix::IsRetryableLockError(err)) << err;
}

TEST(ZarimMutex, LockHeldByAnotherProcess)
{
    const std::string name = UniqueName("ZARIMHeldLock");
    PeerProcess holder;
    ASSERT_TRUE(holder.Start({"hold", name}));
    // Without this the test could take the lock before the peer does.
    ASSERT_TRUE(holder.WaitReady());
    CZarimMutexPosix mutex("/" + name);

    const long switches = VoluntarySwitches();
    const int once = mutex.Lock(0);
    EXPECT_EQ(VoluntarySwitches(), switches); // it did not wait
    EXPECT_EQ(once, eZMTimedOut);

    const auto start = Clock::now();
    EXPECT_EQ(mutex.Lock(5000), eZMTimedOut); // 100 tries, 50 ms apart
    // The 99 gaps between 100 tries make 4.95 s, just above this bound. There is no upper bound,
    // since a busy machine may stretch the sleeps.
    EXPECT_GE(SecondsSince(start), 4.9);

    holder.CloseInput();
    EXPECT_EQ(holder.Wait(), 0);
    EXPECT_EQ(mutex.Lock(0), eZMLocked);
}

TEST(ZarimMutex, FlagExitEndsAWait)
{
    const std::string name = "/" + UniqueName("ZARIMExitLock");
    CZarimMutexPosix holder(name);
    CZarimMutexPosix waiter(name);
    ASSERT_EQ(holder.Lock(0), eZMLocked);
    // The flag comes once the waiter waits.
    const LockWaiters waiters(waiter.GetPath());
    ASSERT_TRUE(waiters.IsMapped());
    // Lets the stopper give up if Lock returns before any wait is seen, so that join cannot hang.
    std::atomic<bool> returned{false};
    bool waited = false;
    std::thread stopper([&] {
        waited = waiters.WaitForAWaiter([&returned] { return returned.load(); });
        waiter.FlagExit();
    });
    const auto start = Clock::now();
    // The result must be the error code: running out of time would give eZMTimedOut, and only
    // after two minutes.
    EXPECT_EQ(waiter.Lock(120000), eZMError);
    returned = true;
    stopper.join();
    EXPECT_TRUE(waited);
    EXPECT_LT(SecondsSince(start), 60.0);
    // The flag stays set: a later Lock fails with the error as well, although the lock is still
    // held and would otherwise time out.
    EXPECT_EQ(waiter.Lock(5000), eZMError);
}
