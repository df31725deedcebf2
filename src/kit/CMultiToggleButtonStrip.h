#pragma once

#include "kit/CMultiToggleButtonStripItem.h"

#include <QPixmap>
#include <QWidget>

// A strip of independent sprite-drawn on/off buttons. A left click on an active, unlocked strip
// flips the clicked button and raises its event number; a locked strip shows a lock icon.
class CMultiToggleButtonStrip : public QWidget
{
    Q_OBJECT

public:
    // The item table is not copied: the owner keeps it alive, zeroed where unused.
    CMultiToggleButtonStrip(QWidget* parent, const QPoint& position, const char* baseImage,
                            const char* spriteSheet, CMultiToggleButtonStripItem* items,
                            unsigned count);
    ~CMultiToggleButtonStrip() override;

    CMultiToggleButtonStrip(const CMultiToggleButtonStrip&) = delete;
    CMultiToggleButtonStrip& operator=(const CMultiToggleButtonStrip&) = delete;

    void SetActive(bool active);
    void Lock(bool locked);
    // State of the first button with the key; false when there is none.
    bool GetState(unsigned key) const;
    // These two do not repaint; both answer false for an unknown key.
    bool SetState(unsigned key, bool on);
    bool ToggleState(unsigned key);
    CMultiToggleButtonStripItem* GetCurrentItem(const QPoint& point, unsigned* index) const;

    QWidget* m_pParent;
    QRect m_rcStrip;
    QPixmap m_pixBase;
    QPixmap m_pixSprites;
    QPixmap m_pixLock;
    bool m_bActive;
    bool m_bLocked;
    QPixmap* m_pBackBuffer;
    CMultiToggleButtonStripItem* m_pItems;
    unsigned m_nItemCount;

signals:
    void itemEventRaised(int nItemEvent);

protected:
    bool event(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    CMultiToggleButtonStripItem* FindKey(unsigned key) const;
};
