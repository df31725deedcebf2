/*
 * Checks the shared OIIO texture system that CLightCore makes and shuts down through static calls,
 * and the texture systems that threads get beside it. The shared system is process-wide state, so
 * a test brings it up near its start and shuts it down at its end, with attributes from a fake
 * controller going in between. The fixture does this in SetUp and TearDown and names a temporary
 * picture, which threads sample through their own CThreadState. Their values are compared with a
 * read through the shared system, and resident memory shows whether the pixels are held once.
 */
#include "TestImages.h"

#include "scene/project/CLightCore.h"
#include "scene/shading/CThreadState.h"
#include "scene/shading/IGlobalDataController.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

#include <unistd.h>

namespace {

// Only the cache size is answered. The other queries return 0 as well but leave their output
// argument as the caller passed it.
class FakeGlobalData : public IGlobalDataController
{
public:
    int QueryPresetsDirectory(std::string&) const override { return 0; }
    int QueryOIIOImageCacheSize(unsigned& megabytes) const override
    {
        megabytes = m_nCacheSize;
        return 0;
    }
    int QueryOCIOConfig(std::string&) const override { return 0; }
    int QueryOCIOViewSpace(std::string&) const override { return 0; }
    int QuerySmartDollyScale(float&) const override { return 0; }

    // Public, so that a test can change the setting between two calls that read it; the default is
    // what the start-up test expects back.
    unsigned m_nCacheSize = 512;
};

TEST(TextureSystem, OneSystemBetweenInitialiseAndShutdown)
{
    // Shut down first, so that the null check holds whichever tests ran earlier in this process.
    CLightCore::ShutdownTextureSystem();
    EXPECT_EQ(CLightCore::AccessTextureCache(), nullptr);
    CLightCore::InitialiseTextureSystem();
    OIIO::TextureSystem* first = CLightCore::AccessTextureCache();
    ASSERT_NE(first, nullptr);
    // A second initialise has to keep the existing system, or pointers handed out before it would
    // no longer be the current one.
    CLightCore::InitialiseTextureSystem();
    EXPECT_EQ(CLightCore::AccessTextureCache(), first);
    // Nothing in this test applies the start-up attributes, so initialisation itself has to
    // provide this one.
    int unassociated = 0;
    EXPECT_TRUE(first->getattribute("unassociatedalpha", unassociated));
    EXPECT_EQ(unassociated, 1);
    CLightCore::ShutdownTextureSystem();
    EXPECT_EQ(CLightCore::AccessTextureCache(), nullptr);
}

TEST(TextureSystem, StartupAttributesAndCacheSize)
{
    FakeGlobalData data;
    CLightCore::ShutdownTextureSystem();
    // No system exists at this point, and the call has to cope with that. It is repeated after
    // initialisation, when there is a system to receive the values.
    CLightCore::ApplyTextureSystemStartupAttributes(data);
    CLightCore::InitialiseTextureSystem();
    CLightCore::ApplyTextureSystemStartupAttributes(data);
    OIIO::TextureSystem* textures = CLightCore::AccessTextureCache();
    int autotile = 0, automip = 0;
    float megabytes = 0;
    EXPECT_TRUE(textures->getattribute("autotile", autotile));
    EXPECT_TRUE(textures->getattribute("automip", automip));
    EXPECT_TRUE(textures->getattribute("max_memory_MB", megabytes));
    EXPECT_EQ(autotile, 64);
    EXPECT_EQ(automip, 1);
    EXPECT_EQ(megabytes, 512.0f);

    data.m_nCacheSize = 300;
    // The same pointer is read again without a new initialise, so the new size has to reach the
    // live system. Both 512 and 300 are exact as floats, which allows plain equality.
    CLightCore::UpdateOIIOTextureCacheSize(data);
    EXPECT_TRUE(textures->getattribute("max_memory_MB", megabytes));
    EXPECT_EQ(megabytes, 300.0f);
    CLightCore::ShutdownTextureSystem();
}

TEST(TextureSystem, ThreadStateTakesItsOwnPerThreadData)
{
    CLightCore::InitialiseTextureSystem();
    CThreadState a, b;
    // Joined before the next thread starts, so the two threads do not overlap. Both states are
    // still alive, though, and b must not be given the data that a holds.
    std::thread([&] { a.InitialiseOnThreadTextureSystem(); }).join();
    std::thread([&] { b.InitialiseOnThreadTextureSystem(); }).join();
    EXPECT_NE(a.m_pPT, nullptr);
    EXPECT_NE(b.m_pPT, nullptr);
    EXPECT_NE(a.m_pPT, b.m_pPT);
    EXPECT_EQ(a.m_TextureOpt.swrap, OIIO::TextureOpt::WrapClamp);
    EXPECT_EQ(a.m_TextureOpt.twrap, OIIO::TextureOpt::WrapClamp);
    EXPECT_EQ(a.m_TextureOpt.interpmode, OIIO::TextureOpt::InterpSmartBicubic);
    EXPECT_EQ(a.m_TextureOpt.fill, 1.0f);
    // OIIO keeps missingcolor as a pointer, so this compares addresses and not colour values.
    EXPECT_EQ(a.m_TextureOpt.missingcolor, CThreadState::m_sfMissingColour);
    CLightCore::ShutdownTextureSystem();
}

// The shared image cache's statistics walk the lookup data of every render state that has
// ended, also after the systems were shut down and made again.
TEST(TextureSystem, StatisticsReadAfterRenderStatesEnded)
{
    for (int round = 0; round < 2; ++round) {
        CLightCore::InitialiseTextureSystem();
        {
            // The block ends both states while the shared system is still up, so the statistics
            // below meet lookup data whose owners are gone.
            CThreadState a, b;
            std::thread([&] { a.InitialiseOnThreadTextureSystem(); }).join();
            std::thread([&] { b.InitialiseOnThreadTextureSystem(); }).join();
        }
        // What the controller logs at start-up; it crashed on the data of ended states.
        CLightCore::AccessTextureCache()->getstats(1, false);
        CLightCore::ShutdownTextureSystem();
    }
}

TEST(TextureSystem, ThreadSystemsTakeTheSharedSettings)
{
    FakeGlobalData data;
    data.m_nCacheSize = 800;
    CLightCore::InitialiseTextureSystem();
    // Applied before the thread asks for its system, so the values have to be carried over when
    // that system is handed out.
    CLightCore::ApplyTextureSystemStartupAttributes(data);
    OIIO::TextureSystem* own = nullptr;
    // The pointer is used after its thread has been joined, so the test also relies on the system
    // outliving the thread that asked for it.
    std::thread([&] { own = CLightCore::AccessThreadTextureSystem(); }).join();
    ASSERT_NE(own, nullptr);
    EXPECT_NE(own, CLightCore::AccessTextureCache());
    int autotile = 0, automip = 0, unassociated = 0;
    float megabytes = 0;
    EXPECT_TRUE(own->getattribute("autotile", autotile));
    EXPECT_TRUE(own->getattribute("automip", automip));
    EXPECT_TRUE(own->getattribute("unassociatedalpha", unassociated));
    EXPECT_EQ(autotile, 64);
    EXPECT_EQ(automip, 1);
    EXPECT_EQ(unassociated, 1);
    // Two texture systems stand over one image cache. The tiles and the memory limit belong to
    // that cache, which is why the update below, made without naming this system, shows through it
    // too.
    EXPECT_EQ(own->imagecache(), CLightCore::AccessTextureCache()->imagecache());
    EXPECT_TRUE(own->getattribute("max_memory_MB", megabytes));
    EXPECT_FLOAT_EQ(megabytes, 800.0f);

    data.m_nCacheSize = 400;
    CLightCore::UpdateOIIOTextureCacheSize(data);
    EXPECT_TRUE(own->getattribute("max_memory_MB", megabytes));
    EXPECT_FLOAT_EQ(megabytes, 400.0f);
    CLightCore::ShutdownTextureSystem();
}

// Threads that look up one file side by side, each through its own texture system.
class ThreadTextureLookups : public ::testing::Test
{
protected:
    // The attributes go in after initialisation and before any thread starts, so the systems that
    // the tests' threads take later can pick them up.
    void SetUp() override
    {
        FakeGlobalData data;
        CLightCore::InitialiseTextureSystem();
        CLightCore::ApplyTextureSystemStartupAttributes(data);
        // The process id keeps test processes that run at the same time from writing over each
        // other's picture.
        m_Path = (std::filesystem::temp_directory_path() /
                  ("thread-texture-" + std::to_string(::getpid()) + ".exr"))
                     .string();
    }

