// The final files of a render job: the map as an EXR texture or a Radiance file, the area-light
// cards and the thumbnails, all made from the job's temporary file.
#include "render/CRenderManager.h"

#include "core/CCacheColour.h"
#include "scene/project/CAreaLightHelpers.h"
#include "render/CMipTextureWriter.h"
#include "render/CRenderJob.h"
#include "render/CStagedOutputFile.h"
#include "render/RenderTextureMode.h"
#include "scene/lightnode/CLightNodeBase.h"
#include "scene/lightnode/CLiveRenderDataBase.h"
#include "scene/lightnode/CProductionRenderParameters.h"

#include <OpenImageIO/imageio.h>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cstring>
#include <exception>
#include <limits>
#include <memory>
#include <new>

#include <sys/statvfs.h>

namespace {

// The path, or the false result when it does not fit its 260-character field.
bool CopyPathToField(const std::string& path, char (&field)[CProductionRenderParameters::sm_nPathLength])
{
    // The field holds the terminating zero as well, so 259 characters fit and 260 are refused. A
    // refused path leaves the field as it was.
    if (path.size() >= sizeof field) {
        qDebug("Path too long for its field (%zu characters, at most %zu): %s", path.size(),
               sizeof field - 1, path.c_str());
        return false;
    }
    // Copying size() + 1 bytes brings the terminating zero along. Without it, FieldText would run
    // on into the rest of a longer path stored there earlier.
    std::memcpy(field, path.c_str(), path.size() + 1);
    return true;
}

// The text of a 260-character field, without reading past it.
std::string FieldText(const char (&field)[CProductionRenderParameters::sm_nPathLength])
{
    // strnlen stops at the zero or after 260 characters, whichever comes first, so a completely
    // filled field without a zero still gives a bounded text.
    return std::string(field, strnlen(field, sizeof field));
}

// Drops the folder and cuts the file name at its first dot, not its last: "/out/map-3b.exr.tex"
// gives "map-3b" and "map.v2.exr" gives "map". Callers that build a new path put the folder back
// themselves.
QString BaseName(const QString& path)
{
    return QFileInfo(path).fileName().section('.', 0, 0);
}

// A tiled writer hangs on a full disk instead of failing, so the map is written only where it
// fits uncompressed (with its smaller levels). A disk of unknown free space is left to the
// writer.
bool RoomForTexture(int width, int height, const std::string& output,
                    const OIIO::ImageSpec& config, bool mipmap, std::string& error)
{
    // The cast comes first so that the whole product is computed in 64 bits. At four channels of
    // HALF (2 bytes), 8192 x 4096 pixels need 268,435,456 bytes; FLOAT doubles that.
    unsigned long long bytes = static_cast<unsigned long long>(width) * static_cast<unsigned>(height)
                             * 4u * config.format.size();
    // The levels below the full size add 1/4 + 1/16 + ... of it, which approaches one third:
    // 268,435,456 bytes become 357,913,941.
    if (mipmap)
        bytes += bytes / 3;
    struct statvfs disk = {};
    const QString folder = QFileInfo(QString::fromStdString(output)).absolutePath();
    if (::statvfs(QFile::encodeName(folder).constData(), &disk) != 0)
        return true;
    // f_bavail counts the blocks open to ordinary users, in units of f_frsize. Multiplying by
    // f_bsize could give a wrong size, since the two units may differ.
    const unsigned long long free = static_cast<unsigned long long>(disk.f_bavail) * disk.f_frsize;
    if (free >= bytes)
        return true;
    error = "Not enough disk space for " + output + ": about " + std::to_string(bytes) +
            " bytes needed, " + std::to_string(free) + " free";
    return false;
}

} // namespace

