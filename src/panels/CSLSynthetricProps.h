#pragma once

#include "scene/shading/CGradient.h"

#include <QWidget>

#include <memory>

class CBulbSynthesisOptionStrip;
class CBulbSynthesisSliders;
class CButtonsGraph;
class CColourGradientCtrl;
class CLightCore;
class CStaticColourSwatch;
class CSuperLightNodeGuiHandler;
class CSynthLightData;
class CZarimComboBox;
class CZarimNamedGuiItem;

// The bulb content panel: brightness, bulb width and position, opacity, the Half and Outside
// options, the colour as a flat gel colour or a colour ramp with its interpolation, and the
// opacity falloff ramp with its graph button. The rows report to the node GUI handler's slider
// handler, the swatch to its colour source; every other control signals the light properties
// panel given to Startup, which finds this panel through OriginatedHere.
class CSLSynthetricProps : public QWidget
{
    Q_OBJECT

public:
    CSLSynthetricProps(QWidget* parent, CLightCore& core, CSuperLightNodeGuiHandler& handler);
    ~CSLSynthetricProps() override;

    CSLSynthetricProps(const CSLSynthetricProps&) = delete;
    CSLSynthetricProps& operator=(const CSLSynthetricProps&) = delete;

    // Builds the panel and connects it to the properties panel's slots; false on the first
    // control that cannot be built or started or the first connection that does not take.
    bool Startup(QWidget* propertiesPanel);
    // Shows the record without raising any signal; a null record does nothing.
    void UpdateProperties(CSynthLightData* data);
    void HidePropertiesBaseOnViewOptions(const CSynthLightData& data);
    // Whether the sender is one of this panel's controls (or a part of one of its ramps).
    bool OriginatedHere(const QObject* sender) const;
    void SetActive(bool active);

    // Null before Startup.
    CBulbSynthesisSliders* GetBulbSliders() const { return m_pSliders; }
    CBulbSynthesisOptionStrip* GetOptionStrip() const { return m_pOptionStrip; }
    CZarimComboBox* GetColourModeCombo() const { return m_pColourModeCombo; }
    CZarimComboBox* GetInterpolationSpaceCombo() const { return m_pInterpolationSpaceCombo; }
    CZarimComboBox* GetInterpolationTypeCombo() const { return m_pInterpolationTypeCombo; }
    // The colour ramp (the record's second gradient) and the opacity falloff ramp (its first).
    CColourGradientCtrl* GetColourGradientCtrl() const { return m_pColourRamp; }
    CColourGradientCtrl* GetFalloffGradientCtrl() const { return m_pOpacityRamp; }
    CButtonsGraph* GetGraphButton() const { return m_pGraphButton; }
    CStaticColourSwatch* GetColourSwatch() const { return m_pSwatch; }
    // The flat container holds the "Color" row, the ramp container the colour ramp and
    // "Interpolation" row.
    QWidget* GetFlatContainer() const { return m_pFlatContainer; }
    QWidget* GetRampContainer() const { return m_pRampContainer; }
    // The labelled rows, for showing and hiding.
    CZarimNamedGuiItem* GetOptionsRow() const { return m_pOptionsRow.get(); }
    CZarimNamedGuiItem* GetColourModeRow() const { return m_pColourModeRow.get(); }

private:
    bool BuildControls();
    bool BuildRamps();
    void BuildLayout();
    bool Connect(QWidget* propertiesPanel);

    CLightCore& m_rCore;
    CSuperLightNodeGuiHandler& m_rHandler;
    CGradient m_Gradient;
    CBulbSynthesisSliders* m_pSliders = nullptr;
    CBulbSynthesisOptionStrip* m_pOptionStrip = nullptr;
    CZarimComboBox* m_pColourModeCombo = nullptr;
    CColourGradientCtrl* m_pOpacityRamp = nullptr;
    CColourGradientCtrl* m_pColourRamp = nullptr;
    CButtonsGraph* m_pGraphButton = nullptr;
    CZarimComboBox* m_pInterpolationSpaceCombo = nullptr;
    CZarimComboBox* m_pInterpolationTypeCombo = nullptr;
    QWidget* m_pInterpolationGroup = nullptr;
    CStaticColourSwatch* m_pSwatch = nullptr;
    QWidget* m_pFlatContainer = nullptr;
    QWidget* m_pRampContainer = nullptr;
    std::unique_ptr<CZarimNamedGuiItem> m_pOptionsRow;
    std::unique_ptr<CZarimNamedGuiItem> m_pColourModeRow;
    std::unique_ptr<CZarimNamedGuiItem> m_pInterpolationRow;
    std::unique_ptr<CZarimNamedGuiItem> m_pColourRow;
};
