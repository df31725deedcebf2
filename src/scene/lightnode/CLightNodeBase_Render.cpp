/*
 * Fallback render entry points that draw nothing: each reports failure and leaves its colour
 * buffers untouched. The two chunk renderers also set an error text, so the caller of a failed job
 * has something to show.
 */
#include "scene/lightnode/CLightNodeBase.h"

bool CLightNodeBase::RenderPixel(CThreadState&, int, int, int, int, bool, CCacheColour*, int, int,
                                 CLiveRenderSettings*, bool)
{
    return false;
}

bool CLightNodeBase::CreatePreviewFloat(int, int, int, int, CCacheColour*, int, CThreadState&)
{
    return false;
}

bool CLightNodeBase::RenderProductionChunk(const CRenderJobChunk&, CThreadState&,
                                           std::string& error)
{
    error = "This light node does not render";
    return false;
}

bool CLightNodeBase::RenderCanvasChunk(const CRenderJobChunk&, CThreadState&, std::string& error)
{
    error = "This light node does not render";
    return false;
}

bool CLightNodeBase::IsNodeUnderUVPos(float, float, const CLiveRenderSettings&)
{
    return false;
}
