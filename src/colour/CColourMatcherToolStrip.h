#pragma once

#include "kit/CSingleToggleButtonStripItem.h"

#include <QWidget>

#include <array>

class CSingleToggleButtonStrip;

// The colour picker's vertical strip of matcher buttons: Image, Numeric and Kelvin. Buttons
// only ever show their hover look.
class CColourMatcherToolStrip : public QWidget
{
    Q_OBJECT

public:
    CColourMatcherToolStrip(QWidget* parent, const QPoint& position);

    bool Startup();

    CSingleToggleButtonStrip* GetStrip() const { return m_pStrip; }

signals:
    void itemMatcherImageClicked();
    void itemMatcherNumericClicked();
    void itemMatcherKelvinClicked();

public slots:
    void slotMasterEvent(int nEvent);

private:
    CSingleToggleButtonStrip* m_pStrip;
    std::array<CSingleToggleButtonStripItem, 3> m_aItems;
};
