/*
 * Tests CSLGradientProps in its four modes, from building its controls to showing records and
 * reporting user actions. Make() starts a panel whose signals end in CGradientSlotRecorder, while
 * calls to the controller end in the fake's log. UpdateProperties() carries a CGradientLightData
 * record into the controls and must not set off either of them. Ramps, buttons and combos that a
 * mode leaves out are null, so tests check for them before use or pass them to helpers that accept
 * null.
 */
#include "FakeController.h"
#include "NodeGuiHandlerFixture.h"

#include "colour/CColourGradientCtrl.h"
#include "colour/CGradientColourBar.h"
#include "kit/CButtonsGraph.h"
#include "kit/CFloatingPointEditBox.h"
#include "kit/CSlider.h"
#include "kit/CSliderSet.h"
#include "kit/CZarimComboBox.h"
#include "panels/CGradientDescSliders.h"
#include "panels/CGradientNodeSliders.h"
#include "panels/CSLGradientProps.h"
#include "scene/shading/CGradientLightData.h"

#include <QLabel>
#include <QTest>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace {

// Records hold the rotation in radians while the sliders show degrees, so the tests build their
// angles from this.
constexpr float g_fPi = 3.14159265358979f;

// Stands in for the light properties panel: records which of its slots the panel reaches.
class CGradientSlotRecorder : public QWidget
{
    Q_OBJECT

public:
    std::vector<std::string> m_vecCalls;
    // Keeps the address of the ramp passed to the slot, so a test can tell which of the panel's
    // ramps sent the update.
    const CColourGradientCtrl* m_pRamp = nullptr;

public slots:
    void slotLinearGradientUpdated(CColourGradientCtrl& ramp, bool final)
    {
        m_pRamp = &ramp;
        // The flag is written out as a word, so that a closing update and one in mid-drag give
        // different entries.
        m_vecCalls.push_back(std::string("ramp ") + (final ? "final" : "live"));
    }
    void slotEditFalloffClicked() { m_vecCalls.push_back("falloff"); }
    void slotInterpolationSpaceChanged(int value)
    {
        m_vecCalls.push_back("space " + std::to_string(value));
    }
    void slotInterpolationTypeChanged(int value)
    {
        m_vecCalls.push_back("interpolation " + std::to_string(value));
    }
    void slotGradientTypeChanged(int value) { m_vecCalls.push_back("type " + std::to_string(value)); }
};

// The caption texts a ramp shows (its rows' labels, without the trailing blanks).
std::vector<QString> CaptionsOf(const QWidget& ramp)
{
    std::vector<QString> texts;
    // findChildren() searches all levels below the ramp, so labels nested in inner widgets are
    // found too.
    for (const QLabel* label : ramp.findChildren<QLabel*>())
        texts.push_back(label->text().trimmed());
    return texts;
}

bool HasCaption(const QWidget* ramp, const char* caption)
{
    // A mode without this ramp passes null, which counts as having no caption. This lets callers
    // compare the result with the expected flag without a check of their own.
    if (!ramp)
        return false;
    const auto texts = CaptionsOf(*ramp);
    return std::find(texts.begin(), texts.end(), QString(caption)) != texts.end();
}

// Picks the item of a kit drop-down as a user does: the item's menu action fires.
void Choose(CZarimComboBox& combo, int index)
{
    // The signal is looked up by name at run time. Sender and receivers live in one thread, so the
    // connected slots have run when this returns.
    QMetaObject::invokeMethod(&combo, "activated", Q_ARG(int, index));
}

} // namespace

class GradientPropsFixture : public NodeGuiHandlerFixture
{
protected:
    // Replaces the panel of an earlier call, so a reference returned before is dead after the next
    // one. Start-up is checked with EXPECT because ASSERT can return only from void functions.
    CSLGradientProps& Make(CSLGradientProps::eGradGUI gui)
    {
        m_pPanel = std::make_unique<CSLGradientProps>(&m_Host, m_Core.m_Core, *m_pHandler, gui);
        EXPECT_TRUE(m_pPanel->Startup(&m_Recorder));
        m_pPanel->resize(420, m_pPanel->sizeHint().height());
        m_Host.resize(440, 700);
        m_Host.show();
        return *m_pPanel;
    }

