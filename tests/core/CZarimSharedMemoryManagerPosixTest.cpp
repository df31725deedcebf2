/*
 * Tests the POSIX shared memory block that carries flags and one record between two processes. The
 * fixture derives an object name unique to the process, can plant an object as a stranger might
 * have left it, and unlinks it after each test. Most tests open a block by that name and then look
 * at the same memory from outside, through a raw mapping, a stat or a second descriptor, so that
 * the block's own answers are not the only evidence. They cover naming, ownership and mode checks,
 * record limits, shutdown, and objects shrunk or replaced while in use. The lock folder comes from
 * XDG_RUNTIME_DIR, so tests that change it put it back before they use the fixture's name again.
 */
#include "ZarimChannelTestSupport.h"

#include "core/CZarimSharedMemoryManagerPosix.h"
#include "core/CZarimUserIpc.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>
#include <vector>

using namespace zarimtest;
using Block = CZarimSharedMemoryManager;

namespace {

// Gives an empty string when the file cannot be opened, so a missing key file shows up as a failed
// size check.
std::string ReadAll(const std::string& path)
{
    std::string text;
    if (std::FILE* file = std::fopen(path.c_str(), "rb")) {
        char buffer[256];
        for (size_t got; (got = std::fread(buffer, 1, sizeof buffer, file)) > 0;)
            text.append(buffer, got);
        std::fclose(file);
    }
    return text;
}

class ZarimBlock : public ::testing::Test
{
protected:
    // Unique per test process; the raw helpers add the leading "/".
    const std::string m_name = "ZARIMTestBlock" + std::to_string(getpid());
    // Worked out once, when the fixture is built, so it keeps naming the object of the original
    // lock folder even while a test points XDG_RUNTIME_DIR elsewhere. It needs m_name, which must
    // stay declared before it.
    const std::string m_object = CZarimUserIpc::SharedMemoryObjectName("/" + m_name);

    // Also runs after a failed ASSERT. Unlinking a name that is already gone just returns an
    // error, which is ignored here.
    void TearDown() override { shm_unlink(m_object.c_str()); }

    // Makes the object as another process (or user) might have left it.
    void CreateObject(off_t size, mode_t mode, uid_t owner = geteuid())
    {
        // O_EXCL makes a leftover object fail the step instead of being quietly reused, so a test
        // that calls this twice must unlink in between.
        const int fd = shm_open(m_object.c_str(), O_RDWR | O_CREAT | O_EXCL, 0600);
        ASSERT_GE(fd, 0);
        ASSERT_EQ(ftruncate(fd, size), 0);
        // The mode given to shm_open is cut down by the umask; fchmod sets exactly the bits asked
        // for, such as 0644.
        ASSERT_EQ(fchmod(fd, mode), 0);
        if (owner != geteuid()) {
            ASSERT_EQ(fchown(fd, owner, owner), 0);
        }
        // Mapping zero bytes fails, so an empty object gets no marker.
        if (size > 0) {
            void* memory = mmap(nullptr, size_t(size), PROT_WRITE, MAP_SHARED, fd, 0);
            ASSERT_NE(memory, MAP_FAILED);
            // The first byte is the one IsPending reads. Setting it to 1 lets a test tell this
            // object from a fresh one, which is all zeros.
            static_cast<char*>(memory)[0] = 1;
            munmap(memory, size_t(size));
        }
        close(fd);
    }

    // An absent object gives a zeroed record, so a size of 0 stands for "not there" as well as for
    // an empty object.
    struct stat ObjectStat()
    {
        struct stat st{};
        const int fd = shm_open(m_object.c_str(), O_RDONLY, 0);
        if (fd >= 0) {
            fstat(fd, &st);
            close(fd);
        }
        return st;
    }
};

} // namespace

