/*
 * Draws buttons from a base image and a sprite sheet and reports presses on them. Mouse moves set
 * the hover flags in the item table and a press sets the current index; paintEvent then picks the
 * look of each item from these, its active flag and the strip's mode. The table belongs to the
 * caller, so a flag changed there directly shows only with the next repaint.
 */
#include "kit/CSingleToggleButtonStrip.h"

#include "kit/KitResources.h"
#include "kit/ZarimPointer.h"
#include "kit/ZarimSpriteStrip.h"
#include "kit/ZarimText.h"

#include <QHelpEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QToolTip>

namespace {

const QColor g_colInactiveCover(30, 30, 30);

} // namespace

CSingleToggleButtonStrip::CSingleToggleButtonStrip(QWidget* parent, const QPoint& position,
                                                   const char* baseImage,
                                                   const char* spriteSheet,
                                                   CSingleToggleButtonStripItem* items,
                                                   unsigned count)
    : QWidget(parent)
    , m_pParent(parent)
    , m_bActive(false)
    , m_pBackBuffer(nullptr)
    , m_pItems(items)
    , m_nItemCount(count)
    , m_nCurrentItem(0)
    , m_bShowSelected(true)
    , m_eActiveMode(AM_SHOW_CURRENT)
    , m_bHideButMaintainFootprint(false)
{
    // The signal's modifiers must be known to queued connections and spies.
    qRegisterMetaType<Qt::KeyboardModifiers>("Qt::KeyboardModifiers");
    RegisterKitResources();
    m_pixBase.load(ZarimText(baseImage));
    m_pixSprites.load(ZarimText(spriteSheet));
    setFocusPolicy(Qt::NoFocus);
    // The strip takes the size of the base image, so item positions and mouse points are both
    // counted in pixels of that image.
    m_rcStrip = QRect(position, m_pixBase.size());
    move(position);
    resize(m_pixBase.size());
    m_pBackBuffer = new QPixmap(m_pixBase.size());
    // The strip alone looks after the hover flags, so whatever the caller's table held is cleared;
    // m_bActive stays as the caller set it.
    for (unsigned i = 0; i < m_nItemCount; ++i)
        m_pItems[i].m_bHover = false;
}

CSingleToggleButtonStrip::~CSingleToggleButtonStrip()
{
    delete m_pBackBuffer;
}

void CSingleToggleButtonStrip::SetActive(bool active, eActiveMode mode)
{
    m_bActive = active;
    m_eActiveMode = mode;
    // Without mouse tracking Qt sends move events only while a button is held, so an inactive
    // strip does not follow the bare pointer. It is painted as the plain base image.
    setAttribute(Qt::WA_MouseTracking, active);
    update();
}

void CSingleToggleButtonStrip::SetActive(unsigned index, bool active)
{
    m_pItems[index].m_bActive = active;
    update();
}

QSize CSingleToggleButtonStrip::GetBaseGfxSize() const
{
    return m_pixBase.size();
}

QSize CSingleToggleButtonStrip::sizeHint() const
{
    return GetBaseGfxSize();
}

CSingleToggleButtonStripItem* CSingleToggleButtonStrip::GetCurrentItem(const QPoint& point,
                                                                       unsigned* index) const
{
    return ZarimStripItemAt(m_pItems, m_nItemCount, point, index);
}

bool CSingleToggleButtonStrip::event(QEvent* event)
{
    if (event->type() != QEvent::ToolTip)
        return QWidget::event(event);
    auto* help = static_cast<QHelpEvent*>(event);
    const CSingleToggleButtonStripItem* item = GetCurrentItem(help->pos(), nullptr);
    if (item && item->m_pszToolTip) {
        QToolTip::showText(help->globalPos(), ZarimText(item->m_pszToolTip), this);
    } else {
        // Takes away a tip still shown for a button the pointer has left. The ignored event goes
        // on to the parent widget, which may have a tip of its own.
        QToolTip::hideText();
        event->ignore();
    }
    return true;
}

