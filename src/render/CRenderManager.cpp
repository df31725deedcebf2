#include "render/CRenderManager.h"

#include "core/CCacheColour.h"
#include "core/ThreadHandOff.h"
#include "render/CRenderJob.h"
#include "render/CRowBandRule.h"
#include "render/IRenderRequester.h"
#include "scene/lightnode/CLightNodeBase.h"
#include "scene/lightnode/CLiveRenderSettings.h"
#include "scene/lightnode/CProductionRenderParameters.h"
#include "scene/project/RUZOrAvaruziVazoridu.h"

#include <QDebug>
#include <QMutexLocker>
#include <QSemaphore>
#include <QtConcurrent>

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <memory>
#include <new>
#include <string>
#include <system_error>

namespace {

// The most jobs a log of the queue lists.
constexpr int kMostJobsLogged = 16;

// How long a new job thread may take to run its first (empty) task.
constexpr int kJobThreadStartMs = 5000;

// A job's line: in the base log for a production render, which the user waits for and which is
// rare; at the verbose level for the many canvas and preview jobs every edit or load queues.
__attribute__((format(printf, 2, 3))) void LogJobLine(const CRenderJob& job, const char* format,
                                                       ...)
{
    va_list arguments;
    va_start(arguments, format);
    va_list measure;
    va_copy(measure, arguments);
    const int length = std::vsnprintf(nullptr, 0, format, measure);
    va_end(measure);
    std::string text(static_cast<size_t>(std::max(length, 0)) + 1, '\0');
    std::vsnprintf(text.data(), text.size(), format, arguments);
    va_end(arguments);
    text.pop_back();
    if (job.m_nPurpose == CRenderJob::sm_nPurposeProduction)
        qDebug("%s", text.c_str());
    else
        qWarning("%s", text.c_str());
}

// The log line needs memory as well: without it the result goes untold.
void TellNoMemoryForResult(unsigned id)
{
    try {
        qCritical("Render job \"%u\": no memory to show its result", id);
    } catch (const std::bad_alloc&) {
    }
}

} // namespace

CRenderManager::CRenderManager(RUZOrAvaruziVazoridu& settings, const char* name,
                               IOutputFileConversion& conversion)
    : m_strName(name ? name : "")
    , m_pProjectSettings(&settings)
    , m_pOutputFileConversion(&conversion)
{
    m_JobThread.setMaxThreadCount(1);
}

CRenderManager::~CRenderManager()
{
    Shutdown();
}

void CRenderManager::Startup()
{
    // The job thread is made now and kept while no wait for the jobs lets it go: a thread pool
    // whose thread the system did not make says nothing and waits for it for ever, and every job
    // with it.
    if (!m_bJobThreadKept) {
        m_JobThread.setExpiryTimeout(-1);
        const auto ran = std::make_shared<QSemaphore>();
        m_JobThread.start([ran] { ran->release(); });
        if (!ran->tryAcquire(1, kJobThreadStartMs))
            throw std::system_error(
                std::make_error_code(std::errc::resource_unavailable_try_again), m_strName);
        m_bJobThreadKept = true;
    }
    m_bRunning = true;
}

void CRenderManager::Shutdown()
{
    m_bRunning = false;
    {
        // No one takes the running job's result now: it stops at its bands' next rows and
        // writes nothing, so the wait below is short whatever its size.
        QMutexLocker lock(&m_QueueMutex);
        if (m_pCurrentJob)
            m_pCurrentJob->m_bCancelled = true;
    }
    PurgeRenderQueue();
    // Nothing runs now; what is left goes before the targets it names (canvases, nodes) do.
    QMutexLocker lock(&m_QueueMutex);
    while (!m_lstQueue.isEmpty())
        CleanUpMemoryFromCompletedJob(m_lstQueue.takeLast());
    m_bBusy = false;
    m_pCurrentJob = nullptr;
}

