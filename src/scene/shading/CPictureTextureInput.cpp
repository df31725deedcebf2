/*
 * Serves pictures already held in memory to OpenImageIO as tiled, mipmapped float images. open
 * finds the picture by name and prepares its made levels; the reads then filter rows out of a
 * level on request. Only a weak reference to the picture is kept, so reads fail once its owners
 * release it. One mutex guards the levels, the filter and the row buffer, as calls may come from
 * several threads.
 */
#include "scene/shading/CPictureTextureInput.h"

#include "pictures/CPictureLevels.h"
#include "scene/shading/CSharedTextureSystem.h"

#include <algorithm>

bool CPictureTextureInput::open(const std::string& name, OIIO::ImageSpec& spec)
{
    const std::shared_ptr<const CPictureLevels> picture =
        CSharedTextureSystem::FindPictureLevels(name);
    // Fails before any member is touched, so an earlier state stays as it was.
    if (!picture) {
        errorfmt("no picture is read for {}", name);
        return false;
    }
    std::lock_guard<std::mutex> lock(m_Mutex);
    m_pPicture = picture;
    const CImagePixels& top = picture->m_Picture;
    m_nChannels = top.m_nChannels;
    // Counts all levels, although m_vLevels may hold just the made ones until HeldLevel adds the
    // rest.
    m_nLevels = picture->LevelCount();
    // The picture's made levels; its kept ones are added when they are first read.
    m_vLevels = m_Filter.Chain(top.m_pData.get(), top.m_nChannels, top.m_nWidth, top.m_nHeight,
                               std::min(m_nLevels, CMipLevelFilter::sm_nFirstKeptLevel));
    m_spec = OIIO::ImageSpec(top.m_nWidth, top.m_nHeight, top.m_nChannels, OIIO::TypeFloat);
    m_spec.tile_width = m_spec.tile_height = sm_nTileSide;
    m_spec.tile_depth = 1;
    if (top.m_nChannels == 4)
        m_spec.alpha_channel = 3;
    spec = m_spec;
    return true;
}

bool CPictureTextureInput::seek_subimage(int subimage, int miplevel)
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    if (subimage != 0 || miplevel < 0 || miplevel >= m_nLevels)
        return false;
    const std::shared_ptr<const CPictureLevels> picture = m_pPicture.lock();
    if (!picture)
        return false;
    picture->LevelSize(miplevel, m_spec.width, m_spec.height);
    // The full size follows the level size, so texture coordinates 0 to 1 span the whole level.
    m_spec.full_width = m_spec.width;
    m_spec.full_height = m_spec.height;
    return true;
}

bool CPictureTextureInput::close()
{
    // Levels go together with the picture they were made from. A level count of 0 makes later
    // seeks and reads fail until the next open.
    std::lock_guard<std::mutex> lock(m_Mutex);
    m_pPicture.reset();
    m_vLevels.clear();
    m_nLevels = 0;
    return true;
}

// The caller must hold m_Mutex, since this may grow m_vLevels. The picture is handed back through
// the reference so that the caller keeps it alive while reading the level. A level out of range
// leaves it null and ends in the same error as a released picture.
CMipLevelFilter::Level* CPictureTextureInput::HeldLevel(
    int subimage, int miplevel, std::shared_ptr<const CPictureLevels>& picture)
{
    if (subimage == 0 && miplevel >= 0 && miplevel < m_nLevels)
        picture = m_pPicture.lock();
    if (!picture) {
        errorfmt("the picture is no longer held");
        return nullptr;
    }
    // The first request beyond the made levels appends all the kept ones at once. They have four
    // channels whatever the picture has.
    if (miplevel >= static_cast<int>(m_vLevels.size()))
        for (const auto& kept : picture->Kept())
            m_vLevels.push_back(m_Filter.Top(kept->m_pPixels, 4, kept->m_nWidth, kept->m_nHeight));
    return m_vLevels[miplevel].get();
}

// Writes columns x0 up to but not including x1, packed to the picture's channel count: a
// three-channel picture drops the filter's alpha. The caller must hold m_Mutex because m_vRow is
// shared.
void CPictureTextureInput::CopyRow(CMipLevelFilter::Level& level, int y, int x0, int x1,
                                   float* data)
{
    m_vRow.resize(static_cast<size_t>(x1 - x0));
    m_Filter.FinalRow(level, y, x0, x1, m_vRow.data());
    for (const CCacheColour& pixel : m_vRow) {
        const float values[4] = {pixel.r, pixel.g, pixel.b, pixel.a};
        data = std::copy(values, values + m_nChannels, data);
    }
}

bool CPictureTextureInput::read_native_scanline(int subimage, int miplevel, int y, int,
                                                void* data)
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    std::shared_ptr<const CPictureLevels> picture;
    CMipLevelFilter::Level* level = HeldLevel(subimage, miplevel, picture);
    if (!level || y < 0 || y >= level->m_nHeight)
        return false;
    CopyRow(*level, y, 0, level->m_nWidth, static_cast<float*>(data));
    return true;
}

bool CPictureTextureInput::read_native_tile(int subimage, int miplevel, int x, int y, int,
                                            void* data)
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    std::shared_ptr<const CPictureLevels> picture;
    CMipLevelFilter::Level* level = HeldLevel(subimage, miplevel, picture);
    if (!level || x < 0 || y < 0 || x >= level->m_nWidth || y >= level->m_nHeight)
        return false;
    // A tile at the right or bottom edge is cut to the level: one starting 10 pixels before the
    // edge copies at most 10 columns.
    const int columns = std::min(sm_nTileSide, level->m_nWidth - x);
    const int rows = std::min(sm_nTileSide, level->m_nHeight - y);
    float* out = static_cast<float*>(data);
    // Clears the whole tile first, so the part outside the level reads as zero.
    std::fill(out, out + sm_nTileSide * sm_nTileSide * m_nChannels, 0.0f);
    // Rows are a full tile side apart in the output even when fewer columns are copied.
    for (int r = 0; r < rows; ++r)
        CopyRow(*level, y + r, x, x + columns, out + r * sm_nTileSide * m_nChannels);
    return true;
}
