// The settings queries: environment over stored over default, each answer saying which.
#include "app/CMainUI.h"

#include "core/UserFile.h"
#include "kit/CErrorDialog.h"
#include "kit/ZarimText.h"
#include "pictures/CPictureDecoder.h"
#include "scene/project/RUZOrAvaruziVazoridu.h"
#include "scene/shading/IGlobalDataController.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <QtGlobal>

#include <algorithm>
#include <cmath>

namespace {

// Answers where the program's folders lie and which values its sizes, scales, colour configuration
// and window presets take. A Query method writes its result through a reference and returns an
// eST_ code naming the source; a matching GetDefault method supplies the fallback and can be
// called alone. Cache size, resolutions and dolly scale pass through GetCheckedSetting, so an
// entry out of range ends in the default. Some queries do more than read: the user and presets
// folders are created on the way, and proxy sizes are adjusted to the current project.
const char* const scUserPresetKeys[4][3] = {
    {"UserPreset1Name", "UserPreset1Geometry", "UserPreset1State"},
    {"UserPreset2Name", "UserPreset2Geometry", "UserPreset2State"},
    {"UserPreset3Name", "UserPreset3Geometry", "UserPreset3State"},
    {"UserPreset4Name", "UserPreset4Geometry", "UserPreset4State"},
};

// Ranges a stored value must lie in; the cache range is the preferences dialog's.
constexpr unsigned scMinCacheSize = 1;
constexpr unsigned scMaxCacheSize = 100000;
// The picture decoder's limits: megabytes of address space and seconds. Its libraries and
// threads alone take about half a gigabyte of address space before it reads a byte.
constexpr unsigned scMinDecodeMemory = 1024;
constexpr unsigned scMaxDecodeMemory = 1u << 20;
constexpr unsigned scMinDecodeSeconds = 1;
constexpr unsigned scMaxDecodeSeconds = 3600;
constexpr unsigned scMinResolution = 1;
constexpr unsigned scMaxResolution = 16384;

// Encodes the path in the local 8-bit encoding, the same one the std::string overload decodes
// from, so a path can pass through repeatedly without changing further.
std::string NativePath(const QString& path)
{
    return QDir::toNativeSeparators(path).toLocal8Bit().toStdString();
}

std::string NativePath(const std::string& path)
{
    return NativePath(QString::fromLocal8Bit(path.data(), static_cast<int>(path.size())));
}

// A variable that is set but empty counts as set: value becomes empty and the answer is true. If
// the variable is absent, value is left alone and the caller can go on to the store.
bool Environment(const char* variable, std::string& value)
{
    if (!qEnvironmentVariableIsSet(variable))
        return false;
    value = qgetenv(variable).toStdString();
    return true;
}

// The result of mkpath is dropped, so a query gives back its path even when the folder could not
// be made.
void CreateFolder(const std::string& path)
{
    QDir().mkpath(QString::fromLocal8Bit(path.data(), static_cast<int>(path.size())));
}

} // namespace

// Shared by the folder queries. On eST_Failed path is untouched, and the caller must fill it from
// a default.
int CMainUI::QueryFolder(const char* variable, const char* key, std::string& path) const
{
    std::string value;
    if (Environment(variable, value)) {
        path = NativePath(value);
        return eST_Environment;
    }
    if (GetSetting(key, value)) {
        // The stored folder gets a closing separator because names are joined straight onto it:
        // UserDir "/home/a" gives "/home/a/", from which the presets folder becomes
        // "/home/a/presets/".
        path = NativePath(value + "/");
        return eST_Stored;
    }
    return eST_Failed;
}

int CMainUI::QueryUserDirectory(std::string& path) const
{
    int answer = QueryFolder("ZARIM_USER_DIR", "UserDir", path);
    if (answer == eST_Failed)
        answer = GetDefaultUserDirectory(path);
    CreateFolder(path);
    return answer;
}

