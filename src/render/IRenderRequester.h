#pragma once

class CRenderJob;

// Whoever asked for a render hears its outcome here, on the GUI thread. The job is valid only
// during the call; a requester that keeps one of its images clears the job's reference to it
// (the output image, or by emptying the slice list), and the manager frees the rest.
class IRenderRequester
{
public:
    // The job ran and its post-render operations succeeded.
    virtual void RenderComplete(CRenderJob* job) = 0;
    // The post-render operations failed, the job could not be run, or a band of a production
    // job failed (no file is written then).
    virtual void RenderFailed(CRenderJob* job) = 0;
    // A newer duplicate replaced the queued job before it ran, or the bands of a canvas or
    // preview job still failed on its last run.
    virtual void RenderSkipped(CRenderJob* job) = 0;

protected:
    ~IRenderRequester() = default;
};
