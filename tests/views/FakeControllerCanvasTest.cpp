/*
 * Checks the log that the fake controller keeps when it is called through the interfaces the
 * canvas uses. Each test calls one fake through interface references and then compares the whole
 * list, so the wording and the order of the entries both count.
 */
#include "FakeController.h"

#include "render/IRenderRequester.h"
#include "scene/lightnode/CLiveRenderSettings.h"

#include <gtest/gtest.h>

namespace
{
// Its callbacks do nothing, since no job is ever made; the object only provides an address to
// compare with m_pLastRequester.
class CNoRequester final : public IRenderRequester
{
public:
    void RenderComplete(CRenderJob*) override {}
    void RenderFailed(CRenderJob*) override {}
    void RenderSkipped(CRenderJob*) override {}
};
} // namespace

// The canvas's view of the fake: render requests are logged and answered with no job, preset
// drops and selections are logged with their arguments.
TEST(FakeControllerCanvasTest, RenderRequestsAreLoggedWithoutAJob)
{
    CFakeController fake;
    IRenderManager& manager = fake;
    CLiveRenderSettings target(16, false);
    CNoRequester requesterObject;
    IRenderRequester* requester = &requesterObject;
    EXPECT_EQ(manager.RequestCanvasSliceRender(*requester, static_cast<eJobType>(4), target, true,
                                               nullptr),
              nullptr);
    EXPECT_EQ(manager.RequestCanvasResize(*requester, 200, false, target), nullptr);
    EXPECT_EQ(fake.m_pLastRequester, requester);
    // Flags are logged as 0 or 1 and a missing node as null; the target is left out.
    EXPECT_EQ(fake.m_vecCalls, (std::vector<std::string>{"RequestCanvasSliceRender(4,1,null)",
                                                         "RequestCanvasResize(200,0)"}));
}

TEST(FakeControllerCanvasTest, PresetDropsAndSelectionsAreLogged)
{
    CFakeController fake;
    IPresetHandler& presets = fake;
    ICanvasHandler& canvas = fake;
    presets.CreateNodeFromPreset("Soft Box");
    presets.CreateNodeFromPreset("Strip", 0.5f, 1.25f);
    canvas.CanvasLightNodeSelected(7);
    EXPECT_EQ(fake.m_vecCalls,
              (std::vector<std::string>{"CreateNodeFromPreset(Soft Box)",
                                        "CreateNodeFromPreset(Strip,0.5,1.25)",
                                        "CanvasLightNodeSelected(7)"}));
}
