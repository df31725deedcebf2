#pragma once

#include "scene/shading/CGradient.h"

#include <QWidget>

#include <memory>
#include <string>

class CColorIoControl;
class CColourGradientCtrl;
class CGradientDescSliders;
class CImageLightData;
class CLightCore;
class CPhotoNodeOptionStrip;
class CPhotoNodeSliders;
class CSingleSlider;
class CStaticColourSwatch;
class CSuperLightNodeGuiHandler;
class CZarimComboBox;
class CZarimNamedGuiItem;
class CZarimPushButton;
class CZarimTexturePath;
class CZarimWidgetGroup;
class IGlobalDataController;
class QPushButton;

// The content panel of an image light: the source file and its colour profile, brightness and
// saturation, the four options, and the colouring: a flat tint, a colour ramp laid over the
// light, or the image's own colours. Every edit goes to the light properties panel given to
// Startup or, for the rows, to the node GUI handler.
class CSLImageProps : public QWidget
{
    Q_OBJECT

public:
    // The core is not kept: the panel reaches the node through the handler and its owner.
    CSLImageProps(QWidget* parent, CLightCore& core, CSuperLightNodeGuiHandler& handler,
                  IGlobalDataController& globalDataController);
    ~CSLImageProps() override;

    CSLImageProps(const CSLImageProps&) = delete;
    CSLImageProps& operator=(const CSLImageProps&) = delete;

    // Builds the panel and connects it to the properties panel's slots; false for a control that
    // cannot be made or started, or a connection that fails.
    bool Startup(QWidget* propertiesPanel);
    // Shows the record; program-set, so nothing is announced. A null record does nothing.
    void UpdateProperties(CImageLightData* record);
    void HidePropertiesBaseOnViewOptions(const CImageLightData& record);
    // Whether the sender is one of this panel's controls.
    bool OriginatedHere(const QObject* sender) const;
    void SetActive(bool active);

    // The image a new source should use: asks for a file when none is given (a dropped file),
    // then offers a large untiled image for conversion, which may replace the path. False when
    // the user cancelled or the conversion failed. Paths are UTF-8.
    static bool ChooseImageSource(QWidget* parent, const QString* file, std::string& path);

    CPhotoNodeSliders* GetPhotoSliders() const { return m_pPhotoSliders; }
    CSingleSlider* GetSaturationSlider() const { return m_pSaturation; }
    CGradientDescSliders* GetGradientDescSliders() const { return m_pDescSliders; }
    CPhotoNodeOptionStrip* GetOptionStrip() const { return m_pOptionStrip; }
    CColourGradientCtrl* GetColourGradientCtrl() const { return m_pColourRamp; }
    CStaticColourSwatch* GetTintSwatch() const { return m_pSwatch; }
    CZarimTexturePath* GetPathField() const { return m_pPath; }
    QPushButton* GetBrowseButton() const { return m_pBrowse; }
    CZarimPushButton* GetRestoreButton() const { return m_pRestore; }
    CColorIoControl* GetColourProfile() const { return m_pColourProfile; }
    CZarimComboBox* GetColourModeCombo() const { return m_pColourMode; }
    CZarimComboBox* GetTypeCombo() const { return m_pTypeCombo; }
    CZarimComboBox* GetInterpolationSpaceCombo() const { return m_pInterpolationSpace; }
    CZarimComboBox* GetInterpolationTypeCombo() const { return m_pInterpolationType; }
    QWidget* GetFlatContainer() const { return m_pFlatContainer; }
    QWidget* GetRampContainer() const { return m_pRampContainer; }
    // The "Options" row's caption; hidden with the row.
    QWidget* GetOptionsLabel() const;

private:
    bool BuildControls();
    bool Connect(QWidget* propertiesPanel);
    void LayOut();

    CSuperLightNodeGuiHandler& m_rHandler;
    IGlobalDataController& m_rGlobalDataController;
    CGradient m_Gradient;
    CPhotoNodeSliders* m_pPhotoSliders = nullptr;
    CSingleSlider* m_pSaturation = nullptr;
    CZarimTexturePath* m_pPath = nullptr;
    QPushButton* m_pBrowse = nullptr;
    CZarimPushButton* m_pRestore = nullptr;
    CColorIoControl* m_pColourProfile = nullptr;
    CPhotoNodeOptionStrip* m_pOptionStrip = nullptr;
    CZarimComboBox* m_pColourMode = nullptr;
    CZarimComboBox* m_pTypeCombo = nullptr;
    CColourGradientCtrl* m_pColourRamp = nullptr;
    CZarimComboBox* m_pInterpolationSpace = nullptr;
    CZarimComboBox* m_pInterpolationType = nullptr;
    CZarimWidgetGroup* m_pInterpolationGroup = nullptr;
    CGradientDescSliders* m_pDescSliders = nullptr;
    CStaticColourSwatch* m_pSwatch = nullptr;
    QWidget* m_pFlatContainer = nullptr;
    QWidget* m_pRampContainer = nullptr;
    std::unique_ptr<CZarimNamedGuiItem> m_pOptionsRow;
    std::unique_ptr<CZarimNamedGuiItem> m_pColourModeRow;
    std::unique_ptr<CZarimNamedGuiItem> m_pTypeRow;
    std::unique_ptr<CZarimNamedGuiItem> m_pInterpolationRow;
    std::unique_ptr<CZarimNamedGuiItem> m_pAspectRow;
    std::unique_ptr<CZarimNamedGuiItem> m_pColourRow;
    std::unique_ptr<CZarimNamedGuiItem> m_pImageRow;
    std::unique_ptr<CZarimNamedGuiItem> m_pProfileRow;
};
