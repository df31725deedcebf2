#pragma once

#include "colour/CColourSwatch.h"
#include "interfaces/ICurrentNodeColourChange.h"
#include "scene/shading/CGradient.h"

// A read-only swatch that is its own colour source: its owner sets the colour, and it can show a
// black box crossed in red meaning no colour.
class CColourDisplayCtrl : public CColourSwatch, public ICurrentNodeColourChange
{
    Q_OBJECT

public:
    CColourDisplayCtrl(QWidget* parent, const QRect& rect);

    bool Startup(unsigned long colour);
    void UpdateColour(unsigned long colour);
    // true shows the colour, false the crossed-out box.
    void ShowEnabled(bool enabled);

    // ICurrentNodeColourChange: mode 0, the stored colour; changes are ignored.
    int GetCurrentNodeColourMode() override { return 0; }
    unsigned long GetCurrentNodeSolidColour() override { return m_ulColour; }
    const CGradient& GetCurrentNodeGradient() override { return m_Gradient; }
    unsigned long GetLastUsedGradientPegColour() override { return 0; }
    CGradient& AccessCurrentNodeGradient() override { return m_Gradient; }
    void CurrentNodeSolidColourChange(unsigned long, bool) override {}
    void CurrentNodeGradientColourChange(const CGradient&, bool) override {}

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    CGradient m_Gradient;
    unsigned long m_ulColour = 0;
    bool m_bShowColour = false;
};
