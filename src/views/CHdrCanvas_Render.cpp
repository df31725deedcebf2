// The canvas's maps: slice requests, adopting finished slices, compositing, the host map and the
// 8-bit display image.
#include "views/CHdrCanvas.h"

#include "core/CCacheColour.h"
#include "interfaces/ICanvasHandler.h"
#include "render/CBandMap.h"
#include "render/CCanvasSliceCompChunk.h"
#include "render/CHostConvertionChunk.h"
#include "render/CRenderJob.h"
#include "scene/lightnode/CLNSuperLight.h"
#include "scene/lightnode/CLiveRenderSettingsAreaLight.h"
#include "scene/lightnode/IRenderManager.h"
#include "scene/project/CLightNodeLocker.h"
#include "scene/project/RUZOrAvaruziVazoridu.h"

#include <QImage>
#include <QPixmap>

#include <algorithm>
#include <atomic>
#include <mutex>
#include <new>
#include <vector>

// While updates are held the request is dropped, not queued, so whoever ends the hold has to ask
// again.
void CHdrCanvas::UpdateOverlay(bool rerenderAll, bool canvasOnly, bool force)
{
    if (m_bUpdatesEnabled)
        PerformMultiSliceRender(rerenderAll, canvasOnly, force);
}

// Takes one of three routes. With rerenderAll both maps are rendered anew; with a current light
// only that light's slices are requested; with neither, the cached slices are matched to the
// project and composited here at once, without a render job unless slices are missing.
void CHdrCanvas::PerformMultiSliceRender(bool rerenderAll, bool canvasOnly, bool force)
{
    if (rerenderAll) {
        qDebug("CHdrCanvas::PerformMultiSliceRender Rerendering all slices on CanvasData");
        m_CanvasData.FreeNodeSliceCache();
        // Raised before the request goes out, so that a render ending early finds its count to
        // take down. Only canvas map renders are counted, since the pan and zoom preview waits for
        // them alone.
        IncrementRenderLocker();
        RequestWholeMap(m_CanvasData, force);
        if (canvasOnly)
            return;
        qDebug("CHdrCanvas::PerformMultiSliceRender Rerendering all slices on GlowvexData");
        m_GlowvexData.FreeNodeSliceCache();
        RequestWholeMap(m_GlowvexData, force);
        m_rRenderManager.RequestCanvasAreaLightRenders(*this, force);
        return;
    }
    if (m_pCurrentNode) {
        IncrementRenderLocker();
        qDebug("CHdrCanvas::PerformMultiSliceRender Requesting canvas slice update on CanvasData");
        m_rRenderManager.RequestCanvasSliceRender(*this, JT_CANVAS_SLICE_UPDATE, m_CanvasData,
                                                  false, m_pCurrentNode);
        if (canvasOnly)
            return;
        qDebug("CHdrCanvas::PerformMultiSliceRender Requesting canvas slice update on "
               "GlowvexData");
        m_rRenderManager.RequestCanvasSliceRender(*this, JT_CANVAS_SLICE_UPDATE, m_GlowvexData,
                                                  true, m_pCurrentNode);
        // A light that renders to a card has that picture as well as its slice, so it is requested
        // separately.
        if (m_pCurrentNode->GetRenderToCard())
            m_rRenderManager.RequestCanvasAreaLightRender(*this, m_pCurrentNode, force);
        return;
    }
    qDebug("CHdrCanvas::PerformMultiSliceRender Performing slice render without node selected - "
           "sync up CanvasData slices");
    // No list of missing lights is asked for here: one gap in the canvas map leads to a full
    // render. The nested call takes the rerenderAll route and returns, so it goes one level deep.
    if (!SyncUpLightNodeSlices(m_CanvasData)) {
        qDebug("Forcing a re-sync of all slices");
        PerformMultiSliceRender(true, canvasOnly, false);
        return;
    }
    qDebug("CHdrCanvas::PerformMultiSliceRender Performing slice render without node selected - "
           "composite up CanvasData slices");
    CompositeSlices(m_CanvasData);
    if (!canvasOnly) {
        qDebug("CHdrCanvas::PerformMultiSliceRender Performing slice render without node "
               "selected - sync up GlowvexData slices");
        std::vector<CLNSuperLight*> missing;
        // Gaps in the renderer map are filled light by light instead. The map is still composited
        // below with the slices it has, and the flag makes ReportLiveUpdate hold back until the
        // rest arrive.
        m_bRendererMapMissesLights = !SyncUpLightNodeSlices(m_GlowvexData, &missing);
        if (m_bRendererMapMissesLights)
            RequestMissingSlices(m_GlowvexData, missing);
        else
            RendererMapHoldsEveryLight();
        qDebug("CHdrCanvas::PerformMultiSliceRender Performing slice render without node "
               "selected - composite up GlowvexData slices");
        CompositeSlices(m_GlowvexData);
    }
    qDebug("CHdrCanvas::PerformMultiSliceRender Performing slice render without node selected - "
           "Canvas Update Complete notification coming up");
    m_rCanvasHandler.CanvasUpdateComplete();
    if (canvasOnly)
        return;
    // Has to follow the composite of m_GlowvexData, which is the source of the host map.
    PerformHostRender();
    qDebug("CHdrCanvas::PerformMultiSliceRender Performing slice render without node selected - "
           "Glowvex Update Complete notification coming up");
    ReportLiveUpdate(false);
}

