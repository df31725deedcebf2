#pragma once

#include "dialogs/IProductionRenderGuiDetails.h"
#include "kit/CZarimDlg.h"

#include <memory>
#include <string>
#include <vector>

class CButtonsApply;
class CButtonsBrowse;
class CButtonsClose;
class CButtonsRender;
class CColorIoControl;
class CEditBox;
class CFloatingPointEditBox;
class CZarimComboBox;
class CZarimGridLayout;
class CZarimNamedGuiItem;
class IGlobalDataController;
class IMainWindow;
class IZarimSettings;
class QCheckBox;
class QImage;
class QLayout;
class RUZOrAvaruziVazoridu;
struct CHostPresetData;
struct CRendererPresetData;

// The modal "Production Render" window: output size, orientation, file format and options, area
// lights, extra files and the master file. Render closes it with 1 for the caller to read the
// answers; Apply writes the choices into the project and keeps it open; Close gives 0.
class CProductionRenderDlg : public CZarimDlg, private IProductionRenderGuiDetails
{
    Q_OBJECT

public:
    class CInitialSettings;

    // Host live settings read by the dialog, and the host's override of the initial settings.
    static const char* const sm_strCustomExportPresetSizes;
    static const char* const sm_strDefaultExportFiletype;
    static const char* const sm_strAppendLlToExportFilename;
    static const char* const sm_strRenderParameterOverride;
    // A map narrower than this cannot be rendered: it has no row.
    static constexpr int sm_nFewestMapPixels = 2;

    // The host presets, the initial settings and the preview must outlive the dialog; the
    // initial settings are read only by Startup. The window name gets "_PR" appended.
    CProductionRenderDlg(std::string windowName, QWidget* parent, const QImage& exportPreview,
                         IZarimSettings& settings, const std::vector<CHostPresetData>& hostPresets,
                         const CInitialSettings& initialSettings, RUZOrAvaruziVazoridu& project,
                         IMainWindow& mainWindow, IGlobalDataController& globalDataController);
    ~CProductionRenderDlg() override;

    CProductionRenderDlg(const CProductionRenderDlg&) = delete;
    CProductionRenderDlg& operator=(const CProductionRenderDlg&) = delete;

    // Builds the controls and applies the initial settings; false when a control, layout or
    // connection cannot be made.
    bool Startup();

    // The five preset widths: the host's "custom_export_presets" (the first five, each in its
    // slot, the last repeated up to five; a part that is no number, or a width beyond the
    // largest map, gives 0), else 1500, 3000, 5000, 10000 and 15000.
    static void CreatePresetSizes(std::vector<int>& sizes);
    static void GetDefaultExportSizes(std::vector<int>& sizes);
    // Empty when a map of that width can be rendered; otherwise the message that says why not.
    static std::string UnrenderableWidthReason(int width);

    // Writes the choices into the project's export settings; true when a stored value changed
    // (the project is then marked modified). The master file must fit the project's field.
    bool WriteChoicesToProject();

    // The answers.
    int GetRenderWidth();
    int GetExportSizeComboIndex() const;
    int GetCustomRenderWidth() const;
    bool IsCurrentPresetSelectionCustom();
    bool DoLongitudeFlip();
    bool DoFastRender();
    // The format's eExportFileTypes value; -1 when it cannot be read.
    int GetExportFileType();
    int GetExportFileType(int index);
    std::string GetExportFilename();
    int GetCardExportResolution();
    int GetThumbnailSize() const;
    bool GenerateThumbnails() const;
    bool GenerateRenderViewSnapshot() const;
    bool GenerateProjectFile() const;
    std::string GetThumbnailSubFolder() const;
    std::string GetRenderViewSubFolder() const;
    std::string GetProjectFileSubFolder() const;

    const QImage* GetExportPreview() override;
    int GetExportWidth() override;
    int GetLargestExportSize() override;
    void GetSortedExportSizes(std::vector<int>& sizes) override;
    bool HasBackplateToRender() override;
    bool FlipOutput() override;
    float GetOutputRotation() override;
    int GetTargetHostId() override;
    int GetTargetRendererId() override;
    int GetFileFormatOption() override;
    bool TileOutputImage() override;
    bool MipmapOutputImage() override;

    // Empty (no colour transform) when the colour control cannot tell.
    virtual std::string GetColourSpace();

public slots:
    void slotBrowseButtonPressed();
    void slotCloseButtonPressed();
    void slotApplyButtonPressed();
    void slotRenderButtonPressed();
    void slotPresetSizeChanged(int newSelection);
    void slotRenderFormatChanged(int index);
    void slotCustomSizeEditBoxModified();
    void slotCustomRotationEditBoxModified();
    void slotTargetHostChanged(int index);
    void slotClickedGenerateThumbnails(bool state);
    void slotClickedGenerateRenderViewImage(bool state);
    void slotClickedGenerateQmbProjectFile(bool state);

private:
    // The integer data of the combo's current item; false without one.
    static bool CurrentData(const CZarimComboBox& combo, int& data);
    static int Truncated(const CFloatingPointEditBox& box);
    // Empty when the host has not set it.
    static std::string LiveSetting(const char* key);