int CMainUI::QueryPresetsDirectory(std::string& path) const
{
    int answer = QueryFolder("ZARIM_PRESETS_DIR", "PresetDir", path);
    if (answer == eST_Failed) {
        // Falls back through QueryUserDirectory, not the plain default, so an overridden user
        // folder takes its presets along. The answer then tells where the user folder came from:
        // with UserDir stored it is eST_Stored.
        answer = QueryUserDirectory(path);
        path = NativePath(path + "presets/");
    }
    CreateFolder(path);
    return answer;
}

int CMainUI::QueryProxyImageDirectory(std::string& path) const
{
    const int answer = QueryFolder("ZARIM_TEMPRENDER_DIR", "ProxyImageDir", path);
    // Unlike the user and presets folders, this one is not created here.
    return answer == eST_Failed ? GetDefaultProxyImageDirectory(path) : answer;
}

int CMainUI::GetDefaultUserDirectory(std::string& path) const
{
    path = NativePath(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
                      "/tessmoor/");
    return eST_Default;
}

int CMainUI::GetDefaultPresetsDirectory(std::string& path) const
{
    GetDefaultUserDirectory(path);
    path = NativePath(path + "presets/");
    return eST_Default;
}

int CMainUI::GetDefaultProxyImageDirectory(std::string& path) const
{
    QString folder = QDir::tempPath();
    if (!folder.endsWith('/'))
        folder += '/';
    path = NativePath(folder);
    return eST_Default;
}

int CMainUI::QueryLogDirectory(std::string& path) const
{
    std::string value;
    if (!Environment("ZARIM_LOG_FILE", value))
        return eST_NotSet;
    path = NativePath(value);
    return eST_Environment;
}

int CMainUI::QueryLogLevel(std::string& level) const
{
    return Environment("ZARIM_LOG_LEVEL", level) ? eST_Environment : eST_NotSet;
}

int CMainUI::QueryForceLiveFiles(unsigned& force) const
{
    // Only presence counts, not content: the variable set to "0" still gives force = 1. When it is
    // unset, force is left as it was.
    if (!qEnvironmentVariableIsSet("ZARIM_FORCE_LIVE_FILES"))
        return eST_NotSet;
    force = 1;
    return eST_Environment;
}

bool CMainUI::GetCheckedSetting(const char* key, unsigned minimum, unsigned maximum,
                                unsigned& value) const
{
    // Read into a local because GetSetting writes its output even when the conversion fails, and
    // value must stay unchanged on false.
    unsigned stored = 0;
    if (GetSetting(key, stored) && stored >= minimum && stored <= maximum) {
        value = stored;
        return true;
    }
    std::string text;
    // Reading the same key as text tells a bad entry from an absent one. A stored TempFileRes of 0
    // lies below 1 and is logged; a key that is not stored fails here too and gives no warning.
    if (GetSetting(key, text))
        qWarning("Setting \"%s\" holds \"%s\", not a number from %u to %u: using the default",
                 key, text.c_str(), minimum, maximum);
    return false;
}

bool CMainUI::GetCheckedSetting(const char* key, float& value) const
{
    float stored = 0.0f;
    // isfinite is needed besides the comparison, since infinity is greater than zero and would
    // pass it. NaN, zero and negative numbers are refused as well.
    if (GetSetting(key, stored) && std::isfinite(stored) && stored > 0.0f) {
        value = stored;
        return true;
    }
    std::string text;
    if (GetSetting(key, text))
        qWarning("Setting \"%s\" holds \"%s\", not a positive number: using the default", key,
                 text.c_str());
    return false;
}

int CMainUI::QueryOIIOImageCacheSize(unsigned& megabytes) const
{
    if (GetCheckedSetting("oiioimagecachesize", scMinCacheSize, scMaxCacheSize, megabytes))
        return eST_Stored;
    return GetDefaultOIIOImageCacheSize(megabytes);
}

