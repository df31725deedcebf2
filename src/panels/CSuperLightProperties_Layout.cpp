// The light properties panel: which rows and sections show, and showing a node.
#include "panels/CSuperLightProperties.h"

#include "kit/CCollapsibleDivider.h"
#include "kit/CEditBox.h"
#include "kit/CZarimComboBox.h"
#include "kit/CZarimLineSpacer.h"
#include "kit/CZarimNamedGuiItem.h"
#include "kit/ZarimComboBoxTemplates.h"
#include "panels/CSLMasterVisibilitySliders.h"
#include "scene/lightnode/CLNSuperLight.h"

#include <QCheckBox>

namespace
{
// These bits are tested against the node's m_nPropertyView, and they do not share one sense. The
// hide bits remove something when set, while the alpha section and its image and gradient offers
// appear when set. A view of 0 therefore hides nothing through the first kind but leaves the alpha
// section out.
const uint32_t kHideCookie = 0x1;
const uint32_t kHideProjection = 0x2;
const uint32_t kHideShader = 0x4;
const uint32_t kHideOverrides = 0x8;
const uint32_t kHideBlendMode = 0x200;
const uint32_t kShowAlphaSection = 0x1000;
const uint32_t kAlphaOffersImage = 0x2000;
const uint32_t kAlphaOffersGradient = 0x4000;
const uint32_t kHideAlphaMapping = 0x8000;
const uint32_t kHideAlphaBlendMode = 0x10000;
// One bit per shader type, in the form 1u << eST_Image; 0x1F sets the lowest five.
const unsigned int kAllShaders = 0x1F;
const int kAlpha = 3;
} // namespace

bool PVO_HideCookie(uint32_t view)
{
    return (view & kHideCookie) != 0;
}

bool PVO_HideProjection(uint32_t view)
{
    return (view & kHideProjection) != 0;
}

bool PVO_HideShader(uint32_t view)
{
    return (view & kHideShader) != 0;
}

bool PVO_HideBlendMode(uint32_t view)
{
    return (view & kHideBlendMode) != 0;
}

bool PVO_HideOverrides(uint32_t view)
{
    return (view & kHideOverrides) != 0;
}

void CSuperLightProperties::ShowRow(const std::unique_ptr<CZarimNamedGuiItem>& row, bool show)
{
    if (!row)
        return;
    // A missing label or control counts as shown. If the label shows and the control does not,
    // either request still acts: show because one part is hidden, hide because one part is shown.
    const bool labelShown = row->m_pLabel == nullptr || !row->m_pLabel->isHidden();
    const bool controlShown = row->m_pControl == nullptr || !row->m_pControl->isHidden();
    if (show && !(labelShown && controlShown))
        row->show();
    else if (!show && (labelShown || controlShown))
        row->hide();
}

void CSuperLightProperties::ShowWidget(QWidget* widget, bool show)
{
    // isHidden reports the widget's own setting even while its parent is hidden, which isVisible
    // would not. Equal values mean a change is due: a hidden widget gives true, which matches show
    // when it should appear.
    if (widget != nullptr && widget->isHidden() == show)
        widget->setVisible(show);
}

void CSuperLightProperties::HideAll()
{
    for (eRow row : {ROW_COOKIE, ROW_MAPPING, ROW_CONTENT, ROW_BLEND, ROW_INVERT,
                     ROW_PRESERVE_ALPHA, ROW_AREA_LIGHT})
        ShowRow(m_apRow[row], false);
    for (int c = 0; c < sm_nChannelCount; ++c) {
        ShowWidget(m_apOverrideSection[c], false);
        for (eChannelRow row : {CROW_MAPPING, CROW_BLEND, CROW_INVERT, CROW_PRESERVE_ALPHA})
            ShowRow(m_apChannelRow[c][row], false);
        ShowWidget(m_apContainer[c], false);
        // Content index 0 belongs to the master, so channel c uses c + 1.
        HideContent(c + 1);
    }
    HideTransforms();
    HideContent(0);
}

