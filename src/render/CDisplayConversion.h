#pragma once

#include "scene/lightnode/eChannels.h"

#include <OpenColorIO/OpenColorIO.h>

#include <memory>

class QImage;
struct CCacheColour;
struct CDisplayByteRanges;

// Turns an RGBA float image into the 8-bit picture a view shows, in one pass over the pixels:
// each band of rows (the row-band rule, on the worker pool) goes a few rows at a time through
// the display processor and the channel view and from there into the picture.
//
// A processor that transforms each channel on its own gives every byte value from a contiguous
// range of inputs. For such a processor the conversion finds, once, the inputs at which each
// byte value begins (by bisection over the processor's own results, then checked against them)
// and turns pixels into bytes by looking their values up there (opaque ones, and transparent
// ones of the premultiplied view, where the view clears them; in other views whatever their
// alpha): the same bytes as the processor gives, without running it per pixel.
class CDisplayConversion
{
public:
    using ProcessorPtr = OCIO_NAMESPACE::ConstProcessorRcPtr;

    // How the source stores its rows.
    enum class eRowOrder
    {
        TopFirst,
        BottomFirst
    };

    CDisplayConversion();
    ~CDisplayConversion();
    CDisplayConversion(const CDisplayConversion&) = delete;
    CDisplayConversion& operator=(const CDisplayConversion&) = delete;

    // Writes the width x height source into target, an RGB888 image of that size: each of red,
    // green and blue min(c x 255, 255) truncated, 0 when not above 0, after the processor and
    // the channel view. An empty processor leaves the colours as they are; the channel view's
    // checker counts rows as the source stores them. An OpenColorIO error is logged and leaves
    // the rows as the processor left them.
    void Convert(const ProcessorPtr& processor, eChannels channels, const CCacheColour* source,
                 int width, int height, eRowOrder order, QImage& target);

private:
    // The processor the ranges were looked for, and its ranges (null when it has none).
    bool m_bRangesKnown = false;
    ProcessorPtr m_pRangesProcessor;
    std::unique_ptr<const CDisplayByteRanges> m_pRanges;
};