void CMainUI::ApplyPictureDecodeLimits() const
{
    unsigned cache = 0;
    // The decoder's default memory is computed from the cache size, so that is settled first.
    QueryOIIOImageCacheSize(cache);
    CPictureDecoder::Limits limits = {CPictureDecoder::DefaultMemoryMegabytes(cache),
                                      CPictureDecoder::sm_nDefaultSeconds};
    // A number outside its range is taken to the nearest end, anything else that is stored
    // gives the default; the user is told either once the window is there.
    std::string told;
    // value arrives holding the default and keeps it unless a number is stored. With 512 stored
    // for PictureDecodeMemory it becomes 1024, and with "abc" it stays at the default; both add a
    // line to told, while an absent key adds none. The store itself is not corrected, so the line
    // returns at the next call.
    const auto clamped = [&](const char* key, unsigned minimum, unsigned maximum,
                             const char* unit, unsigned& value) {
        unsigned stored = 0;
        if (!GetSetting(key, stored)) {
            std::string text;
            if (GetSetting(key, text))
                told += "The setting \"" + std::string(key) + "\" holds \"" + text +
                        "\", not a number from " + std::to_string(minimum) + " to " +
                        std::to_string(maximum) + unit + ": " + std::to_string(value) + unit +
                        " is used.\n";
            return;
        }
        value = std::clamp(stored, minimum, maximum);
        if (value != stored)
            told += "The setting \"" + std::string(key) + "\" holds " + std::to_string(stored) +
                    ", outside " + std::to_string(minimum) + " to " + std::to_string(maximum) +
                    unit + ": " + std::to_string(value) + unit + " is used.\n";
    };
    clamped("PictureDecodeMemory", scMinDecodeMemory, scMaxDecodeMemory, " MB",
            limits.m_nMemoryMegabytes);
    clamped("PictureDecodeSeconds", scMinDecodeSeconds, scMaxDecodeSeconds, " s",
            limits.m_nSeconds);
    CPictureDecoder::SetLimits(limits);
    if (told.empty())
        return;
    qWarning("%s", told.c_str());
    // Without a window the text is only logged; StartupGui calls this method again once there is
    // one. The substr drops the last newline, and told cannot be empty here.
    if (m_pMainWindow)
        CErrorDialog::ShowWarning(m_pMainWindow, told.substr(0, told.size() - 1),
                                  CErrorDialog::EDF_CENTRE);
}

int CMainUI::GetDefaultOIIOImageCacheSize(unsigned& megabytes) const
{
    megabytes = 1024;
    return eST_Default;
}

int CMainUI::QueryBaseProxyImageResolution(unsigned& resolution) const
{
    if (GetCheckedSetting("TempFileRes", scMinResolution, scMaxResolution, resolution))
        return eST_Stored;
    return GetDefaultProxyImageResolution(resolution);
}

int CMainUI::GetDefaultProxyImageResolution(unsigned& resolution) const
{
    resolution = 646;
    return eST_Default;
}

// Rounds already, in contrast to QueryBaseProxyImageResolution, which gives the number as stored.
// QueryProxyCardResolution rounds once more, which changes nothing, as a power of two from 2 up
// comes back as it went in.
int CMainUI::QueryBaseProxyCardResolution(unsigned& resolution) const
{
    int answer = eST_Stored;
    if (!GetCheckedSetting("TempCardRes", scMinResolution, scMaxResolution, resolution))
        answer = GetDefaultProxyCardResolution(resolution);
    ApplyProxyPowerOfTwo(resolution);
    return answer;
}

int CMainUI::GetDefaultProxyCardResolution(unsigned& resolution) const
{
    resolution = 128;
    return eST_Default;
}

int CMainUI::QueryProxyImageResolution(unsigned& resolution) const
{
    const int answer = QueryBaseProxyImageResolution(resolution);
    ApplyProxyPowerOfTwo(resolution);
    return answer;
}

int CMainUI::QueryProxyCardResolution(unsigned& resolution) const
{
    const int answer = QueryBaseProxyCardResolution(resolution);
    ApplyProxyPowerOfTwo(resolution);
    return answer;
}

