/*
 * Checks which rows and sections the light properties panel shows for a given node, and that its
 * controls display the node's values without reporting edits. The tests set members of the node
 * directly, call UpdateProperties() and then ask the widgets. The rows depend on the node's view
 * bits, its projection, the area-light flag and the override flags, which a table and a loop over
 * the flag combinations go through. The last test needs no panel and tries the combo filling
 * functions and the view-bit predicates alone.
 */
#include "NodeGuiHandlerFixture.h"

#include "kit/CCollapsibleDivider.h"
#include "kit/CEditBox.h"
#include "kit/CZarimComboBox.h"

#include <QCheckBox>

#include <string>
#include <vector>

namespace
{
// The rows and sections the table checks, in this order.
const char* const kNames[] = {"Cookie",      "Mapping",     "Content Type", "Blend Mode",
                              "Invert",      "Preserve Alpha", "Area Light", "Falloff",
                              "Cam Visibility", "Hue",     "Saturation",   "Value",
                              "Alpha",       "Alpha Blend", "Alpha Mapping"};
// Taken from the array, so a new name raises the count; Widgets() and the strings in the table
// then have to grow with it.
const int kRowCount = sizeof(kNames) / sizeof(kNames[0]);

// One node state with the picture expected of it. With view 0x200 and no area light,
// "111000100111000" means that cookie, mapping and content stay, blend, invert and preserve alpha
// go, the area-light box and the first three override sections stay, and the alpha rows are
// hidden.
struct SLayoutCase
{
    const char* name;
    // Written to m_nPropertyView. Most bits hide something; 0x1000 instead brings up the alpha
    // section.
    uint32_t view;
    eProjectionTypes projection;
    // Written to m_bRenderToCard. When set, the blend rows give way to falloff and camera
    // visibility, and the mapping row goes too.
    bool areaLight;
    // One character per row of kNames: 1 shown, 0 hidden.
    const char* shown;
    // Items of the alpha channel's content type; -1 when not checked.
    int alphaContentItems;
};

// Every case has the alpha override on, so the alpha channel's rows can show.
const SLayoutCase kCases[] = {
    {"plain 3D light", 0x0, ePT_3D, false, "111111100111000", 5},
    {"built-in presets", 0xC0F, ePT_3D, false, "000111100000000", 5},
    {"sun-shade preset", 0xE0B, ePT_3D, false, "001000100000000", 5},
    {"uber preset", 0x1F008, ePT_3D, false, "111111100000100", 2},
    {"alpha only, blend and mapping rows", 0x1008, ePT_3D, false, "111111100000111", 0},
    {"alpha with the other overrides", 0x1000, ePT_3D, false, "111111100111110", 0},
    {"alpha offers image", 0x3008, ePT_3D, false, "111111100000111", 1},
    {"area light overrides view bits", 0x0, ePT_3D, true, "101000111111000", 5},
    {"area light, blend rows hidden anyway", 0x200, ePT_3D, true, "101000111111000", 5},
    {"planar has no area light row", 0x0, ePT_Planar, false, "111111000111000", 5},
    {"spherical has no area light row", 0x0, ePT_Spherical, false, "111111000111000", 5},
    {"blend rows hidden by the view", 0x200, ePT_3D, false, "111000100111000", 5},
};
} // namespace

// Adds a way to read the panel's rows as a string in the form the table uses.
class LightPropertiesLayoutTest : public NodeGuiHandlerFixture
{
protected:
    // The order has to be that of kNames, since names, widgets and table characters are matched by
    // position alone.
    std::vector<QWidget*> Widgets() const
    {
        CSuperLightProperties& p = Panel();
        return {p.GetCookieCombo(),           p.GetMappingCombo(),
                p.GetContentCombo(),          p.GetBlendCombo(),
                p.GetInvertBox(),             p.GetPreserveAlphaBox(),
                p.GetAreaLightBox(),          p.GetFalloffCombo(),
                p.GetCameraVisibilityBox(),   p.GetOverrideSection(0),
                p.GetOverrideSection(1),      p.GetOverrideSection(2),
                p.GetOverrideSection(3),      p.GetChannelBlendCombo(3),
                p.GetChannelMappingCombo(3)};
    }

    // isVisibleTo() asks whether a widget would be seen if the panel were shown, so the answer
    // does not depend on a window being on screen.
    std::string Shown() const
    {
        std::string shown;
        for (QWidget* widget : Widgets())
            shown += widget->isVisibleTo(&Panel()) ? '1' : '0';
        return shown;
    }
};

