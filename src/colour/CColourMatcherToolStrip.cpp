/*
 * Builds a strip of three matcher buttons and turns its integer events into three signals, which
 * CColourPickerDlg connects to the slots that open a matcher. There is no strip until Startup(),
 * which registers the resources, fills the items and wires the strip to slotMasterEvent(). The
 * event codes in the item table and in the switch are the same three numbers and have to stay in
 * step.
 */
#include "colour/CColourMatcherToolStrip.h"

#include "colour/ColourPickerResources.h"
#include "colour/ColourPickerStripItem.h"
#include "kit/CSingleToggleButtonStrip.h"

#include <QMessageBox>

CColourMatcherToolStrip::CColourMatcherToolStrip(QWidget* parent, const QPoint& position)
    : QWidget(parent)
    , m_pStrip(nullptr)
    , m_aItems()
{
    move(position);
}

bool CColourMatcherToolStrip::Startup()
{
    // The bitmaps below are loaded by resource path, so registration has to come first.
    RegisterColourPickerResources();
    m_aItems = {
        ColourPickerStripItem(2, 1, 58, 43, 116, 0, 58, 0, 0, 0, 256,
                              "Sample color from arbitrary image"),
        ColourPickerStripItem(1, 55, 58, 43, 116, 43, 58, 43, 0, 43, 258,
                              "Specify color numerically via various standard formats"),
        ColourPickerStripItem(1, 109, 58, 43, 116, 86, 58, 86, 0, 86, 259,
                              "Select color based on temperature"),
    };
    m_pStrip = new CSingleToggleButtonStrip(this, QPoint(0, 0), ":res/ColourMatchers.bmp",
                                            ":res/ColourMatchers_Selected.bmp", m_aItems.data(),
                                            static_cast<unsigned>(m_aItems.size()));
    // An empty base graphic size is treated as failure.
    if (m_pStrip->GetBaseGfxSize().isEmpty())
        return false;
    if (!connect(m_pStrip, &CSingleToggleButtonStrip::itemEventRaised, this,
                 &CColourMatcherToolStrip::slotMasterEvent))
        return false;
    m_pStrip->SetActive(true, CSingleToggleButtonStrip::AM_SHOW_CURRENT);
    m_pStrip->m_bShowSelected = false;
    // CColourPickerDlg places the gamut control at this widget's width, so it must match the
    // strip.
    resize(m_pStrip->size());
    return true;
}

void CColourMatcherToolStrip::slotMasterEvent(int nEvent)
{
    switch (nEvent) {
    case 256:
        emit itemMatcherImageClicked();
        break;
    case 258:
        emit itemMatcherNumericClicked();
        break;
    case 259:
        emit itemMatcherKelvinClicked();
        break;
    default:
        QMessageBox::information(this, QString(), QStringLiteral("Unhandled Master Event Received!"));
        break;
    }
}
