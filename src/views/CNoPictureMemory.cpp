/*
 * Remembers that a picture's memory was refused, logs the first refusal, and paints a notice until
 * the flag is cleared.
 */
#include "views/CNoPictureMemory.h"

#include <QColor>
#include <QPainter>
#include <QRect>
#include <QString>

#include <new>

const char* const CNoPictureMemory::sm_szNotice = "No memory for this picture";

void CNoPictureMemory::Refused(const char* view)
{
    if (m_bRefused)
        return;
    m_bRefused = true;
    // The log line needs memory too: without it the notice alone tells.
    try {
        qCritical("%s: %s", view, sm_szNotice);
    } catch (const std::bad_alloc&) {
    }
}

void CNoPictureMemory::Paint(QPainter& painter, const QRect& area) const
{
    if (!m_bRefused)
        return;
    painter.save();
    // The canvas clips to its display rectangle, which could cut the text; restore() brings that
    // clip back.
    painter.setClipping(false);
    painter.setPen(QColor(255, 128, 0));
    painter.drawText(area, Qt::AlignCenter, QString::fromLatin1(sm_szNotice));
    painter.restore();
}