// Compares addresses only. RenderComplete drops a job whose target is none of this canvas's three
// maps.
bool CHdrCanvas::IsOwnTarget(const CLiveRenderDataBase* target) const
{
    return target == &m_CanvasData || target == &m_GlowvexData || target == &m_HostData;
}

// Sorts finished jobs by type. Resize and area light jobs are dealt with first, as they carry no
// slices for the maps. For the rest, slices of the target's present generation are composited, and
// older ones lead to a new render only if the job was forcing all nodes.
void CHdrCanvas::RenderComplete(CRenderJob* job)
{
    if (!job)
        return;
    // Must come before PerformSliceComp: RequestMissingSlices does nothing while a whole map
    // render is counted, so this job has to be off the count for its own gaps to be asked for.
    WholeMapRenderEnded(*job);
    qWarning("CHdrCanvas::RenderComplete \"%u\" - %s", job->m_nUniqueId,
            job->GetJobIdentifierText().c_str());
    if (job->m_eJobType == JT_RESIZE_REQUEST) {
        qDebug("Canvas resize complete.");
        // New pixels are needed at the new size, for the canvas map only.
        if (m_bUpdatesEnabled)
            PerformMultiSliceRender(true, true, true);
        return;
    }
    if (job->m_eJobType == JT_AREA_LIGHT_RENDER) {
        if (auto* card = dynamic_cast<CLiveRenderSettingsAreaLight*>(job->m_pTargetRenderData))
            m_rCanvasHandler.LiveCardUpdateComplete(*card);
        return;
    }
    CLiveRenderSettings* target = job->GetTargetRenderData();
    if (!target || !IsOwnTarget(target))
        return;
    const bool live = job->m_bForRenderer;
    // Only pixels made for the target's present size and window are taken.
    if (job->m_pFrame && job->m_pFrame->m_nGeneration == target->GetGeneration()) {
        qDebug("CHdrCanvas::RenderComplete - call PerformSliceComp");
        PerformSliceComp(job);
        if (live) {
            qDebug("CHdrCanvas::RenderComplete - call PerformHostRender");
            // The composite may have filled the host map already; then this call just clears
            // m_bHostMapCurrent and returns.
            PerformHostRender();
            qDebug("CHdrCanvas::RenderComplete - call LiveUpdateComplete");
            ReportLiveUpdate(job->m_eJobType == JT_CANVAS_UPDATE);
            return;
        }
        qDebug("CHdrCanvas::RenderComplete - not a live update");
        // Taken down after the composite, so the preview is not reset before the new pixels have
        // been put together.
        DecrementRenderLocker();
        m_rCanvasHandler.CanvasUpdateComplete();
        return;
    }
    qDebug("Resize or zoom during canvas render - cannot copy - requesting full refresh. ");
    // The pixels are refused but the render has ended, so its count is given back. Renderer jobs
    // were never counted.
    if (!live)
        DecrementRenderLocker();
    if (job->m_bForceAllNodes) {
        qDebug("Resize during canvas render - was forcing all nodes to re-render so requesting "
               "new multislice render. ");
        PerformMultiSliceRender(true, false, true);
    }
}

