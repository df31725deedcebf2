// Area lights: the renderer and the host hear of every card-rendering light's creation,
// deletion, move, property change and new card image; unchanged moves and cards are dropped by
// the project's CRC memories.
#include "app/CMainUI.h"

#include "core/CCoordinateTransforms.h"
#include "core/CLiveSettings.h"
#include "core/CRC.h"
#include "hostlink/CCommsCRCManager.h"
#include "kit/CErrorDialog.h"
#include "render/CGlowvexController.h"
#include "render/CRenditionController.h"
#include "scene/lightnode/CLNSuperLight.h"
#include "scene/lightnode/CLiveRenderSettingsAreaLight.h"
#include "scene/project/CAreaLightHelpers.h"
#include "scene/project/RUZOrAvaruziVazoridu.h"

#include <QApplication>
#include <QString>

#include <cstring>
#include <mutex>
#include <string>
#include <vector>

namespace
{
// The card-rendering super light behind a node; null for any other node.
CLNSuperLight* AreaLightOf(CLightNodeBase& node)
{
    // Both conditions must hold: a super light that does not render to a card also yields null,
    // which callers take as nothing to do.
    if (node.GetNodeType() != eLNT_SuperLight || !node.GetRenderToCard())
        return nullptr;
    return dynamic_cast<CLNSuperLight*>(&node);
}

// Returns a temporary UTF-8 string. Its c_str() lasts to the end of the full expression, long
// enough for the logging calls below but not for storing.
std::string NameOf(const CLightNodeBase& node)
{
    return QString::fromWCharArray(node.GetName()).toStdString();
}

// The fallback covers both an absent key and text that is not a number. Qt parses in the C locale
// here, so "0.5" gives 0.5 while "0,5" gives the fallback.
float ReadFloatSetting(const char* key, float missing)
{
    std::string text;
    if (!CLiveSettings::sm_cSettings.GetSettingValue(key, text))
        return missing;
    bool ok = false;
    const float value = QString::fromStdString(text).toFloat(&ok);
    return ok ? value : missing;
}
} // namespace

void CMainUI::GetAreaLightHostMatrix(CLNSuperLight& light, Imath::M44f& hostMatrix,
                                     Imath::V3f& position, Imath::V2f& size,
                                     Imath::M44f& rotationWorld)
{
    // A light without the 3D projection has no card geometry: it goes out at the origin with
    // no size and no rotation rather than with whatever the caller's variables held.
    position = Imath::V3f(0.0f);
    size = Imath::V2f(0.0f);
    rotationWorld.makeIdentity();
    // Imath default-constructs this matrix as identity, so it needs no reset like the three
    // outputs above.
    Imath::M44f world;
    light.GetWorldAreaLightDetails(position, size, rotationWorld, world);
    // Only the matrix is converted to the host renderer's space, using the project's up vector.
    // Position, size and rotation go back as the light supplied them, so the two sets must not be
    // mixed.
    CCoordinateTransforms::FromWorld(world, hostMatrix, CCoordinateTransforms::eHostRendererSpace,
                                     m_core.GetProjectSettings().m_eGlowvexUpVector);
}

// Callers must already have checked the node with AreaLightOf, since the cast is unchecked, and
// must have a rendition controller. Both callers also stop rendering first and restart it
// afterwards.
void CMainUI::ApplyAreaLightProperties(CLightNodeBase& node)
{
    auto& light = static_cast<CLNSuperLight&>(node);
    const int id = static_cast<int>(node.m_nNodeId);
    // Two separate visibilities are sent: this one says whether the light takes part in the render
    // at all, the next whether the camera sees the light itself.
    m_pRenditionController->RequestAreaLightVisibility(
        id, m_core.GetProjectSettings().CanLightBeRendered(&node));
    m_pRenditionController->RequestSetAreaLightVisibility(
        id, light.m_RenderableNodeData.m_bAreaLightVisibleToCamera);
    m_pRenditionController->RequestSetAreaLightFalloff(
        id, static_cast<int>(light.m_RenderableNodeData.m_eAreaLightFalloff));
}