    CGradientSlotRecorder m_Recorder;
    QWidget m_Host;
    // Declared after m_Host and m_Recorder, so it is destroyed first. The panel then leaves its
    // parent before m_Host deletes the children it still has.
    std::unique_ptr<CSLGradientProps> m_pPanel;
};

TEST_F(GradientPropsFixture, EachModeBuildsItsRampsButtonsAndInterpolationRow)
{
    struct Case
    {
        CSLGradientProps::eGradGUI m_eGui;
        // The value flag covers both the luminosity ramp and its graph button, and the alpha flag
        // likewise. The interpolation flag covers both combos, which come with the colour ramp.
        bool m_bColour, m_bValue, m_bAlpha, m_bInterpolation;
        // Null where the mode has no alpha ramp. The caption differs by mode: "Opacity Ramp" when
        // alpha stands alone, "Alpha Ramp" beside the others.
        const char* m_szAlphaCaption;
    };
    const Case cases[] = {
        {CSLGradientProps::GG_COLOUR, true, false, false, true, nullptr},
        {CSLGradientProps::GG_VALUE, false, true, false, false, nullptr},
        {CSLGradientProps::GG_ALPHA, false, false, true, false, "Opacity Ramp"},
        {CSLGradientProps::GG_ALL, true, true, true, true, "Alpha Ramp"},
    };
    for (const Case& c : cases) {
        CSLGradientProps& panel = Make(c.m_eGui);
        SCOPED_TRACE(int(c.m_eGui));
        EXPECT_EQ(panel.GetColourGradientCtrl() != nullptr, c.m_bColour);
        EXPECT_EQ(panel.GetLuminosityGradientCtrl() != nullptr, c.m_bValue);
        EXPECT_EQ(panel.GetAlphaGradientCtrl() != nullptr, c.m_bAlpha);
        EXPECT_EQ(panel.GetLuminosityGraphButton() != nullptr, c.m_bValue);
        EXPECT_EQ(panel.GetAlphaGraphButton() != nullptr, c.m_bAlpha);
        EXPECT_EQ(panel.GetInterpolationSpaceCombo() != nullptr, c.m_bInterpolation);
        EXPECT_EQ(panel.GetInterpolationTypeCombo() != nullptr, c.m_bInterpolation);
        EXPECT_EQ(HasCaption(panel.GetColourGradientCtrl(), "Color Ramp"), c.m_bColour);
        EXPECT_EQ(HasCaption(panel.GetLuminosityGradientCtrl(), "Value Ramp"), c.m_bValue);
        if (c.m_szAlphaCaption) {
            EXPECT_TRUE(HasCaption(panel.GetAlphaGradientCtrl(), c.m_szAlphaCaption));
        }
        // The caption of the other mode must not appear. Colour and value modes hand in a null
        // ramp here, for which HasCaption() answers false.
        EXPECT_FALSE(HasCaption(panel.GetAlphaGradientCtrl(),
                                c.m_eGui == CSLGradientProps::GG_ALPHA ? "Alpha Ramp"
                                                                       : "Opacity Ramp"));
    }
}

TEST_F(GradientPropsFixture, StartupRefusesAnUnknownModeAndAMissingPropertiesPanel)
{
    // 4 is none of the four modes. The recorder passed below is valid, so the refusal can come
    // only from the mode.
    CSLGradientProps unknown(nullptr, m_Core.m_Core, *m_pHandler,
                             static_cast<CSLGradientProps::eGradGUI>(4));
    EXPECT_FALSE(unknown.Startup(&m_Recorder));
    // The reverse case: a valid mode, but no panel to connect to.
    CSLGradientProps orphan(nullptr, m_Core.m_Core, *m_pHandler, CSLGradientProps::GG_ALL);
    EXPECT_FALSE(orphan.Startup(nullptr));
}

