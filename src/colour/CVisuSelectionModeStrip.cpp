/*
 * Shows three sample-mode buttons, one of them current, and turns the strip's numeric events into
 * one signal per mode. Startup has to succeed before the widget is usable: it fills m_aItems,
 * builds the child strip over that array and connects the strip's event signal to slotMasterEvent.
 * The index in m_aItems ties the parts together, being the value of m_nCurrentItem and, plus 256,
 * the event number.
 */
#include "colour/CVisuSelectionModeStrip.h"

#include "colour/ColourPickerResources.h"
#include "colour/ColourPickerStripItem.h"
#include "kit/CSingleToggleButtonStrip.h"

#include <QMessageBox>

CVisuSelectionModeStrip::CVisuSelectionModeStrip(QWidget* parent, const QPoint& position)
    : QWidget(parent)
    , m_pStrip(nullptr)
    , m_aItems()
{
    move(position);
}

bool CVisuSelectionModeStrip::Startup()
{
    // The strip's two bitmaps come from these resources, so they are registered before it is
    // built.
    RegisterColourPickerResources();
    const char* const toolTips[3] = {"Sample colour by point",
                                     "Sample average colour by rectangular area",
                                     "Sample average colour by arbitrary area"};
    for (unsigned i = 0; i < m_aItems.size(); ++i) {
        const int32_t x = static_cast<int32_t>(27 * i);
        // Cells are 28 wide at a step of 27, so neighbours share one pixel column: item 2 covers
        // columns 54 to 81 and raises event 258.
        m_aItems[i] = ColourPickerStripItem(27 * i, 0, 28, 28, x, 28, x, 0, x, 56,
                                            256 + static_cast<int32_t>(i), toolTips[i]);
    }
    m_pStrip = new CSingleToggleButtonStrip(this, QPoint(0, 0), ":res/ImageVisuSelection.bmp",
                                            ":res/ImageVisuSelection_Selected.bmp",
                                            m_aItems.data(), static_cast<unsigned>(m_aItems.size()));
    if (m_pStrip->GetBaseGfxSize().isEmpty())
        return false;
    if (!connect(m_pStrip, &CSingleToggleButtonStrip::itemEventRaised, this,
                 &CVisuSelectionModeStrip::slotMasterEvent))
        return false;
    m_pStrip->SetActive(true, CSingleToggleButtonStrip::AM_SHOW_CURRENT);
    m_pStrip->m_nCurrentItem = 0;
    resize(m_pStrip->size());
    return true;
}

void CVisuSelectionModeStrip::SetCurrent(int item)
{
    // Before Startup there is no strip and the call is dropped, not remembered; Startup then
    // selects item 0.
    if (!m_pStrip)
        return;
    m_pStrip->m_nCurrentItem = item;
    m_pStrip->update();
}

void CVisuSelectionModeStrip::SetToPoint()
{
    SetCurrent(0);
}

void CVisuSelectionModeStrip::SetToRectangle()
{
    SetCurrent(1);
}

void CVisuSelectionModeStrip::SetToLasso()
{
    SetCurrent(2);
}

void CVisuSelectionModeStrip::slotMasterEvent(int nEvent)
{
    switch (nEvent) {
    case 256:
        emit itemPointModeClicked();
        break;
    case 257:
        emit itemRectangleModeClicked();
        break;
    case 258:
        emit itemLassoModeClicked();
        break;
    default:
        QMessageBox::information(this, QString(), QStringLiteral("Unhandled Master Event Received!"));
        break;
    }
}