// Starts from the configuration shared with the raw exports, then replaces its pixel type, tiling
// and mipmap setting with those of the job. Returns false for an image format other than 1 (half)
// or 2 (float); config has been partly filled by then and is not to be used.
bool CRenderManager::MakeFinalTextureConfig(const CProductionRenderParameters& parameters,
                                            OIIO::ImageSpec& config)
{
    config = MakeTextureConfig(parameters.m_nTextureOptions, 4);
    if (parameters.m_nFinalImageFormat == 1) {
        config.set_format(OIIO::TypeDesc::HALF);
    } else if (parameters.m_nFinalImageFormat == 2) {
        config.set_format(OIIO::TypeDesc::FLOAT);
    } else {
        qDebug("Unknown final image spec encountered: %u", parameters.m_nFinalImageFormat);
        return false;
    }
    // A tile size of 0 asks OpenImageIO for a scanline file. A tiled one needs a depth of 1 as
    // well, which the next step sets.
    config.tile_width = config.tile_height = config.tile_depth = parameters.m_bTiled ? 64 : 0;
    if (parameters.m_bTiled)
        config.tile_depth = 1;
    // The attribute is negative: 1 switches the smaller levels off, so the job's flag is inverted
    // here.
    config.attribute("maketx:nomipmap", parameters.m_bMipmap ? 0 : 1);
    return true;
}

// Writes the job's picture as an EXR texture to outputPath, or to the path in the parameters when
// outputPath is null. PerformPostRenderOperations passes the temporary name of the job's staged
// output, so the final file stays untouched until CommitJobFiles. Failure texts go to
// job.m_strFailure, which can be set although the job is const.
bool CRenderManager::ConvertJobToEXR(const CRenderJob& job, const std::string* outputPath)
{
    const CProductionRenderParameters* parameters = job.m_pProductionParameters.get();
    if (!parameters || job.IsCancelled())
        return false;
    OIIO::ImageSpec config;
    if (!MakeFinalTextureConfig(*parameters, config))
        return false;
    OIIO::ImageBufAlgo::MakeTextureMode mode;
    // With none of the texture options 1, 2 or 4 set there is nothing to write, and that counts as
    // success. The caller therefore cannot take true as proof that a file exists; CommitJobFiles
    // checks for it.
    if (!SelectTextureMode(parameters->m_nTextureOptions, mode))
        return true;
    const std::string path = outputPath ? *outputPath : FieldText(parameters->m_szOutputPath);
    const int width = static_cast<int>(job.GetRenderWidth());
    const int height = static_cast<int>(job.GetRenderHeight());
    std::string error;
    // Must come before the writer is started, because a full disk would hang it rather than give
    // an error that could be reported.
    if (!RoomForTexture(width, height, path, config, parameters->m_bMipmap, error)) {
        qDebug("ConvertJobToEXR: %s", error.c_str());
        job.m_strFailure = error;
        return false;
    }
    try {
        // The rendered image when the job still holds it, its temporary file otherwise.
        std::unique_ptr<CCacheColour[]> read;
        const CCacheColour* pixels = job.GetOutputImage();
        if (!pixels) {
            CCacheColour* image = nullptr;
            if (!GetImageDataFromProductionRenderJob(job, &image))
                return false;
            // The array came from new[] and now belongs to read, which frees it on each way out,
            // exceptions included. An image held by the job is used through the plain pointer and
            // is not freed here.
            read.reset(image);
            pixels = image;
        }
        // The texture is written under a temporary name and takes the name in path only at Commit,
        // after Write has succeeded.
        CStagedOutputFile staged(path);
        CMipTextureWriter writer(config, mode);
        // The lambda holds a reference to the job, so the job must outlive the writer. It lets a
        // cancel end a long write early.
        writer.StopWhen([&job] { return job.IsCancelled(); });
        if (writer.Write(pixels, width, height, staged.GetTemporaryPath()))
            return staged.Commit();
        job.m_strFailure = writer.GetError();
        qDebug("ConvertJobToEXR: %s", job.m_strFailure.c_str());
    } catch (const std::exception& exception) {
        job.m_strFailure = exception.what();
        qDebug("ConvertJobToEXR: %s", exception.what());
    }
    return false;
}

