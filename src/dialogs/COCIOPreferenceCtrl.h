#pragma once

#include "dialogs/IPreferenceCtrl.h"

#include <QWidget>

class CZarimComboBox;
class CZarimLabel;
class QLineEdit;

// The colour-configuration line of the preferences: a list of the configurations that come with
// the program, or, when the environment names the configuration, its path greyed and read-only.
class COCIOPreferenceCtrl : public QWidget, public IPreferenceCtrl
{
    Q_OBJECT

public:
    COCIOPreferenceCtrl(QWidget* parent, IZarimSettings& settings, IGlobalData& globalData,
                        IGlobalData::eSettingName setting, IGlobalDataController& controller);

    bool Startup() override;
    // The path of the chosen configuration file; empty when the list is empty.
    std::string GetPreference() const override;
    void UpdateGUI(const std::string& text, IGlobalData::eSettingType type) override;
    void PopulateComboBox();

    QLineEdit* m_pField;
    CZarimLabel* m_pSourceLabel;
    CZarimComboBox* m_pConfigList;
    QWidget* m_pFieldPanel;

signals:
    void signalOCIOItemChange();

public slots:
    void slotComboBoxIndexChanged(const QString& text);
};
