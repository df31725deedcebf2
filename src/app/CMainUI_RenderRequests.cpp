// Render requests: every render of the program is built here and queued on one of the three
// render managers; the controller hears the outcome of its own production jobs.
#include "app/CMainUI.h"

#include "render/CRenderJob.h"
#include "render/CRenderManager.h"
#include "scene/lightnode/CLightNodeBase.h"
#include "scene/lightnode/CLiveRenderData.h"
#include "scene/lightnode/CLiveRenderSettings.h"
#include "scene/lightnode/CLiveRenderSettingsAreaLight.h"
#include "scene/lightnode/CProductionRenderParameters.h"
#include "scene/project/CAreaLightHelpers.h"
#include "scene/project/RUZOrAvaruziVazoridu.h"

#include <QDir>
#include <QThread>

#include <cstring>
#include <memory>
#include <mutex>

namespace
{
// Radians in one turn. Canvas jobs multiply it by the target's scale to get their angular width,
// so a scale of 0.5 gives about 3.14.
const float kFullTurn = 6.2831855f;

// Reads a fixed-size path field that may fill its array with no terminating zero: strnlen stops at
// the array's end. The parameter is a reference to the array, not a pointer, so sizeof gives the
// full field length and a field of another size does not compile.
std::string FieldText(const char (&field)[CProductionRenderParameters::sm_nPathLength])
{
    return std::string(field, strnlen(field, sizeof field));
}
} // namespace

// Last step of the request methods. A null result means the manager refused the job, so callers
// learn of a refusal only through the return value and must not go on using the pointer they
// passed in.
CRenderJob* CMainUI::QueueRenderJob(CRenderManager& manager, CRenderJob* job)
{
    return manager.AddRenderJob(job) ? job : nullptr;
}

// Gives a file-writing job its folder for raw data. It must run before the job is queued, and on
// false the caller has to dispose of the job, which this method leaves alone.
bool CMainUI::SetupRawTempFolder(CRenderJob& job)
{
    std::string folder;
    if (QueryProxyImageDirectory(folder) == eST_Failed)
    {
        qCritical("Failed to get raw temp directory for job parameters");
        return false;
    }
    job.m_strRawTempFolder = RUZOrAvaruziVazoridu::GetRawLiveTempDir(folder);
    // mkpath also creates missing parent folders and accepts a folder that is already there, so
    // repeated jobs can share one.
    QDir().mkpath(QString::fromStdString(job.m_strRawTempFolder));
    return true;
}

// Canvas render at the target's own height; the work is done by RequestSpecificSizeCanvasRender.
// That method locks the node list again on the same thread, which works only because the mutex is
// recursive.
CRenderJob* CMainUI::RequestCanvasRender(IRenderRequester& requester, eJobType type,
                                         CLiveRenderSettings& target, bool forRenderer,
                                         bool forceAllNodes)
{
    RUZOrAvaruziVazoridu& project = m_core.GetProjectSettings();
    const std::lock_guard<std::recursive_mutex> lock(project.GetNodeListMutex());
    IRenderManager& manager = *this;
    return manager.RequestSpecificSizeCanvasRender(requester, type, target, forRenderer,
                                                   static_cast<unsigned>(target.GetHeight()),
                                                   forceAllNodes);
}

// Builds a preview of the whole node list. The given height replaces the target's own, while the
// angular width still follows the target's scale. The node list is copied into the job under the
// lock, so nodes added to or taken out of the project's list later do not change the job's list.
CRenderJob* CMainUI::RequestSpecificSizeCanvasRender(IRenderRequester& requester, eJobType type,
                                                     CLiveRenderSettings& target,
                                                     bool forRenderer, unsigned height,
                                                     bool forceAllNodes)
{
    RUZOrAvaruziVazoridu& project = m_core.GetProjectSettings();
    const std::lock_guard<std::recursive_mutex> lock(project.GetNodeListMutex());
    // The manager given to the job's constructor must be the one that queues it, so the choice is
    // made once and used for both.
    CRenderManager& manager = forRenderer ? m_liveRenderManager : m_canvasRenderManager;
    auto* job = new CRenderJob(requester, &manager);
    job->m_nPurpose = CRenderJob::sm_nPurposePreview;
    job->m_nOutputKind = CRenderJob::sm_nOutputMemory;
    // The duplicate kind is fixed here while the job type comes from the caller, so canvas updates
    // of different types share one kind.
    job->m_nDuplicateKind = JT_CANVAS_UPDATE;
    job->m_eJobType = type;
    job->InitialiseSize(static_cast<int>(height));
    job->m_fAngularWidth = target.GetScale() * kFullTurn;
    job->m_vecNodeList = project.GetLightNodes();
    job->m_strColourSpace.clear();
    // The target belongs to the caller and is only pointed to. It has to stay alive for as long as
    // the job may use it.
    job->m_pTargetRenderData = &target;
    job->m_bForRenderer = forRenderer;
    job->m_eDisplayedChannel = eCH_PremultipliedRGBA;
    job->m_bForceAllNodes = forceAllNodes;
    return QueueRenderJob(manager, job);
}

