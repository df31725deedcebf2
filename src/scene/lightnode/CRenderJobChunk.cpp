/*
 * Renders one band of rows of a job and reports the outcome back to that job. The two static entry
 * points check the band and its job, log the start, let RenderRows choose the light node's render
 * call by job type, then hand the rows to the job for finishing. Bands share the job and its node,
 * while each has its own thread state. A failure travels as a false return plus an error text,
 * which the entry point passes to ReportBandFailure before the rows are finished.
 */
#include "scene/lightnode/CRenderJobChunk.h"

// Before OpenImageIO's texture header (through CSharedTextureSystem.h), which otherwise declares a
// placeholder Imath::V3f.
#include <Imath/ImathVec.h>

#include "core/CCacheColour.h"
#include "scene/shading/CSharedTextureSystem.h"
#include "scene/lightnode/CLightNodeBase.h"
#include "scene/shading/CThreadState.h"
#include "scene/lightnode/IRenderJob.h"

#include "scene/lightnode/CProductionRenderParameters.h"
#include "scene/lightnode/IProgressCallback.h"

#include <QDebug>
#include <QString>

#include <cmath>

namespace {

QByteArray NodeName(const CLightNodeBase* node)
{
    // Returned by value, so a caller's constData() stays valid until the end of the full logging
    // statement. A null node gives an empty name.
    return node ? QString::fromWCharArray(node->GetName()).toUtf8() : QByteArray();
}

} // namespace

CRenderJobChunk::CRenderJobChunk(IRenderJob* job, unsigned firstRow, unsigned endRow,
                                 float progress)
    : m_pJob(job)
    , m_nFirstRow(firstRow)
    , m_nEndRow(endRow)
    , m_fProgress(progress)
    , m_pThreadState(std::make_unique<CThreadState>())
{
    // A missing job or node is tolerated here; RenderRows turns it into an error text.
    if (m_pJob && m_pJob->GetLightNode())
        m_pJob->GetLightNode()->ReserveMemoryForRendering(*m_pThreadState);
}

CRenderJobChunk::~CRenderJobChunk() = default;

bool CRenderJobChunk::RenderRows(std::string& error)
{
    CLightNodeBase* node = m_pJob ? m_pJob->GetLightNode() : nullptr;
    if (!node) {
        error = "Render band without a job or light node";
        return false;
    }
    if (!CSharedTextureSystem::AccessTextureCache()) {
        error = "Render band without the shared texture system";
        return false;
    }
    CThreadState& state = *m_pThreadState;
    // Done here and not in the constructor, because this call runs on the worker thread that will
    // use the state.
    state.InitialiseOnThreadTextureSystem();

    const unsigned width = m_pJob->GetRenderWidth();
    const unsigned height = m_pJob->GetRenderHeight();
    const eJobType type = m_pJob->GetJobType();
    // Only these types get the extent scaled by angle; the others keep the full render size set
    // just below.
    const bool scaled = type == JT_CANVAS_UPDATE || type == JT_CANVAS_SLICE_UPDATE
                     || type == JT_PRODUCTION_RENDER;
    state.m_fEffectiveRenderWidth = static_cast<float>(width);
    state.m_fEffectiveRenderHeight = static_cast<float>(height);
    if (scaled) {
        // The light's extent in render pixels; a job without a span keeps the render size.
        const float hint = node->GetRenderAngleHint();
        const float span = m_pJob->GetAngularWidth();
        // A hint of a quarter of the span on a 2000 pixel wide job gives 500. A zero span divides
        // to infinity or NaN, which the finite test rejects, so the render size stays.
        const float w = static_cast<float>(width) * hint / span;
        const float h = static_cast<float>(height) * hint / span;
        if (std::isfinite(w) && std::isfinite(h)) {
            state.m_fEffectiveRenderWidth = std::trunc(w);
            state.m_fEffectiveRenderHeight = std::trunc(h);
        }
    }

    // Production and canvas renders take the whole band in one call; the other types fall through
    // to the row loop.
    switch (type) {
    case JT_PRODUCTION_RENDER:
        return node->RenderProductionChunk(*this, state, error);
    case JT_CANVAS_UPDATE:
    case JT_CANVAS_SLICE_UPDATE:
        return node->RenderCanvasChunk(*this, state, error);
    default:
        break;
    }
    // Row by row, so that a cancel stops the band at its next row.
    for (unsigned row = m_nFirstRow; row < m_nEndRow && !m_pJob->IsCancelled(); ++row)
        if (!node->CreatePreviewFloat(static_cast<int>(width), static_cast<int>(height),
                                      static_cast<int>(row), static_cast<int>(row + 1),
                                      m_pJob->GetOutputImage(),
                                      static_cast<int>(width * sizeof(CCacheColour)), state))
            return false;
    // Also reached when a cancel ended the loop early or the band is empty, so neither counts as a
    // failure.
    return true;
}

