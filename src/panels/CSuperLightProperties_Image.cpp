// The light properties panel: the image source, its aspect and its colour space.
#include "panels/CSuperLightProperties.h"

#include "interfaces/IUndoContainer.h"
#include "kit/CErrorDialog.h"
#include "kit/ZarimText.h"
#include "panels/CSLImageProps.h"
#include "panels/CSuperLightNodeGuiHandler.h"
#include "scene/lightnode/CLNSuperLight.h"
#include "scene/shading/CSharedTextureSystem.h"

#include <OpenImageIO/texture.h>

#include <algorithm>
#include <iterator>

// Changes an image record's file or colour space, or fits the node's height to the image,
// recording undo state just around the change itself. ChangeImageSource also opens the whole step
// and signals, while the other two leave RunWholeEdit and the signal to the slot that calls them.
// A new file is chosen, the record is checked against the current node, and the name is tried on a
// spare record before the real one is touched. A failure at one of these points returns false.
bool CSuperLightProperties::ChangeImageSource(CImageLightData& record, const QString* file)
{
    std::string path;
    if (!CSLImageProps::ChooseImageSource(this, file, path))
        return false;
    // The node may have gone while a dialog ran.
    const CLNSuperLight* node = GetCurrentSuperLightNode();
    if (node == nullptr || (&record != &node->m_MasterImageData &&
                            std::find_if(std::begin(node->m_aImageData),
                                         std::end(node->m_aImageData),
                                         [&](const CImageLightData& channel) {
                                             // Addresses alone are compared, so a record that has
                                             // gone with its node is not read.
                                             return &channel == &record;
                                         }) == std::end(node->m_aImageData)))
        return false;
    // A name the record refuses changes nothing and opens no step.
    std::string error;
    CImageLightData trial;
    if (!trial.SetTextureFilename(path, error)) {
        CErrorDialog::ShowError(this, ZarimEscaped(error), CErrorDialog::EDF_CENTRE);
        return false;
    }
    IUndoContainer& undo = m_rHandler.AccessUndoContainer();
    return undo.RunWholeEdit([&] {
        undo.InitialiseNewStateToUndoCurrentNode(UT_NODE_CHANGE);
        // The result is ignored because the trial record has already accepted this path.
        record.SetTextureFilename(path, error);
        undo.FinaliseNewStateToUndoCurrentNode(UT_NODE_CHANGE);
        emit itemSuperLightPropertyChanged(true);
    });
}

void CSuperLightProperties::FixImageSourceAspectRatio(CImageLightData& record, CLNSuperLight& node)
{
    OIIO::TextureSystem* textures = CSharedTextureSystem::AccessTextureCache();
    if (record.m_TextureName.empty() || textures == nullptr)
        return;
    int resolution[2] = {0, 0};
    if (!textures->get_texture_info(record.m_TextureName, 0, OIIO::ustring("resolution"),
                                    OIIO::TypeDesc(OIIO::TypeDesc::INT, 2), resolution) ||
        resolution[0] <= 0 || resolution[1] <= 0)
        return;
    const eProjectionTypes projection = node.m_eMasterProjection;
    if (projection != ePT_3D && projection != ePT_Planar)
        return;
    // Keeps the image's proportions at the present width. With a scale X of 2 and a 1920 by 1080
    // image the height is 2 * 1080 / 1920 = 1.125, which the planar case doubles to 2.25. The
    // checks above rule out a zero divisor.
    float height = node.GetScaleX() * static_cast<float>(resolution[1]) /
                   static_cast<float>(resolution[0]);
    if (projection == ePT_Planar)
        height *= 2.0f;
    IUndoContainer& undo = m_rHandler.AccessUndoContainer();
    undo.InitialiseNewStateToUndoCurrentNode(UT_NODE_CHANGE);
    node.UpdateDimensions(node.GetScaleX(), height);
    undo.FinaliseNewStateToUndoCurrentNode(UT_NODE_CHANGE);
}

void CSuperLightProperties::ChangeColourSpace(CImageLightData& record, const char* name)
{
    IUndoContainer& undo = m_rHandler.AccessUndoContainer();
    undo.InitialiseNewStateToUndoCurrentNode(UT_NODE_CHANGE);
    // A null name is passed on as an empty string.
    record.UpdateSrcToLinearOCIOColourSpace(name != nullptr ? name : "");
    undo.FinaliseNewStateToUndoCurrentNode(UT_NODE_CHANGE);
}
