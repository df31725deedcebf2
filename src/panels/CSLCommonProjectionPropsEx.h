#pragma once

#include "scene/lightnode/LightNodeTypes.h"

#include <Imath/ImathVec.h>

#include <QWidget>

#include <memory>

class CDragButton;
class CSliderSet;
class CVector3EntryCtrl;
class CZarimComboBox;
class CZarimLineSpacer;
class CZarimNamedGuiItem;
class CZarimPushButton;
class CZarimWidgetGroup;
class INodeGeometryChange;
class ISliderSetHandler;
class QCheckBox;
struct CSlider;

// The placement settings shared by the projections: the reflection-size option and light-paint
// position of area lights, the rotation handle and the advanced local rotations. The handle
// rows report to the slider-set handler; rotation drags, "Flip" and "Reset" go to the geometry
// interface; the other controls are connected to the properties panel's slots
// slotLightPaintPosChanged(const Imath::V3f&), slotMaintainReflectionSizeChanged(bool),
// slotRotationSpaceChanged(int) and slotEnableAdvancedRotations(bool).
class CSLCommonProjectionPropsEx : public QWidget
{
    Q_OBJECT

public:
    CSLCommonProjectionPropsEx(ISliderSetHandler& handler, INodeGeometryChange& geometry,
                               QWidget* propertiesPanel);
    ~CSLCommonProjectionPropsEx() override;

    CSLCommonProjectionPropsEx(const CSLCommonProjectionPropsEx&) = delete;
    CSLCommonProjectionPropsEx& operator=(const CSLCommonProjectionPropsEx&) = delete;

    // Builds the panel and leaves it hidden with the handle rows inactive; false when a control
    // cannot be made or connected.
    virtual bool Startup();

    // (Handle U, Handle V); (0, 0) before Startup.
    Imath::V2f GetCenterOffset() const;
    bool GetMaintainReflectionSize() const;

    // Show node values; nothing is emitted and nothing reported.
    void SetCenterOffset(const Imath::V2f& offset);
    void SetLightPaintPosition(const Imath::V3f& position);
    void SetMaintainReflectionSize(bool maintain);
    void SetCheckAdvancedRotations(bool advanced);
    void SetRotationSpace(eRotationSpace space);

    // Both enable or disable the handle rows.
    void SetActive(bool active);
    void ShowOffsets(bool show);
    // The "Options" and "LightPaint Pos" rows with the separator between them.
    void ShowAreaLightSettings(bool show);
    // The "Rotations" row.
    void EnableAdvancedRotationStates(bool enable);
    // The "Rotation Mode" row.
    void SetRotationSpaceState(bool enable);
    // Any flag enables the rotation mode, the adjustments and their buttons; each drag button
    // then follows its own flag.
    void SetAdvancedRotationStates(bool x, bool y, bool z);

    // Null before Startup.
    CSliderSet* GetHandleSet() const { return m_pHandleSet; }

public slots:
    // One step of a rotation drag button: one degree about the button's local axis.
    void slotRotationStep(int nSteps);
    void slotResetRotations();
    // Half a turn about the local y axis, as one complete change.
    void slotFlipRotations();
    void slotChangesComplete();

private:
    bool CreateControls();
    bool ConnectControls();
    void CreateLayout();

    ISliderSetHandler& m_handler;
    INodeGeometryChange& m_geometry;
    QWidget* m_pPropertiesPanel;
    std::unique_ptr<CSlider[]> m_pHandleRows;
    CSliderSet* m_pHandleSet = nullptr;
    CSlider* m_pHandleU = nullptr;
    CSlider* m_pHandleV = nullptr;
    CVector3EntryCtrl* m_pLightPaintPos = nullptr;
    QCheckBox* m_pMaintainReflectionSize = nullptr;
    CZarimComboBox* m_pRotationSpace = nullptr;
    QCheckBox* m_pAdvancedRotations = nullptr;
    CZarimWidgetGroup* m_pAdjustments = nullptr;
    CDragButton* m_pRotateX = nullptr;
    CDragButton* m_pRotateY = nullptr;
    CDragButton* m_pRotateZ = nullptr;
    CZarimPushButton* m_pReset = nullptr;
    CZarimPushButton* m_pFlip = nullptr;
    std::unique_ptr<CZarimNamedGuiItem> m_pOptionsRow;
    std::unique_ptr<CZarimNamedGuiItem> m_pLightPaintRow;
    std::unique_ptr<CZarimNamedGuiItem> m_pRotationsRow;
    std::unique_ptr<CZarimNamedGuiItem> m_pRotationModeRow;
    std::unique_ptr<CZarimNamedGuiItem> m_pAdjustmentsRow;
    CZarimLineSpacer* m_pLightPaintSeparator = nullptr;
};
