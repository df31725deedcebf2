// The colour tools the controller creates at start-up: the luminosity picker, the colour gradient
// picker and the custom falloff editor, driven through the controller's picker operations.
#include "CleanSettings.h"
#include "app/CMainUI.h"
#include "colour/CColourGradientCtrl.h"
#include "colour/CColourGradientDlg.h"
#include "colour/CColourMatcherImageDlg.h"
#include "colour/CColourMatcherKelvinDlg.h"
#include "colour/CColourMatcherNumericDlg.h"
#include "colour/CColourPickerDlg.h"
#include "colour/CCustomGradientDlg.h"
#include "colour/CGrayScaleControl.h"
#include "colour/CLuminosityPickerDlg.h"
#include "interfaces/ICurrentNodeColourChange.h"
#include "panels/CNodeGuiHandlerBase.h"
#include "scene/shading/CGradient.h"

#include <gtest/gtest.h>

#include <OpenEXR/ImfRgbaFile.h>

#include <QApplication>
#include <QMouseEvent>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

#include <functional>
#include <memory>
#include <vector>

namespace
{
// A panel colour that records what the luminosity picker hands it.
class CGreySource final : public ICurrentNodeColourChange
{
public:
    int GetCurrentNodeColourMode() override { return 0; }
    unsigned long GetCurrentNodeSolidColour() override { return m_nColour; }
    const CGradient& GetCurrentNodeGradient() override { return m_Gradient; }
    unsigned long GetLastUsedGradientPegColour() override { return 0; }
    CGradient& AccessCurrentNodeGradient() override { return m_Gradient; }
    // Keeps the colour, so a later GetCurrentNodeSolidColour returns what was handed over, and
    // logs one flag per call: the length of m_vecFinals is the number of changes.
    void CurrentNodeSolidColourChange(unsigned long colour, bool final) override
    {
        m_nColour = colour;
        m_vecFinals.push_back(final);
    }
    void CurrentNodeGradientColourChange(const CGradient&, bool) override {}

    unsigned long m_nColour = 0xFF333333ul;
    CGradient m_Gradient;
    std::vector<bool> m_vecFinals;
};

// sendEvent delivers synchronously, so a test can check the result on the next line. Qt's button
// state leaves out the button being released, hence NoButton for a release.
void SendMouse(QWidget* widget, QEvent::Type type, const QPoint& pos)
{
    QMouseEvent event(type, pos, widget->mapToGlobal(pos), Qt::LeftButton,
                      type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton,
                      Qt::NoModifier);
    QApplication::sendEvent(widget, &event);
}

// Runs a real controller for each test. The three dialog pointers are borrowed: the controller's
// window side owns the widgets, and they must not be used after TearDown resets m_controller.
class ColourToolPickersTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_data.isValid());
        // Comes before the controller is constructed, so whatever it reads at construction or
        // start-up finds the built-in defaults and the temporary data folder.
        UseCleanSettings(m_data.path());
        m_controller = std::make_unique<CMainUI>();
        ASSERT_TRUE(m_controller->Startup(eSUM_Standalone));
        m_controller->ShowWindow(true);
        QWidget* window = m_controller->GetMainWindow();
        ASSERT_NE(window, nullptr);
        // A failed cast or search gives null without failing the set-up;
        // StartUpCreatesTheThreeToolsHidden is the test that asserts all three.
        m_pLuminosity = qobject_cast<CLuminosityPickerDlg*>(m_controller->GetLuminosityPicker());
        m_pGradient = window->findChild<CColourGradientDlg*>();
        m_pFalloff = window->findChild<CCustomGradientDlg*>();
    }

    void TearDown() override
    {
        // The controller goes first, so that settings it may write while shutting down are cleared
        // too, and while the temporary folder still exists.
        m_controller.reset();
        QSettings("Tessmoor", "LumerinV5").clear();
    }

    QTemporaryDir m_data;
    std::unique_ptr<CMainUI> m_controller;
    CLuminosityPickerDlg* m_pLuminosity = nullptr;
    CColourGradientDlg* m_pGradient = nullptr;
    CCustomGradientDlg* m_pFalloff = nullptr;
};

TEST_F(ColourToolPickersTest, StartUpCreatesTheThreeToolsHidden)
{
    ASSERT_NE(m_pLuminosity, nullptr);
    ASSERT_NE(m_pGradient, nullptr);
    ASSERT_NE(m_pFalloff, nullptr);
    EXPECT_EQ(m_pLuminosity->windowTitle(), "Luminosity");
    EXPECT_EQ(m_pGradient->windowTitle(), "Color Gradient");
    EXPECT_EQ(m_pFalloff->windowTitle(), "Custom Gradient");
    EXPECT_FALSE(m_pLuminosity->isVisible());
    EXPECT_FALSE(m_pGradient->isVisible());
    EXPECT_FALSE(m_pFalloff->isVisible());
    // No gradient has been handed to the picker by the test yet, so this is the start value.
    EXPECT_EQ(m_controller->GetLastUsedGradientPegColour(), 0ul);
}

