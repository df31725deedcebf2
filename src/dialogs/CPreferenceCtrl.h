#pragma once

#include "dialogs/IPreferenceCtrl.h"

#include <QWidget>

class CZarimLabel;
class CZarimPushButton;
class QLineEdit;

// A folder line of the preferences: the path (greyed when it is the default or comes from the
// environment), "Choose..." and "Default" for a folder the user may set, or a label saying where
// the value comes from, and optionally "Open....".
class CPreferenceCtrl : public QWidget, public IPreferenceCtrl
{
    Q_OBJECT

public:
    CPreferenceCtrl(QWidget* parent, IZarimSettings& settings, IGlobalData& globalData,
                    IGlobalData::eSettingName setting, IGlobalDataController& controller);

    bool Startup() override;
    bool Startup(bool withOpenButton);
    std::string GetPreference() const override;
    void UpdateGUI(const std::string& text, IGlobalData::eSettingType type) override;

    // A folder the user picked: taken as the stored value unless it is the folder shown now
    // (compared as canonical paths, letter case counting).
    void ApplyChosenFolder(const std::string& folder);

    QLineEdit* m_pPathField;
    CZarimPushButton* m_pChooseButton;
    CZarimPushButton* m_pDefaultButton;
    CZarimPushButton* m_pOpenButton;
    CZarimLabel* m_pSourceLabel;
    QWidget* m_pButtonPanel;
    QWidget* m_pLabelPanel;

signals:
    void signalRefreshPreference();

public slots:
    void slotChooseButtonPressed();
    void slotDefaultButtonPressed();
    void slotOpenButtonPressed();
};
