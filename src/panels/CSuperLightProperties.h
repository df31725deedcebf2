#pragma once

#include "kit/ePropChangeOriginator.h"
#include "panels/CSLGradientProps.h"
#include "scene/shading/CGradient.h"

#include <Imath/ImathVec.h>

#include <QWidget>

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class CCollapsibleDivider;
class CColourGradientCtrl;
class CEditBox;
class CLNSuperLight;
class CLightCore;
class CGradientLightData;
class CImageLightData;
class CSLCommonProjectionPropsEx;
class CSLImageProps;
class CSLSkyProps;
class CSLSolidProps;
class CSLSynthetricProps;
class CSkyLightData;
class CSolidLightData;
class CSynthLightData;
class CSLMasterVisibilitySliders;
class CSLPatchProjectionProps;
class CSLPolarProjectionProps;
class CSLWorldProjectionProps;
class CSuperLightNodeGuiHandler;
class CZarimComboBox;
class CZarimGridLayout;
class CZarimLineSpacer;
class CZarimNamedGuiItem;
class IGlobalDataController;
class ILightNotifier;
class INodeGeometryChange;
class QCheckBox;

// The bits of a node's property view word that hide rows of the light properties panel.
bool PVO_HideCookie(uint32_t view);
bool PVO_HideProjection(uint32_t view);
bool PVO_HideShader(uint32_t view);
bool PVO_HideBlendMode(uint32_t view);
bool PVO_HideOverrides(uint32_t view);

// The property panel of the current light node, the content of the "Light Properties" dock: the
// name, brightness and opacity, blend, cookie, mapping and area-light rows, the transform panels,
// the master content with its panel and the four override channels with theirs. It shows a
// super light that is not locked and is hidden otherwise; the node's view bits, projection,
// shader, overrides and area-light flag decide which rows show. Every edit is one undo step of
// the current node, announced by itemSuperLightPropertyChanged. The colour routing operations
// answer for the widget that opened a colour tool; with no widget of the panel owning it they
// answer the spare gradient, 0, false or 1.
class CSuperLightProperties : public QWidget
{
    Q_OBJECT

public:
    static constexpr int sm_nChannelCount = 4;
    // Names keep at most this many characters.
    static constexpr int sm_nMaxNameLength = 31;

    CSuperLightProperties(QWidget* parent, CSuperLightNodeGuiHandler& handler, CLightCore& core,
                          IGlobalDataController& globalDataController,
                          ILightNotifier& lightNotifier, INodeGeometryChange& geometryChange);
    ~CSuperLightProperties() override;

    // Builds the panel, hidden; false when a part cannot be built.
    bool Startup();
    bool CreateLayout();
    // Shows the rows, sections and panels the current node needs; false without a super light.
    bool RecalcualteLayout();
    void HidePropertiesBaseOnViewOptions(const CLNSuperLight& node);
    void ShowOverrides(const CLNSuperLight* node);
    // Every control shows the current node; a locked node or none hides the panel.
    void UpdateProperties();
    // Copies the values of the panel's sliders into the current node.
    void PropertyChanged(ePropChangeOriginator originator);

    // The current node when it is a super light, else null.
    const CLNSuperLight* GetCurrentSuperLightNode() const;
    CLNSuperLight* AccessCurrentSuperLightNode();

    // The image source: the file given, or one the user chooses, through the conversion helper,
    // changed and announced as one piece; false when nothing changed.
    bool ChangeImageSource(CImageLightData& record, const QString* file);
    void FixImageSourceAspectRatio(CImageLightData& record, CLNSuperLight& node);
    void ChangeColourSpace(CImageLightData& record, const char* name);
    void ShowCustomFalloffDlg(QObject* opener);