TEST_F(ColourToolPickersTest, LuminosityPickerWorksOnTheSourceItIsShownFor)
{
    CGreySource source;
    QObject panel;
    // The panel is a plain QObject that only identifies who opened the picker; the colour itself
    // travels through the source.
    m_controller->ShowLuminosityPicker(&panel, &source);
    ASSERT_TRUE(m_controller->IsLuminosityPickerShown());
    CGrayScaleControl* bar = m_pLuminosity->GetGrayScaleControl();
    EXPECT_EQ(bar->GetCurrentColour(), 0xFF333333ul);
    // A drag only moves the marker; the release is the one change, final.
    SendMouse(bar, QEvent::MouseButtonPress, QPoint(60, 20));
    SendMouse(bar, QEvent::MouseMove, QPoint(231, 20));
    EXPECT_TRUE(source.m_vecFinals.empty());
    SendMouse(bar, QEvent::MouseButtonRelease, QPoint(231, 20));
    // The braces make a list of one element, so this checks both that a single change arrived and
    // that it was final.
    EXPECT_EQ(source.m_vecFinals, std::vector<bool>{true});
    EXPECT_EQ(source.m_nColour, 0xFF7F7F7Ful);

    // An update of the shown picker reloads it; the picker keeps its source otherwise.
    source.m_nColour = 0xFF101010ul;
    m_controller->UpdateLuminosityPicker(&panel, &source);
    EXPECT_EQ(bar->GetCurrentColour(), 0xFF101010ul);
    m_controller->HideLuminosityPicker();
    EXPECT_FALSE(m_pLuminosity->isVisible());
}

TEST_F(ColourToolPickersTest, ToolsHideTheOnesTheyMustAndReopenWhereTheyWere)
{
    m_controller->ShowCustomFalloffPicker(nullptr);
    EXPECT_TRUE(m_pFalloff->isVisible());
    m_pFalloff->move(140, 100);
    // The falloff editor and the luminosity picker exclude each other: showing either hides the
    // other, which is checked in both directions.
    m_controller->ShowLuminosityPicker(nullptr, nullptr);
    EXPECT_FALSE(m_pFalloff->isVisible());
    EXPECT_TRUE(m_pLuminosity->isVisible());
    m_controller->ShowCustomFalloffPicker(nullptr);
    EXPECT_FALSE(m_pLuminosity->isVisible());
    // The position survives although the editor was hidden by another tool rather than by a hide
    // call of its own.
    EXPECT_EQ(m_pFalloff->pos(), QPoint(140, 100));
    // Only the success of the lookup is tested, not the packed value. SetUp emptied the store, so
    // a stored entry stems from this run.
    unsigned packed = 0;
    EXPECT_TRUE(m_controller->GetSetting("WM_CGP_CG", packed));

    m_controller->ShowColourGradientPicker(nullptr);
    EXPECT_TRUE(m_controller->IsColourGradientPickerShown());
    // The gradient picker, unlike the luminosity picker, leaves the falloff editor open.
    EXPECT_TRUE(m_pFalloff->isVisible());
    m_pGradient->move(160, 120);
    m_controller->HideColourGradientPicker();
    EXPECT_FALSE(m_controller->IsColourGradientPickerShown());
    EXPECT_TRUE(m_controller->GetSetting("MW_CGD", packed));
    m_controller->ShowColourGradientPicker(nullptr);
    EXPECT_EQ(m_pGradient->pos(), QPoint(160, 120));
}

TEST_F(ColourToolPickersTest, LastUsedPegColourIsTheGradientPickersSelection)
{
    CGradient gradient;
    gradient.AddPeg(0x00ABCDEFul, 0.5f);
    gradient.SetCurrentlySelectedPeg(0);
    m_pGradient->GetEditor()->UpdateGradient(gradient, false);
    // The colour comes back exactly as added, with its top byte still 00 and not filled up to FF.
    EXPECT_EQ(m_controller->GetLastUsedGradientPegColour(), 0x00ABCDEFul);
}

