// Usage records: filled from the project and the presets folder, packed and sent.
#include "app/CMainUI.h"

#include "app/CInternetUpdater.h"
#include "app/CStatsLightNodes.h"
#include "app/CStatsPresets.h"
#include "app/CStatsProductionRender.h"
#include "scene/lightnode/CLNSuperLight.h"
#include "scene/project/RUZOrAvaruziVazoridu.h"

#include <QDir>
#include <QString>

#include <algorithm>
#include <mutex>

namespace {

// Tells whether the folder's text occurs in the image path. Both sides get native separators and
// case is ignored, so on Windows "d:/presets/soft.exr" matches the folder "D:\Presets".
bool InPresetsFolder(const OIIO::ustring& image, const IGlobalDataController& data)
{
    std::string presets;
    data.QueryPresetsDirectory(presets);
    const QString folder = QDir::toNativeSeparators(QString::fromLocal8Bit(presets.c_str()));
    const QString file = QDir::toNativeSeparators(QString::fromLocal8Bit(image.c_str()));
    // Every string contains the empty string, so without the first test an unset folder would
    // match each image.
    return !folder.isEmpty() && file.contains(folder, Qt::CaseInsensitive);
}

} // namespace

// Packs the record and sends it if it fits: 254 characters go out, while a record of 255 is
// dropped and the caller is not told. Compress runs before the packed text is fetched.
void CMainUI::SendStats(CStatsBase& record)
{
    // The server takes at most 254 characters of data.
    if (record.Compress().size() <= 254)
        m_pInternetUpdater->SendFeature(record.GetName(), record.GetPackedText());
}

// Sends the current project's production render settings as one record; without a project nothing
// is sent.
void CMainUI::SendStatsFinalRenderUsage()
{
    const RUZOrAvaruziVazoridu* project = RUZOrAvaruziVazoridu::GetCurrentProject();
    if (!project)
        return;
    using Item = CStatsProductionRender::CProductionRenderStatItem;
    CStatsProductionRender record;
    Item& item = record.m_Data;
    // Each setting that is on adds its own flag, and one that is off adds 0.
    item.m_nFlags = (project->m_bFastPreview ? Item::eF_FastPreview : 0u) |
                    (project->m_bExportMipmappedFile ? Item::eF_MipMapped : 0u) |
                    (project->m_bPrGenerateThumbnails ? Item::eF_Thumbnails : 0u) |
                    (project->m_bPrGenerateProjectFile ? Item::eF_ProjectFile : 0u) |
                    (project->m_bPrGenerateRenderViewSnapshot ? Item::eF_RenderViewSnapshot : 0u);
    // The ids are stored relative to their bases: host 103 becomes 3 and renderer 1002 becomes 2.
    // Ids must not lie below 100 and 1000, as a negative difference would wrap in the unsigned
    // field.
    item.m_nTargetHost = static_cast<uint16_t>(project->m_nTargetHostId - 100);
    item.m_nTargetRenderer = static_cast<uint16_t>(project->m_nTargetRendererId - 1000);
    // Only the low 8 bits of this value and the next are kept, so both must stay within 0 to 255.
    item.m_nFileType = static_cast<uint8_t>(project->m_nTypeID);
    item.m_nFileFormatOptions = static_cast<uint8_t>(project->m_nExportFileFormatOptions);
    item.m_nSizeId = project->m_nSizeID;
    item.m_nCardResolution = project->m_nCardExportResolution;
    SendStats(record);
}

