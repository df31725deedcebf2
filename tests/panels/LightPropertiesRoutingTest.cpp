/*
 * Checks that an edit made in a shared tool, such as the colour picker or the gradient and falloff
 * editors, lands in the record of the panel section that opened it. The opener is registered first
 * with one of the handler's Set...Instigator calls, or passed straight to the panel; reads and
 * changes are then resolved from that object to a member of the node. Slot 0 is the master and
 * slots 1 to 4 are the channels, so slot n uses element n - 1 of the node's arrays. Final changes
 * must make one undo step, while live changes are treated differently by gradient and falloff
 * edits. Later tests cover the panels' own options and the syncing of pegs.
 */
#include "NodeGuiHandlerFixture.h"

#include "colour/CColourGradientCtrl.h"
#include "kit/CButtonsGraph.h"
#include "kit/CZarimComboBox.h"
#include "panels/CBulbSynthesisOptionStrip.h"
#include "panels/CPhotoNodeOptionStrip.h"
#include "panels/CSLImageProps.h"
#include "panels/CSLSkyProps.h"
#include "panels/CSLSolidProps.h"
#include "panels/CSLSynthetricProps.h"
#include "panels/CStaticColourSwatch.h"

#include <QAction>
#include <QCheckBox>
#include <QSignalSpy>
#include <QMenu>

#include <functional>
#include <string>

namespace
{
// Red 0x11, green 0x22 and blue 0x33 differ, so mixed-up components would show.
const unsigned long kPicked = 0xFF112233ul;
// The colour the sections start with, and the one the test puts back after a pick.
const unsigned long kUntouched = 0xFFFFFFFFul;

// Pairs the widget that opens the picker with the member its pick must change, both for a given
// slot.
struct SSolidCase
{
    const char* name;
    std::function<const QObject*(CSuperLightProperties&, int)> swatch;
    // Returns a reference, so the test can read the member and also restore it.
    std::function<unsigned long&(CLNSuperLight&, int)> field;
};

const SSolidCase kSolidCases[] = {
    {"bulb gel",
     [](CSuperLightProperties& p, int slot) { return p.GetBulbPanel(slot)->GetColourSwatch(); },
     [](CLNSuperLight& n, int slot) -> unsigned long& {
         // Slot 0 is the master record, slot 3 for example is m_aSynthData[2]. The other two kinds
         // follow the same shift.
         return slot == 0 ? n.m_MasterSynthData.m_nGelColour
                          : n.m_aSynthData[slot - 1].m_nGelColour;
     }},
    {"image tint",
     [](CSuperLightProperties& p, int slot) { return p.GetImagePanel(slot)->GetTintSwatch(); },
     [](CLNSuperLight& n, int slot) -> unsigned long& {
         return slot == 0 ? n.m_MasterImageData.m_nTintColour
                          : n.m_aImageData[slot - 1].m_nTintColour;
     }},
    {"flat colour",
     [](CSuperLightProperties& p, int slot) { return p.GetFlatPanel(slot)->GetColourSwatch(); },
     [](CLNSuperLight& n, int slot) -> unsigned long& {
         return slot == 0 ? n.m_MasterSolidData.m_nColour : n.m_aSolidData[slot - 1].m_nColour;
     }},
};
} // namespace

using LightPropertiesRoutingTest = NodeGuiHandlerFixture;

// A pick in the colour picker opened from a section's swatch changes that section's colour and
// no other, in one undo step, and re-renders the canvas.
TEST_F(LightPropertiesRoutingTest, ASolidColourReachesTheSectionThatOpenedThePicker)
{
    m_Fake.m_bColourPickerShown = true;
    for (const SSolidCase& c : kSolidCases) {
        for (int slot = 0; slot < CSuperLightProperties::sm_nContentSlots; ++slot) {
            SCOPED_TRACE(std::string(c.name) + " slot " + std::to_string(slot));
            m_pHandler->SetColourInstigator(c.swatch(Panel(), slot));
            // Already the read has to follow the new opener; the pick of the slot before it must
            // not linger.
            EXPECT_EQ(m_pHandler->GetCurrentNodeSolidColour(), kUntouched);
            Reset();
            m_pHandler->CurrentNodeSolidColourChange(kPicked, true);
            // Looks at every slot, so a pick that spills into another section fails. Only the low
            // three bytes are compared, because a flat colour does not take over the top byte of
            // the pick.
            for (int other = 0; other < CSuperLightProperties::sm_nContentSlots; ++other)
                EXPECT_EQ(c.field(*m_pNode, other) & 0xFFFFFFu,
                          (other == slot ? kPicked : kUntouched) & 0xFFFFFFu);
            ExpectOneStep();
            EXPECT_EQ(m_Fake.Count("UpdateCanvas(1,1)"), 1);
            EXPECT_EQ(m_pHandler->GetCurrentNodeSolidColour(), kPicked);
            // Puts the start colour back, as the next slot's pass expects the other slots to be
            // untouched.
            c.field(*m_pNode, slot) = kUntouched;
        }
    }
}

