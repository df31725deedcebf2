// The light properties panel: the transform sections and the placement edits.
#include "panels/CSuperLightProperties.h"

#include "interfaces/IUndoContainer.h"
#include "kit/CCollapsibleDivider.h"
#include "kit/CZarimComboBox.h"
#include "kit/CZarimGridLayout.h"
#include "panels/CSLCommonProjectionPropsEx.h"
#include "panels/CSLPatchProjectionProps.h"
#include "panels/CSLPolarProjectionProps.h"
#include "panels/CSLWorldProjectionProps.h"
#include "panels/CSuperLightNodeGuiHandler.h"
#include "scene/lightnode/CLNSuperLight.h"

namespace
{
// Lets a panel take the full width while its height stays at its size hint.
void Prepare(QWidget& panel)
{
    panel.setSizePolicy(
        QSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed, QSizePolicy::DefaultType));
}
} // namespace

// Builds the four panels, places them in two grids and wraps each grid in a collapsible section.
// The members are assigned before success is known, so they are already set when this returns
// false.
bool CSuperLightProperties::CreateTransformSections()
{
    ISliderSetHandler& sliders = m_rHandler.AccessSliderHandler();
    m_pExtendedPanel = new CSLCommonProjectionPropsEx(sliders, m_rGeometryChange, this);
    m_pWorldPanel = new CSLWorldProjectionProps(sliders, this);
    m_pPatchPanel = new CSLPatchProjectionProps(sliders);
    m_pPolarPanel = new CSLPolarProjectionProps(sliders, this);
    // The chain stops at the first panel that fails to start. The result is only kept here, so the
    // grids and the section objects are still created, and it is checked further down.
    const bool started = m_pExtendedPanel->Startup() && m_pWorldPanel->Startup() &&
                         m_pPatchPanel->Startup() && m_pPolarPanel->Startup();
    auto* coreGrid = new CZarimGridLayout(nullptr);
    // The three panels share one column because ShowTransforms shows only one of them for a given
    // projection.
    coreGrid->addWidget(m_pWorldPanel, 1, 1);
    coreGrid->addWidget(m_pPatchPanel, 2, 1);
    coreGrid->addWidget(m_pPolarPanel, 3, 1);
    auto* extendedGrid = new CZarimGridLayout(nullptr);
    extendedGrid->addWidget(m_pExtendedPanel, 0, 0);
    m_pCoreSection = new CCollapsibleDivider(this, true);
    m_pExtendedSection = new CCollapsibleDivider(this, true);
    if (!m_pCoreSection->Startup("Transform (Core)", coreGrid) ||
        !m_pExtendedSection->Startup("Transform (Extended)", extendedGrid) || !started)
        return false;
    m_pExtendedPanel->SetActive(true);
    m_pWorldPanel->SetActive(true);
    m_pPatchPanel->SetActive(true);
    m_pPolarPanel->SetActive(true);
    for (QWidget* panel : std::initializer_list<QWidget*>{m_pExtendedPanel, m_pWorldPanel,
                                                          m_pPatchPanel, m_pPolarPanel})
        Prepare(*panel);
    return true;
}

void CSuperLightProperties::HideTransforms()
{
    for (QWidget* panel : std::initializer_list<QWidget*>{m_pExtendedPanel, m_pWorldPanel,
                                                          m_pPatchPanel, m_pPolarPanel})
        ShowWidget(panel, false);
}