    bool CreateControls();
    CZarimGridLayout* BuildMapSettings();
    CZarimGridLayout* BuildAreaLightSettings();
    CZarimGridLayout* BuildOptions();
    CZarimGridLayout* BuildOutput();
    QLayout* BuildButtonRow();
    bool AddSection(CZarimGridLayout& grid, int row, const char* title, CZarimGridLayout* content);
    bool Connect();
    CZarimNamedGuiItem& Row(QWidget* control, const char* label, int labelWidth);

    void InitialisePresetOptions();
    void InitialisePresetsCombo();
    void InitialiseFileTypeCombo();
    void InitialiseFileOptionsCombo();
    void InitialiseTargetHostCombo();
    void InitialiseTargetRendererCombo();
    void InitialiseAreaLightFormatString();
    void SetUpInitialSettings(const CInitialSettings& settings);
    void SetTargetHostComboSetting(int id);
    void SetTargetRendererComboSetting(int id);
    void ShowTargetRows(int hostId);
    void ShowFormatRows(int format);
    void SetCorrectRenderButtonState();
    void SetFilenameToCorrectExtension(int format);
    void ForceCorrectExportFilename(std::string& name);
    // The master file fits the project's field; otherwise says so and gives false.
    bool ValidateMasterFile();
    // The width can be rendered; otherwise says so and gives false.
    bool ValidateMapWidth();
    bool ValidateTextureSizes();
    // The width the choice stands for: the custom box's, or the chosen preset's.
    int ChosenMapWidth();
    // Whether the width and the area-light resolution are powers of two.
    bool IsWidthPowerOfTwo();
    bool IsAreaLightResolutionPowerOfTwo() const;
    void SelectCustomWidth();

    const CHostPresetData* LocateHostPresetData(int hostId) const;
    const CRendererPresetData* LocateRendererPresetData(int hostId, int rendererId) const;
    const CRendererPresetData* ChosenRendererPreset();

    IZarimSettings& m_rSettings;
    const std::vector<CHostPresetData>& m_rHostPresets;
    const CInitialSettings& m_rInitialSettings;
    RUZOrAvaruziVazoridu& m_rProject;
    IMainWindow& m_rMainWindow;
    IGlobalDataController& m_rGlobalDataController;
    const QImage* m_pExportPreview;

    std::vector<int> m_vPresetSizes;
    int m_nCustomRenderWidth;
    float m_fCustomRotation;

    std::vector<std::unique_ptr<CZarimNamedGuiItem>> m_vRows;
    CZarimComboBox* m_pHostCombo = nullptr;
    CZarimComboBox* m_pRendererCombo = nullptr;
    CFloatingPointEditBox* m_pRotationBox = nullptr;
    QCheckBox* m_pFlipBox = nullptr;
    CZarimComboBox* m_pResolutionCombo = nullptr;
    CFloatingPointEditBox* m_pCustomWidthBox = nullptr;
    CZarimComboBox* m_pFormatCombo = nullptr;
    CFloatingPointEditBox* m_pAreaLightBox = nullptr;
    CEditBox* m_pAreaLightFormat = nullptr;
    CZarimComboBox* m_pExrDepthCombo = nullptr;
    QCheckBox* m_pMipmapBox = nullptr;
    CColorIoControl* m_pColourControl = nullptr;
    QCheckBox* m_pFastPreviewBox = nullptr;
    QCheckBox* m_pThumbnailsBox = nullptr;
    CEditBox* m_pThumbnailFolder = nullptr;
    CFloatingPointEditBox* m_pThumbnailBox = nullptr;
    QCheckBox* m_pRenderViewBox = nullptr;
    CEditBox* m_pRenderViewFolder = nullptr;
    QCheckBox* m_pProjectBox = nullptr;
    CEditBox* m_pProjectFolder = nullptr;
    CEditBox* m_pMasterFile = nullptr;
    CButtonsBrowse* m_pBrowse = nullptr;
    CButtonsRender* m_pRender = nullptr;
    CButtonsApply* m_pApply = nullptr;
    CButtonsClose* m_pClose = nullptr;

    CZarimNamedGuiItem* m_pRotationRow = nullptr;
    CZarimNamedGuiItem* m_pFlipRow = nullptr;
    CZarimNamedGuiItem* m_pWidthRow = nullptr;
    CZarimNamedGuiItem* m_pExrOptionsRow = nullptr;
    CZarimNamedGuiItem* m_pMipmapRow = nullptr;
    CZarimNamedGuiItem* m_pThumbnailFolderRow = nullptr;
    CZarimNamedGuiItem* m_pThumbnailSizeRow = nullptr;
    CZarimNamedGuiItem* m_pRenderViewFolderRow = nullptr;
    CZarimNamedGuiItem* m_pProjectFolderRow = nullptr;
    CZarimNamedGuiItem* m_pMasterFileRow = nullptr;
};
