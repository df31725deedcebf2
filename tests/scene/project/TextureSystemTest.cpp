#include "TestImages.h"

#include "scene/project/CLightCore.h"
#include "scene/shading/CThreadState.h"
#include "scene/shading/IGlobalDataController.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <condition_variable>
#include <filesystem>
#include <mutex>
#include <thread>
#include <vector>

#include <unistd.h>

namespace {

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

    unsigned m_nCacheSize = 512;
};

TEST(TextureSystem, OneSystemBetweenInitialiseAndShutdown)
{
    CLightCore::ShutdownTextureSystem();
    EXPECT_EQ(CLightCore::AccessTextureCache(), nullptr);
    CLightCore::InitialiseTextureSystem();
    OIIO::TextureSystem* first = CLightCore::AccessTextureCache();
    ASSERT_NE(first, nullptr);
    CLightCore::InitialiseTextureSystem();
    EXPECT_EQ(CLightCore::AccessTextureCache(), first);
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
    CLightCore::UpdateOIIOTextureCacheSize(data);
    EXPECT_TRUE(textures->getattribute("max_memory_MB", megabytes));
    EXPECT_EQ(megabytes, 300.0f);
    CLightCore::ShutdownTextureSystem();
}

TEST(TextureSystem, ThreadStateTakesItsOwnPerThreadData)
{
    CLightCore::InitialiseTextureSystem();
    CThreadState a, b;
    std::thread([&] { a.InitialiseOnThreadTextureSystem(); }).join();
    std::thread([&] { b.InitialiseOnThreadTextureSystem(); }).join();
    EXPECT_NE(a.m_pPT, nullptr);
    EXPECT_NE(b.m_pPT, nullptr);
    EXPECT_NE(a.m_pPT, b.m_pPT);
    EXPECT_EQ(a.m_TextureOpt.swrap, OIIO::TextureOpt::WrapClamp);
    EXPECT_EQ(a.m_TextureOpt.twrap, OIIO::TextureOpt::WrapClamp);
    EXPECT_EQ(a.m_TextureOpt.interpmode, OIIO::TextureOpt::InterpSmartBicubic);
    EXPECT_EQ(a.m_TextureOpt.fill, 1.0f);
    EXPECT_EQ(a.m_TextureOpt.missingcolor, CThreadState::m_sfMissingColour);
    CLightCore::ShutdownTextureSystem();
}

TEST(TextureSystem, ThreadSystemsTakeTheSharedSettings)
{
    FakeGlobalData data;
    data.m_nCacheSize = 800;
    CLightCore::InitialiseTextureSystem();
    CLightCore::ApplyTextureSystemStartupAttributes(data);
    OIIO::TextureSystem* own = nullptr;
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
    const float threads = static_cast<float>(std::max(1u, std::thread::hardware_concurrency()));
    EXPECT_TRUE(own->getattribute("max_memory_MB", megabytes));
    EXPECT_FLOAT_EQ(megabytes, 800.0f / threads);

    data.m_nCacheSize = 400;
    CLightCore::UpdateOIIOTextureCacheSize(data);
    EXPECT_TRUE(own->getattribute("max_memory_MB", megabytes));
    EXPECT_FLOAT_EQ(megabytes, 400.0f / threads);
    CLightCore::ShutdownTextureSystem();
}

// Two threads that look up one file side by side, each through its own texture system.
class ThreadTextureLookups : public ::testing::Test
{
protected:
    void SetUp() override
    {
        FakeGlobalData data;
        CLightCore::InitialiseTextureSystem();
        CLightCore::ApplyTextureSystemStartupAttributes(data);
        m_Path = (std::filesystem::temp_directory_path() /
                  ("thread-texture-" + std::to_string(::getpid()) + ".exr"))
                     .string();
    }

    void TearDown() override
    {
        CLightCore::ShutdownTextureSystem();
        std::filesystem::remove(m_Path);
    }

    void WriteImage(float offset)
    {
        ASSERT_TRUE(TestImages::WriteImage(m_Path, 32, 16, OIIO::TypeDesc::FLOAT,
                                           [offset](int x, int y) {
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
            const float s = (static_cast<float>(i) + 0.3f) / 40.0f;
            const float width = (1.0f + static_cast<float>(i % 5) * 3.0f) / 32.0f;
            float sample[4] = {-1.0f, -1.0f, -1.0f, -1.0f};
            EXPECT_TRUE(textures.texture(handle, perThread, options, s, 1.0f - s, width, 0.0f,
                                         0.0f, width * 2.0f, 4, sample));
            values.insert(values.end(), sample, sample + 4);
        }
        return values;
    }

    std::vector<float> LookUp(CThreadState& state)
    {
        return LookUp(*state.m_pTextures, state.GetTextureHandle(OIIO::ustring(m_Path)),
                      state.m_pPT, state.m_TextureOpt);
    }

    // What one thread reads through the shared system.
    std::vector<float> LookUpShared()
    {
        OIIO::TextureSystem& shared = *CLightCore::AccessTextureCache();
        CThreadState state;
        state.InitialiseOnThreadTextureSystem();
        OIIO::TextureSystem::Perthread* perThread = shared.get_perthread_info();
        return LookUp(shared, shared.get_texture_handle(OIIO::ustring(m_Path), perThread),
                      perThread, state.m_TextureOpt);
    }

    std::string m_Path;
};

TEST_F(ThreadTextureLookups, SideBySideReadWhatOneThreadReads)
{
    WriteImage(0.1f);
    const std::vector<float> expected = LookUpShared();
    // Both threads' systems live before either looks up, so neither can take the other's
    // freed place.
    std::mutex mutex;
    std::condition_variable allIn;
    int initialised = 0;
    std::vector<float> values[2];
    OIIO::TextureSystem* systems[2] = {nullptr, nullptr};
    std::vector<std::thread> threads;
    for (int t = 0; t < 2; ++t)
        threads.emplace_back([&, t] {
            CThreadState state;
            state.InitialiseOnThreadTextureSystem();
            systems[t] = state.m_pTextures;
            {
                std::unique_lock<std::mutex> lock(mutex);
                ++initialised;
                allIn.notify_all();
                allIn.wait(lock, [&initialised] { return initialised == 2; });
            }
            for (int pass = 0; pass < 3; ++pass)
                values[t] = LookUp(state);
        });
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_NE(systems[0], systems[1]);
    EXPECT_NE(systems[0], CLightCore::AccessTextureCache());
    EXPECT_EQ(values[0], expected);
    EXPECT_EQ(values[1], expected);
}

} // namespace