TEST_F(ZarimBlock, CreatesAPrivateObjectNamedForThisUser)
{
    CZarimSharedMemoryManagerPosix block("/" + m_name);
    ASSERT_TRUE(block.IsInitialised()) << block.GetLastError();
    // The user, the lock folder (the test runner's private runtime folder) and the random key
    // kept in that folder name the object.
    struct stat folder;
    const std::string runtime = std::getenv("XDG_RUNTIME_DIR");
    ASSERT_EQ(stat(runtime.c_str(), &folder), 0);
    // Two 64-bit numbers take at most 16 hex digits each; with the dash and the end marker that is
    // 34 characters, so 40 are enough.
    char identity[40];
    std::snprintf(identity, sizeof identity, "%llx-%llx", (unsigned long long)folder.st_dev,
                  (unsigned long long)folder.st_ino);
    const std::string key = ReadAll(runtime + "/ZARIMChannelKey");
    // Exactly 32 characters, so a trailing newline in the file would fail here too.
    EXPECT_EQ(key.size(), 32u);
    EXPECT_EQ(key.find_first_not_of("0123456789abcdef"), std::string::npos) << key;
    struct stat keyFile;
    ASSERT_EQ(stat((runtime + "/ZARIMChannelKey").c_str(), &keyFile), 0);
    // The mask drops the file type bits that st_mode also holds.
    EXPECT_EQ(keyFile.st_mode & 0777, 0600u);
    // For user 1000 and a folder with device 0x1a and inode 0x2f, the name ends in ".1000.1a-2f."
    // followed by the key.
    EXPECT_EQ(block.GetObjectName(),
              "/" + m_name + "." + std::to_string(geteuid()) + "." + identity + "." + key);
    const struct stat st = ObjectStat();
    // 33554436 is 32 MiB (33554432) plus 4 bytes.
    EXPECT_EQ(st.st_size, off_t(33554436));
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    EXPECT_EQ(st.st_uid, geteuid());
    EXPECT_FALSE(block.IsPending() || block.IsProcessed() || block.IsPaging() ||
                 block.IsPageReceived());
}

TEST_F(ZarimBlock, FlagsAndSlotRecordSitAtTheirOffsets)
{
    CZarimSharedMemoryManagerPosix block("/" + m_name);
    ASSERT_TRUE(block.IsInitialised());
    RawBlock raw(m_name);
    ASSERT_TRUE(raw.IsMapped());

    block.SetPending(true);
    block.SetPaging(true);
    EXPECT_EQ(raw.Pending(), 1);
    EXPECT_EQ(raw.Processed(), 0);
    EXPECT_EQ(raw.Paging(), 1);
    // Now the other direction: the raw view writes, as a peer process would, and the block must
    // see it.
    raw.PageReceived() = 1;
    raw.Processed() = 1;
    EXPECT_TRUE(block.IsPageReceived() && block.IsProcessed());
    block.ClearFlags();
    // The OR is 0 only if all four flags are clear, including the two that the raw view set.
    EXPECT_EQ(raw.Pending() | raw.Processed() | raw.Paging() | raw.PageReceived(), 0);

    const std::vector<char> bytes = Pattern(100, 1);
    ASSERT_TRUE(block.SendData(Block::eSMPage, bytes.data(), 100));
    EXPECT_EQ(raw.Kind(), 1u);
    EXPECT_EQ(raw.Length(), 100u);
    EXPECT_EQ(std::memcmp(raw.Bytes(), bytes.data(), 100), 0);

    // Starts as a different kind from the one sent, so the check below proves that GetData filled
    // it in.
    Block::eMessageType kind = Block::eSMPageInit;
    char* copy = nullptr;
    unsigned length = 0;
    ASSERT_TRUE(block.GetData(kind, &copy, length));
    // The copy belongs to the caller and is an array, hence the char[] form; owning it at once
    // frees it even if a later check fails.
    std::unique_ptr<char[]> owned(copy);
    EXPECT_EQ(kind, Block::eSMPage);
    EXPECT_EQ(std::vector<char>(copy, copy + length), bytes);
}

