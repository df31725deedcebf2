/*
 * Carries one render job from its request to its pixels and files. On the GUI thread the lights
 * are copied with TakeLightSnapshots; RenderJobBlocking then makes the output, runs the passes
 * and, for a file job, has the manager write the files. Each pass goes through ProcessJob, which
 * cuts the map into row bands and maps a worker over them; FinishRenderRows and FinishPreviewRows
 * do the colour work on a range of finished rows. Bands and job share the output image, the
 * m_bClearOutput flag, which says that the next pass must clear its rows first, and the cancelled
 * and failed flags that end a job without a result.
 */
#include "render/CRenderJob.h"

#include "core/CCacheColour.h"
#include "core/CWorkerPool.h"
#include "core/ThreadHandOff.h"
#include "render/CBandMap.h"
#include "render/CColourConversionChunk.h"
#include "render/CColourTransformChunk.h"
#include "render/CRenderManager.h"
#include "render/CStagedOutputFile.h"
#include "render/IRenderRequester.h"
#include "scene/lightnode/CLightNodeBase.h"
#include "scene/lightnode/CLiveRenderSettings.h"
#include "scene/lightnode/CRenderJobChunk.h"
#include "scene/project/RUZOrAvaruziVazoridu.h"

#include <QDebug>

#include <unistd.h>

#include <algorithm>
#include <limits>
#include <new>

namespace {

// When sysconf cannot answer (it returns -1), the result is the largest size_t, so the size test
// in MakeOutput lets any map through and the allocation itself decides.
size_t PhysicalMemoryBytes()
{
    const long pages = sysconf(_SC_PHYS_PAGES);
    const long size = sysconf(_SC_PAGESIZE);
    return pages > 0 && size > 0 ? static_cast<size_t>(pages) * static_cast<size_t>(size)
                                 : std::numeric_limits<size_t>::max();
}

void ClearBandRows(CRenderJobChunk* band)
{
    // The cast holds because ProcessJob makes each band with a CRenderJob as its job.
    static_cast<CRenderJob*>(band->GetJob())->ClearOutputRows(band->GetFirstRow(),
                                                              band->GetEndRow());
}

} // namespace

// Atomic, so that jobs made on different threads cannot draw the same id.
std::atomic<unsigned> CRenderJob::sm_nNextUniqueIdentifier{1};

CRenderJob::CRenderJob(IRenderRequester& requester, CRenderManager* manager)
    : m_nUniqueId(sm_nNextUniqueIdentifier++)
    , m_pRequester(&requester)
    , m_pManager(manager)
{
}

CRenderJob::~CRenderJob()
{
    DestroyBands();
}

void CRenderJob::DestroyBands()
{
    qDeleteAll(m_lstBands);
    // The list is emptied after the delete because ProcessJob calls this before every pass and the
    // destructor calls it again; stale pointers would be deleted twice.
    m_lstBands.clear();
}

bool CRenderJob::IsThisJob(const CRenderJob& other) const
{
    return m_nUniqueId == other.m_nUniqueId;
}

bool CRenderJob::IsPotentialDuplicateJob(const CRenderJob& incoming) const
{
    // A forced canvas job gives way only to a newer forced one of the same map: a plain one
    // would leave out the lights that only the force renders.
    if (m_nDuplicateKind == JT_CANVAS_UPDATE && m_bForceAllNodes)
        return incoming.m_nDuplicateKind == JT_CANVAS_UPDATE && incoming.m_bForceAllNodes
            && incoming.m_pTargetRenderData == m_pTargetRenderData;
    // A production card and a canvas card of the same light are both needed: the production
    // render waits for its own.
    if (m_nDuplicateKind == JT_AREA_LIGHT_RENDER)
        return incoming.m_nPurpose == m_nPurpose && incoming.m_pNode && m_pNode &&
               incoming.m_pNode->m_nNodeId == m_pNode->m_nNodeId;
    // A slice is one light's part of one map: another light's slice, or another map's, is no
    // replacement, and the light would be left without one.
    if (m_nDuplicateKind == JT_CANVAS_SLICE_UPDATE)
        return incoming.m_nDuplicateKind == JT_CANVAS_SLICE_UPDATE && incoming.m_pNode && m_pNode
            && incoming.m_pNode->m_nNodeId == m_pNode->m_nNodeId
            && incoming.m_pTargetRenderData == m_pTargetRenderData;
    // For the remaining kinds an equal kind is enough, whatever the light or map. A plain canvas
    // job therefore also gives way to a forced one, which renders at least the same lights.
    return m_nDuplicateKind == incoming.m_nDuplicateKind;
}

