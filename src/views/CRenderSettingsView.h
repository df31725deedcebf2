#pragma once

#include "core/eUpVector.h"
#include "interfaces/ICurrentNodeColourChange.h"
#include "kit/CSlider.h"
#include "kit/CSliderSet.h"
#include "kit/CZarimColourSquare.h"
#include "kit/ISliderSetHandler.h"
#include "scene/shading/CGradient.h"
#include "views/CBackplateConversion.h"

#include <QPointer>
#include <QWidget>

#include <array>
#include <memory>
#include <vector>

class CButtonsBrowse;
class CColorIoControl;
class CFloatingPointEditBox;
class CSliderHandler;
class CZarimComboBox;
class CZarimDockingWidget;
class CZarimGridLayout;
class CZarimNamedGuiItem;
class CZarimTexturePath;
class IColourPicker;
class IGlobalDataController;
class IGlowvexHost;
class ILightNotifier;
class IZarimSettings;
class QCheckBox;
class RUZOrAvaruziVazoridu;

// The "Render Settings" dock: the 3D scene file and its up axis and frame rate, the renderer's
// limits, the render view's size and layout, the model's surface and floor, and the background
// (environment, a solid colour, or an image file with its colour profile). Each control writes
// straight into the project and tells the renderer bridge; nothing here is undoable. The
// controls live on the dock's widget; this widget is never shown. It is also the colour source
// of the background colour.
class CRenderSettingsView : public QWidget,
                            public ICurrentNodeColourChange,
                            public ISliderSetHandler
{
    Q_OBJECT

public:
    // Rows of the slider records and their handlers.
    enum eSliderRow
    {
        SR_Diffuse,
        SR_Reflectivity,
        SR_Degree0,
        SR_Degree90,
        SR_BrdfCurve,
        SR_FloorShadow,
        SR_Ior,
        SR_Roughness,
        SR_Count
    };

    // dialogParent: the window of the conversion's busy dialog. The light notifier is not used
    // by the dock.
    CRenderSettingsView(RUZOrAvaruziVazoridu& project, IZarimSettings& settings,
                        IColourPicker& colourPicker, IGlowvexHost& host, QWidget* dialogParent,
                        IGlobalDataController& globalDataController, ILightNotifier&);
    ~CRenderSettingsView() override;
    CRenderSettingsView(const CRenderSettingsView&) = delete;
    CRenderSettingsView& operator=(const CRenderSettingsView&) = delete;

    // Builds the controls on the dock's widget; false when one cannot be made or connected.
    bool Startup(CZarimDockingWidget& dock);
    void SyncRenderSettingsToProjectSettings(bool);
    // Only 1 (Y up) and 2 (Z up); false, nothing changed, for other values.
    bool SetUpVector(eUpVector up);
    void LockUpVec(bool lock);
    void UpdateBackplateImagePath(const char* path);
    void NotifySceneChange();
    void UpdateColourCorrectedBackgroundImage();
    void SyncBackgroundControls();

    // ICurrentNodeColourChange: the background colour.
    int GetCurrentNodeColourMode() override;
    unsigned long GetCurrentNodeSolidColour() override;
    const CGradient& GetCurrentNodeGradient() override;
    unsigned long GetLastUsedGradientPegColour() override;
    CGradient& AccessCurrentNodeGradient() override;
    void CurrentNodeSolidColourChange(unsigned long colour, bool final) override;
    void CurrentNodeGradientColourChange(const CGradient& gradient, bool final) override;

    // ISliderSetHandler: the slider sets report through their own handlers.
    void SliderPropertyChanged(ePropChangeOriginator, bool) override {}
    void SliderInitialiseUndo(eUndoType) override {}
    void StartRefresh() override {}
    void StopRefresh() override {}
    void UpdateSiblingControl(unsigned, int) override {}
    void FocusLost() override {}

    // The controls, for the controller's layout and for tests.
    CSliderSet* GetSliderSet(eSliderRow row) const { return m_apSliderSets[row].data(); }
    CZarimComboBox* GetUpVectorList() const { return m_pUpVectorList; }
    CZarimComboBox* GetBackgroundList() const { return m_pBackgroundList; }
    CZarimComboBox* GetFresnelList() const { return m_pFresnelList; }
    CZarimComboBox* GetRenderViewList() const { return m_pRenderViewList; }
    CFloatingPointEditBox* GetMaxSamplesField() const { return m_pMaxSamples; }
    CFloatingPointEditBox* GetRayDepthField() const { return m_pRayDepth; }
    CFloatingPointEditBox* GetImageWidthField() const { return m_pImageWidth; }
    CFloatingPointEditBox* GetImageHeightField() const { return m_pImageHeight; }
    CFloatingPointEditBox* GetSceneFpsField() const { return m_pSceneFps; }
    QCheckBox* GetShowFloorBox() const { return m_pShowFloor; }
    CZarimTexturePath* GetSceneFileField() const { return m_pSceneFile; }
    CZarimTexturePath* GetBackplateField() const { return m_pBackplateFile; }
    CButtonsBrowse* GetSceneBrowseButton() const { return m_pSceneBrowse; }
    CButtonsBrowse* GetBackplateBrowseButton() const { return m_pBackplateBrowse; }
    QWidget* GetColourSwatch() const { return m_pSwatch.data(); }
    CColorIoControl* GetBackplateColourBar() const { return m_pBackplateColourBar; }
    const CBackplateConversion& GetBackplateConversion() const { return m_Conversion; }
    int GetBackgroundModeShown() const { return m_nBackgroundModeShown; }

protected:
    // A left press on the colour swatch opens the colour picker on the background colour.
    bool eventFilter(QObject* watched, QEvent* event) override;

public slots:
    void slotChangedBackPlateModeToDido();
    void slotChangedBackPlateModeToImage();
    void slotChangedBackPlateModeToColour();
    void slotCloseButtonPressed();
    void slotSetUpVector(int nIndex);
    void slotSetBackground(int);
    void slotBrowseFor3DModel();
    void slotSetFresnel(int);
    void slotDiffuseChanged(float);
    void slotReflectionChanged(float);
    void slotFresnelZeroChanged(float);
    void slotFresnelNinetyChanged(float);
    void slotFresnelBRDFChanged(float);
    void slotFresnelIORChanged(float);
    void slotFloorVisibilityChanged(float);
    void slotShowFloorPlaneChanged(bool);
    void slotRoughnessChanged(float);
    void slotDiffuseChangeComplete();
    void slotReflectionChangeComplete();
    void slotFresnelZeroChangeComplete();
    void slotFresnelNinetyChangeComplete();
    void slotFresnelBRDFChangeComplete();
    void slotFresnelIORChangeComplete();
    void slotFloorVisibilityChangeComplete();
    void slotRoughnessChangedComplete();
    void slotMaxPassesChanged();
    void slotRayDepthChanged();
    void slotColourSpaceChanged(const char*);
    void slotSetVisualStyle(int);
    void slotSetRenderWidth();
    void slotSetRenderHeight();
    void slotSetAnimationFPS();
    void slotUpdateBackgroundImage(const QString& rstrFilename);
    void slotUpdate3DSceneFile(const QString&);

private:
    bool CreateControls();
    bool ConnectControls();
    bool LayOutSections(CZarimDockingWidget& dock);
    bool AddSection(CZarimGridLayout& grid, int row, const char* title, CZarimGridLayout* content);
    // Stores a changed value and re-sends the settings; an equal value does nothing.
    void StoreSetting(float& stored, float value, bool recalculate);
    void ShowFresnelRows();
    void SetBackgroundMode(uint32_t mode);
    void ShowSlider(eSliderRow row, bool show);
    float SliderValue(eSliderRow row) const;
    void RefreshSwatch();

    IGlowvexHost& m_rHost;
    IColourPicker& m_rColourPicker;
    IZarimSettings& m_rSettings;
    RUZOrAvaruziVazoridu& m_rProject;
    int m_nBackgroundModeShown = 0;
    CBackplateConversion m_Conversion;

    std::array<CSlider, SR_Count> m_aSliders;
    // The sets and the swatch read this object: they go with it (unless the dock went first).
    std::array<QPointer<CSliderSet>, SR_Count> m_apSliderSets;
    std::array<std::unique_ptr<CSliderHandler>, SR_Count> m_apSliderHandlers;

    CZarimTexturePath* m_pSceneFile = nullptr;
    CButtonsBrowse* m_pSceneBrowse = nullptr;
    CZarimComboBox* m_pUpVectorList = nullptr;
    CZarimComboBox* m_pBackgroundList = nullptr;
    QPointer<CZarimColourSquare> m_pSwatch;
    CZarimTexturePath* m_pBackplateFile = nullptr;
    CButtonsBrowse* m_pBackplateBrowse = nullptr;
    CColorIoControl* m_pBackplateColourBar = nullptr;
    CZarimComboBox* m_pFresnelList = nullptr;
    CFloatingPointEditBox* m_pMaxSamples = nullptr;
    CFloatingPointEditBox* m_pRayDepth = nullptr;
    QCheckBox* m_pShowFloor = nullptr;
    CZarimComboBox* m_pRenderViewList = nullptr;
    CFloatingPointEditBox* m_pImageWidth = nullptr;
    CFloatingPointEditBox* m_pImageHeight = nullptr;
    CFloatingPointEditBox* m_pSceneFps = nullptr;

    std::unique_ptr<CZarimNamedGuiItem> m_pFileRow;
    std::unique_ptr<CZarimNamedGuiItem> m_pColourRow;
    std::unique_ptr<CZarimNamedGuiItem> m_pColourProfileRow;
    std::unique_ptr<CZarimNamedGuiItem> m_pImageWidthRow;
    std::unique_ptr<CZarimNamedGuiItem> m_pImageHeightRow;
    std::unique_ptr<CZarimNamedGuiItem> m_pSceneFpsRow;
    // The rows the code never shows or hides, kept for their life.
    std::vector<std::unique_ptr<CZarimNamedGuiItem>> m_vecOtherRows;

    IGlobalDataController& m_rGlobalDataController;
    CGradient m_cDummyGrad;
    CGradient m_cDummyGradAccess;
};
