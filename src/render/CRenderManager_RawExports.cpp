// Raw RGBA float images written as EXR textures, 8-bit alpha TIFFs and PNGs.
#include "render/CRenderManager.h"

#include "core/CCacheColour.h"
#include "render/CStagedOutputFile.h"
#include "render/RenderTextureMode.h"

#include <OpenEXR/Iex.h>
#include <OpenImageIO/imagebuf.h>
#include <QDebug>
#include <QDir>
#include <QFileInfo>

#include <cmath>
#include <exception>
#include <sstream>

namespace {

namespace IBA = OIIO::ImageBufAlgo;

// The input pixels as a 4-channel FLOAT image, without copying.
OIIO::ImageBuf WrapPixels(const CCacheColour* data, unsigned width, unsigned height)
{
    // A description with four channels gets the default names R, G, B, A and marks channel 3 as
    // alpha, which premult depends on.
    const OIIO::ImageSpec spec(static_cast<int>(width), static_cast<int>(height), 4,
                               OIIO::TypeDesc::FLOAT);
    // The result points into data, so data must outlive it. The const_cast is needed because
    // ImageBuf takes a writable pointer; the functions here pass the wrapped image on as a source
    // and put their results elsewhere.
    return OIIO::ImageBuf(spec, const_cast<CCacheColour*>(data));
}

// Writes buffer as a texture through a staged file; false with nothing in place on failure.
bool MakeTexture(IBA::MakeTextureMode mode, const OIIO::ImageBuf& buffer, const std::string& path,
                 const OIIO::ImageSpec& config)
{
    // make_texture works on the temporary name, and Commit runs only if it returned true, so an
    // existing texture at path survives a failed write.
    CStagedOutputFile staged(path);
    std::ostringstream log;
    return IBA::make_texture(mode, buffer, staged.GetTemporaryPath(), config, &log)
        && staged.Commit();
}

// Runs one raw writer, turning exceptions into the logged texts of the writer.
template <class F> bool Guarded(const char* writer, const char* kind, F&& write)
{
    // The writers return from inside their lambda, so that result becomes the result of the whole
    // call. An exception is logged under the writer's name and turned into false. The Iex handler
    // stands first because Iex::BaseExc is itself a std::exception and would otherwise be caught
    // by the general one.
    try {
        return write();
    } catch (const Iex::BaseExc& exception) {
        qDebug("*** %s: Failed to create %s image file, Iex exception raised: %s ***", writer, kind,
               exception.what());
    } catch (const std::exception& exception) {
        qDebug("*** %s: Failed to create %s image file, exception raised: %s ***", writer, kind,
               exception.what());
    } catch (...) {
        qDebug("*** %s: Failed to create %s image file, unknown exception raised ***", writer,
               kind);
    }
    return false;
}

bool SizeIsValid(const CCacheColour* data, unsigned width, unsigned height)
{
    // The upper limit is the largest int, since ImageSpec takes int sizes. It also catches
    // negative sizes that a caller has cast: -1 arrives as 4,294,967,295 and is refused.
    return data && width > 0 && height > 0 && width <= 0x7FFFFFFFu && height <= 0x7FFFFFFFu;
}

} // namespace

// The base configuration for make_texture: EXR, FLOAT, 64 x 64 tiles and smaller levels.
// MakeFinalTextureConfig calls it and then overrides pixel type, tiles and levels, so a change to
// those defaults shows in the raw exports and not in the final map.
OIIO::ImageSpec CRenderManager::MakeTextureConfig(unsigned textureOptions, int channels)
{
    OIIO::ImageSpec config;
    // Naming the format here makes the result independent of the file's extension, which matters
    // for names such as "map-3.exr.tex".
    config.attribute("maketx:fileformatname", "exr");
    config.set_format(OIIO::TypeDesc::FLOAT);
    config.tile_width = config.tile_height = 64;
    config.tile_depth = 1;
    config.attribute("maketx:nomipmap", 0);
    // Bit 1 asks for the settings that RenderMan needs in its textures.
    if (textureOptions & 1)
        config.attribute("maketx:prman_options", 1);
    config.nchannels = channels;
    return config;
}

// Maps the option bits to the kind of texture. Bits 4 and 1 give a plain texture and win over bit
// 2, a latitude-longitude environment map: 6 gives the plain one, 2 the environment. False means
// that no texture is wanted and leaves mode unset, so callers must return before using it.
bool SelectTextureMode(unsigned textureOptions, IBA::MakeTextureMode& mode)
{
    if (textureOptions & (4 | 1)) {
        mode = IBA::MakeTxTexture;
        return true;
    }
    if (textureOptions & 2) {
        mode = IBA::MakeTxEnvLatl;
        return true;
    }
    return false;
}