void CMainUI::SendStatsLightNodeUsage()
{
    RUZOrAvaruziVazoridu* project = RUZOrAvaruziVazoridu::GetCurrentProject();
    if (!project)
        return;
    CStatsLightNodes record;
    // Held until the record is sent, so the list cannot change under the loop for code that takes
    // the same mutex.
    const std::lock_guard<std::recursive_mutex> lock(project->GetNodeListMutex());
    const std::vector<CLightNodeBase*>& nodes = project->GetLightNodes();
    // Lights past sm_nMaxItems are left out of the record.
    const unsigned count =
        std::min<unsigned>(CStatsLightNodes::sm_nMaxItems, static_cast<unsigned>(nodes.size()));
    record.m_Data.m_nCount = count;
    for (unsigned i = 0; i < count; ++i) {
        // Only lights of the super light class have the fields read below. Others are skipped but
        // keep their place: for super, other, super the count is 3, items 0 and 2 are filled and
        // item 1 is left as the record created it.
        const CLNSuperLight* light = nodes[i]->GetNodeType() == eLNT_SuperLight
                                         ? dynamic_cast<const CLNSuperLight*>(nodes[i])
                                         : nullptr;
        if (!light)
            continue;
        CStatsLightNodes::CLightNodeStatItem& item = record.m_Data.m_aItems[i];
        item.m_nMasterCookie = static_cast<uint8_t>(light->m_eMasterCookie);
        item.m_nProjection = static_cast<uint8_t>(light->m_eMasterProjection);
        item.m_nMasterShader = static_cast<uint8_t>(light->m_eMasterShader);
        item.m_nMasterBlend = static_cast<uint8_t>(light->m_eMasterBlend);
        // eF_Filled marks the items that describe a light, which sets them apart from the skipped
        // places that m_nCount also includes.
        item.m_nFlags = CStatsLightNodes::CLightNodeStatItem::eF_Filled |
                        (light->GetRenderToCard()
                             ? CStatsLightNodes::CLightNodeStatItem::eF_RenderToCard
                             : 0u);
        // Four channels, 0 to 3, the same range that OverrideShaderUsesPresetTexture accepts.
        for (unsigned channel = 0; channel < 4; ++channel) {
            item.SetUsingOverrideShader(light->m_abOverride[channel], channel);
            item.SetOverrideShader(light->m_aeChannelShader[channel], channel);
            item.SetPresetOverrideImage(static_cast<int>(channel),
                                        OverrideShaderUsesPresetTexture(*light, channel, *this));
        }
    }
    SendStats(record);
}

void CMainUI::SendStatsPresetStatus()
{
    unsigned count = 0;
    // The result can be ignored because PresetFilesCount returns true in every case.
    PresetFilesCount(count, *this);
    CStatsPresets record;
    record.m_Data.m_nFlags = count != 0 ? CStatsPresets::CPresetStatItem::eF_HasPresets : 0u;
    record.m_Data.m_nPresetFileCount = static_cast<uint16_t>(count);
    SendStats(record);
}

bool CMainUI::PresetFilesCount(unsigned& count, const IGlobalDataController& data)
{
    std::string presets;
    data.QueryPresetsDirectory(presets);
    const QDir folder(QDir::toNativeSeparators(QString::fromLocal8Bit(presets.c_str())));
    // Counts the folder's direct entries only. The name filter ignores case, so "SOFT.XML" counts,
    // and AllEntries lets a subfolder with such a name count as well. A folder that does not exist
    // gives 0.
    count = static_cast<unsigned>(
        folder.entryList({"*.xml"}, QDir::AllEntries | QDir::NoDotAndDotDot).size());
    return true;
}

bool CMainUI::OverrideShaderUsesPresetTexture(const CLNSuperLight& node, unsigned channel,
                                              const IGlobalDataController& data)
{
    // The range test comes first because the channel is then used as an array index. A channel
    // whose shader is not an image answers false without looking at its texture name.
    if (channel > 3 || node.m_aeChannelShader[channel] != eST_Image)
        return false;
    return InPresetsFolder(node.m_aImageData[channel].m_TextureName, data);
}

bool CMainUI::MasterShaderUsesPresetTexture(const CLNSuperLight& node,
                                            const IGlobalDataController& data)
{
    // The folder test runs only for an image shader, so a texture name left over under another
    // shader does not count.
    return node.m_eMasterShader == eST_Image &&
           InPresetsFolder(node.m_MasterImageData.m_TextureName, data);
}
