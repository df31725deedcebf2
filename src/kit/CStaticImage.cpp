/*
 * Draws one resource pixmap in a widget whose size is fixed at construction, so a larger later
 * image is cut off at the edges.
 */
#include "kit/CStaticImage.h"

#include "kit/KitResources.h"
#include "kit/ZarimText.h"

#include <QPainter>

CStaticImage::CStaticImage(QWidget* parent, const char* resourcePath, const QPoint& position)
    : QWidget(parent)
{
    RegisterKitResources();
    m_pixmap.load(ZarimText(resourcePath));
    m_rect = QRect(position, m_pixmap.size());
    move(position);
    resize(m_pixmap.size());
    setFixedSize(m_pixmap.size());
}

bool CStaticImage::UpdateImage(const char* resourcePath)
{
    const bool loaded = m_pixmap.load(ZarimText(resourcePath));
    // Needed after a failed load too: QPixmap is null then, and the widget goes blank.
    update();
    return loaded;
}

void CStaticImage::SetActive(bool active)
{
    setVisible(active);
}

void CStaticImage::paintEvent(QPaintEvent*)
{
    QPainter(this).drawPixmap(0, 0, m_pixmap);
}
