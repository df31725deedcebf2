#pragma once

#include "kit/CSingleToggleButtonStripItem.h"

#include <QWidget>

#include <array>

class CSingleToggleButtonStrip;

// The image matcher's display-mode buttons: HSV, colours only, usage by brightness and usage by
// projected area.
class CVisuColourModeStrip : public QWidget
{
    Q_OBJECT

public:
    CVisuColourModeStrip(QWidget* parent, const QPoint& position);

    bool Startup();
    // Mark a button current without raising its signal.
    void SetToHsv();
    void SetToHs();
    void SetToDominance();
    void SetToCoverage();

    CSingleToggleButtonStrip* GetStrip() const { return m_pStrip; }

signals:
    void itemHsvModeClicked();
    void itemHsModeClicked();
    void itemDominanceModeClicked();
    void itemCoverageModeClicked();

public slots:
    void slotMasterEvent(int nEvent);

private:
    void SetCurrent(int item);

    CSingleToggleButtonStrip* m_pStrip;
    std::array<CSingleToggleButtonStripItem, 4> m_aItems;
};