// Chooses the writer for the requested channel set. The name is completed here, so the writers are
// passed a null job name.
bool CRenderManager::SaveRawDataToExr(const std::string& path, const char* jobName,
                                      const CCacheColour* data, unsigned width, unsigned height,
                                      eRawFileFormatFlags set, unsigned textureOptions)
{
    if (path.empty())
        return false;
    // With a job name, the text is appended directly to path, so a folder must end with its
    // separator: "/tmp/" and "a" give "/tmp/Job-a.exr". Without one, path is the full file name.
    std::string name = path;
    if (jobName && *jobName)
        name += std::string("Job-") + jobName + ".exr";
    qDebug("SaveRawDataToExr: \"%s\"", name.c_str());
    switch (set) {
    case LFS_PREMULT_RGB:
        return SaveRawDataToExr_PremultRGB(name, nullptr, data, width, height, textureOptions);
    case LFS_RGBA: return SaveRawDataToExr_RGBA(name, nullptr, data, width, height, textureOptions);
    case LFS_RGB: return SaveRawDataToExr_RGB(name, nullptr, data, width, height, textureOptions);
    case LFS_AAA: return SaveRawDataToExr_AAA(name, nullptr, data, width, height, textureOptions);
    case LFS_PREMULT_RGBA:
        return SaveRawDataToExr_PremultRGBA(name, nullptr, data, width, height, textureOptions);
    }
    return false;
}

// Writes the four channels unchanged. Like the other EXR writers below, it returns true without a
// file when no texture option is set, even for null data, because the options are tested before
// the pixels.
bool CRenderManager::SaveRawDataToExr_RGBA(const std::string& path, const char*,
                                           const CCacheColour* data, unsigned width,
                                           unsigned height, unsigned textureOptions)
{
    return Guarded("SaveRawDataToExr_RGBA", "RGBA", [&] {
        IBA::MakeTextureMode mode;
        if (!SelectTextureMode(textureOptions, mode))
            return true;
        if (!SizeIsValid(data, width, height))
            return false;
        // The wrapped image is a temporary, but it lives until MakeTexture has returned.
        return MakeTexture(mode, WrapPixels(data, width, height), path,
                           MakeTextureConfig(textureOptions, 4));
    });
}

bool CRenderManager::SaveRawDataToExr_RGB(const std::string& path, const char*,
                                          const CCacheColour* data, unsigned width,
                                          unsigned height, unsigned textureOptions)
{
    return Guarded("SaveRawDataToExr_RGB", "RGB", [&] {
        IBA::MakeTextureMode mode;
        if (!SelectTextureMode(textureOptions, mode))
            return true;
        if (!SizeIsValid(data, width, height))
            return false;
        // Makes a new image from channels 0 to 2, leaving the caller's pixels alone. An error is
        // held in the image rather than thrown, so it has to be asked for before writing.
        const OIIO::ImageBuf rgb = IBA::channels(WrapPixels(data, width, height), 3, {0, 1, 2});
        return !rgb.has_error()
            && MakeTexture(mode, rgb, path, MakeTextureConfig(textureOptions, 3));
    });
}

// Writes alpha as a grey picture, for layouts that keep colour and alpha in separate files.
bool CRenderManager::SaveRawDataToExr_AAA(const std::string& path, const char*,
                                          const CCacheColour* data, unsigned width,
                                          unsigned height, unsigned textureOptions)
{
    return Guarded("SaveRawDataToExr_AAA", "AAA", [&] {
        IBA::MakeTextureMode mode;
        if (!SelectTextureMode(textureOptions, mode))
            return true;
        if (!SizeIsValid(data, width, height))
            return false;
        // Channel 3 is taken three times: a pixel (0.2, 0.4, 0.6, 0.5) becomes (0.5, 0.5, 0.5).
        // The new names let readers see an ordinary RGB image.
        const OIIO::ImageBuf alpha = IBA::channels(WrapPixels(data, width, height), 3, {3, 3, 3},
                                                   {}, {"R", "G", "B"});
        return !alpha.has_error()
            && MakeTexture(mode, alpha, path, MakeTextureConfig(textureOptions, 3));
    });
}

