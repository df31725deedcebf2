#include "scene/project/CSuperLightNodePreset.h"

#include "scene/lightnode/CLightNodeBase.h"
#include "scene/project/ILightNodeImporter.h"
#include "scene/lightnode/IRenderManager.h"

namespace {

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

bool CSuperLightNodePreset::ImportNode()
{
    const char* cursor = m_strData.c_str();
    CLightNodeBase* node = nullptr;
    unsigned version = m_nVersion;
    if (!m_pImporter->ImportNewNodeFromStream(&cursor, &node, m_strFolder, &version) ||
        node == nullptr)
        return false;
    m_pNode.reset(node);
    m_strName.clear();
    for (const wchar_t* c = node->GetName(); *c != 0; ++c)
        m_strName.push_back(static_cast<char>(*c));
    return true;
}

void CSuperLightNodePreset::Initialise()
{
    m_strDisplayName = m_strName;
    m_strDescription = m_strName;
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
    return manager.RequestLightNodeRender(requester, m_nId | g_nThumbnailTag, JT_PRESET_THUMBNAIL,
                                          width, height, *m_pNode, std::string(), std::string(),
                                          std::string(), 1.0f, channels, eCH_PremultipliedRGBA,
                                          true) != nullptr;
}