int CRenderManager::GetQueueLength() const
{
    QMutexLocker lock(&m_QueueMutex);
    return m_lstQueue.size();
}

unsigned CRenderManager::GetOldestJobId() const
{
    QMutexLocker lock(&m_QueueMutex);
    unsigned oldest = m_pCurrentJob ? m_pCurrentJob->m_nUniqueId : 0xFFFFFFFFu;
    for (const CRenderJob* job : m_lstQueue)
        oldest = std::min(oldest, job->m_nUniqueId);
    return oldest;
}

void CRenderManager::AbortRenderJob(unsigned)
{
}

void CRenderManager::CancelJob(unsigned id)
{
    QMutexLocker lock(&m_QueueMutex);
    unsigned index = 0;
    CRenderJob* job = GetJobFromJobList(id, index);
    if (!job)
        return;
    qWarning("Cancelling render job \"%u\" - %s", id, job->GetJobIdentifierText().c_str());
    job->m_bCancelled = true;
    if (job == m_pCurrentJob)
        return;
    m_lstQueue.removeAt(static_cast<int>(index));
    DropJob(job);
}

bool CRenderManager::ValidateJob(CRenderJob& job) const
{
    if (job.m_nDuplicateKind == CRenderJob::sm_nInvalidDuplicateKind)
        return false;
    if (job.GetRenderWidth() == 0 || job.GetRenderHeight() == 0)
        return false;
    const eJobType type = job.m_eJobType;
    if (job.m_nPurpose == CRenderJob::sm_nPurposeProduction) {
        if (type == JT_AREA_LIGHT_RENDER ? !job.m_pNode : job.m_pNode != nullptr)
            return false;
    } else if (job.m_nPurpose == CRenderJob::sm_nPurposePreview) {
        switch (type) {
        case JT_CANVAS_UPDATE:
            break;
        case JT_RESIZE_REQUEST:
            if (!job.m_pTargetRenderData)
                return false;
            break;
        case JT_AREA_LIGHT_RENDER:
            if (!job.m_pNode || !job.m_pTargetRenderData)
                return false;
            break;
        default:
            if (!job.m_pNode)
                return false;
            break;
        }
    } else {
        return false;
    }
    if (job.m_nPurpose == CRenderJob::sm_nPurposeProduction || type == JT_RESIZE_REQUEST) {
        if (!(job.m_fExposure > 0.0f))
            return false;
        for (int mask : job.m_anChannelMask)
            if (mask != 0 && mask != 1)
                return false;
        if (type < JT_NODE_PREVIEW || type > JT_AREA_LIGHT_RENDER)
            return false;
    }
    return true;
}

void CRenderManager::DropJob(CRenderJob* job)
{
    if (job->m_nPurpose == CRenderJob::sm_nPurposeProduction && job->m_pRequester)
        job->m_pRequester->RenderFailed(job);
    CleanUpMemoryFromCompletedJob(job);
}

