/*
 * Lets code that needs an IRenderManager run in tests without rendering anything. Requests that
 * hand back a job return nullptr, and the ones that answer with a bool return false. The class
 * holds no state and neither reads nor keeps the requesters, settings and nodes it is given, so
 * calls can come in any order. A derived fake inherits these refusals for whatever it does not
 * override.
 */
#pragma once

#include "scene/lightnode/IRenderManager.h"

// A render manager that takes no job: every request answers null or false. Test fakes derive
// from it and override the requests they watch.
class CNullRenderManager : public IRenderManager
{
public:
    CRenderJob* RequestCanvasRender(IRenderRequester&, eJobType, CLiveRenderSettings&, bool,
                                    bool) override
    {
        return nullptr;
    }
    CRenderJob* RequestSpecificSizeCanvasRender(IRenderRequester&, eJobType, CLiveRenderSettings&,
                                                bool, unsigned, bool) override
    {
        return nullptr;
    }
    CRenderJob* RequestCanvasSliceRender(IRenderRequester&, eJobType, CLiveRenderSettings&, bool,
                                         CLightNodeBase*) override
    {
        return nullptr;
    }
    CRenderJob* RequestCanvasAreaLightRender(IRenderRequester&, CLightNodeBase*, bool) override
    {
        return nullptr;
    }
    // Answers with a bool and not a job, so a refusal here is false where the single light request
    // above gives nullptr.
    bool RequestCanvasAreaLightRenders(IRenderRequester&, bool) override { return false; }
    CRenderJob* RequestProductionRender(IRenderRequester&, eJobType,
                                        CProductionRenderParameters&) override
    {
        return nullptr;
    }
    CRenderJob* RequestProductionAreaLightRender(IRenderRequester&, CLightNodeBase*,
                                                 CProductionRenderParameters&) override
    {
        return nullptr;
    }
    bool RequestProductionAreaLightRenders(IRenderRequester&,
                                           CProductionRenderParameters&) override
    {
        return false;
    }
    // No argument is read, so the const int pointer may be null and the strings empty.
    CRenderJob* RequestLightNodeRender(IRenderRequester&, unsigned, eJobType, unsigned, unsigned,
                                       CLightNodeBase&, const std::string&, const std::string&,
                                       const std::string&, float, const int*, eChannels,
                                       bool) override
    {
        return nullptr;
    }
    CRenderJob* RequestCanvasResize(IRenderRequester&, unsigned, bool,
                                    CLiveRenderSettings&) override
    {
        return nullptr;
    }
    CRenderJob* RequestProxyResize(IRenderRequester&, unsigned, CLiveRenderSettings&,
                                   bool) override
    {
        return nullptr;
    }
    // Does nothing, because no request here creates a job that could be stopped; it may be called
    // for a node that never asked for a render.
    void AbortRenderJob(const CLightNodeBase&) override {}
};
