#pragma once

#include <QObject>

#include <string>

class QNetworkAccessManager;
class QNetworkReply;

// Sends the version request and the usage records to the maker's web server over HTTPS and hands
// every reply text on. Usage records go out only while the installation token of a version
// request is held; a failed reply drops it.
class CInternetUpdater : public QObject
{
    Q_OBJECT

public:
    CInternetUpdater(const std::string& versionAddress, const std::string& featureAddress);

    // Keeps the token and sends the version request; whether a request was made.
    bool FetchVersioning(const std::string& product, const std::string& pluginName,
                         const std::string& token);
    // Sends one usage record; false, nothing sent, without a token.
    bool SendFeature(const std::string& feature, const std::string& data);
    // Compares dotted builds part by part as integers; false when current is older, when either
    // is empty or when their part counts differ.
    static bool IsVersionUpToDate(const QString& current, const QString& latest,
                                  bool& currentIsNewer);

signals:
    void signalPageReceived(const std::string& strPageContents);

public slots:
    void slotNAMReplyFinished(QNetworkReply* pReply);

private:
    bool Get(const std::string& address,
             std::initializer_list<std::pair<const char*, const std::string&>> query);

    std::string m_strVersionAddress;
    std::string m_strFeatureAddress;
    std::string m_strToken;
    QNetworkAccessManager* m_pNetwork = nullptr;
};