// Chooses the rows that suit the master projection: the world panel for 3D, the patch panel for
// planar, the polar panel for spherical. It handles visibility and enabled states only;
// UpdateTransforms fills in the values. An unknown projection changes nothing.
void CSuperLightProperties::ShowTransforms(const CLNSuperLight& node)
{
    const bool areaLight = node.m_RenderableNodeData.m_bRenderToCard;
    const bool advanced = node.GetUseAdvancedRotations();
    switch (node.m_eMasterProjection) {
    case ePT_3D:
        ShowWidget(m_pExtendedPanel, true);
        ShowWidget(m_pWorldPanel, true);
        ShowWidget(m_pPatchPanel, false);
        ShowWidget(m_pPolarPanel, false);
        // Only the 3D case follows the node's area light flag; the other two projections switch
        // those settings off.
        m_pExtendedPanel->ShowAreaLightSettings(areaLight);
        m_pExtendedPanel->ShowOffsets(true);
        m_pExtendedPanel->EnableAdvancedRotationStates(true);
        m_pExtendedPanel->SetRotationSpaceState(advanced);
        m_pExtendedPanel->SetAdvancedRotationStates(advanced, advanced, advanced);
        m_pWorldPanel->ShowAreaLightSettings(areaLight);
        // Basic and advanced rotations exclude each other: with advanced on, the three advanced
        // states are on and the basic rows are disabled.
        m_pWorldPanel->EnableBasicRotations(!advanced);
        break;
    case ePT_Planar:
        ShowWidget(m_pExtendedPanel, true);
        ShowWidget(m_pPatchPanel, true);
        ShowWidget(m_pWorldPanel, false);
        ShowWidget(m_pPolarPanel, false);
        m_pExtendedPanel->ShowAreaLightSettings(false);
        m_pExtendedPanel->ShowOffsets(true);
        m_pExtendedPanel->EnableAdvancedRotationStates(false);
        m_pExtendedPanel->SetRotationSpaceState(false);
        // Advanced rotations are shown as off whatever the node says, in line with PullGeometry,
        // which stores false for this projection and for the spherical one.
        m_pExtendedPanel->SetAdvancedRotationStates(false, false, false);
        break;
    case ePT_Spherical:
        ShowWidget(m_pWorldPanel, false);
        ShowWidget(m_pPatchPanel, false);
        ShowWidget(m_pPolarPanel, true);
        m_pExtendedPanel->ShowAreaLightSettings(false);
        m_pExtendedPanel->ShowOffsets(false);
        m_pExtendedPanel->EnableAdvancedRotationStates(false);
        m_pExtendedPanel->SetRotationSpaceState(false);
        m_pExtendedPanel->SetAdvancedRotationStates(false, false, false);
        m_pPolarPanel->EnableBasicRotations(true);
        break;
    default:
        break;
    }
}

// Copies the node's values into the rows, then reads the rows back into m_afShown. Pulled compares
// against exactly what a row reports, so the read-back matters: if the node holds 0.123456 and its
// row reports 0.12, then 0.12 is remembered, and an untouched row later leaves 0.123456 in the
// node.
void CSuperLightProperties::UpdateTransforms(const CLNSuperLight& node)
{
    m_pExtendedPanel->SetRotationSpace(node.GetRotationSpace());
    m_pExtendedPanel->SetCenterOffset(node.GetCenterOffset());
    m_pExtendedPanel->SetLightPaintPosition(node.GetLightPaintPos());
    m_pExtendedPanel->SetMaintainReflectionSize(node.GetMaintainReflectionSize());
    m_pExtendedPanel->SetCheckAdvancedRotations(node.GetUseAdvancedRotations());
    // Read for every projection, because PullGeometry also compares the offset before it looks at
    // the projection.
    const Imath::V2f offset = m_pExtendedPanel->GetCenterOffset();
    m_afShown[SHOWN_OFFSET_U] = offset.x;
    m_afShown[SHOWN_OFFSET_V] = offset.y;
    switch (node.m_eMasterProjection) {
    case ePT_3D:
        m_pWorldPanel->SetLocation(node.GetLongitude(), node.GetLatitude());
        m_pWorldPanel->SetSize(node.GetScaleX(), node.GetScaleY());
        m_pWorldPanel->SetOrientation(node.GetEulerZRotation());
        m_pWorldPanel->SetDolly(node.GetDolly());
        m_pWorldPanel->SetDAScaler(node.GetDAScaler());
        // Has to follow the setters above, or the previous node's values would be remembered and
        // the rows would look edited by the user.
        RememberShown(*m_pWorldPanel);
        m_afShown[SHOWN_ROTATION] = m_pWorldPanel->GetRotation();
        m_afShown[SHOWN_DOLLY] = m_pWorldPanel->GetDolly();
        m_afShown[SHOWN_DA_SCALER] = m_pWorldPanel->GetDAScaler();
        break;
    case ePT_Planar:
        m_pPatchPanel->SetLocation(node.GetLongitude(), node.GetLatitude());
        m_pPatchPanel->SetSize(node.GetScaleX(), node.GetScaleY());
        RememberShown(*m_pPatchPanel);
        break;
    case ePT_Spherical:
        m_pPolarPanel->SetLocation(node.GetLongitude(), node.GetLatitude());
        m_pPolarPanel->SetSize(node.GetScaleX(), node.GetScaleY());
        m_pPolarPanel->SetOrientation(node.GetEulerZRotation());
        RememberShown(*m_pPolarPanel);
        m_afShown[SHOWN_ROTATION] = m_pPolarPanel->GetRotation();
        break;
    default:
        break;
    }
}

// A template, so the world, patch and polar panels can share it through their equally named
// getters. The slots are shared too, which works because one projection is in use at a time.
template <typename Panel> void CSuperLightProperties::RememberShown(const Panel& panel)
{
    m_afShown[SHOWN_LONGITUDE] = panel.GetLongtitude();
    m_afShown[SHOWN_LATITUDE] = panel.GetLatitude();
    m_afShown[SHOWN_WIDTH] = panel.GetWidth();
    m_afShown[SHOWN_HEIGHT] = panel.GetHeight();
}

