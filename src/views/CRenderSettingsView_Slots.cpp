// The render settings dock: loading the controls from the project and writing each edit back.
#include "views/CRenderSettingsView.h"

#include "core/eFresnelStyle.h"
#include "interfaces/IColourPicker.h"
#include "kit/CButtonsBrowse.h"
#include "kit/CFileHelper.h"
#include "kit/CFloatingPointEditBox.h"
#include "kit/CZarimComboBox.h"
#include "kit/CZarimNamedGuiItem.h"
#include "kit/CZarimTexturePath.h"
#include "kit/ZarimComboBoxTemplates.h"
#include "kit/eBackgroundMode.h"
#include "render/CColorIoControl.h"
#include "render/IGlowvexHost.h"
#include "scene/project/RUZOrAvaruziVazoridu.h"

#include <QCheckBox>
#include <QDir>
#include <QFileInfo>

#include <cmath>

namespace {

// Shows or hides a labelled row.
void ShowRow(CZarimNamedGuiItem* row, bool show)
{
    // The row is null until LayOutSections has built it.
    if (!row)
        return;
    if (show)
        row->show();
    else
        row->hide();
}

// A path of the project (local 8-bit) for the controls.
QString FromProject(const std::string& path)
{
    // Counterpart of the toLocal8Bit call that stores a chosen backplate; both sides have to use
    // the same encoding, or paths with non-ASCII letters would change on the way.
    return QString::fromLocal8Bit(path.c_str());
}

} // namespace

float CRenderSettingsView::SliderValue(eSliderRow row) const
{
    // A set that is not made yet, or that went with the dock, reads as position 0.
    return m_apSliderSets[row] ? m_apSliderSets[row]->GetSliderPos(0) : 0.0f;
}

void CRenderSettingsView::ShowSlider(eSliderRow row, bool show)
{
    if (m_apSliderSets[row])
        m_apSliderSets[row]->Show(show);
}

void CRenderSettingsView::StoreSetting(float& stored, float value, bool recalculate)
{
    // The exact comparison keeps repeated reports from reaching the host. If diffuse is dragged to
    // 40, the move stores 0.4 and sends it; the completed move at the same position works out 0.4
    // again and ends here.
    if (stored == value)
        return;
    stored = value;
    m_rHost.GlowvexSettingsHaveChanged(recalculate);
}

// ---- Loading from the project ----

void CRenderSettingsView::SyncRenderSettingsToProjectSettings(bool)
{
    // This one pointer stands for all the controls, since CreateControls makes them together;
    // before that there is nothing to load.
    if (!m_pBackgroundList)
        return;
    RUZOrAvaruziVazoridu& p = m_rProject;
    // The list has to be set before SyncBackgroundControls runs, because that method takes the
    // mode from the list and not from the project.
    ZARIMSetComboBoxIndexFromValue(m_pBackgroundList, p.m_nGlowvexBackgroundMode);
    ZARIMSetComboBoxIndexFromValue(m_pUpVectorList, p.m_eGlowvexUpVector);
    m_nBackgroundModeShown = static_cast<int>(p.m_nGlowvexBackgroundMode);
    SyncBackgroundControls();
    // Comes after the background sync, which in image mode loads the project's colour space into
    // the bar; the conversion then reads the name from the bar.
    UpdateColourCorrectedBackgroundImage();

    // Fractions become percentages for the slider, for example 0.25 becomes 25; slotDiffuseChanged
    // divides by 100 on the way back. Reflectivity and roughness work the same way, and the
    // Fresnel values are shown unscaled.
    m_apSliderSets[SR_Diffuse]->Initialise(0, p.m_fGlowvexLuminosity * 100.0f);
    m_apSliderSets[SR_Reflectivity]->Initialise(0, p.m_fGlowvexReflectivity * 100.0f);
    ZARIMSetComboBoxIndexFromValue(m_pFresnelList, p.m_nGlowvexFresnelStyle);
    m_apSliderSets[SR_Degree0]->Initialise(0, p.m_fGlowvexFresnel0Degrees);
    m_apSliderSets[SR_Degree90]->Initialise(0, p.m_fGlowvexFresnel90Degrees);
    m_apSliderSets[SR_BrdfCurve]->Initialise(0, p.m_fGlowvexFresnelBrdf);
    m_apSliderSets[SR_Ior]->Initialise(0, p.m_fGlowvexFresnelIor);
    m_apSliderSets[SR_Roughness]->Initialise(0, p.m_fGlowvexRoughness * 100.0f);
    ShowFresnelRows();

    m_pMaxSamples->SetValue(static_cast<float>(p.m_nGlowvexMaxPasses));
    m_pRayDepth->SetValue(static_cast<float>(p.m_nGlowvexTraceDepth));

    m_apSliderSets[SR_FloorShadow]->Initialise(0, p.m_fGlowvexFloorVisibility);
    m_pShowFloor->setChecked(p.m_bGlowvexShowFloorPlane);
    // The shadow slider has a use only while the floor is shown, so it follows the check box, here
    // and in slotShowFloorPlaneChanged.
    ShowSlider(SR_FloorShadow, p.m_bGlowvexShowFloorPlane);

    m_pSceneFile->setText(FromProject(p.m_strGlowvexModel));

    ZARIMSetComboBoxIndexFromValue(m_pRenderViewList, p.m_nRenderViewVisualStyle);
    m_pImageWidth->SetValue(static_cast<float>(p.m_nRenderViewWidth));
    m_pImageHeight->SetValue(static_cast<float>(p.m_nRenderViewHeight));
    m_pSceneFps->SetValue(p.m_fRenderViewAnimationFps);
    ShowRow(m_pImageWidthRow.get(), true);
    ShowRow(m_pImageHeightRow.get(), true);
    ShowRow(m_pSceneFpsRow.get(), true);
    update();
}

