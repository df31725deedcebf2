// Temporary bodies of operations that other command families provide.
#include "app/CMainUI.h"

#include "scene/project/RUZOrAvaruziVazoridu.h"

#include <QDockWidget>
#include <QSaveFile>

#include <memory>

// Hands raw pixels to the render manager's EXR and TIFF writers and returns the writer's result,
// while the live-update operations accept their data and do nothing with it.
eDllReturn CMainUI::UpdateLiveData(const CLiveRenderData&, const CLiveRenderData&)
{
    return ZARIM_OK;
}

void CMainUI::LiveCardUpdateComplete(CLiveRenderSettingsAreaLight&) {}

bool CMainUI::ExportRawDataToExr(int width, int height, const CCacheColour* pixels,
                                 const std::string& path, eRawFileFormatFlags layout,
                                 unsigned int options)
{
    // Proxy format 2 sets bit 0 for the EXR writer whatever the caller passed: options 4 becomes
    // 5, and 5 stays 5. The TIFF export passes its options on unchanged.
    if (m_core.GetProjectSettings().GetProxyFormat() == 2)
        options |= 1;
    // The casts require a width and height that are not negative.
    return CRenderManager::SaveRawDataToExr(path, nullptr, pixels, static_cast<unsigned>(width),
                                            static_cast<unsigned>(height), layout, options);
}

bool CMainUI::ExportRawDataToTiff(int width, int height, const CCacheColour* pixels,
                                  const std::string& path, eRawFileFormatFlags layout,
                                  unsigned int options)
{
    return CRenderManager::SaveRawDataToTiff(path, nullptr, pixels, static_cast<unsigned>(width),
                                             static_cast<unsigned>(height), layout, options);
}