    // Combo fillers.
    static void InsertCanvasBlendItems(CZarimComboBox& combo);
    static void InsertOverrideBlendItems(CZarimComboBox& combo);
    static void InsertAreaLightFalloffs(CZarimComboBox& combo);
    static void InsertOverrideChannelMaps(CZarimComboBox& combo);
    static void InsertCookieItems(CZarimComboBox& combo);
    static void InsertProjectionItems(CZarimComboBox& combo);
    // Replaces the items by the content types whose bit (1 << type) is set in mask.
    static void DynamicallyLimitShaderItems(CZarimComboBox& combo, unsigned int mask);
    static void InsertShaderItems(CZarimComboBox& combo);

    // Colour routing, for the widget that opened the tool.
    int GetCurrentNodeColourMode(const QObject* instigator) const;
    unsigned long GetCurrentNodeSolidColour(const QObject* instigator) const;
    void CurrentNodeSolidColourChange(const QObject* instigator, unsigned long colour,
                                      bool addToUndo);
    const CGradient& GetCurrentNodeGradient(const QObject* instigator) const;
    CGradient& AccessCurrentNodeGradient(const QObject* instigator);
    void CurrentNodeGradientColourChange(const QObject* instigator, const CGradient& gradient,
                                         bool addToUndo);
    float GetDisplayValueScalar(const QObject* instigator) const;
    // Falloff routing.
    CGradient& AccessGradient(const QObject* instigator);
    const CGradient& GetGradient(const QObject* instigator) const;
    void GradientChanged(const QObject* instigator, const CGradient& gradient, bool logTransform,
                         bool final);
    bool GetIfGradientLogTransformed(const QObject* instigator) const;
    void SetGradientLogTransformed(const QObject* instigator, bool logTransform);
    // Gradient sync.
    bool SetSyncAvailable(CColourGradientCtrl& control, bool available);
    void PerformSync(CColourGradientCtrl& control, float position);

