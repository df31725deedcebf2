#pragma once

#include <string>
#include <vector>

// One renderer of a host, as the host presets file lists it.
struct CRendererPresetData
{
    int m_nRendererId = 0;
    std::string m_strRendererName;
    bool m_bFlip = false;
    // Longitude rotation of the renderer's space, degrees.
    float m_fRotation = 0.0f;
};

// One host application with its renderers.
struct CHostPresetData
{
    int m_nHostId = 0;
    std::string m_strHostName;
    std::vector<CRendererPresetData> m_vecRenderers;
};