void CHdrCanvas::RenderFailed(CRenderJob* job)
{
    qWarning("*** CANVAS RENDER FAILED");
    // Released as a skipped job is, so the display does not stay in its pan or zoom preview.
    RenderSkipped(job);
}

// Gives back what the request took: the whole map count, and the locker for canvas map jobs.
// Resize, area light and renderer jobs never raised the locker, so lowering it for them would end
// the preview too soon. A null job changes nothing.
void CHdrCanvas::RenderSkipped(CRenderJob* job)
{
    if (job)
        WholeMapRenderEnded(*job);
    if (job && !job->m_bForRenderer && job->m_eJobType != JT_RESIZE_REQUEST
        && job->m_eJobType != JT_AREA_LIGHT_RENDER)
        DecrementRenderLocker();
}

void CHdrCanvas::IncrementRenderLocker()
{
    ++m_nRenderLocker;
    qWarning("*** LOCKER COUNT INCREMENTED TO: %d", m_nRenderLocker);
}

// The count stops at zero. Going from 2 to 1 keeps the preview, as a render is still due; going
// from 1 to 0 resets it. A call at zero resets it too.
void CHdrCanvas::DecrementRenderLocker()
{
    if (m_nRenderLocker > 0)
        --m_nRenderLocker;
    qWarning("*** LOCKER COUNT DECREMENTED TO: %d", m_nRenderLocker);
    if (m_nRenderLocker == 0)
        ResetPreviewTransform();
}

void CHdrCanvas::ResetPreviewTransform()
{
    m_fPreviewOffsetX = 0.0f;
    m_fPreviewOffsetY = 0.0f;
    m_fPreviewScale = 1.0f;
}

// Looks for the address in the node list without reading the node, under the list's lock.
bool CHdrCanvas::InProject(const CLightNodeBase* node) const
{
    const std::lock_guard<std::recursive_mutex> lock(m_rProject.GetNodeListMutex());
    const std::vector<CLightNodeBase*>& nodes = m_rProject.GetLightNodes();
    return std::find(nodes.begin(), nodes.end(), node) != nodes.end();
}

// Moves the job's slices into the target's cache, then composites. Each slice ends up in one
// place: the target owns it once ReplaceNodeSlice or AddNodeSlice returns true, otherwise it is
// deleted here. RenderComplete has checked that the target and m_pFrame are not null.
void CHdrCanvas::PerformSliceComp(CRenderJob* job)
{
    CLiveRenderSettings& target = *job->GetTargetRenderData();
    const uint64_t generation = job->m_pFrame->m_nGeneration;
    if (job->m_eJobType == JT_CANVAS_SLICE_UPDATE) {
        CCacheColour* slice = job->m_ppOutputImage ? *job->m_ppOutputImage : nullptr;
        // The job lets go of the buffer, which would otherwise have two owners from here on.
        if (job->m_ppOutputImage)
            *job->m_ppOutputImage = nullptr;
        auto* node = dynamic_cast<CLNSuperLight*>(job->m_pNode);
        const QString name = node ? QString::fromWCharArray(node->GetName()) : QString();
        qWarning() << "PerformSliceComp (canvas slice)" << job->m_nUniqueId << name
                  << "being searched for in render params";
        if (!node || !slice) {
            // Covers a missing node and a missing slice alike, as delete[] on null does nothing.
            delete[] slice;
        } else if (target.ReplaceNodeSlice(node, slice, generation)) {
            qDebug() << " *** PerformSliceComp:" << name << "found and replaced in render params.";
        } else {
            qDebug() << " *** PerformSliceComp:" << name
                     << "not in render params so checking node it's based on is still in project.";
            // A light can leave the project while its slice is being rendered. Its slice is then
            // freed rather than cached for a light that is gone.
            if (InProject(node) &&
                target.AddNodeSlice(node, slice, node->GetMasterBlend(), generation)) {
                qDebug() << name << "found in main node list so adding new render param node slice";
            } else {
                qDebug() << name
                         << "not found in main list so ignoring it and clearing out the memory the "
                            "job has been using.";
                delete[] slice;
            }
        }
    } else if (job->m_eJobType == JT_CANVAS_UPDATE) {
        qWarning("PerformSliceComp (canvas) \"%u\"", job->m_nUniqueId);
        // The newer slice replaces a cached one: the job ran after whatever made that.
        for (CRenderJob::SliceEntry& entry : job->m_vecSliceList) {
            CCacheColour* slice = entry.first.second;
            entry.first.second = nullptr;
            auto* node = dynamic_cast<CLNSuperLight*>(entry.first.first);
            // The short circuit sets the order: AddNodeSlice is tried only if there was no slice
            // to replace, and the buffer is freed only if neither call took it. The blend comes
            // from the job's entry, not from the node as for a single slice.
            if (!node || !slice || !InProject(node)
                || !(target.ReplaceNodeSlice(node, slice, generation)
                     || target.AddNodeSlice(node, slice, entry.second, generation)))
                delete[] slice;
        }
        job->m_vecSliceList.clear();
    }
    // A light whose slice went with a render that never ran is asked for again: the map is
    // composited once more when it comes.
    std::vector<CLNSuperLight*> missing;
    const bool whole = SyncUpLightNodeSlices(target, &missing);
    // Kept for the renderer map only, because ReportLiveUpdate reads it to decide whether that map
    // may be announced.
    if (&target == &m_GlowvexData)
        m_bRendererMapMissesLights = !whole;
    if (!whole)
        RequestMissingSlices(target, missing);
    else if (&target == &m_GlowvexData)
        RendererMapHoldsEveryLight();
    qDebug("CHdrCanvas::PerformSliceComp Performing slice comp on non-card render");
    // Composited even with gaps, so the lights that did arrive are shown meanwhile.
    CompositeSlices(target);
}

