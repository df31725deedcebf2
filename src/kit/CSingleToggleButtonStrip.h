#pragma once

#include "kit/CSingleToggleButtonStripItem.h"

#include <QPixmap>
#include <QWidget>

#include <cstdint>

// A strip of sprite-drawn buttons of which one is the current choice. The plain looks come from
// the base image, hover and selection from the sprite sheet. A left click on an active button
// makes it current and raises its event number.
class CSingleToggleButtonStrip : public QWidget
{
    Q_OBJECT

public:
    // How an active strip draws buttons that are neither hovered nor current.
    enum eActiveMode
    {
        AM_SHOW_CURRENT = 0,
        AM_SHOW_ALL = 1
    };

    // The item table is not copied: the owner keeps it alive for the strip's life.
    CSingleToggleButtonStrip(QWidget* parent, const QPoint& position, const char* baseImage,
                             const char* spriteSheet, CSingleToggleButtonStripItem* items,
                             unsigned count);
    ~CSingleToggleButtonStrip() override;

    CSingleToggleButtonStrip(const CSingleToggleButtonStrip&) = delete;
    CSingleToggleButtonStrip& operator=(const CSingleToggleButtonStrip&) = delete;

    void SetActive(bool active, eActiveMode mode);
    // A bare 0 as the mode would pick the per-item overload below: name the mode.
    void SetActive(bool active, int mode) = delete;
    // Enables or disables one button; the index must lie inside the table.
    void SetActive(unsigned index, bool active);

    QSize GetBaseGfxSize() const;
    QSize sizeHint() const override;
    CSingleToggleButtonStripItem* GetCurrentItem(const QPoint& point, unsigned* index) const;

    QWidget* m_pParent;
    QRect m_rcStrip;
    QPixmap m_pixBase;
    QPixmap m_pixSprites;
    bool m_bActive;
    QPixmap* m_pBackBuffer;
    CSingleToggleButtonStripItem* m_pItems;
    unsigned m_nItemCount;
    // Index of the current choice; owners may set it directly.
    int32_t m_nCurrentItem;
    bool m_bShowSelected;
    eActiveMode m_eActiveMode;
    // Keeps the strip's place but shows only background and ignores clicks.
    bool m_bHideButMaintainFootprint;

signals:
    void itemEventRaised(int nItemEvent, Qt::KeyboardModifiers nModifiers);

protected:
    bool event(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
};
