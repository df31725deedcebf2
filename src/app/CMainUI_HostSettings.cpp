// Host settings pushed as tagged text, the host renderer presets shipped beside the program and
// the host's choice of host and renderer.
#include "app/CMainUI.h"

#include "core/CLiveSettings.h"
#include "core/LogExcerpt.h"
#include "core/TaggedText.h"
#include "dialogs/CInitialSettings.h"
#include "kit/CErrorDialog.h"
#include "scene/project/RUZOrAvaruziVazoridu.h"
#include "views/CCanvasView.h"

#include <QFile>
#include <QString>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

namespace
{
// Compared byte for byte with the start of the settings text: a leading blank or an added encoding
// attribute makes the whole text refused.
const char kSettingsDeclaration[] = "<?xml version=\"1.0\"?>";
const char kSettingTag[] = "ZARIMSetting";
const char kCustomExportPresets[] = "custom_export_presets";
// Registered directly, without passing through IsExportPresetList, so a change here must keep to
// its rules by hand: at most five widths, none above 65536.
const char kTextureExportPresets[] = "512,1024,2048,4096,8192";
// In bytes and inclusive, for host and renderer display names alike.
const size_t kLongestPresetName = 32;
const int kMostExportPresets = 5;
const unsigned long kWidestExportPreset = 65536;

// Up to five widths separated by commas, each a decimal number from 1 to 65536.
bool IsExportPresetList(const std::string& value)
{
    int count = 0;
    size_t start = 0;
    // Runs once more when start equals the size, which is how an empty list and a trailing comma
    // are caught. For "512,1024" start goes 0, 4, 9 and the loop ends; for "512," it reaches 4,
    // the width there is empty and the list is refused.
    while (start <= value.size())
    {
        const size_t comma = std::min(value.find(',', start), value.size());
        const std::string width = value.substr(start, comma - start);
        // The length and digit checks must precede the conversion: std::stoul would throw on an
        // empty or non-numeric text and would accept a sign or leading blanks. Five digits also
        // keep the number at 99999 or less, so it cannot overflow.
        if (width.empty() || width.size() > 5 ||
            width.find_first_not_of("0123456789") != std::string::npos)
            return false;
        const unsigned long number = std::stoul(width);
        // The number is tested before the counter is raised, and a sixth width takes the counter
        // to 6 and is refused. Five digits alone would still let 70000 through, so the upper bound
        // is needed too.
        if (number == 0 || number > kWidestExportPreset || ++count > kMostExportPresets)
            return false;
        start = comma + 1;
    }
    return true;
}

// The text between the next opening tag of name and its closing tag; the cursor moves past the
// closing tag.
bool ReadGroup(const char** cursor, const char* name, std::string& body)
{
    // Works on a copy of the cursor, so a missing opening or closing tag leaves the caller's
    // position unchanged.
    const char* start = *cursor;
    if (!ReadToNode(&start, name))
        return false;
    const std::string closing = std::string("</") + name + ">";
    // Ends at the first closing tag of that name, so a group cannot hold another group of the same
    // name. The full tag with its bracket is searched: "</host>" does not stop at "</hostid>".
    const char* end = std::strstr(start, closing.c_str());
    if (!end)
        return false;
    body.assign(start, end);
    *cursor = end + closing.size();
    return true;
}

const char* SkipWhitespace(const char* text)
{
    // The cast is needed because std::isspace is undefined for negative values, which a plain char
    // holds for bytes above 127. The terminating zero is no whitespace, so the loop stops at the
    // end of the text.
    while (std::isspace(static_cast<unsigned char>(*text)))
        ++text;
    return text;
}

// A false return can also mean that the name was read but is longer than 32 bytes; text then holds
// the long name, and the callers give up the whole entry.
bool ReadPresetName(const char** cursor, const char* name, std::string& text)
{
    return ReadDataString(cursor, name, text) && text.size() <= kLongestPresetName;
}

bool ReadRenderer(const char** cursor, CRendererPresetData& renderer)
{
    // The fields are read from this renderer's own text, so a missing field fails here and is not
    // taken from the next renderer in the list.
    std::string body;
    if (!ReadGroup(cursor, "renderer", body))
        return false;
    const char* in = body.c_str();
    unsigned id = 0;
    if (!ReadDataString(&in, "rendererid", id) ||
        !ReadPresetName(&in, "rendererdisplaytext", renderer.m_strRendererName) ||
        !ReadDataString(&in, "fliplongitude", renderer.m_bFlip) ||
        !ReadDataString(&in, "degreerotation", renderer.m_fRotation))
        return false;
    renderer.m_nRendererId = static_cast<int>(id);
    return true;
}

// Reads one host and its renderers. On failure the host may be partly filled, so the caller must
// discard it.
bool ReadHost(const char** cursor, CHostPresetData& host)
{
    std::string body;
    if (!ReadGroup(cursor, "host", body))
        return false;
    const char* in = body.c_str();
    unsigned id = 0;
    unsigned count = 0;
    std::string list;
    if (!ReadDataString(&in, "hostid", id) ||
        !ReadPresetName(&in, "hostdisplaytext", host.m_strHostName) ||
        !ReadDataString(&in, "renderercount", count) || !ReadGroup(&in, "rendererlist", list))
        return false;
    host.m_nHostId = static_cast<int>(id);
    const char* renderers = list.c_str();
    // The stated count rules: fewer renderers than announced is a failure, while further ones in
    // the list are ignored. A count of 0 gives a host without renderers.
    for (unsigned index = 0; index < count; ++index)
    {
        CRendererPresetData renderer;
        if (!ReadRenderer(&renderers, renderer))
            return false;
        host.m_vecRenderers.push_back(renderer);
    }
    return true;
}

// Whether a render setting override of the settings text names a master file too long for
// the project; the length it names then.
bool NamesOverlongOutputFilename(const std::string& text, size_t& length)
{
    const char* cursor = text.c_str();
    if (!ReadToNode(&cursor, "ZARIMSettings"))
        return false;
    // The comma belongs to the prefix, so a longer key that merely begins with the same words does
    // not match. What follows the prefix is the value, the same split that ParseSettings makes at
    // the first comma.
    const std::string prefix =
        std::string(CProductionRenderDlg::sm_strRenderParameterOverride) + ",";
    std::string setting;
    // Goes through every setting and not just the first match, because the override may appear
    // more than once and a later one can be the overlong one.
    while (ReadDataString(&cursor, kSettingTag, setting))
    {
        if (setting.compare(0, prefix.size(), prefix) == 0 &&
            CProductionRenderDlg::CInitialSettings::HasOverlongOutputFilename(
                setting.substr(prefix.size()), length))
            return true;
    }
    return false;
}
} // namespace