// One node runs through all cases, so each case sets every member the table varies, and a refresh
// must also bring back rows that the case before it had hidden.
TEST_F(LightPropertiesLayoutTest, ViewBitsProjectionAndAreaLightDecideTheRows)
{
    // Stops before the loop, which indexes the string with kRowCount, if the widget list and the
    // names have drifted apart.
    ASSERT_EQ(Widgets().size(), static_cast<size_t>(kRowCount));
    for (const SLayoutCase& c : kCases) {
        SCOPED_TRACE(c.name);
        m_pNode->m_nPropertyView = c.view;
        m_pNode->SetMasterProjection(c.projection);
        m_pNode->m_RenderableNodeData.m_bRenderToCard = c.areaLight;
        // Without the override the alpha blend and mapping rows would be hidden whatever the view
        // bits say.
        m_pNode->m_abOverride[3] = true;
        m_pHandler->UpdateProperties();
        EXPECT_TRUE(Panel().isVisibleTo(Panel().parentWidget()));
        const std::string shown = Shown();
        for (int i = 0; i < kRowCount; ++i)
            EXPECT_EQ(shown[i], c.shown[i]) << kNames[i];
        // The view also limits which content types alpha offers: 0x3008 leaves one, 0x1F008 two,
        // 0x1000 none.
        EXPECT_EQ(Panel().GetChannelContentCombo(3)->count(), c.alphaContentItems);
    }
}

// Goes through all 16 combinations of the four flags, so a container that follows the wrong
// channel is found.
TEST_F(LightPropertiesLayoutTest, OverrideContainersFollowTheOverrideFlags)
{
    // With this view all four override sections are shown, so a container's visibility depends on
    // its own flag alone.
    m_pNode->m_nPropertyView = 0x1000;
    for (int on = 0; on < 16; ++on) {
        // Bit c stands for channel c: on = 5 switches channels 0 and 2 on, 1 and 3 off.
        for (int c = 0; c < 4; ++c)
            m_pNode->m_abOverride[c] = (on & (1 << c)) != 0;
        m_pHandler->UpdateProperties();
        for (int c = 0; c < 4; ++c) {
            EXPECT_EQ(Panel().GetChannelContainer(c)->isVisibleTo(&Panel()),
                      m_pNode->m_abOverride[c]);
            EXPECT_EQ(Panel().GetActiveBox(c)->isChecked(), m_pNode->m_abOverride[c]);
        }
    }
}

// The panel disappears for a locked light and when no light is current, and comes back on
// unlocking.
TEST_F(LightPropertiesLayoutTest, ALockedNodeOrNoSuperLightHidesThePanel)
{
    EXPECT_FALSE(Panel().isHidden());
    m_pNode->m_bLocked = true;
    m_pHandler->UpdateProperties();
    EXPECT_TRUE(Panel().isHidden());
    m_pNode->m_bLocked = false;
    m_pHandler->UpdateProperties();
    EXPECT_FALSE(Panel().isHidden());
    m_Core.m_Core.SetCurrentLightNode(nullptr);
    m_pHandler->UpdateProperties();
    EXPECT_TRUE(Panel().isHidden());
    // Without a light there is nothing to lay out; the call says so by returning false, and rows
    // and sections are hidden as well.
    EXPECT_FALSE(Panel().RecalcualteLayout());
    EXPECT_FALSE(Panel().GetCookieCombo()->isVisibleTo(&Panel()));
    EXPECT_FALSE(Panel().GetOverrideSection(0)->isVisibleTo(&Panel()));
    // Hiding and showing are no edits: the host hears nothing and no undo step is opened.
    EXPECT_TRUE(m_Fake.m_vecCalls.empty());
    EXPECT_EQ(m_Fake.m_nMaxUndoDepth, 0);
}

