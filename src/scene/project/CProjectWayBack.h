#pragma once

#include "scene/lightnode/CLightNodeBase.h"
#include "scene/project/CProjectSettingsState.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

// What a command needs to return the project to where it was (RUZOrAvaruziVazoridu's mark).
struct CProjectWayBack
{
    std::vector<CLightNodeBase*> m_vecLightNodes;
    unsigned m_nNodeCount = 0;
    uint32_t m_nUniqueLightCount = 0;
    CProjectSettingsState m_Settings;
    // A copy of each node the command changed in place, taken before the change.
    std::vector<std::pair<CLightNodeBase*, std::unique_ptr<CLightNodeBase>>> m_vecBefore;
    // The deleted list's length at the mark, and how many nodes the command may leave behind:
    // the deleted list has room for both while the command runs.
    size_t m_nDeletedAtMark = 0;
    size_t m_nLeftBehindRoom = 0;
    // The retirement the command asked for, run once it is kept.
    bool m_bRetire = false;

    bool Changed(const CLightNodeBase* node) const
    {
        return std::any_of(m_vecBefore.begin(), m_vecBefore.end(),
                           [node](const auto& before) { return before.first == node; });
    }
};