// The flat colour keeps its top byte; its derived colours follow by hand: R, G, B times the
// brightness / 100 / 255 and the opacity / 100, and their hue, saturation and value.
TEST_F(LightPropertiesRoutingTest, AFlatColourKeepsItsTopByteAndDerivesItsColours)
{
    // Element 1 belongs to slot 2, the flat panel asked for below.
    CSolidLightData& flat = m_pNode->m_aSolidData[1];
    flat.m_nColour = 0x12345678ul;
    flat.m_fPeakLuminosity = 50.0f;
    flat.m_fOpacity = 40.0f;
    const QObject* swatch = Panel().GetFlatPanel(2)->GetColourSwatch();
    Reset();
    // The last argument is false, so this is a live change and its undo step stays open.
    Panel().CurrentNodeSolidColourChange(swatch, 0xFF804020ul, false);
    // The top byte 0x12 stays, and the low three bytes come from the pick.
    EXPECT_EQ(flat.m_nColour, 0x12804020ul);
    // 0x80 is 128, so red becomes 128 x 0.5 / 255, about 0.251.
    EXPECT_NEAR(flat.m_ColourRGBA.r, 0x80 * 0.5f / 255.0f, 1e-6);
    EXPECT_NEAR(flat.m_ColourRGBA.g, 0x40 * 0.5f / 255.0f, 1e-6);
    EXPECT_NEAR(flat.m_ColourRGBA.b, 0x20 * 0.5f / 255.0f, 1e-6);
    EXPECT_NEAR(flat.m_ColourRGBA.a, 0.4f, 1e-6);
    // The members r, g and b hold hue, saturation and value here. Red leads with 128 over 64 and
    // 32, so the hue is (64 - 32) / 96 / 6 = 1/18, the saturation 96 / 128 = 0.75, and the value
    // the dimmed red, 64 / 255.
    EXPECT_NEAR(flat.m_ColourHSVA.r, 1.0f / 18.0f, 1e-5);
    EXPECT_NEAR(flat.m_ColourHSVA.g, 0.75f, 1e-5);
    EXPECT_NEAR(flat.m_ColourHSVA.b, 0x40 / 255.0f, 1e-5);
    EXPECT_NEAR(flat.m_ColourHSVA.a, 0.4f, 1e-6);
    // A live change opens the step the final change closes, and re-renders.
    EXPECT_EQ(m_Fake.m_nUndoDepth, 1);
    EXPECT_EQ(m_Fake.Count("UpdateCanvas(1,1)"), 1);
    // The picker is given an opaque colour, although the record holds 0x12 in its top byte.
    EXPECT_EQ(Panel().GetCurrentNodeSolidColour(swatch), 0xFF804020ul);
    // The final change joins the step the live one opened, so the two together count as one.
    Panel().CurrentNodeSolidColourChange(swatch, 0xFF804021ul, true);
    ExpectOneStep();
}

