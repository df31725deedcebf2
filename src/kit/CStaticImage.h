#pragma once

#include <QPixmap>
#include <QWidget>

// A resource image at a fixed position, the widget fixed to the first image's size.
class CStaticImage : public QWidget
{
    Q_OBJECT

public:
    CStaticImage(QWidget* parent, const char* resourcePath, const QPoint& position);

    // Shows another image at (0, 0) without resizing; true when it loaded.
    bool UpdateImage(const char* resourcePath);
    // Shows or hides the image.
    void SetActive(bool active);

    QRect m_rect;
    QPixmap m_pixmap;

protected:
    void paintEvent(QPaintEvent* event) override;
};
