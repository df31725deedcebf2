#pragma once

#include "scene/lightnode/eJobType.h"

#include <memory>
#include <string>

struct CCacheColour;
struct CCanvasFrame;
class CLightNodeBase;
class CLiveRenderSettings;
class CProductionRenderParameters;

// One queued render as its row bands and its light node see it.
class IRenderJob
{
public:
    virtual unsigned GetUniqueId() const = 0;
    // The job's kind as the logs name it.
    virtual std::string GetJobIdentifierText() const = 0;
    virtual eJobType GetJobType() const = 0;
    // The light the bands render: the job's own copy, which nothing else changes meanwhile.
    virtual CLightNodeBase* GetLightNode() const = 0;
    // Render width x render height pixels, row after row.
    virtual CCacheColour* GetOutputImage() const = 0;
    virtual unsigned GetRenderWidth() const = 0;
    virtual unsigned GetRenderHeight() const = 0;
    // Longitude span of the job's image in radians (2 pi for a whole map).
    virtual float GetAngularWidth() const = 0;
    // Canvas jobs only; null otherwise.
    virtual CLiveRenderSettings* GetTargetRenderData() const = 0;
    // Canvas jobs only, null otherwise: the frame of the target the job renders for, taken
    // when it started (the target's present one before that).
    virtual std::shared_ptr<const CCanvasFrame> GetCanvasFrame() const = 0;
    // Production jobs only; null otherwise.
    virtual CProductionRenderParameters* GetProductionParameters() const = 0;
    // The job was cancelled: a band stops at its next row and its rows are no result.
    virtual bool IsCancelled() const = 0;

    // Called by a band on its worker thread once it has rendered rows first to end (one past
    // the last) of a canvas or production render, or of a preview: the job's own post-processing
    // of those rows (clamping, colour transform, display bytes).
    virtual void FinishRenderRows(unsigned firstRow, unsigned endRow) = 0;
    virtual void FinishPreviewRows(unsigned firstRow, unsigned endRow) = 0;
    // Called by a band on its worker thread that could not render its rows: the job fails.
    virtual void ReportBandFailure(const std::string& error) = 0;

protected:
    ~IRenderJob() = default;
};