bool CRenderManager::AddRenderJob(CRenderJob* job)
{
    if (!job)
        return false;
    const std::string text = job->GetJobIdentifierText();
    if (!ValidateJob(*job)) {
        qDebug("Failed to validate job. \"%u\" - %s", job->m_nUniqueId, text.c_str());
        DropJob(job);
        return false;
    }
    qWarning("Adding render job to queue. \"%u\" - %s", job->m_nUniqueId, text.c_str());

    QMutexLocker lock(&m_QueueMutex);
    for (int i = 0; i < m_lstQueue.size();) {
        CRenderJob* queued = m_lstQueue.at(i);
        if (!queued->IsPotentialDuplicateJob(*job)) {
            ++i;
            continue;
        }
        const std::string queuedText = queued->GetJobIdentifierText();
        if (queued == m_pCurrentJob) {
            if (queued->GivesWayWhileRunning()) {
                qWarning("Canceling current render job. \"%u\" - %s", queued->m_nUniqueId,
                        queuedText.c_str());
                queued->m_bCancelled = true;
            }
            ++i;
            continue;
        }
        qWarning("Removing redundant render job from queue. \"%u\" - %s", queued->m_nUniqueId,
                queuedText.c_str());
        m_lstQueue.removeAt(i);
        if (queued->m_nPurpose == CRenderJob::sm_nPurposeProduction)
            queued->m_pRequester->RenderFailed(queued);
        else
            queued->m_pRequester->RenderSkipped(queued);
        CleanUpMemoryFromCompletedJob(queued);
    }
    // A production job, which the user waits for, waits only for the head (running or next)
    // and the production jobs queued before it; previews follow.
    int at = m_lstQueue.size();
    if (job->m_nPurpose == CRenderJob::sm_nPurposeProduction)
        for (at = std::min(1, at); at < m_lstQueue.size(); ++at)
            if (m_lstQueue.at(at)->m_nPurpose != CRenderJob::sm_nPurposeProduction)
                break;
    m_lstQueue.insert(at, job);
    DumpJobList();
    if (m_lstQueue.size() == 1 && !m_pCurrentJob && !m_bPaused)
        ProcessJob(job);
    return true;
}

void CRenderManager::ProcessJob(CRenderJob* job)
{
    if (!job)
        return;
    const std::string text = job->GetJobIdentifierText();
    if (!m_bRunning) {
        qDebug("Incoming job when render manager shutdown. Ignoring job [\"%u\"] - %s",
               job->m_nUniqueId, text.c_str());
        return;
    }
    qWarning("Process job: \"%u\"Forcing All Nodes To Re-render is %s", job->m_nUniqueId,
             job->m_bForceAllNodes ? "set" : "not set");
    m_pCurrentJob = job;
    m_bBusy = true;
    // A canvas job renders for the frame its target has now, whatever a pan, zoom or resize
    // makes of the target meanwhile.
    if (job->m_eJobType == JT_CANVAS_UPDATE || job->m_eJobType == JT_CANVAS_SLICE_UPDATE)
        if (const CLiveRenderSettings* target = job->GetTargetRenderData())
            job->m_pFrame = target->GetFrame();
    // Likewise it renders its lights as they are now, whatever the GUI does to them meanwhile.
    job->TakeLightSnapshots();
    // Its files are written in the proxy format the project has now; a card's are named for
    // its light and written as the host's settings ask now.
    if (const CProductionRenderParameters* parameters = job->m_pProductionParameters.get()) {
        job->m_nFileType = parameters->m_nOutputFileType;
        if (job->m_nFileType == eEFT_Live)
            job->m_nFileType = static_cast<unsigned>(m_pProjectSettings->m_eProxyImageFormat);
        if (job->m_eJobType == JT_AREA_LIGHT_RENDER)
            job->TakeCardFormat(*m_pOutputFileConversion);
    }
    ++job->m_nRunCount;
    LogJobLine(*job, "%s: running job \"%u\" - %s, %u x %u, %zu lights, %d queued",
               m_strName.c_str(), job->m_nUniqueId, text.c_str(), job->GetRenderWidth(),
               job->GetRenderHeight(), job->m_vecNodeList.size(), GetQueueLength());
    PrepareOCIO(*job);
    PrepareOutput(*job);

    // The job's own image and its temporary file are made on its thread (MakeOutput).
    const char* failure = nullptr;
    if (job->HasFailed())
        failure = "Error pInFile rendering job - output not prepared!";
    else if (job->m_nOutputKind == CRenderJob::sm_nOutputMemory && !job->GetOutputImage()
             && !job->m_bMakeOutput)
        failure = "Error pInFile rendering job - memory not allocated!";
    else if (!job->m_pProcessor)
        failure = "Error pInFile rendering job - OCIO Processor invalid!";
    if (failure) {
        qDebug("%s", failure);
        m_bBusy = false;
        ProcessJobComplete(*job, true, false);
        return;
    }

    connect(&job->m_JobWatcher, &QFutureWatcher<void>::resultReadyAt, job,
            &CRenderJob::slotJobProcessed, Qt::UniqueConnection);
    connect(&job->m_JobWatcher, &QFutureWatcher<void>::finished, job,
            &CRenderJob::slotJobFinished, Qt::UniqueConnection);
    connect(&job->m_JobWatcher, &QFutureWatcher<void>::started, job,
            &CRenderJob::slotJobStarted, Qt::UniqueConnection);
    connect(&job->m_JobWatcher, &QFutureWatcher<void>::canceled, job,
            &CRenderJob::slotJobCanceled, Qt::UniqueConnection);
    ThreadHandOff::Send(job);
    job->m_JobWatcher.setFuture(QtConcurrent::run(&m_JobThread, &CRenderJob::RenderJobBlocking, job));
}