bool CRenderJob::GivesWayWhileRunning() const
{
    return !(m_nDuplicateKind == JT_CANVAS_UPDATE && m_bForceAllNodes);
}

void CRenderJob::InitialiseSize(int nHeight)
{
    // A height of 512 gives a map of 1024 x 512.
    InitialiseSize(2 * nHeight, nHeight);
}

void CRenderJob::InitialiseSize(int nWidth, int nHeight)
{
    // A negative size becomes zero; cast directly, -1 would turn into 4294967295.
    m_nWidth = static_cast<unsigned>(std::max(nWidth, 0));
    m_nHeight = static_cast<unsigned>(std::max(nHeight, 0));
}

bool CRenderJob::IsHeight(int nHeight) const
{
    return nHeight >= 0 && m_nHeight == static_cast<unsigned>(nHeight);
}

unsigned CRenderJob::GetRenderWidth() const
{
    // The switch has no default, so a compiler can warn when a new job type is not handled.
    // GetRenderHeight must pick the same source for each type, or rows and row length would come
    // from different maps.
    switch (m_eJobType) {
    case JT_NODE_PREVIEW:
    case JT_LIST_PREVIEW:
    case JT_PRODUCTION_RENDER:
    case JT_PRESET_THUMBNAIL:
        return m_nWidth;
    case JT_CANVAS_UPDATE:
    case JT_CANVAS_SLICE_UPDATE:
        // The frame taken when the job started wins over the target, which may be resized while
        // the job runs; the bands and the image size must go on agreeing with each other.
        if (m_pFrame)
            return static_cast<unsigned>(m_pFrame->m_nWidth);
        [[fallthrough]];
    case JT_RESIZE_REQUEST:
    case JT_AREA_LIGHT_RENDER:
        return m_pTargetRenderData ? static_cast<unsigned>(m_pTargetRenderData->GetWidth()) : 0u;
    }
    return 0;
}

unsigned CRenderJob::GetRenderHeight() const
{
    switch (m_eJobType) {
    case JT_NODE_PREVIEW:
    case JT_LIST_PREVIEW:
    case JT_PRODUCTION_RENDER:
    case JT_PRESET_THUMBNAIL:
        return m_nHeight;
    case JT_CANVAS_UPDATE:
    case JT_CANVAS_SLICE_UPDATE:
        if (m_pFrame)
            return static_cast<unsigned>(m_pFrame->m_nHeight);
        [[fallthrough]];
    case JT_RESIZE_REQUEST:
    case JT_AREA_LIGHT_RENDER:
        return m_pTargetRenderData ? static_cast<unsigned>(m_pTargetRenderData->GetHeight())
                                   : 0u;
    }
    return 0;
}

std::string CRenderJob::GetJobIdentifierText() const
{
    switch (m_eJobType) {
    case JT_NODE_PREVIEW: return "Node Preview";
    case JT_LIST_PREVIEW: return "List Preview";
    case JT_CANVAS_UPDATE: return m_bForRenderer ? "Glowvex Canvas Update" : "Canvas Update";
    case JT_CANVAS_SLICE_UPDATE:
        return m_bForRenderer ? "Glowvex Canvas Slice Update" : "Canvas Slice Update";
    case JT_RESIZE_REQUEST:
        return "Resize request " + std::to_string(GetRenderWidth()) + " for "
             + (m_pTargetRenderData ? m_pTargetRenderData->GetName() : std::string());
    case JT_PRODUCTION_RENDER: return "Production Render";
    case JT_PRESET_THUMBNAIL: return "Preset Thumbnail";
    case JT_AREA_LIGHT_RENDER: return "Area Light Render";
    }
    return "<UNKNOWN JOB TYPE>";
}