// Works in two passes: first it collects key and value pairs and returns false at the first fault,
// then it registers them in the order of the text. A key given twice is therefore registered
// twice, the later value last.
bool CMainUI::ParseSettings(const std::string& text)
{
    if (text.compare(0, std::strlen(kSettingsDeclaration), kSettingsDeclaration) != 0)
        return false;
    // The group is read to its closing tag and must hold whole settings only: a text cut off
    // anywhere is refused. The whole text is checked before any of it is registered, so a
    // refused text changes nothing.
    const char* cursor = text.c_str();
    std::string group;
    if (!ReadGroup(&cursor, "ZARIMSettings", group))
        return false;
    const std::string opening = std::string("<") + kSettingTag + ">";
    std::vector<std::pair<std::string, std::string>> settings;
    std::string setting;
    for (const char* in = SkipWhitespace(group.c_str()); *in != '\0'; in = SkipWhitespace(in))
    {
        // The tag is compared at the current position before it is read, so stray text or another
        // element between two settings is refused and not skipped over.
        if (std::strncmp(in, opening.c_str(), opening.size()) != 0 ||
            !ReadDataString(&in, kSettingTag, setting))
            return false;
        // Splits at the first comma alone, so the value may hold commas:
        // "custom_export_presets,512,1024" gives the value "512,1024". An empty value is kept, but
        // a setting without a comma or with nothing before it is refused.
        const size_t comma = setting.find(',');
        if (comma == std::string::npos || comma == 0)
            return false;
        // The key is copied out before the setting is cut down to its value; in the other order
        // the key would be lost.
        std::string key = setting.substr(0, comma);
        setting.erase(0, comma + 1);
        if (key == kCustomExportPresets && !IsExportPresetList(setting))
            return false;
        settings.emplace_back(std::move(key), std::move(setting));
    }
    for (const auto& [key, value] : settings)
        CLiveSettings::sm_cSettings.RegisterSettingValue(key, value);
    return true;
}

