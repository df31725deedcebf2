/*
 * Wraps a one-item sprite strip as a pause toggle and passes that item's event on as the widget's
 * own click signal. Startup has to run first, because it makes the strip and hands it the address
 * of the item kept here, where the paused state lives.
 */
#include "views/CPauseButton.h"

#include "kit/CMultiToggleButtonStrip.h"
#include "views/RenderViewResources.h"

CPauseButton::CPauseButton(QWidget* parent, const QPoint& position)
    : QWidget(parent)
{
    move(position);
}

bool CPauseButton::Startup(bool running)
{
    RegisterRenderViewResources();
    // A 20 x 20 item; its looks: selected (0, 20), hovered (0, 0), hovered and selected (0, 40).
    m_Item = CMultiToggleButtonStripItem{};
    m_Item.m_nWidth = 20;
    m_Item.m_nHeight = 20;
    m_Item.m_nOnY = 20;
    m_Item.m_nHoverOnY = 40;
    m_Item.m_nEventId = kEventId;
    m_Item.m_bActive = true;
    m_Item.m_pszToolTip = "Pause sample capture";
    m_Item.m_nKey = 0;
    // The on look stands for paused, so the flag is inverted: running true gives an item that is
    // off.
    m_Item.m_bOn = !running;
    m_pStrip = new CMultiToggleButtonStrip(this, QPoint(0, 0),
                                           ":res/renderview-controls/PauseButton.png",
                                           ":res/renderview-controls/PauseButton_Selected.png",
                                           &m_Item, 1);
    if (m_pStrip->m_pixBase.isNull() || m_pStrip->m_pixSprites.isNull())
        return false;
    if (!connect(m_pStrip, &CMultiToggleButtonStrip::itemEventRaised, this,
                 &CPauseButton::slotMasterEvent))
        return false;
    m_pStrip->SetActive(true);
    resize(m_pStrip->size());
    setMinimumSize(m_pStrip->size());
    return true;
}

bool CPauseButton::Paused() const
{
    return m_Item.m_bOn;
}

void CPauseButton::SetPaused(bool paused)
{
    m_Item.m_bOn = paused;
    // Before Startup there is no strip to repaint, and Startup will set the state again from its
    // own argument.
    if (m_pStrip)
        m_pStrip->update();
}

void CPauseButton::SetActive(bool active)
{
    if (m_pStrip)
        m_pStrip->SetActive(active);
}

void CPauseButton::slotMasterEvent(int nEvent)
{
    if (nEvent == kEventId)
        emit itemPauseButtonClicked();
}