TEST_F(GradientPropsFixture, RefreshShowsTheRecordInDegreesAndSelectsItsItems)
{
    CSLGradientProps& panel = Make(CSLGradientProps::GG_ALL);
    CGradientLightData record;
    record.m_fPeakLuminosity = 250.0f;
    // Three quarters of a turn, 3π/2, which the slider must show as 270 degrees.
    record.m_fRotation = 3.0f * g_fPi / 2.0f;
    record.m_vCenterPoint = {0.25f, 0.75f};
    record.m_fGradLength = 1.5f;
    record.m_eGradientType = GT_RADIAL;
    record.m_nInterpolationSpace = 2;
    record.m_nInterpolationType = 1;
    // Only the luminosity gradient gets a peg. The counts of 1 and 0 below show that each ramp
    // loads its own gradient.
    record.m_LuminosityGradient.AddPeg(0xFF808080, 0.4f);
    panel.UpdateProperties(&record);

    const CGradientNodeSliders& sliders = *panel.GetNodeSliders();
    EXPECT_FLOAT_EQ(sliders.GetBulbWattage(), 250.0f);
    // The angle went through a float conversion from radians, so it is compared with a tolerance.
    EXPECT_NEAR(sliders.GetRotation(), 270.0f, 1e-3);
    EXPECT_FLOAT_EQ(sliders.GetPosX(), 0.25f);
    EXPECT_FLOAT_EQ(sliders.GetPosY(), 0.75f);
    EXPECT_FLOAT_EQ(sliders.GetGradLength(), 1.5f);
    EXPECT_EQ(panel.GetTypeCombo()->m_strCurrentText, "Radial");
    EXPECT_EQ(panel.GetInterpolationSpaceCombo()->m_strCurrentText, "HSV -ve");
    EXPECT_EQ(panel.GetInterpolationTypeCombo()->m_strCurrentText, "Linear");
    EXPECT_EQ(panel.GetLuminosityGradientCtrl()->GetCurrentNodeGradient().GetPegCount(), 1);
    EXPECT_EQ(panel.GetColourGradientCtrl()->GetCurrentNodeGradient().GetPegCount(), 0);
    EXPECT_TRUE(m_Recorder.m_vecCalls.empty());
    EXPECT_TRUE(m_Fake.m_vecCalls.empty());

    // A null record leaves the controls as they were, so the rotation is still 270.
    panel.UpdateProperties(nullptr);
    EXPECT_NEAR(sliders.GetRotation(), 270.0f, 1e-3);
}

TEST_F(GradientPropsFixture, ViewBitsHideTypeRowNodeSlidersOrValueRow)
{
    CSLGradientProps& panel = Make(CSLGradientProps::GG_ALL);
    struct Case
    {
        unsigned m_nView;
        bool m_bType, m_bValue, m_bPlacement;
    };
    // 0x10 hides the type row, 0x20 both slider sets and 0x400 the value row alone. Adding 0x800
    // changes nothing, and 0x430 joins the first three. Rows hidden by one case must come back in
    // the next, since one panel serves them all.
    const Case cases[] = {
        {0x0, true, true, true},
        {0x10, false, true, true},
        {0x20, true, false, false},
        {0x400, true, false, true},
        {0xC00, true, false, true},
        {0x430, false, false, false},
    };
    CGradientLightData record;
    for (const Case& c : cases) {
        record.m_nPropertyView = c.m_nView;
        panel.UpdateProperties(&record);
        SCOPED_TRACE(c.m_nView);
        EXPECT_EQ(panel.GetTypeCombo()->isVisibleTo(&panel), c.m_bType);
        EXPECT_EQ(panel.GetNodeSliders()->m_pSliderSet->isVisibleTo(&panel), c.m_bValue);
        EXPECT_EQ(panel.GetNodeSliders()->GetDescSliders()->m_pSliderSet->isVisibleTo(&panel),
                  c.m_bPlacement);
    }
}

TEST_F(GradientPropsFixture, TheValueOverrideNeverTouchesInterpolation)
{
    CSLGradientProps& panel = Make(CSLGradientProps::GG_VALUE);
    CGradientLightData record;
    // This mode builds no interpolation combos, so a refresh with a space set must get by without
    // them.
    record.m_nInterpolationSpace = 1;
    panel.UpdateProperties(&record);
    EXPECT_EQ(panel.GetInterpolationSpaceCombo(), nullptr);
    EXPECT_EQ(panel.GetColourGradientCtrl(), nullptr);
}