// Matches the target's slices to the project's present lights, which are collected through the
// locker. False means the set could not be matched. With a null missing the caller learns only
// that, not which lights lack a slice.
bool CHdrCanvas::SyncUpLightNodeSlices(CLiveRenderSettings& target,
                                       std::vector<CLNSuperLight*>* missing)
{
    CLightNodeLocker locker(m_rProject);
    std::vector<CLNSuperLight*> lights;
    locker.GetCurrentSuperlightList(lights);
    if (!target.SyncSliceSet(lights, missing)) {
        qDebug(" *** SyncUpLightNodeSlices: Failed to sync up render slice set!");
        return false;
    }
    return true;
}

void CHdrCanvas::RequestMissingSlices(CLiveRenderSettings& target,
                                      const std::vector<CLNSuperLight*>& lights)
{
    const int* whole = WholeMapRenders(&target);
    // A whole map render still on its way brings slices for the map itself, so single requests
    // would repeat its work. A target without such a count is not handled here.
    if (!whole || *whole > 0)
        return;
    const bool live = &target == &m_GlowvexData;
    for (CLNSuperLight* light : lights) {
        qDebug() << " *** RequestMissingSlices:" << QString::fromWCharArray(light->GetName())
                 << "has no slice on" << target.GetName().c_str() << "- asking for it again";
        // The canvas map's renders are counted until they end, as the current light's are.
        if (!live)
            IncrementRenderLocker();
        // A refused request brings no job to lower the locker, so it is lowered here. With two
        // lights missing and one refused, the locker ends one higher than before.
        if (!m_rRenderManager.RequestCanvasSliceRender(*this, JT_CANVAS_SLICE_UPDATE, target,
                                                       live, light)
            && !live)
            DecrementRenderLocker();
    }
}

// The target must be the canvas or the renderer map: WholeMapRenders gives null for others and the
// result is used unchecked. The count goes up before the request, so a job that ends early finds
// it, and comes down again if the request is refused.
void CHdrCanvas::RequestWholeMap(CLiveRenderSettings& target, bool force)
{
    int* renders = WholeMapRenders(&target);
    ++*renders;
    if (!m_rRenderManager.RequestCanvasRender(*this, JT_CANVAS_UPDATE, target,
                                              &target == &m_GlowvexData, force))
        --*renders;
}

// The host map has no count, as it is converted from the renderer map and not rendered by a whole
// map job.
int* CHdrCanvas::WholeMapRenders(const CLiveRenderDataBase* target)
{
    if (target == &m_CanvasData)
        return &m_nWholeCanvasRenders;
    if (target == &m_GlowvexData)
        return &m_nWholeRendererMapRenders;
    return nullptr;
}

