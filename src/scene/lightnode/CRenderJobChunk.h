#pragma once

#include <memory>
#include <string>

class CThreadState;
class IRenderJob;

// One band of rows of a render job, run on a worker thread. It owns the thread state in which
// the job's light node evaluates its shader graph, so bands of one job run without locks.
class CRenderJobChunk
{
public:
    // Creates the thread state and lets the job's node reserve its graph in it.
    CRenderJobChunk(IRenderJob* job, unsigned firstRow, unsigned endRow, float progress);
    virtual ~CRenderJobChunk();
    CRenderJobChunk(const CRenderJobChunk&) = delete;
    CRenderJobChunk& operator=(const CRenderJobChunk&) = delete;

    // On the worker thread: prepares the thread state for this thread and the light's extent,
    // then renders the band's rows through the job's light node by job type (production,
    // canvas, or else a preview). False fails the job; error may then hold a text. A cancel
    // of the job stops the band at its next row.
    bool RenderRows(std::string& error);

    // Band workers of a render job, run on the pool; a null band, or a band of a cancelled job,
    // does nothing. A band that cannot render its rows logs why and fails its job
    // (ReportBandFailure); it still completes.
    // Canvas and production renders; then the job finishes the rows (FinishRenderRows).
    static void ProcessRenderChunk(CRenderJobChunk* band);
    // Previews, thumbnails and cards; then the job finishes the rows (FinishPreviewRows) and
    // a production progress callback hears the band's progress step.
    static void ProcessPreviewChunk(CRenderJobChunk* band);

    IRenderJob* GetJob() const { return m_pJob; }
    unsigned GetFirstRow() const { return m_nFirstRow; }
    // One past the band's last row.
    unsigned GetEndRow() const { return m_nEndRow; }
    // Handed to the progress callback when a production band is done.
    float GetProgress() const { return m_fProgress; }
    CThreadState& AccessThreadState() const { return *m_pThreadState; }

private:
    IRenderJob* m_pJob;
    unsigned m_nFirstRow;
    unsigned m_nEndRow;
    float m_fProgress;
    std::unique_ptr<CThreadState> m_pThreadState;
};