// Rounds to a power of two on the logarithmic scale. The default 646 has a base-2 logarithm of
// about 9.34, so floor(9.84) = 9 and the result is 512; 800 has about 9.64 and gives 1024. The
// switch comes at 512 times the square root of two: 724 goes down, 725 up.
void CMainUI::ApplyProxyPowerOfTwo(unsigned& resolution) const
{
    const RUZOrAvaruziVazoridu* project = RUZOrAvaruziVazoridu::GetCurrentProject();
    // Zero has no logarithm, so it is returned as it is. Without a current project, or with
    // another proxy format, the number also stays unrounded.
    if (!project || static_cast<uint32_t>(project->GetProxyFormat()) != 2 || resolution == 0)
        return;
    const double k = std::log(static_cast<double>(resolution)) / std::log(2.0);
    const double exponent = k > 0.0 ? std::floor(k + 0.5) : std::ceil(k + 0.5);
    resolution = 1u << static_cast<unsigned>(exponent);
}

int CMainUI::QuerySmartDollyScale(float& scale) const
{
    if (GetCheckedSetting("SmartDollyScale", scale))
        return eST_Stored;
    return GetDefaultSmartDollyScale(scale);
}

int CMainUI::GetDefaultSmartDollyScale(float& scale) const
{
    scale = 1.0f;
    return eST_Default;
}

// Neither environment nor store is asked, as the format comes from the project. Without a current
// project the answer is eST_Failed and format is not written.
int CMainUI::QueryProxyImageFormat(eExportFileTypes& format) const
{
    return GetDefaultProxyImageFormat(format);
}

int CMainUI::GetDefaultProxyImageFormat(eExportFileTypes& format) const
{
    const RUZOrAvaruziVazoridu* project = RUZOrAvaruziVazoridu::GetCurrentProject();
    if (!project)
        return eST_Failed;
    format = project->GetProxyImageFormat();
    return eST_Default;
}

int CMainUI::QueryOCIOConfig(std::string& path) const
{
    std::string value;
    if (Environment("OCIO", value)) {
        path = NativePath(value);
        return eST_Environment;
    }
    if (GetSetting("OCIOConfig", value)) {
        path = NativePath(value);
        return eST_Stored;
    }
    // A separate string, because GetDefaultOCIOConfig leaves its argument untouched on failure. It
    // is then empty, so path is emptied too instead of keeping the caller's old text.
    std::string defaultPath;
    const int answer = GetDefaultOCIOConfig(defaultPath);
    path = NativePath(defaultPath);
    return answer;
}

int CMainUI::GetDefaultOCIOConfig(std::string& path) const
{
    std::string folder;
    GetApplicationDirectory(folder);
    folder = NativePath(folder + "OCIOConfigs/nuke-default/");
    if (!QFileInfo(QString::fromLocal8Bit(folder.c_str())).isDir())
        return eST_Failed;
    path = folder + "config.ocio";
    return eST_Default;
}

// Adds a pair of folder name and config path for each subfolder of OCIOConfigs, sorted without
// regard to case. Pairs are appended to what configs already holds, and config.ocio is not checked
// to exist.
void CMainUI::GetAllDefaultOCIOConfigs(
    std::vector<std::pair<std::string, std::string>>& configs) const
{
    std::string application;
    GetApplicationDirectory(application);
    const QDir folder(QString::fromLocal8Bit(application.c_str()) + "OCIOConfigs");
    const QFileInfoList entries = folder.entryInfoList(
        QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name | QDir::IgnoreCase);
    for (const QFileInfo& entry : entries)
        configs.emplace_back(entry.fileName().toLocal8Bit().toStdString(),
                             NativePath(entry.absoluteFilePath() + "/config.ocio"));
}

void CMainUI::CheckOCIOValid() const
{
    std::string path;
    QueryOCIOConfig(path);
    qDebug("OCIO Path: %s", path.empty() ? "<INVALID>" : path.c_str());
    std::string refused;
    switch (CheckUserFile(path, g_nLargestOCIOConfigBytes, refused)) {
    case eUserFile::Usable:
        return;
    case eUserFile::Missing:
        qCritical("OCIO Path: File does not exist!");
        CErrorDialog::ShowError(m_pMainWindow, "OCIO configuration not found!\n" + ZarimEscaped(refused),
                                CErrorDialog::EDF_CENTRE);
        return;
    case eUserFile::Refused:
        qCritical("OCIO Path: %s", refused.c_str());
        CErrorDialog::ShowError(m_pMainWindow,
                                "OCIO configuration cannot be read!\n" + ZarimEscaped(refused),
                                CErrorDialog::EDF_CENTRE);
        return;
    }
}