void CSingleToggleButtonStrip::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    unsigned index = 0;
    const CSingleToggleButtonStripItem* item =
        GetCurrentItem(ZarimAdjustedPosition(event->localPos()), &index);
    if (item && item->m_bActive && !m_bHideButMaintainFootprint) {
        // Stored before the signal, so that a receiver that reads the current index already finds
        // the new choice. A press on the current button raises its number again; it does not
        // switch the button off.
        m_nCurrentItem = static_cast<int32_t>(index);
        emit itemEventRaised(item->m_nEventId, event->modifiers());
    }
    update();
}

void CSingleToggleButtonStrip::mouseMoveEvent(QMouseEvent* event)
{
    if (m_nItemCount == 0)
        return;
    const QPoint point = ZarimAdjustedPosition(event->localPos());
    const CSingleToggleButtonStripItem* hit = GetCurrentItem(point, nullptr);
    if (ZarimStripSetHover(m_pItems, m_nItemCount, hit))
        update();
}

void CSingleToggleButtonStrip::leaveEvent(QEvent*)
{
    ZarimStripSetHover<CSingleToggleButtonStripItem>(m_pItems, m_nItemCount, nullptr);
    update();
}

void CSingleToggleButtonStrip::paintEvent(QPaintEvent*)
{
    QPainter widgetPainter(this);
    if (m_bHideButMaintainFootprint) {
        widgetPainter.fillRect(rect(), palette().brush(backgroundRole()));
        return;
    }
    // A base image that failed to load has no size, which makes the buffer null: there is nothing
    // to paint on.
    if (m_pBackBuffer->isNull())
        return;
    {
        // Images with transparent parts must not show the previous frame through them.
        m_pBackBuffer->fill(Qt::transparent);
        // The inner scope ends this painter before the buffer is drawn to the widget, since a
        // pixmap must not be used as a source while a painter is still active on it.
        QPainter painter(m_pBackBuffer);
        painter.drawPixmap(0, 0, m_pixBase);
        if (m_bActive) {
            // Owners may set the index directly, so one outside the table, such as -1, means that
            // no button is current.
            const CSingleToggleButtonStripItem* current =
                m_nCurrentItem >= 0 && static_cast<unsigned>(m_nCurrentItem) < m_nItemCount
                    ? &m_pItems[m_nCurrentItem]
                    : nullptr;
            // Drawn before the loop, so that the hover look or the cover of a disabled button
            // comes out on top of it.
            if (current && m_bShowSelected)
                ZarimStripDrawSprite(painter, m_pixSprites, *current,
                                     current->m_nSelectedX, current->m_nSelectedY);
            for (unsigned i = 0; i < m_nItemCount; ++i) {
                const CSingleToggleButtonStripItem& item = m_pItems[i];
                if (item.m_bHover && item.m_bActive) {
                    if (&item == current && m_bShowSelected)
                        ZarimStripDrawSprite(painter, m_pixSprites, item,
                                             item.m_nHoverSelectedX, item.m_nHoverSelectedY);
                    else
                        ZarimStripDrawSprite(painter, m_pixSprites, item,
                                             item.m_nHoverX, item.m_nHoverY);
                } else if (!item.m_bActive) {
                    // The cover leaves a rim of one pixel of the base image: an item at (10, 5) of
                    // 30 by 20 is covered from (11, 6) over 28 by 18.
                    painter.fillRect(static_cast<int>(item.m_nX) + 1,
                                     static_cast<int>(item.m_nY) + 1,
                                     static_cast<int>(item.m_nWidth) - 2,
                                     static_cast<int>(item.m_nHeight) - 2, g_colInactiveCover);
                } else if (m_eActiveMode == AM_SHOW_ALL) {
                    // In this mode an active button has its selected look even when it is not the
                    // current one.
                    ZarimStripDrawSprite(painter, m_pixSprites, item,
                                         item.m_nSelectedX, item.m_nSelectedY);
                }
            }
        }
    }
    widgetPainter.drawPixmap(0, 0, *m_pBackBuffer);
}