    // The systems go before the file, so the picture is not removed from under a live cache. A
    // test that wrote no picture is no problem, since remove merely returns false for a missing
    // file.
    void TearDown() override
    {
        CLightCore::ShutdownTextureSystem();
        std::filesystem::remove(m_Path);
    }

    // The assertion is fatal for this helper alone: it returns from here, and the calling test
    // goes on.
    void WriteImage(float offset)
    {
        ASSERT_TRUE(TestImages::WriteImage(m_Path, 32, 16, OIIO::TypeDesc::FLOAT,
                                           [offset](int x, int y) {
                                               // Red follows x, green follows y and blue a pattern
                                               // of both, so a lookup at the wrong place gives
                                               // other values. With offset 0.1, pixel (3, 5) has
                                               // red 0.19, green 0.35 and, as 15 % 7 is 1, blue
                                               // 0.11.
                                               return TestImages::Pixel{
                                                   offset + 0.03f * x, offset + 0.05f * y,
                                                   offset + 0.01f * float(x * y % 7), 1.0f};
                                           }));
    }

    // Filtered lookups along a diagonal, some wide enough to reach the smaller MIP levels.
    std::vector<float> LookUp(OIIO::TextureSystem& textures,
                              OIIO::TextureSystem::TextureHandle* handle,
                              OIIO::TextureSystem::Perthread* perThread, OIIO::TextureOpt& options)
    {
        std::vector<float> values;
        for (int i = 0; i < 40; ++i) {
            // The 0.3 keeps s strictly inside the picture, from 0.0075 at i = 0 to 0.9825 at i =
            // 39.
            const float s = (static_cast<float>(i) + 0.3f) / 40.0f;
            // Footprints of 1, 4, 7, 10 and 13 texels in turn, as a fraction of the 32-texel
            // width. The lookup doubles this for t because the picture is 16 high: for i = 4,
            // 13/32 across and 26/32 down both cover 13 texels.
            const float width = (1.0f + static_cast<float>(i % 5) * 3.0f) / 32.0f;
            // Preset so that a channel left unwritten would give a known value to the list and not
            // an indeterminate one.
            float sample[4] = {-1.0f, -1.0f, -1.0f, -1.0f};
            EXPECT_TRUE(textures.texture(handle, perThread, options, s, 1.0f - s, width, 0.0f,
                                         0.0f, width * 2.0f, 4, sample));
            values.insert(values.end(), sample, sample + 4);
        }
        return values;
    }

