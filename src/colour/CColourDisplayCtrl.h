#pragma once

#include "colour/CColourSwatch.h"
#include "interfaces/ICurrentNodeColourChange.h"
#include "scene/shading/CGradient.h"

// A read-only swatch that is its own colour source: its owner sets the colour, and it can show
// a black box crossed in red for no colour.
class CColourDisplayCtrl : public CColourSwatch, public ICurrentNodeColourChange
{
    Q_OBJECT

public:
    CColourDisplayCtrl(QWidget* parent, const QRect& rect);

    bool Startup(unsigned long colour);
    void UpdateColour(unsigned long colour);
    // Shows the colour (true) or the crossed-out box (false).
    void ShowEnabled(bool show);
    bool IsShowingColour() const { return m_bShowColour; }

    int GetCurrentNodeColourMode() override;
    unsigned long GetCurrentNodeSolidColour() override;
    const CGradient& GetCurrentNodeGradient() override;
    unsigned long GetLastUsedGradientPegColour() override;
    CGradient& AccessCurrentNodeGradient() override;
    void CurrentNodeSolidColourChange(unsigned long colour, bool final) override;
    void CurrentNodeGradientColourChange(const CGradient& gradient, bool final) override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    CGradient m_cGradient;
    unsigned long m_nColour;
    bool m_bShowColour;
};
