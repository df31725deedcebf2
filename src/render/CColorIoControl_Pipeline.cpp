// The display pipeline: processor construction and its application to buffers and files.
#include "render/CColorIoControl.h"

#include "render/CColourConversionChunk.h"
#include "render/CColourTransformChunk.h"
#include "pictures/CPictureDecoder.h"

#include <OpenImageIO/imageio.h>
#include <QtDebug>

#include <algorithm>
#include <memory>
#include <new>

namespace OCIO = OCIO_NAMESPACE;

// The transforms run in the order they are appended to the group. out is assigned last, so when
// OpenColorIO throws the caller keeps the processor it had.
bool CColorIoControl::UpdateColourSpaceTransform(ProcessorPtr& out, const char* view,
                                                 const char* display, const char* colourSpace,
                                                 float exposure, const int* channelMask)
{
    const OCIO::ConstConfigRcPtr config = OCIO::GetCurrentConfig();
    const OCIO::GroupTransformRcPtr group = OCIO::GroupTransform::Create();

    const OCIO::CDLTransformRcPtr cdl = OCIO::CDLTransform::Create();
    // The slope multiplies red, green and blue alike and leaves alpha alone. Coming first in the
    // group, it scales the linear values before a display's curve bends them.
    const double slope[3] = {exposure, exposure, exposure};
    cdl->setSlope(slope);
    group->appendTransform(cdl);

    int hot[4] = {1, 1, 1, 1};
    if (channelMask)
        std::copy(channelMask, channelMask + 4, hot);
    double luma[3];
    config->getDefaultLumaCoefs(luma);
    double matrix[16];
    double offset[4];
    // With all four channels hot this is the identity. With only red hot, {1, 0, 0, 0}, the red
    // value goes to all three colour outputs and shows as grey; with only alpha hot, alpha does.
    // The luma weights matter when several colours are blended.
    OCIO::MatrixTransform::View(matrix, offset, hot, luma);
    const OCIO::MatrixTransformRcPtr channels = OCIO::MatrixTransform::Create();
    channels->setMatrix(matrix);
    channels->setOffset(offset);
    group->appendTransform(channels);

    // A display needs both names; with just one of them the colour space is used, and when all
    // three are given the display wins.
    const bool toDisplay = view && display;
    // Both conversions start from this role. Without it only they are left out: exposure and
    // channel mask still apply.
    if ((toDisplay || colourSpace) && !config->hasRole(OCIO::ROLE_SCENE_LINEAR)) {
        qDebug("CColorIoControl: the colour configuration has no \"%s\" role; showing the "
               "image untransformed",
               OCIO::ROLE_SCENE_LINEAR);
    } else if (toDisplay) {
        const OCIO::DisplayViewTransformRcPtr displayView = OCIO::DisplayViewTransform::Create();
        displayView->setSrc(OCIO::ROLE_SCENE_LINEAR);
        displayView->setDisplay(display);
        displayView->setView(view);
        group->appendTransform(displayView);
    } else if (colourSpace) {
        const OCIO::ColorSpaceTransformRcPtr toSpace = OCIO::ColorSpaceTransform::Create();
        toSpace->setSrc(OCIO::ROLE_SCENE_LINEAR);
        toSpace->setDst(colourSpace);
        group->appendTransform(toSpace);
    }
    out = config->getProcessor(group);
    return true;
}

bool CColorIoControl::PerformTransform(const ProcessorPtr& processor, CCacheColour* image,
                                       unsigned width, unsigned height)
{
    return CColourTransformChunk::TransformImage(processor, image, width, height);
}

bool CColorIoControl::ReduceChannelData(CCacheColour* image, unsigned width, unsigned height,
                                        unsigned firstRow, eChannels channels)
{
    CColourConversionChunk::ReduceImage(image, width, height, firstRow, channels);
    return true;
}

