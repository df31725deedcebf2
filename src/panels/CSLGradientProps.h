#pragma once

#include "scene/shading/CGradient.h"

#include <QWidget>

#include <memory>

class CButtonsGraph;
class CColourGradientCtrl;
class CGradientLightData;
class CGradientNodeSliders;
class CLightCore;
class CSuperLightNodeGuiHandler;
class CZarimComboBox;
class CZarimNamedGuiItem;
class CZarimWidgetGroup;

// The content panel of a gradient light: type, colour, value and alpha ramps with their
// interpolation, and the brightness and placement rows. Which ramps it shows is fixed at
// construction by eGradGUI. Every edit goes to the light properties panel given to Startup or,
// for the rows, to the node GUI handler.
class CSLGradientProps : public QWidget
{
    Q_OBJECT

public:
    enum eGradGUI : int
    {
        GG_COLOUR = 0, // hue override: the colour ramp and the interpolation row
        GG_VALUE = 1,  // saturation and value overrides: the value ramp
        GG_ALPHA = 2,  // alpha override: the alpha ramp
        GG_ALL = 3,    // master: all three ramps
    };

    // The core is not kept: the panel reaches the node through the handler and its owner.
    CSLGradientProps(QWidget* parent, CLightCore& core, CSuperLightNodeGuiHandler& handler,
                     eGradGUI gui);
    ~CSLGradientProps() override;

    CSLGradientProps(const CSLGradientProps&) = delete;
    CSLGradientProps& operator=(const CSLGradientProps&) = delete;

    // Builds the panel and connects it to the properties panel's slots; false for an eGradGUI
    // outside 0 to 3, a control that cannot be made or started, or a connection that fails.
    bool Startup(QWidget* propertiesPanel);
    // Shows the record; program-set, so nothing is announced. A null record does nothing.
    void UpdateProperties(CGradientLightData* record);
    void HidePropertiesBaseOnViewOptions(const CGradientLightData& record);
    // Whether the ramp editor is one of this panel's.
    bool OriginatedHere(const CColourGradientCtrl& control) const;
    // Whether the sender is one of this panel's controls.
    bool OriginatedHere(const QObject* sender) const;
    bool IsLuminosityGradient(const QObject* sender) const;
    bool IsAlphaGradient(const QObject* sender) const;
    void SetActive(bool active);

    eGradGUI GetGradGUI() const { return m_eGradGUI; }
    CGradientNodeSliders* GetNodeSliders() const { return m_pNodeSliders; }
    // Null when the mode has no such ramp.
    CColourGradientCtrl* GetColourGradientCtrl() const { return m_pColourRamp; }
    CColourGradientCtrl* GetLuminosityGradientCtrl() const { return m_pValueRamp; }
    CColourGradientCtrl* GetAlphaGradientCtrl() const { return m_pAlphaRamp; }
    CButtonsGraph* GetLuminosityGraphButton() const { return m_pValueGraph; }
    CButtonsGraph* GetAlphaGraphButton() const { return m_pAlphaGraph; }
    CZarimComboBox* GetTypeCombo() const { return m_pTypeCombo; }
    CZarimComboBox* GetInterpolationSpaceCombo() const { return m_pInterpolationSpace; }
    CZarimComboBox* GetInterpolationTypeCombo() const { return m_pInterpolationType; }

private:
    bool BuildRamps(QWidget* propertiesPanel);
    bool BuildInterpolationRow(QWidget* propertiesPanel);
    CColourGradientCtrl* MakeRamp(bool colourStyle);
    CButtonsGraph* MakeGraphButton(QWidget* propertiesPanel);
    void RefreshFalloffEditor(const QObject* button);

    CSuperLightNodeGuiHandler& m_rHandler;
    eGradGUI m_eGradGUI;
    CGradient m_Gradient;
    CGradientNodeSliders* m_pNodeSliders = nullptr;
    CZarimComboBox* m_pTypeCombo = nullptr;
    CColourGradientCtrl* m_pColourRamp = nullptr;
    CColourGradientCtrl* m_pValueRamp = nullptr;
    CColourGradientCtrl* m_pAlphaRamp = nullptr;
    CButtonsGraph* m_pValueGraph = nullptr;
    CButtonsGraph* m_pAlphaGraph = nullptr;
    CZarimComboBox* m_pInterpolationSpace = nullptr;
    CZarimComboBox* m_pInterpolationType = nullptr;
    CZarimWidgetGroup* m_pInterpolationGroup = nullptr;
    std::unique_ptr<CZarimNamedGuiItem> m_pTypeRow;
    std::unique_ptr<CZarimNamedGuiItem> m_pInterpolationRow;
};