CLiveRenderSettings* CRenderJob::GetTargetRenderData() const
{
    // Null both for a job with no target and for a target of another class. The size methods read
    // the base pointer instead, so they work for either class.
    return dynamic_cast<CLiveRenderSettings*>(m_pTargetRenderData);
}

std::shared_ptr<const CCanvasFrame> CRenderJob::GetCanvasFrame() const
{
    if (m_pFrame)
        return m_pFrame;
    const CLiveRenderSettings* target = GetTargetRenderData();
    return target ? target->GetFrame() : nullptr;
}

void CRenderJob::FillNeutralBlendValue(CCacheColour* image, size_t count,
                                       const CLightNodeBase& node)
{
    float value = 0.0f;
    // The value goes into alpha as well as colour. An inverted low pass leaves through the last
    // branch with the other modes, so its pixels keep what the caller put there.
    if (node.GetMasterBlend() == eBMT_LowPass && !node.GetMasterInvertBlend())
        value = 3.4028235e38f;
    else if (node.GetMasterBlend() == eBMT_Multiply)
        value = 1.0f;
    else
        return;
    std::fill_n(image, count, CCacheColour{value, value, value, value});
}

void CRenderJob::ClearOutputRows(unsigned first, unsigned end)
{
    CCacheColour* image = GetOutputImage();
    // Held as size_t so that row * width below is computed in 64 bits on a 64-bit platform and
    // cannot wrap for a large map.
    const size_t width = GetRenderWidth();
    // The end is cut to the map's height, and an empty or reversed range returns before a pixel is
    // touched.
    end = std::min(end, GetRenderHeight());
    if (!image || first >= end)
        return;
    const bool neutral = m_pRenderNode && m_eJobType != JT_PRODUCTION_RENDER;
    // Row by row: a cancel stops the clearing of a large map too.
    for (unsigned row = first; row < end && !IsCancelled(); ++row) {
        CCacheColour* pixels = image + row * width;
        std::fill_n(pixels, width, CCacheColour{0.0f, 0.0f, 0.0f, 0.0f});
        if (neutral)
            FillNeutralBlendValue(pixels, width, *m_pRenderNode);
    }
}

void CRenderJob::ClearOutput()
{
    int bandCount = 0, rowsPerBand = 0, remainder = 0;
    CRenderManager::GetIdealChunking(*this, bandCount, rowsPerBand, remainder);
    auto band = [&](size_t i) {
        // The last band takes the rows left over. Ten rows cut into 4 bands of 2 with a remainder
        // of 2 give 0-2, 2-4, 4-6 and 6-10.
        const auto first = static_cast<unsigned>(i) * static_cast<unsigned>(rowsPerBand);
        const unsigned end = first + static_cast<unsigned>(rowsPerBand)
                           + (i + 1 == static_cast<size_t>(bandCount)
                                  ? static_cast<unsigned>(remainder) : 0u);
        ClearOutputRows(first, end);
    };
    // The lambda refers to locals of this method, so Run has to finish every band before it
    // returns.
    CWorkerPool::Shared().Run(static_cast<size_t>(std::max(bandCount, 1)), band);
    m_bClearOutput = false;
}