TEST_F(ZarimBlock, SlotLimits)
{
    CZarimSharedMemoryManagerPosix block("/" + m_name);
    ASSERT_TRUE(block.IsInitialised());
    // One byte longer than the limit, so the buffer really holds the length that is refused just
    // for being too large.
    std::vector<char> big(Block::m_nMaxRecordSize + 1, 'x');
    EXPECT_TRUE(block.SendData(Block::eSMPage, big.data(), Block::m_nMaxRecordSize));
    EXPECT_FALSE(block.SendData(Block::eSMPage, big.data(), Block::m_nMaxRecordSize + 1));
    EXPECT_FALSE(block.SendData(Block::eSMPage, big.data(), 0));
    EXPECT_FALSE(block.SendData(Block::eSMPage, nullptr, 8));
    // A length that wraps around when the header is added.
    EXPECT_FALSE(block.SendData(Block::eSMPage, big.data(), 0xFFFFFFFCu));

    Block::eMessageType kind;
    unsigned length = 0;
    char existing = 0;
    // GetData wants a null pointer to fill. Given any other, it refuses and leaves the pointer as
    // it was, so a caller's buffer is not lost by being overwritten.
    char* notNull = &existing;
    EXPECT_FALSE(block.GetData(kind, &notNull, length));
    EXPECT_EQ(notNull, &existing);

    RawBlock raw(m_name);
    // The length in the block is checked on reading as well, since a peer can write anything
    // there: zero, one over the limit and the largest 32-bit value each give no copy.
    for (uint32_t stored : {0u, Block::m_nMaxRecordSize + 1, 0xFFFFFFFFu}) {
        raw.WriteHeader(Block::eSMPage, stored);
        char* copy = nullptr;
        EXPECT_FALSE(block.GetData(kind, &copy, length)) << stored;
        EXPECT_EQ(copy, nullptr);
    }
}

TEST_F(ZarimBlock, ReplacesAnObjectThatIsTooSmall)
{
    // With the right owner and mode, the size is the only thing wrong, and that leads to
    // replacement, not refusal.
    CreateObject(100, 0600);
    CZarimSharedMemoryManagerPosix block("/" + m_name);
    ASSERT_TRUE(block.IsInitialised()) << block.GetLastError();
    EXPECT_EQ(ObjectStat().st_size, off_t(33554436));
}

TEST_F(ZarimBlock, UsesAnExistingObjectOfThisUser)
{
    CreateObject(33554436, 0600);
    CZarimSharedMemoryManagerPosix block("/" + m_name);
    ASSERT_TRUE(block.IsInitialised()) << block.GetLastError();
    EXPECT_TRUE(block.IsPending()); // the byte written before, not a fresh object
}

TEST_F(ZarimBlock, RefusesAnObjectOthersCanOpen)
{
    // Full size and this user's own, so the mode alone causes the refusal.
    CreateObject(33554436, 0644);
    CZarimSharedMemoryManagerPosix block("/" + m_name);
    EXPECT_FALSE(block.IsInitialised());
    EXPECT_NE(block.GetLastError().find("Refusing shared memory"), std::string::npos)
        << block.GetLastError();
    EXPECT_EQ(ObjectStat().st_size, off_t(33554436)); // left alone
}

TEST_F(ZarimBlock, RefusesAnObjectOfAnotherUser)
{
    // Only a privileged process can give a file away, so the test is skipped for ordinary users.
    if (geteuid() != 0)
        GTEST_SKIP() << "needs root to hand an object to another user";
    CreateObject(33554436, 0600, 65534);
    CZarimSharedMemoryManagerPosix block("/" + m_name);
    EXPECT_FALSE(block.IsInitialised());
    EXPECT_NE(block.GetLastError().find("owner 65534"), std::string::npos)
        << block.GetLastError();
    // The refused object still belongs to the other user: it was neither removed nor made anew.
    EXPECT_EQ(ObjectStat().st_uid, 65534u);
}

TEST_F(ZarimBlock, ShutdownZeroesAndRemovesTheObject)
{
    CZarimSharedMemoryManagerPosix block("/" + m_name);
    ASSERT_TRUE(block.IsInitialised());
    // This mapping outlives the name: unlinking removes only the name, so the zeroed bytes can
    // still be read through it after Shutdown.
    RawBlock raw(m_name);
    const std::vector<char> bytes = Pattern(64, 3);
    ASSERT_TRUE(block.SendData(Block::eSMPage, bytes.data(), 64));
    block.SetPending(true);

    block.Shutdown();
    EXPECT_FALSE(block.IsInitialised());
    EXPECT_FALSE(block.IsPending());
    EXPECT_EQ(raw.Pending(), 0);
    EXPECT_EQ(raw.Length(), 0u);
    EXPECT_EQ(shm_open(m_object.c_str(), O_RDONLY, 0), -1);
    // ENOENT shows that the name is gone; an object that merely could not be opened would give
    // another error.
    EXPECT_EQ(errno, ENOENT);

    ASSERT_TRUE(block.Initialise()); // the next open makes a fresh object
    EXPECT_EQ(ObjectStat().st_size, off_t(33554436));
}

