#pragma once

#include "scene/lightnode/eChannels.h"

struct CCacheColour;

// One band of rows of an RGBA float image reduced to a channel view.
class CColourConversionChunk
{
public:
    // firstRow and endRow are relative to image; rowOffset is the row of image within the
    // whole picture, so a band's checkerboard lines up with its neighbours'.
    CColourConversionChunk(int width, int firstRow, int endRow, int rowOffset, eChannels view,
                           CCacheColour* image);
    virtual ~CColourConversionChunk() = default;

    static void ProcessColourConversionChunk(CColourConversionChunk* band);

    // Pixels of picture row y at the given columns (the checkerboard's positions) to the view.
    static void ConvertPixels(CCacheColour* pixels, const int* columns, int count, eChannels view,
                              int y);

    // Converts a width x height image in place to the channel view, in row bands on the global
    // pool by the band rule; views other than 0, 1, 2, 4, 5, 6 and 10 leave it unchanged.
    static void ReduceImage(CCacheColour* image, unsigned width, unsigned height,
                            unsigned firstRow, eChannels view);

    // Side of a checkerboard square of the HSVA view, in pixels.
    static constexpr int sm_nCheckerSize = 20;

    // The grey of the HSVA view's checkerboard at picture column x, row y.
    static float CheckerShade(int x, int y)
    {
        constexpr int half = sm_nCheckerSize / 2;
        return (x % sm_nCheckerSize < half) == (y % sm_nCheckerSize < half) ? 0.75f : 1.0f;
    }

    // One colour channel of the HSVA view: the colour by alpha over the checkerboard's shade.
    // (T is float, or four of them.)
    template <typename T> static T OverChecker(T colour, T alpha, T shade)
    {
        return colour * alpha + (1.0f - alpha) * shade;
    }

private:
    int m_nWidth;
    int m_nFirstRow;
    int m_nEndRow;
    int m_nRowOffset;
    eChannels m_eView;
    CCacheColour* m_pImage;
};