// Escape in each floating colour tool takes the path of its title bar's close: the tool and
// what hangs on it go, and the picker forgets the section it was pointed at.
TEST_F(ColourToolPickersTest, EscapeTakesEachToolsClosePath)
{
    // A light is created before the handler is fetched; the cases below read the handler's colour
    // and value instigators to see whether the tool let go of its panel.
    m_controller->slotMenuCreateNewSuperLight();
    CNodeGuiHandlerBase* handler = m_controller->GetNodeGuiHandler();
    ASSERT_NE(handler, nullptr);
    CColourPickerDlg* picker = m_controller->GetColourPicker();
    CGreySource source;
    QObject panel;
    // One row per tool: open brings it up and returns the widget that is to receive Escape, and
    // expectClosed checks the state right after the key.
    struct SCase
    {
        const char* name;
        std::function<QWidget*()> open;
        std::function<void()> expectClosed;
    };
    const SCase cases[] = {
        {"picker with the Kelvin matcher",
         [&]() -> QWidget* {
             m_controller->ShowColourPicker(&panel, &source);
             picker->slotMatcherKelvinClicked();
             return picker;
         },
         [&] {
             EXPECT_FALSE(picker->isVisible());
             EXPECT_FALSE(picker->GetKelvinMatcher()->isVisible());
             EXPECT_EQ(handler->GetColourInstigator(), nullptr);
         }},
        {"colour gradient dialog",
         [&]() -> QWidget* {
             m_controller->ShowColourGradientPicker(&panel);
             // Clicking the start peg brings up the colour picker as well, so one Escape in the
             // gradient dialog has to take down two windows.
             m_pGradient->GetEditor()->slotStartPegClicked();
             EXPECT_TRUE(picker->isVisible());
             return m_pGradient;
         },
         [&] {
             EXPECT_FALSE(m_pGradient->isVisible());
             EXPECT_FALSE(picker->isVisible());
             EXPECT_EQ(handler->GetColourInstigator(), nullptr);
         }},
        {"image matcher",
         [&]() -> QWidget* {
             m_controller->ShowColourPicker(&panel, &source);
             // An image loaded first: the matcher asks for none when it opens.
             const std::string sky = QFile::encodeName(m_data.filePath("sky.exr")).toStdString();
             {
                 // Eight pixels fill an image 4 wide and 2 high. With strides 1 and 4, pixel (x,
                 // y) is read from x + 4y, so the last one, (3, 1), is element 7. The enclosing
                 // block ends the file's lifetime, which completes it before LoadImageFile opens
                 // it.
                 std::vector<Imf::Rgba> pixels(8, Imf::Rgba(1.0f, 0.5f, 0.25f, 1.0f));
                 Imf::RgbaOutputFile file(sky.c_str(), 4, 2, Imf::WRITE_RGBA);
                 file.setFrameBuffer(pixels.data(), 1, 4);
                 file.writePixels(2);
             }
             std::string error;
             // EXPECT and not ASSERT: the lambda returns a widget, and a fatal assertion needs a
             // function returning void.
             EXPECT_TRUE(picker->GetImageMatcher()->LoadImageFile(sky, error)) << error;
             picker->slotMatcherImageClicked();
             return picker->GetImageMatcher();
         },
         [&] {
             EXPECT_FALSE(picker->GetImageMatcher()->isVisible());
             EXPECT_EQ(picker->GetCurrentMatcher(), nullptr);
             // Escape in a matcher closes the matcher alone and clears it as the current one; the
             // picker it was opened from stays up.
             EXPECT_TRUE(picker->isVisible());
         }},
        {"numeric matcher",
         [&]() -> QWidget* {
             m_controller->ShowColourPicker(&panel, &source);
             picker->slotMatcherNumericClicked();
             return picker->GetNumericMatcher();
         },
         [&] {
             EXPECT_FALSE(picker->GetNumericMatcher()->isVisible());
             EXPECT_EQ(picker->GetCurrentMatcher(), nullptr);
         }},
        {"luminosity picker",
         [&]() -> QWidget* {
             m_controller->ShowLuminosityPicker(&panel, &source);
             return m_pLuminosity;
         },
         [&] {
             EXPECT_FALSE(m_pLuminosity->isVisible());
             // The luminosity picker is tracked as the value instigator, separately from the
             // colour instigator of the other cases.
             EXPECT_EQ(handler->GetValueInstigator(), nullptr);
         }},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.name);
        QWidget* tool = c.open();
        ASSERT_TRUE(tool->isVisible());
        // The key goes to the returned widget itself, so for the matcher cases the matcher handles
        // it and not the picker behind it.
        QTest::keyClick(tool, Qt::Key_Escape);
        c.expectClosed();
        // Runs after expectClosed, since hiding earlier would mask a tool that ignored Escape. The
        // matcher cases leave the colour picker open, and this closes it before the next case.
        m_controller->HideColourPicker();
        m_controller->HideColourGradientPicker();
    }
}

} // namespace