bool CRenderJob::MakeOutput()
{
    const unsigned width = GetRenderWidth();
    const unsigned height = GetRenderHeight();
    // One factor is widened before the multiplication: 65536 x 65536 is 4294967296, which would
    // wrap to 0 in 32 bits.
    const size_t pixels = static_cast<size_t>(width) * height;
    // An image is made here just for a job whose output pointer leads to its own image; a job that
    // writes into somebody else's buffer keeps that buffer.
    if (m_bMakeOutput && m_ppOutputImage == &m_pOwnImage && !m_pOwnImage) {
        // A map larger than the machine's memory, or one it cannot have now, fails its job;
        // it never ends the program. Its pages are cleared by the bands that render them.
        if (pixels <= PhysicalMemoryBytes() / sizeof(CCacheColour))
            m_pOwnImage = new (std::nothrow) CCacheColour[pixels];
        if (!m_pOwnImage) {
            ReportBandFailure("There is not enough memory for a map of " + std::to_string(width)
                              + " x " + std::to_string(height) + " pixels.");
            return false;
        }
        m_bClearOutput = true;
    }
    if (m_bMakeOutput && m_bDisplayImage && !m_pDisplayImage) {
        // Three bytes a pixel, zeroed by the trailing parentheses, because FinishPreviewRows
        // leaves out the rows of a cancelled job and they would otherwise hold arbitrary bytes.
        m_pDisplayImage = new (std::nothrow) unsigned char[pixels * 3]();
        if (!m_pDisplayImage) {
            ReportBandFailure("There is not enough memory for a display image of "
                              + std::to_string(width) + " x " + std::to_string(height)
                              + " pixels.");
            return false;
        }
    }
    // Lowered once both images exist, so a run that ran out of memory leaves the request standing
    // for the next run.
    m_bMakeOutput = false;
    if (m_pManager && !m_pManager->PrepareFileBasedOutput(*this)) {
        qDebug("Error pInFile rendering job - Failed to prepare for filebased rendering!");
        ReportBandFailure("The temporary file " + m_strTempOutputFile + " could not be opened.");
        return false;
    }
    return true;
}

void CRenderJob::TakeCardFormat(IOutputFileConversion& conversion)
{
    m_nCardLightId = m_pNode ? m_pNode->m_nNodeId : ZARIM_NO_LIGHT_ID;
    m_CardFormat = CAreaLightHelpers::GetSuitableCardFormat(conversion);
}

void CRenderJob::TakeLightSnapshots()
{
    m_vecLightSnapshots.clear();
    // Jobs other than the canvas and production ones have a single light, so one copy is made and
    // becomes the render node at once.
    if (m_eJobType != JT_CANVAS_UPDATE && m_eJobType != JT_PRODUCTION_RENDER) {
        m_pNodeSnapshot = m_pNode ? m_pNode->CreateRenderSnapshot() : nullptr;
        m_pRenderNode = m_pNodeSnapshot.get();
        return;
    }
    // The node of a node-list job is the light its last pass rendered.
    m_pNodeSnapshot.reset();
    m_pRenderNode = nullptr;
    RUZOrAvaruziVazoridu* project = m_pManager ? m_pManager->GetProjectSettings() : nullptr;
    for (CLightNodeBase* light : m_vecNodeList) {
        if (!light)
            break;
        // Without a project, a job that is not forced renders none of its lights.
        const bool renders = m_bForceAllNodes || (project && project->CanLightBeRendered(light));
        // A light that is left out still gets a null entry: Run uses one index for the snapshots
        // and the node list, and skipping the entry would pair later copies with the wrong lights.
        m_vecLightSnapshots.push_back(renders ? light->CreateRenderSnapshot() : nullptr);
    }
}

void CRenderJob::PrepareToRunAgain()
{
    // Run moves each finished image out of the output pointer into this list, so the slices are
    // the sole holders of those arrays.
    for (SliceEntry& entry : m_vecSliceList)
        delete[] entry.first.second;
    m_vecSliceList.clear();
    // The manager prepares a fresh image in place of the one the failed run wrote into.
    if (m_ppOutputImage == &m_pOwnImage) {
        delete[] m_pOwnImage;
        m_pOwnImage = nullptr;
        m_bClearOutput = false;
    }

    m_bFailed = false;
    const std::lock_guard<std::mutex> lock(m_FailureMutex);
    m_strBandFailure.clear();
}

std::string CRenderJob::GetBandFailure() const
{
    const std::lock_guard<std::mutex> lock(m_FailureMutex);
    return m_strBandFailure;
}

void CRenderJob::ReportBandFailure(const std::string& error)
{
    const std::lock_guard<std::mutex> lock(m_FailureMutex);
    // Test and store happen under one lock, so when two bands fail together the first message
    // stays and the second is dropped. The flag is raised after the text is stored, and an empty
    // message is replaced so that a failure has a reason to show.
    if (!m_bFailed)
        m_strBandFailure = error.empty() ? "a render band failed" : error;
    m_bFailed = true;
}

