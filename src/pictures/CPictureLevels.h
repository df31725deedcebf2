#pragma once

#include "core/CMipLevelFilter.h"
#include "pictures/CImagePixels.h"

#include <cstddef>
#include <memory>
#include <mutex>
#include <vector>

// A picture the program has read (its pixels mapped from the decoder process), with what the
// image cache needs to serve it as a MIP-mapped texture (CPictureTextureInput): its levels from
// CMipLevelFilter::sm_nFirstKeptLevel on, filtered from it once and kept (RGBA, at most a 48th
// of its pixels). The larger levels are filtered from the picture whenever a tile of them is
// read, so nothing builds or stores them. The kept levels are filtered by the first thread that
// asks for them, a reader of the image cache, never by the thread that took the picture in.
class CPictureLevels
{
public:
    CImagePixels m_Picture;

    // Levels down to 1 x 1, the picture included.
    int LevelCount() const;
    // The width and height of a level of the picture.
    void LevelSize(int level, int& width, int& height) const;
    // The bytes the kept levels take once filtered.
    size_t KeptBytes() const;
    // The bytes all levels take as square float tiles of side pixels, as many channels as the
    // picture has: what an image cache holds of it at most.
    size_t TiledBytes(int side) const;
    // The kept levels, filtered from m_Picture on the first call; calls from other threads
    // meanwhile wait for them.
    const std::vector<std::unique_ptr<CMipLevelFilter::Level>>& Kept() const;

private:
    mutable std::once_flag m_Filtered;
    mutable std::vector<std::unique_ptr<CMipLevelFilter::Level>> m_vKept;
};
