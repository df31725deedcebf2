#pragma once

#include <QLabel>
#include <QPixmap>
#include <QPoint>

#include <string>

class CPreset;

// One tile of the presets panel: the preset's thumbnail. A press selects it, a move right after
// a press drags the preset, a double click asks for a node made from it.
class CPresetWidget : public QLabel
{
    Q_OBJECT

public:
    CPresetWidget(CPreset& preset, const QPixmap& image);

    // Shows the image and makes the drag image from it: every 8-bit component halved.
    void UpdatePixmap(const QPixmap& image);
    // The text a drag carries in the "zarim/preset" format: kind!key.
    static QByteArray DragPayload(const CPreset& preset);

    CPreset& m_rPreset;
    QPixmap m_pixImage;
    QPixmap m_pixDragImage;
    QPoint m_ptPress;
    bool m_bDragPending = false;
    bool m_bSelected = false;
    bool m_bHovered = false;
    bool m_bLocked = false;

signals:
    void doubleClickedPreset(CPreset& rPreset);
    void presetSelected(const std::string& rstrGUID);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void enterEvent(QEvent* event) override;
    void leaveEvent(QEvent* event) override;
};
