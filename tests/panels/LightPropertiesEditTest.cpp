/*
 * Plays the user on the light properties panel and compares the node, the undo steps and the
 * announced signals with what one edit should leave behind. Edits enter through menu actions,
 * button clicks and the name field's slots, pass through the panel into the current light node,
 * and show up again as calls and step counts in the fake controller. Reset() comes before an edit
 * whose calls or steps are counted, so that the numbers read afterwards belong to that edit. Later
 * tests go the other way: values are put into the node, shown with UpdateProperties(), and must
 * survive slider reports that did not change them.
 */
#include "../colour/ModalAnswer.h"
#include "../kit/LogCapture.h"
#include "NodeGuiHandlerFixture.h"

#include "kit/CEditBox.h"
#include "kit/CErrorDialog.h"
#include "kit/CZarimComboBox.h"
#include "kit/CSliderSet.h"
#include "panels/CBulbSynthesisSliders.h"
#include "panels/CSLMasterVisibilitySliders.h"
#include "panels/CSLSynthetricProps.h"

#include <QAction>
#include <QCheckBox>
#include <QMenu>
#include <QSignalSpy>

#include <functional>
#include <string>

namespace
{
// Goes through the menu action, as a user's choice would, instead of setting the combo's index. A
// text that is not in the menu is a test failure here, so a renamed item does not pass as an edit
// that did nothing.
void Choose(CZarimComboBox* combo, const char* text)
{
    // Returning straight after the trigger keeps the loop from touching further actions once the
    // panel's handlers have run.
    for (QAction* action : combo->m_pMenu->actions()) {
        if (action->text() == text) {
            action->trigger();
            return;
        }
    }
    ADD_FAILURE() << "no item " << text;
}

// Stands in for typing a name and pressing Return. No key events are sent, so the two slots are
// called by hand, in the order typing would reach them: the text first, then the commit.
void Rename(CEditBox* edit, const QString& text)
{
    edit->setText(text);
    edit->slotTextEdited(text);
    edit->slotReturnPressed();
}

// One row of the edit table: an action on the panel and the check that it reached the right member
// of the node.
struct SEditCase
{
    // Goes into the scoped trace, so a failing check names its row.
    const char* name;
    std::function<void(CSuperLightProperties&)> edit;
    // Reads the node after the edit. For channel members it usually looks at a second channel or
    // the master too, so a write to the wrong index fails.
    std::function<bool(const CLNSuperLight&)> written;
    // The expected bool argument of itemSuperLightPropertyChanged. Only the mapping edit expects
    // false.
    bool forceThumbnails;
};

// The rows run in this order on one node that is not restored in between, so a check may depend on
// rows before it. The click rows toggle, so they also rely on the state the light starts with: a
// second "invert" row, for example, would switch the flag off again.
const SEditCase kEdits[] = {
    {"cookie", [](CSuperLightProperties& p) { Choose(p.GetCookieCombo(), "Square"); },
     [](const CLNSuperLight& n) { return n.m_eMasterCookie == eCT_Square; }, true},
    {"mapping", [](CSuperLightProperties& p) { Choose(p.GetMappingCombo(), "Planar"); },
     [](const CLNSuperLight& n) { return n.m_eMasterProjection == ePT_Planar; }, false},
    {"blend", [](CSuperLightProperties& p) { Choose(p.GetBlendCombo(), "Low Pass"); },
     [](const CLNSuperLight& n) { return n.m_eMasterBlend == eBMT_LowPass; }, true},
    {"content", [](CSuperLightProperties& p) { Choose(p.GetContentCombo(), "Gradient"); },
     [](const CLNSuperLight& n) { return n.m_eMasterShader == eST_Gradient; }, true},
    {"invert", [](CSuperLightProperties& p) { p.GetInvertBox()->click(); },
     [](const CLNSuperLight& n) { return n.m_bMasterInverseBlend; }, true},
    {"preserve alpha", [](CSuperLightProperties& p) { p.GetPreserveAlphaBox()->click(); },
     [](const CLNSuperLight& n) { return n.m_bMasterPreserveAlphaBlend; }, true},
    {"falloff", [](CSuperLightProperties& p) { Choose(p.GetFalloffCombo(), "Constant"); },
     [](const CLNSuperLight& n) { return n.m_RenderableNodeData.m_eAreaLightFalloff == 0; },
     true},
    {"camera visibility", [](CSuperLightProperties& p) { p.GetCameraVisibilityBox()->click(); },
     [](const CLNSuperLight& n) { return !n.m_RenderableNodeData.m_bAreaLightVisibleToCamera; },
     true},
    {"value override on", [](CSuperLightProperties& p) { p.GetActiveBox(2)->click(); },
     [](const CLNSuperLight& n) { return n.m_abOverride[2] && !n.m_abOverride[0]; }, true},
    {"alpha override on", [](CSuperLightProperties& p) { p.GetActiveBox(3)->click(); },
     [](const CLNSuperLight& n) { return n.m_abOverride[3] && !n.m_abOverride[1]; }, true},
    {"channel blend",
     [](CSuperLightProperties& p) { Choose(p.GetChannelBlendCombo(2), "Amplify"); },
     [](const CLNSuperLight& n) {
         // Channel 1 must not take the blend mode chosen for channel 2.
         return n.m_aeChannelBlend[2] == eBMT_Amplify && n.m_aeChannelBlend[1] != eBMT_Amplify;
     },
     true},
    {"channel mapping",
     [](CSuperLightProperties& p) { Choose(p.GetChannelMappingCombo(1), "Value"); },
     [](const CLNSuperLight& n) {
         // The item "Value" is stored as 2. Channel 0 must keep another mapping.
         return n.m_anBlendChannelMapping[1] == 2 && n.m_anBlendChannelMapping[0] != 2;
     },
     true},
    {"channel content",
     [](CSuperLightProperties& p) { Choose(p.GetChannelContentCombo(0), "Sky"); },
     [](const CLNSuperLight& n) {
         // The master was set to Gradient by the "content" row, so Sky in the master could only
         // come from this edit.
         return n.m_aeChannelShader[0] == eST_Sky && n.m_eMasterShader != eST_Sky;
     },
     true},
    {"channel invert", [](CSuperLightProperties& p) { p.GetChannelInvertBox(3)->click(); },
     [](const CLNSuperLight& n) {
         // Box 3 was clicked, so channel 2 next to it has to stay off.
         return n.m_abChannelInverseBlend[3] && !n.m_abChannelInverseBlend[2];
     },
     true},
    {"channel preserve alpha",
     [](CSuperLightProperties& p) { p.GetChannelPreserveAlphaBox(0)->click(); },
     [](const CLNSuperLight& n) { return n.m_abChannelPreserveAlphaBlend[0]; }, true},
    {"name", [](CSuperLightProperties& p) { Rename(p.GetNameEdit(), "Rim"); },
     [](const CLNSuperLight& n) { return std::wstring(n.GetName()) == L"Rim"; }, true},
};
} // namespace