    // The widgets, for the controller's tests and look-ups.
    CSLMasterVisibilitySliders* GetMasterVisibilitySliders() const { return m_pMasterSliders; }
    CEditBox* GetNameEdit() const { return m_pNameEdit; }
    CZarimComboBox* GetCookieCombo() const { return m_pCookieCombo; }
    CZarimComboBox* GetMappingCombo() const { return m_pMappingCombo; }
    CZarimComboBox* GetBlendCombo() const { return m_pBlendCombo; }
    CZarimComboBox* GetFalloffCombo() const { return m_pFalloffCombo; }
    CZarimComboBox* GetContentCombo() const { return m_pContentCombo; }
    QCheckBox* GetInvertBox() const { return m_pInvertBox; }
    QCheckBox* GetPreserveAlphaBox() const { return m_pPreserveAlphaBox; }
    QCheckBox* GetAreaLightBox() const { return m_pAreaLightBox; }
    QCheckBox* GetCameraVisibilityBox() const { return m_pCameraVisibilityBox; }
    QCheckBox* GetActiveBox(int channel) const { return m_apActiveBox[channel]; }
    CCollapsibleDivider* GetOverrideSection(int channel) const
    {
        return m_apOverrideSection[channel];
    }
    CZarimComboBox* GetChannelContentCombo(int channel) const { return m_apContentCombo[channel]; }
    CZarimComboBox* GetChannelBlendCombo(int channel) const { return m_apBlendCombo[channel]; }
    // Content panels: slot 0 is the master's, 1 to 4 the channels'.
    static constexpr int sm_nContentSlots = sm_nChannelCount + 1;
    CSLSynthetricProps* GetBulbPanel(int slot) const { return m_apBulb[slot]; }
    CSLImageProps* GetImagePanel(int slot) const { return m_apImage[slot]; }
    CSLGradientProps* GetGradientPanel(int slot) const { return m_apGradient[slot]; }
    CSLSolidProps* GetFlatPanel(int slot) const { return m_apFlat[slot]; }
    CSLSkyProps* GetSkyPanel(int slot) const { return m_apSky[slot]; }
    CSLCommonProjectionPropsEx* GetExtendedTransformPanel() const { return m_pExtendedPanel; }
    CSLWorldProjectionProps* GetWorldPanel() const { return m_pWorldPanel; }
    CSLPatchProjectionProps* GetPlanarPanel() const { return m_pPatchPanel; }
    CSLPolarProjectionProps* GetSphericalPanel() const { return m_pPolarPanel; }
    CZarimComboBox* GetChannelMappingCombo(int channel) const { return m_apMappingCombo[channel]; }
    QCheckBox* GetChannelInvertBox(int channel) const { return m_apInvertBox[channel]; }
    QCheckBox* GetChannelPreserveAlphaBox(int channel) const
    {
        return m_apPreserveAlphaBox[channel];
    }
    QWidget* GetChannelContainer(int channel) const { return m_apContainer[channel]; }

signals:
    void itemSuperLightPropertyChanged(bool forceThumbnailUpdate);

public slots:
    void slotMasterNameUpdated();
    void slotMasterCookieChanged(int nIndex);
    void slotMasterProjectionChanged(int nIndex);
    void slotOverrideMasterHChanged(bool bState);
    void slotOverrideMasterSChanged(bool bState);
    void slotOverrideMasterVChanged(bool bState);
    void slotOverrideMasterAChanged(bool bState);
    void slotShaderChange(int nIndex);
    void slotMasterBlendModeChanged(int nIndex);
    void slotMasterInverseBlendModeChanged(bool bState);
    void slotMasterPreserveAlphaBlendChanged(bool bState);
    void slotMasterRenderToCard(bool bState);
    void slotMasterAreaLightVisibleToCamera(bool bState);
    void slotMasterAreaLightFalloffChanged(int nIndex);
    void slotOverrideBlendModeChanged(int nIndex);
    void slotOverrideInvertBlendMode(bool bState);
    void slotOverridePreserveAlphaBlend(bool bState);
    void slotOverrideBlendModeChannelChanged(int nIndex);
    void slotLightPaintPosChanged(const Imath::V3f& vecLightPaintPos);
    void slotMaintainReflectionSizeChanged(bool bState);
    void slotRotationSpaceChanged(int nIndex);
    void slotEnableAdvancedRotations(bool bState);
    void slotHalfSelected();
    void slotFlipSelected();
    void slotUnpremultiplyRGBA();
    void slotInvertAlpha();
    void slotOutsideSelected();
    void slotColourTypeChanged(int nIndex);
    void slotChangeLightSource(const QString& rqstrFilename);
    void slotChangeLightSource();
    void slotFitAspectButtonPressed();
    void slotEditFalloffClicked();
    void slotGradientTypeChanged(int nSelection);
    void slotInterpolationSpaceChanged(int nIndex);
    void slotInterpolationTypeChanged(int nIndex);
    void slotColourSpaceChanged(const char* strColourSpace);
    void slotSolarDiskVisibilitySelected();
    void slotAtmosphereVisibilitySelected();
    void slotLinearGradientUpdated(CColourGradientCtrl& rInstigator, bool bAddToUndoSystem);

private:
    // The rows of a panel, each shown or hidden only when not already so.
    enum eRow
    {
        ROW_NAME,
        ROW_COOKIE,
        ROW_MAPPING,
        ROW_CONTENT,
        ROW_BLEND,
        ROW_INVERT,
        ROW_PRESERVE_ALPHA,
        ROW_AREA_LIGHT,
        ROW_FALLOFF,
        ROW_CAMERA_VISIBILITY,
        ROW_COUNT
    };
    enum eChannelRow
    {
        CROW_ACTIVE,
        CROW_BLEND,
        CROW_INVERT,
        CROW_PRESERVE_ALPHA,
        CROW_MAPPING,
        CROW_CONTENT,
        CROW_COUNT
    };

    enum eShown
    {
        SHOWN_MASTER_VALUE,
        SHOWN_MASTER_ALPHA,
        SHOWN_LONGITUDE,
        SHOWN_LATITUDE,
        SHOWN_WIDTH,
        SHOWN_HEIGHT,
        SHOWN_ROTATION,
        SHOWN_DOLLY,
        SHOWN_DA_SCALER,
        SHOWN_OFFSET_U,
        SHOWN_OFFSET_V,
        SHOWN_COUNT
    };
    // The row's value, or the node's while the row holds what the panel showed.
    float Pulled(float rowValue, eShown which, float nodeValue);