// Like the canvas render, but for a single node: the job gets m_pNode instead of a copy of the
// node list, so the list is not locked here. Its own duplicate kind keeps slices apart from full
// canvas updates.
CRenderJob* CMainUI::RequestCanvasSliceRender(IRenderRequester& requester, eJobType type,
                                              CLiveRenderSettings& target, bool forRenderer,
                                              CLightNodeBase* node)
{
    if (!node)
    {
        qCritical("Invalid Node parameter in RequestCanvasSliceRender");
        return nullptr;
    }
    CRenderManager& manager = forRenderer ? m_liveRenderManager : m_canvasRenderManager;
    auto* job = new CRenderJob(requester, &manager);
    job->m_nPurpose = CRenderJob::sm_nPurposePreview;
    job->m_nOutputKind = CRenderJob::sm_nOutputMemory;
    job->m_nDuplicateKind = JT_CANVAS_SLICE_UPDATE;
    job->m_eJobType = type;
    job->InitialiseSize(target.GetHeight());
    job->m_fAngularWidth = target.GetScale() * kFullTurn;
    job->m_pNode = node;
    job->m_strColourSpace.clear();
    job->m_pTargetRenderData = &target;
    job->m_bForRenderer = forRenderer;
    job->m_eDisplayedChannel = eCH_PremultipliedRGBA;
    return QueueRenderJob(manager, job);
}

// Preview of one light's card. The job always goes to the live render manager and is square, with
// the proxy card resolution as its side; force goes both to the card's settings and to the job.
CRenderJob* CMainUI::RequestCanvasAreaLightRender(IRenderRequester& requester,
                                                  CLightNodeBase* node, bool force)
{
    if (!node)
    {
        qCritical("Invalid node passed to RequestCanvasAreaLightRender");
        return nullptr;
    }
    RUZOrAvaruziVazoridu& project = m_core.GetProjectSettings();
    // Starts at zero because the query hands its answer back through this variable and its outcome
    // is not looked at here.
    unsigned side = 0;
    QueryProxyCardResolution(side);
    auto* job = new CRenderJob(requester, &m_liveRenderManager);
    job->m_nPurpose = CRenderJob::sm_nPurposePreview;
    job->m_nOutputKind = CRenderJob::sm_nOutputMemory;
    job->m_pTargetRenderData = new CLiveRenderSettingsAreaLight(
        static_cast<int>(side), node->m_nNodeId, false, node->GetRenderToCard(), &project, force);
    // Unlike canvas jobs, whose target is the caller's, the card's settings are created for this
    // job alone, so the job is marked as their owner.
    job->m_bOwnsTarget = true;
    job->InitialiseSize(static_cast<int>(side), static_cast<int>(side));
    // A card does not span part of a turn, so the width in pixels is given outright and the
    // angular width stays zero.
    job->m_fAngularWidth = 0.0f;
    job->m_nDuplicateKind = JT_AREA_LIGHT_RENDER;
    job->m_eJobType = JT_AREA_LIGHT_RENDER;
    job->m_pNode = node;
    job->m_strColourSpace = project.m_strExportColourSpace;
    job->m_bForRenderer = true;
    job->m_eDisplayedChannel = eCH_PremultipliedRGBA;
    job->m_bForceAllNodes = force;
    return QueueRenderJob(m_liveRenderManager, job);
}

// Requests a preview for each card light and tells whether there was one to request. The result
// does not say that a manager accepted the job: with one eligible light whose request is refused,
// it is still true.
bool CMainUI::RequestCanvasAreaLightRenders(IRenderRequester& requester, bool force)
{
    RUZOrAvaruziVazoridu& project = m_core.GetProjectSettings();
    const std::lock_guard<std::recursive_mutex> lock(project.GetNodeListMutex());
    // A request may reach requesters synchronously; the copy keeps the walk valid.
    const std::vector<CLightNodeBase*> nodes = project.GetLightNodes();
    IRenderManager& manager = *this;
    bool requested = false;
    for (CLightNodeBase* node : nodes)
    {
        // Force overrides only the CanLightBeRendered test. A node that does not render to a card
        // is passed over even when forced.
        if (!node || !node->GetRenderToCard() || !(force || project.CanLightBeRendered(node)))
            continue;
        manager.RequestCanvasAreaLightRender(requester, node, force);
        requested = true;
    }
    return requested;
}