// Turns the input's description into that of a plain output: FLOAT in every channel, scanlines,
// interleaved channels. out must start as a copy of in, since size and channel names are taken
// over unchanged. The result tells whether the input differs from such a float scanline image;
// ConvertJobToHDR reads as FLOAT in either case and does not look at it.
bool CRenderManager::GenerateHDRImageSpec(OIIO::ImageInput*, OIIO::ImageOutput* output,
                                          const OIIO::ImageSpec& in, OIIO::ImageSpec& out)
{
    out.set_format(in.format);
    if (!in.channelformats.empty()) {
        if (output && output->supports("channelformats"))
            out.set_format(OIIO::TypeDesc::UNKNOWN);
        else
            out.channelformats.clear();
    }
    // This attribute describes how the input was stored and could contradict the FLOAT format set
    // next.
    out.erase_attribute("oiio:BitsPerSample");
    out.set_format(OIIO::TypeDesc::FLOAT);
    out.channelformats.clear();
    out.attribute("oiio:Gamma", 0);
    // Zero tile sizes select scanlines, even if the input was tiled.
    out.tile_width = out.tile_height = out.tile_depth = 0;
    out.attribute("planarconfig", "contig");
    out.attribute("Keywords", "");
    return in.format != OIIO::TypeDesc::FLOAT || !in.channelformats.empty() || in.tile_width > 0;
}

// Copies the job's temporary EXR file into the format that the extension of the output path names.
// Unlike ConvertJobToEXR it reads the file even when the job still holds its image, so the
// temporary file must be closed and complete before the call.
bool CRenderManager::ConvertJobToHDR(const CRenderJob& job, const std::string* outputPath)
{
    const CProductionRenderParameters* parameters = job.m_pProductionParameters.get();
    // The parameters serve only to supply the path, so a job without them can still be converted
    // when outputPath is given.
    if ((!parameters && !outputPath) || job.IsCancelled())
        return false;
    const std::string& input = job.m_strTempOutputFile;
    const std::string path = outputPath ? *outputPath : FieldText(parameters->m_szOutputPath);
    // Declared outside the try block so that the reader and writer inside it are destroyed first,
    // also when an exception is thrown.
    CStagedOutputFile staged(path);
    try {
        std::unique_ptr<OIIO::ImageInput> in = OIIO::ImageInput::open(input);
        if (!in) {
            const std::string text = OIIO::geterror();
            job.m_strFailure = text.empty() ? "Could not open \"" + input + "\"" : text;
            qDebug("ConvertForFinalImageFormat ERROR: %s", job.m_strFailure.c_str());
            return false;
        }
        // OpenImageIO picks the writer by the extension of this path, while the file itself is
        // opened below under the staged temporary name.
        std::unique_ptr<OIIO::ImageOutput> out = OIIO::ImageOutput::create(path);
        if (!out) {
            qDebug("ConvertForFinalImageFormat ERROR: Could not find an ImageIO plugin to write "
                   "%s:%s",
                   path.c_str(), OIIO::geterror().c_str());
            return false;
        }
        bool ok = true;
        // seek_subimage returns false past the last subimage and so ends the loop. The file made
        // by PrepareFileBasedOutput has one part: index 0 is converted and index 1 stops the loop.
        for (int subimage = 0; in->seek_subimage(subimage, 0); ++subimage) {
            const OIIO::ImageSpec inSpec = in->spec();
            OIIO::ImageSpec outSpec = inSpec;
            GenerateHDRImageSpec(in.get(), out.get(), inSpec, outSpec);
            // A format without alpha (Radiance) takes the colour channels only.
            if (!out->supports("alpha") && outSpec.nchannels > 3) {
                // The count, the names and the alpha index have to change together; an alpha index
                // of 3 would point past the three channels that remain.
                outSpec.nchannels = 3;
                outSpec.channelnames.resize(3);
                outSpec.alpha_channel = -1;
            }
            if (!out->open(staged.GetTemporaryPath(), outSpec, OIIO::ImageOutput::Create)) {
                const std::string text = out->geterror();
                job.m_strFailure = text.empty() ? "Could not open [" + path + "]" : text;
                qDebug("ConvertForFinalImageFormat ERROR: %s", job.m_strFailure.c_str());
                return false;
            }
            // The size follows the trimmed output description, and the read below asks for the
            // same channels as FLOAT. A 4096 x 2048 picture with three channels takes 4096 * 2048
            // * 3 * 4 = 100,663,296 bytes.
            const unsigned long long bytes = outSpec.image_bytes();
            if (bytes == 0 || bytes > std::numeric_limits<size_t>::max()) {
                ok = false;
                continue;
            }
            std::unique_ptr<char[]> pixels(new (std::nothrow) char[static_cast<size_t>(bytes)]);
            if (!pixels) {
                ok = false;
                continue;
            }
            if (!in->read_image(subimage, 0, 0, outSpec.nchannels, OIIO::TypeDesc::FLOAT,
                                pixels.get())) {
                qDebug("ConvertForFinalImageFormat ERROR reading [%s] : %s", input.c_str(),
                       in->geterror().c_str());
                ok = false;
            } else if (!out->write_image(OIIO::TypeDesc::FLOAT, pixels.get())) {
                job.m_strFailure = out->geterror();
                qDebug("ConvertForFinalImageFormat ERROR writing: %s", path.c_str());
                ok = false;
            }
        }
        // A writer may still have data to put on disk when it closes, so a failed close counts as
        // a failed conversion. It must also precede Commit, which moves the file into place.
        if (!out->close()) {
            job.m_strFailure = out->geterror();
            ok = false;
        }
        in->close();
        // One failed subimage leaves ok false, and then Commit is not reached and the output path
        // keeps its former content.
        return ok && staged.Commit();
    } catch (const std::exception& exception) {
        job.m_strFailure = exception.what();
        qDebug("ConvertForFinalImageFormat ERROR: %s", exception.what());
    }
    return false;
}

