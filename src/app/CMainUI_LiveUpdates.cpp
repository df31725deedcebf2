// Every finished canvas render goes to the real-time renderer and, when a host is attached, to
// the host as raw pixels or a temporary file; raw pixels reach files only through here.
#include "app/CMainUI.h"

#include "hostlink/CCommsNotifications.h"
#include "render/CGlowvexController.h"
#include "render/CPicFile.h"
#include "render/CRenderManager.h"
#include "render/CRenditionController.h"
#include "scene/lightnode/CLightPaintController.h"
#include "scene/lightnode/CLiveRenderData.h"
#include "scene/project/RUZOrAvaruziVazoridu.h"
#include "views/CCanvasView.h"

#include <QWidget>

#include <chrono>
#include <memory>
#include <string>
#include <utility>

namespace
{
const unsigned kPRManTexture = 1;
const unsigned kLatLongTexture = 2;
// The longest the render view's map for an edit waits for the host's copy to go out.
constexpr std::chrono::milliseconds kMapBuildHold(100);
} // namespace

bool CMainUI::IsLightPaintGestureUnderWay() const
{
    return m_pLightPaintController && !m_pLightPaintController->IsReleaseEvent();
}

eDllReturn CMainUI::UpdateLiveData(const CLiveRenderData& rendererData,
                                   const CLiveRenderData& hostData)
{
    if (!m_pMainWindow || !m_pMainWindow->isVisible() || !m_bGuiEnabled)
        return ZARIM_CANNOT_DO_FUNCTION_NOW;
    // The host's copy is taken first: the renderer's update takes far longer than the send.
    if (m_pLightPaintController && !IsLightPaintGestureUnderWay())
        SendLiveDataToHost(hostData);
    if (m_pGlowvexController)
        m_pGlowvexController->UpdateGlowvexDirect(rendererData);
    return ZARIM_OK;
}

void CMainUI::SendLiveDataToHost(const CLiveRenderData& hostData)
{
    const eExportFileTypes type = m_core.GetProjectSettings().GetProxyImageFormat();
    if (IsInLiveMode())
    {
        const std::lock_guard<std::recursive_mutex> lock(hostData.GetMutex());
        // The canvas's host map goes out in the frame it was written in, without a copy.
        std::shared_ptr<const CRawFrame> frame;
        if (m_NodeViews.m_pCanvas)
            frame = m_NodeViews.m_pCanvas->LendHostFrame();
        if (frame && frame->Pixels() != hostData.GetImage())
            frame.reset();
        // The render view's map of the same edit is built once the frame has gone out (or
        // failed to): the two would compete for the memory.
        std::shared_ptr<void> hold;
        if (frame && m_pRenditionController)
            hold = m_pRenditionController->HoldMapBuilds(kMapBuildHold);
        if (hold)
            frame = std::shared_ptr<const CRawFrame>(frame.get(),
                                                     [frame, hold](const CRawFrame*) {});
        EmitLiveUpdate(hostData, DoesLiveSupportRawUpdates(), type, std::move(frame));
        return;
    }
    unsigned force = 0;
    if (QueryForceLiveFiles(force) == eST_Environment)
    {
        qDebug("CMainUI::UpdateLiveData: in Live Mode - forcing raw updates to disk");
        SaveRawCanvasDataToFile(hostData, type);
    }
}

void CMainUI::EmitLiveUpdate(const CLiveRenderData& data, bool raw, eExportFileTypes type,
                             std::shared_ptr<const CRawFrame> frame)
{
    std::string path;
    GetNewRawFilename(path, type, false);
    // The pixels are lent for the call: the host link copies them, or writes its file, before
    // the signal returns, and the lock keeps them from changing meanwhile.
    const std::lock_guard<std::recursive_mutex> lock(data.GetMutex());
    emit signalZARIM_NOTIF_LIVEUPDATE(data.GetImage(), static_cast<unsigned>(data.GetWidth()),
                                      static_cast<unsigned>(data.GetHeight()), raw, type,
                                      eRawFormatRGBAFloat, path, std::move(frame));
}