// Building and queuing are separate steps, so a job whose temp folder could not be set up never
// reaches the manager; both kinds of failure come back as null.
CRenderJob* CMainUI::RequestProductionRender(IRenderRequester& requester, eJobType type,
                                             CProductionRenderParameters& parameters)
{
    CRenderJob* job = MakeProductionRenderJob(requester, type, parameters);
    return job ? QueueRenderJob(m_mainRenderManager, job) : nullptr;
}

// Builds the full map's job without queuing it. The lock covers the copy of the node list, and the
// parameters are copied as well, so the caller may change or drop its own after the return.
CRenderJob* CMainUI::MakeProductionRenderJob(IRenderRequester& requester, eJobType type,
                                             const CProductionRenderParameters& parameters)
{
    RUZOrAvaruziVazoridu& project = m_core.GetProjectSettings();
    const std::lock_guard<std::recursive_mutex> lock(project.GetNodeListMutex());
    auto* job = new CRenderJob(requester, &m_mainRenderManager);
    // The live file type means that the image stays in memory for RenderComplete to send on; other
    // types are written to files and need a raw temp folder.
    const bool toMemory = parameters.m_nOutputFileType == eEFT_Live;
    job->m_nPurpose = CRenderJob::sm_nPurposeProduction;
    job->m_nOutputKind = toMemory ? CRenderJob::sm_nOutputMemory : CRenderJob::sm_nOutputFile;
    job->m_nDuplicateKind = JT_PRODUCTION_RENDER;
    job->m_eJobType = type;
    const unsigned width = parameters.m_nMapWidth;
    // The map is twice as wide as high. Clearing the lowest bit of the width keeps that exact for
    // odd values: 4097 becomes 4096 by 2048, and 4095 becomes 4094 by 2047.
    job->InitialiseSize(static_cast<int>(width & ~1u), static_cast<int>(width / 2));
    job->m_vecNodeList = project.GetLightNodes();
    job->m_strColourSpace = parameters.m_strColourSpace;
    job->m_pProductionParameters = std::make_shared<CProductionRenderParameters>(parameters);
    job->m_eDisplayedChannel = eCH_PremultipliedRGBA;
    if (!toMemory && !SetupRawTempFolder(*job))
    {
        // The job was never queued, so it is handed to its manager's clean-up here rather than
        // left behind.
        m_mainRenderManager.CleanUpMemoryFromCompletedJob(job);
        return nullptr;
    }
    return job;
}

// Card counterpart of RequestProductionRender. Cards are queued on the live render manager, full
// maps on the main one.
CRenderJob* CMainUI::RequestProductionAreaLightRender(IRenderRequester& requester,
                                                      CLightNodeBase* node,
                                                      CProductionRenderParameters& parameters)
{
    CRenderJob* job = MakeProductionAreaLightRenderJob(requester, node, parameters);
    return job ? QueueRenderJob(m_liveRenderManager, job) : nullptr;
}

// Differs from the preview card in taking its side from the project's export resolution, in
// writing to a file and in carrying its own copy of the parameters. Each card job therefore always
// needs the raw temp folder.
CRenderJob* CMainUI::MakeProductionAreaLightRenderJob(IRenderRequester& requester,
                                                      CLightNodeBase* node,
                                                      const CProductionRenderParameters& parameters)
{
    if (!node)
    {
        qCritical("Invalid node passed to RequestProductionAreaLightRender");
        return nullptr;
    }
    RUZOrAvaruziVazoridu& project = m_core.GetProjectSettings();
    const int side = static_cast<int>(project.m_nCardExportResolution);
    auto* job = new CRenderJob(requester, &m_liveRenderManager);
    job->m_nPurpose = CRenderJob::sm_nPurposeProduction;
    job->m_nOutputKind = CRenderJob::sm_nOutputFile;
    job->m_pTargetRenderData = new CLiveRenderSettingsAreaLight(
        side, node->m_nNodeId, true, node->GetRenderToCard(), &project, false);
    job->m_bOwnsTarget = true;
    job->InitialiseSize(side, side);
    job->m_fAngularWidth = 0.0f;
    job->m_nDuplicateKind = JT_AREA_LIGHT_RENDER;
    job->m_eJobType = JT_AREA_LIGHT_RENDER;
    job->m_pNode = node;
    job->m_strColourSpace = project.m_strExportColourSpace;
    job->m_pProductionParameters = std::make_shared<CProductionRenderParameters>(parameters);
    job->m_bForRenderer = true;
    job->m_eDisplayedChannel = eCH_PremultipliedRGBA;
    if (!SetupRawTempFolder(*job))
    {
        m_liveRenderManager.CleanUpMemoryFromCompletedJob(job);
        return nullptr;
    }
    return job;
}

