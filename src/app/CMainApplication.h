#pragma once

#include <QApplication>

#include <string>

class CMainUI;
class QFile;

// Program-wide texts. Until the application object exists the two version texts hold the build
// date.
extern std::string gstrApplicationName;
extern std::string PRODUCT_VERSION;
extern std::string gstrVersionShort;
extern std::string gstrVersion;

// The program's QApplication: dark style sheet, random seed, version texts, and the one log
// file that every qDebug, qWarning, qCritical and qFatal of every thread is written to.
class CMainApplication : public QApplication
{
    Q_OBJECT

public:
    CMainApplication(int& argc, char** argv, CMainUI* mainUI);
    ~CMainApplication() override;

    bool event(QEvent* event) override;
    // Once the start-up is over, an event whose work the system gives no memory for is dropped
    // and told (stderr and the log) instead of ending the program; during the start-up such a
    // failure ends the start.
    bool notify(QObject* receiver, QEvent* event) override;
    void StartupDone() { m_bStarted = true; }

    // The open log file, opened first when needed; null when there is to be no log.
    QFile* InitialiseLogFile();
    // Installs the message handler and opens the log when a path is set.
    void OneTimeLogFileInit();
    // ZARIM_LOG_LEVEL as a number; 0 when unset.
    unsigned GetLogLevel() const;
    // Logs the end of logging and gives messages back to Qt's default handler.
    static void ShutdownLogging();

private:
    CMainUI* m_pMainUI;
    bool m_bStarted = false;

    static QFile* sm_pLogFile;
    // The previous logs are rotated once per run, before the first opening.
    static bool sm_bLogRotated;
};

// Qt's message handler: one time-stamped line of the log file per message.
void SendToLogFile(QtMsgType type, const QMessageLogContext& context, const QString& text);