// Tells the host first and the renderer second, so the host still hears of the light when there is
// no rendition controller or geometry is loading. The quiet flag silences only the host signal.
void CMainUI::NotifyAreaLightCreated(CLightNodeBase& node, eZARIMLightType type, bool quiet)
{
    if (m_bClosing)
        return;
    CLNSuperLight* light = AreaLightOf(node);
    if (!light)
        return;
    qDebug("Creating light: %s[%u]", NameOf(node).c_str(), node.m_nNodeId);
    Imath::M44f hostMatrix;
    Imath::M44f rotationWorld;
    Imath::V3f position;
    Imath::V2f size;
    GetAreaLightHostMatrix(*light, hostMatrix, position, size, rotationWorld);
    Imath::V3f rotation;
    CLightNodeBase::CalcEulerAngles(rotationWorld, rotation);
    if (!quiet && IsInLiveMode())
        emit signalZARIM_NOTIF_LIGHT_CREATED(
            node.m_nNodeId, type, position, rotation, size,
            m_core.GetProjectSettings().CanLightBeRendered(&node),
            light->m_RenderableNodeData.m_bAreaLightVisibleToCamera,
            static_cast<eZARIMLightFalloff>(light->m_RenderableNodeData.m_eAreaLightFalloff),
            NameOf(node));
    // A light skipped here is not queued, so the renderer learns of it only through a later
    // creation call. The check sits before the stop request, which keeps every stop paired with a
    // start.
    if (!m_pRenditionController || m_pRenditionController->RequestIsLoadingGeometry())
        return;
    m_pRenditionController->RequestStopRendering();
    // Creation comes first because the property and transform requests that follow address the
    // light by this id.
    m_pRenditionController->RequestCreateAreaLight(static_cast<int>(node.m_nNodeId));
    ApplyAreaLightProperties(node);
    m_pRenditionController->RequestSetAreaLightTransform(static_cast<int>(node.m_nNodeId),
                                                         hostMatrix, size.x, size.y);
    UpdateAreaLightIlluminationParams();
    m_pRenditionController->RequestStartRendering();
}

// The node must still be a card-rendering super light when this is called; once that flag is off,
// AreaLightOf gives null and nobody is told. Unlike creation, the host signal does not depend on
// live mode.
void CMainUI::NotifyAreaLightDeleted(CLightNodeBase& node)
{
    if (m_bClosing)
        return;
    if (!AreaLightOf(node))
        return;
    qDebug("Deleting light: %s", NameOf(node).c_str());
    emit signalZARIM_NOTIF_LIGHT_DELETED(node.m_nNodeId);
    if (m_pGlowvexController)
        m_pGlowvexController->DeleteAreaLight(static_cast<int>(node.m_nNodeId));
    // The CRCs are kept per node id. Dropping them means that a light later using the same id is
    // not compared with the deleted light's last state.
    CCommsCRCManager::FlushCRC(node.m_nNodeId);
    RUZOrAvaruziVazoridu::ClearAreaLightCRCs(node.m_nNodeId);
}

void CMainUI::CheckForAreaLightNotifyLightTransformed(CLightNodeBase& node)
{
    if (m_bClosing)
        return;
    CLNSuperLight* light = AreaLightOf(node);
    if (!light)
        return;
    // With a paint gesture under way or any mouse button held, the move counts as provisional and
    // goes on to the CRC test directly. Otherwise the node is first asked whether its transforms
    // changed, and a false answer ends the matter.
    if (IsLightPaintGestureUnderWay() || QApplication::mouseButtons() != Qt::NoButton)
        NotifyLightTransformed(*light, true);
    else if (node.UpdateTransformsForAreaLightChange())
        NotifyLightTransformed(*light, false);
}

void CMainUI::NotifyLightTransformed(CLNSuperLight& light, bool duringGesture)
{
    if (!AreaLightOf(light))
        return;
    Imath::M44f hostMatrix;
    Imath::M44f rotationWorld;
    Imath::V3f position;
    Imath::V2f size;
    GetAreaLightHostMatrix(light, hostMatrix, position, size, rotationWorld);
    // The hash covers the 64 bytes of the matrix plus one byte for the gesture flag. Suppose a
    // drag ends at matrix M: it was stored with flag 1, and the call after release hashes M with
    // flag 0. The CRCs differ, so the final position gets through to the host instead of being
    // dropped as a repeat.
    unsigned char bytes[sizeof(float) * 16 + 1];
    std::memcpy(bytes, hostMatrix.getValue(), sizeof(float) * 16);
    bytes[sizeof(float) * 16] = duringGesture ? 1 : 0;
    const uint32_t crc = CRC::crc32_fast(bytes, sizeof bytes);
    // This is a reference into the map, so the assignment below updates the stored CRC for this
    // light.
    uint32_t& remembered = RUZOrAvaruziVazoridu::sm_mapAreaLightTransformCRCs[light.m_nNodeId];
    if (crc == remembered)
    {
        qDebug("CMainUI::NotifyLightTransformed: CRC Match - Skipping update.");
        return;
    }
    remembered = crc;
    Imath::V3f rotation;
    CLightNodeBase::CalcEulerAngles(rotationWorld, rotation);
    // The host hears only of settled moves, while the renderer below also follows the light during
    // a gesture.
    if (IsInLiveMode() && !duringGesture)
        emit signalZARIM_NOTIF_LIGHT_TRANSFORMED(light.m_nNodeId, position, rotation, size);
    if (m_pGlowvexController)
        m_pGlowvexController->UpdateAreaLightTransform(static_cast<int>(light.m_nNodeId),
                                                       hostMatrix, size.x, size.y);
    UpdateAreaLightIlluminationParams();
}