// Each ramp must lead to its own gradient, both for reading and for writing. Live changes are
// ignored here; only the final one is stored.
TEST_F(LightPropertiesRoutingTest, GradientChangesGoToTheRampThatOpenedThePicker)
{
    struct SCase
    {
        const char* name;
        const QObject* ramp;
        // Points into the node, so identity can be checked and not just equal content.
        CGradient* target;
    };
    CSuperLightProperties& p = Panel();
    const SCase cases[] = {
        {"bulb colour", p.GetBulbPanel(0)->GetColourGradientCtrl(),
         &m_pNode->m_MasterSynthData.m_ColourGradient},
        {"bulb falloff", p.GetBulbPanel(3)->GetFalloffGradientCtrl(),
         &m_pNode->m_aSynthData[2].m_FalloffGradient},
        {"image colour", p.GetImagePanel(1)->GetColourGradientCtrl(),
         &m_pNode->m_aImageData[0].m_GradientData.m_ColourGradient},
        {"gradient alpha", p.GetGradientPanel(0)->GetAlphaGradientCtrl(),
         &m_pNode->m_MasterGradientData.m_AlphaGradient},
        {"gradient value", p.GetGradientPanel(2)->GetLuminosityGradientCtrl(),
         &m_pNode->m_aGradientData[1].m_LuminosityGradient},
        {"sky sun", p.GetSkyPanel(4)->GetSunGradientCtrl(),
         &m_pNode->m_aSkyData[3].m_SolarDiskData.m_LuminosityGradient},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Stops on a panel that lacks the ramp, before a null opener is registered.
        ASSERT_NE(c.ramp, nullptr);
        m_pHandler->SetGradientInstigator(c.ramp);
        // Compares addresses, since a copy or another section's equal gradient would look the same
        // by value.
        EXPECT_EQ(&m_pHandler->GetCurrentNodeGradient(), c.target);
        // Edits a copy with one more peg, which makes it easy to see whether the change arrived.
        CGradient edited = *c.target;
        edited.AddPeg(CPeg(0xFF00FF00ul, 0.5f, 0));
        const int pegs = c.target->GetPegCount();
        Reset();
        // Not final: the peg count stays, and the host hears nothing.
        m_pHandler->CurrentNodeGradientColourChange(edited, false);
        EXPECT_EQ(c.target->GetPegCount(), pegs);
        EXPECT_TRUE(m_Fake.m_vecCalls.empty());
        m_pHandler->CurrentNodeGradientColourChange(edited, true);
        EXPECT_EQ(c.target->GetPegCount(), pegs + 1);
        ExpectOneStep();
        EXPECT_EQ(m_Fake.Count("UpdateCanvas(1,1)"), 1);
    }
    // The "image colour" case above edited this record's ramp; the image has to be in gradient
    // mode afterwards for it to matter.
    EXPECT_EQ(m_pNode->m_aImageData[0].m_nColourMode, CImageLightData::ICM_GRADIENT);
    // Nothing of the panel: the spare gradient, and changes go nowhere.
    QObject stranger;
    // An object the panel does not know. The read still has to return a valid gradient, and it
    // must be the same object after the rejected change.
    m_pHandler->SetGradientInstigator(&stranger);
    const CGradient& spare = m_pHandler->GetCurrentNodeGradient();
    Reset();
    m_pHandler->CurrentNodeGradientColourChange(CGradient(), true);
    EXPECT_EQ(&m_pHandler->GetCurrentNodeGradient(), &spare);
    EXPECT_EQ(m_Fake.m_nMaxUndoDepth, 0);
}