void CRenderJobChunk::ProcessRenderChunk(CRenderJobChunk* band)
{
    if (!band)
        return;
    IRenderJob* job = band->m_pJob;
    if (!job) {
        qCritical("Invalid Job Chunk Trying To Start: No job pointer!");
        return;
    }
    // Returns before the finishing call, so a band cancelled before its start never reaches
    // FinishRenderRows.
    if (job->IsCancelled())
        return;
    const CLightNodeBase* node = job->GetLightNode();
    const std::string text = job->GetJobIdentifierText();
    qWarning(" *** Job Chunk Starting Render %u[%u - %s] %s from %u to %u", job->GetUniqueId(),
             node ? node->m_nNodeId : 0u, NodeName(node).constData(), text.c_str(),
             band->m_nFirstRow, band->m_nEndRow);
    // A job of another type skips rendering here, yet its rows are still finished below.
    const eJobType type = job->GetJobType();
    if (type == JT_PRODUCTION_RENDER || type == JT_CANVAS_UPDATE
        || type == JT_CANVAS_SLICE_UPDATE) {
        std::string error;
        if (!band->RenderRows(error)) {
            qCritical("Failed to render %s chunk with range [%u-%u]. Error: %s",
                      type == JT_PRODUCTION_RENDER ? "production" : "canvas", band->m_nFirstRow,
                      band->m_nEndRow, error.c_str());
            job->ReportBandFailure(error);
        }
    }
    qWarning(" *** Job Chunk Complete \"%u\" - %s from %u to %u", job->GetUniqueId(),
             text.c_str(), band->m_nFirstRow, band->m_nEndRow);
    // Runs after a failure too, and after a cancel that came during rendering, so the job must
    // cope with rows that hold no result.
    job->FinishRenderRows(band->m_nFirstRow, band->m_nEndRow);
}

void CRenderJobChunk::ProcessPreviewChunk(CRenderJobChunk* band)
{
    if (!band)
        return;
    IRenderJob* job = band->m_pJob;
    if (!job) {
        qCritical("Invalid Job Chunk Trying To Start: No job pointer!");
        return;
    }
    if (job->IsCancelled())
        return;
    const std::string text = job->GetJobIdentifierText();
    qWarning(" *** Job Chunk Starting Preview \"%u\" - %s(Name:\"%s\") from \"%u\" to \"%u\"",
             job->GetUniqueId(), text.c_str(), NodeName(job->GetLightNode()).constData(),
             band->m_nFirstRow, band->m_nEndRow);
    std::string error;
    // The image is tested first because the preview path writes straight into it. Without one
    // RenderRows is not called and the error text stays empty.
    if (!job->GetOutputImage() || !band->RenderRows(error)) {
        qCritical("Failed to render preview float with range [%u-%u].", band->m_nFirstRow,
                  band->m_nEndRow);
        job->ReportBandFailure(error);
    }
    job->FinishPreviewRows(band->m_nFirstRow, band->m_nEndRow);
    const CProductionRenderParameters* parameters = job->GetProductionParameters();
    // Cancellation is asked again because it may have come while the rows rendered; a band that
    // failed still reports its step.
    if (parameters && parameters->m_pProgressCallback && !job->IsCancelled())
        parameters->m_pProgressCallback->UpdateProgressBar(band->m_fProgress);
    qWarning(" *** Job Chunk Complete \"%u\" - %s from \"%u\" to \"%u\"", job->GetUniqueId(),
             text.c_str(), band->m_nFirstRow, band->m_nEndRow);
}