namespace {

// Shared body of the two premultiplied writers. channels is 3 or 4 and must match the image handed
// to MakeTexture as well as its configuration; writer is used in the log texts.
bool SavePremultiplied(const char* writer, const std::string& path, const CCacheColour* data,
                       unsigned width, unsigned height, unsigned textureOptions, int channels)
{
    return Guarded(writer, "premultiplied", [&] {
        IBA::MakeTextureMode mode;
        if (!SelectTextureMode(textureOptions, mode))
            return true;
        if (!SizeIsValid(data, width, height))
            return false;
        // Multiplies the colours by alpha into a new image: (0.8, 0.4, 0.2, 0.5) becomes (0.4,
        // 0.2, 0.1, 0.5).
        const OIIO::ImageBuf premultiplied = IBA::premult(WrapPixels(data, width, height));
        if (premultiplied.has_error()) {
            qDebug("*** %s: Failed to premultiply image data ***", writer);
            return false;
        }
        // Alpha can be dropped only now, because the multiplication above needed it.
        const OIIO::ImageBuf out =
            channels == 4 ? premultiplied : IBA::channels(premultiplied, 3, {0, 1, 2});
        return !out.has_error()
            && MakeTexture(mode, out, path, CRenderManager::MakeTextureConfig(textureOptions,
                                                                              channels));
    });
}

} // namespace

bool CRenderManager::SaveRawDataToExr_PremultRGB(const std::string& path, const char*,
                                                 const CCacheColour* data, unsigned width,
                                                 unsigned height, unsigned textureOptions)
{
    return SavePremultiplied("SaveRawDataToExr_PremultRGB", path, data, width, height,
                             textureOptions, 3);
}

bool CRenderManager::SaveRawDataToExr_PremultRGBA(const std::string& path, const char*,
                                                  const CCacheColour* data, unsigned width,
                                                  unsigned height, unsigned textureOptions)
{
    return SavePremultiplied("SaveRawDataToExr_PremultRGBA", path, data, width, height,
                             textureOptions, 4);
}

// Builds the TIFF name and hands the pixels to the alpha writer. The job name is appended as in
// SaveRawDataToExr, with ".tif" as its extension.
bool CRenderManager::SaveRawDataToTiff(const std::string& path, const char* jobName,
                                       const CCacheColour* data, unsigned width, unsigned height,
                                       eRawFileFormatFlags set, unsigned textureOptions)
{
    if (path.empty())
        return false;
    QString name = QString::fromStdString(path);
    if (jobName && *jobName)
        name += QString("Job-") + jobName + ".tif";
    const QFileInfo info(name);
    // Whatever follows the first dot is replaced by ".tif", so "/out/map-3b.exr.tex" is written as
    // "/out/map-3b.tif". ConvertCardRenderJob records the path of a card's alpha file by the same
    // rule.
    name = info.path() + QDir::separator() + info.fileName().section('.', 0, 0) + ".tif";
    const std::string tiff = name.toStdString();
    qDebug("SaveRawDataToTiff: \"%s\"", tiff.c_str());
    switch (set) {
    case LFS_PREMULT_RGB:
        qDebug("*** SaveRawDataToTiff: Unsupported file set PREMULT_RGB for TIFF *** ");
        break;
    case LFS_RGBA: qDebug("*** SaveRawDataToTiff: Unsupported file set RGBA for TIFF *** "); break;
    case LFS_RGB: qDebug("*** SaveRawDataToTiff: Unsupported file set RGB for TIFF *** "); break;
    case LFS_AAA: break;
    default: return false;
    }
    return SaveRawDataToTiff_AAA(tiff, nullptr, data, width, height, textureOptions);
}

// Writes alpha as a grey TIFF with 8 bits a channel. It tests the options itself instead of
// calling SelectTextureMode, since bit 1 alone does not produce a TIFF: options 1 return true
// without a file, 5 write a plain texture and 2 an environment map.
bool CRenderManager::SaveRawDataToTiff_AAA(const std::string& path, const char*,
                                           const CCacheColour* data, unsigned width,
                                           unsigned height, unsigned textureOptions)
{
    return Guarded("SaveRawDataToTiff_AAA", "AAA", [&] {
        IBA::MakeTextureMode mode;
        if (textureOptions & 4)
            mode = IBA::MakeTxTexture;
        else if (textureOptions & 2)
            mode = IBA::MakeTxEnvLatl;
        else
            return true;
        if (!SizeIsValid(data, width, height))
            return false;
        OIIO::ImageBuf alpha(OIIO::ImageSpec(static_cast<int>(width), static_cast<int>(height), 3,
                                             OIIO::TypeDesc::UINT8));
        if (!IBA::channels(alpha, WrapPixels(data, width, height), 3, {3, 3, 3}, {},
                           {"R", "G", "B"}))
            return false;
        // The configuration starts empty instead of coming from MakeTextureConfig, which would
        // force EXR and FLOAT. With no format named, make_texture goes by the extension of the
        // output name. In 8 bits an alpha of 1.0 is stored as 255, and values above it are
        // clamped.
        OIIO::ImageSpec config;
        config.set_format(OIIO::TypeDesc::UINT8);
        config.nchannels = 3;
        return MakeTexture(mode, alpha, path, config);
    });
}