void CRenderSettingsView::ShowFresnelRows()
{
    // The style comes from the project, so a new one has to be stored before this is called.
    // Roughness applies to every style and stays visible.
    const int style = m_rProject.m_nGlowvexFresnelStyle;
    ShowSlider(SR_Roughness, true);
    ShowSlider(SR_Degree0, style == FS_CUSTOM);
    ShowSlider(SR_Degree90, style == FS_CUSTOM);
    ShowSlider(SR_BrdfCurve, style == FS_CUSTOM);
    ShowSlider(SR_Ior, style == FS_IOR);
}

void CRenderSettingsView::SyncBackgroundControls()
{
    int mode = 0;
    // If the list gives no value, the rows keep their present state.
    if (!m_pBackgroundList || !ZARIMGetComboBoxCurrentData(m_pBackgroundList, mode))
        return;
    const bool image = mode == BM_IMAGE_FILE;
    const bool colour = mode == BM_SOLID_COLOUR;
    ShowRow(m_pFileRow.get(), image);
    m_pBackplateBrowse->setVisible(image);
    ShowRow(m_pColourProfileRow.get(), image);
    ShowRow(m_pColourRow.get(), colour);
    RefreshSwatch();
    // The file and profile fields are filled only while they are visible; switching to image mode
    // calls this method again and brings them up to date.
    if (image) {
        m_pBackplateFile->setText(FromProject(m_rProject.m_strGlowvexBackplate));
        m_pBackplateColourBar->SetCurrentColourSpace(m_rProject.m_strGlowvexBackplateColourSpace);
    }
}

void CRenderSettingsView::UpdateColourCorrectedBackgroundImage()
{
    std::string colourSpace;
    if (m_pBackplateColourBar)
        m_pBackplateColourBar->GetCurrentColourSpace(colourSpace);
    // The conversion receives the project for the image and the colour space as the bar shows it,
    // so both have to be current before this call.
    m_Conversion.UpdateColourCorrectedBackgroundImage(m_rProject, colourSpace);
}

// ---- Operations of the controller ----

bool CRenderSettingsView::SetUpVector(eUpVector up)
{
    // Other values are refused before anything is written.
    if (up != eUpVector_Y && up != eUpVector_Z)
        return false;
    // The project is changed first, then the host is told, with a recalculation, and the list
    // follows last. A false from the last line therefore says that the list could not show the
    // axis, not that the axis was refused.
    m_rProject.m_eGlowvexUpVector = up;
    m_rHost.InitialiseUpVector(up);
    m_rHost.GlowvexSettingsHaveChanged(true);
    return m_pUpVectorList && ZARIMSetComboBoxIndexFromValue(m_pUpVectorList, up);
}

