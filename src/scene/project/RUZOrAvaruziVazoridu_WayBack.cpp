// A command's way back to the project as it was before it: the lists and settings copied before
// the command changes anything, and put back without allocating.
#include "scene/project/RUZOrAvaruziVazoridu.h"

#include "scene/lightnode/CLNSuperLight.h"
#include "scene/lightnode/ILightNotifier.h"
#include "scene/project/CProjectWayBack.h"

#include <algorithm>
#include <utility>

namespace {

// The kind of area light the program announces for every light.
constexpr eZARIMLightType g_eAreaLight = static_cast<eZARIMLightType>(0);

bool Holds(const std::vector<CLightNodeBase*>& nodes, const CLightNodeBase* node)
{
    return std::find(nodes.begin(), nodes.end(), node) != nodes.end();
}

} // namespace

void RUZOrAvaruziVazoridu::MarkWayBack()
{
    std::lock_guard<std::recursive_mutex> lock(m_mutexNodeList);
    auto way = std::make_unique<CProjectWayBack>();
    way->m_vecLightNodes = m_vecLightNodes;
    way->m_nNodeCount = m_nNodeCount;
    way->m_nUniqueLightCount = sm_nUniqueLightCount;
    way->m_Settings = *this;
    way->m_nDeletedAtMark = m_vecDeletedNodes.size();
    m_pWayBack = std::move(way);
}

void RUZOrAvaruziVazoridu::MakeRoomForLeftBehind()
{
    if (!m_pWayBack)
        return;
    // Nodes leave the deleted list only once the mark is gone, so its room stays.
    const size_t wanted = m_pWayBack->m_nDeletedAtMark + m_pWayBack->m_nLeftBehindRoom + 1;
    if (m_vecDeletedNodes.capacity() < wanted)
        m_vecDeletedNodes.reserve(std::max(wanted, 2 * m_vecDeletedNodes.capacity()));
    ++m_pWayBack->m_nLeftBehindRoom;
}

void RUZOrAvaruziVazoridu::KeepNodeBeforeChange(const CLightNodeBase& node)
{
    std::lock_guard<std::recursive_mutex> lock(m_mutexNodeList);
    if (!m_pWayBack || m_pWayBack->Changed(&node))
        return;
    // A node the command made has nothing to go back to.
    std::vector<CLightNodeBase*>& before = m_pWayBack->m_vecLightNodes;
    const auto at = std::find(before.begin(), before.end(), &node);
    if (at == before.end())
        return;
    auto& kept = m_pWayBack->m_vecBefore;
    if (kept.size() == kept.capacity())
        kept.reserve(std::max<size_t>(4, 2 * kept.capacity()));
    MakeRoomForLeftBehind();
    auto copy = std::make_unique<CLNSuperLight>(node.GetNodeType(), m_rLightNotifier,
                                                m_rGlobalDataController);
    copy->InitialiseFromOther(**at);
    copy->m_nNodeId = node.m_nNodeId;
    kept.emplace_back(*at, std::move(copy));
}

bool RUZOrAvaruziVazoridu::ReturnToMark() noexcept
{
    std::lock_guard<std::recursive_mutex> lock(m_mutexNodeList);
    if (!m_pWayBack)
        return false;
    CProjectWayBack& way = *m_pWayBack;
    // Deleted nodes of the list come back to it; the nodes the command made, and those it
    // changed, go to the deleted list (room for them was made as they came) and wait there, as
    // deleted nodes do, for the views and render jobs that may point at them.
    m_vecDeletedNodes.erase(std::remove_if(m_vecDeletedNodes.begin(), m_vecDeletedNodes.end(),
                                           [&way](const CLightNodeBase* node) {
                                               return Holds(way.m_vecLightNodes, node) &&
                                                      !way.Changed(node);
                                           }),
                            m_vecDeletedNodes.end());
    for (CLightNodeBase* node : m_vecLightNodes)
        if (!Holds(way.m_vecLightNodes, node) || way.Changed(node))
            m_vecDeletedNodes.push_back(node);
    m_vecLightNodes.swap(way.m_vecLightNodes);
    for (auto& before : way.m_vecBefore)
        std::replace(m_vecLightNodes.begin(), m_vecLightNodes.end(), before.first,
                     before.second.release());
    m_nNodeCount = way.m_nNodeCount;
    sm_nUniqueLightCount = std::max(sm_nUniqueLightCount, way.m_nUniqueLightCount);
    const bool modelChanged = way.m_Settings.m_strGlowvexModel != m_strGlowvexModel;
    static_cast<CProjectSettingsState&>(*this) = std::move(way.m_Settings);
    // The host hears of the area lights that went and came back; a notice that finds no memory
    // is not sent.
    try {
        for (CLightNodeBase* node : way.m_vecLightNodes)
            if (node->GetRenderToCard() && !Holds(m_vecLightNodes, node))
                m_rLightNotifier.NotifyAreaLightDeleted(*node);
        for (CLightNodeBase* node : m_vecLightNodes)
            if (node->GetRenderToCard() && !Holds(way.m_vecLightNodes, node))
                m_rLightNotifier.NotifyAreaLightCreated(*node, g_eAreaLight, false);
    } catch (...) {
    }
    m_pWayBack.reset();
    return modelChanged;
}

bool RUZOrAvaruziVazoridu::ForgetMark(unsigned firstLaterJob) noexcept
{
    std::lock_guard<std::recursive_mutex> lock(m_mutexNodeList);
    if (!m_pWayBack)
        return true;
    const bool retire = m_pWayBack->m_bRetire;
    m_pWayBack.reset();
    if (!retire)
        return true;
    try {
        RetireDeletedNodes(firstLaterJob);
    } catch (const std::bad_alloc&) {
        return false;
    }
    return true;
}