// Decides what shows but leaves the values to UpdateProperties. The result is false when there is
// no current node.
bool CSuperLightProperties::RecalcualteLayout()
{
    const CLNSuperLight* node = GetCurrentSuperLightNode();
    if (node == nullptr) {
        HideAll();
        return false;
    }
    HidePropertiesBaseOnViewOptions(*node);
    ShowTransforms(*node);
    ShowContent(0, node->m_eMasterShader);
    ShowOverrides(node);
    return true;
}

void CSuperLightProperties::RefillAlphaContent(unsigned int mask)
{
    DynamicallyLimitShaderItems(*m_apContentCombo[kAlpha], mask);
}

void CSuperLightProperties::HidePropertiesBaseOnViewOptions(const CLNSuperLight& node)
{
    const uint32_t view = node.m_nPropertyView;
    const bool areaLight = node.m_RenderableNodeData.m_bRenderToCard;
    ShowRow(m_apRow[ROW_COOKIE], !PVO_HideCookie(view));
    ShowRow(m_apRow[ROW_CONTENT], !PVO_HideShader(view));
    // An area light gives up the mapping and blend rows and gains the falloff and camera
    // visibility rows.
    ShowRow(m_apRow[ROW_MAPPING], !areaLight && !PVO_HideProjection(view));
    const bool is3D = node.m_eMasterProjection == ePT_3D;
    ShowRow(m_apRow[ROW_AREA_LIGHT], is3D);
    ShowWidget(m_pLineSpacer, is3D);
    const bool blendRows = !areaLight && !PVO_HideBlendMode(view);
    for (eRow row : {ROW_BLEND, ROW_INVERT, ROW_PRESERVE_ALPHA})
        ShowRow(m_apRow[row], blendRows);
    ShowRow(m_apRow[ROW_FALLOFF], areaLight);
    ShowRow(m_apRow[ROW_CAMERA_VISIBILITY], areaLight);

    const bool overrides = !PVO_HideOverrides(view);
    for (int c = 0; c < kAlpha; ++c)
        ShowWidget(m_apOverrideSection[c], overrides);

    auto& alphaRows = m_apChannelRow[kAlpha];
    // Without the section bit, the alpha combo gets the full set of shaders back, which lifts a
    // limit set for an earlier node.
    if ((view & kShowAlphaSection) == 0) {
        ShowWidget(m_apOverrideSection[kAlpha], false);
        RefillAlphaContent(kAllShaders);
        for (eChannelRow row : {CROW_BLEND, CROW_INVERT, CROW_PRESERVE_ALPHA, CROW_MAPPING})
            ShowRow(alphaRows[row], false);
        return;
    }
    ShowWidget(m_apOverrideSection[kAlpha], true);
    // The mask holds just the types on offer. A view of 0x3000 has the section bit and the image
    // bit, so it yields 1u << eST_Image and no gradient.
    RefillAlphaContent(((view & kAlphaOffersImage) ? 1u << eST_Image : 0u) |
                       ((view & kAlphaOffersGradient) ? 1u << eST_Gradient : 0u));
    for (eChannelRow row : {CROW_BLEND, CROW_INVERT, CROW_PRESERVE_ALPHA}) {
        // The hide bit wins. Otherwise the rows are shown when the other channels' overrides are
        // hidden, and keep their present state when those are shown.
        if ((view & kHideAlphaBlendMode) != 0)
            ShowRow(alphaRows[row], false);
        else if (!overrides)
            ShowRow(alphaRows[row], true);
    }
    ShowRow(alphaRows[CROW_MAPPING], (view & kHideAlphaMapping) == 0 && !overrides);
}

void CSuperLightProperties::ShowOverrides(const CLNSuperLight* node)
{
    for (int c = 0; c < sm_nChannelCount; ++c) {
        // This is true only with a node, so the pointer is not followed when null; a null node
        // just hides the containers.
        const bool on = node != nullptr && node->m_abOverride[c];
        ShowWidget(m_apContainer[c], on);
        if (on)
            ShowContent(c + 1, node->m_aeChannelShader[c]);
    }
}