// For a row the user has not touched, Pulled returns the node's own value, so the update writes
// back what was there. Each call uses a different slot, so the order in which the arguments are
// evaluated does not matter.
template <typename Panel>
void CSuperLightProperties::PullPlacement(const Panel& panel, CLNSuperLight& node)
{
    node.UpdatePosition(Pulled(panel.GetLongtitude(), SHOWN_LONGITUDE, node.GetLongitude()),
                        Pulled(panel.GetLatitude(), SHOWN_LATITUDE, node.GetLatitude()));
    node.UpdateDimensions(Pulled(panel.GetWidth(), SHOWN_WIDTH, node.GetScaleX()),
                          Pulled(panel.GetHeight(), SHOWN_HEIGHT, node.GetScaleY()));
}

// The reverse of UpdateTransforms: takes edited rows into the node for the current master
// projection. A slot used here must have been filled there for the same projection, or the
// comparison runs against a stale value.
void CSuperLightProperties::PullGeometry(CLNSuperLight& node)
{
    const Imath::V2f offset = m_pExtendedPanel->GetCenterOffset();
    const Imath::V2f centre(Pulled(offset.x, SHOWN_OFFSET_U, node.GetCenterOffset().x),
                            Pulled(offset.y, SHOWN_OFFSET_V, node.GetCenterOffset().y));
    switch (node.m_eMasterProjection) {
    case ePT_3D:
        PullPlacement(*m_pWorldPanel, node);
        node.UpdateRotation(
            Pulled(m_pWorldPanel->GetRotation(), SHOWN_ROTATION, node.GetEulerZRotation()));
        node.UpdateCenterOffset(centre);
        node.UpdateDolly(Pulled(m_pWorldPanel->GetDolly(), SHOWN_DOLLY, node.GetDolly()));
        node.UpdateDAScaler(
            Pulled(m_pWorldPanel->GetDAScaler(), SHOWN_DA_SCALER, node.GetDAScaler()));
        // A plain state with no slot in m_afShown, so it is copied on each pull without
        // comparison. The advanced rotation flag is left alone in this case and changes through
        // slotEnableAdvancedRotations.
        node.UpdateMaintainReflectionSize(m_pExtendedPanel->GetMaintainReflectionSize());
        break;
    case ePT_Planar:
        PullPlacement(*m_pPatchPanel, node);
        node.UpdateCenterOffset(centre);
        // Planar lights have no advanced rotations, so a flag left over from 3D is cleared.
        node.UpdateUseAdvancedRotations(false);
        break;
    case ePT_Spherical:
        PullPlacement(*m_pPolarPanel, node);
        node.UpdateUseAdvancedRotations(false);
        node.UpdateRotation(
            Pulled(m_pPolarPanel->GetRotation(), SHOWN_ROTATION, node.GetEulerZRotation()));
        break;
    default:
        break;
    }
}

void CSuperLightProperties::slotLightPaintPosChanged(const Imath::V3f& vecLightPaintPos)
{
    if (GetCurrentSuperLightNode() == nullptr)
        return;
    Edit([&](CLNSuperLight& node) {
        // The update takes both positions, so the node's current camera position is passed back to
        // keep it unchanged.
        node.UpdateLightPaintPos(vecLightPaintPos, node.GetLightPaintCameraPos());
    });
    // Sent after the edit, so whoever reacts to it reads the new position from the node.
    m_rHandler.PropertyChanged(PCO_EDIT_BOX, false);
}

void CSuperLightProperties::slotMaintainReflectionSizeChanged(bool bState)
{
    if (GetCurrentSuperLightNode() == nullptr)
        return;
    Edit([&](CLNSuperLight& node) { node.UpdateMaintainReflectionSize(bState); });
    m_rHandler.PropertyChanged(PCO_EDIT_BOX, false);
}

void CSuperLightProperties::slotRotationSpaceChanged(int nIndex)
{
    int value = 0;
    // The combo index is not the stored value: ComboValue translates it, and when that fails the
    // node stays as it is.
    if (!ComboValue("slotRotationSpaceChanged", nIndex, value))
        return;
    Edit([&](CLNSuperLight& node) {
        node.UpdateRotationSpace(static_cast<eRotationSpace>(value));
    });
}

void CSuperLightProperties::slotEnableAdvancedRotations(bool bState)
{
    // ShowTransforms reads this flag to choose between basic and advanced rotation rows in 3D.
    Edit([&](CLNSuperLight& node) { node.UpdateUseAdvancedRotations(bState); });
}