void CMainUI::slotZARIM_MSG_SET_SETTINGS(RETVAL_PTR result, STDSTR_PTR settings)
{
    if (!result)
        return;
    if (!settings)
    {
        *result = ZARIM_PARAM_ERROR;
        return;
    }
    // Starts as failed, so the early return for an overlong master file reports ZARIM_FAILED,
    // while a text that ParseSettings refuses reports ZARIM_BAD_SETTINGS. The host's result is
    // written once, at the end.
    eDllReturn answer = ZARIM_FAILED;
    if (!RunWhole([&] {
            qDebug("ZARIM_MSG_SET_SETTINGS: %s", LogExcerpt(*settings).c_str());
            // Refused whole: a master file the project cannot hold would leave the next render
            // writing the previous one.
            size_t length = 0;
            // Must run before ParseSettings, which registers the settings as soon as its own
            // checks pass and has no way to take them back.
            if (NamesOverlongOutputFilename(*settings, length))
            {
                qCritical("ZARIM_MSG_SET_SETTINGS refused, nothing of it kept: the render "
                          "setting override's %s is %zu bytes long; the project's master file "
                          "holds at most %zu",
                          CProductionRenderDlg::CInitialSettings::sm_strPROutputFilePath, length,
                          RUZOrAvaruziVazoridu::sm_nFileLength - 1);
                return;
            }
            answer = ParseSettings(*settings) ? ZARIM_OK : ZARIM_BAD_SETTINGS;
        }))
        answer = ZARIM_FAILED;
    *result = answer;
}

void CMainUI::ApplyTextureProxyFormat()
{
    // Stays 0 when the query gives no resolution. The canvas then gets a plain update; otherwise
    // its live resolution becomes half the proxy's, 2048 giving 1024. With a resolution but no
    // canvas view neither is done, and the export presets are registered in each case.
    unsigned resolution = 0;
    QueryProxyImageResolution(resolution);
    if (resolution != 0 && m_NodeViews.m_pCanvas)
        m_NodeViews.m_pCanvas->UpdateLiveResolution(resolution / 2);
    else if (resolution == 0)
        UpdateCanvas(false, false);
    CLiveSettings::sm_cSettings.RegisterSettingValue(kCustomExportPresets, kTextureExportPresets);
}

// Carries a registered setting over into the project. Keys and values are compared with exact
// case, and a key not named here changes nothing.
void CMainUI::LiveSettingChanged(const std::string& key, const std::string& value)
{
    RUZOrAvaruziVazoridu& project = m_core.GetProjectSettings();
    if (key == "default_export_filetype")
    {
        // Another value than these two leaves the project's file type as it was.
        if (value == "hdr")
            project.m_eProxyImageFormat = eEFT_RadianceHDR;
        else if (value == "exr")
            project.m_eProxyImageFormat = eEFT_OpenEXR;
    }
    else if (key == "prman_textures")
    {
        // Exactly "false" switches the textures off; another value, even an empty one, switches
        // them on. Switching off removes the setting and its export presets but returns before the
        // project's proxy format and file type are touched.
        if (value == "false")
        {
            CLiveSettings::sm_cSettings.UnregisterSettingValue("prman_textures", value);
            CLiveSettings::sm_cSettings.UnregisterSettingValue(kCustomExportPresets, value);
            return;
        }
        ApplyTextureProxyFormat();
        project.SetProxyFormat(eProxyFormat2);
        project.m_eProxyImageFormat = eEFT_OpenEXR;
    }
    else if (key == CProductionRenderDlg::sm_strRenderParameterOverride)
        CProductionRenderDlg::CInitialSettings::InitialiseFromSettingsString(value, nullptr,
                                                                           &project);
}