// Exports an area-light picture as one or two files, depending on the card layout, and records
// their paths in the job's parameters. It has to run before WriteThumbnail, which names a card's
// thumbnail after the first of these paths.
bool CRenderManager::ConvertCardRenderJob(CRenderJob& job)
{
    if (job.m_eJobType != JT_AREA_LIGHT_RENDER) {
        qDebug("ConvertCardRenderJob: Non card-render job passed!");
        return false;
    }
    CProductionRenderParameters* parameters = job.m_pProductionParameters.get();
    if (!parameters || !m_pOutputFileConversion || job.IsCancelled())
        return false;
    const CAreaLightHelpers::CCardFormat& format = job.m_CardFormat;
    const eExportFileTypes type = format.m_eType;
    QString extension;
    if (type == eEFT_RadianceHDR)
        extension = "hdr";
    else if (type == eEFT_OpenEXR)
        extension = "exr";
    else {
        qDebug("ConvertCardRenderJob: Unknown area light output format.");
        return false;
    }
    // The texture suffix follows the real extension, giving "exr.tex" or "hdr.tex".
    if (parameters->m_nTextureOptions & 1)
        extension += ".tex";
    // The card names are derived from the output path and the light id. With "/out/map.exr", light
    // 3 and OpenEXR, the first file is "/out/map-3.exr" and the second "/out/map-3b.exr". The id
    // keeps the cards of different lights in one folder apart.
    const QString output = QString::fromStdString(FieldText(parameters->m_szOutputPath));
    const QFileInfo info(output);
    const QString folder = info.absolutePath();
    const QString base = BaseName(output);
    const unsigned id = job.m_nCardLightId;
    const QString separator = QDir::separator();
    std::string first =
        QString("%1%2%3-%4.%5").arg(folder, separator, base).arg(id).arg(extension).toStdString();
    std::string second =
        QString("%1%2%3-%4b.%5").arg(folder, separator, base).arg(id).arg(extension).toStdString();

    CCacheColour* pixels = nullptr;
    // On success the array belongs to this method, which frees it right after the export.
    if (!GetImageDataFromProductionRenderJob(job, &pixels))
        return false;
    bool ok = CAreaLightHelpers::ExportRawDataToFile(
        *m_pOutputFileConversion, format, static_cast<int>(job.GetRenderWidth()),
        static_cast<int>(job.GetRenderHeight()), pixels, first, second);
    delete[] pixels;

    // The layout decides how many paths are recorded. The copy stands before "&& ok" so that the
    // first path is stored even when the export failed.
    switch (format.m_eLayout) {
    case ZARIM_LIDF_PREMULT_RGB:
    case ZARIM_LIDF_RGBA:
    case ZARIM_LIDF_PREMULT_RGBA:
        ok = CopyPathToField(first, parameters->m_szFirstCardPath) && ok;
        // These layouts have one file; clearing the field removes a second path left from an
        // earlier export.
        parameters->m_szSecondCardPath[0] = '\0';
        break;
    case ZARIM_LIDF_RGB_AAA:
    case ZARIM_LIDF_PREMULT_RGB_AAA:
        ok = CopyPathToField(first, parameters->m_szFirstCardPath)
          && CopyPathToField(second, parameters->m_szSecondCardPath) && ok;
        break;
    case ZARIM_LIDF_RGB_8BIT_AAA_TIFF:
    case ZARIM_LIDF_PREMULT_RGB_8BIT_AAA_TIFF: {
        // The alpha picture of these layouts is a TIFF, so the second name is cut at its first dot
        // and gets ".tif": "/out/map-3b.exr.tex" becomes "/out/map-3b.tif". SaveRawDataToTiff
        // forms its file name by the same rule, and the two must stay in step.
        const QString tif = QFileInfo(QString::fromStdString(second)).absolutePath() + separator
                          + BaseName(QString::fromStdString(second)) + ".tif";
        ok = CopyPathToField(first, parameters->m_szFirstCardPath)
          && CopyPathToField(tif.toStdString(), parameters->m_szSecondCardPath) && ok;
        break;
    }
    default:
        qDebug("ConvertCardRenderJob: Invalid export format layout encountered!");
        ok = false;
        break;
    }
    return ok;
}

