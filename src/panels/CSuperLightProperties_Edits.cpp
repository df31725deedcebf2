// The light properties panel: the edits of the node's own rows, each one undo step.
#include "panels/CSuperLightProperties.h"

#include "core/Utf8Text.h"
#include "interfaces/IUndoContainer.h"
#include "kit/CEditBox.h"
#include "kit/CErrorDialog.h"
#include "kit/CZarimComboBox.h"
#include "kit/ZarimComboBoxTemplates.h"
#include "kit/ZarimText.h"
#include "panels/CSuperLightNodeGuiHandler.h"
#include "scene/lightnode/CLNSuperLight.h"
#include "scene/lightnode/ILightNotifier.h"

#include <QCheckBox>
#include <QDebug>

#include <string>

// Turns changes in the panel's own rows into single undo steps on the current node. A typical slot
// first works out what it needs from sender(), with ComboValue giving the value behind a combo
// index and SendingChannel the channel that owns the widget, then passes a lambda to Edit. Edit
// opens the undo state, runs the lambda, closes the state and signals, so a write must sit between
// those two undo calls. With no current node it does nothing. The lambdas capture locals by
// reference, so RunWholeEdit must run them before it returns.
void CSuperLightProperties::Edit(const std::function<void(CLNSuperLight&)>& write,
                                 bool forceThumbnailUpdate)
{
    CLNSuperLight* node = AccessCurrentSuperLightNode();
    if (node == nullptr)
        return;
    IUndoContainer& undo = m_rHandler.AccessUndoContainer();
    undo.RunWholeEdit([&] {
        undo.InitialiseNewStateToUndoCurrentNode(UT_NODE_CHANGE);
        write(*node);
        undo.FinaliseNewStateToUndoCurrentNode(UT_NODE_CHANGE);
        emit itemSuperLightPropertyChanged(forceThumbnailUpdate);
    });
}

bool CSuperLightProperties::ComboValue(const char* slot, int index, int& value)
{
    // The cast also gives null for a null sender, so a direct call ends here with a log line and
    // value untouched.
    if (qobject_cast<CZarimComboBox*>(sender()) == nullptr) {
        qDebug().noquote() << QString("Sender is not a combo box in %1. Index param [%2]")
                                  .arg(slot)
                                  .arg(index);
        return false;
    }
    return ZARIMGetComboBoxDataFromSlot(sender(), index, value);
}

// Finds the channel by pointer identity and gives -1 for a sender that is not in the list. Callers
// must test for -1 before using the result as an index.
template <typename W>
int CSuperLightProperties::SendingChannel(W* const (&widgets)[sm_nChannelCount]) const
{
    const QObject* from = sender();
    for (int c = 0; c < sm_nChannelCount; ++c) {
        // Without the null test, a null sender would match an empty entry in widgets.
        if (from != nullptr && from == widgets[c])
            return c;
    }
    return -1;
}

void CSuperLightProperties::slotMasterNameUpdated()
{
    CLNSuperLight* node = AccessCurrentSuperLightNode();
    if (node == nullptr)
        return;
    QString text = m_pNameEdit->text();
    const std::string utf8 = text.toStdString();
    // The count is taken on the UTF-8 text, as QString::length would count UTF-16 units, where
    // some characters take two. A name exactly at the limit passes uncut.
    const size_t length = Utf8CharacterCount(utf8);
    const size_t longest = sm_nMaxNameLength;
    if (length > longest) {
        const QString kept = QString::fromStdString(Utf8FirstCharacters(utf8, longest));
        // The whole message goes in escaped: the entered text is the user's.
        const std::string message =
            "Node names must be limited to " + std::to_string(sm_nMaxNameLength) +
            " characters.\nName entered \n[" + ZarimString(text) + "]\nhas length [" +
            std::to_string(length) + "]\nName will be truncated to [" + ZarimString(kept) +
            "]. \n";
        CErrorDialog::ShowError(this, ZarimEscaped(message), CErrorDialog::EDF_CENTRE);
        // The box ran an event loop: the name goes to the node it was typed for or nowhere.
        if (AccessCurrentSuperLightNode() != node)
            return;
        text = kept;
        m_pNameEdit->SetDisplayString(text);
    }
    // Tested after the cut, so the text judged here is the text that would be stored. A refused
    // name opens no undo step.
    if (!CLightNodeBase::IsStorableName(text.toStdWString())) {
        const std::string message = std::string(CLightNodeBase::sm_szUnstorableName) +
                                    "Name entered \n[" + ZarimString(text) + "]\n";
        CErrorDialog::ShowError(this, ZarimEscaped(message), CErrorDialog::EDF_CENTRE);
        // The node is dereferenced only after it has matched the current one, since it may have
        // gone while the dialog ran. The box then returns to the stored name.
        if (AccessCurrentSuperLightNode() == node)
            m_pNameEdit->SetDisplayString(QString::fromWCharArray(node->GetName()));
        return;
    }
    Edit([&](CLNSuperLight& light) { light.UpdateName(text.toStdWString()); });
}

