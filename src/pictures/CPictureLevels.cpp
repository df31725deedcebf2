#include "pictures/CPictureLevels.h"

void CPictureLevels::MakeLevels()
{
    std::vector<std::unique_ptr<CMipLevelFilter::Level>> levels = CMipLevelFilter(false).Chain(
        m_Picture.m_pData.get(), m_Picture.m_nChannels, m_Picture.m_nWidth, m_Picture.m_nHeight);
    m_nLevels = static_cast<int>(levels.size());
    m_vKept.clear();
    for (int index = CMipLevelFilter::sm_nFirstKeptLevel; index < m_nLevels; ++index)
        m_vKept.push_back(std::move(levels[index]));
}
