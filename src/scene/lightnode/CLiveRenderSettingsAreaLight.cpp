/*
 * Starts the base as an empty 0 x 0 target and lets Initialise allocate and zero the square.
 */
#include "scene/lightnode/CLiveRenderSettingsAreaLight.h"

CLiveRenderSettingsAreaLight::CLiveRenderSettingsAreaLight(int size, unsigned nodeId, bool live,
                                                           bool renderToCard,
                                                           ILightNodeProjectSettings* settings,
                                                           bool force)
    : CLiveRenderDataBase(0, 0, nullptr, true, eRawFormatRGBAFloat, live, settings)
    , m_nLightNodeId(nodeId)
    , m_bRenderToCard(renderToCard)
    , m_bForce(force)
{
    // The null image makes this allocate even for size 0, where the dimensions already match.
    Initialise(size, size);
}
