// The online update check: the version request and the reading of its reply.
#include "app/CMainUI.h"

#include "app/CInternetUpdater.h"
#include "kit/CErrorDialog.h"
#include "kit/ZarimText.h"

#include <QCryptographicHash>
#include <QString>
#include <QSysInfo>

#include <algorithm>
#include <cstring>

namespace {

// Asks the update server for the newest builds and turns the reply into a single warning.
// DoOnlineUpdateCheck sends the request, and the reply comes back later through
// signalPageReceived, so the signal has to be connected before the first request goes out. The
// slot hands the text to ReadProductUpdate, which fills a CProductUpdate with a message and up to
// two setting keys, one for the program and one for the plugin. When the warning returns true
// those keys are stored as 1, and a later reply with the same builds finds them and leaves that
// part out.
const char* const scProduct = "Lumerin";
// Shown to the user with its dot but compared without it: IsVersionUpToDate receives 20161212.
const char* const scBuild = "2016.1212";

// The text after the first tag up to the next "<"; empty without either.
std::string TagValue(const std::string& piece, const char* tag)
{
    // In a piece that starts with the name tag followed by Lumerin, start is 0, from is 6 and end
    // is 13, so seven characters come back.
    const size_t start = piece.find(tag);
    if (start == std::string::npos)
        return std::string();
    const size_t from = start + std::strlen(tag);
    const size_t end = piece.find('<', from);
    return end == std::string::npos ? std::string() : piece.substr(from, end - from);
}

std::string WithoutDots(std::string text)
{
    // std::remove moves the kept characters forward and returns their new end; erase then cuts off
    // the tail, so 2016.1212 becomes 20161212.
    text.erase(std::remove(text.begin(), text.end(), '.'), text.end());
    return text;
}

// A received build as shown: its first four characters, a dot and its last four.
std::string Shown(const std::string& build)
{
    // 20161212 is shown as 2016.1212, the same form as scBuild, so the two versions in the message
    // can be compared by eye.
    const QString text = QString::fromStdString(build);
    return (text.left(4) + "." + text.right(4)).toStdString();
}

bool Ticked(const IZarimSettings& settings, const std::string& key)
{
    // When GetSetting returns false the key counts as not ticked, and so does a stored 0.
    unsigned value = 0;
    return settings.GetSetting(key, value) && value != 0;
}

} // namespace

void CMainUI::InitialiseOnlineUpdater()
{
    // Without the connection no reply could reach the slot, so a failure here also skips the check
    // at start-up.
    if (!connect(m_pInternetUpdater, &CInternetUpdater::signalPageReceived, this,
                 &CMainUI::slotProductUpdateRecieved)) {
        qCritical("Failed to connect online updater.");
        return;
    }
    if (m_bCheckForUpdates)
        DoOnlineUpdateCheck();
}

void CMainUI::DoOnlineUpdateCheck()
{
    const std::string pluginName = m_eStartUpMode == eSUM_Live ? m_strPluginName : std::string();
    // The installation: a one-way hash of the machine's id and the application's identity.
    const QByteArray machine = QSysInfo::machineUniqueId() + "/" + scProduct;
    // SHA-256 gives 64 hex digits, of which the first 32 are kept. The same machine id gives the
    // same token each time.
    const std::string token =
        QCryptographicHash::hash(machine, QCryptographicHash::Sha256).toHex().left(32).toStdString();
    qDebug("Checking online for updates ...");
    if (!m_pInternetUpdater->FetchVersioning(scProduct, pluginName, token))
        qCritical("Failed to start Internet Updater.");
}

bool CMainUI::DoOnlineFeatureRecord(const std::string& feature, const std::string& data)
{
    return m_pInternetUpdater->SendFeature(feature, data);
}

std::string CMainUI::ConvertPluginInternalNameToFriendlyName(const std::string& name)
{
    // The match is exact and respects case. The friendly name is for display; ReadProductUpdate
    // compares and builds its keys with the internal name.
    static const std::pair<const char*, const char*> scNames[] = {
        {"RTTDeltaGen", "Deltagen"},
        {"3DSMaxDotNet", "3dsMax"},
        {"DeepExploration", "Deep Exploration"},
        {"VisualEnterpriseAuthor", "Visual Enterprise Author"},
        {"keyshot", "Keyshot"},
    };
    for (const auto& entry : scNames) {
        if (name == entry.first)
            return entry.second;
    }
    return name;
}