// Writes an image upside down as a plain float texture with four channels. It takes no texture
// options, so a file is expected whenever true is returned.
bool CRenderManager::SaveCacheColourToExr(const std::string& path, int width, int height,
                                          const CCacheColour* data)
{
    try {
        if (!SizeIsValid(data, static_cast<unsigned>(width), static_cast<unsigned>(height))
            || width <= 0 || height <= 0)
            return false;
        // The first row in memory becomes the last in the file. The flip makes a new image and
        // leaves data as it was.
        const OIIO::ImageBuf flipped =
            IBA::flip(WrapPixels(data, static_cast<unsigned>(width), static_cast<unsigned>(height)));
        if (flipped.has_error()) {
            qDebug("Failed to flip the image texture data.");
            return false;
        }
        // Options 0 give the default tiles and levels without the RenderMan setting; the mode is
        // passed directly, so SelectTextureMode is not needed.
        if (!MakeTexture(IBA::MakeTxTexture, flipped, path, MakeTextureConfig(0, 4))) {
            qDebug("Failed to create texture on disk via OIIO.");
            return false;
        }
        return true;
    } catch (const std::exception& exception) {
        qDebug("Failed to create texture on disk via OIIO. %s", exception.what());
    }
    return false;
}

// Writes an upright PNG from an image stored bottom row first, resized by scale. WriteThumbnail
// uses it with a path that is itself a staged temporary name.
bool CRenderManager::SaveCacheColourToPng(const std::string& path, int width, int height,
                                          const CCacheColour* data, float scale)
{
    try {
        if (width <= 0 || height <= 0
            || !SizeIsValid(data, static_cast<unsigned>(width), static_cast<unsigned>(height)))
            return false;
        const OIIO::ImageBuf source =
            WrapPixels(data, static_cast<unsigned>(width), static_cast<unsigned>(height));
        OIIO::ImageBuf flipped;
        if (scale == 1.0f) {
            flipped = IBA::flip(source);
        } else {
            // Fractions are cut off: 4096 x 2048 at 0.0625 gives 256 x 128, while 1000 x 3 at 0.25
            // gives 250 x 0 and is refused below.
            const float w = std::trunc(static_cast<float>(width) * scale);
            const float h = std::trunc(static_cast<float>(height) * scale);
            // The condition is written as a negated "within range" so that a NaN scale fails it
            // too, since comparisons with NaN are false. It also refuses zero or negative scales
            // and enlargements beyond 16 times, before the sizes are converted to int.
            if (!(w >= 1.0f && h >= 1.0f && w <= static_cast<float>(width) * 16.0f
                  && h <= static_cast<float>(height) * 16.0f)) {
                qDebug("Error in imgBufFinalSize!");
                return false;
            }
            OIIO::ImageBuf resized(OIIO::ImageSpec(static_cast<int>(w), static_cast<int>(h), 4,
                                                   OIIO::TypeDesc::FLOAT));
            // The target already has its final size, and resample fills it from the whole source;
            // true turns on interpolation between source pixels.
            if (!IBA::resample(resized, source, true)) {
                const std::string text = resized.geterror();
                qDebug("Failed to resample image data. [%s].",
                       text.empty() ? "Unknown error" : text.c_str());
                return false;
            }
            // Flipping after resizing handles the output's rows instead of the source's, which is
            // less work for a thumbnail.
            flipped = IBA::flip(resized);
        }
        if (flipped.has_error()) {
            const std::string text = flipped.geterror();
            qDebug("Failed to flip image data. [%s].", text.empty() ? "Unknown error" : text.c_str());
            return false;
        }
        CStagedOutputFile staged(path);
        // The format is given by name, so the temporary file's extension does not matter. Commit
        // is tried only after a successful write.
        if (!flipped.write(staged.GetTemporaryPath(), OIIO::TypeUnknown, "png")
            || !staged.Commit()) {
            qDebug("Failed to create texture on disk via OIIO. [%s]", path.c_str());
            return false;
        }
        return true;
    } catch (const std::exception& exception) {
        qDebug("Failed to create texture on disk via OIIO. [%s] %s", path.c_str(), exception.what());
    }
    return false;
}