// A falloff edit is one step from its first live change to its final one.
TEST_F(LightPropertiesRoutingTest, AFalloffEditIsOneStepAndSetsItsLogFlag)
{
    // A falloff editor's opener with the two members its edits write, the curve and the log flag
    // beside it.
    struct SCase
    {
        const char* name;
        const QObject* opener;
        CGradient* gradient;
        // Points to the flag in the same record. Gradient records have two, one for value and one
        // for alpha, so the opener decides which of them is meant.
        bool* log;
    };
    CSuperLightProperties& p = Panel();
    const SCase cases[] = {
        {"bulb", p.GetBulbPanel(2)->GetGraphButton(), &m_pNode->m_aSynthData[1].m_FalloffGradient,
         &m_pNode->m_aSynthData[1].m_bApplyLogTransform},
        {"gradient value", p.GetGradientPanel(0)->GetLuminosityGraphButton(),
         &m_pNode->m_MasterGradientData.m_LuminosityGradient,
         &m_pNode->m_MasterGradientData.m_bApplyLuminosityLogTransform},
        {"gradient alpha", p.GetGradientPanel(4)->GetAlphaGraphButton(),
         &m_pNode->m_aGradientData[3].m_AlphaGradient,
         &m_pNode->m_aGradientData[3].m_bApplyAlphaLogTransform},
        {"sky horizon", p.GetSkyPanel(0)->GetHorizonGraphButton(),
         &m_pNode->m_MasterSkyData.m_HorizonData.m_LuminosityGradient,
         &m_pNode->m_MasterSkyData.m_bHorizonLogFalloff},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_NE(c.opener, nullptr);
        m_pHandler->SetFalloffInstigator(c.opener);
        // As with the ramps, the address proves that the right record was found.
        EXPECT_EQ(&m_pHandler->GetCurrentNodeFalloffGradient(), c.gradient);
        CGradient edited = *c.gradient;
        edited.AddPeg(CPeg(0xFF808080ul, 0.25f, 0));
        Reset();
        // Three live changes followed by the final one: the first opens the step, the others must
        // reuse it, and the last closes it.
        for (int live = 0; live < 3; ++live)
            m_pHandler->CurrentNodeFalloffChanged(edited, true, false);
        m_pHandler->CurrentNodeFalloffChanged(edited, true, true);
        ExpectOneStep();
        EXPECT_EQ(c.gradient->GetPegCount(), edited.GetPegCount());
        EXPECT_TRUE(*c.log);
        EXPECT_TRUE(m_pHandler->LogTransform());
        // Live changes redraw with (1,0), the final one with (1,1), so the counts of 3 and 1 tell
        // the two kinds apart.
        EXPECT_EQ(m_Fake.Count("UpdateCanvas(1,0)"), 3);
        EXPECT_EQ(m_Fake.Count("UpdateCanvas(1,1)"), 1);
        Reset();
        // Switching the log flag alone is an edit of its own, with its own step.
        m_pHandler->LogTransformChanged(false);
        EXPECT_FALSE(*c.log);
        ExpectOneStep();
    }
    // A live change whose final one never comes ends with its node.
    Reset();
    // The opener is still the one from the last case. The change is live, so it leaves a step open
    // on purpose.
    m_pHandler->CurrentNodeFalloffChanged(CGradient(), false, false);
    EXPECT_EQ(m_Fake.m_nUndoDepth, 1);
    m_Core.m_Core.SetCurrentLightNode(nullptr);
    // The refresh finds no light and has to close the open step; otherwise later edits would be
    // nested in it.
    m_pHandler->UpdateProperties();
    EXPECT_EQ(m_Fake.m_nUndoDepth, 0);
    EXPECT_EQ(m_Fake.m_nUndoStepsClosed, 1);
    // With no light there is no record to ask, so the answer is false.
    EXPECT_FALSE(m_pHandler->LogTransform());
    Reset();
    // Even a final change must not open a step when there is no node to write to.
    m_pHandler->CurrentNodeFalloffChanged(CGradient(), true, true);
    EXPECT_EQ(m_Fake.m_nMaxUndoDepth, 0);
}

// Changing the colour mode closes the colour, luminosity and falloff tools. Choosing the mode that
// is already set still makes an undo step but leaves the tools open.
TEST_F(LightPropertiesRoutingTest, AColourModeChangeClosesTheToolsOnlyWhenItChangesTheMode)
{
    CZarimComboBox* mode = Panel().GetBulbPanel(0)->GetColourModeCombo();
    // Does not complain about a missing text; the mode check after the first call would reveal
    // that.
    const auto choose = [mode](const char* text) {
        for (QAction* action : mode->m_pMenu->actions())
            if (action->text() == text)
                action->trigger();
    };
    Reset();
    choose("Ramp");
    // "Ramp" is stored as 1.
    EXPECT_EQ(m_pNode->m_MasterSynthData.m_nColourMode, 1u);
    ExpectOneStep();
    EXPECT_EQ(m_Fake.Count("HideColourPicker"), 1);
    EXPECT_EQ(m_Fake.Count("HideLuminosityPicker"), 1);
    EXPECT_EQ(m_Fake.Count("HideCustomFalloffPicker"), 1);
    Reset();
    choose("Ramp");
    ExpectOneStep();
    EXPECT_EQ(m_Fake.Count("Hide"), 0);
    // The mode is asked for through the opener, so the bulb's swatch has to be registered before
    // the handler can report the bulb's 1.
    m_pHandler->SetColourInstigator(Panel().GetBulbPanel(0)->GetColourSwatch());
    m_Fake.m_bColourPickerShown = true;
    EXPECT_EQ(m_pHandler->GetCurrentNodeColourMode(), 1);
}

