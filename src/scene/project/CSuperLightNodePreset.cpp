/*
 * Imports a light node from a preset's record text and renders its thumbnail. ImportNode reads
 * m_strData, m_strFolder and m_nVersion, so LoadFromFile parses the file before calling it.
 * Initialise builds its texts from the name that ImportNode sets and so has to run after it. The
 * thumbnail request draws m_pThumbnailNode when there is one and m_pNode otherwise.
 */
#include "scene/project/CSuperLightNodePreset.h"

#include "core/Utf8Text.h"
#include "scene/lightnode/CLightNodeBase.h"
#include "scene/lightnode/CProjectAsset.h"
#include "scene/project/CPresetStandInPicture.h"
#include "scene/project/ILightNodeImporter.h"
#include "scene/lightnode/IRenderManager.h"

namespace {

// Combined with the preset id by OR: id 5 is requested as 0xAB000005.
constexpr unsigned g_nThumbnailTag = 0xAB000000u;

} // namespace

CSuperLightNodePreset::CSuperLightNodePreset(ILightNodeImporter& importer)
    : m_pImporter(&importer)
{
    m_strType = "lightnode";
}

CSuperLightNodePreset::~CSuperLightNodePreset() = default;

bool CSuperLightNodePreset::LoadFromFile(const char* path)
{
    return CPreset::LoadFromFile(path) && ImportNode();
}

std::unique_ptr<CLightNodeBase> CSuperLightNodePreset::ImportRecord() const
{
    // Cursor and version are local copies because the importer takes pointers it may write
    // through; each import therefore starts at the beginning of the text.
    const char* cursor = m_strData.c_str();
    CLightNodeBase* node = nullptr;
    unsigned version = m_nVersion;
    if (!m_pImporter->ImportNewNodeFromStream(&cursor, &node, m_strFolder, &version))
        return nullptr;
    return std::unique_ptr<CLightNodeBase>(node);
}

bool CSuperLightNodePreset::ImportNode()
{
    std::unique_ptr<CLightNodeBase> node = ImportRecord();
    // A refused record leaves the earlier node, thumbnail copy and name in place.
    if (!node)
        return false;
    m_pThumbnailNode.reset();
    for (const CProjectAsset& asset : node->GetAssetList()) {
        if (!asset.m_strPath.empty() || CPresetStandInPicture::Path().empty())
            continue;
        if (!m_pThumbnailNode)
            m_pThumbnailNode = ImportRecord();
        if (m_pThumbnailNode)
            m_pThumbnailNode->UpdateAssetPath(asset.m_nSlot, CPresetStandInPicture::Path().c_str());
    }
    m_pNode = std::move(node);
    m_strName = WideToUtf8(m_pNode->GetName());
    return true;
}

void CSuperLightNodePreset::Initialise()
{
    m_strDisplayName = m_strName;
    m_strDescription = m_strName;
    // Name "Soft" with tags "a" and "b" gives "Soft - Tags: a, b".
    for (size_t i = 0; i < m_vecTags.size(); ++i)
        m_strDescription += (i == 0 ? " - Tags: " : ", ") + m_vecTags[i];
}

bool CSuperLightNodePreset::RequestNew8BitThumbnail(IRenderManager& manager,
                                                    IRenderRequester& requester, unsigned width,
                                                    unsigned height)
{
    if (!m_pNode)
        return false;
    static const int channels[4] = {1, 1, 1, 1};
    CLightNodeBase& node = m_pThumbnailNode ? *m_pThumbnailNode : *m_pNode;
    return manager.RequestLightNodeRender(requester, m_nId | g_nThumbnailTag, JT_PRESET_THUMBNAIL,
                                          width, height, node, std::string(), std::string(),
                                          std::string(), 1.0f, channels, eCH_PremultipliedRGBA,
                                          true) != nullptr;
}