// Reads the temporary file back into a new array of RGBA floats. On success the caller owns *out
// and must free it with delete[]; on failure *out is null, provided out itself was not. The file
// has to be closed by WriteTemporaryFile first.
bool CRenderManager::GetImageDataFromProductionRenderJob(const CRenderJob& job, CCacheColour** out)
{
    if (!out)
        return false;
    *out = nullptr;
    const std::string& path = job.m_strTempOutputFile;
    try {
        std::unique_ptr<OIIO::ImageInput> in = OIIO::ImageInput::open(path);
        if (!in) {
            const std::string text = OIIO::geterror();
            qDebug("GetImageDataFromProductionRenderJob ERROR: %s",
                   text.empty() ? ("Could not open \"" + path + "\"").c_str() : text.c_str());
            return false;
        }
        if (!in->seek_subimage(0, 0)) {
            qDebug("GetImageDataFromProductionRenderJob ERROR: Cannot seek subimage 0");
            return false;
        }
        const OIIO::ImageSpec& spec = in->spec();
        // The file must hold the job's own RGBA picture.
        const unsigned long long pixels =
            static_cast<unsigned long long>(spec.width) * static_cast<unsigned long long>(spec.height);
        // Callers take the array's dimensions from the job, not from the file, so a file of
        // another size would make them read past its end. The last test divides instead of
        // multiplying, so that the byte count cannot overflow while it is being checked.
        if (spec.width != static_cast<int>(job.GetRenderWidth())
            || spec.height != static_cast<int>(job.GetRenderHeight()) || spec.nchannels != 4
            || spec.depth != 1 || pixels == 0
            || pixels > std::numeric_limits<size_t>::max() / sizeof(CCacheColour)) {
            qDebug("ConvertForFinalImageFormat ERROR reading [%s] : unexpected size %d x %d x %d",
                   path.c_str(), spec.width, spec.height, spec.nchannels);
            return false;
        }
        CCacheColour* image = new (std::nothrow) CCacheColour[static_cast<size_t>(pixels)];
        if (!image) {
            qDebug("GetImageDataFromProductionRenderJob ERROR: Out of memory converting output "
                   "file.");
            return false;
        }
        // Four floats per pixel are written without gaps, which relies on CCacheColour being
        // exactly four floats in R, G, B, A order.
        if (!in->read_image(0, 0, 0, 4, OIIO::TypeDesc::FLOAT, image)) {
            qDebug("ConvertForFinalImageFormat ERROR reading [%s] : %s", path.c_str(),
                   in->geterror().c_str());
            delete[] image;
            return false;
        }
        in->close();
        *out = image;
        return true;
    } catch (const std::exception& exception) {
        qDebug("GetImageDataFromProductionRenderJob ERROR: %s", exception.what());
    }
    return false;
}

