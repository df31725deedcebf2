#include "scene/project/CLightCore.h"
#include "scene/shading/CThreadState.h"
#include "scene/shading/IGlobalDataController.h"

#include <gtest/gtest.h>

#include <thread>

namespace {

class FakeGlobalData : public IGlobalDataController
{
public:
    int QueryPresetsDirectory(std::string&) override { return 0; }
    int QueryOIIOImageCacheSize(unsigned& megabytes) override
    {
        megabytes = m_nCacheSize;
        return 0;
    }
    int QueryOCIOConfig(std::string&) override { return 0; }
    int QuerySmartDollyScale(float&) override { return 0; }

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

} // namespace
