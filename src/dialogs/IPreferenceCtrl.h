#pragma once

#include "kit/IGlobalData.h"

#include <string>

class IGlobalDataController;
class IZarimSettings;

// One line of the preferences: a setting of the controller, where its value comes from, and
// whether the user changed it or asked for the built-in default back.
class IPreferenceCtrl
{
public:
    IPreferenceCtrl(IZarimSettings& settings, IGlobalData& globalData,
                    IGlobalData::eSettingName setting, IGlobalDataController& controller);

    virtual bool IsDirty() const { return m_bDirty; }
    // The stored value is to be deleted so that the default applies again.
    virtual bool RemoveSetting() const { return m_bDirty && m_bRemove; }
    virtual IGlobalData::eSettingType GetCurSettingType() const { return m_eCurrentType; }
    virtual const std::string& GetCurShowingText() const { return m_strCurrentText; }
    virtual bool Startup() = 0;
    // The value the row holds now, in the local 8-bit encoding.
    virtual std::string GetPreference() const = 0;
    // Only a stored value goes back to the default (shown at once, removed by the dialog's OK).
    virtual void DefaultPreference();
    // Shows the value in force and its source again; the flags stay.
    virtual void ReloadPreference();
    virtual void UpdateGUI(const std::string& text, IGlobalData::eSettingType type) = 0;

protected:
    ~IPreferenceCtrl() = default;

    IZarimSettings& m_rSettings;
    IGlobalData& m_rGlobalData;
    IGlobalDataController& m_rController;
    IGlobalData::eSettingName m_eSetting;
    IGlobalData::eSettingType m_eLoadedType;
    IGlobalData::eSettingType m_eCurrentType;
    bool m_bDirty;
    bool m_bRemove;
    std::string m_strCurrentText;
};
