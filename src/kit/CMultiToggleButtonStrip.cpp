/*
 * Draws a strip of on/off buttons from a base image plus sprites and turns clicks into state flips
 * and event numbers. The caller's item table is the shared state: mouse handlers write hover and
 * on flags into it, and paintEvent picks each sprite from them. A frame is composed in a back
 * buffer of the base image's size and then copied to the widget. SetState and ToggleState change
 * the table alone, so a caller that wants the result shown must call update().
 */
#include "kit/CMultiToggleButtonStrip.h"

#include "kit/KitResources.h"
#include "kit/ZarimPointer.h"
#include "kit/ZarimSpriteStrip.h"
#include "kit/ZarimText.h"

#include <QHelpEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QToolTip>

namespace {

const char* const g_szLockIcon = ":/res/Lock-icon.png";
const QPoint g_ptLockIcon(11, 10);

} // namespace

CMultiToggleButtonStrip::CMultiToggleButtonStrip(QWidget* parent, const QPoint& position,
                                                 const char* baseImage, const char* spriteSheet,
                                                 CMultiToggleButtonStripItem* items,
                                                 unsigned count)
    : QWidget(parent)
    , m_pParent(parent)
    , m_bActive(false)
    , m_bLocked(false)
    , m_pBackBuffer(nullptr)
    , m_pItems(items)
    , m_nItemCount(count)
{
    // Must come before the loads: the lock icon is read from the compiled-in resources.
    RegisterKitResources();
    m_pixBase.load(ZarimText(baseImage));
    m_pixSprites.load(ZarimText(spriteSheet));
    m_pixLock.load(ZarimText(g_szLockIcon));
    setFocusPolicy(Qt::NoFocus);
    m_rcStrip = QRect(position, m_pixBase.size());
    move(position);
    resize(m_pixBase.size());
    // If the base image fails to load, its size is 0 x 0 and this pixmap is null, which paintEvent
    // takes as nothing to draw.
    m_pBackBuffer = new QPixmap(m_pixBase.size());
}

CMultiToggleButtonStrip::~CMultiToggleButtonStrip()
{
    delete m_pBackBuffer;
}

void CMultiToggleButtonStrip::SetActive(bool active)
{
    m_bActive = active;
    // Without tracking, Qt sends moves only while a button is held, so hover would not follow the
    // pointer.
    setAttribute(Qt::WA_MouseTracking, active);
    update();
}

void CMultiToggleButtonStrip::Lock(bool locked)
{
    m_bLocked = locked;
    update();
}

CMultiToggleButtonStripItem* CMultiToggleButtonStrip::FindKey(unsigned key) const
{
    for (unsigned i = 0; i < m_nItemCount; ++i) {
        if (m_pItems[i].m_nKey == key)
            return &m_pItems[i];
    }
    return nullptr;
}

bool CMultiToggleButtonStrip::GetState(unsigned key) const
{
    const CMultiToggleButtonStripItem* item = FindKey(key);
    return item && item->m_bOn;
}

bool CMultiToggleButtonStrip::SetState(unsigned key, bool on)
{
    CMultiToggleButtonStripItem* item = FindKey(key);
    if (!item)
        return false;
    item->m_bOn = on;
    // Returns the state just set, so false means either switched off or unknown key.
    return on;
}

bool CMultiToggleButtonStrip::ToggleState(unsigned key)
{
    CMultiToggleButtonStripItem* item = FindKey(key);
    if (!item)
        return false;
    item->m_bOn = !item->m_bOn;
    return item->m_bOn;
}

CMultiToggleButtonStripItem* CMultiToggleButtonStrip::GetCurrentItem(const QPoint& point,
                                                                     unsigned* index) const
{
    return ZarimStripItemAt(m_pItems, m_nItemCount, point, index);
}

bool CMultiToggleButtonStrip::event(QEvent* event)
{
    if (event->type() != QEvent::ToolTip)
        return QWidget::event(event);
    auto* help = static_cast<QHelpEvent*>(event);
    const CMultiToggleButtonStripItem* item = GetCurrentItem(help->pos(), nullptr);
    if (item) {
        // An item without text shows no tooltip but still takes the event.
        QToolTip::showText(help->globalPos(), ZarimText(item->m_pszToolTip), this);
    } else {
        QToolTip::hideText();
        // Ignored, so that Qt may offer the tooltip event to the parent widget.
        event->ignore();
    }
    return true;
}

void CMultiToggleButtonStrip::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton || !m_bActive || m_bLocked)
        return;
    unsigned index = 0;
    const CMultiToggleButtonStripItem* item =
        GetCurrentItem(ZarimAdjustedPosition(event->localPos()), &index);
    if (item) {
        // The hit's index serves as the key: a click on the third item passes 2 and flips the item
        // with key 2. The flip precedes the signal, so a directly connected receiver reads the new
        // state from GetState.
        ToggleState(index);
        emit itemEventRaised(item->m_nEventId);
    }
    update();
}

void CMultiToggleButtonStrip::mouseMoveEvent(QMouseEvent* event)
{
    if (m_nItemCount == 0)
        return;
    const CMultiToggleButtonStripItem* hit =
        GetCurrentItem(ZarimAdjustedPosition(event->localPos()), nullptr);
    if (ZarimStripSetHover(m_pItems, m_nItemCount, hit))
        update();
}

void CMultiToggleButtonStrip::leaveEvent(QEvent*)
{
    // The template argument is spelled out because it cannot be deduced from nullptr.
    ZarimStripSetHover<CMultiToggleButtonStripItem>(m_pItems, m_nItemCount, nullptr);
    update();
}

void CMultiToggleButtonStrip::paintEvent(QPaintEvent*)
{
    if (m_pBackBuffer->isNull())
        return;
    {
        // Images with transparent parts must not show the previous frame through them.
        m_pBackBuffer->fill(Qt::transparent);
        // This painter must end before the buffer is drawn to the widget, hence the block.
        QPainter painter(m_pBackBuffer);
        painter.drawPixmap(0, 0, m_pixBase);
        if (m_bActive) {
            for (unsigned i = 0; i < m_nItemCount; ++i) {
                const CMultiToggleButtonStripItem& item = m_pItems[i];
                // Hover on a locked strip falls to the next branch: a button that is on keeps its
                // plain on sprite, and one that is off leaves the base image showing.
                if (item.m_bHover && !m_bLocked) {
                    if (item.m_bOn)
                        ZarimStripDrawSprite(painter, m_pixSprites, item,
                                             item.m_nHoverOnX, item.m_nHoverOnY);
                    else
                        ZarimStripDrawSprite(painter, m_pixSprites, item,
                                             item.m_nHoverX, item.m_nHoverY);
                } else if (item.m_bOn) {
                    ZarimStripDrawSprite(painter, m_pixSprites, item, item.m_nOnX, item.m_nOnY);
                }
            }
        }
        if (m_bLocked)
            painter.drawPixmap(g_ptLockIcon, m_pixLock);
    }
    QPainter(this).drawPixmap(0, 0, *m_pBackBuffer);
}