void CRenderSettingsView::LockUpVec(bool lock)
{
    // Only the list is disabled; a call to SetUpVector still changes the axis.
    if (m_pUpVectorList)
        m_pUpVectorList->setEnabled(!lock);
}

void CRenderSettingsView::SetBackgroundMode(uint32_t mode)
{
    // The stored mode and the mode shown are kept equal by setting them together. The switch to an
    // image tests the one shown, the other switches test the stored one, so writing just one of
    // them would make the slots disagree.
    m_rProject.m_nGlowvexBackgroundMode = mode;
    m_nBackgroundModeShown = static_cast<int>(mode);
}

void CRenderSettingsView::UpdateBackplateImagePath(const char* path)
{
    m_rProject.m_strGlowvexBackplate = path ? path : "";
    // A null or empty path means that there is no image, and the background falls back to the
    // solid colour.
    SetBackgroundMode(m_rProject.m_strGlowvexBackplate.empty() ? BM_SOLID_COLOUR : BM_IMAGE_FILE);
    if (m_pBackgroundList)
        ZARIMSetComboBoxIndexFromValue(m_pBackgroundList, m_nBackgroundModeShown);
    UpdateColourCorrectedBackgroundImage();
    m_rHost.GlowvexSettingsHaveChanged(false);
    SyncBackgroundControls();
}

void CRenderSettingsView::NotifySceneChange()
{
}

// ---- Slider rows ----

void CRenderSettingsView::slotDiffuseChanged(float value)
{
    // 75 on the slider is stored as 0.75. The false asks for no recalculation; the Fresnel and
    // roughness slots pass true.
    StoreSetting(m_rProject.m_fGlowvexLuminosity, value / 100.0f, false);
}

void CRenderSettingsView::slotReflectionChanged(float value)
{
    StoreSetting(m_rProject.m_fGlowvexReflectivity, value / 100.0f, false);
}

void CRenderSettingsView::slotFresnelZeroChanged(float value)
{
    StoreSetting(m_rProject.m_fGlowvexFresnel0Degrees, value, true);
}

void CRenderSettingsView::slotFresnelNinetyChanged(float value)
{
    StoreSetting(m_rProject.m_fGlowvexFresnel90Degrees, value, true);
}

void CRenderSettingsView::slotFresnelBRDFChanged(float value)
{
    StoreSetting(m_rProject.m_fGlowvexFresnelBrdf, value, true);
}

void CRenderSettingsView::slotFresnelIORChanged(float value)
{
    StoreSetting(m_rProject.m_fGlowvexFresnelIor, value, true);
}

void CRenderSettingsView::slotFloorVisibilityChanged(float value)
{
    // Stored as the slider gives it, from 0 to 100, without the division used for diffuse and
    // reflectivity.
    StoreSetting(m_rProject.m_fGlowvexFloorVisibility, value, false);
}

void CRenderSettingsView::slotRoughnessChanged(float value)
{
    // The divisor matches the factor 100 in the sync: 5 on the slider is stored as 0.05.
    StoreSetting(m_rProject.m_fGlowvexRoughness, value / 100.0f, true);
}

void CRenderSettingsView::slotDiffuseChangeComplete()
{
    // When a drag ends, the slot reads the final position from the slider and sends it through the
    // same path as a move. The project thus ends with the position shown, and nothing is sent
    // twice if the last move already stored it. The other completion slots work alike.
    slotDiffuseChanged(SliderValue(SR_Diffuse));
}

void CRenderSettingsView::slotReflectionChangeComplete()
{
    slotReflectionChanged(SliderValue(SR_Reflectivity));
}

void CRenderSettingsView::slotFresnelZeroChangeComplete()
{
    slotFresnelZeroChanged(SliderValue(SR_Degree0));
}

void CRenderSettingsView::slotFresnelNinetyChangeComplete()
{
    slotFresnelNinetyChanged(SliderValue(SR_Degree90));
}