// The scale for showing values comes from the peak luminosity of the record the opener belongs to.
// A section without its own gives a fixed answer in these checks: 100 for the sky's sun, 1 for an
// image tint and for no opener.
TEST_F(LightPropertiesRoutingTest, DisplayScalarsFollowTheOwningRecord)
{
    // Three different numbers in three kinds of record, so an answer from the wrong one cannot
    // match by chance.
    m_pNode->m_aSynthData[0].m_fPeakLuminosity = 7.0f;
    m_pNode->m_MasterSolidData.m_fPeakLuminosity = 40.0f;
    m_pNode->m_aGradientData[3].m_fPeakLuminosity = 12.0f;
    CSuperLightProperties& p = Panel();
    EXPECT_FLOAT_EQ(p.GetDisplayValueScalar(p.GetBulbPanel(1)->GetColourSwatch()), 7.0f);
    EXPECT_FLOAT_EQ(p.GetDisplayValueScalar(p.GetFlatPanel(0)->GetColourSwatch()), 40.0f);
    // Panel 4 reads element 3. A graph button finds its record just as a swatch does.
    EXPECT_FLOAT_EQ(p.GetDisplayValueScalar(p.GetGradientPanel(4)->GetAlphaGraphButton()), 12.0f);
    EXPECT_FLOAT_EQ(p.GetDisplayValueScalar(p.GetSkyPanel(0)->GetSunGraphButton()), 100.0f);
    EXPECT_FLOAT_EQ(p.GetDisplayValueScalar(p.GetImagePanel(0)->GetTintSwatch()), 1.0f);
    EXPECT_FLOAT_EQ(p.GetDisplayValueScalar(nullptr), 1.0f);
}

namespace
{
// Picks a strip's check box by its position among the child boxes, as the strips are searched as
// plain widgets here. Past the end the result is null.
QCheckBox* Box(QWidget* strip, int index)
{
    const QList<QCheckBox*> boxes = strip->findChildren<QCheckBox*>();
    return index < boxes.size() ? boxes.at(index) : nullptr;
}

// A text without an item does nothing; the case's own check then fails.
void ChooseItem(CZarimComboBox* combo, const char* text)
{
    for (QAction* action : combo->m_pMenu->actions())
        if (action->text() == text)
            action->trigger();
}
} // namespace

// Edits made in the content panels themselves, as opposed to the shared tools, must reach the
// record of their slot, be announced once and make one undo step.
TEST_F(LightPropertiesRoutingTest, ContentPanelEditsReachTheirOwnRecord)
{
    CSuperLightProperties& p = Panel();
    struct SCase
    {
        const char* name;
        // The actions and checks capture the test's locals by reference, which is fine because
        // they run before the test returns.
        std::function<void()> edit;
        std::function<bool()> written;
    };
    CLNSuperLight& n = *m_pNode;
    // The panels in use show their records.
    n.m_eMasterShader = eST_Image;
    // Gives slot 1 sky content and the master an image, so the refresh below loads those panels
    // before their boxes are clicked.
    n.m_abOverride[0] = true;
    n.m_aeChannelShader[0] = eST_Sky;
    m_pHandler->UpdateProperties();
    // Read before any case runs, because the click toggles the flag and the check needs the old
    // state.
    const bool disc = n.m_aSkyData[0].m_pSkyModel->m_bSolarDiskVisibility;
    const SCase cases[] = {
        {"bulb half", [&] { Box(p.GetBulbPanel(2)->GetOptionStrip(), 0)->click(); },
         [&] {
             // Panel 2 writes element 1, and the master must stay as it was.
             return n.m_aSynthData[1].m_bRenderHalfNode && !n.m_MasterSynthData.m_bRenderHalfNode;
         }},
        {"bulb outside", [&] { Box(p.GetBulbPanel(0)->GetOptionStrip(), 1)->click(); },
         [&] { return n.m_MasterSynthData.m_bOutsideFalloff; }},
        {"image flip", [&] { Box(p.GetImagePanel(0)->GetOptionStrip(), 1)->click(); },
         [&] { return !n.m_MasterImageData.m_bFlipLight && n.m_aImageData[3].m_bFlipLight; }},
        {"image invert alpha", [&] { Box(p.GetImagePanel(0)->GetOptionStrip(), 3)->click(); },
         [&] { return n.m_MasterImageData.m_bInvertAlpha; }},
        {"sky disc", [&] { p.GetSkyPanel(1)->GetDiscVisibilityBox()->click(); },
         [&] {
             // The channel's flag has to flip while the master's keeps the old state, so the two
             // must not share one sky model.
             return n.m_aSkyData[0].m_pSkyModel->m_bSolarDiskVisibility != disc &&
                    n.m_MasterSkyData.m_pSkyModel->m_bSolarDiskVisibility == disc;
         }},
        {"gradient type", [&] { ChooseItem(p.GetGradientPanel(0)->GetTypeCombo(), "Radial"); },
         [&] { return n.m_MasterGradientData.m_eGradientType == GT_RADIAL; }},
        {"interpolation space",
         [&] { ChooseItem(p.GetGradientPanel(1)->GetInterpolationSpaceCombo(), "HSV -ve"); },
         [&] {
             // The choice is held twice, in the record and in its colour gradient, and both have
             // to agree. The master's stays 0.
             return n.m_aGradientData[0].m_nInterpolationSpace == 2 &&
                    n.m_aGradientData[0].m_ColourGradient.GetInterpolationColourSpace() == 2 &&
                    n.m_MasterGradientData.m_nInterpolationSpace == 0;
         }},
        {"interpolation type",
         [&] { ChooseItem(p.GetBulbPanel(0)->GetInterpolationTypeCombo(), "Step"); },
         [&] {
             // Record and gradient number the types differently: "Step" is 2 in the record but
             // method 1 in the gradient.
             return n.m_MasterSynthData.m_nInterpolationType == 2 &&
                    n.m_MasterSynthData.m_ColourGradient.GetInterpolationMethod() == 1;
         }},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.name);
        // One spy per case, so the count of 1 belongs to this edit.
        QSignalSpy spy(&p, &CSuperLightProperties::itemSuperLightPropertyChanged);
        Reset();
        c.edit();
        EXPECT_TRUE(c.written());
        EXPECT_EQ(spy.count(), 1);
        ExpectOneStep();
    }
}

