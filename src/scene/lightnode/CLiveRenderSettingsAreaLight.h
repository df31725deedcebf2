#pragma once

#include "scene/lightnode/CLiveRenderDataBase.h"

// The square render target of one area light's card, owned by the job that fills it.
class CLiveRenderSettingsAreaLight : public CLiveRenderDataBase
{
public:
    // A zeroed size x size image from construction on. renderToCard: the light's state when
    // the card was asked for; force: the card is passed on even when the light is not rendered.
    CLiveRenderSettingsAreaLight(int size, unsigned nodeId, bool live, bool renderToCard,
                                 ILightNodeProjectSettings* settings, bool force);

    unsigned GetLightNodeId() const { return m_nLightNodeId; }
    bool GetRenderToCard() const { return m_bRenderToCard; }
    bool GetForce() const { return m_bForce; }

private:
    unsigned m_nLightNodeId;
    bool m_bRenderToCard;
    bool m_bForce;
};