void CRenderManager::ProcessJobComplete(CRenderJob& job, bool cancelled, bool force)
{
    QMutexLocker lock(&m_QueueMutex);
    qWarning("Processing job complete. \"%u\"%s", job.m_nUniqueId,
             cancelled ? "Cancelled" : "Not Cancelled");
    unsigned index = 0;
    GetJobFromJobList(job.m_nUniqueId, index);

    if (!m_bRunning) {
        qDebug("Completed job encountered when render manager shutdown. Ignoring job [\"%u\"] - %s",
               job.m_nUniqueId, job.GetJobIdentifierText().c_str());
        m_lstQueue.removeAll(&job);
        if (m_pCurrentJob == &job) {
            m_bBusy = false;
            m_pCurrentJob = nullptr;
        }
        CleanUpMemoryFromCompletedJob(&job);
        if (!m_lstQueue.isEmpty())
            qDebug("***** Render queue not empty after shutdown *****");
        return;
    }

    if (cancelled) {
        qWarning(" Job cancelled so leaving pInFile queue for later removal on complete notification.");
        if (!job.m_JobWatcher.isFinished()) {
            qWarning(" ... job watcher is not finished");
            if (!force)
                return;
            qWarning(" ... force terminate set so *not* returning - allow system to cancel the job");
        }
        qWarning(" *** OOOOoooohhh, looks like cancelled job is actually finished so removing after all.");
    }
    if (job.HasFailed() && !job.IsCancelled()
        && job.m_nPurpose != CRenderJob::sm_nPurposeProduction
        && job.m_nRunCount < CRenderJob::sm_nMostRuns) {
        qCritical("Render job \"%u\" - %s failed (%s): running it again", job.m_nUniqueId,
                  job.GetJobIdentifierText().c_str(), job.GetBandFailure().c_str());
        job.PrepareToRunAgain();
        ProcessJob(&job);
        return;
    }
    m_lstQueue.removeAll(&job);
    if (job.HasFailed()) {
        // A band could not render its rows: the job has no result, and no file is written.
        qCritical("Render job \"%u\" - %s failed: %s", job.m_nUniqueId,
                  job.GetJobIdentifierText().c_str(), job.GetBandFailure().c_str());
        DiscardTemporaryFile(job);
        if (job.m_nPurpose == CRenderJob::sm_nPurposeProduction)
            job.m_pRequester->RenderFailed(&job);
        else
            job.m_pRequester->RenderSkipped(&job);
    } else if (job.IsCancelled()) {
        // Its bands stopped at their next row, or a newer job replaced it: what it holds is no
        // result, and nothing is written under a final name.
        qWarning(" Cancelled job is not reported as complete.");
        DiscardTemporaryFile(job);
        if (job.m_nPurpose == CRenderJob::sm_nPurposeProduction)
            job.m_pRequester->RenderFailed(&job);
        else
            job.m_pRequester->RenderSkipped(&job);
    } else if (CommitJobFiles(job)) {
        // Where a view or panel begins to show the result: without memory for it the result
        // is dropped, and the queue goes on.
        try {
            job.m_pRequester->RenderComplete(&job);
        } catch (const std::bad_alloc&) {
            TellNoMemoryForResult(job.m_nUniqueId);
        }
    } else {
        qDebug(" Post render operations failed pInFile final image conversion");
        job.m_pRequester->RenderFailed(&job);
    }
    const bool wasCurrent = m_pCurrentJob == &job;
    CleanUpMemoryFromCompletedJob(&job);
    if (wasCurrent) {
        m_bBusy = false;
        m_pCurrentJob = nullptr;
    }
    DumpJobList();
    if (!m_lstQueue.isEmpty() && !m_bPaused && !m_pCurrentJob)
        ProcessJob(m_lstQueue.first());
    else if (m_lstQueue.isEmpty() && !m_pCurrentJob)
        emit signalQueueEmpty();
}

