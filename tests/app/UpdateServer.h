#pragma once

#include <gtest/gtest.h>

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkReply>
#include <QProcess>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QTemporaryDir>

#include <memory>
#include <string>
#include <vector>

// A self-signed certificate for 127.0.0.1, made by openssl.
inline bool MakeCertificate(const QString& folder, const QString& name)
{
    QProcess openssl;
    openssl.start(LUMERIN_OPENSSL,
                  {"req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1",
                   "-nodes", "-days", "1", "-subj", "/CN=127.0.0.1", "-addext",
                   "subjectAltName=IP:127.0.0.1", "-keyout", folder + "/" + name + ".key",
                   "-out", folder + "/" + name + ".pem"});
    return openssl.waitForFinished(30000) && openssl.exitCode() == 0;
}

// The Python HTTPS server of update_server.py on a folder of its own, with a certificate that
// this test process alone trusts.
class UpdateServer
{
public:
    // Made once per test program; "trusted" is added to the process's default CA list, and no
    // other certificate is trusted.
    static const QTemporaryDir& Certificates()
    {
        static QTemporaryDir folder;
        static const bool made = [] {
            if (!MakeCertificate(folder.path(), "trusted"))
                return false;
            QSslConfiguration config = QSslConfiguration::defaultConfiguration();
            config.addCaCertificates(folder.path() + "/trusted.pem");
            QSslConfiguration::setDefaultConfiguration(config);
            qRegisterMetaType<QNetworkReply*>();
            return true;
        }();
        EXPECT_TRUE(made);
        return folder;
    }

    explicit UpdateServer(const char* certificate = "trusted")
    {
        const QString certificates = Certificates().path() + "/" + certificate;
        if (!QFile::exists(certificates + ".pem")) {
            EXPECT_TRUE(MakeCertificate(Certificates().path(), certificate));
        }
        m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_process.start(LUMERIN_PYTHON, {LUMERIN_UPDATE_SERVER, m_folder.path(),
                                         certificates + ".pem", certificates + ".key"});
        EXPECT_TRUE(m_process.waitForStarted(10000));
        while (!m_process.canReadLine() && m_process.waitForReadyRead(10000)) {
        }
        m_nPort = m_process.readLine().trimmed().toInt();
        EXPECT_GT(m_nPort, 0);
    }

    ~UpdateServer()
    {
        m_process.kill();
        m_process.waitForFinished(5000);
    }

    std::string Base() const { return "https://127.0.0.1:" + std::to_string(m_nPort); }

    // The answer to a GET of the path, e.g. "version-check-v5.php".
    void SetBody(const char* path, const QByteArray& body)
    {
        QFile file(m_folder.filePath(QString(path) + ".body"));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(body);
    }

    // Every request so far, in order.
    std::vector<QJsonObject> Requests() const
    {
        std::vector<QJsonObject> requests;
        QFile log(m_folder.filePath("requests.log"));
        if (!log.open(QIODevice::ReadOnly))
            return requests;
        for (const QByteArray& line : log.readAll().split('\n')) {
            if (!line.isEmpty())
                requests.push_back(QJsonDocument::fromJson(line).object());
        }
        return requests;
    }

private:
    QTemporaryDir m_folder;
    QProcess m_process;
    int m_nPort = 0;
};
