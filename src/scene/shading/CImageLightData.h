#pragma once

#include "scene/shading/CGradientLightData.h"
#include "scene/shading/CNodeDataBase.h"

#include <OpenColorIO/OpenColorIO.h>
#include <OpenImageIO/ustring.h>

#include <cstddef>
#include <memory>
#include <string>

struct CImagePixels;

// Parameters of the image shader. The embedded gradient record carries the image's luminosity
// ("PeakLuminosity") and the ramp of the gradient colour mode.
class CImageLightData : public CNodeDataBase
{
public:
    enum eImageColourModes : unsigned int { ICM_TINT = 0, ICM_GRADIENT = 1, ICM_IMAGE = 2 };

    // Size of the stored file name field, terminating zero included.
    static constexpr size_t sm_nTextureFilenameSize = 260;
    static constexpr size_t sm_nPhotoBaseNameLength = 32;

    CImageLightData();

    bool SaveProjectToStream(std::string& text) override;
    // An image file that SetTextureFilename refuses leaves the record without one and its reason
    // in m_strRefusedTexture; the record still loads.
    bool LoadProjectFromStream(const char** cursor, int version,
                               const std::string& projectFolder) override;

    // Sets the image file and reads its picture (CSharedTextureSystem::LoadPicture). A name
    // that does not fit the stored field, or a file whose picture cannot be read, is refused
    // with a message in error; the record keeps its old name and picture. A file not there
    // (yet) is kept by name, without a picture.
    bool SetTextureFilename(const std::string& name, std::string& error);
    // No image file, no picture.
    void ClearTexture();

    // Stores the image's colour space and builds its conversion to the scene-linear role of the
    // current OpenColorIO configuration; an empty name converts nothing. If OpenColorIO fails,
    // the error is logged and images are used unconverted.
    void UpdateSrcToLinearOCIOColourSpace(const std::string& name);

    CGradientLightData m_GradientData;
    unsigned int m_nColourMode = ICM_IMAGE;
    bool m_bRenderHalfNode = false;
    bool m_bInvertAlpha = false;
    bool m_bDarkLight = false;
    bool m_bFlipLight = true;
    bool m_bSrcHasPremultipledRGB = false;
    float m_fSaturation = 1.0f;
    unsigned long m_nTintColour = 0xFFFFFFFFul;
    wchar_t m_szPhotoBaseName[sm_nPhotoBaseNameLength] = {};
    OIIO::ustring m_TextureName;
    // The picture the texture system serves under m_TextureName; records of the same file
    // share it, and it is freed with the last of them.
    std::shared_ptr<const CImagePixels> m_pPicture;
    unsigned int m_nPropertyView = 0xC00;
    std::string m_strColourSpace;
    OCIO_NAMESPACE::ConstProcessorRcPtr m_pSrcToLinearProcessor;
    // The processor's CPU side, null when it has nothing to do.
    OCIO_NAMESPACE::ConstCPUProcessorRcPtr m_pSrcToLinearCPUProcessor;
    // Why the last record read named an image file that the record did not take (the record is
    // then without an image); empty when it took it or named none.
    std::string m_strRefusedTexture;
};