    CCollapsibleDivider* CreateMasterItems();
    CCollapsibleDivider* CreateOverrideItems(int nChannel, const char* title);
    bool ConnectControls();
    bool CreateTransformSections();
    void HideTransforms();
    void ShowTransforms(const CLNSuperLight& node);
    void UpdateTransforms(const CLNSuperLight& node);
    void PullGeometry(CLNSuperLight& node);
    bool CreateContentPanels(int slot, CZarimGridLayout& grid, int firstRow, int column,
                             int columnSpan);
    void HideContent(int slot);
    void ShowContent(int slot, int shader);
    void UpdateContent(int slot, CLNSuperLight& node, int shader);
    void UpdateContentPanel(int slot, CLNSuperLight& node, int shader);
    // The values of the rows of the slot's panel for that kind, in a fixed order.
    std::vector<float> ContentRows(int slot, int shader) const;
    void PullContent(int slot, CLNSuperLight& node, int shader);
    // The slot of the panel of that kind that owns the widget; -1 for none.
    template <typename P>
    static int OwnerSlot(P* const (&panels)[sm_nContentSlots], const QObject* widget);
    // The record of the current node that the owning panel edits; null without one.
    CSynthLightData* OwnerBulb(const QObject* widget) const;
    CImageLightData* OwnerImage(const QObject* widget) const;
    CGradientLightData* OwnerGradient(const QObject* widget) const;
    CSolidLightData* OwnerFlat(const QObject* widget) const;
    CSkyLightData* OwnerSky(const QObject* widget) const;
    // The gradient a colour tool opened from the widget edits; null for none.
    CGradient* DesignatedGradient(const QObject* widget) const;
    // The gradient and log flag a falloff tool opened from the widget edits; null for none.
    CGradient* FalloffGradient(const QObject* widget, bool** logFlag) const;
    void ReinitialiseSky(const QObject* widget);
    // The step of a live edit (a falloff or a solid colour): opened at its first change, closed
    // at its final one or when its node stops being current.
    void OpenLiveStep(const CLNSuperLight& node);
    void CloseLiveStep();
    // Runs a change of a live edit as one piece; one that ran out of memory leaves the live
    // step as it was before it.
    void RunLiveEdit(const std::function<void()>& edit);
    void ImageEdit(const std::function<void(CImageLightData&, CSLImageProps&)>& write);
    static void RecomputeFlatColour(CSolidLightData& record);
    static bool SetLinearGradSyncAvailable(CSLGradientProps& panel);
    static bool SetLinearGradSyncAvailable(CSLSynthetricProps& panel);
    static void SetLinearGradSyncUnavailable(CSLGradientProps& panel);
    static void SetLinearGradSyncUnavailable(CSLSynthetricProps& panel);
    static void PerformGradientSyncFromCtrlToShader(CColourGradientCtrl& control,
                                                    CGradient& gradient, float value);
    // The sync of PerformSync, on the ramps of the panel that holds control.
    void SyncRamps(CLNSuperLight& node, CColourGradientCtrl& control, float position);
    template <typename Panel> void RememberShown(const Panel& panel);
    template <typename Panel> void PullPlacement(const Panel& panel, CLNSuperLight& node);

    // The standard edit: opens a step of the current node, writes it, closes the step and
    // announces the change; nothing without a current super light.
    void Edit(const std::function<void(CLNSuperLight&)>& write, bool forceThumbnailUpdate = true);
    // The value behind the item a combo's signal reported; false (and the debug message) when
    // the sender is no combo box.
    bool ComboValue(const char* slot, int index, int& value);
    // The channel whose widget in the array sent the signal; -1 for none.
    template <typename W> int SendingChannel(W* const (&widgets)[sm_nChannelCount]) const;
    void OverrideChanged(int channel);
    void RefillAlphaContent(unsigned int mask);
    // Rows.
    static void ShowRow(const std::unique_ptr<CZarimNamedGuiItem>& row, bool show);
    static void ShowWidget(QWidget* widget, bool show);
    void HideAll();

