#pragma once

#include <Imath/ImathVec.h>

#include <memory>
#include <string>
#include <vector>

// A backplate image, RGB floats, top row first.
class GlowvexImage
{
public:
    static constexpr int kMaxSide = 32768;
    static constexpr long long kMaxPixels = 1ll << 27;
    static constexpr unsigned long long kMaxFileBytes = 4ull << 30;
    static constexpr int kMaxChannels = 64;
    // The file's own pixels read at a time.
    static constexpr long long kBandBytes = 16ll << 20;

    // Null with a message when the path is not a readable regular file, the file cannot be
    // read or its size is out of range. The file is opened once and read through that
    // descriptor, in bands of rows; holds one RGB float copy of the picture at most.
    static std::unique_ptr<GlowvexImage> load(const std::string& path, std::string& error);

    // The pixel at (x, y) from 0 to 1, y from the top.
    Imath::V3f at(float x, float y) const;

private:
    int m_width = 0;
    int m_height = 0;
    std::vector<Imath::V3f> m_pixels;
};
