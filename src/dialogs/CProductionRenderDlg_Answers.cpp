// The production render dialog's answers, read by the controller once the dialog has closed
// with Render, and by Apply.
#include "dialogs/CProductionRenderDlg.h"

#include "kit/CEditBox.h"
#include "kit/CFloatingPointEditBox.h"
#include "kit/CZarimComboBox.h"
#include "kit/ZarimText.h"
#include "render/CColorIoControl.h"
#include "scene/project/CHostPresetData.h"

#include <QCheckBox>
#include <QDebug>

#include <algorithm>

// Gives the width to render. The custom choice has its own member, kept up to date by
// slotCustomSizeEditBoxModified; a preset's width is read from the integer data of the combo's
// current item.
int CProductionRenderDlg::GetRenderWidth()
{
    if (IsCurrentPresetSelectionCustom())
        return m_nCustomRenderWidth;
    int width = 0;
    CurrentData(*m_pResolutionCombo, width);
    return width;
}

// Unlike GetRenderWidth, this looks a preset up in m_vPresetSizes by the combo's index, so an
// index outside the list, such as -1, gives 0.
int CProductionRenderDlg::GetExportWidth()
{
    if (IsCurrentPresetSelectionCustom())
        return m_nCustomRenderWidth;
    const int index = GetExportSizeComboIndex();
    return index >= 0 && index < static_cast<int>(m_vPresetSizes.size()) ? m_vPresetSizes[index]
                                                                          : 0;
}

int CProductionRenderDlg::GetExportSizeComboIndex() const
{
    return m_pResolutionCombo->m_nCurrentIndex;
}

int CProductionRenderDlg::GetCustomRenderWidth() const
{
    return m_nCustomRenderWidth;
}

bool CProductionRenderDlg::IsCurrentPresetSelectionCustom()
{
    // The custom entry sits directly after the presets: with five of them, at indices 0 to 4, it
    // is index 5. The combo must be filled in that order for this test and SelectCustomWidth to
    // hold.
    return GetExportSizeComboIndex() == static_cast<int>(m_vPresetSizes.size());
}

int CProductionRenderDlg::GetLargestExportSize()
{
    // Only the presets count, so a larger custom width does not raise the result. The check is
    // needed because max_element on an empty list gives end(), which must not be dereferenced.
    if (m_vPresetSizes.empty())
        return -1;
    return *std::max_element(m_vPresetSizes.begin(), m_vPresetSizes.end());
}

void CProductionRenderDlg::GetSortedExportSizes(std::vector<int>& sizes)
{
    sizes = m_vPresetSizes;
    if (!IsCurrentPresetSelectionCustom())
        return;
    // Counting the presets that are not larger gives the insertion point, provided the presets
    // ascend. With 1500, 3000, 5000, 10000, 15000 and a custom width of 4000 the count is 2, so
    // 4000 lands between 3000 and 5000. A custom width equal to a preset goes in after it, and the
    // list then holds both.
    const auto notLarger = std::count_if(
        sizes.begin(), sizes.end(), [this](int width) { return width <= m_nCustomRenderWidth; });
    sizes.insert(sizes.begin() + notLarger, m_nCustomRenderWidth);
}

const QImage* CProductionRenderDlg::GetExportPreview()
{
    return m_pExportPreview;
}

bool CProductionRenderDlg::HasBackplateToRender()
{
    return false;
}

bool CProductionRenderDlg::TileOutputImage()
{
    return false;
}

bool CProductionRenderDlg::MipmapOutputImage()
{
    return m_pMipmapBox->isChecked();
}

bool CProductionRenderDlg::DoLongitudeFlip()
{
    return m_pFlipBox->isChecked();
}

bool CProductionRenderDlg::DoFastRender()
{
    return m_pFastPreviewBox->isChecked();
}

// Gives the first preset with this id, or null. The pointer refers into the host's own vector, so
// it must not be kept beyond a change to that vector.
const CHostPresetData* CProductionRenderDlg::LocateHostPresetData(int hostId) const
{
    const auto host =
        std::find_if(m_rHostPresets.begin(), m_rHostPresets.end(),
                     [hostId](const CHostPresetData& h) { return h.m_nHostId == hostId; });
    return host == m_rHostPresets.end() ? nullptr : &*host;
}