    CLightCore& m_rCore;
    CSuperLightNodeGuiHandler& m_rHandler;
    IGlobalDataController& m_rGlobalDataController;
    ILightNotifier& m_rLightNotifier;
    INodeGeometryChange& m_rGeometryChange;
    CZarimGridLayout* m_pRootLayout = nullptr;
    CEditBox* m_pNameEdit = nullptr;
    CZarimComboBox* m_pCookieCombo = nullptr;
    CZarimComboBox* m_pBlendCombo = nullptr;
    QCheckBox* m_pInvertBox = nullptr;
    QCheckBox* m_pPreserveAlphaBox = nullptr;
    QCheckBox* m_pAreaLightBox = nullptr;
    CZarimComboBox* m_pFalloffCombo = nullptr;
    QCheckBox* m_pCameraVisibilityBox = nullptr;
    CZarimComboBox* m_pContentCombo = nullptr;
    CZarimComboBox* m_pMappingCombo = nullptr;
    CSLMasterVisibilitySliders* m_pMasterSliders = nullptr;
    CZarimLineSpacer* m_pLineSpacer = nullptr;
    std::unique_ptr<CZarimNamedGuiItem> m_apRow[ROW_COUNT];
    QCheckBox* m_apActiveBox[sm_nChannelCount] = {};
    CCollapsibleDivider* m_apOverrideSection[sm_nChannelCount] = {};
    CCollapsibleDivider* m_pMasterSection = nullptr;
    CCollapsibleDivider* m_pCoreSection = nullptr;
    CCollapsibleDivider* m_pExtendedSection = nullptr;
    CSLCommonProjectionPropsEx* m_pExtendedPanel = nullptr;
    CSLWorldProjectionProps* m_pWorldPanel = nullptr;
    CSLPatchProjectionProps* m_pPatchPanel = nullptr;
    CSLPolarProjectionProps* m_pPolarPanel = nullptr;
    CSLSynthetricProps* m_apBulb[sm_nContentSlots] = {};
    CSLImageProps* m_apImage[sm_nContentSlots] = {};
    CSLGradientProps* m_apGradient[sm_nContentSlots] = {};
    CSLSolidProps* m_apFlat[sm_nContentSlots] = {};
    CSLSkyProps* m_apSky[sm_nContentSlots] = {};
    CSLGradientProps::eGradGUI m_aeGradientMode[sm_nChannelCount] = {
        CSLGradientProps::GG_COLOUR, CSLGradientProps::GG_VALUE, CSLGradientProps::GG_VALUE,
        CSLGradientProps::GG_ALPHA};
    bool m_bLiveStepOpen = false;
    const CLNSuperLight* m_pLiveStepNode = nullptr;
    CZarimComboBox* m_apContentCombo[sm_nChannelCount] = {};
    CZarimComboBox* m_apBlendCombo[sm_nChannelCount] = {};
    QCheckBox* m_apInvertBox[sm_nChannelCount] = {};
    QCheckBox* m_apPreserveAlphaBox[sm_nChannelCount] = {};
    CZarimComboBox* m_apMappingCombo[sm_nChannelCount] = {};
    CZarimLineSpacer* m_apLineSpacer[sm_nChannelCount] = {};
    std::unique_ptr<CZarimNamedGuiItem> m_apChannelRow[sm_nChannelCount][CROW_COUNT];
    QWidget* m_apContainer[sm_nChannelCount] = {};
    // What each slider row held right after the panel showed the node: a row still holding it
    // leaves the node's value alone when the panel copies its rows into the node, for a row may
    // hold less than the node (a track ending below what typing reaches) or a rounded form.
    float m_afShown[SHOWN_COUNT];
    std::vector<float> m_avecShownContent[sm_nContentSlots];
    CGradient m_SpareGradient;
};