// Two processes share a block exactly when they share its lock folder.
TEST_F(ZarimBlock, ObjectNameFollowsTheLockFolder)
{
    const std::string runtime = std::getenv("XDG_RUNTIME_DIR");
    const std::string other = runtime + "/other";
    ASSERT_EQ(mkdir(other.c_str(), 0700), 0);
    setenv("XDG_RUNTIME_DIR", other.c_str(), 1);
    const std::string inOther = CZarimUserIpc::SharedMemoryObjectName("/" + m_name);
    // The same folder spelt with a trailing slash must give the same name, because the folder
    // counts by its device and inode and not by its path text.
    setenv("XDG_RUNTIME_DIR", (other + "/").c_str(), 1);
    EXPECT_EQ(CZarimUserIpc::SharedMemoryObjectName("/" + m_name), inOther);
    ASSERT_EQ(chmod(other.c_str(), 0755), 0); // not private: no lock folder, no name
    EXPECT_EQ(CZarimUserIpc::SharedMemoryObjectName("/" + m_name), "");
    setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
    rmdir(other.c_str());
    EXPECT_NE(inOther, m_object);
    // Back in the first folder, the key already kept there is read again, so the name matches the
    // one the fixture worked out.
    EXPECT_EQ(CZarimUserIpc::SharedMemoryObjectName("/" + m_name), m_object);
}

// The studio's two channel threads start together in a fresh lock folder: every thread that
// asks gets the one key that was made, none an empty name.
TEST_F(ZarimBlock, ThreadsAskingTogetherInAFreshFolderAgreeOnOneName)
{
    const std::string runtime = std::getenv("XDG_RUNTIME_DIR");
    constexpr int kThreads = 4;
    // The race exists only while a folder has no key yet, so each round uses a new folder.
    for (int round = 0; round < 100; ++round) {
        const std::string fresh = runtime + "/fresh" + std::to_string(round);
        ASSERT_EQ(mkdir(fresh.c_str(), 0700), 0);
        // The environment is changed before the threads start and restored after they are joined,
        // as setenv must not run while another thread reads it.
        setenv("XDG_RUNTIME_DIR", fresh.c_str(), 1);
        std::atomic<int> waiting{kThreads};
        // Sized in advance, so each thread writes its own element and no lock is needed.
        std::vector<std::string> names(kThreads);
        std::vector<std::thread> threads;
        for (int t = 0; t < kThreads; ++t)
            threads.emplace_back([&, t] {
                // A starting line: each thread counts itself off, from 4 down to 0, and yields
                // until the last has arrived, so that all ask for the name at nearly the same
                // time.
                for (--waiting; waiting > 0;)
                    std::this_thread::yield();
                names[t] = CZarimUserIpc::SharedMemoryObjectName("/" + m_name);
            });
        for (std::thread& thread : threads)
            thread.join();
        setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
        for (const std::string& name : names) {
            EXPECT_NE(name, "") << "round " << round;
            EXPECT_EQ(name, names[0]) << "round " << round;
        }
        unlink((fresh + "/ZARIMChannelKey").c_str());
        // Removing the folder succeeds only when it is empty, so this also proves that making the
        // key left no other file behind.
        ASSERT_EQ(rmdir(fresh.c_str()), 0) << "round " << round;
        // One bad round is enough; going on would repeat the same failure up to 100 times.
        if (HasFailure())
            return;
    }
}

TEST_F(ZarimBlock, DetachLeavesTheObjectAndAShrunkObjectIsNotIntact)
{
    CZarimSharedMemoryManagerPosix block("/" + m_name);
    ASSERT_TRUE(block.IsInitialised());
    EXPECT_TRUE(block.IsIntact());
    block.SetPending(true);
    const int fd = shm_open(m_object.c_str(), O_RDWR, 0);
    ASSERT_GE(fd, 0);
    // The block is not read or written while it is short; only its size is looked at. That is why
    // it counts as intact again once regrown, unlike a block whose access has faulted.
    ASSERT_EQ(ftruncate(fd, 4096), 0);
    EXPECT_FALSE(block.IsIntact());
    ASSERT_EQ(ftruncate(fd, 33554436), 0);
    close(fd);
    EXPECT_TRUE(block.IsIntact());

    block.Detach();
    EXPECT_FALSE(block.IsInitialised());
    EXPECT_FALSE(block.IsIntact());
    RawBlock raw(m_name);
    ASSERT_TRUE(raw.IsMapped());
    // The flag also survived the shrinking, because its byte lies within the 4096 that were kept.
    EXPECT_EQ(raw.Pending(), 1); // neither cleared nor removed
}

