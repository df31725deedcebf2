#include "app/CInternetUpdater.h"

#include <QCoreApplication>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QStringList>
#include <QUrl>
#include <QUrlQuery>

namespace {

// A request that moves no byte for this long ends as failed (a network thread the system did not
// make moves none).
constexpr int kTransferTimeoutMs = 10000;

// Qt's network manager loads the bearer plug-ins as it is made, and two of them wait for the
// system bus on a thread of Qt's own, for good where the system makes no more threads. It is
// made while no plug-in folder is known, so that it loads none; the folders come back at once.
QNetworkAccessManager* MakeNetworkManager(QObject* parent)
{
    const QStringList folders = QCoreApplication::libraryPaths();
    QCoreApplication::setLibraryPaths({});
    auto* manager = new QNetworkAccessManager(parent);
    QCoreApplication::setLibraryPaths(folders);
    return manager;
}

} // namespace

CInternetUpdater::CInternetUpdater(const std::string& versionAddress,
                                   const std::string& featureAddress)
    : m_strVersionAddress(versionAddress)
    , m_strFeatureAddress(featureAddress)
{
}

bool CInternetUpdater::Get(const std::string& address,
                           std::initializer_list<std::pair<const char*, const std::string&>> query)
{
    // Every value is percent-encoded in full, '+' and '&' included, so that no value can
    // change the request.
    QUrlQuery items;
    for (const auto& item : query) {
        const QByteArray value = QUrl::toPercentEncoding(
            QString::fromLatin1(item.second.data(), static_cast<int>(item.second.size())));
        items.addQueryItem(item.first, QString::fromLatin1(value));
    }
    QUrl url(QString::fromStdString(address));
    url.setQuery(items);
    // Made at the first request, so that a start without the check makes none.
    if (!m_pNetwork) {
        m_pNetwork = MakeNetworkManager(this);
        connect(m_pNetwork, &QNetworkAccessManager::finished, this,
                &CInternetUpdater::slotNAMReplyFinished);
    }
    QNetworkRequest request(url);
    request.setTransferTimeout(kTransferTimeoutMs);
    return m_pNetwork->get(request) != nullptr;
}

bool CInternetUpdater::FetchVersioning(const std::string& product, const std::string& pluginName,
                                       const std::string& token)
{
    m_strToken = token;
    const std::string products = pluginName.empty() ? product : product + "," + pluginName;
    return Get(m_strVersionAddress, {{"product", products}, {"token", m_strToken}});
}

bool CInternetUpdater::SendFeature(const std::string& feature, const std::string& data)
{
    if (m_strToken.empty())
        return false;
    return Get(m_strFeatureAddress, {{"feature", feature}, {"data", data}, {"token", m_strToken}});
}

void CInternetUpdater::slotNAMReplyFinished(QNetworkReply* pReply)
{
    if (!pReply) {
        m_strToken.clear();
        emit signalPageReceived("Error: No reply");
        return;
    }
    pReply->deleteLater();
    if (pReply->error() != QNetworkReply::NoError) {
        m_strToken.clear();
        emit signalPageReceived("Error: [" + std::to_string(pReply->error()) + "]");
        return;
    }
    QByteArray body = pReply->readAll();
    const int end = body.indexOf('\0');
    if (end >= 0)
        body.truncate(end);
    const std::string text = body.toStdString();
    if (text.rfind("<!DOCTYPE HTML", 0) == 0) {
        qDebug("Web Error: %s", text.c_str());
        return;
    }
    if (text == "FeatureReceived" || text == "FeatureFail")
        return;
    emit signalPageReceived(text);
}

bool CInternetUpdater::IsVersionUpToDate(const QString& current, const QString& latest,
                                         bool& currentIsNewer)
{
    currentIsNewer = false;
    if (current.isEmpty() || latest.isEmpty())
        return false;
    const QStringList currentParts = current.split('.');
    const QStringList latestParts = latest.split('.');
    if (currentParts.size() != latestParts.size())
        return false;
    for (int i = 0; i < currentParts.size(); ++i) {
        const qlonglong mine = currentParts[i].toLongLong();
        const qlonglong theirs = latestParts[i].toLongLong();
        if (mine < theirs)
            return false;
        if (mine > theirs) {
            currentIsNewer = true;
            return true;
        }
    }
    return true;
}