CRenderJob* CRenderManager::GetJobFromJobList(unsigned id, unsigned& index)
{
    QMutexLocker lock(&m_QueueMutex);
    for (int i = 0; i < m_lstQueue.size(); ++i) {
        if (m_lstQueue.at(i)->m_nUniqueId == id) {
            index = static_cast<unsigned>(i);
            return m_lstQueue.at(i);
        }
    }
    index = 0xFFFFFFFFu;
    return nullptr;
}

void CRenderManager::DumpJobList()
{
    QMutexLocker lock(&m_QueueMutex);
    if (m_lstQueue.isEmpty()) {
        qWarning("Job list is now: ... Empty - hurahh!");
        return;
    }
    // Every job queued or finished logs the queue: a long one is logged by its head, or the
    // log would grow with the square of its length.
    qWarning("Job list of %s is now:", m_strName.c_str());
    const int shown = std::min(m_lstQueue.size(), kMostJobsLogged);
    for (int i = 0; i < shown; ++i)
        qWarning("  \"%u\" %s", m_lstQueue.at(i)->m_nUniqueId,
                m_lstQueue.at(i)->GetJobIdentifierText().c_str());
    if (m_lstQueue.size() > shown)
        qWarning("  ... and %d more", m_lstQueue.size() - shown);
}

void CRenderManager::CleanUpMemoryFromCompletedJob(CRenderJob* job)
{
    if (!job)
        return;
    qWarning("CleanUpMemoryFromCompletedJob \"%u\" - %s", job->m_nUniqueId,
             job->GetJobIdentifierText().c_str());
    if (job->m_bOwnsTarget) {
        delete job->m_pTargetRenderData;
        job->m_pTargetRenderData = nullptr;
    }
    // Whatever the job's own image reference still holds was not taken by the requester.
    delete[] job->m_pOwnImage;
    job->m_pOwnImage = nullptr;
    job->m_ppOutputImage = nullptr;
    for (CRenderJob::SliceEntry& entry : job->m_vecSliceList)
        delete[] entry.first.second;
    job->m_vecSliceList.clear();
    delete[] job->m_pDisplayImage;
    job->m_pDisplayImage = nullptr;
    delete job;
}

void CRenderManager::PrepareOCIO(CRenderJob& job)
{
    if (!m_pBuildProcessor)
        return;
    const auto name = [](const std::string& text) { return text.empty() ? nullptr : text.c_str(); };
    try {
        m_pBuildProcessor(job.m_pProcessor, name(job.m_strViewName), name(job.m_strDisplayName),
                          name(job.m_strColourSpace), job.m_fExposure, job.m_anChannelMask);
    } catch (const OCIO_NAMESPACE::Exception& exception) {
        qDebug("PrepareOCIO OpenColorIO Error: %s", exception.what());
        job.m_pProcessor.reset();
    }
}