void CSuperLightProperties::UpdateProperties()
{
    const CLNSuperLight* node = GetCurrentSuperLightNode();
    // A live edit whose final change never came ends when its node stops being current.
    if (node != m_pLiveStepNode)
        CloseLiveStep();
    // The live step has been dealt with before this return, so it also ends when the new node is
    // null or locked. A locked node gets its layout, but the panel is hidden and its controls are
    // not filled in.
    if (node == nullptr || node->m_bLocked) {
        RecalcualteLayout();
        hide();
        return;
    }
    // The layout comes first because it can refill the alpha content combo, whose index is set
    // further down.
    RecalcualteLayout();
    m_pNameEdit->SetDisplayString(QString::fromWCharArray(node->GetName()));

    const CRenderableNodeData& renderable = node->m_RenderableNodeData;
    m_pMasterSliders->SetMasterValue(renderable.m_fValueMultiplier);
    m_pMasterSliders->SetMasterAlpha(renderable.m_fAlphaMultiplier);
    // The remembered values are read back from the sliders, not copied from the node, so they
    // match what the sliders report.
    m_afShown[SHOWN_MASTER_VALUE] = m_pMasterSliders->GetMasterValue();
    m_afShown[SHOWN_MASTER_ALPHA] = m_pMasterSliders->GetMasterAlpha();

    // In this order, up to the first combo without the node's value.
    (void)(ZARIMSetComboBoxIndexFromValue(m_pCookieCombo, node->m_eMasterCookie) &&
           ZARIMSetComboBoxIndexFromValue(m_pBlendCombo, node->GetMasterBlend()) &&
           ZARIMSetComboBoxIndexFromValue(m_pContentCombo, node->m_eMasterShader) &&
           ZARIMSetComboBoxIndexFromValue(m_pMappingCombo, node->m_eMasterProjection));
    m_pInvertBox->setChecked(node->GetMasterInvertBlend());
    m_pPreserveAlphaBox->setChecked(node->m_bMasterPreserveAlphaBlend);
    m_pAreaLightBox->setChecked(renderable.m_bRenderToCard);
    ZARIMSetComboBoxIndexFromValue(m_pFalloffCombo, renderable.m_eAreaLightFalloff);
    m_pCameraVisibilityBox->setChecked(renderable.m_bAreaLightVisibleToCamera);
    for (int c = 0; c < sm_nChannelCount; ++c)
        m_apActiveBox[c]->setChecked(node->m_abOverride[c]);
    // Dereferenced without a test, so this must return the node that GetCurrentSuperLightNode gave
    // above.
    CLNSuperLight& light = *AccessCurrentSuperLightNode();
    UpdateTransforms(light);
    UpdateContent(0, light, node->m_eMasterShader);

    for (int c = 0; c < sm_nChannelCount; ++c) {
        // A channel that is not overridden has its container hidden, so its controls keep their
        // old contents.
        if (!node->m_abOverride[c])
            continue;
        (void)(ZARIMSetComboBoxIndexFromValue(m_apBlendCombo[c], node->m_aeChannelBlend[c]) &&
               ZARIMSetComboBoxIndexFromValue(m_apContentCombo[c], node->m_aeChannelShader[c]) &&
               ZARIMSetComboBoxIndexFromValue(m_apMappingCombo[c],
                                              node->m_anBlendChannelMapping[c]));
        m_apInvertBox[c]->setChecked(node->m_abChannelInverseBlend[c]);
        m_apPreserveAlphaBox[c]->setChecked(node->m_abChannelPreserveAlphaBlend[c]);
        UpdateContent(c + 1, light, node->m_aeChannelShader[c]);
    }
    light.UpdateLightShaderConnections();
    // The panel is shown last, once its controls have been given the node's values.
    show();
}
