/*
 * Unmaps a picture's pixels when their owning pointer lets go.
 */
#include "pictures/CImagePixels.h"

#include <sys/mman.h>

void CPixelMapping::operator()(const float* pixels) const
{
    // The cast only suits munmap's signature; nothing is written.
    if (pixels)
        ::munmap(const_cast<float*>(pixels), m_nBytes);
}