// A peer that shrinks the object between the size check and an access: every access answers
// as a broken block instead of raising SIGBUS, and the block stays broken once regrown.
TEST_F(ZarimBlock, AccessesToAShrunkObjectBreakTheBlockWithoutASignal)
{
    CZarimSharedMemoryManagerPosix block("/" + m_name);
    ASSERT_TRUE(block.IsInitialised());
    const int fd = shm_open(m_object.c_str(), O_RDWR, 0);
    ASSERT_GE(fd, 0);
    // At size 0 no page of the mapping has anything behind it, so even the first flag byte would
    // raise SIGBUS.
    ASSERT_EQ(ftruncate(fd, 0), 0);
    block.SetPending(true);
    // SetPending reports nothing itself; a caller learns of the failure from HasFaulted.
    EXPECT_TRUE(block.HasFaulted());
    EXPECT_FALSE(block.IsPending());
    EXPECT_EQ(block.FlagWord(), 0u);
    const char text[] = "record";
    EXPECT_FALSE(block.SendData(Block::eSMPage, text, sizeof text));
    Block::eMessageType kind = Block::eSMPageInit;
    char* copy = nullptr;
    unsigned length = 0;
    EXPECT_FALSE(block.GetData(kind, &copy, length));
    EXPECT_EQ(copy, nullptr);
    // Has no result to check: the test passes this point only if the call returns without a
    // signal.
    block.ZeroSharedMemory();
    ASSERT_EQ(ftruncate(fd, 33554436), 0);
    close(fd);
    EXPECT_FALSE(block.IsIntact());
}

TEST_F(ZarimBlock, ABlockReplacedUnderItsNameIsNoLongerCurrent)
{
    CZarimSharedMemoryManagerPosix block("/" + m_name);
    ASSERT_TRUE(block.IsInitialised());
    EXPECT_TRUE(block.IsCurrent());
    // The block keeps its mapping, but the name no longer leads to it.
    ASSERT_EQ(shm_unlink(m_object.c_str()), 0);
    EXPECT_FALSE(block.IsCurrent());
    // The newcomer has the same size, owner and mode, so only comparing the identity of the
    // objects can tell them apart.
    CreateObject(33554436, 0600);
    EXPECT_FALSE(block.IsCurrent());
    // Intact is about the mapped object and current is about the name, so a replaced block can
    // still be intact.
    EXPECT_TRUE(block.IsIntact());
}

// Whether a name may be used, decided without creating, changing or removing anything.
TEST_F(ZarimBlock, ExistingObjectsAreCheckedWithoutChangingThem)
{
    std::string error;
    // An absent object is no obstacle: the name is free to use.
    EXPECT_TRUE(CZarimSharedMemoryManagerPosix::CheckExistingObject("/" + m_name, error));
    EXPECT_EQ(ObjectStat().st_size, 0); // still absent
    CreateObject(4096, 0600);
    // 4096 bytes is too small for a block, yet it passes, since opening would replace it. Only
    // owner and mode decide here.
    EXPECT_TRUE(CZarimSharedMemoryManagerPosix::CheckExistingObject("/" + m_name, error));
    shm_unlink(m_object.c_str());
    CreateObject(4096, 0644);
    EXPECT_FALSE(CZarimSharedMemoryManagerPosix::CheckExistingObject("/" + m_name, error));
    // The mode is printed as four octal digits, so 0644 appears just as it is written in the code.
    EXPECT_EQ(error, "Refusing shared memory " + m_object + ": owner " +
                         std::to_string(geteuid()) + ", mode 0644 (must be this user's, 0600)");
    EXPECT_EQ(ObjectStat().st_mode & 0777, 0644u);
    EXPECT_FALSE(CZarimSharedMemoryManagerPosix::CheckExistingObject("/a/b", error));
}

TEST_F(ZarimBlock, RefusesNamesThatAreNotSingleObjects)
{
    // In turn: nothing at all, a slash with no name, no leading slash, and a second slash inside
    // the name.
    for (const char* name : {"", "/", "NoSlash", "/a/b"}) {
        CZarimSharedMemoryManagerPosix block(name);
        EXPECT_FALSE(block.IsInitialised()) << name;
        // A block that never opened has no memory to read, so its flags must answer false.
        EXPECT_FALSE(block.IsPending());
    }
}