void CMainUI::LiveUpdateComplete()
{
    if (!m_NodeViews.m_pCanvas)
        return;
    qDebug("About to call UpdateLiveData: in LiveUpdateComplete");
    UpdateLiveData(m_NodeViews.m_pCanvas->GetGlowvexRenderData(), m_NodeViews.m_pCanvas->GetHostRenderData());
}

void CMainUI::WholeMapUpdateComplete()
{
    // Such a render refreshes the host's map: it goes out even when it equals the last map
    // sent, which the outbound queue would otherwise skip.
    CCommsNotifRawUpdate::ForgetLastSent();
    CCommsNotifRawFile::ForgetLastSent();
    LiveUpdateComplete();
}

void CMainUI::SyncCanvasData()
{
    if (!m_NodeViews.m_pCanvas)
        return;
    // Until the canvas has made its first host map there is only the empty map of a project
    // half made: the composite under way sends the project's own.
    if (m_NodeViews.m_pCanvas->LendHostFrame())
    {
        qDebug("About to call UpdateLiveData: from SyncCanvasData");
        UpdateLiveData(m_NodeViews.m_pCanvas->GetGlowvexRenderData(),
                       m_NodeViews.m_pCanvas->GetHostRenderData());
    }
    else
        qDebug("SyncCanvasData: no host map made yet, none sent");
    CreateAllAreaLights();
}

void CMainUI::SaveRawCanvasDataToFile(const CLiveRenderData& data, eExportFileTypes type)
{
    std::string path;
    GetNewRawFilename(path, type, false);
    if (type == eEFT_OpenEXR &&
        !ExportRawDataToExr(data.GetWidth(), data.GetHeight(), data.GetImage(), path, LFS_RGBA,
                            ExrTextureOptions(kLatLongTexture)))
    {
        qCritical("SendRawDataViaFile: Failed to write to EXR file - %s", path.c_str());
        return;
    }
    if (type == eEFT_RadianceHDR &&
        !ExportRawDataToHdr(data.GetWidth(), data.GetHeight(), data.GetImage(), path,
                            LFS_PREMULT_RGB))
    {
        qCritical("SendRawDataViaFile: Failed to write to HDR file - %s", path.c_str());
        return;
    }
    qDebug("SendRawDataViaFile:%s", path.c_str());
}

void CMainUI::slotZARIM_RawUpdateFailed()
{
    if (!m_NodeViews.m_pCanvas)
        return;
    EmitLiveUpdate(m_NodeViews.m_pCanvas->GetHostRenderData(), false,
                   m_core.GetProjectSettings().GetProxyImageFormat(), nullptr);
}

bool CMainUI::ExportRawDataToHdr(int width, int height, const CCacheColour* pixels,
                                 const std::string& path, eRawFileFormatFlags layout)
{
    std::string error = "no pixels";
    if (width > 0 && height > 0 && pixels)
    {
        CPicFile file;
        if (file.InitialiseForWriting(path.c_str(), error) &&
            file.WriteHeader(static_cast<unsigned>(width), static_cast<unsigned>(height),
                             error) &&
            file.WriteData(pixels, error, layout))
        {
            if (file.Close())
                return true;
            error = "cannot write the file";
        }
    }
    qCritical("Error exporting raw data to HDR file [%s]", error.c_str());
    return false;
}

bool CMainUI::ExportRawDataToExr(int width, int height, const CCacheColour* pixels,
                                 const std::string& path, eRawFileFormatFlags layout,
                                 unsigned int options)
{
    if (width <= 0 || height <= 0 || !pixels)
        return false;
    return CRenderManager::SaveRawDataToExr(path, nullptr, pixels, static_cast<unsigned>(width),
                                            static_cast<unsigned>(height), layout, options);
}

unsigned int CMainUI::ExrTextureOptions(unsigned int options)
{
    if (m_core.GetProjectSettings().GetProxyFormat() == eProxyFormat2)
        options |= kPRManTexture;
    return options;
}

bool CMainUI::ExportRawDataToTiff(int width, int height, const CCacheColour* pixels,
                                  const std::string& path, eRawFileFormatFlags layout,
                                  unsigned int options)
{
    if (width <= 0 || height <= 0 || !pixels)
        return false;
    return CRenderManager::SaveRawDataToTiff(path, nullptr, pixels, static_cast<unsigned>(width),
                                             static_cast<unsigned>(height), layout, options);
}
