// The light properties panel: colour routing for the floating colour tools, and gradient sync.
#include "panels/CSuperLightProperties.h"

// --- Colour routing: no widget of the panel owns a colour or a falloff yet, so every request
// falls to the spare gradient and the neutral answers, and changes have nothing to write ---

int CSuperLightProperties::GetCurrentNodeColourMode(const QObject*) const
{
    return 0;
}

unsigned long CSuperLightProperties::GetCurrentNodeSolidColour(const QObject*) const
{
    return 0;
}

void CSuperLightProperties::CurrentNodeSolidColourChange(const QObject*, unsigned long, bool) {}

const CGradient& CSuperLightProperties::GetCurrentNodeGradient(const QObject*) const
{
    return m_SpareGradient;
}

CGradient& CSuperLightProperties::AccessCurrentNodeGradient(const QObject*)
{
    return m_SpareGradient;
}

void CSuperLightProperties::CurrentNodeGradientColourChange(const QObject*, const CGradient&,
                                                            bool)
{
}

float CSuperLightProperties::GetDisplayValueScalar(const QObject*) const
{
    return 1.0f;
}

CGradient& CSuperLightProperties::AccessGradient(const QObject*)
{
    return m_SpareGradient;
}

const CGradient& CSuperLightProperties::GetGradient(const QObject*) const
{
    return m_SpareGradient;
}

void CSuperLightProperties::GradientChanged(const QObject*, const CGradient&, bool, bool) {}

bool CSuperLightProperties::GetIfGradientLogTransformed(const QObject*) const
{
    return false;
}

void CSuperLightProperties::SetGradientLogTransformed(const QObject*, bool) {}

bool CSuperLightProperties::SetSyncAvailable(CColourGradientCtrl&, bool)
{
    return false;
}

void CSuperLightProperties::PerformSync(CColourGradientCtrl&, float) {}