using LightPropertiesEditTest = NodeGuiHandlerFixture;

// Runs the whole table. A row passes when the node holds the new value, one undo step was made and
// the panel announced the change once with the expected flag.
TEST_F(LightPropertiesEditTest, EachEditWritesTheNodeInOneUndoStep)
{
    for (const SEditCase& c : kEdits) {
        SCOPED_TRACE(c.name);
        // A new spy for each row starts again at zero; a shared one would add up the signals of
        // earlier rows.
        QSignalSpy spy(&Panel(), &CSuperLightProperties::itemSuperLightPropertyChanged);
        Reset();
        c.edit(Panel());
        EXPECT_TRUE(c.written(*m_pNode));
        ExpectOneStep();
        // Has to be an ASSERT, because the next line takes the first element of the spy, which
        // must not be done on an empty list.
        ASSERT_EQ(spy.count(), 1);
        // The outer front() is the first emission, the inner one its first argument.
        EXPECT_EQ(spy.front().front().toBool(), c.forceThumbnails);
    }
}

// Falloff and camera visibility must each tell the host, with the light's id, and each close a
// step of their own. There is no Reset() between the two edits, so both totals are 2.
TEST_F(LightPropertiesEditTest, AreaLightSettingsReachTheHost)
{
    Reset();
    Panel().GetFalloffCombo()->m_pMenu->actions().front()->trigger();
    Panel().GetCameraVisibilityBox()->click();
    EXPECT_EQ(m_Fake.Count("CheckForAreaLightNotifyLightPropertyChanged(" + Id() + ")"), 2);
    EXPECT_EQ(m_Fake.m_nUndoStepsClosed, 2);
}

