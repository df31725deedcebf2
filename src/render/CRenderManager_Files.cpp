// Final files of a render job.
#include "render/CRenderManager.h"

#include "render/CRenderJob.h"

#include <QDebug>

bool CRenderManager::ConvertJobToEXR(const CRenderJob&, const std::string*)
{
    qDebug("ConvertJobToEXR: no writer");
    return false;
}

bool CRenderManager::ConvertJobToHDR(const CRenderJob&, const std::string*)
{
    qDebug("ConvertJobToHDR: no writer");
    return false;
}

bool CRenderManager::ConvertCardRenderJob(CRenderJob&)
{
    qDebug("ConvertCardRenderJob: no writer");
    return false;
}

bool CRenderManager::GetImageDataFromProductionRenderJob(const CRenderJob&, CCacheColour** out)
{
    if (out)
        *out = nullptr;
    return false;
}

bool CRenderManager::GenerateHDRImageSpec(OIIO::ImageInput*, OIIO::ImageOutput*,
                                          const OIIO::ImageSpec&, OIIO::ImageSpec&)
{
    return false;
}

void CRenderManager::WriteThumbnail(const CRenderJob&, const CCacheColour*)
{
}