// Sync needs a selected peg on each ramp of the panel; it then moves the record's pegs.
TEST_F(LightPropertiesRoutingTest, GradientSyncNeedsEveryRampReadyAndMovesTheRecordsPegs)
{
    // The master bulb has two ramps, colour and falloff, which makes it the case where syncing can
    // work.
    CSynthLightData& bulb = m_pNode->m_MasterSynthData;
    bulb.m_ColourGradient.AddPeg(CPeg(0xFFFF0000ul, 0.25f, 0));
    bulb.m_FalloffGradient.AddPeg(CPeg(0xFF808080ul, 0.25f, 0));
    // Mode 1 is "Ramp", in which the bulb takes its colour from the gradient.
    bulb.m_nColourMode = 1;
    m_pNode->m_abOverride[0] = true;
    m_pNode->m_aeChannelShader[0] = eST_Gradient;
    m_pNode->m_aGradientData[0].m_ColourGradient.AddPeg(CPeg(0xFF00FF00ul, 0.5f, 0));
    // The ramps on the panel need the new pegs before one of them can be clicked.
    m_pHandler->UpdateProperties();
    CColourGradientCtrl& colour = *Panel().GetBulbPanel(0)->GetColourGradientCtrl();
    CColourGradientCtrl& falloff = *Panel().GetBulbPanel(0)->GetFalloffGradientCtrl();
    // Only the colour ramp has a selected peg so far, so syncing must be refused until the falloff
    // ramp has one as well.
    colour.slotPegClicked(0);
    EXPECT_FALSE(m_pHandler->SetSyncAvailable(colour, true));
    falloff.slotPegClicked(0);
    EXPECT_TRUE(m_pHandler->SetSyncAvailable(colour, true));
    Reset();
    // Moves the selected peg of both ramps from 0.25 to 0.75 in the node, as one step, though just
    // one of them is named in the call.
    m_pHandler->PerformSync(colour, 0.75f);
    EXPECT_FLOAT_EQ(bulb.m_ColourGradient.GetPeg(0).m_fPosition, 0.75f);
    EXPECT_FLOAT_EQ(bulb.m_FalloffGradient.GetPeg(0).m_fPosition, 0.75f);
    ExpectOneStep();

    // The hue channel's gradient panel has a single ramp: refused.
    CColourGradientCtrl& hue = *Panel().GetGradientPanel(1)->GetColourGradientCtrl();
    // A peg is selected, so the refusal below cannot come from a missing selection.
    hue.slotPegClicked(0);
    EXPECT_FALSE(m_pHandler->SetSyncAvailable(hue, true));
    m_Core.m_Core.SetCurrentLightNode(nullptr);
    // The bulb ramps were ready a moment ago; without a light there is no record whose pegs could
    // move.
    EXPECT_FALSE(m_pHandler->SetSyncAvailable(colour, true));
}