// Switching the area light on replaces the blend settings with Over, not inverted, alpha not
// preserved. Switching it off gives nothing back and changes no blend value.
TEST_F(LightPropertiesEditTest, AreaLightOnForcesItsBlendAndOffLeavesIt)
{
    // All three start different from what the switch forces; with Over and false here the checks
    // below would pass even if nothing were written.
    m_pNode->m_eMasterBlend = eBMT_Multiply;
    m_pNode->m_bMasterInverseBlend = true;
    m_pNode->m_bMasterPreserveAlphaBlend = true;
    // The node was changed behind the panel's back, so the controls have to be brought level with
    // it before the click.
    m_pHandler->UpdateProperties();
    Reset();
    Panel().GetAreaLightBox()->click();
    EXPECT_TRUE(m_pNode->m_RenderableNodeData.m_bRenderToCard);
    EXPECT_EQ(m_pNode->m_eMasterBlend, eBMT_Over);
    EXPECT_FALSE(m_pNode->m_bMasterInverseBlend);
    EXPECT_FALSE(m_pNode->m_bMasterPreserveAlphaBlend);
    ExpectOneStep();
    // The order matters: creation is notified and support is checked between opening and
    // finalising the undo state, so both fall inside the step.
    EXPECT_EQ(m_Fake.CallsOf({"InitialiseNewStateToUndoCurrentNode", "NotifyAreaLightCreated",
                              "CheckAreaLightSupport", "FinaliseNewStateToUndoCurrentNode"}),
              (std::vector<std::string>{"InitialiseNewStateToUndoCurrentNode(0)",
                                        "NotifyAreaLightCreated(" + Id() + ",0)",
                                        "CheckAreaLightSupport()",
                                        "FinaliseNewStateToUndoCurrentNode(0)"}));
    // The panel now shows the area-light rows and hides the blend rows.
    EXPECT_TRUE(Panel().GetFalloffCombo()->isVisibleTo(&Panel()));
    // The blend is fixed while the area light is on, so its combo gives way to the area-light
    // rows.
    EXPECT_FALSE(Panel().GetBlendCombo()->isVisibleTo(&Panel()));

    // Add is neither the forced Over nor the earlier Multiply, so both a second forcing and a
    // restore of the old value would be noticed.
    m_pNode->m_eMasterBlend = eBMT_Add;
    Reset();
    Panel().GetAreaLightBox()->click();
    EXPECT_FALSE(m_pNode->m_RenderableNodeData.m_bRenderToCard);
    EXPECT_EQ(m_pNode->m_eMasterBlend, eBMT_Add);
    ExpectOneStep();
    // Both names are asked for, which also proves that no creation is notified on the way out.
    EXPECT_EQ(m_Fake.CallsOf({"NotifyAreaLightDeleted", "NotifyAreaLightCreated"}),
              (std::vector<std::string>{"NotifyAreaLightDeleted(" + Id() + ")"}));
}

