/*
 * Drives a light control panel with hand-made mouse events and reads back what a recording fake
 * controller was told. A drag goes through Send to a button, the panel turns the pixels into step
 * calls, and Steps adds up what the log holds. Since the log grows from call to call, the tests
 * clear it before each drag they measure. The later tests check which buttons a light enables and
 * how the row is laid out at several widths.
 */
#include "FakeController.h"

#include "kit/CDragButton.h"
#include "panels/CLightControlPanel.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QMouseEvent>

namespace {

class LightControlPanelFixture : public ::testing::Test
{
protected:
    LightControlPanelFixture()
        : m_Panel(nullptr, m_Controller)
    {
        // A constructor can't use ASSERT_TRUE, because that macro returns from the function, so a
        // failed startup is recorded and the test still runs.
        EXPECT_TRUE(m_Panel.Startup());
    }

    // Dereferences without a check, so it is only for real button indices. GetButton gives null
    // for index 6, which is why the layout test asks the panel directly there.
    CDragButton& Button(CLightControlPanel::eButtons button)
    {
        return *m_Panel.GetButton(button);
    }

    // The event goes straight to the button without hit testing, so x may lie outside it. As in
    // real Qt input, a move names no causing button but still holds the left one, and a release
    // names the left button but no longer holds it.
    static void Send(CDragButton& button, QEvent::Type type, int x,
                     Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        const QPoint pos(x, 10);
        QMouseEvent event(type, pos, button.mapToGlobal(pos),
                          type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton,
                          type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton,
                          modifiers);
        QApplication::sendEvent(&button, &event);
    }

    // Presses at x 5, moves through the positions and releases at the last.
    void Drag(CDragButton& button, const std::vector<int>& xs,
              Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        Send(button, QEvent::MouseButtonPress, 5, modifiers);
        for (int x : xs)
            Send(button, QEvent::MouseMove, x, modifiers);
        // The release reuses the last position, so it adds no distance; xs must not be empty.
        Send(button, QEvent::MouseButtonRelease, xs.back(), modifiers);
    }

    // The steps the log holds for a call name, summed.
    int Steps(const std::string& name) const
    {
        int total = 0;
        for (const std::string& call : m_Controller.CallsOf({name})) {
            const size_t comma = call.rfind(',');
            const size_t open = comma == std::string::npos ? call.find('(') : comma;
            // The step count is the last argument: after the comma in "RotateStep(2,1)", or after
            // the bracket when there is no comma. stoi stops at the closing bracket. With no
            // matching call the sum stays 0.
            total += std::stoi(call.substr(open + 1));
        }
        return total;
    }

    // The panel is constructed from the controller, so the controller has to be declared first; it
    // is then also destroyed last.
    CFakeController m_Controller;
    CLightControlPanel m_Panel;
};

} // namespace

TEST_F(LightControlPanelFixture, EachButtonStepsItsCallByItsPixelsPerStep)
{
    struct CCase
    {
        CLightControlPanel::eButtons m_eButton;
        const char* m_szCall;
        // Expected for a drag from x 5 to x 15: 5 means two pixels per step, 25 means 2.5 steps
        // per pixel, 500 means 50 steps per pixel.
        int m_nStepsFor10Pixels;
    };
    const CCase cases[] = {
        {CLightControlPanel::eB_ScaleAspectLocked, "ScaleAspectLockedStep", 5},
        {CLightControlPanel::eB_ScaleWidth, "ScaleWidthStep", 5},
        {CLightControlPanel::eB_ScaleHeight, "ScaleHeightStep", 5},
        {CLightControlPanel::eB_Rotate, "RotateStep", 5},
        {CLightControlPanel::eB_Luminosity, "LuminosityStep", 25},
        {CLightControlPanel::eB_SmartDolly, "SmartDollyStep", 500},
    };
    for (const CCase& c : cases) {
        m_Controller.ClearLog();
        Drag(Button(c.m_eButton), {15});
        EXPECT_EQ(Steps(c.m_szCall), c.m_nStepsFor10Pixels) << c.m_szCall;
        // The end of the drag is reported after the last step, and once per drag.
        EXPECT_EQ(m_Controller.m_vecCalls.back(), "ChangesComplete()") << c.m_szCall;
        EXPECT_EQ(m_Controller.Count("ChangesComplete"), 1);
        // Leftwards the steps are negative.
        m_Controller.ClearLog();
        // From x 5 to x -5 is 10 pixels to the left; the drag keeps counting outside the button.
        Drag(Button(c.m_eButton), {-5});
        EXPECT_EQ(Steps(c.m_szCall), -c.m_nStepsFor10Pixels) << c.m_szCall;
    }
    m_Controller.ClearLog();
    Drag(Button(CLightControlPanel::eB_Rotate), {7});
    // Two pixels make one step, the same rate as 10 pixels for 5 steps.
    EXPECT_EQ(m_Controller.m_vecCalls.front(), "RotateStep(2,1)");

    // Pixel by pixel the same total; Shift is five times finer, Control five times coarser.
    m_Controller.ClearLog();
    // Each one-pixel move is worth half a step, so the panel has to carry the remainder over.
    // Rounding every move on its own would give 0 or 10 instead of 5.
    Drag(Button(CLightControlPanel::eB_ScaleWidth), {6, 7, 8, 9, 10, 11, 12, 13, 14, 15});
    EXPECT_EQ(Steps("ScaleWidthStep"), 5);
    m_Controller.ClearLog();
    Drag(Button(CLightControlPanel::eB_ScaleWidth), {15}, Qt::ShiftModifier);
    EXPECT_EQ(Steps("ScaleWidthStep"), 25);
    m_Controller.ClearLog();
    // 20 pixels are 10 steps at the normal rate and a fifth of that, 2, with Control.
    Drag(Button(CLightControlPanel::eB_ScaleWidth), {25}, Qt::ControlModifier);
    EXPECT_EQ(Steps("ScaleWidthStep"), 2);
}