    // System, handle, per-thread data and options all come from the one state, as handles and
    // per-thread data belong to the system that gave them out. The state must have been
    // initialised on its thread first.
    std::vector<float> LookUp(CThreadState& state)
    {
        return LookUp(*state.m_pTextures, state.GetTextureHandle(OIIO::ustring(m_Path)),
                      state.m_pPT, state.m_TextureOpt);
    }

    // What one thread reads through the shared system.
    std::vector<float> LookUpShared()
    {
        OIIO::TextureSystem& shared = *CLightCore::AccessTextureCache();
        // Used for its lookup options alone, so that both ways of reading filter and wrap alike.
        // The handle and per-thread data come from the shared system.
        CThreadState state;
        state.InitialiseOnThreadTextureSystem();
        OIIO::TextureSystem::Perthread* perThread = shared.get_perthread_info();
        return LookUp(shared, shared.get_texture_handle(OIIO::ustring(m_Path), perThread),
                      perThread, state.m_TextureOpt);
    }

    // Runs body on count threads at once, each with its thread state initialised, so that no
    // thread can take over another's texture system.
    static void OnThreadsAtOnce(int count, const std::function<void(CThreadState&, int)>& body)
    {
        std::mutex mutex;
        std::condition_variable allIn;
        int initialised = 0;
        std::vector<std::thread> threads;
        for (int t = 0; t < count; ++t)
            threads.emplace_back([&, t] {
                CThreadState state;
                state.InitialiseOnThreadTextureSystem();
                {
                    // The count changes and is tested under the mutex, so no wake-up is lost. With
                    // count 2, the first thread sees 1 and waits; the second makes it 2, wakes the
                    // first and passes straight through.
                    std::unique_lock<std::mutex> lock(mutex);
                    ++initialised;
                    allIn.notify_all();
                    allIn.wait(lock, [&] { return initialised == count; });
                }
                // Called after the lock is released, so the bodies really overlap. The state lives
                // until the body has returned.
                body(state, t);
            });
        // The threads hold references to the locals above and to body, so they must end before
        // this returns. After the joins the caller can read what they wrote without a lock.
        for (std::thread& thread : threads)
            thread.join();
    }