TEST_F(GradientPropsFixture, ControlsReportToThePropertiesPanelAndAreRecognised)
{
    CSLGradientProps& panel = Make(CSLGradientProps::GG_ALL);
    // A second panel with the same kinds of controls. It proves that ownership is decided by the
    // object and not by its class.
    CSLGradientProps other(nullptr, m_Core.m_Core, *m_pHandler, CSLGradientProps::GG_ALL);
    ASSERT_TRUE(other.Startup(&m_Recorder));

    emit panel.GetAlphaGraphButton()->itemGraphButtonPressed();
    Choose(*panel.GetTypeCombo(), 1);
    Choose(*panel.GetInterpolationSpaceCombo(), 2);
    Choose(*panel.GetInterpolationTypeCombo(), 0);
    emit panel.GetLuminosityGradientCtrl()->itemGradientUpdated(
        *panel.GetLuminosityGradientCtrl(), true);
    // The order matters too: each action must reach its slot once, in the order it was made.
    EXPECT_EQ(m_Recorder.m_vecCalls, (std::vector<std::string>{"falloff", "type 1", "space 2",
                                                               "interpolation 0", "ramp final"}));
    EXPECT_EQ(m_Recorder.m_pRamp, panel.GetLuminosityGradientCtrl());

    EXPECT_TRUE(panel.IsAlphaGradient(panel.GetAlphaGraphButton()));
    EXPECT_FALSE(panel.IsAlphaGradient(panel.GetLuminosityGraphButton()));
    EXPECT_TRUE(panel.IsLuminosityGradient(panel.GetLuminosityGraphButton()));
    EXPECT_FALSE(panel.IsLuminosityGradient(nullptr));
    // The parts lie at different depths, from a direct button to the slider set inside the nested
    // placement sliders. The casts give the list one element type.
    for (const QObject* part :
         {static_cast<const QObject*>(panel.GetColourGradientCtrl()->GetBar()),
          static_cast<const QObject*>(panel.GetAlphaGraphButton()),
          static_cast<const QObject*>(panel.GetTypeCombo()),
          static_cast<const QObject*>(panel.GetInterpolationTypeCombo()),
          static_cast<const QObject*>(panel.GetNodeSliders()->GetDescSliders()->m_pSliderSet)})
        EXPECT_TRUE(panel.OriginatedHere(part));
    EXPECT_FALSE(panel.OriginatedHere(other.GetTypeCombo()));
    EXPECT_FALSE(panel.OriginatedHere(static_cast<const QObject*>(nullptr)));
    // A second overload takes the ramp itself by reference, as the ramp's update signal delivers
    // it.
    EXPECT_TRUE(panel.OriginatedHere(*panel.GetAlphaGradientCtrl()));
    EXPECT_FALSE(panel.OriginatedHere(*other.GetAlphaGradientCtrl()));
}

TEST_F(GradientPropsFixture, RefreshReloadsTheFalloffEditorOpenedFromItsButton)
{
    struct Case
    {
        CSLGradientProps::eGradGUI m_eGui;
        bool m_bAlphaOpener;
    };
    // Each case uses a button its mode really has: both in turn for all ramps, one each for value
    // and alpha.
    for (const Case c : {Case{CSLGradientProps::GG_ALL, true}, Case{CSLGradientProps::GG_ALL, false},
                         Case{CSLGradientProps::GG_VALUE, false},
                         Case{CSLGradientProps::GG_ALPHA, true}}) {
        CSLGradientProps& panel = Make(c.m_eGui);
        const QObject* opener = c.m_bAlphaOpener
                                    ? static_cast<QObject*>(panel.GetAlphaGraphButton())
                                    : static_cast<QObject*>(panel.GetLuminosityGraphButton());
        m_pHandler->SetFalloffInstigator(opener);
        CGradientLightData record;
        // With the picker closed, a refresh must leave it alone even though the opener matches.
        m_Fake.m_bCustomFalloffPickerShown = false;
        m_Fake.ClearLog();
        panel.UpdateProperties(&record);
        EXPECT_TRUE(m_Fake.CallsOf({"UpdateCustomFalloffPicker"}).empty());

        m_Fake.m_bCustomFalloffPickerShown = true;
        panel.UpdateProperties(&record);
        // The earlier phase logged no picker update, so this one entry comes from the second
        // refresh.
        EXPECT_EQ(m_Fake.CallsOf({"UpdateCustomFalloffPicker"}).size(), 1u) << int(c.m_eGui);
        EXPECT_EQ(m_Fake.m_pLastOpener, opener);
    }
    // The handler belongs to the base fixture and outlives the panel, so it must not keep pointing
    // at the panel's button.
    m_pHandler->SetFalloffInstigator(nullptr);
}

#include "GradientPropsTest.moc"