TEST_F(LightControlPanelFixture, ADoubleClickChangesNothing)
{
    m_Controller.ClearLog();
    CDragButton& button = Button(CLightControlPanel::eB_ScaleHeight);
    QMouseEvent event(QEvent::MouseButtonDblClick, QPoint(5, 5), button.mapToGlobal(QPoint(5, 5)),
                      Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&button, &event);
    EXPECT_EQ(m_Controller.Count("Scale"), 0);
}

TEST_F(LightControlPanelFixture, ButtonsFollowTheCurrentLight)
{
    // Reads the states in enum order, so a position in the vector is a button index; the fourth is
    // rotation and the sixth the smart dolly.
    auto enabled = [this] {
        std::vector<bool> states;
        for (int i = 0; i < CLightControlPanel::eB_Count; ++i)
            states.push_back(
                m_Panel.GetButton(static_cast<CLightControlPanel::eButtons>(i))->isEnabled());
        return states;
    };
    // A planar light: no rotation; not a card: no smart dolly.
    m_Panel.SetActive(true, false, true);
    EXPECT_EQ(enabled(), (std::vector<bool>{true, true, true, false, true, false}));
    // A card light that is not planar: everything.
    m_Panel.SetActive(true, true, false);
    EXPECT_EQ(enabled(), (std::vector<bool>(6, true)));
    // A locked light or none.
    m_Panel.SetInactive();
    EXPECT_EQ(enabled(), (std::vector<bool>(6, false)));
    // The first argument overrules the others: with false, even a card light that isn't planar
    // gets no buttons.
    m_Panel.SetActive(false, true, false);
    EXPECT_EQ(enabled(), (std::vector<bool>(6, false)));
}

TEST_F(LightControlPanelFixture, ButtonsCarryTheirIconsAndTooltipsInARow)
{
    const char* const tooltips[] = {
        "Proportionally scale light via mouse press and horizontal drag",
        "Scale light width via mouse press and horizontal drag",
        "Scale light height via mouse press and horizontal drag",
        "Rotate light via mouse press and horizontal drag",
        "Change light brightness via mouse press and horizontal drag",
        "Smart Dolly Area Lights",
    };
    m_Panel.resize(400, 40);
    m_Panel.show();
    int previousRight = -1;
    for (int i = 0; i < CLightControlPanel::eB_Count; ++i) {
        CDragButton& button = Button(static_cast<CLightControlPanel::eButtons>(i));
        EXPECT_EQ(button.toolTip(), QString::fromLatin1(tooltips[i]));
        EXPECT_EQ(button.iconSize(), QSize(36, 25));
        EXPECT_EQ(button.size(), QSize(43, 30));
        // right() is the last pixel inside the button, so a strictly greater left edge means no
        // overlap.
        EXPECT_GT(button.geometry().left(), previousRight);
        previousRight = button.geometry().right();
    }
    // The row is centred.
    const int left = Button(CLightControlPanel::eB_ScaleAspectLocked).geometry().left();
    // The free space on the right is 400 - 1 - previousRight; the tolerance of 1 covers an odd
    // remainder.
    EXPECT_NEAR(left, 400 - 1 - previousRight, 1);
    EXPECT_EQ(m_Panel.GetButton(static_cast<CLightControlPanel::eButtons>(6)), nullptr);
    // Narrower than six full buttons (258 pixels), the row shares the width, down to the
    // icons' own (six of 36 pixels).
    EXPECT_LE(m_Panel.minimumSizeHint().width(), 6 * 36);
    // 250 and 230 don't divide evenly by six, so the widths are checked as a range; 216 is exactly
    // six times 36, the tightest fit.
    for (const int width : {250, 230, 216}) {
        m_Panel.resize(width, 40);
        // Lets a pending layout run before the geometry is read.
        QApplication::processEvents();
        int right = -1;
        for (int i = 0; i < CLightControlPanel::eB_Count; ++i) {
            const QRect button = Button(static_cast<CLightControlPanel::eButtons>(i)).geometry();
            EXPECT_GE(button.width(), 36) << width;
            EXPECT_LE(button.width(), 43) << width;
            EXPECT_EQ(button.height(), 30) << width;
            EXPECT_GT(button.left(), right) << width;
            right = button.right();
        }
        EXPECT_LT(right, width) << width;
    }
    m_Panel.Scale(3, 9);
    // The log was not cleared in this test, so this also covers startup, showing and resizing.
    EXPECT_EQ(m_Controller.m_vecCalls.size(), 0u);
}
