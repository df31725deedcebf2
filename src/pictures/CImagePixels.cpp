#include "pictures/CImagePixels.h"

#include <sys/mman.h>

void CPixelMapping::operator()(float* pixels) const
{
    if (pixels)
        ::munmap(pixels, m_nBytes);
}
