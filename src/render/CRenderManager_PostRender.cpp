// The temporary OpenEXR file of a file-output job and the post-render step around it.
#include "render/CRenderManager.h"

#include "core/CCacheColour.h"
#include "render/CRenderJob.h"
#include "render/CStagedOutputFile.h"
#include "scene/lightnode/CLightNodeBase.h"
#include "scene/lightnode/CProductionRenderParameters.h"
#include "scene/lightnode/IProgressCallback.h"
#include "scene/project/RUZOrAvaruziVazoridu.h"

#include <OpenEXR/Iex.h>
#include <OpenEXR/ImfChannelList.h>
#include <OpenEXR/ImfHeader.h>
#include <OpenEXR/ImfThreading.h>
#include <QDebug>
#include <QDir>
#include <QFile>

#include <algorithm>
#include <cstring>
#include <exception>
#include <filesystem>
#include <memory>
#include <string>

namespace {

// ZIP compresses 16 rows a block; the temporary file is written about 32 MB of rows at a time,
// so that a cancel stops its write within one such call.
constexpr int kZipRows = 16;
// A larger value means fewer calls but a longer wait before a cancel is noticed.
constexpr size_t kTemporaryWriteBytes = size_t{32} << 20;

} // namespace

// Opens the temporary EXR file and ties it to the job's image memory; no pixels are written yet.
// Jobs with another kind of output succeed without a file. On failure m_pOutputFile is null, which
// PerformPostRenderOperations takes as a reason to stop.
bool CRenderManager::PrepareFileBasedOutput(CRenderJob& job)
{
    if (job.m_nOutputKind != CRenderJob::sm_nOutputFile)
        return true;
    const QString path = QDir::toNativeSeparators(QString::fromStdString(job.m_strRawTempFolder)
                                                  + QDir::separator() + "PD-TMP.exr");
    job.m_strTempOutputFile = path.toLatin1().toStdString();
    const int width = static_cast<int>(job.GetRenderWidth());
    const int height = static_cast<int>(job.GetRenderHeight());
    // The frame buffer below keeps pointers into this image, so it must exist now and stay at the
    // same address until WriteTemporaryFile is done.
    CCacheColour* image = job.GetOutputImage();
    try {
        Imf::Header header(width, height, 1.0f, Imath::V2f(0.0f, 0.0f), 1.0f, Imf::INCREASING_Y,
                           Imf::ZIP_COMPRESSION);
        static const char* const channels[4] = {"R", "G", "B", "A"};
        for (const char* channel : channels)
            header.channels().insert(channel, Imf::Channel(Imf::FLOAT));
        job.m_pOutputFile = std::make_unique<Imf::OutputFile>(job.m_strTempOutputFile.c_str(),
                                                              header, Imf::globalThreadCount());
        // A step of one pixel along the row and one full row downwards, with no padding between
        // rows. Channel c starts c floats into the pixel, so alpha lies 12 bytes in.
        const size_t xStride = sizeof(CCacheColour);
        const size_t yStride = xStride * static_cast<size_t>(width);
        char* base = reinterpret_cast<char*>(image);
        job.m_OutputFrameBuffer = Imf::FrameBuffer();
        for (int c = 0; c < 4; ++c)
            job.m_OutputFrameBuffer.insert(
                channels[c],
                Imf::Slice(Imf::FLOAT, base + c * sizeof(float), xStride, yStride));
        // This stores the layout alone; the pixel values are read when writePixels is called, so
        // the image may still change until then.
        job.m_pOutputFile->setFrameBuffer(job.m_OutputFrameBuffer);
        return true;
    } catch (const Iex::BaseExc& exception) {
        qDebug("Error Initialising Output File: %s", exception.what());
    } catch (...) {
        qDebug("Error Initialising Output File: <Unknown error>");
    }
    // The file is closed before it is deleted, so that no open handle remains on it.
    job.m_pOutputFile.reset();
    QFile::remove(QString::fromLatin1(job.m_strTempOutputFile.c_str()));
    return false;
}

// Writes the image from top to bottom in groups of rows and checks for a cancel before each group.
// On a cancel or an exception the file stays open and incomplete, and the caller must discard it.
bool CRenderManager::WriteTemporaryFile(CRenderJob& job)
{
    const int height = static_cast<int>(job.GetRenderHeight());
    const size_t rowBytes =
        std::max<size_t>(job.GetRenderWidth(), 1) * sizeof(CCacheColour) * kZipRows;
    // Rounds down to whole ZIP blocks, with at least one. At a width of 8192, 16 rows take 2 MB,
    // so 16 blocks or 256 rows go into one call. The minimum width of 1 above prevents a division
    // by zero.
    const int rows = static_cast<int>(std::max<size_t>(kTemporaryWriteBytes / rowBytes, 1))
                   * kZipRows;
    for (int written = 0; written < height;) {
        if (job.IsCancelled())
            return false;
        const int count = std::min(rows, height - written);
        job.m_pOutputFile->writePixels(count);
        written += count;
    }
    // Destroying the OutputFile completes and closes the file, which must happen before the
    // conversions open it for reading.
    job.m_pOutputFile.reset();
    return true;
}