// Renders the cards one after another, waiting for each before building the next. It returns false
// at the first cancellation or failure; cards finished by then have already been announced by the
// signal.
bool CMainUI::RequestProductionAreaLightRenders(IRenderRequester& requester,
                                                CProductionRenderParameters& parameters)
{
    RUZOrAvaruziVazoridu& project = m_core.GetProjectSettings();
    // The cards are taken by id under the node-list lock, which is not held across the nested
    // event loops: band workers read the list under it. A card light removed meanwhile is
    // passed over.
    std::vector<unsigned> cards;
    {
        const std::lock_guard<std::recursive_mutex> lock(project.GetNodeListMutex());
        for (const CLightNodeBase* node : project.GetLightNodes())
            if (node && node->GetRenderToCard() && project.CanLightBeRendered(node))
                cards.push_back(node->m_nNodeId);
    }
    if (cards.empty())
    {
        // With no card to render no job will report back, so the success flag that RenderComplete
        // would set is set here.
        m_bProductionRenderSuccess = true;
        return true;
    }
    for (const unsigned id : cards)
    {
        // Asked before each card, so a cancellation that arrives during one card keeps the next
        // from being started.
        if (HostRenderCancelled())
            return false;
        // Looked up afresh by id, since a pointer taken before the previous wait could belong to a
        // node that has since been deleted.
        CLightNodeBase* node = project.GetNode(static_cast<int>(id));
        if (!node)
        {
            qDebug("Area light %u left the project before its card was rendered", id);
            continue;
        }
        CRenderJob* job = MakeProductionAreaLightRenderJob(requester, node, parameters);
        // The card job writes its files' names into its own settings, kept past the job.
        const std::shared_ptr<const CProductionRenderParameters> card =
            job ? job->m_pProductionParameters : nullptr;
        if (!AwaitProductionJob(m_liveRenderManager, job))
            return false;
        emit signalZARIM_NOTIF_LIGHT_PRODUCTION_RENDER_UPDATE(
            FieldText(card->m_szFirstCardPath), FieldText(card->m_szSecondCardPath),
            CAreaLightHelpers::GetSuitableAreaLightImageDataFormat(), id);
    }
    return true;
}

// Preview of one node on the main manager, with the caller choosing size, duplicate kind, colour
// handling and channel. The strings are copied into the job, but the node is kept by address and
// must outlive the job's use of it.
CRenderJob* CMainUI::RequestLightNodeRender(IRenderRequester& requester, unsigned duplicateKind,
                                            eJobType type, unsigned width, unsigned height,
                                            CLightNodeBase& node, const std::string& colourSpace,
                                            const std::string& view, const std::string& display,
                                            float exposure, const int* channelMask,
                                            eChannels channel, bool displayImage)
{
    auto* job = new CRenderJob(requester, &m_mainRenderManager);
    job->m_nPurpose = CRenderJob::sm_nPurposePreview;
    job->m_nOutputKind = CRenderJob::sm_nOutputMemory;
    job->m_nDuplicateKind = duplicateKind;
    job->m_eJobType = type;
    job->InitialiseSize(static_cast<int>(width), static_cast<int>(height));
    job->m_pNode = &node;
    job->m_strColourSpace = colourSpace;
    job->m_strViewName = view;
    job->m_strDisplayName = display;
    job->m_fExposure = exposure;
    // Null keeps the job's own mask. Otherwise the whole array is copied, so the caller must
    // supply as many ints as m_anChannelMask holds.
    if (channelMask)
        std::memcpy(job->m_anChannelMask, channelMask, sizeof job->m_anChannelMask);
    job->m_eDisplayedChannel = channel;
    job->m_bDisplayImage = displayImage;
    return QueueRenderJob(m_mainRenderManager, job);
}

// Queues a resize of the canvas target as a job of its own. It carries no nodes and no output
// kind, only the new height and the target. The unnamed flag has no effect.
CRenderJob* CMainUI::RequestCanvasResize(IRenderRequester& requester, unsigned height, bool,
                                         CLiveRenderSettings& target)
{
    auto* job = new CRenderJob(requester, &m_canvasRenderManager);
    job->m_nPurpose = CRenderJob::sm_nPurposePreview;
    job->m_nDuplicateKind = JT_RESIZE_REQUEST;
    job->m_eJobType = JT_RESIZE_REQUEST;
    job->InitialiseSize(static_cast<int>(height));
    job->m_pTargetRenderData = &target;
    return QueueRenderJob(m_canvasRenderManager, job);
}

