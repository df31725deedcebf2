#include "pictures/CPictureLevels.h"

void CPictureLevels::MakeLevels()
{
    const CMipLevelFilter filter(false);
    const std::unique_ptr<CMipLevelFilter::Level> top = filter.Top(
        m_Picture.m_pData.get(), m_Picture.m_nChannels, m_Picture.m_nWidth, m_Picture.m_nHeight);
    // The levels made on the way to the first kept one.
    std::vector<std::unique_ptr<CMipLevelFilter::Level>> made;
    CMipLevelFilter::Level* level = top.get();
    m_nLevels = 1;
    m_vKept.clear();
    while (level->m_nWidth > 1 || level->m_nHeight > 1) {
        const bool keep = m_nLevels >= CMipLevelFilter::sm_nFirstKeptLevel;
        std::unique_ptr<CMipLevelFilter::Level> next = filter.Shrink(*level, keep);
        level = next.get();
        ++m_nLevels;
        (keep ? m_vKept : made).push_back(std::move(next));
    }
}
