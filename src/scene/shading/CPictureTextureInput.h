#pragma once

#include "core/CMipLevelFilter.h"

#include <OpenImageIO/imageio.h>

#include <memory>
#include <mutex>
#include <vector>

class CPictureLevels;

// How the shared image cache reads a picture the program has already read: a MIP-mapped
// texture of 64 x 64 float tiles, copied from the picture and its kept levels or filtered from
// the picture (CPictureLevels), never a file, so the cache never builds levels of its own. The
// picture is looked up by name when the cache opens it (CSharedTextureSystem::FindPictureLevels)
// and held only while a tile is read, so the lights that use it own it; once they let go, reads
// fail and the lookups are black.
class CPictureTextureInput : public OIIO::ImageInput
{
public:
    // The side of the square tiles served, in pixels.
    static constexpr int sm_nTileSide = 64;

    // The creator handed to the image cache.
    static OIIO::ImageInput* Create() { return new CPictureTextureInput; }

    const char* format_name() const override { return "picture"; }
    bool open(const std::string& name, OIIO::ImageSpec& spec) override;
    bool seek_subimage(int subimage, int miplevel) override;
    bool close() override;
    bool read_native_scanline(int subimage, int miplevel, int y, int z, void* data) override;
    bool read_native_tile(int subimage, int miplevel, int x, int y, int z, void* data) override;

private:
    // The level asked for, with picture holding its pixels; null when there is no such level
    // or the picture is no longer held.
    CMipLevelFilter::Level* HeldLevel(int subimage, int miplevel,
                                      std::shared_ptr<const CPictureLevels>& picture);
    // Pixels x0 to x1 of row y of the level into data, as many channels as the picture has.
    void CopyRow(CMipLevelFilter::Level& level, int y, int x0, int x1, float* data);

    std::mutex m_Mutex;
    std::weak_ptr<const CPictureLevels> m_pPicture;
    int m_nChannels = 0;
    int m_nLevels = 0;
    const CMipLevelFilter m_Filter{false};
    // The levels on the picture's pixels read so far: the picture, those made from it, then the
    // kept ones.
    std::vector<std::unique_ptr<CMipLevelFilter::Level>> m_vLevels;
    std::vector<CCacheColour> m_vRow;
};