// Single slice jobs share the same targets, so the job type is tested before the count is lowered.
// The count does not go below zero.
void CHdrCanvas::WholeMapRenderEnded(const CRenderJob& job)
{
    int* renders = job.m_eJobType == JT_CANVAS_UPDATE ? WholeMapRenders(job.m_pTargetRenderData)
                                                      : nullptr;
    if (renders && *renders > 0)
        --*renders;
}

// The locked block only counts slices for the log. Locks are taken in the order node list, then
// target, as in the composites below; the opposite order in one place could deadlock with them.
void CHdrCanvas::CompositeSlices(CLiveRenderSettings& target)
{
    {
        const std::lock_guard<std::recursive_mutex> nodes(m_rProject.GetNodeListMutex());
        const std::lock_guard<std::recursive_mutex> lock(target.GetMutex());
        const CLiveRenderData::SliceSet& set = target.AccessSliceSet();
        size_t renderable = 0;
        for (const CLiveRenderData::SliceEntry& entry : set)
            renderable += m_rProject.CanLightBeRendered(entry.first.first) ? 1 : 0;
        qDebug("CHdrCanvas::CompositeSlices %s With %zu renderable out of %zu slices",
               target.GetName().c_str(), renderable, set.size());
    }
    if (&target == &m_CanvasData)
        CompositeCanvas();
    else if (&target == &m_GlowvexData)
        CompositeRendererMap();
    else
        CCanvasSliceCompChunk::CompositeSlices(target, &m_rProject);
}

// Composites and converts to 8 bits in one go when the sizes agree. Otherwise it composites alone
// and leaves the conversion to RefreshControlImage.
void CHdrCanvas::CompositeCanvas()
{
    // The buffers are rebuilt only once the map has the widget's height. Before that no conversion
    // could fill them.
    if (m_nCanvasHeight == m_CanvasData.GetHeight()
        && static_cast<unsigned>(m_nCanvasWidth) != m_nBufferWidth)
        InitialiseOffscreenMemory();
    {
        const std::lock_guard<std::recursive_mutex> nodes(m_rProject.GetNodeListMutex());
        const std::lock_guard<std::recursive_mutex> lock(m_CanvasData.GetMutex());
        const CCacheColour* image = m_CanvasData.GetImage();
        // Rows of the map go to the same rows of the display image, so both dimensions have to
        // match.
        if (image && m_pDisplayImage && m_CanvasData.GetWidth() == m_nCanvasWidth
            && m_CanvasData.GetHeight() == m_nCanvasHeight) {
            // Each stretch of rows converted as soon as it is composited, still in the cache.
            CDisplayConversion::CPass pass;
            try {
                pass = m_DisplayConversion.Begin(m_pProcessor, m_eChannel, image, m_nCanvasWidth,
                                                 m_nCanvasHeight,
                                                 CDisplayConversion::eRowOrder::TopFirst,
                                                 *m_pDisplayImage);
            } catch (const std::bad_alloc&) {
                // Composited all the same: the map stays whole for the host and the renderer.
                m_NoPictureMemory.Refused("Canvas");
                m_CanvasStack.Composite(m_CanvasData, &m_rProject, m_pCurrentNode);
                update();
                return;
            }
            if (pass.IsValid()) {
                // end is exclusive. The callback holds pass by reference, so pass must live until
                // Composite returns.
                const CCanvasSliceCompChunk::RowsDone show = [&pass](int first, int end) {
                    pass.ConvertRows(first, end);
                };
                m_CanvasStack.Composite(m_CanvasData, &m_rProject, m_pCurrentNode, &show);
                m_NoPictureMemory.Shown();
                m_bOffscreenDirty = true;
                update();
                return;
            }
        }
        m_CanvasStack.Composite(m_CanvasData, &m_rProject, m_pCurrentNode);
    }
    // Reached when no conversion pass was made. It runs after the block so the locks are released
    // first, and takes the map's lock again itself.
    RefreshControlImage(false);
}