void CMainUI::CheckForAreaLightNotifyLightPropertyChanged(CLightNodeBase& node)
{
    if (m_bClosing)
        return;
    NotifyLightPropertiesChanged(node);
}

// There is no CRC test here, so each call resends the full set of properties even if none changed.
// The host part needs live mode and the renderer part needs the rendition controller,
// independently of each other.
void CMainUI::NotifyLightPropertiesChanged(CLightNodeBase& node)
{
    CLNSuperLight* light = AreaLightOf(node);
    if (!light)
        return;
    if (IsInLiveMode())
        emit signalZARIM_NOTIF_LIGHT_PROPERTIES(
            node.m_nNodeId, eZARIMLightTypeArea,
            m_core.GetProjectSettings().CanLightBeRendered(&node),
            light->m_RenderableNodeData.m_bAreaLightVisibleToCamera,
            static_cast<eZARIMLightFalloff>(light->m_RenderableNodeData.m_eAreaLightFalloff),
            NameOf(node));
    if (!m_pRenditionController)
        return;
    m_pRenditionController->RequestStopRendering();
    ApplyAreaLightProperties(node);
    m_pRenditionController->RequestStartRendering();
}

void CMainUI::UpdateAreaLightVisibility()
{
    if (m_bClosing)
        return;
    RUZOrAvaruziVazoridu& project = m_core.GetProjectSettings();
    // The lock is held across the notifications, and the mutex is recursive, so code called from
    // the loop can take it again on this thread.
    const std::lock_guard<std::recursive_mutex> lock(project.GetNodeListMutex());
    for (CLightNodeBase* node : project.GetLightNodes())
        if (node->GetRenderToCard())
            NotifyLightPropertiesChanged(*node);
}

void CMainUI::NotifyPossibleLightVisibility()
{
    RUZOrAvaruziVazoridu& project = m_core.GetProjectSettings();
    const std::lock_guard<std::recursive_mutex> lock(project.GetNodeListMutex());
    // The list is copied, so a change to the project's list during the notifications cannot
    // invalidate this loop. Only pointers are copied; the nodes themselves must stay alive.
    const std::vector<CLightNodeBase*> nodes = project.GetLightNodes();
    for (CLightNodeBase* node : nodes)
    {
        NotifyAreaLightCreated(*node, eZARIMLightTypeArea, false);
        // Lights that cannot currently be rendered get a separate property notification carrying
        // that state. It is not held back while geometry loads, as the renderer's creation step
        // is.
        if (!project.CanLightBeRendered(node))
            NotifyLightPropertiesChanged(*node);
    }
    if (!nodes.empty())
        CanvasUpdateOverlay(false, true,
                            m_pGlowvexController && m_pGlowvexController->IsModelLoading());
}

void CMainUI::CreateAllAreaLights()
{
    qDebug("Creating All Area Lights");
    NotifyPossibleLightVisibility();
}

// The renderer gets the card image first, without regard to live mode or gestures. The host gets
// it only in live mode, with a light paint controller present and no paint gesture under way.
void CMainUI::NotifyAreaLightLiveUpdate(CLiveRenderSettingsAreaLight& card)
{
    const unsigned id = card.GetLightNodeId();
    const auto width = static_cast<unsigned>(card.GetWidth());
    const auto height = static_cast<unsigned>(card.GetHeight());
    if (m_pGlowvexController)
        m_pGlowvexController->UpdateGlowvexAreaLightDirect(static_cast<int>(id), width, height,
                                                           card.GetImage());
    if (!m_pLightPaintController || IsLightPaintGestureUnderWay() || !IsInLiveMode())
        return;
    // Both signals carry the same id, image pointer and dimensions; host support for raw updates
    // only selects which one is emitted.
    if (DoesLiveSupportRawUpdates())
        emit signalZARIM_NOTIF_LIGHT_LIVEUPDATE_RAW(id, card.GetImage(), width, height);
    else
        emit signalZARIM_NOTIF_LIGHT_LIVEUPDATE_FILE(id, card.GetImage(), width, height);
}

