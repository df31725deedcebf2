/*
 * Shows four toggle buttons for the display modes of an image and turns their events into one
 * signal per mode. Startup builds the strip and selects the first button. Clicks arrive in
 * slotMasterEvent, while the SetTo methods move the selection from code.
 */
#include "colour/CVisuColourModeStrip.h"

#include "colour/ColourPickerResources.h"
#include "colour/ColourPickerStripItem.h"
#include "kit/CSingleToggleButtonStrip.h"

#include <QMessageBox>

CVisuColourModeStrip::CVisuColourModeStrip(QWidget* parent, const QPoint& position)
    : QWidget(parent)
    , m_pStrip(nullptr)
    , m_aItems()
{
    move(position);
}

bool CVisuColourModeStrip::Startup()
{
    // The strip's bitmaps have resource paths, so the resources are registered before it is built.
    RegisterColourPickerResources();
    const char* const toolTips[4] = {"Display image as HSV",
                                     "Display image colors only (constant brightness)",
                                     "Display color usage by brightness",
                                     "Display color usage by projected area"};
    for (unsigned i = 0; i < m_aItems.size(); ++i) {
        // Position and event number both follow from the index: item 2 has x = 108 and event 258,
        // which slotMasterEvent maps to the dominance mode.
        const int32_t x = static_cast<int32_t>(54 * i);
        m_aItems[i] = ColourPickerStripItem(54 * i, 0, 55, 28, x, 28, x, 0, x, 56,
                                            256 + static_cast<int32_t>(i), toolTips[i]);
    }
    m_pStrip = new CSingleToggleButtonStrip(this, QPoint(0, 0),
                                            ":res/ImageVisu_ColourTransform.bmp",
                                            ":res/ImageVisu_ColourTransform_Selected.bmp",
                                            m_aItems.data(), static_cast<unsigned>(m_aItems.size()));
    // An empty size means that there is no bitmap to draw the buttons from.
    if (m_pStrip->GetBaseGfxSize().isEmpty())
        return false;
    if (!connect(m_pStrip, &CSingleToggleButtonStrip::itemEventRaised, this,
                 &CVisuColourModeStrip::slotMasterEvent))
        return false;
    m_pStrip->SetActive(true, CSingleToggleButtonStrip::AM_SHOW_CURRENT);
    m_pStrip->m_nCurrentItem = 0;
    resize(m_pStrip->size());
    return true;
}

void CVisuColourModeStrip::SetCurrent(int item)
{
    // Before Startup there is no strip, and the call has no effect.
    if (!m_pStrip)
        return;
    // Sets the field directly and does not pass through slotMasterEvent, so selecting a mode from
    // code emits none of the mode signals.
    m_pStrip->m_nCurrentItem = item;
    m_pStrip->update();
}

void CVisuColourModeStrip::SetToHsv()
{
    // The numbers 0 to 3 used by these setters are the item positions laid out in Startup, in the
    // order of its tool tips.
    SetCurrent(0);
}

void CVisuColourModeStrip::SetToHs()
{
    SetCurrent(1);
}

void CVisuColourModeStrip::SetToDominance()
{
    SetCurrent(2);
}

void CVisuColourModeStrip::SetToCoverage()
{
    SetCurrent(3);
}

void CVisuColourModeStrip::slotMasterEvent(int nEvent)
{
    // The cases are 256 plus the item position; reordering the items in Startup means changing
    // these and the setters too.
    switch (nEvent) {
    case 256:
        emit itemHsvModeClicked();
        break;
    case 257:
        emit itemHsModeClicked();
        break;
    case 258:
        emit itemDominanceModeClicked();
        break;
    case 259:
        emit itemCoverageModeClicked();
        break;
    default:
        QMessageBox::information(this, QString(), QStringLiteral("Unhandled Master Event Received!"));
        break;
    }
}