// Composites the renderer map and turns its rows into the host map as they are finished.
// m_bHostMapCurrent tells PerformHostRender whether that covered the whole map.
void CHdrCanvas::CompositeRendererMap()
{
    // Cleared first, so that each early way out leaves the host map marked as still to be made.
    m_bHostMapCurrent = false;
    const int shift = PrepareHostMap();
    const bool mirror = m_rProject.m_bFlipLongitude;
    // Lock order is node list, renderer map, host map. PrepareHostMap has already let go of the
    // host map's lock by now.
    const std::lock_guard<std::recursive_mutex> nodes(m_rProject.GetNodeListMutex());
    const std::lock_guard<std::recursive_mutex> source(m_GlowvexData.GetMutex());
    const std::lock_guard<std::recursive_mutex> host(m_HostData.GetMutex());
    const CCacheColour* image = m_GlowvexData.GetImage();
    CCacheColour* hostImage = m_HostData.GetImage();
    const int width = m_GlowvexData.GetWidth();
    const int height = m_GlowvexData.GetHeight();
    // Without a matching host image the rows cannot be turned on the way, so only the composite is
    // made and PerformHostRender converts later.
    if (!image || !hostImage || width <= 0 || width != m_HostData.GetWidth()
        || height != m_HostData.GetHeight()) {
        m_GlowvexStack.Composite(m_GlowvexData, &m_rProject, m_pCurrentNode);
        return;
    }
    // Each stretch of rows turned as soon as it is composited, still in the cache.
    std::atomic<int> turned{0};
    const CCanvasSliceCompChunk::RowsDone turn = [&](int first, int end) {
        CHostConvertionChunk::ConvertRows(image, hostImage, width, first, end, mirror, shift);
        m_HostFrames.SumRows(first, end);
        turned += end - first;
    };
    m_GlowvexStack.Composite(m_GlowvexData, &m_rProject, m_pCurrentNode, &turn);
    // Compares rows turned with the map's height: stretches 0 to 512 and 512 to 1024 add up to
    // 1024, a full map. With fewer rows the frame is not sealed and PerformHostRender converts
    // everything.
    m_bHostMapCurrent = turned == height;
    if (m_bHostMapCurrent)
        m_HostFrames.Seal();
}

// Brings the host map to the renderer map's height, points it at a writable frame of m_HostFrames
// and returns the column shift for the project's rotation. Must run before rows are converted,
// since they are written into that frame.
int CHdrCanvas::PrepareHostMap()
{
    if (m_HostData.GetHeight() != m_GlowvexData.GetHeight()) {
        qDebug("Resizing host live data to height [%d] from height [%d]", m_GlowvexData.GetHeight(),
               m_HostData.GetHeight());
        m_HostData.UpdateRenderSize(m_GlowvexData.GetHeight());
    }
    {
        const std::lock_guard<std::recursive_mutex> host(m_HostData.GetMutex());
        m_HostData.ShowImage(m_HostFrames.Writable(static_cast<unsigned>(m_HostData.GetWidth()),
                                                   static_cast<unsigned>(m_HostData.GetHeight())));
    }
    bool finite = true;
    const int shift = CCanvasGeometry::HostColumnShift(m_rProject.m_fCustomRotation,
                                                       m_HostData.GetWidth(), finite);
    if (!finite)
        qWarning("Host map rotation is not a number: no rotation applied");
    return shift;
}

// Makes the host map unless the last composite already did. The flag serves one call: it is
// cleared here, so a second call without a new composite converts the whole map.
void CHdrCanvas::PerformHostRender()
{
    if (m_bHostMapCurrent) {
        m_bHostMapCurrent = false;
        return;
    }
    const int shift = PrepareHostMap();
    if (m_HostData.GetWidth() <= 0)
        return;
    // Row sums and seal follow a successful conversion only, so a frame that was not filled is not
    // sealed.
    if (CHostConvertionChunk::ConvertImage(m_GlowvexData, m_HostData,
                                           m_rProject.m_bFlipLongitude, shift)) {
        m_HostFrames.SumAllRows();
        m_HostFrames.Seal();
    }
}

// Ends the wait that DiscardNodeSlices began. Called when the renderer map has a slice for each of
// the project's lights.
void CHdrCanvas::RendererMapHoldsEveryLight()
{
    // Under a hold the project may be half made: only a map made after it counts.
    if (m_bUpdatesEnabled)
        m_bAwaitsWholeProject = false;
}

