#pragma once

#include "kit/CSingleToggleButtonStripItem.h"

#include <QWidget>

#include <array>

class CSingleToggleButtonStrip;

// The gamut control's zoom buttons x1, x2, x4, x8 and x16; the chosen zoom shows selected.
class CGamutZoomStrip : public QWidget
{
    Q_OBJECT

public:
    CGamutZoomStrip(QWidget* parent, const QPoint& position);

    bool Startup();
    // Levels 0 to 4 (zoom 1 to 16) become the current button; higher levels are ignored.
    void UpdateGfxToZoomLevel(unsigned level);

    CSingleToggleButtonStrip* GetStrip() const { return m_pStrip; }

signals:
    void itemZoom1();
    void itemZoom2();
    void itemZoom4();
    void itemZoom8();
    void itemZoom16();

public slots:
    void slotMasterEvent(int nEvent);

private:
    CSingleToggleButtonStrip* m_pStrip;
    std::array<CSingleToggleButtonStripItem, 5> m_aItems;
};
