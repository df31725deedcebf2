#pragma once

#include "scene/lightnode/eChannels.h"
#include "scene/lightnode/eJobType.h"

#include <string>

class CLightNodeBase;
class CLiveRenderSettings;
class CProductionRenderParameters;
class CRenderJob;
class IRenderRequester;

// Queues renders; implemented by the application controller over its render managers. Every
// request that answers a job answers the one it queued, or null when it built none or the
// manager refused it; the manager owns a queued job, and the requester hears its outcome.
class IRenderManager
{
public:
    virtual ~IRenderManager() = default;

    // The whole canvas at the target's height, a 2:1 map.
    virtual CRenderJob* RequestCanvasRender(IRenderRequester& requester, eJobType type,
                                            CLiveRenderSettings& target, bool forRenderer,
                                            bool forceAllNodes) = 0;
    virtual CRenderJob* RequestSpecificSizeCanvasRender(IRenderRequester& requester,
                                                        eJobType type,
                                                        CLiveRenderSettings& target,
                                                        bool forRenderer, unsigned height,
                                                        bool forceAllNodes) = 0;
    // One light's slice of the canvas.
    virtual CRenderJob* RequestCanvasSliceRender(IRenderRequester& requester, eJobType type,
                                                 CLiveRenderSettings& target, bool forRenderer,
                                                 CLightNodeBase* node) = 0;
    // An area light's card for the renderer view.
    virtual CRenderJob* RequestCanvasAreaLightRender(IRenderRequester& requester,
                                                     CLightNodeBase* node, bool force) = 0;
    // A card of every card light; true when at least one was asked for.
    virtual bool RequestCanvasAreaLightRenders(IRenderRequester& requester, bool force) = 0;
    // The production map.
    virtual CRenderJob* RequestProductionRender(IRenderRequester& requester, eJobType type,
                                                CProductionRenderParameters& parameters) = 0;
    virtual CRenderJob* RequestProductionAreaLightRender(
        IRenderRequester& requester, CLightNodeBase* node,
        CProductionRenderParameters& parameters) = 0;
    // Every card light's production card, one after the other, each waited for.
    virtual bool RequestProductionAreaLightRenders(IRenderRequester& requester,
                                                   CProductionRenderParameters& parameters) = 0;
    // One light node: previews, list entries and preset thumbnails; duplicateKind tells which
    // queued jobs the new one replaces.
    virtual CRenderJob* RequestLightNodeRender(IRenderRequester& requester, unsigned duplicateKind,
                                               eJobType type, unsigned width, unsigned height,
                                               CLightNodeBase& node,
                                               const std::string& colourSpace,
                                               const std::string& view,
                                               const std::string& display, float exposure,
                                               const int* channelMask, eChannels channel,
                                               bool displayImage) = 0;
    // A canvas target brought to a new height (the flag is not used).
    virtual CRenderJob* RequestCanvasResize(IRenderRequester& requester, unsigned height, bool,
                                            CLiveRenderSettings& target) = 0;
    virtual CRenderJob* RequestProxyResize(IRenderRequester& requester, unsigned height,
                                           CLiveRenderSettings& target, bool forRenderer) = 0;
    virtual void AbortRenderJob(const CLightNodeBase& node) = 0;
};
