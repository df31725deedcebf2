#pragma once

#include "core/CCacheColour.h"
#include "pictures/CImagePixels.h"

#include <Imath/ImathVec.h>

// One high-dynamic-range image held in memory: width x height pixels, row by row from the top.
// The pixels are an array the caller allocated with array new, or RGBA pixels the decoder
// process handed over; either is owned (and freed) by this object.
class CHdrImageSource
{
public:
    CHdrImageSource() = default;
    CHdrImageSource(const CHdrImageSource&) = delete;
    CHdrImageSource& operator=(const CHdrImageSource&) = delete;
    virtual ~CHdrImageSource();

    // Frees the current pixels and takes ownership of the given ones. A null array or a size
    // that is not positive in both directions leaves the image empty (the array is still freed).
    void UpdateData(const CCacheColour* pixels, int width, int height);
    // The same with RGBA pixels from the decoder process; others leave the image empty.
    void UpdateData(CImagePixels&& pixels);
    void ClearImageData();

    // The pixel under the normalised position, 0 <= u < 1 and 0 <= v < 1; positions outside are
    // taken to the nearest edge pixel. Null on an empty image.
    const CCacheColour* GetPixelValue(float u, float v) const;

    // Hands out width x height hue, saturation and value triples (array new, freed by the caller
    // with array delete). False on an empty image or a null hsv, which is then left unchanged.
    bool AllocateAndGenerateHSVData(Imath::V3f** hsv) const;

    const CCacheColour* GetPixels() const { return m_pPixels; }
    int GetWidth() const { return m_nWidth; }
    int GetHeight() const { return m_nHeight; }

private:
    const CCacheColour* m_pPixels = nullptr;
    // The decoder's pixels, when m_pPixels points into them.
    CImagePixels m_Mapped;
    int m_nWidth = 0;
    int m_nHeight = 0;
};