const CRendererPresetData* CProductionRenderDlg::LocateRendererPresetData(int hostId,
                                                                          int rendererId) const
{
    // Renderers are searched only within their host, so a renderer id needs to be unique per host,
    // not across all of them.
    const CHostPresetData* host = LocateHostPresetData(hostId);
    if (!host)
        return nullptr;
    const auto renderer = std::find_if(
        host->m_vecRenderers.begin(), host->m_vecRenderers.end(),
        [rendererId](const CRendererPresetData& r) { return r.m_nRendererId == rendererId; });
    return renderer == host->m_vecRenderers.end() ? nullptr : &*renderer;
}

const CRendererPresetData* CProductionRenderDlg::ChosenRendererPreset()
{
    return LocateRendererPresetData(GetTargetHostId(), GetTargetRendererId());
}

bool CProductionRenderDlg::FlipOutput()
{
    // Host ids -2 and -1 are not looked up in the presets: -2 never flips and -1 follows the
    // dialog's own check box. For the others the chosen renderer's preset decides, and a pair of
    // ids without a preset means no flip.
    switch (GetTargetHostId())
    {
    case -2:
        return false;
    case -1:
        return DoLongitudeFlip();
    default:
    {
        const CRendererPresetData* renderer = ChosenRendererPreset();
        return renderer && renderer->m_bFlip;
    }
    }
}

float CProductionRenderDlg::GetOutputRotation()
{
    // The same three cases as in FlipOutput. For -1 the angle comes from m_fCustomRotation, which
    // slotCustomRotationEditBoxModified sets; without a matching preset the angle is 0.
    switch (GetTargetHostId())
    {
    case -2:
        return 0.0f;
    case -1:
        return m_fCustomRotation;
    default:
    {
        const CRendererPresetData* renderer = ChosenRendererPreset();
        return renderer ? renderer->m_fRotation : 0.0f;
    }
    }
}

int CProductionRenderDlg::GetTargetHostId()
{
    int id = 0;
    CurrentData(*m_pHostCombo, id);
    return id;
}

int CProductionRenderDlg::GetTargetRendererId()
{
    int id = 0;
    CurrentData(*m_pRendererCombo, id);
    return id;
}

int CProductionRenderDlg::GetFileFormatOption()
{
    int option = 0;
    CurrentData(*m_pExrDepthCombo, option);
    return option;
}

int CProductionRenderDlg::GetExportFileType()
{
    // The start value of -1 keeps an unreadable format apart from a real one;
    // WriteChoicesToProject tests for it before storing the type.
    int type = -1;
    CurrentData(*m_pFormatCombo, type);
    return type;
}

int CProductionRenderDlg::GetExportFileType(int index)
{
    if (index < 0 || index >= m_pFormatCombo->count())
        return -1;
    bool ok = false;
    // toInt gives 0 for data that is no number, so ok is what tells a real 0 from a failed
    // conversion.
    const int type = m_pFormatCombo->itemData(index).toInt(&ok);
    return ok ? type : -1;
}

std::string CProductionRenderDlg::GetColourSpace()
{
    std::string name;
    if (!m_pColourControl->GetCurrentColourSpace(name))
    {
        qDebug("Failed to retrieve colourspace - defaulting to no transform");
        return std::string();
    }
    return name;
}

std::string CProductionRenderDlg::GetExportFilename()
{
    // The text is returned as it stands, whatever its length; ValidateMasterFile is what checks it
    // against the project's field.
    return ZarimPathString(m_pMasterFile->text());
}

int CProductionRenderDlg::GetCardExportResolution()
{
    return Truncated(*m_pAreaLightBox);
}

int CProductionRenderDlg::GetThumbnailSize() const
{
    // Without a thumbnail size box the size is 0.
    return m_pThumbnailBox ? Truncated(*m_pThumbnailBox) : 0;
}

bool CProductionRenderDlg::GenerateThumbnails() const
{
    return m_pThumbnailsBox->isChecked();
}

bool CProductionRenderDlg::GenerateRenderViewSnapshot() const
{
    return m_pRenderViewBox->isChecked();
}

bool CProductionRenderDlg::GenerateProjectFile() const
{
    return m_pProjectBox->isChecked();
}

std::string CProductionRenderDlg::GetThumbnailSubFolder() const
{
    return ZarimPathString(m_pThumbnailFolder->text());
}

std::string CProductionRenderDlg::GetRenderViewSubFolder() const
{
    return ZarimPathString(m_pRenderViewFolder->text());
}

std::string CProductionRenderDlg::GetProjectFileSubFolder() const
{
    return ZarimPathString(m_pProjectFolder->text());
}
