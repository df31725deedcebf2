#pragma once

#include <OpenColorIO/OpenColorIO.h>

struct CCacheColour;

// One band of rows of an RGBA float image and the OpenColorIO processor to apply to them.
class CColourTransformChunk
{
public:
    using ProcessorPtr = OCIO_NAMESPACE::ConstProcessorRcPtr;

    CColourTransformChunk(int width, int rowCount, CCacheColour* firstRow,
                          const ProcessorPtr* processor);
    virtual ~CColourTransformChunk() = default;

    // Applies the processor to the band's rows; an OpenColorIO error is logged and leaves the
    // rows as the processor left them.
    static void ProcessColourTransformChunk(CColourTransformChunk* band);

    // Applies the processor to a whole image in place, in row bands on the worker pool by the
    // band rule. False, image untouched, for an empty processor.
    static bool TransformImage(const ProcessorPtr& processor, CCacheColour* image,
                               unsigned width, unsigned height);

private:
    int m_nWidth;
    int m_nRowCount;
    int m_nChannelCount = 4;
    CCacheColour* m_pImage;
    const ProcessorPtr* m_pProcessor;
};
