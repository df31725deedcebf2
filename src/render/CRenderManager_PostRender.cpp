// The temporary OpenEXR file of a file-output job and the post-render step around it.
#include "render/CRenderManager.h"

#include "core/CCacheColour.h"
#include "render/CRenderJob.h"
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

#include <exception>

bool CRenderManager::PrepareFileBasedOutput(CRenderJob& job)
{
    if (job.m_nOutputKind != CRenderJob::sm_nOutputFile)
        return true;
    const QString path = QDir::toNativeSeparators(QString::fromStdString(job.m_strRawTempFolder)
                                                  + QDir::separator() + "PD-TMP.exr");
    job.m_strTempOutputFile = path.toLatin1().toStdString();
    const int width = static_cast<int>(job.GetRenderWidth());
    const int height = static_cast<int>(job.GetRenderHeight());
    CCacheColour* image = job.GetOutputImage();
    try {
        Imf::Header header(width, height, 1.0f, Imath::V2f(0.0f, 0.0f), 1.0f, Imf::INCREASING_Y,
                           Imf::ZIP_COMPRESSION);
        static const char* const channels[4] = {"R", "G", "B", "A"};
        for (const char* channel : channels)
            header.channels().insert(channel, Imf::Channel(Imf::FLOAT));
        job.m_pOutputFile = std::make_unique<Imf::OutputFile>(job.m_strTempOutputFile.c_str(),
                                                              header, Imf::globalThreadCount());
        const size_t xStride = sizeof(CCacheColour);
        const size_t yStride = xStride * static_cast<size_t>(width);
        char* base = reinterpret_cast<char*>(image);
        job.m_OutputFrameBuffer = Imf::FrameBuffer();
        for (int c = 0; c < 4; ++c)
            job.m_OutputFrameBuffer.insert(
                channels[c],
                Imf::Slice(Imf::FLOAT, base + c * sizeof(float), xStride, yStride));
        job.m_pOutputFile->setFrameBuffer(job.m_OutputFrameBuffer);
        return true;
    } catch (const Iex::BaseExc& exception) {
        qDebug("Error Initialising Output File: %s", exception.what());
    } catch (...) {
        qDebug("Error Initialising Output File: <Unknown error>");
    }
    job.m_pOutputFile.reset();
    QFile::remove(QString::fromLatin1(job.m_strTempOutputFile.c_str()));
    return false;
}

bool CRenderManager::PerformPostRenderOperations(CRenderJob* job)
{
    if (!job || job->IsCancelled()) {
        if (job)
            DiscardTemporaryFile(*job);
        return false;
    }
    if (job->m_nOutputKind != CRenderJob::sm_nOutputFile)
        return true;
    const QString temporary = QString::fromLatin1(job->m_strTempOutputFile.c_str());
    if (!job->m_pOutputFile)
        return false;
    try {
        job->m_pOutputFile->writePixels(static_cast<int>(job->GetRenderHeight()));
        job->m_pOutputFile.reset();
    } catch (const std::exception& exception) {
        qDebug("Error writing the temporary output file %s: %s", job->m_strTempOutputFile.c_str(),
               exception.what());
        job->m_strFailure = exception.what();
        DiscardTemporaryFile(*job);
        return false;
    }

    CProductionRenderParameters* parameters = job->m_pProductionParameters.get();
    if (parameters && parameters->m_pProgressCallback)
        parameters->m_pProgressCallback->SetProgressBarText("Writing file ....");

    bool ok = false;
    job->m_strFailure.clear();
    if (job->m_eJobType == JT_AREA_LIGHT_RENDER) {
        ok = ConvertCardRenderJob(*job);
    } else if (parameters) {
        unsigned type = parameters->m_nOutputFileType;
        if (type == eEFT_Live)
            type = static_cast<unsigned>(m_pProjectSettings->m_eProxyImageFormat);
        if (type == eEFT_OpenEXR)
            ok = ConvertJobToEXR(*job, nullptr);
        else if (type == eEFT_RadianceHDR)
            ok = ConvertJobToHDR(*job, nullptr);
    }

    if (job->m_nPurpose == CRenderJob::sm_nPurposeProduction && parameters
        && parameters->m_bThumbnails) {
        CCacheColour* image = nullptr;
        if (!GetImageDataFromProductionRenderJob(*job, &image))
            return false;
        WriteThumbnail(*job, image);
        delete[] image;
    }
    QFile::remove(temporary);
    return ok;
}

void CRenderManager::DiscardTemporaryFile(CRenderJob& job)
{
    if (!job.m_pOutputFile)
        return;
    job.m_pOutputFile.reset();
    QFile::remove(QString::fromLatin1(job.m_strTempOutputFile.c_str()));
}
