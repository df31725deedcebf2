/*
 * Works out the sizes of a picture's successively halved levels, adds up the bytes they take, and
 * filters the small ones once for all readers. LevelCount and LevelSize halve by the same rule, so
 * the byte sums that loop over them agree with both. m_Picture must be filled in before these are
 * called, and the levels Kept has filtered do not follow a later change to it.
 */
#include "pictures/CPictureLevels.h"

#include "core/CCacheColour.h"

#include <algorithm>

int CPictureLevels::LevelCount() const
{
    int width = m_Picture.m_nWidth;
    int height = m_Picture.m_nHeight;
    int levels = 1;
    // Odd sizes round down and a side stops at 1: 5 x 3 goes to 2 x 1, then 1 x 1, so three
    // levels.
    while (width > 1 || height > 1) {
        width = std::max(1, width / 2);
        height = std::max(1, height / 2);
        ++levels;
    }
    return levels;
}

void CPictureLevels::LevelSize(int level, int& width, int& height) const
{
    width = m_Picture.m_nWidth;
    height = m_Picture.m_nHeight;
    for (int at = 0; at < level; ++at) {
        width = std::max(1, width / 2);
        height = std::max(1, height / 2);
    }
}

size_t CPictureLevels::KeptBytes() const
{
    size_t bytes = 0;
    for (int level = CMipLevelFilter::sm_nFirstKeptLevel; level < LevelCount(); ++level) {
        int width = 0;
        int height = 0;
        LevelSize(level, width, height);
        bytes += static_cast<size_t>(width) * height * sizeof(CCacheColour);
    }
    return bytes;
}

size_t CPictureLevels::TiledBytes(int side) const
{
    const size_t tile = static_cast<size_t>(side) * side * m_Picture.m_nChannels * sizeof(float);
    size_t bytes = 0;
    for (int level = 0; level < LevelCount(); ++level) {
        int width = 0;
        int height = 0;
        LevelSize(level, width, height);
        // Rounded up, since a tile partly filled at the edge takes its full bytes: 100 pixels in
        // tiles of 64 make (100 + 63) / 64 = 2 columns.
        const size_t columns = static_cast<size_t>((width + side - 1) / side);
        bytes += columns * static_cast<size_t>((height + side - 1) / side) * tile;
    }
    return bytes;
}

const std::vector<std::unique_ptr<CMipLevelFilter::Level>>& CPictureLevels::Kept() const
{
    // If Chain throws, call_once leaves the flag unset and the next caller tries again.
    std::call_once(m_Filtered, [this] {
        std::vector<std::unique_ptr<CMipLevelFilter::Level>> levels =
            CMipLevelFilter(false).Chain(m_Picture.m_pData.get(), m_Picture.m_nChannels,
                                         m_Picture.m_nWidth, m_Picture.m_nHeight);
        for (size_t index = CMipLevelFilter::sm_nFirstKeptLevel; index < levels.size(); ++index)
            m_vKept.push_back(std::move(levels[index]));
    });
    return m_vKept;
}
