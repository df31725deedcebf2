#pragma once

#include "core/CCacheColour.h"
#include "scene/lightnode/eChannels.h"

#include <OpenColorIO/OpenColorIO.h>

#include <string>

// The program's display pipeline: OpenColorIO processors built from an exposure, a channel view
// and a display view or colour space, applied to RGBA float images in row bands or from one
// image file to another.
class CColorIoControl
{
public:
    using ProcessorPtr = OCIO_NAMESPACE::ConstProcessorRcPtr;

    // Builds, on the current configuration, exposure (a multiplier), then the channel mask, then
    // scene-linear to the display and view, or else to the colour space; any name may be null.
    // Names unknown to the configuration make OpenColorIO throw. Always true.
    static bool UpdateColourSpaceTransform(ProcessorPtr& out, const char* view,
                                           const char* display, const char* colourSpace,
                                           float exposure, const int* channelMask);
    // Applies the processor in place; false, image untouched, for an empty processor.
    static bool PerformTransform(const ProcessorPtr& processor, CCacheColour* image,
                                 unsigned width, unsigned height);
    // Reads the input file, applies the processor and writes the output file; every failure is
    // logged and gives false.
    static bool PerformTransform(const ProcessorPtr& processor, const std::string& inputFile,
                                 const std::string& outputFile);
    // The four-channel mask (1 = shown) of a channel view; nothing for a null mask.
    static void SetChannels(eChannels channels, int* mask);
};
