#pragma once

#include "kit/CSingleToggleButtonStripItem.h"

#include <QWidget>

#include <array>

class CSingleToggleButtonStrip;

// The image matcher's sample-mode buttons: point, rectangle and lasso.
class CVisuSelectionModeStrip : public QWidget
{
    Q_OBJECT

public:
    CVisuSelectionModeStrip(QWidget* parent, const QPoint& position);

    bool Startup();
    // Mark a button current without raising its signal.
    void SetToPoint();
    void SetToRectangle();
    void SetToLasso();

    CSingleToggleButtonStrip* GetStrip() const { return m_pStrip; }

signals:
    void itemPointModeClicked();
    void itemRectangleModeClicked();
    void itemLassoModeClicked();

public slots:
    void slotMasterEvent(int nEvent);

private:
    void SetCurrent(int item);

    CSingleToggleButtonStrip* m_pStrip;
    std::array<CSingleToggleButtonStripItem, 3> m_aItems;
};
