/*
 * Checks what the controller answers when it is addressed as IGlobalData and as IDidoInfo, both of
 * which it implements. Each test takes the controller from the fixture, changes or reads its state
 * directly, and then compares that with what comes back through the interface reference.
 */
#include "NodeControllerFixture.h"

#include "interfaces/IDidoInfo.h"
#include "interfaces/IUndoContainer.h"
#include "scene/project/RUZOrAvaruziVazoridu.h"

#include <cstring>
#include <string>

// The controller answers the panels through its interfaces.
TEST_F(NodeControllerTest, ApplicationNameInBothFormsAndItsBufferRules)
{
    IGlobalData& data = *m_controller;
    const std::string title = "Lumerin " + m_controller->GetVersion(true);
    std::string name;
    ASSERT_TRUE(data.GetApplicationName(name));
    EXPECT_EQ(name, title);

    // The size counts the terminator, so four bytes take 'L', 'u', 'm' and the closing zero. A cut
    // title still counts as success.
    char shortBuffer[4] = {'x', 'x', 'x', 'x'};
    EXPECT_TRUE(data.GetApplicationName(shortBuffer, 4));
    EXPECT_STREQ(shortBuffer, "Lum");
    char longBuffer[64];
    std::memset(longBuffer, 'x', sizeof(longBuffer));
    EXPECT_TRUE(data.GetApplicationName(longBuffer, sizeof(longBuffer)));
    EXPECT_EQ(std::string(longBuffer), title);
    EXPECT_FALSE(data.GetApplicationName(nullptr, 8));
    EXPECT_FALSE(data.GetApplicationName(shortBuffer, 0));
}

TEST_F(NodeControllerTest, DidoInfoDescribesTheBackplateImage)
{
    IDidoInfo& dido = *m_controller;
    EXPECT_EQ(dido.GetDidoWidth(), 0);
    EXPECT_STREQ(dido.GetDidoFilename(), "");
    // Taken before the update because the test fixes no value for the id, just that a new image
    // gives another one.
    const int before = dido.GetDidoDataUniqueId();

    RUZOrAvaruziVazoridu& project = m_controller->GetCore().GetProjectSettings();
    project.m_strGlowvexBackplate = "/images/plate.exr";
    // The 8 x 4 image goes first and the 4 x 2 one second; the width 4 and height 2 below show
    // that the interface describes the second. The test never deletes the arrays.
    project.UpdateBackplateDidoData(new CCacheColour[8 * 4], 8, 4, new CCacheColour[4 * 2], 4, 2);
    EXPECT_EQ(dido.GetDidoData(), &project.m_BackplateImage2);
    EXPECT_EQ(dido.GetDidoWidth(), 4);
    EXPECT_EQ(dido.GetDidoHeight(), 2);
    EXPECT_STREQ(dido.GetDidoFilename(), "/images/plate.exr");
    EXPECT_NE(dido.GetDidoDataUniqueId(), before);
}