// Fills the node with values the controls should then show. Setting a control from the program
// must not come back as a user's edit, so no calls and no undo steps may result.
TEST_F(LightPropertiesLayoutTest, ControlsShowTheNodeWithoutReports)
{
    m_pNode->UpdateName(L"Key \u00e9 light");
    m_pNode->m_eMasterCookie = eCT_Hexagon;
    m_pNode->m_eMasterBlend = eBMT_Amplify;
    m_pNode->m_eMasterShader = eST_Sky;
    m_pNode->m_bMasterInverseBlend = true;
    // 0 is shown as "Constant", the counterpart of the edit that stores 0 for that item.
    m_pNode->m_RenderableNodeData.m_eAreaLightFalloff = 0;
    m_pNode->m_abOverride[1] = true;
    m_pNode->m_aeChannelBlend[1] = eBMT_Amplify;
    m_pNode->m_aeChannelShader[1] = eST_Flat;
    // 3 is shown as "Alpha".
    m_pNode->m_anBlendChannelMapping[1] = 3;
    m_pNode->m_abChannelPreserveAlphaBlend[1] = true;
    m_pNode->SetMasterProjection(ePT_Spherical);
    m_pHandler->UpdateProperties();
    CSuperLightProperties& p = Panel();
    EXPECT_EQ(p.GetNameEdit()->text(), QString::fromWCharArray(L"Key \u00e9 light"));
    EXPECT_EQ(p.GetCookieCombo()->m_strCurrentText, "Hexagon");
    EXPECT_EQ(p.GetBlendCombo()->m_strCurrentText, "Amplify");
    EXPECT_EQ(p.GetContentCombo()->m_strCurrentText, "Sky");
    EXPECT_EQ(p.GetMappingCombo()->m_strCurrentText, "Spherical");
    EXPECT_EQ(p.GetFalloffCombo()->m_strCurrentText, "Constant");
    EXPECT_TRUE(p.GetInvertBox()->isChecked());
    EXPECT_FALSE(p.GetPreserveAlphaBox()->isChecked());
    EXPECT_EQ(p.GetChannelBlendCombo(1)->m_strCurrentText, "Amplify");
    EXPECT_EQ(p.GetChannelContentCombo(1)->m_strCurrentText, "Flat");
    EXPECT_EQ(p.GetChannelMappingCombo(1)->m_strCurrentText, "Alpha");
    EXPECT_TRUE(p.GetChannelPreserveAlphaBox(1)->isChecked());
    EXPECT_TRUE(m_Fake.m_vecCalls.empty());
    EXPECT_EQ(m_Fake.m_nMaxUndoDepth, 0);

    // A cookie without an item stops the selection: the later combos keep what they showed.
    m_pNode->m_eMasterCookie = static_cast<eCookieTypes>(7);
    // Changed together with the cookie; the blend combo staying at "Amplify" proves that the
    // selection stopped before it.
    m_pNode->m_eMasterBlend = eBMT_Add;
    m_pHandler->UpdateProperties();
    EXPECT_EQ(p.GetCookieCombo()->m_strCurrentText, "Hexagon");
    EXPECT_EQ(p.GetBlendCombo()->m_strCurrentText, "Amplify");
}

// Works on a bare combo, without node or handler.
TEST(LightPropertiesCombos, ItemListsAndTheContentMask)
{
    CZarimComboBox combo(100);
    CSuperLightProperties::InsertOverrideBlendItems(combo);
    std::vector<int> values;
    for (int i = 0; i < combo.count(); ++i)
        values.push_back(combo.itemData(i).toInt());
    // The item data are the enum values and have a gap: the item at index 4 carries 7, so an index
    // cannot serve as the value.
    EXPECT_EQ(values, (std::vector<int>{0, 1, 2, 3, 7}));
    // Bit n of the mask admits content type n. Bits 4 and 1 leave two items, in ascending order,
    // in place of the blend items the combo held before.
    CSuperLightProperties::DynamicallyLimitShaderItems(combo, (1u << 4) | (1u << 1));
    ASSERT_EQ(combo.count(), 2);
    EXPECT_EQ(combo.itemData(0).toInt(), 1);
    EXPECT_EQ(combo.itemData(1).toInt(), 4);
    // An empty mask is valid and leaves an empty combo.
    CSuperLightProperties::DynamicallyLimitShaderItems(combo, 0);
    EXPECT_EQ(combo.count(), 0);
    CSuperLightProperties::InsertShaderItems(combo);
    EXPECT_EQ(combo.count(), 5);
    EXPECT_TRUE(PVO_HideCookie(0x1) && PVO_HideProjection(0x2) && PVO_HideShader(0x4) &&
                PVO_HideOverrides(0x8) && PVO_HideBlendMode(0x200));
    // Each number has all bits set except the one asked about, so a predicate looking at more than
    // its own bit would fail.
    EXPECT_FALSE(PVO_HideCookie(0xFFFFFFFE) || PVO_HideBlendMode(0xFFFFFDFF));
}