// A name of exactly the maximum length is taken silently. A longer one is cut after a message, and
// markup typed into the name appears in that message as text.
TEST_F(LightPropertiesEditTest, NamesAreLimitedAndTheErrorTextIsEscaped)
{
    // 31 characters, as the message below spells out.
    const QString exact(CSuperLightProperties::sm_nMaxNameLength, QChar('n'));
    Reset();
    Rename(Panel().GetNameEdit(), exact);
    EXPECT_EQ(QString::fromWCharArray(m_pNode->GetName()), exact);
    ExpectOneStep();

    std::string message;
    ModalAnswer answer([&](QWidget* modal) {
        // Any other kind of dialog leaves the message empty, which the comparison below then
        // reports.
        if (auto* box = qobject_cast<CErrorDialog*>(modal))
            message = box->m_strMessage;
        // Closed whatever it is, since a modal dialog left open would keep Rename() from
        // returning.
        modal->close();
    });
    // 3 + 31 = 34 characters. The cut to 31 keeps "<b>" and 28 of the n.
    const QString tooLong = "<b>" + exact;
    Reset();
    Rename(Panel().GetNameEdit(), tooLong);
    EXPECT_EQ(answer.Answered(), 1);
    // The length is that of the typed text, 34, although the escaped form in the message is
    // longer. Escaping is for display only and must not reach the count or the stored name.
    EXPECT_EQ(message, "Node names must be limited to 31 characters.\nName entered \n[&lt;b&gt;" +
                           exact.toStdString() +
                           "]\nhas length [34]\nName will be truncated to [&lt;b&gt;" +
                           exact.left(28).toStdString() + "]. \n");
    // The node and the field take what the message announced, in one step.
    EXPECT_EQ(QString::fromWCharArray(m_pNode->GetName()), "<b>" + exact.left(28));
    // The field must follow the node, or it would go on showing a name the light does not have.
    EXPECT_EQ(Panel().GetNameEdit()->text(), "<b>" + exact.left(28));
    ExpectOneStep();
}

// A name containing "</nodename>" is refused as a whole instead of being cut or escaped. The node
// and the field go back to the previous name and no step is closed.
TEST_F(LightPropertiesEditTest, ANameAProjectCannotStoreIsRefused)
{
    // Gives the light a known name to fall back to.
    Rename(Panel().GetNameEdit(), "Sky");
    std::string message;
    ModalAnswer answer([&](QWidget* modal) {
        if (auto* box = qobject_cast<CErrorDialog*>(modal))
            message = box->m_strMessage;
        modal->close();
    });
    Reset();
    Rename(Panel().GetNameEdit(), "Sky</node>x</nodename>y");
    EXPECT_EQ(answer.Answered(), 1);
    // The closing tag and the typed name are both escaped in the message; the quotes around the
    // tag are as well.
    EXPECT_EQ(message, "Node names cannot contain &quot;&lt;/nodename&gt;&quot;: a saved project "
                       "could not read the name back.\nName entered \n[Sky&lt;/node&gt;x&lt;"
                       "/nodename&gt;y]\n");
    EXPECT_EQ(QString::fromWCharArray(m_pNode->GetName()), "Sky");
    EXPECT_EQ(Panel().GetNameEdit()->text(), "Sky");
    // Nothing changed, so there must be nothing to undo.
    EXPECT_EQ(m_Fake.m_nUndoStepsClosed, 0);

    // Other tags are names like any other.
    Reset();
    // Holds "</node>" but not "</nodename>", so it is accepted. The answer count staying at 1
    // shows that no second dialog came up.
    Rename(Panel().GetNameEdit(), "Sky</node>x");
    EXPECT_EQ(answer.Answered(), 1);
    EXPECT_EQ(QString::fromWCharArray(m_pNode->GetName()), "Sky</node>x");
    ExpectOneStep();
}

