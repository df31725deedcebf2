// The settings store: typed values by key in the native store.
#include "app/CMainUI.h"

#include <QSettings>
#include <QStringList>

#include <algorithm>
#include <cstring>

namespace {

// Reads, writes and removes single values (unsigned, float, string or raw bytes) through
// m_pSettings; without that store the methods change nothing and those with an answer return
// false. Keys and strings cross as Latin-1, which maps every byte to one character and back, so a
// string in any encoding returns unchanged. The number and string readers leave their output alone
// when the key is absent, but a failed number conversion writes zero along with the false.
QString Key(const std::string& key)
{
    return QString::fromLatin1(key.data(), static_cast<int>(key.size()));
}

} // namespace

bool CMainUI::GetSetting(const std::string& key, unsigned int& value) const
{
    if (!m_pSettings)
        return false;
    const QVariant stored = m_pSettings->value(Key(key));
    if (!stored.isValid())
        return false;
    bool ok = false;
    value = stored.toUInt(&ok);
    return ok;
}

bool CMainUI::SetSetting(const std::string& key, unsigned int value)
{
    if (!m_pSettings)
        return false;
    // True means only that the value was handed to QSettings, which writes it out later; a failed
    // write does not show here.
    m_pSettings->setValue(Key(key), value);
    return true;
}

bool CMainUI::GetSetting(const std::string& key, float& value) const
{
    if (!m_pSettings)
        return false;
    const QVariant stored = m_pSettings->value(Key(key));
    if (!stored.isValid())
        return false;
    bool ok = false;
    value = stored.toFloat(&ok);
    return ok;
}

bool CMainUI::SetSetting(const std::string& key, float value)
{
    if (!m_pSettings)
        return false;
    m_pSettings->setValue(Key(key), value);
    return true;
}

bool CMainUI::GetSetting(const std::string& key, std::string& value) const
{
    if (!m_pSettings)
        return false;
    const QVariant stored = m_pSettings->value(Key(key));
    if (!stored.isValid())
        return false;
    value = stored.toString().toLatin1().toStdString();
    return true;
}

bool CMainUI::SetSetting(const std::string& key, const std::string& value)
{
    if (!m_pSettings)
        return false;
    m_pSettings->setValue(Key(key), QString::fromLatin1(value.data(), static_cast<int>(value.size())));
    return true;
}

// On true the caller owns the array and must free it with delete[], also when size is 0, as an
// empty value still gets an array. For an absent key *data becomes null and size is not touched.
bool CMainUI::GetSetting(const std::string& key, char** data, int& size) const
{
    if (!m_pSettings || !data)
        return false;
    *data = nullptr;
    const QVariant stored = m_pSettings->value(Key(key));
    if (!stored.isValid())
        return false;
    const QByteArray bytes = stored.toByteArray();
    *data = new char[static_cast<size_t>(bytes.size())];
    std::memcpy(*data, bytes.constData(), static_cast<size_t>(bytes.size()));
    size = bytes.size();
    return true;
}

bool CMainUI::SetSetting(const std::string& key, const char* data, int size)
{
    // A negative size is refused because QByteArray would take it as a request to read up to a
    // terminating zero.
    if (!m_pSettings || (!data && size != 0) || size < 0)
        return false;
    m_pSettings->setValue(Key(key), QByteArray(data, size));
    return true;
}

void CMainUI::RemoveSetting(const std::string& key)
{
    if (m_pSettings)
        m_pSettings->remove(Key(key));
}

bool CMainUI::RemoveAllSettings(bool keepUserSettings)
{
    qDebug("Removing Settings:");
    if (!m_pSettings)
        return false;
    QStringList keys = m_pSettings->allKeys();
    if (keys.isEmpty()) {
        qDebug("\tNo settings to delete");
        return false;
    }
    qDebug("\tFound: %d settings", keys.size());
    if (keepUserSettings) {
        qDebug("\tLeaving user settings");
        keys.erase(std::remove_if(keys.begin(), keys.end(),
                                  [](const QString& key) {
                                      // "UserDir" and "UserPreset1Name" stay while "PresetDir"
                                      // goes; the match respects case.
                                      return key.startsWith("User", Qt::CaseSensitive);
                                  }),
                   keys.end());
    }
    qDebug("\tRemoving: %d settings", keys.size());
    for (const QString& key : keys)
        RemoveSetting(key.toLatin1().toStdString());
    qDebug("\t%d settings left", m_pSettings->allKeys().size());
    return true;
}
