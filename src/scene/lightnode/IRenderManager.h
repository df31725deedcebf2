#pragma once

#include "scene/lightnode/eChannels.h"
#include "scene/lightnode/eJobType.h"

#include <string>

class CLightNodeBase;
class IRenderRequester;

// Queues renders; implemented by the application controller over its render managers.
class IRenderManager
{
public:
    virtual ~IRenderManager() = default;

    // Queues a render of one light node; the requester later hears the result with the job,
    // which carries id.
    virtual bool RequestLightNodeRender(IRenderRequester& requester, unsigned id, eJobType type,
                                        unsigned width, unsigned height, CLightNodeBase& node,
                                        const std::string& first, const std::string& second,
                                        const std::string& third, float scale,
                                        const int* channels, eChannels view, bool flag) = 0;
};
