/*
 * Keeps one process-wide pointer to the current project, which it does not own.
 */
#include "scene/lightnode/ILightNodeProjectSettings.h"

#include <atomic>

namespace {
std::atomic<const ILightNodeProjectSettings*> g_pCurrentProject{nullptr};
}

void ILightNodeProjectSettings::SetCurrent(const ILightNodeProjectSettings* project)
{
    g_pCurrentProject = project;
}

const ILightNodeProjectSettings* ILightNodeProjectSettings::GetCurrent()
{
    return g_pCurrentProject;
}

float ILightNodeProjectSettings::CurrentDefaultDAScaler()
{
    // Loaded once, so the null test and the call use the same pointer even if another thread
    // replaces it.
    const ILightNodeProjectSettings* project = g_pCurrentProject;
    return project ? project->GetDefaultDAScaler() : sm_fDefaultDAScaler;
}