// Same as the canvas resize, except that forRenderer picks the manager, by the same rule as the
// canvas renders, so the resize is queued where that target's renders are.
CRenderJob* CMainUI::RequestProxyResize(IRenderRequester& requester, unsigned height,
                                        CLiveRenderSettings& target, bool forRenderer)
{
    CRenderManager& manager = forRenderer ? m_liveRenderManager : m_canvasRenderManager;
    auto* job = new CRenderJob(requester, &manager);
    job->m_nPurpose = CRenderJob::sm_nPurposePreview;
    job->m_nDuplicateKind = JT_RESIZE_REQUEST;
    job->m_eJobType = JT_RESIZE_REQUEST;
    job->InitialiseSize(static_cast<int>(height));
    job->m_pTargetRenderData = &target;
    return QueueRenderJob(manager, job);
}

// Aborts by node id and on the main manager only, which is where RequestLightNodeRender queues its
// jobs. Canvas and card jobs on the other two managers are not touched.
void CMainUI::AbortRenderJob(const CLightNodeBase& node)
{
    m_mainRenderManager.AbortRenderJob(node.m_nNodeId);
}

// Called with a finished job. For live output it passes the image on first, and only then releases
// the flow that waits for the job.
void CMainUI::RenderComplete(CRenderJob* job)
{
    // Only the awaited job's report counts: a cancelled job's late one finds no one waiting.
    if (!job || job->m_nUniqueId != m_nAwaitedProductionJob)
        return;
    const CProductionRenderParameters* parameters = job->GetProductionParameters();
    if (job->m_nPurpose == CRenderJob::sm_nPurposeProduction && parameters &&
        parameters->m_nOutputFileType == eEFT_Live)
    {
        CCacheColour* image = job->GetOutputImage();
        const std::string text = job->GetJobIdentifierText();
        if (!image)
            qCritical("No memory image to send over to live connection!");
        else if (job->m_eJobType == JT_AREA_LIGHT_RENDER)
        {
            qDebug("Area Light production render to Live complete:\"%u\" - %s",
                   job->m_nUniqueId, text.c_str());
            // The cast yields null when the target is not a card's settings, and then no card
            // update is sent.
            if (auto* card = dynamic_cast<CLiveRenderSettingsAreaLight*>(job->m_pTargetRenderData))
                LiveCardUpdateComplete(*card);
        }
        else
        {
            // Wraps the job's image without taking it: the manager frees it with the job.
            const CLiveRenderData data(static_cast<int>(job->GetRenderHeight()), image,
                                       eRawFormatRGBAFloat, job->m_bForRenderer,
                                       &m_core.GetProjectSettings());
            qDebug("About to call UpdateLiveData:\"%u\" - %s", job->m_nUniqueId, text.c_str());
            UpdateLiveData(data, data);
        }
    }
    // The awaited id and the result are stored before the signal, because directly connected slots
    // run inside the emit and may read them or start the next job.
    m_nAwaitedProductionJob = 0;
    m_bProductionRenderSuccess = true;
    emit itemProductionRenderComplete();
}

// Counterpart of RenderComplete with the same test on the awaited id, so a late failure cannot end
// the wait for a newer job.
void CMainUI::RenderFailed(CRenderJob* job)
{
    if (!job || job->m_nUniqueId != m_nAwaitedProductionJob)
        return;
    // A job with a failed band supplies that band's message; one that failed in another way, such
    // as before it ran, supplies its own text.
    m_strProductionFailure = job->HasFailed() ? job->GetBandFailure() : job->m_strFailure;
    m_nAwaitedProductionJob = 0;
    m_bProductionRenderSuccess = false;
    emit itemProductionRenderComplete();
}

// Preview jobs may be skipped without consequence. A production job goes through RenderFailed,
// which still ignores it unless it is the awaited one.
void CMainUI::RenderSkipped(CRenderJob* job)
{
    // The production flow waits for its own jobs: one that will not run has failed.
    if (job && job->m_nPurpose == CRenderJob::sm_nPurposeProduction)
        RenderFailed(job);
}

// From four threads up, two are left for the rest of the program: 8 gives 6 and 4 gives 2. Below
// four the count is used whole, so the result cannot drop to zero: 1 stays 1.
int CMainUI::GetRenderThreadCount() const
{
    const int threads = QThread::idealThreadCount();
    return threads >= 4 ? threads - 2 : threads;
}