void CMainUI::slotZARIM_MSG_SET_PROXY_FORMAT(RETVAL_PTR result, eProxyFormat format)
{
    if (!result)
        return;
    RUZOrAvaruziVazoridu& project = m_core.GetProjectSettings();
    // Must look at the project's format before the new one is stored, since the old value tells
    // whether texture presets are registered. Going from eProxyFormat2 to eProxyFormat0 removes
    // them; setting eProxyFormat2 again keeps them.
    if (format != eProxyFormat2 && project.GetProxyFormat() == eProxyFormat2)
        CLiveSettings::sm_cSettings.UnregisterSettingValue(kCustomExportPresets, "");
    project.SetProxyFormat(format);
    if (format == eProxyFormat2)
        ApplyTextureProxyFormat();
    project.m_eProxyImageFormat =
        (format == eProxyFormat0 || format == eProxyFormat2 || format == eProxyFormat3)
            ? eEFT_OpenEXR
            : eEFT_RadianceHDR;
    *result = ZARIM_OK;
}

void CMainUI::LoadHostRendererPresetData()
{
    std::string folder;
    GetApplicationDirectory(folder);
    // The file name is appended with no separator, so the folder must already end in one.
    QFile file(QString::fromLocal8Bit((folder + "HostPresets.xml").c_str()));
    // Asked before the file is opened. QFile gives size 0 for a file that does not exist, so a
    // missing file is reported with this message too.
    if (file.size() == 0)
    {
        CErrorDialog::ShowError(m_pMainWindow,
                                "Failed to load host renderer presets.\nZero length file "
                                "encountered.",
                                CErrorDialog::EDF_CENTRE);
        return;
    }
    if (!file.open(QIODevice::ReadOnly))
    {
        CErrorDialog::ShowError(m_pMainWindow,
                                "Failed to load host renderer presets.\nCannot open file for "
                                "reading",
                                CErrorDialog::EDF_CENTRE);
        return;
    }
    // One byte more than the file, preset to zero, because the parser takes a zero-terminated text
    // and would otherwise run past the end.
    std::vector<char> buffer(static_cast<size_t>(file.size()) + 1, '\0');
    const qint64 read = file.read(buffer.data(), file.size());
    // A short read, or the -1 of a failed one, is refused before parsing, so a cut text never
    // reaches the parser.
    if (read != file.size() || !LoadHostRendererPresetDataFromStream(buffer.data()))
        CErrorDialog::ShowError(m_pMainWindow,
                                "Failed to load host renderer presets.\nInvalid file data "
                                "encountered",
                                CErrorDialog::EDF_CENTRE);
}

bool CMainUI::LoadHostRendererPresetDataFromStream(const char* text)
{
    std::vector<CHostPresetData>& presets = m_core.GetProjectSettings().m_vecHostPresets;
    // Cleared before the first check, so a failed load, even one with a null text, leaves no
    // presets and not the earlier ones.
    presets.clear();
    if (!text)
        return false;
    const char* cursor = text;
    std::string magic;
    unsigned version = 0;
    std::string list;
    unsigned count = 0;
    if (!ReadDataString(&cursor, "magic", magic) || magic != "ZARIM_HRPD" ||
        !ReadDataString(&cursor, "version", version) || version == 0 ||
        !ReadGroup(&cursor, "hostlist", list))
        return false;
    const char* hosts = list.c_str();
    if (!ReadDataString(&hosts, "hostcount", count))
        return false;
    std::vector<CHostPresetData> loaded;
    // As with the renderers, the stated count rules: a missing host fails the load and extra ones
    // are ignored.
    for (unsigned index = 0; index < count; ++index)
    {
        CHostPresetData host;
        if (!ReadHost(&hosts, host))
            return false;
        loaded.push_back(host);
    }
    // The hosts are gathered in a local list and handed over when the last one has been read, so a
    // fault in the third host does not leave the first two behind.
    presets = loaded;
    return true;
}

