#pragma once

#include <cstddef>
#include <memory>

// Frees pixels the decoder process wrote: the studio's mapping of its shared memory.
struct CPixelMapping
{
    size_t m_nBytes = 0;
    void operator()(const float* pixels) const;
};

// Float pixels read from an image file, top row first, m_nChannels (3 or 4) per pixel: the
// one copy the studio keeps, mapped read-only from the memory the decoder process wrote them
// into, which is sealed against writing: a caller that changes pixels changes a copy.
struct CImagePixels
{
    int m_nWidth = 0;
    int m_nHeight = 0;
    int m_nChannels = 0;
    std::unique_ptr<const float[], CPixelMapping> m_pData;
};