void CRenderJob::RenderJobBlocking(CRenderJob* job)
{
    if (!job)
        return;
    // Receive here and Send at the end form a pair; all of this thread's work on the job belongs
    // between them.
    ThreadHandOff::Receive(job);
    if (!job->IsCancelled() && job->MakeOutput())
        Run(job);
    // An image no pass has cleared (no light rendered into it) is cleared all the same.
    if (job->m_bClearOutput && job->GetOutputImage() && !job->IsCancelled() && !job->HasFailed())
        job->ClearOutput();
    if (job->m_nOutputKind == sm_nOutputFile && job->m_pManager) {
        // This is reached for cancelled and failed file jobs too, not just for those that
        // rendered.
        job->m_bFilesWritten = job->m_pManager->PerformPostRenderOperations(job);
        // Nothing reads a file job's own image once its files are written; freeing a large
        // map here spares the GUI thread the unmapping.
        if (job->m_ppOutputImage == &job->m_pOwnImage) {
            delete[] job->m_pOwnImage;
            job->m_pOwnImage = nullptr;
        }
    }
    ThreadHandOff::Send(job);
}

void CRenderJob::Run(CRenderJob* job)
{
    const std::string text = job->GetJobIdentifierText();
    const size_t pixels = static_cast<size_t>(job->GetRenderWidth()) * job->GetRenderHeight();
    switch (job->m_eJobType) {
    case JT_CANVAS_UPDATE:
    case JT_PRODUCTION_RENDER: {
        const bool canvas = job->m_eJobType == JT_CANVAS_UPDATE;
        // Entries that end up skipped count as passes too. With 4 entries, each pass stands for 25
        // of the 100 progress points.
        job->m_fPassCount = static_cast<float>(job->m_vecNodeList.size());
        // The snapshots end where the node list does (at its first null entry).
        for (size_t i = 0; i < job->m_vecLightSnapshots.size(); ++i) {
            CLightNodeBase* light = job->m_vecLightSnapshots[i].get();
            if (!light)
                continue;
            // The live light labels the slice, while the bands read the copy in m_pRenderNode; the
            // two must change together for each pass.
            job->m_pNode = job->m_vecNodeList[i];
            job->m_pRenderNode = light;
            // An image still waiting to be cleared gets its neutral value from ClearOutputRows,
            // band by band, so filling it here as well would be wasted.
            if (canvas && job->GetOutputImage() && !job->m_bClearOutput)
                FillNeutralBlendValue(job->GetOutputImage(), pixels, *light);
            const bool card = light->GetRenderToCard();
            // A light that renders to a card is left out of the production map and of canvas jobs
            // made for the renderer; an ordinary canvas job still renders it, and other lights
            // always render.
            const bool render = !(card && !canvas) && !(card && job->m_bForRenderer);
            // A skipped light still hands over a slice below, and no band will clear its image, so
            // it is cleared here; otherwise the slice would hold uninitialised memory.
            if (canvas && !render && job->m_bClearOutput && job->GetOutputImage())
                job->ClearOutput();
            // A failed pass ends the whole job. Slices gathered so far stay in the list until
            // PrepareToRunAgain or the job's owner deals with them.
            if (render && !ProcessJob(job)) {
                qWarning("BlockingRenderFunction cancelling due to failed ProcessJob \"%u\" - %s",
                        job->m_nUniqueId, text.c_str());
                return;
            }
            if (canvas && job->m_ppOutputImage) {
                // The image changes hands: the slice takes the array and the output pointer is
                // emptied, so that the next pass cannot write into a finished slice.
                job->m_vecSliceList.push_back({{job->m_pNode, *job->m_ppOutputImage},
                                               light->GetMasterBlend()});
                *job->m_ppOutputImage = nullptr;
                // No new image follows the last entry of the list. The output then stays null,
                // which also keeps RenderJobBlocking from clearing anything after the passes.
                if (i + 1 < job->m_vecNodeList.size()) {
                    *job->m_ppOutputImage = new CCacheColour[pixels];
                    // The new array is uninitialised, so the next pass has to clear it.
                    job->m_bClearOutput = true;
                }
            }
        }
        break;
    }
    case JT_RESIZE_REQUEST:
        qWarning("Resizing render height to %u: Job \"%u\" - %s", job->GetRenderHeight(),
                job->m_nUniqueId, text.c_str());
        if (CLiveRenderSettings* target = job->GetTargetRenderData())
            target->UpdateRenderSize(static_cast<int>(job->m_nHeight));
        break;
    default:
        // A card light's slice for the renderer is delivered blank: the image is cleared and no
        // band runs.
        if (job->m_eJobType == JT_CANVAS_SLICE_UPDATE && job->m_bForRenderer
            && job->m_pRenderNode && job->m_pRenderNode->GetRenderToCard()) {
            if (job->m_bClearOutput)
                job->ClearOutput();
            break;
        }
        // The result is just logged here, since the cancelled and failed flags on the job already
        // carry the outcome.
        if (!ProcessJob(job))
            qWarning("BlockingRenderFunction canceling due to failed ProcessJob \"%u\" - %s",
                    job->m_nUniqueId, text.c_str());
        break;
    }
}

