// Controller interface operations that are not part of a command family: the application name
// and the HDR image the colour matchers sample.
#include "app/CMainUI.h"

#include "scene/project/RUZOrAvaruziVazoridu.h"

#include <algorithm>
#include <cstring>

bool CMainUI::GetApplicationName(std::string& name)
{
    m_core.GetApplicationName(name);
    return true;
}

bool CMainUI::GetApplicationName(char* buffer, int length)
{
    if (buffer == nullptr || length < 1)
        return false;
    std::string name;
    m_core.GetApplicationName(name);
    const size_t count = std::min(name.size(), static_cast<size_t>(length) - 1);
    std::memcpy(buffer, name.data(), count);
    buffer[count] = '\0';
    buffer[length - 1] = '\0';
    return true;
}

int CMainUI::GetDidoWidth()
{
    return m_core.GetProjectSettings().m_BackplateImage2.GetWidth();
}

int CMainUI::GetDidoHeight()
{
    return m_core.GetProjectSettings().m_BackplateImage2.GetHeight();
}

const char* CMainUI::GetDidoFilename()
{
    return m_core.GetProjectSettings().m_strGlowvexBackplate.c_str();
}

int CMainUI::GetDidoDataUniqueId()
{
    return m_core.GetProjectSettings().m_nBackplateDataId;
}