// Announces the renderer map unless it is incomplete. A withheld report is not stored: the next
// finished render calls here again.
void CHdrCanvas::ReportLiveUpdate(bool wholeMap)
{
    if (m_bAwaitsWholeProject) {
        qDebug("CHdrCanvas: the project is not whole yet - no live update");
        return;
    }
    // The composite asked for the slices it lacks and is made again when they come.
    if (m_bRendererMapMissesLights) {
        qDebug("CHdrCanvas: a light's slice is still to come - no live update");
        return;
    }
    if (wholeMap)
        m_rCanvasHandler.WholeMapUpdateComplete();
    else
        m_rCanvasHandler.LiveUpdateComplete();
}

// Converts the canvas map to the 8-bit display image without rendering or compositing. With
// repaintOnly the present pixels are just painted again, which is enough when only the marks have
// changed.
void CHdrCanvas::RefreshControlImage(bool repaintOnly)
{
    if (repaintOnly) {
        update();
        return;
    }
    // The heights differ while a resize is under way. The old picture stays until the two agree.
    if (m_nCanvasHeight != m_CanvasData.GetHeight()) {
        qDebug("Skipping control image refresh - widget height is [%d] compared to canvas data "
               "height [%d]",
               m_nCanvasHeight, m_CanvasData.GetHeight());
        return;
    }
    if (static_cast<unsigned>(m_nCanvasWidth) != m_nBufferWidth) {
        qDebug("Offscreen image buffer need resizing - buffer width is [%u] compared to canvas "
               "width [%d]",
               m_nBufferWidth, m_nCanvasWidth);
        InitialiseOffscreenMemory();
    }
    qWarning("Converting to 8-bit for canvas update");
    {
        // Converted in place under the lock: a render thread may composite into it otherwise.
        const std::lock_guard<std::recursive_mutex> lock(m_CanvasData.GetMutex());
        // The size again under the lock: a resize job may have changed it since the test above.
        if (m_CanvasData.GetWidth() != m_nCanvasWidth || m_CanvasData.GetHeight() != m_nCanvasHeight)
            return;
        try {
            // Without an image the view is converted from black pixels, so it goes through the
            // same transform as a real map. The buffer is allocated inside the try because it can
            // fail as the conversion can.
            std::vector<CCacheColour> blank;
            const CCacheColour* source = m_CanvasData.GetImage();
            if (!source) {
                blank.assign(static_cast<size_t>(m_nCanvasWidth) * m_nCanvasHeight,
                             CCacheColour{0.0f, 0.0f, 0.0f, 0.0f});
                source = blank.data();
            }
            m_DisplayConversion.Convert(m_pProcessor, m_eChannel, source, m_nCanvasWidth,
                                        m_nCanvasHeight, CDisplayConversion::eRowOrder::TopFirst,
                                        *m_pDisplayImage);
            m_NoPictureMemory.Shown();
        } catch (const std::bad_alloc&) {
            m_NoPictureMemory.Refused("Canvas");
            update();
            return;
        }
    }
    // Tells paintEvent to copy the new pixels into the pixmap; update() alone would paint the old
    // ones.
    m_bOffscreenDirty = true;
    update();
}

// QImage shares its pixels until one side writes, so this is cheap. Without a display image the
// caller's image is left as it was.
void CHdrCanvas::GetCanvasPreviewCopy(QImage& image) const
{
    if (m_pDisplayImage)
        image = *m_pDisplayImage;
}

// Exposure is part of the display transform, so the map is converted again but not rendered again.
void CHdrCanvas::ExposureChanged(float exposure)
{
    m_fExposure = exposure;
    UpdateColorSpaceTransform();
}

// The mask has to be set before the transform is rebuilt, as the transform is made from it.
void CHdrCanvas::ColourChannelChanged(eChannels channel)
{
    m_eChannel = channel;
    CColorIoControl::SetChannels(channel, m_anChannelMask);
    UpdateColorSpaceTransform();
}

// A null name is stored as empty, and UpdateColorSpaceTransform turns empty back into null.
void CHdrCanvas::ViewSpaceChanged(const char* display, const char* view)
{
    m_strDisplay = display ? display : "";
    m_strView = view ? view : "";
    UpdateColorSpaceTransform();
}