bool CRenderJob::ProcessJob(CRenderJob* job)
{
    if (!job)
        return false;
    // Canvas and production jobs come here once per light, so the bands of the previous pass are
    // dropped first.
    job->DestroyBands();
    if (job->IsCancelled())
        return false;
    int bandCount = 0, rowsPerBand = 0, remainder = 0;
    CRenderManager::GetIdealChunking(*job, bandCount, rowsPerBand, remainder);
    for (int i = 0; i < bandCount; ++i) {
        // A band's share of the whole job's progress: 10 bands in a job of 4 passes count 2.5
        // points each.
        const float progress = 100.0f / static_cast<float>(bandCount) / job->m_fPassCount;
        const unsigned first = static_cast<unsigned>(i * rowsPerBand);
        const unsigned end = first + static_cast<unsigned>(rowsPerBand)
                           + (i + 1 == bandCount ? static_cast<unsigned>(remainder) : 0u);
        job->m_lstBands.append(new CRenderJobChunk(job, first, end, progress));
    }

    // The preview worker is the default and also serves cards of either purpose and jobs with an
    // unset purpose. Production maps, canvas updates and canvas slices switch to the render
    // worker.
    void (*worker)(CRenderJobChunk*) = &CRenderJobChunk::ProcessPreviewChunk;
    const char* text = "Fire Off ProcessPreviewChunk:";
    const eJobType type = job->m_eJobType;
    if (job->m_nPurpose == sm_nPurposeProduction) {
        if (type == JT_AREA_LIGHT_RENDER) {
            text = "Fire Off Card Render job for production render - ????:";
        } else {
            worker = &CRenderJobChunk::ProcessRenderChunk;
            text = "Fire Off ProcessRenderChunk:";
        }
    } else if (job->m_nPurpose == sm_nPurposePreview) {
        if (type == JT_CANVAS_UPDATE || type == JT_CANVAS_SLICE_UPDATE) {
            worker = &CRenderJobChunk::ProcessRenderChunk;
            text = "Fire Off ProcessRenderChunk:";
        } else if (type == JT_AREA_LIGHT_RENDER) {
            text = "Fire Off Card Render job for canvas update - ProcessPreviewChunk:";
        }
    }
    // Clearing goes into the band itself, just before its rows are rendered. The worker is a plain
    // function pointer, so the lambdas cannot capture the chosen worker; hence one lambda for
    // each.
    if (job->m_bClearOutput && worker == &CRenderJobChunk::ProcessRenderChunk)
        worker = [](CRenderJobChunk* band) {
            ClearBandRows(band);
            CRenderJobChunk::ProcessRenderChunk(band);
        };
    else if (job->m_bClearOutput)
        worker = [](CRenderJobChunk* band) {
            ClearBandRows(band);
            CRenderJobChunk::ProcessPreviewChunk(band);
        };
    qWarning("%s \"%u\"", text, job->m_nUniqueId);
    CBandMap::Run(job->m_lstBands, worker);
    // Lowered after Run, which must have finished all bands by then: the flag speaks for the whole
    // map, and the result below is read from what the bands reported.
    job->m_bClearOutput = false;
    return !job->IsCancelled() && !job->m_bFailed;
}

