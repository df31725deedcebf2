/*
 * Wraps a one-item strip in a widget, so that a press on the picture ends in the ButtonPressed()
 * of a subclass. The constructor makes the strip first, because the item takes its size from the
 * base image the strip has loaded, and then lays it out between two hidden spacers. Button and
 * strip share the item, which the button owns; later changes of state go through the strip.
 */
#include "kit/CSingleButton.h"

#include "kit/CSingleToggleButtonStrip.h"
#include "kit/CZarimGridLayout.h"
#include "kit/CZarimGridLayoutPadding.h"

#include <QMessageBox>

namespace {

const int g_nPressedEvent = 256;
const unsigned g_nSidePadding = 10;

} // namespace

CSingleButton::CSingleButton(QWidget* parent, const QPoint& position, const char* normalImage,
                             const char* hoverImage, const char* toolTip)
    : QWidget(parent)
    , m_pStrip(nullptr)
    , m_pItem(new CSingleToggleButtonStripItem())
    , m_pLeftPadding(nullptr)
    , m_pRightPadding(nullptr)
{
    setMouseTracking(true);
    m_pStrip = new CSingleToggleButtonStrip(this, QPoint(0, 0), normalImage, hoverImage, m_pItem,
                                            1);
    // The item covers the whole base image: an image of 40 by 20 pixels gives an item of 40 by 20
    // at the strip's origin, as its position was zeroed when it was made.
    const QSize size = m_pStrip->GetBaseGfxSize();
    m_pItem->m_nEventId = g_nPressedEvent;
    m_pItem->m_nWidth = static_cast<uint32_t>(size.width());
    m_pItem->m_nHeight = static_cast<uint32_t>(size.height());
    m_pItem->m_bActive = true;
    m_pItem->m_pszToolTip = toolTip;

    m_pLeftPadding = new CZarimGridLayoutPadding(nullptr, g_nSidePadding, 0);
    m_pRightPadding = new CZarimGridLayoutPadding(nullptr, g_nSidePadding, 0);
    m_pLeftPadding->hide();
    m_pRightPadding->hide();
    auto* layout = new CZarimGridLayout(this);
    layout->addWidget(m_pLeftPadding, 0, 0);
    layout->addWidget(m_pStrip, 0, 1);
    layout->addWidget(m_pRightPadding, 0, 2);

    m_pStrip->SetActive(true, CSingleToggleButtonStrip::AM_SHOW_CURRENT);
    // The only item has index 0 and so is current from the start; without this its selected sprite
    // would be drawn over the plain look.
    m_pStrip->m_bShowSelected = false;
    connect(m_pStrip, &CSingleToggleButtonStrip::itemEventRaised, this,
            &CSingleButton::slotMasterEvent);

    move(position);
    resize(size);
    setMinimumSize(size);
}

CSingleButton::~CSingleButton()
{
    // The strip reads the item until it goes: destroy it first.
    delete m_pStrip;
    delete m_pItem;
}

void CSingleButton::slotMasterEvent(int nItemEvent)
{
    if (nItemEvent == g_nPressedEvent) {
        ButtonPressed();
        return;
    }
    // Any number other than the one given to the item in the constructor stops here in a modal
    // box.
    QMessageBox box;
    box.setText("Unhandled Master Event Received!");
    box.exec();
}

void CSingleButton::SetActive(bool active)
{
    m_pStrip->SetActive(active, CSingleToggleButtonStrip::AM_SHOW_CURRENT);
}

void CSingleButton::HideButMaintainFootprint(bool hide)
{
    // The strip reads this field when it paints and when it is pressed, so the repaint has to be
    // asked for here.
    m_pStrip->m_bHideButMaintainFootprint = hide;
    m_pStrip->update();
}

void CSingleButton::ShowSidePadding(bool leftOnly)
{
    m_pLeftPadding->show();
    if (!leftOnly)
        m_pRightPadding->show();
}