bool CMainUI::ReadProductUpdate(const std::string& text, const std::string& pluginName,
                                const std::string& pluginVersion,
                                const std::string& downloadsAddress,
                                const IZarimSettings& settings, CProductUpdate& update)
{
    // Cleared first, so that an early return leaves no message or key from an earlier use of the
    // object.
    update = CProductUpdate();
    if (text.empty()) {
        qDebug("Failed to get update information from server: <no response>");
        return false;
    }
    // Searching backwards from position 0 can match at the start alone, so this is a prefix test
    // that does not scan the reply.
    if (text.rfind("Error: ", 0) == 0) {
        qDebug("Failed to get update information from server: %s", text.c_str());
        return false;
    }

    std::string latestMain, latestPluginName, latestPlugin;
    size_t at = text.find("<product>");
    while (at != std::string::npos) {
        const size_t next = text.find("<product>", at + 1);
        // With product tags at 10 and 90, the first piece is the 80 characters from 10, and the
        // last runs from 90 to the end because npos as a length means the rest.
        const std::string piece = text.substr(at, next == std::string::npos ? next : next - at);
        // Moved on before the checks below; otherwise the continue would read the same piece for
        // ever.
        at = next;
        const std::string name = TagValue(piece, "<name>");
        const std::string build = TagValue(piece, "<version>");
        if (name.empty() || build.empty())
            continue;
        // A later entry replaces an earlier one of its kind, so the last entry for the program and
        // the last one with another name count.
        if (name == scProduct) {
            latestMain = build;
        } else {
            latestPluginName = name;
            latestPlugin = build;
        }
    }

    const std::string friendly = ConvertPluginInternalNameToFriendlyName(pluginName);
    bool mainNewer = false, pluginNewer = false;
    // A reply that names no build of the program announces none.
    const bool mainUpToDate =
        latestMain.empty() ||
        CInternetUpdater::IsVersionUpToDate(QString::fromLatin1(WithoutDots(scBuild).c_str()),
                                            QString::fromStdString(latestMain), mainNewer);
    // Worked out even when the reply names another plugin; the value counts only once the names
    // match below.
    const bool pluginUpToDate = CInternetUpdater::IsVersionUpToDate(
        QString::fromStdString(WithoutDots(pluginVersion)), QString::fromStdString(latestPlugin),
        pluginNewer);
    if (mainNewer)
        qDebug("Running Lumerin Beta - reported as [%s] against the running [%s]",
               latestMain.c_str(), scBuild);
    if (pluginNewer)
        qDebug("Running plugin [%s] Beta - reported as [%s] against the running [%s]",
               friendly.c_str(), latestPlugin.c_str(), pluginVersion.c_str());

    bool pluginFine = true;
    // When no plugin is known and the reply names none, both names are empty and match, and an
    // empty pluginVersion keeps pluginFine true.
    if (latestPluginName == pluginName) {
        pluginFine = pluginVersion.empty() || pluginUpToDate;
    } else {
        qDebug("Plugin reported as [%s] yet somehow the updater reports plugin [%s]",
               pluginName.c_str(), latestPluginName.c_str());
    }
    if (mainUpToDate && pluginFine) {
        qDebug("Online update - everything up to date!");
        return false;
    }

    // The build is part of the key, so a tick stored under Lumerin-UpdateCheck-20161212 silences
    // that build alone, and the next one warns again.
    const std::string mainKey = std::string(scProduct) + "-UpdateCheck-" + latestMain;
    const std::string pluginKey = latestPluginName + "-UpdateCheck-" + latestPlugin;
    std::string message = "<center>";
    if (!mainUpToDate) {
        qDebug("Online update - Main application out of date [current version: %s vs latest "
               "reported version: v%s]",
               scBuild, Shown(latestMain).c_str());
        if (Ticked(settings, mainKey)) {
            qDebug("Supressing main app update message due to user prefs.");
        } else {
            message += "There is a newer build of Lumerin available for download<br/> Current "
                       "version: " +
                       std::string(scBuild) + "<br/> Latest version: " +
                       ZarimEscaped(Shown(latestMain)) + "<br/><br/>";
            // Recorded only when this part is in the message, so no tick is stored for a build the
            // user was not told about.
            update.m_strMainKey = mainKey;
        }
    }
    if (!pluginFine) {
        qDebug("Online update - Plugin %s is out of date [current version: v%s vs latest "
               "reported version: v%s]",
               friendly.c_str(), pluginVersion.c_str(), Shown(latestPlugin).c_str());
        if (Ticked(settings, pluginKey)) {
            qDebug("Supressing plugin update message due to user prefs.");
        } else {
            message += "There is a newer build of the " + ZarimEscaped(friendly) +
                       " plugin available for download<br/> Current version: " +
                       ZarimEscaped(pluginVersion) +
                       "<br/> Latest version: " + ZarimEscaped(Shown(latestPlugin)) +
                       "<br/><br/>";
            update.m_strPluginKey = pluginKey;
        }
    }
    // Both keys are empty when each outdated part was silenced by an earlier tick: a newer build
    // exists, but there is nothing to show.
    if (update.m_strMainKey.empty() && update.m_strPluginKey.empty())
        return false;

    const QString address = QString::fromStdString(downloadsAddress);
    // The link shows the address without its scheme: after a scheme of five letters the separator
    // is at 5 and the shown text starts at 8.
    const std::string linkText = address.mid(address.indexOf("://") + 3).toStdString();
    message += "<br/>You can download updates from <a style='color: #FF8000' href='" +
               ZarimEscaped(downloadsAddress) + "'>" + ZarimEscaped(linkText) + "</a></center>";
    update.m_strMessage = message;
    return true;
}

void CMainUI::slotProductUpdateRecieved(const std::string& text)
{
    CProductUpdate update;
    if (!ReadProductUpdate(text, m_strPluginName, m_strPluginVersion,
                           m_strUpdateServer + "/downloads", *this, update))
        return;
    // Unless this returns true no key is stored, and the same builds are announced again after the
    // next check.
    if (!CErrorDialog::ShowWarningWithDontShowMeAgainOption(m_pMainWindow, update.m_strMessage,
                                                            CErrorDialog::EDF_CENTRE))
        return;
    if (!update.m_strMainKey.empty())
        SetSetting(update.m_strMainKey, 1u);
    if (!update.m_strPluginKey.empty())
        SetSetting(update.m_strPluginKey, 1u);
}
