/*
 * Keeps a project's node list locked while callers walk it. The constructor takes the mutex, and
 * Unlock or the destructor gives it back, on the same thread. The queries neither lock nor look at
 * m_bLocked, so they belong before Unlock.
 */
#include "scene/project/CLightNodeLocker.h"

#include "scene/lightnode/CLNSuperLight.h"
#include "scene/project/RUZOrAvaruziVazoridu.h"

CLightNodeLocker::CLightNodeLocker(RUZOrAvaruziVazoridu& project)
    : m_pProject(&project), m_bLocked(true)
{
    m_pProject->GetNodeListMutex().lock();
}

CLightNodeLocker::~CLightNodeLocker()
{
    Unlock();
}

void CLightNodeLocker::Unlock()
{
    if (m_bLocked) {
        // The flag keeps the destructor from unlocking a second time, which a standard mutex does
        // not allow.
        m_bLocked = false;
        m_pProject->GetNodeListMutex().unlock();
    }
}

void CLightNodeLocker::GetCurrentSuperlightList(std::vector<CLNSuperLight*>& lights) const
{
    lights.clear();
    for (CLightNodeBase* node : m_pProject->GetLightNodes()) {
        // This test is what makes the static_cast below valid.
        if (node->GetNodeType() == eLNT_SuperLight)
            lights.push_back(static_cast<CLNSuperLight*>(node));
    }
}

void CLightNodeLocker::GetNodesUnderUVPos(float u, float v, const CLiveRenderSettings& target,
                                          std::vector<CLightNodeBase*>& nodes) const
{
    for (CLightNodeBase* node : m_pProject->GetLightNodes()) {
        if (m_pProject->CanLightBeRendered(node) && node->m_bPickable && !node->m_bLocked &&
            node->IsNodeUnderUVPos(u, v, target))
            nodes.push_back(node);
    }
}
