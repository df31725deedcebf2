#pragma once

#include "scene/shading/CGradient.h"

#include <QWidget>

#include <memory>

class CButtonsGraph;
class CColourGradientCtrl;
class CLightCore;
class CSkyLightData;
class CSkyNodeSliders;
class CSliderSet;
class CSuperLightNodeGuiHandler;
class CZarimNamedGuiItem;
class QCheckBox;
struct CSlider;

// The physical sky content panel: Elevation, Turbidity and Albedo, the sun disc's size,
// visibility and falloff ramp, the energy boost, the sky's visibility and its alpha ramp towards
// the horizon. Rows report to the node GUI handler's slider handler; boxes, ramps and graph
// buttons signal the light properties panel given to Startup.
class CSLSkyProps : public QWidget
{
    Q_OBJECT

public:
    CSLSkyProps(QWidget* parent, CLightCore& core, CSuperLightNodeGuiHandler& handler);
    ~CSLSkyProps() override;

    CSLSkyProps(const CSLSkyProps&) = delete;
    CSLSkyProps& operator=(const CSLSkyProps&) = delete;

    // False on the first control that cannot be built or started or the first connection that
    // does not take.
    bool Startup(QWidget* propertiesPanel);
    // Shows the record (elevation in degrees) without raising any signal; a null record or one
    // without a sky model does nothing.
    void UpdateProperties(CSkyLightData* data);

    // Disc Size and Energy Boost; 0 before Startup.
    float GetSolarRadiusMultiplier() const;
    float GetSolarEnergyMultiplier() const;
    void SetSolarRadiusMultiplier(float value);
    void SetSolarEnergyMultiplier(float value);
    // The two boxes, set without a click signal; false before Startup.
    bool IsSolarDiskVisibilitySelected() const;
    bool IsAtmosphereVisibilitySelected() const;
    void SetSolarDiskVisibilitySelected(bool selected);
    void SetAtmosphereVisibilitySelected(bool selected);

    // The disc falloff ramp or its graph button.
    bool IsSunGradient(const QObject* sender) const;
    // The sky alpha ramp or its graph button.
    bool IsHorizonGradient(const QObject* sender) const;
    bool OriginatedHere(const QObject* sender) const;
    void SetActive(bool active);

    // Null before Startup.
    CSkyNodeSliders* GetSkySliders() const { return m_pSkySliders; }
    CSliderSet* GetDiscSizeSet() const { return m_pDiscSizeSet; }
    CSliderSet* GetEnergyBoostSet() const { return m_pEnergyBoostSet; }
    QCheckBox* GetDiscVisibilityBox() const { return m_pDiscBox; }
    QCheckBox* GetSkyVisibilityBox() const { return m_pSkyBox; }
    CColourGradientCtrl* GetSunGradientCtrl() const { return m_pDiscRamp; }
    CColourGradientCtrl* GetHorizonGradientCtrl() const { return m_pSkyRamp; }
    CButtonsGraph* GetSunGraphButton() const { return m_pDiscGraphButton; }
    CButtonsGraph* GetHorizonGraphButton() const { return m_pSkyGraphButton; }

signals:
    void itemSolarDiskVisibilitySelected();
    void itemAtmosphereVisibilitySelected();

public slots:
    void slotSolarDiskVisibilityChanged(bool bChecked);
    void slotAtmosphereVisibilityChanged(bool bChecked);

private:
    bool BuildControls();
    bool Connect(QWidget* propertiesPanel);
    void BuildLayout();
    // Loads a ramp and refreshes the falloff editor when its graph button opened it.
    void RefreshRamp(CColourGradientCtrl& ramp, const CGradient& gradient, CButtonsGraph& button);

    CLightCore& m_rCore;
    CSuperLightNodeGuiHandler& m_rHandler;
    CGradient m_Gradient;
    CSkyNodeSliders* m_pSkySliders = nullptr;
    QCheckBox* m_pDiscBox = nullptr;
    QCheckBox* m_pSkyBox = nullptr;
    CColourGradientCtrl* m_pDiscRamp = nullptr;
    CColourGradientCtrl* m_pSkyRamp = nullptr;
    CButtonsGraph* m_pDiscGraphButton = nullptr;
    CButtonsGraph* m_pSkyGraphButton = nullptr;
    std::unique_ptr<CSlider[]> m_pSliders;
    CSliderSet* m_pDiscSizeSet = nullptr;
    CSliderSet* m_pEnergyBoostSet = nullptr;
    std::unique_ptr<CZarimNamedGuiItem> m_pDiscRow;
    std::unique_ptr<CZarimNamedGuiItem> m_pSkyRow;
};