void CRenderSettingsView::slotFresnelBRDFChangeComplete()
{
    slotFresnelBRDFChanged(SliderValue(SR_BrdfCurve));
}

void CRenderSettingsView::slotFresnelIORChangeComplete()
{
    slotFresnelIORChanged(SliderValue(SR_Ior));
}

void CRenderSettingsView::slotFloorVisibilityChangeComplete()
{
    slotFloorVisibilityChanged(SliderValue(SR_FloorShadow));
}

void CRenderSettingsView::slotRoughnessChangedComplete()
{
    slotRoughnessChanged(SliderValue(SR_Roughness));
}

// ---- Other rows ----

void CRenderSettingsView::slotShowFloorPlaneChanged(bool on)
{
    if (m_rProject.m_bGlowvexShowFloorPlane == on)
        return;
    m_rProject.m_bGlowvexShowFloorPlane = on;
    m_rHost.GlowvexSettingsHaveChanged(false);
    ShowSlider(SR_FloorShadow, on);
}

void CRenderSettingsView::slotSetFresnel(int index)
{
    int style = 0;
    // Leaves when the entry carries no value or the style is already set, so choosing the same
    // entry again costs no recalculation.
    if (!ZARIMGetComboBoxDataFromSlot(m_pFresnelList, index, style) ||
        style == m_rProject.m_nGlowvexFresnelStyle)
        return;
    m_rProject.m_nGlowvexFresnelStyle = style;
    m_rHost.GlowvexSettingsHaveChanged(true);
    // Reloading the controls from the project also shows the sliders that belong to the new style
    // and hides the others.
    SyncRenderSettingsToProjectSettings(false);
}

void CRenderSettingsView::slotMaxPassesChanged()
{
    const float value = m_pMaxSamples->GetValue();
    if (value == static_cast<float>(m_rProject.m_nGlowvexMaxPasses))
        return;
    m_rProject.m_nGlowvexMaxPasses = static_cast<uint32_t>(value);
    m_rHost.GlowvexSettingsHaveChanged(false);
}

void CRenderSettingsView::slotRayDepthChanged()
{
    // The fraction is dropped before the comparison, so 2.9 counts as 2 and changes nothing when
    // the depth is already 2.
    const int depth = static_cast<int>(m_pRayDepth->GetValue());
    if (depth == m_rProject.m_nGlowvexTraceDepth)
        return;
    m_rProject.m_nGlowvexTraceDepth = depth;
    m_rHost.GlowvexSettingsHaveChanged(true);
}

void CRenderSettingsView::slotSetRenderWidth()
{
    const int width = static_cast<int>(m_pImageWidth->GetValue());
    if (width == m_rProject.m_nRenderViewWidth)
        return;
    m_rProject.m_nRenderViewWidth = width;
    // The size goes to the render view and not through GlowvexSettingsHaveChanged. The call takes
    // the style and both sizes together, so the ones that did not change are supplied from the
    // project.
    m_rHost.UpdateRenderView(static_cast<eRenderViewStyle>(m_rProject.m_nRenderViewVisualStyle),
                             static_cast<unsigned>(width),
                             static_cast<unsigned>(m_rProject.m_nRenderViewHeight));
}

void CRenderSettingsView::slotSetRenderHeight()
{
    const int height = static_cast<int>(m_pImageHeight->GetValue());
    if (height == m_rProject.m_nRenderViewHeight)
        return;
    m_rProject.m_nRenderViewHeight = height;
    m_rHost.UpdateRenderView(static_cast<eRenderViewStyle>(m_rProject.m_nRenderViewVisualStyle),
                             static_cast<unsigned>(m_rProject.m_nRenderViewWidth),
                             static_cast<unsigned>(height));
}

void CRenderSettingsView::slotSetVisualStyle(int index)
{
    uint32_t style = RVS_SCALED_TO_FIT;
    // There is no test for an unchanged style here: choosing the current entry again sends the
    // style and size once more.
    if (!ZARIMGetComboBoxDataFromSlot(m_pRenderViewList, index, style))
        return;
    m_rProject.m_nRenderViewVisualStyle = style;
    m_rHost.UpdateRenderView(static_cast<eRenderViewStyle>(style),
                             static_cast<unsigned>(m_rProject.m_nRenderViewWidth),
                             static_cast<unsigned>(m_rProject.m_nRenderViewHeight));
    SyncRenderSettingsToProjectSettings(false);
}