// Writes a reduced PNG of the picture under a staged name; CommitJobFiles later moves it into
// place and announces it. The job must have production parameters, which
// PerformPostRenderOperations checks. A failure is logged and does not fail the job.
void CRenderManager::WriteThumbnail(CRenderJob& job, const CCacheColour* image)
{
    const CProductionRenderParameters& parameters = *job.m_pProductionParameters;
    const bool card = job.m_eJobType == JT_AREA_LIGHT_RENDER;
    const QString source = QString::fromStdString(
        FieldText(card ? parameters.m_szFirstCardPath : parameters.m_szOutputPath));
    const QString folder = QString::fromStdString(parameters.m_strThumbnailFolder);
    if (!QDir().mkpath(folder))
        qCritical("Cannot create the thumbnail folder [%s]", qUtf8Printable(folder));
    // Kept in the job, because CommitJobFiles needs it later. For "/out/map-3.exr" the final name
    // is "map-3_thumb.png" in the thumbnail folder.
    job.m_pStagedThumbnail = std::make_unique<CStagedOutputFile>(
        (folder + QDir::separator() + BaseName(source) + "_thumb.png").toStdString());
    // One factor for both sides keeps the proportions: size 256 for a map width of 4096 gives
    // 0.0625, so 4096 x 2048 becomes 256 x 128. A map width of 0 gives the factor 0, which
    // SaveCacheColourToPng refuses.
    const float scale = parameters.m_nMapWidth
                            ? static_cast<float>(parameters.m_nThumbnailSize)
                                  / static_cast<float>(parameters.m_nMapWidth)
                            : 0.0f;
    if (!SaveCacheColourToPng(job.m_pStagedThumbnail->GetTemporaryPath(),
                              static_cast<int>(job.GetRenderWidth()),
                              static_cast<int>(job.GetRenderHeight()), image, scale))
        qDebug("Failed to save thumbnail [%s]", job.m_pStagedThumbnail->GetFinalPath().c_str());
}

// Needs the staged thumbnail made by WriteThumbnail. It reports the final path, so it is to be
// called after the commit; jobs other than cards send ZARIM_NO_LIGHT_ID in place of a light.
void CRenderManager::AnnounceThumbnail(const CRenderJob& job)
{
    const bool card = job.m_eJobType == JT_AREA_LIGHT_RENDER;
    const unsigned lightId = card ? job.m_nCardLightId : ZARIM_NO_LIGHT_ID;
    emit signalZARIM_NOTIF_THUMBNAIL(lightId,
                                     card ? eZARIMThumbnailAreaLight : eZARIMThumbnailEnvironment,
                                     job.m_pStagedThumbnail->GetFinalPath());
}
