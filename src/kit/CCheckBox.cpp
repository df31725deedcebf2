/*
 * Combines an optional label picture with a one-item toggle strip into a check box. The
 * constructors only store the settings and the position; Startup() builds the children, so it has
 * to come before the state methods. The tick lives in a single item shared with the strip, and the
 * strip's event comes back through slotMasterEvent() as itemBoxClicked().
 */
#include "kit/CCheckBox.h"

#include "kit/CMultiToggleButtonStrip.h"
#include "kit/CStaticImage.h"

namespace {

const int g_nClickedEvent = 256;
const QPoint g_ptLabelImage(0, 6);
const int g_nLabelGap = 3;

} // namespace

// Null paths become empty strings, because a std::string cannot be built from a null pointer.
CCheckBox::CCheckBox(QWidget* parent, const QPoint& position, const char* labelImage,
                     const char* normalImage, const char* selectedImage,
                     const QPoint& itemPosition, const QPoint& itemSize, const QPoint& onSprite,
                     const QPoint& hoverSprite, const QPoint& hoverOnSprite, const char* toolTip)
    : QWidget(parent)
    , m_strLabelImage(labelImage ? labelImage : "")
    , m_strNormalImage(normalImage ? normalImage : "")
    , m_strSelectedImage(selectedImage ? selectedImage : "")
    , m_pszToolTip(toolTip)
    , m_pLabelImage(nullptr)
    , m_ptItemPos(itemPosition)
    , m_ptItemSize(itemSize)
    , m_ptOnSprite(onSprite)
    , m_ptHoverSprite(hoverSprite)
    , m_ptHoverOnSprite(hoverOnSprite)
    , m_pStrip(nullptr)
    , m_pItem(nullptr)
{
    move(position);
}

// The 20 x 20 looks lie 22 pixels apart down the sheet: hover-off at y 0, hover-on at 22, on at
// 44.
CCheckBox::CCheckBox(QWidget* parent, const QPoint& position, const char* labelImage,
                     const char* toolTip)
    : CCheckBox(parent, position, labelImage, ":res/Checkbox_Small.bmp",
                ":res/Checkbox_Small_Selected.bmp", QPoint(0, 0), QPoint(20, 20), QPoint(0, 44),
                QPoint(0, 0), QPoint(0, 22), toolTip)
{
}

// Before Startup() both pointers are null and the deletes do nothing.
CCheckBox::~CCheckBox()
{
    // The strip reads the item until it goes: destroy it first.
    delete m_pStrip;
    delete m_pItem;
}

bool CCheckBox::Startup(bool bChecked)
{
    m_pItem = new CMultiToggleButtonStripItem();
    m_pItem->m_nX = static_cast<uint32_t>(m_ptItemPos.x());
    m_pItem->m_nY = static_cast<uint32_t>(m_ptItemPos.y());
    m_pItem->m_nWidth = static_cast<uint32_t>(m_ptItemSize.x());
    m_pItem->m_nHeight = static_cast<uint32_t>(m_ptItemSize.y());
    m_pItem->m_nOnX = m_ptOnSprite.x();
    m_pItem->m_nOnY = m_ptOnSprite.y();
    m_pItem->m_nHoverX = m_ptHoverSprite.x();
    m_pItem->m_nHoverY = m_ptHoverSprite.y();
    m_pItem->m_nHoverOnX = m_ptHoverOnSprite.x();
    m_pItem->m_nHoverOnY = m_ptHoverOnSprite.y();
    m_pItem->m_nEventId = g_nClickedEvent;
    m_pItem->m_pszToolTip = m_pszToolTip;
    m_pItem->m_nKey = 0;
    m_pItem->m_bOn = true;

    int toggleX = 0;
    if (!m_strLabelImage.empty()) {
        m_pLabelImage = new CStaticImage(this, m_strLabelImage.c_str(), g_ptLabelImage);
        // A label 60 pixels wide puts the toggle at x 63; without a label it stays at 0.
        toggleX = m_pLabelImage->width() + g_nLabelGap;
    }
    m_pStrip = new CMultiToggleButtonStrip(this, QPoint(toggleX, 0), m_strNormalImage.c_str(),
                                           m_strSelectedImage.c_str(), m_pItem, 1);
    if (!connect(m_pStrip, &CMultiToggleButtonStrip::itemEventRaised, this,
                 &CCheckBox::slotMasterEvent))
        return false;
    m_pStrip->SetActive(true);
    // The strip is built and activated with the item on; the requested state takes effect only
    // here.
    m_pItem->m_bOn = bChecked;
    // QRect::right() is the last pixel inside, hence the + 1: a strip at x 63 that is 20 wide ends
    // at 82 and needs a width of 83.
    const QRect bounds = QRect(0, 0, 1, 1).united(m_pStrip->geometry());
    setMinimumSize(bounds.right() + 1, bounds.bottom() + 1);
    return true;
}

bool CCheckBox::IsChecked() const
{
    return m_pItem->m_bOn;
}

void CCheckBox::SetChecked(bool checked)
{
    m_pItem->m_bOn = checked;
    // The strip shares the item but is not told of the change, so it needs a repaint to show it.
    m_pStrip->update();
}

void CCheckBox::SetLocked(bool locked)
{
    m_pStrip->Lock(locked);
}

void CCheckBox::SetActive(bool active)
{
    m_pStrip->SetActive(active);
}

void CCheckBox::slotMasterEvent(int nEvent)
{
    if (nEvent == g_nClickedEvent)
        emit itemBoxClicked();
}