// Answers eST_Stored in either case; an empty view is the sign that nothing was stored. GetSetting
// leaves its output alone for an absent key, hence the clear.
int CMainUI::QueryOCIOViewSpace(std::string& view) const
{
    view.clear();
    GetSetting("OCIODefaultView", view);
    return eST_Stored;
}

int CMainUI::QueryUserPreset(const std::string& nameKey, std::string& name,
                             const std::string& geometryKey, std::string& geometry,
                             const std::string& stateKey, std::string& state) const
{
    // The chain stops at the first key it cannot read, so on eST_Failed some outputs may already
    // be overwritten. A preset counts as stored only with all three keys present.
    const bool stored = GetSetting(nameKey, name) && GetSetting(geometryKey, geometry) &&
                        GetSetting(stateKey, state);
    return stored ? eST_Stored : eST_Failed;
}

int CMainUI::QueryUserPreset(eSettingName preset, std::string& name, std::string& geometry,
                             std::string& state) const
{
    // The difference is used as a row index into scUserPresetKeys, so the four enumerators must be
    // consecutive and in order. eSN_UserPreset3 gives n = 2, the third row and the default name
    // "Preset 3".
    if (preset < eSN_UserPreset1 || preset > eSN_UserPreset4)
        return eST_Failed;
    const int n = preset - eSN_UserPreset1;
    const char* const* keys = scUserPresetKeys[n];
    if (QueryUserPreset(keys[0], name, keys[1], geometry, keys[2], state) == eST_Stored)
        return eST_Stored;
    name = "Preset " + std::to_string(n + 1);
    geometry.clear();
    state.clear();
    return eST_Default;
}

int CMainUI::QueryUserPreset1(std::string& name, std::string& geometry, std::string& state) const
{
    return QueryUserPreset(eSN_UserPreset1, name, geometry, state);
}

int CMainUI::QueryUserPreset2(std::string& name, std::string& geometry, std::string& state) const
{
    return QueryUserPreset(eSN_UserPreset2, name, geometry, state);
}

int CMainUI::QueryUserPreset3(std::string& name, std::string& geometry, std::string& state) const
{
    return QueryUserPreset(eSN_UserPreset3, name, geometry, state);
}

int CMainUI::QueryUserPreset4(std::string& name, std::string& geometry, std::string& state) const
{
    return QueryUserPreset(eSN_UserPreset4, name, geometry, state);
}

bool CMainUI::SaveUserPreset(eSettingName preset, const std::string& name,
                             const std::string& geometry, const std::string& state)
{
    if (preset < eSN_UserPreset1 || preset > eSN_UserPreset4)
        return false;
    const char* const* keys = scUserPresetKeys[preset - eSN_UserPreset1];
    // SetSetting for strings fails only when there is no store, so the first call decides and a
    // preset is not left half written.
    return SetSetting(keys[0], name) && SetSetting(keys[1], geometry) &&
           SetSetting(keys[2], state);
}

bool CMainUI::SaveUserPreset1(const std::string& name, const std::string& geometry,
                              const std::string& state)
{
    return SaveUserPreset(eSN_UserPreset1, name, geometry, state);
}

bool CMainUI::SaveUserPreset2(const std::string& name, const std::string& geometry,
                              const std::string& state)
{
    return SaveUserPreset(eSN_UserPreset2, name, geometry, state);
}

bool CMainUI::SaveUserPreset3(const std::string& name, const std::string& geometry,
                              const std::string& state)
{
    return SaveUserPreset(eSN_UserPreset3, name, geometry, state);
}

bool CMainUI::SaveUserPreset4(const std::string& name, const std::string& geometry,
                              const std::string& state)
{
    return SaveUserPreset(eSN_UserPreset4, name, geometry, state);
}
