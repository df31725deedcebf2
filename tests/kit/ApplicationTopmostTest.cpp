/*
 * Checks that the global topmost call goes through whichever handler is registered, and answers
 * false when there is none. The handler is process-wide state, so each test sets it first.
 */
#include "kit/IApplicationTopmost.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

class FakeTopmost final : public IApplicationTopmost
{
public:
    // Returns the state before the call, which the forwarding test expects back unchanged.
    bool SetApplicationTopmost(bool topmost) override
    {
        m_calls.push_back(topmost);
        const bool previous = m_bTopmost;
        m_bTopmost = topmost;
        return previous;
    }
    bool m_bTopmost = false;
    std::vector<bool> m_calls;
};

TEST(ApplicationTopmostTest, DoesNothingWithoutAController)
{
    SetApplicationTopmostHandler(nullptr);
    EXPECT_FALSE(GlobalSetApplicationTopmost(true));
    EXPECT_FALSE(GlobalSetApplicationTopmost(false));
}

TEST(ApplicationTopmostTest, ForwardsToTheControllerAndReturnsThePreviousState)
{
    FakeTopmost controller;
    SetApplicationTopmostHandler(&controller);
    EXPECT_FALSE(GlobalSetApplicationTopmost(true));
    EXPECT_TRUE(GlobalSetApplicationTopmost(false));
    EXPECT_EQ(controller.m_calls, (std::vector<bool>{true, false}));
    // Deregister before the controller leaves scope, or the global pointer would dangle; the count
    // staying at 2 proves the detachment.
    SetApplicationTopmostHandler(nullptr);
    EXPECT_FALSE(GlobalSetApplicationTopmost(true));
    EXPECT_EQ(controller.m_calls.size(), 2u);
}

} // namespace
