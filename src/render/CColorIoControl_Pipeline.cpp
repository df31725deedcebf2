// The display pipeline: processor construction and its application to buffers and files.
#include "render/CColorIoControl.h"

#include "render/CColourConversionChunk.h"
#include "render/CColourTransformChunk.h"
#include "scene/shading/ImageFileCheck.h"

#include <OpenImageIO/imageio.h>
#include <QtDebug>

#include <algorithm>
#include <exception>
#include <limits>
#include <memory>
#include <vector>

namespace OCIO = OCIO_NAMESPACE;

bool CColorIoControl::UpdateColourSpaceTransform(ProcessorPtr& out, const char* view,
                                                 const char* display, const char* colourSpace,
                                                 float exposure, const int* channelMask)
{
    const OCIO::ConstConfigRcPtr config = OCIO::GetCurrentConfig();
    const OCIO::GroupTransformRcPtr group = OCIO::GroupTransform::Create();

    const OCIO::CDLTransformRcPtr cdl = OCIO::CDLTransform::Create();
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
    OCIO::MatrixTransform::View(matrix, offset, hot, luma);
    const OCIO::MatrixTransformRcPtr channels = OCIO::MatrixTransform::Create();
    channels->setMatrix(matrix);
    channels->setOffset(offset);
    group->appendTransform(channels);

    const bool toDisplay = view && display;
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

bool CColorIoControl::PerformTransform(const ProcessorPtr& processor,
                                       const std::string& inputFile,
                                       const std::string& outputFile)
{
    if (!processor) {
        qDebug("CColorIoControl::PerformTransform: no transform for %s", inputFile.c_str());
        return false;
    }
    // Anything but a regular file fails as a missing one does; so does a size claim the file
    // cannot back.
    std::string refused;
    if (!CheckImageFileClaim(inputFile, refused)) {
        qDebug("Failed to load image: %s [%s]", inputFile.c_str(), refused.c_str());
        return false;
    }
    OIIO::ImageSpec spec;
    std::vector<float> pixels;
    try {
        std::unique_ptr<OIIO::ImageInput> input = OIIO::ImageInput::create(inputFile);
        if (!input) {
            qDebug("CColorIoControl::PerformTransform: Failed to create image: %s",
                   inputFile.c_str());
            OIIO::geterror();
            return false;
        }
        if (!input->open(inputFile, spec) || input->has_error()) {
            qDebug("Failed to load image: %s [%s]", inputFile.c_str(), input->geterror().c_str());
            return false;
        }
        spec.extra_attribs.clear();
        const size_t channels = static_cast<size_t>(std::max(0, spec.nchannels));
        const OIIO::imagesize_t pixelCount = spec.image_pixels();
        if (channels == 0 || pixelCount == 0 ||
            pixelCount > std::numeric_limits<size_t>::max() / sizeof(float) / channels) {
            qDebug("Failed to load image: %s [size %d x %d x %d]", inputFile.c_str(),
                   spec.width, spec.height, spec.nchannels);
            return false;
        }
        pixels.assign(static_cast<size_t>(pixelCount) * channels, 0.0f);
        if (!input->read_image(0, 0, 0, spec.nchannels, OIIO::TypeDesc::FLOAT, pixels.data())) {
            qDebug("Failed to load image: %s [%s]", inputFile.c_str(), input->geterror().c_str());
            return false;
        }
        input->close();
    } catch (const std::exception& exception) {
        qDebug("CColorIoControl::PerformTransform: Error loading file: %s", exception.what());
        return false;
    }

    try {
        OCIO::PackedImageDesc image(pixels.data(), spec.width, spec.height, spec.nchannels);
        processor->getDefaultCPUProcessor()->apply(image);

        std::unique_ptr<OIIO::ImageOutput> output = OIIO::ImageOutput::create(outputFile);
        if (!output) {
            qDebug("Could not create output input.");
            OIIO::geterror();
            return false;
        }
        const bool written = output->open(outputFile, spec) &&
                             output->write_image(OIIO::TypeDesc::FLOAT, pixels.data());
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
    static const int scMasks[12][4] = {
        {1, 1, 1, 1}, {1, 1, 1, 1}, {1, 1, 1, 1}, {0, 0, 0, 1}, {1, 1, 1, 1}, {1, 1, 1, 1},
        {1, 1, 1, 1}, {1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {1, 1, 1, 1}, {1, 1, 1, 0},
    };
    const unsigned index = static_cast<unsigned>(channels);
    for (int c = 0; c < 4; ++c)
        mask[c] = index < 12 ? scMasks[index][c] : 0;
}