void CSuperLightProperties::slotMasterCookieChanged(int nIndex)
{
    int value = 0;
    if (!ComboValue("slotMasterCookieChanged", nIndex, value))
        return;
    const auto cookie = static_cast<eCookieTypes>(value);
    // The cookie type and its properties change in one step, so the properties are set up for the
    // type the node now holds.
    Edit([&](CLNSuperLight& node) {
        node.m_eMasterCookie = cookie;
        node.AccessCookieProps().InitialiseAs(cookie);
    });
}

void CSuperLightProperties::slotMasterProjectionChanged(int nIndex)
{
    int value = 0;
    if (!ComboValue("slotMasterProjectionChanged", nIndex, value))
        return;
    const auto projection = static_cast<eProjectionTypes>(value);
    // The false is passed on in the signal and asks for no forced thumbnail update.
    Edit([&](CLNSuperLight& node) { node.SetMasterProjection(projection); }, false);
}

// Channels 0 to 3 come from the H, S, V and A slots. The state is read from the box, so those
// slots ignore their argument, and a partly checked box counts as off.
void CSuperLightProperties::OverrideChanged(int channel)
{
    Edit([&](CLNSuperLight& node) {
        node.m_abOverride[channel] = m_apActiveBox[channel]->checkState() == Qt::Checked;
    });
}

void CSuperLightProperties::slotOverrideMasterHChanged(bool)
{
    OverrideChanged(0);
}

void CSuperLightProperties::slotOverrideMasterSChanged(bool)
{
    OverrideChanged(1);
}

void CSuperLightProperties::slotOverrideMasterVChanged(bool)
{
    OverrideChanged(2);
}

void CSuperLightProperties::slotOverrideMasterAChanged(bool)
{
    OverrideChanged(3);
}

void CSuperLightProperties::slotShaderChange(int nIndex)
{
    int value = 0;
    if (!ComboValue("slotShaderChange", nIndex, value))
        return;
    const auto shader = static_cast<eShaderTypes>(value);
    // The sender may be the master combo or one channel's combo. A combo that is neither writes
    // nothing, though Edit still signals.
    const bool master = sender() == m_pContentCombo;
    const int channel = SendingChannel(m_apContentCombo);
    Edit([&](CLNSuperLight& node) {
        if (master)
            node.m_eMasterShader = shader;
        else if (channel >= 0)
            node.m_aeChannelShader[channel] = shader;
    });
}

void CSuperLightProperties::slotMasterBlendModeChanged(int nIndex)
{
    int value = 0;
    if (!ComboValue("slotMasterBlendModeChanged", nIndex, value))
        return;
    const auto blend = static_cast<eBlendModeTypes>(value);
    const bool mine = sender() == m_pBlendCombo;
    Edit([&](CLNSuperLight& node) {
        if (mine)
            node.m_eMasterBlend = blend;
    });
}

void CSuperLightProperties::slotMasterInverseBlendModeChanged(bool bState)
{
    const bool mine = sender() == m_pInvertBox;
    Edit([&](CLNSuperLight& node) {
        if (mine)
            node.m_bMasterInverseBlend = bState;
    });
}

void CSuperLightProperties::slotMasterPreserveAlphaBlendChanged(bool bState)
{
    const bool mine = sender() == m_pPreserveAlphaBox;
    Edit([&](CLNSuperLight& node) {
        if (mine)
            node.m_bMasterPreserveAlphaBlend = bState;
    });
}