void CMainUI::slotZARIM_MSG_GET_HOSTRENDERERS(RETVAL_PTR result, STDSTR_PTR hostRenderers)
{
    if (!result || !hostRenderers)
        return;
    hostRenderers->clear();
    m_core.GetProjectSettings().GetHostRenderers(*hostRenderers);
    *result = ZARIM_OK;
}

void CMainUI::slotZARIM_MSG_SET_HOSTANDRENDERER(RETVAL_PTR result, STDSTR_PTR host,
                                               STDSTR_PTR renderer)
{
    if (!result)
        return;
    if (!host || !renderer)
    {
        *result = ZARIM_PARAM_ERROR;
        return;
    }
    qDebug("ZARIM_MSG_SET_HOSTANDRENDERER: %s %s", host->c_str(), renderer->c_str());
    RUZOrAvaruziVazoridu& project = m_core.GetProjectSettings();
    // The renderer is looked up under the host's own id, so a renderer name known for another host
    // does not match. An unknown host gives a null renderer as well, and the one test below covers
    // both: past it, both pointers can be used.
    const CHostPresetData* hostPreset = project.LocateHostPresetData(*host);
    const CRendererPresetData* rendererPreset =
        hostPreset ? project.LocateRendererPresetData(hostPreset->m_nHostId, *renderer) : nullptr;
    if (!rendererPreset)
    {
        *result = ZARIM_UNKNOWN_HOST_RENDERER;
        return;
    }
    const bool made = project.SyncCurrentHostRendererSettings(hostPreset->m_nHostId,
                                                              rendererPreset->m_nRendererId);
    UpdateTitleText();
    *result = made ? ZARIM_OK : ZARIM_UNKNOWN_HOST_RENDERER;
}

// Looks up a preset without changing the project. A null pointer among the arguments ends the call
// with nothing written, not even the result; an unknown pair sets the result alone and leaves flip
// and rotation as they were.
void CMainUI::slotZARIM_MSG_GET_HOSTRENDERER_SETTINGS(RETVAL_PTR result, STDSTR_PTR host,
                                                     STDSTR_PTR renderer, BOOL_PTR flip,
                                                     FLOAT_PTR rotation)
{
    if (!result || !host || !renderer || !flip || !rotation)
        return;
    for (const CHostPresetData& hostPreset : m_core.GetProjectSettings().m_vecHostPresets)
    {
        // Whole names are compared without regard to case. A host that matches but lacks the
        // renderer does not end the search, so a later host of the same name is tried too; the
        // first full match wins.
        if (QString::fromStdString(hostPreset.m_strHostName)
                .compare(QString::fromStdString(*host), Qt::CaseInsensitive) != 0)
            continue;
        for (const CRendererPresetData& rendererPreset : hostPreset.m_vecRenderers)
        {
            if (QString::fromStdString(rendererPreset.m_strRendererName)
                    .compare(QString::fromStdString(*renderer), Qt::CaseInsensitive) == 0)
            {
                *flip = rendererPreset.m_bFlip;
                *rotation = rendererPreset.m_fRotation;
                *result = ZARIM_OK;
                return;
            }
        }
    }
    *result = ZARIM_UNKNOWN_HOST_RENDERER;
}

void CMainUI::slotZARIM_MSG_SET_HOSTRENDERER_TRANSFORM(RETVAL_PTR result, bool flip,
                                                      float rotation)
{
    if (!result)
        return;
    // NaN and the infinities are refused before the project is touched. Finite angles are passed
    // on as given, with no wrap to one turn: 720 stays 720 here.
    if (!std::isfinite(rotation))
    {
        *result = ZARIM_PARAM_ERROR;
        return;
    }
    qDebug("ZARIM_MSG_SET_HOSTRENDERER_TRANSFORM: %s %f", flip ? "Flip" : "Not Flipped",
           double(rotation));
    m_core.GetProjectSettings().SetCustomHostRendererTransform(flip, rotation);
    UpdateTitleText();
    *result = ZARIM_OK;
}