void CRenderJob::FinishRenderRows(unsigned firstRow, unsigned endRow)
{
    CCacheColour* image = GetOutputImage();
    // Canvas and preview pixels pass through unchanged here, as do those of a production job whose
    // output kind is unset.
    if (m_eJobType != JT_PRODUCTION_RENDER || !image || endRow <= firstRow || IsCancelled()
        || (m_nOutputKind != sm_nOutputMemory && m_nOutputKind != sm_nOutputFile))
        return;
    const unsigned width = GetRenderWidth();
    CCacheColour* rows = image + static_cast<size_t>(firstRow) * width;
    const size_t count = static_cast<size_t>(endRow - firstRow) * width;
    for (size_t i = 0; i < count; ++i) {
        CCacheColour& p = rows[i];
        // Negative colour becomes 0 while values above 1 are kept: -0.2 gives 0 and 3.5 stays. The
        // order of the arguments matters: with 0 first, std::max also turns a NaN into 0, but with
        // the channel first it would return the NaN.
        p.r = std::max(0.0f, p.r);
        p.g = std::max(0.0f, p.g);
        p.b = std::max(0.0f, p.b);
        p.a = std::clamp(p.a, 0.0f, 1.0f);
    }
    // The clamp comes first so that the colour transform never meets a negative channel.
    CColourTransformChunk::TransformImage(m_pProcessor, rows, width, endRow - firstRow);
}

void CRenderJob::FinishPreviewRows(unsigned firstRow, unsigned endRow)
{
    CCacheColour* image = GetOutputImage();
    if (!image || endRow <= firstRow || IsCancelled())
        return;
    const unsigned width = GetRenderWidth();
    CCacheColour* rows = image + static_cast<size_t>(firstRow) * width;
    const unsigned rowCount = endRow - firstRow;
    // Runs even without a display image, so the float pixels are transformed either way; reducing
    // to the displayed channel and making bytes happen just for display.
    CColourTransformChunk::TransformImage(m_pProcessor, rows, width, rowCount);
    if (!m_bDisplayImage || !m_pDisplayImage)
        return;
    // Must precede the byte loop, which reads the reduced pixels back from the same image.
    CColourConversionChunk::ReduceImage(rows, width, rowCount, firstRow, m_eDisplayedChannel);
    const auto toByte = [](float channel, float alpha) -> unsigned char {
        const float value = channel * alpha * 255.0f;
        // Written as a negated test so that NaN gives 0 along with zero and negative values. The
        // cap at 255 comes before the cast because converting an out-of-range float to a byte is
        // undefined. The fraction is dropped: channel 0.5 at alpha 1 is 127.5 and becomes 127.
        if (!(value > 0.0f))
            return 0;
        return static_cast<unsigned char>(std::min(value, 255.0f));
    };
    for (unsigned y = firstRow; y < endRow; ++y) {
        for (unsigned x = 0; x < width; ++x) {
            const CCacheColour& p = image[static_cast<size_t>(y) * width + x];
            // Here y counts from the top of the map, not of the band, so bands write separate
            // parts of the buffer. In a map 100 wide, x 5 on row 2 is pixel 205 and starts at byte
            // 615.
            unsigned char* bytes = m_pDisplayImage + 3 * (static_cast<size_t>(y) * width + x);
            bytes[0] = toByte(p.r, p.a);
            bytes[1] = toByte(p.g, p.a);
            bytes[2] = toByte(p.b, p.a);
        }
    }
}

// This and the three slots below pass the job's progress on to its manager; for a job without a
// manager they do nothing.
void CRenderJob::slotJobStarted()
{
    if (m_pManager)
        m_pManager->JobStarted(*this);
}

void CRenderJob::slotJobCanceled()
{
    if (m_pManager)
        m_pManager->JobCanceled(*this);
}

void CRenderJob::slotJobFinished()
{
    if (m_pManager)
        m_pManager->JobFinished(*this);
}

void CRenderJob::slotJobProcessed(int nIndex)
{
    if (m_pManager)
        m_pManager->JobProcessed(*this, nIndex);
}