void CRenderSettingsView::slotSetAnimationFPS()
{
    const float fps = m_pSceneFps->GetValue();
    if (fps == m_rProject.m_fRenderViewAnimationFps)
        return;
    // Stored before the host is asked to line up with the current frame, so the new rate is
    // already in the project by then. Unlike the image sizes, the rate keeps its fraction.
    m_rProject.m_fRenderViewAnimationFps = fps;
    m_rHost.SyncToCurrentAnimationFrame();
}

void CRenderSettingsView::slotSetUpVector(int nIndex)
{
    eUpVector up = eUpVector_Z;
    // SetUpVector does the storing and the reporting, so a choice in the list and a call from the
    // controller take the same path.
    if (ZARIMGetComboBoxDataFromSlot(m_pUpVectorList, nIndex, up))
        SetUpVector(up);
}

// ---- Scene file ----

void CRenderSettingsView::slotUpdate3DSceneFile(const QString& path)
{
    // The field shows the file once its load has started; a file that then gives no model
    // puts the field back with the project's model.
    if (path.isEmpty() || !m_rHost.LoadChosenModel(path.toUtf8().constData()))
        return;
    // Only the field is changed here; the project's model path is not written by this method, and
    // the next sync fills the field from that path again.
    m_pSceneFile->setText(path);
    m_rHost.GlowvexSettingsHaveChanged(true);
}

void CRenderSettingsView::slotBrowseFor3DModel()
{
    std::string filter;
    m_rHost.Get3DModelFilter(filter);
    // The dialog opens in the folder of the file shown, so /scenes/car.obj gives /scenes, written
    // with the platform's separators. With an empty field a null folder is passed instead.
    const QString current = m_pSceneFile->text();
    const std::string folder =
        current.isEmpty()
            ? std::string()
            : QDir::toNativeSeparators(QFileInfo(current).absolutePath()).toLocal8Bit().toStdString();
    std::string chosen;
    // A cancelled dialog or an empty choice leaves the scene and the field untouched.
    if (CFileHelper::GetFilenameForOpening(this, m_rSettings, "Select 3D Model", filter.c_str(),
                                           folder.empty() ? nullptr : folder.c_str(), chosen) &&
        !chosen.empty())
        slotUpdate3DSceneFile(QString::fromLocal8Bit(chosen.c_str()));
}

// ---- Background ----

void CRenderSettingsView::slotSetBackground(int index)
{
    int mode = 0;
    if (!ZARIMGetComboBoxDataFromSlot(m_pBackgroundList, index, mode))
        return;
    switch (mode) {
    case BM_IMAGE_FILE:
        slotChangedBackPlateModeToImage();
        break;
    case BM_SOLID_COLOUR:
        // The picker opens even if the solid colour is already the mode, so choosing the entry
        // again is a way to edit the colour. The host is told only when the mode really changes.
        m_rColourPicker.ShowColourPicker(this, this);
        if (m_rProject.m_nGlowvexBackgroundMode != BM_SOLID_COLOUR) {
            SetBackgroundMode(BM_SOLID_COLOUR);
            m_rHost.GlowvexSettingsHaveChanged(false);
        }
        break;
    case BM_ENVIRONMENT:
        slotChangedBackPlateModeToDido();
        break;
    default:
        break;
    }
    // Runs after every known mode, because the image slot may have returned without updating the
    // rows or may have set the list back after a cancelled dialog.
    SyncBackgroundControls();
}

