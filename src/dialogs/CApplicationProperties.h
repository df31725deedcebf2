#pragma once

#include "kit/CZarimDlg.h"
#include "kit/IGlobalData.h"

#include <QString>

#include <memory>
#include <string>
#include <vector>

class CButtonsCancel;
class CButtonsOK;
class CFloatingPointEditBox;
class COCIOPreferenceCtrl;
class CPreferenceCtrl;
class CZarimComboBox2;
class CZarimLabel;
class CZarimNamedGuiItem;
class CZarimPushButton;
class IGlobalDataController;
class IZarimSettings;

// The modal preferences: folders, image cache, proxy sizes, smart dolly scale and colour
// configuration. OK writes what changed into the settings store and closes with 1; an image
// cache entry out of range keeps the dialog open.
class CApplicationProperties : public CZarimDlg
{
    Q_OBJECT

public:
    // The window name gets "_AP" appended. Creates no widgets.
    CApplicationProperties(std::string windowName, QWidget* parent, IZarimSettings& settings,
                           IGlobalData& globalData, IGlobalDataController& controller);
    ~CApplicationProperties() override;

    CApplicationProperties(const CApplicationProperties&) = delete;
    CApplicationProperties& operator=(const CApplicationProperties&) = delete;

    // Builds, fills and lays out the dialog; false when a part fails or a stored proxy size is
    // not one of the listed sizes (the dialog must not be run then).
    bool Startup();
    void PopulateAvailableOCIOViews();
    void SyncOCIOViewsToCurrentSettings();

    CFloatingPointEditBox* m_pImageCacheBox;
    // Beside the box: the restart note, or what is wrong with the entry.
    CZarimLabel* m_pImageCacheNote;
    unsigned m_uCacheSize;
    CPreferenceCtrl* m_pPresetsRow;
    CPreferenceCtrl* m_pLogDirectoryRow;
    CPreferenceCtrl* m_pLogLevelRow;
    CPreferenceCtrl* m_pProxyFolderRow;
    CZarimComboBox2* m_pProxyMapSizeList;
    CZarimComboBox2* m_pProxyCardSizeList;
    CZarimComboBox2* m_pDefaultViewList;
    CZarimComboBox2* m_pSmartDollyList;
    unsigned m_uBaseProxyImageResolution;
    unsigned m_uBaseProxyCardResolution;
    float m_fSmartDollyScale;
    COCIOPreferenceCtrl* m_pOCIORow;
    // The default view the list showed when the dialog opened.
    QString m_strShownView;
    CButtonsOK* m_pOkButton;
    CButtonsCancel* m_pCancelButton;
    CZarimPushButton* m_pResetButton;

public slots:
    void slotOkButtonPressed();
    void slotCancelButtonPressed();
    void slotResetAllButtonPressed();
    void slotOCIOConfigChanged();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool LayOut();
    // An image cache entry is a number from 1 to 100000 (MB).
    bool IsImageCacheEntryValid(const QString& text) const;
    // Shows the restart note, or tells an entry that is empty, not a number or out of range.
    void TellImageCacheEntry(const QString& text);

    IZarimSettings& m_rSettings;
    IGlobalData& m_rGlobalData;
    IGlobalDataController& m_rController;
    std::vector<std::unique_ptr<CZarimNamedGuiItem>> m_vLines;
    // The box put an entry it could not take back to the value before it, and OK has not yet
    // told so.
    bool m_bImageCacheEntryPutBack = false;
};