void CRenderManager::PrepareOutput(CRenderJob& job)
{
    const eJobType type = job.m_eJobType;
    if (job.m_nPurpose == CRenderJob::sm_nPurposePreview && type == JT_RESIZE_REQUEST)
        return;
    if (type == JT_AREA_LIGHT_RENDER) {
        job.m_ppOutputImage = job.m_pTargetRenderData
                                  ? &job.m_pTargetRenderData->AccessImagePointer()
                                  : nullptr;
        return;
    }
    // A slice job renders into a slice of its own: the map it is composited into keeps its
    // last composite until then.
    if (!job.m_ppOutputImage)
        job.m_ppOutputImage = &job.m_pOwnImage;
    if (!*job.m_ppOutputImage) {
        // A slice of the target's present size is rendered into the one it last replaced,
        // which the job clears band by band.
        const size_t pixels = static_cast<size_t>(job.GetRenderWidth()) * job.GetRenderHeight();
        CLiveRenderSettings* target = job.GetTargetRenderData();
        if (CCacheColour* spare = type == JT_CANVAS_SLICE_UPDATE && target
                                      ? target->TakeSpareSlice(pixels)
                                      : nullptr) {
            *job.m_ppOutputImage = spare;
            job.m_bClearOutput = true;
        } else {
            // Made and cleared on the job's threads: a large map would hold up the GUI thread.
            job.m_bMakeOutput = job.m_ppOutputImage == &job.m_pOwnImage;
        }
    }
    if (job.m_bDisplayImage && !job.m_pDisplayImage)
        job.m_bMakeOutput = true;
}

void CRenderManager::GetIdealChunking(CRenderJob& job, int& bandCount, int& rowsPerBand,
                                      int& remainder)
{
    const CRowBandLayout layout = CRowBandRule::ForHeight(job.GetRenderHeight());
    bandCount = layout.m_nBandCount;
    rowsPerBand = layout.m_nRowsPerBand;
    remainder = layout.m_nRemainder;
}

void CRenderManager::JobStarted(CRenderJob& job)
{
    LogJobLine(job, ":JobStarted \"%u\"", job.m_nUniqueId);
}

void CRenderManager::JobProcessed(CRenderJob& job, int index)
{
    qWarning(":JobProcessed %u - %d", job.m_nUniqueId, index);
}

void CRenderManager::JobFinished(CRenderJob& job)
{
    LogJobLine(job, ":JobFinished \"%u\"", job.m_nUniqueId);
    ThreadHandOff::Receive(&job);
    ProcessJobComplete(job, job.IsCancelled(), false);
}

void CRenderManager::JobCanceled(CRenderJob& job)
{
    LogJobLine(job, ":JobCanceled \"%u\"", job.m_nUniqueId);
    ThreadHandOff::Receive(&job);
    emit job.signalJobSliceComplete();
    ProcessJobComplete(job, true, false);
}

void CRenderManager::PauseJobManager()
{
    qDebug("Pausing job manager");
    m_bPaused = true;
    qDebug(" .... waiting for current render to complete");
    WaitForRunningJob();
    qDebug("Job manager paused");
}

void CRenderManager::UnpauseRenderManager()
{
    qDebug("Unpause job manager");
    m_bPaused = false;
    QMutexLocker lock(&m_QueueMutex);
    qDebug("Queue Count: %d & Current Job %s", m_lstQueue.size(),
           m_pCurrentJob ? "Not-NULL" : "NULL");
    if (!m_lstQueue.isEmpty() && !m_pCurrentJob) {
        qDebug("Kicking job manager");
        ProcessJob(m_lstQueue.first());
    }
}

void CRenderManager::PurgeRenderQueue()
{
    {
        QMutexLocker lock(&m_QueueMutex);
        while (m_lstQueue.size() > 1)
            DropJob(m_lstQueue.takeLast());
    }
    WaitForRunningJob();
}

void CRenderManager::WaitForRunningJob()
{
    // The wait lets the pool's thread go: the next job makes another.
    m_bJobThreadKept = false;
    m_JobThread.waitForDone();
}