void CRenderSettingsView::slotChangedBackPlateModeToImage()
{
    // A project that already has an image path switches back to it without a dialog. When the
    // image is already the mode shown, as it is when Browse is pressed, this test fails and the
    // dialog opens to choose another file.
    if (m_nBackgroundModeShown != BM_IMAGE_FILE && !m_rProject.m_strGlowvexBackplate.empty()) {
        m_rColourPicker.HideColourPicker();
        SetBackgroundMode(BM_IMAGE_FILE);
        m_rHost.GlowvexSettingsHaveChanged(false);
        return;
    }
    // The list may already say image while the project still holds the old mode. This call shows
    // the file rows for the entry picked while the dialog is open.
    SyncBackgroundControls();
    const QString current = FromProject(m_rProject.m_strGlowvexBackplate);
    const std::string folder =
        current.isEmpty()
            ? std::string()
            : QDir::toNativeSeparators(QFileInfo(current).absolutePath()).toLocal8Bit().toStdString();
    std::string chosen;
    if (CFileHelper::GetFilenameForOpening(this, m_rSettings, "Select Glowvex Backplate",
                                           "All Supported Files (*.*)",
                                           folder.empty() ? nullptr : folder.c_str(), chosen) &&
        !chosen.empty()) {
        // That slot does the whole change: path, mode, list, conversion, host and rows.
        slotUpdateBackgroundImage(QString::fromLocal8Bit(chosen.c_str()));
        return;
    }
    // Cancelled: the list returns to the mode shown, which applies again.
    ZARIMSetComboBoxIndexFromValue(m_pBackgroundList, m_nBackgroundModeShown);
    switch (m_nBackgroundModeShown) {
    case BM_ENVIRONMENT:
        slotChangedBackPlateModeToDido();
        // The slot above returns at once if the project is still in this mode, which is the usual
        // case after a cancel, so the settings are sent from here.
        m_rHost.GlowvexSettingsHaveChanged(false);
        break;
    case BM_SOLID_COLOUR:
        // This also opens the colour picker again, as the slot does so before it tests the mode.
        slotChangedBackPlateModeToColour();
        m_rHost.GlowvexSettingsHaveChanged(false);
        break;
    default:
        SyncBackgroundControls();
        break;
    }
}

void CRenderSettingsView::slotUpdateBackgroundImage(const QString& rstrFilename)
{
    if (rstrFilename.isEmpty())
        return;
    // The path is stored before the conversion below, which works from the project.
    m_rProject.m_strGlowvexBackplate = rstrFilename.toLocal8Bit().toStdString();
    m_rColourPicker.HideColourPicker();
    SetBackgroundMode(BM_IMAGE_FILE);
    // The list is set ahead of the final sync, which reads the mode from it; otherwise a file set
    // from another mode would leave the old rows visible.
    ZARIMSetComboBoxIndexFromValue(m_pBackgroundList, m_nBackgroundModeShown);
    UpdateColourCorrectedBackgroundImage();
    m_rHost.GlowvexSettingsHaveChanged(false);
    SyncBackgroundControls();
}

void CRenderSettingsView::slotColourSpaceChanged(const char* name)
{
    // A null name is stored as an empty string, since a std::string cannot be assigned from a null
    // pointer.
    m_rProject.m_strGlowvexBackplateColourSpace = name ? name : "";
    UpdateColourCorrectedBackgroundImage();
    m_rHost.GlowvexSettingsHaveChanged(false);
    SyncBackgroundControls();
}

void CRenderSettingsView::slotChangedBackPlateModeToDido()
{
    // If the environment is already the mode, nothing is sent and an open picker stays open.
    if (m_rProject.m_nGlowvexBackgroundMode == BM_ENVIRONMENT)
        return;
    m_rColourPicker.HideColourPicker();
    SetBackgroundMode(BM_ENVIRONMENT);
    m_rHost.GlowvexSettingsHaveChanged(false);
}

void CRenderSettingsView::slotChangedBackPlateModeToColour()
{
    // Placed before the test so that the picker opens even when the colour is already the mode.
    m_rColourPicker.ShowColourPicker(this, this);
    if (m_rProject.m_nGlowvexBackgroundMode == BM_SOLID_COLOUR)
        return;
    SetBackgroundMode(BM_SOLID_COLOUR);
    m_rHost.GlowvexSettingsHaveChanged(false);
}

void CRenderSettingsView::slotCloseButtonPressed()
{
    // Edits were written to the project as they were made, so closing has nothing to apply and
    // only puts the picker away.
    m_rColourPicker.HideColourPicker();
}
