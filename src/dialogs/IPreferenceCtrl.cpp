/*
 * Holds one setting's text and its source, and hands both to the derived class's UpdateGUI
 * whenever they are reloaded or put back to the default.
 */
#include "dialogs/IPreferenceCtrl.h"

IPreferenceCtrl::IPreferenceCtrl(IZarimSettings& settings, IGlobalData& globalData,
                                 IGlobalData::eSettingName setting,
                                 IGlobalDataController& controller)
    : m_rSettings(settings)
    , m_rGlobalData(globalData)
    , m_rController(controller)
    , m_eSetting(setting)
    , m_eLoadedType(IGlobalData::eST_Failed)
    , m_eCurrentType(IGlobalData::eST_Failed)
    , m_bDirty(false)
    , m_bRemove(false)
{
}

void IPreferenceCtrl::ReloadPreference()
{
    const IGlobalData::eSettingType type = m_rGlobalData.QueryAttribute(m_eSetting, m_strCurrentText);
    // Both types start equal; DefaultPreference changes the current one alone.
    m_eLoadedType = type;
    m_eCurrentType = type;
    UpdateGUI(m_strCurrentText, type);
}

void IPreferenceCtrl::DefaultPreference()
{
    if (m_eCurrentType != IGlobalData::eST_Stored)
        return;
    std::string text;
    const IGlobalData::eSettingType type = m_rGlobalData.GetDefaultAttribute(m_eSetting, text);
    m_eCurrentType = type;
    m_strCurrentText = text;
    UpdateGUI(text, type);
    // Both flags are set, as RemoveSetting needs them together; the stored value itself is
    // untouched here.
    m_bDirty = true;
    m_bRemove = true;
}
