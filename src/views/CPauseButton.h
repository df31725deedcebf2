#pragma once

#include "kit/CMultiToggleButtonStripItem.h"

#include <QWidget>

class CMultiToggleButtonStrip;

// The render view's pause toggle: one sprite item whose selected look means sampling is paused.
class CPauseButton : public QWidget
{
    Q_OBJECT

public:
    static constexpr int kEventId = 256;

    CPauseButton(QWidget* parent, const QPoint& position);
    CPauseButton(const CPauseButton&) = delete;
    CPauseButton& operator=(const CPauseButton&) = delete;

    // Builds the strip; it starts paused exactly when running is false.
    bool Startup(bool running);
    bool Paused() const;
    void SetPaused(bool paused);
    void SetActive(bool active);

signals:
    // A click, after the item took its new state.
    void itemPauseButtonClicked();

public slots:
    void slotMasterEvent(int nEvent);

private:
    CMultiToggleButtonStrip* m_pStrip = nullptr;
    CMultiToggleButtonStripItem m_Item{};
};