// Rebuilds the processor from all the stored settings, so each setter changes its own value and
// calls this. If OpenColorIO throws, the processor is emptied and the picture is refreshed with
// none.
void CHdrCanvas::UpdateColorSpaceTransform()
{
    const char* view = m_strView.empty() ? nullptr : m_strView.c_str();
    const char* display = m_strDisplay.empty() ? nullptr : m_strDisplay.c_str();
    try {
        CColorIoControl::UpdateColourSpaceTransform(m_pProcessor, view, display, nullptr,
                                                    m_fExposure, m_anChannelMask);
    } catch (const OCIO_NAMESPACE::Exception& exception) {
        qWarning("CHdrCanvas::UpdateColorSpaceTransform: %s", exception.what());
        m_pProcessor.reset();
    }
    RefreshControlImage(false);
}

// Replaces both buffers at the widget's size and frees the old ones. m_nBufferWidth records the
// width they were made for; callers compare it with m_nCanvasWidth to see whether this is needed.
void CHdrCanvas::InitialiseOffscreenMemory()
{
    qWarning("InitialiseOffscreenMemory");
    delete m_pOffscreen;
    delete m_pDisplayImage;
    m_nBufferWidth = static_cast<unsigned>(m_nCanvasWidth);
    m_pOffscreen = new QPixmap(m_nCanvasWidth, m_nCanvasHeight);
    m_pDisplayImage = new QImage(m_nCanvasWidth, m_nCanvasHeight, QImage::Format_RGB888);
    // A new QImage has undefined pixels, so it is cleared. The pixmap is undefined too, and the
    // dirty flag has it filled at the next paint.
    m_pDisplayImage->fill(0);
    m_bOffscreenDirty = true;
}

void CHdrCanvas::RequestCanvasGeometryChange(unsigned height, float u0, float v0, float scale,
                                             CLiveRenderSettings& target, bool flag)
{
    qWarning("RequestCanvasGeometryChange");
    // The window alone, at whatever height the target has when it changes: a resize job on a
    // render thread may be changing that meanwhile.
    target.UpdateZoomWindow(u0, v0, scale, flag);
    if (static_cast<int>(height) != target.GetHeight())
        m_rRenderManager.RequestCanvasResize(*this, height, flag, target);
}

// Resizes the renderer map and renders it whole at that height. The resize is requested first, and
// the cached slices are dropped because they have the old size. A height of 0 is ignored.
void CHdrCanvas::UpdateLiveResolution(unsigned height)
{
    qDebug("CHdrCanvas::UpdateLiveResolution to new height %u", height);
    if (height == 0)
        return;
    m_rRenderManager.RequestProxyResize(*this, height, m_GlowvexData, true);
    m_GlowvexData.FreeNodeSliceCache();
    // Counted by hand as in RequestWholeMap, which cannot be used because this request names its
    // height.
    ++m_nWholeRendererMapRenders;
    if (!m_rRenderManager.RequestSpecificSizeCanvasRender(*this, JT_CANVAS_UPDATE, m_GlowvexData,
                                                          true, height, true))
        --m_nWholeRendererMapRenders;
}

// Empties the slices of all three maps and forgets the dragged light. From here on no live update
// is reported until RendererMapHoldsEveryLight finds the renderer map complete with updates
// enabled.
void CHdrCanvas::DiscardNodeSlices()
{
    for (CLiveRenderSettings* target : {&m_CanvasData, &m_GlowvexData, &m_HostData})
        target->DiscardNodeSlices();
    m_pDragNode = nullptr;
    m_bAwaitsWholeProject = true;
}

// Sets the window back to offset 0, 0 and scale 1 at the widget's height. Only the canvas map is
// rendered again, as the zoom is a matter of this view.
void CHdrCanvas::ResetZoom()
{
    RequestCanvasGeometryChange(static_cast<unsigned>(m_nCanvasHeight), 0.0f, 0.0f, 1.0f,
                                m_CanvasData, false);
    if (m_bUpdatesEnabled)
        PerformMultiSliceRender(true, true, false);
}

// Requests no render: the map is converted again and the marks follow the new light at the
// repaint. With null, PerformMultiSliceRender takes its route without a current light.
void CHdrCanvas::SetCurrentlySelectedNode(CLightNodeBase* node)
{
    m_pCurrentNode = node;
    RefreshControlImage(false);
}