// Runs after rendering: completes the temporary file, converts it, makes the thumbnail and deletes
// the temporary file. The finished map and thumbnail stay under staged names until CommitJobFiles
// is called. Cards are exported directly under their own names.
bool CRenderManager::PerformPostRenderOperations(CRenderJob* job)
{
    if (!job || job->IsCancelled() || job->HasFailed()) {
        if (job)
            DiscardTemporaryFile(*job);
        return false;
    }
    if (job->m_nOutputKind != CRenderJob::sm_nOutputFile)
        return true;
    if (!job->m_pOutputFile)
        return false;
    CProductionRenderParameters* parameters = job->m_pProductionParameters.get();
    if (parameters && parameters->m_pProgressCallback)
        parameters->m_pProgressCallback->SetProgressBarText("Writing file ....");
    try {
        // False means that the job was cancelled between two groups of rows; errors arrive as
        // exceptions.
        if (!WriteTemporaryFile(*job)) {
            DiscardTemporaryFile(*job);
            return false;
        }
    } catch (const std::exception& exception) {
        qDebug("Error writing the temporary output file %s: %s", job->m_strTempOutputFile.c_str(),
               exception.what());
        job->m_strFailure = exception.what();
        DiscardTemporaryFile(*job);
        return false;
    }

    bool ok = false;
    // Clears an older message so that a failure text found later comes from this conversion. For a
    // file type that is neither OpenEXR nor Radiance, ok stays false.
    job->m_strFailure.clear();
    if (job->m_eJobType == JT_AREA_LIGHT_RENDER) {
        ok = ConvertCardRenderJob(*job);
    } else if (parameters && (job->m_nFileType == eEFT_OpenEXR
                              || job->m_nFileType == eEFT_RadianceHDR)) {
        // The staged output belongs to the job because it has to live until CommitJobFiles. The
        // conversion receives its temporary path as the target.
        job->m_pStagedOutput = std::make_unique<CStagedOutputFile>(
            std::string(parameters->m_szOutputPath,
                        strnlen(parameters->m_szOutputPath, sizeof parameters->m_szOutputPath)));
        const std::string& staged = job->m_pStagedOutput->GetTemporaryPath();
        ok = job->m_nFileType == eEFT_OpenEXR ? ConvertJobToEXR(*job, &staged)
                                              : ConvertJobToHDR(*job, &staged);
    }

    // Does not depend on ok, so a thumbnail is made even if the conversion failed.
    if (job->m_nPurpose == CRenderJob::sm_nPurposeProduction && parameters
        && parameters->m_bThumbnails && !job->IsCancelled()) {
        // The rendered image when the job still holds it, its temporary file otherwise.
        std::unique_ptr<CCacheColour[]> read;
        const CCacheColour* image = job->GetOutputImage();
        if (!image) {
            CCacheColour* pixels = nullptr;
            if (!GetImageDataFromProductionRenderJob(*job, &pixels))
                return false;
            read.reset(pixels);
            image = pixels;
        }
        WriteThumbnail(*job, image);
    }
    // Comes after the thumbnail, which may have to read its pixels from this file.
    QFile::remove(QString::fromLatin1(job->m_strTempOutputFile.c_str()));
    return ok && !job->IsCancelled();
}

// Second half of the output step: moves the staged files to their final names. It refuses a file
// job whose m_bFilesWritten is not set, and has nothing to do for other kinds of output. The
// result depends on the main file, not on the thumbnail.
bool CRenderManager::CommitJobFiles(CRenderJob& job)
{
    if (job.m_nOutputKind != CRenderJob::sm_nOutputFile)
        return true;
    if (!job.m_bFilesWritten)
        return false;
    bool ok = true;
    // A conversion that writes nothing (no texture option) leaves the final file as it was.
    if (job.m_pStagedOutput
        && std::filesystem::exists(job.m_pStagedOutput->GetTemporaryPath())
        && !job.m_pStagedOutput->Commit()) {
        job.m_strFailure = "The file " + job.m_pStagedOutput->GetFinalPath()
                         + " could not be replaced.";
        qDebug("%s", job.m_strFailure.c_str());
        ok = false;
    }
    // A thumbnail that could not be written or moved is logged and announced all the same.
    if (job.m_pStagedThumbnail) {
        if (std::filesystem::exists(job.m_pStagedThumbnail->GetTemporaryPath())
            && !job.m_pStagedThumbnail->Commit())
            qDebug("Failed to save thumbnail [%s]",
                   job.m_pStagedThumbnail->GetFinalPath().c_str());
        AnnounceThumbnail(job);
    }
    return ok;
}

// An open m_pOutputFile marks a file that is still incomplete. Once WriteTemporaryFile has closed
// it, this call does nothing, so it can be made on jobs that have no such file.
void CRenderManager::DiscardTemporaryFile(CRenderJob& job)
{
    if (!job.m_pOutputFile)
        return;
    job.m_pOutputFile.reset();
    QFile::remove(QString::fromLatin1(job.m_strTempOutputFile.c_str()));
}