// Entry point for a finished card. Empty cards are dropped first, then cards of lights that cannot
// be rendered, then images whose CRC matches the last one sent. A forced card bypasses the last
// two tests but not the first.
void CMainUI::LiveCardUpdateComplete(CLiveRenderSettingsAreaLight& card)
{
    if (!card.GetRenderToCard() || card.GetWidth() <= 0 || card.GetHeight() <= 0 ||
        !card.GetImage())
        return;
    RUZOrAvaruziVazoridu& project = m_core.GetProjectSettings();
    CLightNodeBase* node = project.GetNode(static_cast<int>(card.GetLightNodeId()));
    if (!card.GetForce() && !project.CanLightBeRendered(node))
        return;
    // Widening to size_t before multiplying keeps large cards from overflowing int: 65536 by 65536
    // pixels would not fit in 32 bits. The positive-size test above matters here too, as a
    // negative dimension would turn into a huge length. The image must hold width times height
    // CCacheColour entries without row padding.
    const uint32_t crc =
        CRC::crc32_fast(card.GetImage(), static_cast<size_t>(card.GetWidth()) *
                                             static_cast<size_t>(card.GetHeight()) *
                                             sizeof(CCacheColour));
    uint32_t& remembered = RUZOrAvaruziVazoridu::sm_mapAreaLightTextureCRCs[card.GetLightNodeId()];
    if (crc == remembered && !card.GetForce())
    {
        qWarning("CMainUI::LiveCardUpdateComplete: CRC Match - Skipping update.");
        return;
    }
    remembered = crc;
    qDebug("Updating AL Texture for light: %s", node ? NameOf(*node).c_str() : "");
    NotifyAreaLightLiveUpdate(card);
    unsigned force = 0;
    // The export runs outside live mode, where NotifyAreaLightLiveUpdate emits no host signal.
    if (!IsInLiveMode() && QueryForceLiveFiles(force) == eST_Environment)
    {
        qDebug("CMainUI::LiveCardUpdateComplete: in Live Mode - forcing raw updates to disk");
        CAreaLightHelpers::ExportRawDataToFile(*this, *this, card.GetWidth(), card.GetHeight(),
                                               card.GetImage(), nullptr, nullptr, nullptr);
    }
}

// Both values are read afresh on each call, and creation and accepted moves call this, so a
// changed setting is picked up by the next such event. With GX_GLOBAL absent and GX_GLANCING set
// to "0.25", the renderer receives 1.0 and 0.25.
void CMainUI::UpdateAreaLightIlluminationParams()
{
    if (!m_pRenditionController)
        return;
    m_pRenditionController->RequestSetAreaLightIlluminationParameters(
        ReadFloatSetting("GX_GLOBAL", 1.0f), ReadFloatSetting("GX_GLANCING", 0.0f));
}

void CMainUI::CheckAreaLightSupport()
{
    RUZOrAvaruziVazoridu& project = m_core.GetProjectSettings();
    if (m_eStartUpMode != eSUM_Live || !project.m_bAreaLightsSupported)
        return;
    std::string value;
    // Support counts as present for "1" or for "true" in any letter case. An absent key or other
    // text, such as "yes", leads to the warning.
    if (CLiveSettings::sm_cSettings.GetSettingValue("supports_arealights", value) &&
        (value == "1" || QString::fromStdString(value).compare("true", Qt::CaseInsensitive) == 0))
        return;
    CErrorDialog::ShowWarning(m_pMainWindow,
                              project.GetCurrentHost() + " does not support area lights.",
                              CErrorDialog::EDF_CENTRE);
    // Clearing the flag makes later calls return at the first test, so the warning is not repeated
    // unless the flag is set again.
    project.m_bAreaLightsSupported = false;
}

// Counts by the card flag alone, without the node type test in AreaLightOf, and includes lights
// that are currently not rendered.
unsigned CMainUI::AreaLightCount()
{
    RUZOrAvaruziVazoridu& project = m_core.GetProjectSettings();
    const std::lock_guard<std::recursive_mutex> lock(project.GetNodeListMutex());
    unsigned count = 0;
    for (const CLightNodeBase* node : project.GetLightNodes())
        count += node->GetRenderToCard() ? 1 : 0;
    return count;
}