void CSuperLightProperties::slotMasterRenderToCard(bool bState)
{
    // For a sender other than the area light box, this slot changes no data and just signals an
    // update if there is a current node.
    if (sender() != m_pAreaLightBox) {
        if (GetCurrentSuperLightNode() != nullptr)
            emit itemSuperLightPropertyChanged(true);
        return;
    }
    Edit([&](CLNSuperLight& node) {
        CRenderableNodeData& renderable = node.m_RenderableNodeData;
        if (bState) {
            // Area lights start with Over blending and both blend flags off, and the layout hides
            // the master blend rows for as long as the card flag is set.
            node.m_eMasterBlend = eBMT_Over;
            node.m_bMasterPreserveAlphaBlend = false;
            node.m_bMasterInverseBlend = false;
            renderable.m_bRenderToCard = true;
            node.RecalcualteMatricies();
            // The notifier is told once the flag and the matrices already describe the area light.
            m_rLightNotifier.NotifyAreaLightCreated(node, static_cast<eZARIMLightType>(0), false);
            m_rLightNotifier.CheckAreaLightSupport();
        } else {
            // Creation in reverse: the notifier hears of the deletion while the node still has its
            // area light flag and matrices.
            m_rLightNotifier.NotifyAreaLightDeleted(node);
            renderable.m_bRenderToCard = false;
            node.RecalcualteMatricies();
        }
    });
}

void CSuperLightProperties::slotMasterAreaLightVisibleToCamera(bool bState)
{
    const bool mine = sender() == m_pCameraVisibilityBox;
    Edit([&](CLNSuperLight& node) {
        if (!mine)
            return;
        node.m_RenderableNodeData.m_bAreaLightVisibleToCamera = bState;
        // Sent after the write, so the notifier finds the new value on the node.
        m_rLightNotifier.CheckForAreaLightNotifyLightPropertyChanged(node);
    });
}

void CSuperLightProperties::slotMasterAreaLightFalloffChanged(int nIndex)
{
    int value = 0;
    if (!ComboValue("slotMasterAreaLightFalloffChanged", nIndex, value))
        return;
    const auto falloff = static_cast<uint32_t>(value);
    const bool mine = sender() == m_pFalloffCombo;
    Edit([&](CLNSuperLight& node) {
        if (!mine)
            return;
        node.m_RenderableNodeData.m_eAreaLightFalloff = falloff;
        m_rLightNotifier.CheckForAreaLightNotifyLightPropertyChanged(node);
    });
}

void CSuperLightProperties::slotOverrideBlendModeChanged(int nIndex)
{
    int value = 0;
    if (!ComboValue("slotOverrideBlendModeChanged", nIndex, value))
        return;
    const auto blend = static_cast<eBlendModeTypes>(value);
    // A result of -1 means that the sender is no channel blend combo, and the test in the lambda
    // keeps it from indexing the array.
    const int channel = SendingChannel(m_apBlendCombo);
    Edit([&](CLNSuperLight& node) {
        if (channel >= 0)
            node.m_aeChannelBlend[channel] = blend;
    });
}

void CSuperLightProperties::slotOverrideInvertBlendMode(bool bState)
{
    // The new state comes from the signal's argument here, unlike OverrideChanged, which asks the
    // box.
    const int channel = SendingChannel(m_apInvertBox);
    Edit([&](CLNSuperLight& node) {
        if (channel >= 0)
            node.m_abChannelInverseBlend[channel] = bState;
    });
}

void CSuperLightProperties::slotOverridePreserveAlphaBlend(bool bState)
{
    const int channel = SendingChannel(m_apPreserveAlphaBox);
    Edit([&](CLNSuperLight& node) {
        if (channel >= 0)
            node.m_abChannelPreserveAlphaBlend[channel] = bState;
    });
}

void CSuperLightProperties::slotOverrideBlendModeChannelChanged(int nIndex)
{
    // The combo's value is stored as it stands, as a plain int without a cast to an enum.
    int mapping = 0;
    if (!ComboValue("slotOverrideBlendModeChannelChanged", nIndex, mapping))
        return;
    const int channel = SendingChannel(m_apMappingCombo);
    Edit([&](CLNSuperLight& node) {
        if (channel >= 0)
            node.m_anBlendChannelMapping[channel] = mapping;
    });
}
