// The generic attribute queries of IGlobalData, forwarded to the typed queries.
#include "app/CMainUI.h"

namespace {

// Answers settings queries by name: a switch picks the typed query or default for that name, and
// Answer turns its int into the enum. There is one overload for each value type, string, unsigned
// and float, so a name asked with the wrong type falls through to eST_Failed. The cast checks
// nothing, so the typed functions have to return numbers that are valid eSettingType values.
IGlobalData::eSettingType Answer(int answer)
{
    return static_cast<IGlobalData::eSettingType>(answer);
}

} // namespace

// CMainUI implements the settings interface itself, so the reference is good for as long as this
// object lives.
IZarimSettings& CMainUI::GetSettingsInterface()
{
    return *this;
}

IGlobalData::eSettingType CMainUI::QueryAttribute(eSettingName name, std::string& value) const
{
    switch (name) {
    case eSN_UserDirectory:
        return Answer(QueryUserDirectory(value));
    case eSN_PresetsDirectory:
        return Answer(QueryPresetsDirectory(value));
    case eSN_LogFile:
        return Answer(QueryLogDirectory(value));
    case eSN_LogLevel:
        return Answer(QueryLogLevel(value));
    case eSN_ProxyImageDirectory:
        return Answer(QueryProxyImageDirectory(value));
    case eSN_OCIOConfig:
        return Answer(QueryOCIOConfig(value));
    default:
        return eST_Failed;
    }
}

IGlobalData::eSettingType CMainUI::QueryAttribute(eSettingName name, unsigned& value) const
{
    switch (name) {
    case eSN_OIIOImageCacheSize:
        return Answer(QueryOIIOImageCacheSize(value));
    case eSN_ProxyImageResolution:
        return Answer(QueryProxyImageResolution(value));
    case eSN_ForceLiveFiles:
        return Answer(QueryForceLiveFiles(value));
    case eSN_ProxyCardResolution:
        return Answer(QueryProxyCardResolution(value));
    case eSN_BaseProxyImageResolution:
        return Answer(QueryBaseProxyImageResolution(value));
    case eSN_BaseProxyCardResolution:
        return Answer(QueryBaseProxyCardResolution(value));
    default:
        return eST_Failed;
    }
}

IGlobalData::eSettingType CMainUI::QueryAttribute(eSettingName name, float& value) const
{
    // One float setting exists, so a plain test stands in for the switch; value is left untouched
    // for other names.
    if (name != eSN_SmartDollyScale)
        return eST_Failed;
    return Answer(QuerySmartDollyScale(value));
}

IGlobalData::eSettingType CMainUI::GetDefaultAttribute(eSettingName name,
                                                       std::string& value) const
{
    switch (name) {
    case eSN_UserDirectory:
        return Answer(GetDefaultUserDirectory(value));
    case eSN_PresetsDirectory:
        return Answer(GetDefaultPresetsDirectory(value));
    // A known setting without a default: eST_NotSet tells the caller the name was right, whereas
    // eST_Failed means this overload does not handle it. The value is not written in either case.
    case eSN_LogFile:
        return eST_NotSet;
    case eSN_ProxyImageDirectory:
        return Answer(GetDefaultProxyImageDirectory(value));
    case eSN_OCIOConfig:
        return Answer(GetDefaultOCIOConfig(value));
    default:
        return eST_Failed;
    }
}

IGlobalData::eSettingType CMainUI::GetDefaultAttribute(eSettingName name, unsigned& value) const
{
    switch (name) {
    case eSN_OIIOImageCacheSize:
        return Answer(GetDefaultOIIOImageCacheSize(value));
    case eSN_ProxyImageResolution:
        return Answer(GetDefaultProxyImageResolution(value));
    case eSN_ProxyCardResolution:
        return Answer(GetDefaultProxyCardResolution(value));
    case eSN_LogLevel:
    case eSN_ForceLiveFiles:
        return eST_NotSet;
    // The two base resolutions land here: they can be queried above, but have no default of their
    // own.
    default:
        return eST_Failed;
    }
}

IGlobalData::eSettingType CMainUI::GetDefaultAttribute(eSettingName name, float& value) const
{
    if (name != eSN_SmartDollyScale)
        return eST_Failed;
    return Answer(GetDefaultSmartDollyScale(value));
}