    std::string m_Path;
};

// Resident memory of the process in megabytes.
double ResidentMegabytes()
{
    // Linux gives the total and the resident size first, both in pages; 256 resident pages of 4096
    // bytes make 1 megabyte.
    std::ifstream statm("/proc/self/statm");
    double pages = 0.0, resident = 0.0;
    statm >> pages >> resident;
    return resident * static_cast<double>(::sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

TEST_F(ThreadTextureLookups, SideBySideReadWhatOneThreadReads)
{
    WriteImage(0.1f);
    const std::vector<float> expected = LookUpShared();
    std::vector<float> values[2];
    OIIO::TextureSystem* systems[2] = {nullptr, nullptr};
    OnThreadsAtOnce(2, [&](CThreadState& state, int t) {
        // Each thread writes to its own array slot, so no lock is needed.
        systems[t] = state.m_pTextures;
        // Later passes overwrite earlier ones, so the values compared are those of the third, read
        // once the cache has been filled.
        for (int pass = 0; pass < 3; ++pass)
            values[t] = LookUp(state);
    });
    EXPECT_NE(systems[0], systems[1]);
    EXPECT_NE(systems[0], CLightCore::AccessTextureCache());
    // Exact equality is meant: the same tiles and options must give the same floats, whichever
    // system does the filtering.
    EXPECT_EQ(values[0], expected);
    EXPECT_EQ(values[1], expected);
}

// An untiled picture that several threads read all of is held once, not once a thread.
TEST_F(ThreadTextureLookups, SideBySideHoldOneCopyOfAnUntiledPicture)
{
    const int width = 2048, height = 1024, count = 4;
    ASSERT_TRUE(TestImages::WriteImage(m_Path, width, height, OIIO::TypeDesc::HALF,
                                       [](int x, int y) {
                                           return TestImages::Pixel{0.001f * x, 0.002f * y,
                                                                    0.5f, 1.0f};
                                       }));
    // 2048 * 1024 pixels of four floats are 32 megabytes. The limit below is therefore 64, while a
    // copy for each of the four threads would take 128.
    const double copyMegabytes = width * height * 4.0 * sizeof(float) / (1024.0 * 1024.0);
    // Taken after the picture is written and before the first lookup, so memory kept from the
    // writing is not charged to the reading.
    const double before = ResidentMegabytes();
    // Point lookups at every pixel block centre, so every tile of the full-size level is read.
    OnThreadsAtOnce(count, [&](CThreadState& state, int) {
        OIIO::TextureSystem::TextureHandle* handle =
            state.GetTextureHandle(OIIO::ustring(m_Path));
        // Gives 64 by 32 points a thread. With the autotile size of 64, a full tile is hit four
        // times. The zero derivatives passed below keep the lookups on the finest level.
        for (int y = 16; y < height; y += 32)
            for (int x = 16; x < width; x += 32) {
                float sample[4];
                EXPECT_TRUE(state.m_pTextures->texture(
                    handle, state.m_pPT, state.m_TextureOpt, (x + 0.5f) / width,
                    (y + 0.5f) / height, 0.0f, 0.0f, 0.0f, 0.0f, 4, sample));
            }
    });
    // The picture's float pixels once (less than twice), not once a thread (count times).
    EXPECT_LT(ResidentMegabytes() - before, 2.0 * copyMegabytes);
}

} // namespace