// The limit counts characters, also those outside the basic plane, and cuts only whole ones.
TEST_F(LightPropertiesEditTest, NamesOutsideAsciiAreCutAtWholeCharacters)
{
    const QString light = QString::fromUtf8("\xE5\x85\x89");        // one UTF-16 unit
    const QString bulb = QString::fromUtf8("\xF0\x9F\x92\xA1");    // two UTF-16 units
    // The last row is the critical one: 30 letters and two bulbs are 32 characters but 34 UTF-16
    // units. Keeping 31 characters keeps 32 units, while a cut at 31 units would leave half a
    // surrogate pair. The "31 astral" row has 62 units and must pass uncut.
    const struct
    {
        const char* name;
        QString typed;
        QString stored;
        // Whether the length message is expected, which is the case just for the rows that get
        // cut.
        bool message;
    } cases[] = {
        {"31 CJK", light.repeated(31), light.repeated(31), false},
        {"32 CJK", light.repeated(32), light.repeated(31), true},
        {"31 astral", bulb.repeated(31), bulb.repeated(31), false},
        {"astral at the cut", QString(30, QChar('a')) + bulb + bulb,
         QString(30, QChar('a')) + bulb, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The message text is covered by another test; here the dialog only has to be closed and
        // counted.
        ModalAnswer answer([](QWidget* modal) { modal->close(); });
        Reset();
        Rename(Panel().GetNameEdit(), c.typed);
        EXPECT_EQ(answer.Answered(), c.message ? 1 : 0);
        EXPECT_EQ(QString::fromWCharArray(m_pNode->GetName()), c.stored);
        // Also holds for "32 CJK", whose cut name equals the one the row before it stored.
        ExpectOneStep();
    }
}

// Covers slots called directly, which have no sender, and controls used while no light is current.
TEST_F(LightPropertiesEditTest, SlotsWithoutTheirSenderOrNodeChangeNothing)
{
    LogCapture log;
    Reset();
    QSignalSpy spy(&Panel(), &CSuperLightProperties::itemSuperLightPropertyChanged);
    // A plain call leaves sender() null, so the slot cannot tell which combo changed; it logs the
    // index and stops.
    Panel().slotMasterCookieChanged(2);
    EXPECT_NE(
        log.Text().find("Sender is not a combo box in slotMasterCookieChanged. Index param [2]"),
        std::string::npos);
    EXPECT_EQ(spy.count(), 0);
    // The greatest depth is checked and not the closed steps, because it also reveals a step that
    // was opened and left open.
    EXPECT_EQ(m_Fake.m_nMaxUndoDepth, 0);
    // A box that is not the area-light box only announces.
    Panel().slotMasterRenderToCard(true);
    // The announcement went out, but the node's flag and the undo depth stay as they were.
    EXPECT_FALSE(m_pNode->m_RenderableNodeData.m_bRenderToCard);
    EXPECT_EQ(spy.count(), 1);
    EXPECT_EQ(m_Fake.m_nMaxUndoDepth, 0);

    // From here no light is current, so the clicks and the direct call must neither announce nor
    // open a step; the count stays at the 1 from above.
    m_Core.m_Core.SetCurrentLightNode(nullptr);
    Panel().GetInvertBox()->click();
    Panel().GetActiveBox(0)->click();
    Panel().slotMasterRenderToCard(true);
    EXPECT_EQ(spy.count(), 1);
    EXPECT_EQ(m_Fake.m_nMaxUndoDepth, 0);
}

// Brightness past the track's end is shown as it is; an opacity past its row's end is shown
// clamped and still kept by the node while other rows are edited.
TEST_F(LightPropertiesEditTest, ValuesShownByTheProgramDoNotChangeTheNode)
{
    // The brightness of 50 is shown as 50, while the opacity of 3 is shown as 1. Writing the shown
    // opacity back would lose the 3.
    m_pNode->m_RenderableNodeData.m_fValueMultiplier = 50.0f;
    m_pNode->m_RenderableNodeData.m_fAlphaMultiplier = 3.0f;
    m_pHandler->UpdateProperties();
    EXPECT_FLOAT_EQ(Panel().GetMasterVisibilitySliders()->GetMasterValue(), 50.0f);
    EXPECT_FLOAT_EQ(Panel().GetMasterVisibilitySliders()->GetMasterAlpha(), 1.0f);
    // A release reported without any slider having moved.
    m_pHandler->SliderPropertyChanged(PCO_SLIDER_RELEASE, true);
    EXPECT_EQ(m_pNode->m_RenderableNodeData.m_fValueMultiplier, 50.0f);
    EXPECT_EQ(m_pNode->m_RenderableNodeData.m_fAlphaMultiplier, 3.0f);
    // Now one row really changes. Its 40 is written, and the opacity row beside it must still not
    // push its clamped 1 into the node.
    Panel().GetMasterVisibilitySliders()->SetMasterValue(40.0f);
    m_pHandler->SliderPropertyChanged(PCO_SLIDER_RELEASE, true);
    EXPECT_FLOAT_EQ(m_pNode->m_RenderableNodeData.m_fValueMultiplier, 40.0f);
    EXPECT_EQ(m_pNode->m_RenderableNodeData.m_fAlphaMultiplier, 3.0f);
}

// The same for the content rows of the master and of an override channel.
TEST_F(LightPropertiesEditTest, ContentValuesShownByTheProgramDoNotChangeTheNode)
{
    // The numbers have many digits and are compared exactly, so a value that went through a
    // rounded display and back would be caught.
    m_pNode->m_eMasterShader = eST_Bulb;
    m_pNode->m_MasterSynthData.m_fPeakLuminosity = 123456789.0f;
    m_pNode->m_MasterSynthData.m_fBulbOffset = 0.1234567f;
    m_pNode->m_abOverride[1] = true;
    m_pNode->m_aeChannelShader[1] = eST_Gradient;
    // A reference into the node's own array, so the checks at the end read the live record and not
    // a copy.
    CGradientLightData& gradient = m_pNode->m_aGradientData[1];
    gradient.m_fRotation = 0.3f;
    gradient.m_vGrad = Imath::V2f(0.25f, 0.75f);
    gradient.m_vCenterPoint = Imath::V2f(0.1234567f, -0.7654321f);
    m_pHandler->UpdateProperties();
    m_pHandler->SliderPropertyChanged(PCO_SLIDER_RELEASE, true);
    EXPECT_EQ(m_pNode->m_MasterSynthData.m_fPeakLuminosity, 123456789.0f);
    EXPECT_EQ(m_pNode->m_MasterSynthData.m_fBulbOffset, 0.1234567f);
    EXPECT_EQ(gradient.m_fRotation, 0.3f);
    EXPECT_EQ(gradient.m_vGrad, Imath::V2f(0.25f, 0.75f));
    EXPECT_EQ(gradient.m_vCenterPoint, Imath::V2f(0.1234567f, -0.7654321f));
}

// A drag that comes back to where it started leaves the node where it started.
TEST_F(LightPropertiesEditTest, ADragBackToItsStartRestoresTheStartValue)
{
    // The values the panel shows first, 1 and 40, are the ones the drag returns to.
    m_pNode->m_RenderableNodeData.m_fValueMultiplier = 1.0f;
    m_pNode->m_MasterSynthData.m_fOpacity = 40.0f;
    m_pHandler->UpdateProperties();
    CSLMasterVisibilitySliders& master = *Panel().GetMasterVisibilitySliders();
    CSliderSet& opacity = *Panel().GetBulbPanel(0)->GetBulbSliders()->GetOpacitySet();
    master.SetMasterValue(1.5f);
    opacity.Initialise(0, 60.0f);
    // The first report moves the node away from its start, to 1.5 and 60.
    m_pHandler->SliderPropertyChanged(PCO_SLIDER_DRAG, true);
    EXPECT_FLOAT_EQ(m_pNode->m_RenderableNodeData.m_fValueMultiplier, 1.5f);
    EXPECT_FLOAT_EQ(m_pNode->m_MasterSynthData.m_fOpacity, 60.0f);
    // Back at the shown values. If a row were skipped merely because it equals what
    // UpdateProperties() last displayed, the node would be stuck at 1.5 and 60.
    master.SetMasterValue(1.0f);
    opacity.Initialise(0, 40.0f);
    m_pHandler->SliderPropertyChanged(PCO_SLIDER_DRAG, true);
    EXPECT_FLOAT_EQ(m_pNode->m_RenderableNodeData.m_fValueMultiplier, 1.0f);
    EXPECT_FLOAT_EQ(m_pNode->m_MasterSynthData.m_fOpacity, 40.0f);
}
