/*
 * Wraps a five-button strip whose events 256 to 260 become the signals for zoom 1, 2, 4, 8 and 16.
 * Startup fills the item table, creates the strip and connects it. The owner reports the zoom in
 * use through UpdateGfxToZoomLevel, which changes the picture without emitting a signal.
 */
#include "colour/CGamutZoomStrip.h"

#include "colour/ColourPickerResources.h"
#include "colour/ColourPickerStripItem.h"
#include "kit/CSingleToggleButtonStrip.h"

#include <QMessageBox>

namespace {

const char* const scToolTips[5] = {
    "Set color tuning grid to 1:1 scale with color gamut",
    "Set color tuning grid to 1:2 scale with color gamut",
    "Set color tuning grid to 1:4 scale with color gamut",
    "Set color tuning grid to 1:8 scale with color gamut",
    "Set color tuning grid to 1:16 scale with color gamut",
};

} // namespace

CGamutZoomStrip::CGamutZoomStrip(QWidget* parent, const QPoint& position)
    : QWidget(parent)
    , m_pStrip(nullptr)
    , m_aItems()
{
    move(position);
}

bool CGamutZoomStrip::Startup()
{
    RegisterColourPickerResources();
    for (unsigned i = 0; i < m_aItems.size(); ++i) {
        // Buttons are placed 35 apart and their sheet rows 24 apart. For i = 2 the button's offset
        // is 18 + 70 = 88, the row is 48 and the event is 258, which raises itemZoom4.
        const int32_t row = static_cast<int32_t>(24 * i);
        m_aItems[i] = ColourPickerStripItem(2, 18 + 35 * i, 32, 24, 70, row, 0, row, 35, row,
                                            256 + static_cast<int32_t>(i), scToolTips[i]);
    }
    // The strip is handed a pointer into m_aItems, so the table is filled beforehand.
    m_pStrip = new CSingleToggleButtonStrip(this, QPoint(0, 0), ":res/GamutZoom.bmp",
                                            ":res/GamutZoom_Selected.bmp", m_aItems.data(),
                                            static_cast<unsigned>(m_aItems.size()));
    // An empty size means there is no usable button sheet, so Startup fails.
    if (m_pStrip->GetBaseGfxSize().isEmpty())
        return false;
    if (!connect(m_pStrip, &CSingleToggleButtonStrip::itemEventRaised, this,
                 &CGamutZoomStrip::slotMasterEvent))
        return false;
    m_pStrip->SetActive(true, CSingleToggleButtonStrip::AM_SHOW_CURRENT);
    resize(m_pStrip->size());
    return true;
}

void CGamutZoomStrip::UpdateGfxToZoomLevel(unsigned level)
{
    // The level is the power of two: 3 stands for zoom 8. As it is unsigned, a negative argument
    // turns into a huge number and is ignored as well.
    if (!m_pStrip || level >= m_aItems.size())
        return;
    m_pStrip->m_nCurrentItem = static_cast<int32_t>(level);
    m_pStrip->update();
}

void CGamutZoomStrip::slotMasterEvent(int nEvent)
{
    // The numbers must match the 256 + i given to the items in Startup.
    switch (nEvent) {
    case 256:
        emit itemZoom1();
        break;
    case 257:
        emit itemZoom2();
        break;
    case 258:
        emit itemZoom4();
        break;
    case 259:
        emit itemZoom8();
        break;
    case 260:
        emit itemZoom16();
        break;
    default:
        QMessageBox::information(this, QString(), QStringLiteral("Unhandled Master Event Received!"));
        break;
    }
}
