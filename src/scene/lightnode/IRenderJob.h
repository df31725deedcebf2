#pragma once

#include "scene/lightnode/eJobType.h"

struct CCacheColour;
class CLightNodeBase;
class CLiveRenderSettings;
class CProductionRenderParameters;

// One queued render as its row bands and its light node see it.
class IRenderJob
{
public:
    virtual eJobType GetJobType() const = 0;
    virtual CLightNodeBase* GetLightNode() const = 0;
    // Render width x render height pixels, row after row.
    virtual CCacheColour* GetOutputImage() const = 0;
    virtual unsigned GetRenderWidth() const = 0;
    virtual unsigned GetRenderHeight() const = 0;
    // Longitude span of the job's image in radians (2 pi for a whole map).
    virtual float GetAngularWidth() const = 0;
    // Canvas jobs only; null otherwise.
    virtual CLiveRenderSettings* GetTargetRenderData() const = 0;
    // Production jobs only; null otherwise.
    virtual CProductionRenderParameters* GetProductionParameters() const = 0;

protected:
    ~IRenderJob() = default;
};
