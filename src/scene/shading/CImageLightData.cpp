/*
 * Keeps an image light's record: a nested gradient, flags, the picture with its name, and the
 * conversion from the picture's colour space to scene linear. Loading reads the elements in the
 * order saving wrote them, and only when all have been read does it load the picture and build the
 * colour processors. A malformed element fails the load, while a picture that cannot be loaded
 * leaves the light without a texture and its reason in m_strRefusedTexture.
 */
#include "scene/shading/CImageLightData.h"

#include "core/TaggedText.h"
#include "pictures/CImagePixels.h"
#include "scene/shading/CSharedTextureSystem.h"
#include "scene/shading/RecordReading.h"

#include <iostream>

namespace OCIO = OCIO_NAMESPACE;

namespace {

// The name must be shorter than the limit: one of exactly sm_nTextureFilenameSize characters is
// refused, hence the minus one in the message.
bool FitsTextureFilename(const std::string& name, std::string& error)
{
    if (name.size() < CImageLightData::sm_nTextureFilenameSize)
        return true;
    error = "texture file name of " + std::to_string(name.size())
          + " characters is too long (at most "
          + std::to_string(CImageLightData::sm_nTextureFilenameSize - 1) + "): " + name;
    return false;
}

} // namespace

CImageLightData::CImageLightData()
{
    // Replaces the nested record's own default of 50.
    m_GradientData.m_fPeakLuminosity = 100.0f;
    // The one component set that loading accepts, so a light saved with its defaults can be read
    // back.
    m_GradientData.m_eGradientComponents = GC_COLOUR;
}

bool CImageLightData::SaveProjectToStream(std::string& text)
{
    WriteNodeStart(text, "ImageLightData");
    m_GradientData.SaveProjectToStream(text);
    WriteDataString("ColourMode", static_cast<int>(m_nColourMode), text);
    WriteDataString("RenderHalfNode", m_bRenderHalfNode, text);
    WriteDataString("InvertAlpha", m_bInvertAlpha, text);
    WriteDataString("DarkLight", m_bDarkLight, text);
    WriteDataString("FlipLight", m_bFlipLight, text);
    WriteDataString("SrcHasPremultipledRGB", m_bSrcHasPremultipledRGB, text);
    WriteDataString("Saturation", m_fSaturation, text);
    WriteDataString("TintColour", m_nTintColour, text);
    // One element longer than the name and zeroed, so a name that fills all
    // sm_nPhotoBaseNameLength characters still ends in a terminator.
    wchar_t photoBaseName[sm_nPhotoBaseNameLength + 1] = {};
    std::copy(m_szPhotoBaseName, m_szPhotoBaseName + sm_nPhotoBaseNameLength, photoBaseName);
    // The results of the three text fields are gathered without stopping, so the node is written
    // to its end even when one of them reports failure and the method answers false.
    bool faithful = WriteDataString("PhotoBaseName", photoBaseName, text);
    faithful &= WriteDataString("TextureFilename", m_TextureName.string().c_str(), text);
    WriteDataString("PropertyView", m_nPropertyView, text);
    faithful &= WriteDataString("ColourSpace", m_strColourSpace.c_str(), text);
    WriteNodeStop(text, "ImageLightData");
    return faithful;
}