// Only a failed decode or a failed copy of the pixels fills why; the other failures are just
// logged.
bool CColorIoControl::PerformTransform(const ProcessorPtr& processor,
                                       const std::string& inputFile,
                                       const std::string& outputFile, std::string* why)
{
    if (!processor) {
        qDebug("CColorIoControl::PerformTransform: no transform for %s", inputFile.c_str());
        return false;
    }
    // Read through the decoder process: colour channels only; the pixels taken are read only, so
    // a copy is transformed and written.
    CPictureHeader header;
    CImagePixels pixels;
    std::string error;
    if (!CPictureDecoder::Decode(inputFile, ePictureChannels::RgbAlpha, header, pixels, error)) {
        qDebug("Failed to load image: %s [%s]", inputFile.c_str(), error.c_str());
        if (why)
            *why = error;
        return false;
    }
    OIIO::ImageSpec spec(pixels.m_nWidth, pixels.m_nHeight, pixels.m_nChannels,
                         OIIO::TypeDesc::FLOAT);
    // Tells the writer that the fourth channel is alpha and not a further colour.
    if (pixels.m_nChannels == 4)
        spec.alpha_channel = 3;
    std::vector<float> transformed;
    try {
        // Widening the first factor makes the whole product size_t: 40000 x 30000 pixels of 4
        // channels are 4.8 billion floats, too many for a 32-bit int.
        transformed.assign(pixels.m_pData.get(),
                           pixels.m_pData.get() + static_cast<size_t>(spec.width) * spec.height *
                                                      spec.nchannels);
    } catch (const std::bad_alloc&) {
        if (why)
            *why = "Cannot read the image " + inputFile + ": no memory to transform its pixels";
        return false;
    }
    // Lets go of the decoded pixels before the transform, as the copy and the sizes in spec are
    // all that is needed from here on.
    pixels = CImagePixels();
    try {
        OCIO::PackedImageDesc image(transformed.data(), spec.width, spec.height,
                                    spec.nchannels);
        // The description wraps the vector without copying it, so the transform writes its results
        // straight into transformed.
        processor->getDefaultCPUProcessor()->apply(image);

        // The file format follows from the extension of outputFile; an unknown one gives null.
        std::unique_ptr<OIIO::ImageOutput> output = OIIO::ImageOutput::create(outputFile);
        if (!output) {
            qDebug("Could not create output input.");
            // Fetching the message clears OpenImageIO's pending error.
            OIIO::geterror();
            return false;
        }
        // A failed open skips the write; the output is closed in both cases before the result is
        // judged.
        const bool written = output->open(outputFile, spec) &&
                             output->write_image(OIIO::TypeDesc::FLOAT, transformed.data());
        output->close();
        if (!written) {
            qDebug("CColorIoControl::PerformTransform: Failed to write %s [%s]",
                   outputFile.c_str(), output->geterror().c_str());
            return false;
        }
        qDebug("CColorIoControl::PerformTransform Wrote %s", outputFile.c_str());
        return true;
    } catch (const OCIO::Exception& exception) {
        qDebug("CColorIoControl::PerformTransform OCIO Error: %s", exception.what());
    } catch (...) {
        qDebug("CColorIoControl::PerformTransform: Unknown OCIO error encountered.");
    }
    return false;
}

void CColorIoControl::SetChannels(eChannels channels, int* mask)
{
    if (!mask)
        return;
    // Indexed by the value of the view. The views that ReduceChannelData converts have all ones
    // here, so the matrix passes them through unchanged and the conversion gets all four channels
    // to work on.
    static const int scMasks[12][4] = {
        {1, 1, 1, 1}, {1, 1, 1, 1}, {1, 1, 1, 1}, {0, 0, 0, 1}, {1, 1, 1, 1}, {1, 1, 1, 1},
        {1, 1, 1, 1}, {1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {1, 1, 1, 1}, {1, 1, 1, 0},
    };
    // As unsigned, a negative view becomes a huge index, so the one comparison below covers both
    // ends; a view out of range gets the mask 0, 0, 0, 0.
    const unsigned index = static_cast<unsigned>(channels);
    for (int c = 0; c < 4; ++c)
        mask[c] = index < 12 ? scMasks[index][c] : 0;
}