bool CImageLightData::LoadProjectFromStream(const char** cursor, int version,
                                            const std::string& projectFolder)
{
    if (!ReadToNode(cursor, "ImageLightData"))
        return false;
    if (!m_GradientData.LoadProjectFromStream(cursor, version, projectFolder))
        return false;
    // Only a colour ramp can tint an image.
    if (m_GradientData.m_eGradientComponents != GC_COLOUR)
        return false;
    unsigned int colourMode = 0;
    if (!ReadDataString(cursor, "ColourMode", colourMode) || colourMode > ICM_IMAGE)
        return false;
    m_nColourMode = colourMode;
    std::string textureFilename;
    if (!ReadDataString(cursor, "RenderHalfNode", m_bRenderHalfNode)
        || !ReadDataString(cursor, "InvertAlpha", m_bInvertAlpha)
        || !ReadDataString(cursor, "DarkLight", m_bDarkLight)
        || !ReadDataString(cursor, "FlipLight", m_bFlipLight)
        || !ReadDataString(cursor, "SrcHasPremultipledRGB", m_bSrcHasPremultipledRGB)
        || !ReadFiniteFloat(cursor, "Saturation", m_fSaturation)
        || !ReadDataString(cursor, "TintColour", m_nTintColour)
        || !ReadDataString(cursor, "PhotoBaseName", m_szPhotoBaseName, sm_nPhotoBaseNameLength)
        || !ReadDataString(cursor, "TextureFilename", textureFilename))
        return false;
    std::string error;
    // Checks the name as stored, before the folder is put in front. Too long here fails the whole
    // load; too long after expansion only refuses the texture, through the same check in
    // SetTextureFilename.
    if (!FitsTextureFilename(textureFilename, error)) {
        std::cerr << "Image light: " << error << std::endl;
        return false;
    }
    std::string colourSpace;
    if (!ReadDataString(cursor, "PropertyView", m_nPropertyView)
        || !ReadDataString(cursor, "ColourSpace", colourSpace))
        return false;

    m_strRefusedTexture.clear();
    // Dropping just the dot keeps the slash: folder "/p" and "./a.exr" give "/p/a.exr", so the
    // folder is expected without a trailing slash.
    if (!textureFilename.empty()) {
        // "./name" is relative to the project's folder.
        if (textureFilename.compare(0, 2, "./") == 0)
            textureFilename = projectFolder + textureFilename.substr(1);
        if (!SetTextureFilename(textureFilename, error)) {
            // SetTextureFilename keeps the former texture when it fails, so it is removed here
            // lest the loaded record show a picture from before.
            ClearTexture();
            m_strRefusedTexture = error;
        }
    }
    UpdateSrcToLinearOCIOColourSpace(colourSpace);
    return true;
}

// Loads the picture into a local first and assigns name and picture together at the end, so a
// failure leaves both as they were and error holds the reason.
bool CImageLightData::SetTextureFilename(const std::string& name, std::string& error)
{
    if (!FitsTextureFilename(name, error))
        return false;
    std::shared_ptr<const CImagePixels> picture;
    std::string refused;
    if (!CSharedTextureSystem::LoadPicture(name, picture, refused)) {
        error = "texture file refused: " + refused;
        return false;
    }
    m_TextureName = OIIO::ustring(name);
    m_pPicture = std::move(picture);
    return true;
}

void CImageLightData::ClearTexture()
{
    m_TextureName = OIIO::ustring();
    m_pPicture.reset();
}

void CImageLightData::UpdateSrcToLinearOCIOColourSpace(const std::string& name)
{
    // Kept even when the conversion below fails, so saving writes the same name back.
    m_strColourSpace = name;
    // No colour space: nothing to convert, and nothing asked of the colour library, whose
    // processor making can end the program when memory runs out.
    if (name.empty()) {
        m_pSrcToLinearProcessor.reset();
        m_pSrcToLinearCPUProcessor.reset();
        return;
    }
    try {
        OCIO::ConstConfigRcPtr config = OCIO::GetCurrentConfig();
        OCIO::GroupTransformRcPtr group = OCIO::GroupTransform::Create();
        OCIO::ColorSpaceTransformRcPtr toLinear = OCIO::ColorSpaceTransform::Create();
        toLinear->setSrc(name.c_str());
        toLinear->setDst(OCIO::ROLE_SCENE_LINEAR);
        group->appendTransform(toLinear);
        m_pSrcToLinearProcessor = config->getProcessor(group);
        // A conversion that changes nothing gets no CPU processor. A null one therefore stands for
        // no name, nothing to do, or a failure alike.
        m_pSrcToLinearCPUProcessor = m_pSrcToLinearProcessor->isNoOp()
                                   ? nullptr
                                   : m_pSrcToLinearProcessor->getDefaultCPUProcessor();
    } catch (const OCIO::Exception& exception) {
        std::cerr << "OpenColorIO Error: " << exception.what() << std::endl;
        // Clears both, since the processors of an earlier colour space would otherwise stay in use
        // under the new name.
        m_pSrcToLinearProcessor.reset();
        m_pSrcToLinearCPUProcessor.reset();
    }
}
