/*
 * Sets up the Qt application and funnels Qt's messages into one log file. The constructor fills
 * the version texts and then installs SendToLogFile, which finds the application object, has
 * InitialiseLogFile open the file on demand and passes the line through g_repeats before writing
 * it. The open file, the rotation flag and the repeat counts are shared between threads, so they
 * are touched under g_logMutex. The destructor writes the outstanding summaries and the end mark,
 * closes the file and gives messages back to Qt.
 */
#include "app/CMainApplication.h"

#include "app/CMainUI.h"
#include "core/CLogRepeatSummary.h"
#include "kit/CPersonsWait.h"
#include "kit/KitResources.h"
#include "kit/ZarimStyleSheet.h"

#include <QFile>
#include <QFileInfo>
#include <QFileOpenEvent>
#include <QTextStream>
#include <QTime>

#include <unistd.h>

#include <cstdlib>
#include <mutex>
#include <new>
#include <sstream>

std::string gstrApplicationName = "Lumerin";
std::string PRODUCT_VERSION = "5.4";
std::string gstrVersionShort = __DATE__;
std::string gstrVersion = __DATE__;

QFile* CMainApplication::sm_pLogFile = nullptr;
bool CMainApplication::sm_bLogRotated = false;

namespace {

const char* const kBuildNumber = "2016.1212";

// One step per line: the open check, the write and the flush. Recursive so that a message raised
// while the log is being opened cannot deadlock its own thread.
std::recursive_mutex g_logMutex;
// Repeated lines of the log, under the same lock.
CLogRepeatSummary g_repeats;

// Works from the oldest file to the newest because QFile::rename does not replace an existing
// file: removing ".3" frees that name, and each rename then frees the name that the next one
// needs.
void RotateLogFiles(const QString& path)
{
    QFile::remove(path + ".3");
    QFile::rename(path + ".2", path + ".3");
    QFile::rename(path + ".1", path + ".2");
    QFile::rename(path, path + ".1");
}

const char* Prefix(QtMsgType type)
{
    switch (type) {
    case QtDebugMsg:
        return "Base Log: ";
    case QtWarningMsg:
        return " Verbose: ";
    case QtCriticalMsg:
        return "Critical: ";
    case QtFatalMsg:
        return " Fatal: ";
    default:
        // QtInfoMsg has no case of its own and lands here. The backslashes keep the question marks
        // from forming a trigraph.
        return "<\?\?\?\?\?\?>: ";
    }
}

void WriteLines(QTextStream& stream, const std::vector<std::string>& lines)
{
    const QString time = QTime::currentTime().toString(Qt::ISODate);
    for (const std::string& line : lines)
        stream << time << QString::fromStdString(line) << "\n";
}

} // namespace

CMainApplication::CMainApplication(int& argc, char** argv, CMainUI* mainUI)
    : QApplication(argc, argv)
    , m_pMainUI(mainUI)
{
    RegisterKitResources();
    setStyleSheet(gpStyleSheet);
    // Seeds qrand, the generator the program's random picks use.
    QT_WARNING_PUSH
    QT_WARNING_DISABLE_DEPRECATED
    qsrand(static_cast<uint>(QTime::currentTime().msec()));
    QT_WARNING_POP
    setQuitOnLastWindowClosed(false);
    // A drag the person has begun keeps the host's changes out until it ends.
    CPersonsWait::FollowGestures();

    std::ostringstream version;
    version << PRODUCT_VERSION;
    // Taken before the build is appended: the short text is "5.4", the long one "5.4 \nBuild:
    // 2016.1212\n".
    gstrVersionShort = version.str();
    version << " \nBuild: " << kBuildNumber << "\n";
    gstrVersion = version.str();

    OneTimeLogFileInit();
}

CMainApplication::~CMainApplication()
{
    {
        const std::lock_guard<std::recursive_mutex> lock(g_logMutex);
        if (sm_pLogFile) {
            QTextStream stream(sm_pLogFile);
            WriteLines(stream, g_repeats.Remaining());
            stream << "\n\n------------------- END LOG FILE -------------------\n\n";
            stream.flush();
            sm_pLogFile->flush();
            sm_pLogFile->close();
            delete sm_pLogFile;
            sm_pLogFile = nullptr;
        }
        // Nothing reopens (and so truncates) the closed log from here on.
        m_pMainUI = nullptr;
    }
    ShutdownLogging();
}

bool CMainApplication::event(QEvent* event)
{
    if (event->type() == QEvent::FileOpen && m_pMainUI) {
        const QString file = static_cast<QFileOpenEvent*>(event)->file();
        m_pMainUI->SetStartupProject(QFile::encodeName(file).toStdString());
        return true;
    }
    return QApplication::event(event);
}

bool CMainApplication::notify(QObject* receiver, QEvent* event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::bad_alloc&) {
        if (!m_bStarted)
            throw;
        static const char kDropped[] = "No memory for the work of an event: it was dropped";
        // Written straight to stderr first, since this needs no memory; the qCritical below may
        // allocate and fail again, which is why it has its own catch.
        static_cast<void>(::write(STDERR_FILENO, kDropped, sizeof kDropped - 1));
        static_cast<void>(::write(STDERR_FILENO, "\n", 1));
        try {
            qCritical("%s", kDropped);
        } catch (const std::bad_alloc&) {
        }
        return false;
    }
}

QFile* CMainApplication::InitialiseLogFile()
{
    const std::lock_guard<std::recursive_mutex> lock(g_logMutex);
    if (!m_pMainUI)
        return nullptr;
    if (sm_pLogFile)
        return sm_pLogFile;
    std::string logPath;
    // Despite the method's name, the answer is used as the path of the log file itself, and the
    // rotated copies add ".1" to ".3" to it.
    m_pMainUI->QueryLogDirectory(logPath);
    if (logPath.empty())
        return nullptr;
    const QString path = QString::fromStdString(logPath);
    // A folder, pipe or device is never rotated nor opened: opening a pipe would block.
    const QFileInfo info(path);
    if (info.exists() && !info.isFile())
        return nullptr;
    if (!sm_bLogRotated) {
        // Set before the attempt and never cleared: if the open below fails, the next message
        // tries to open again, but must not push the older logs down a second time.
        sm_bLogRotated = true;
        RotateLogFiles(path);
    }
    auto* file = new QFile(path);
    if (!file->open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Text |
                    QIODevice::Unbuffered)) {
        delete file;
        return nullptr;
    }
    sm_pLogFile = file;
    const QString stars(62, '*');
    QTextStream stream(sm_pLogFile);
    stream << "\n\n" << stars << "\n"
           << "Starting log file " << QTime::currentTime().toString(Qt::TextDate) << "\n"
           << stars << "\n";
    stream.flush();
    sm_pLogFile->flush();
    return sm_pLogFile;
}

void CMainApplication::OneTimeLogFileInit()
{
    qInstallMessageHandler(SendToLogFile);
    if (!m_pMainUI)
        return;
    std::string path;
    m_pMainUI->QueryLogDirectory(path);
    if (!path.empty())
        InitialiseLogFile();
}

unsigned CMainApplication::GetLogLevel() const
{
    if (!m_pMainUI)
        return 0;
    std::string level;
    m_pMainUI->QueryLogLevel(level);
    // Text that does not start with a number counts as 0: "2x" gives 2, "high" gives 0. A negative
    // number wraps to a large level.
    return level.empty() ? 0 : static_cast<unsigned>(std::atoi(level.c_str()));
}

void CMainApplication::ShutdownLogging()
{
    {
        const std::lock_guard<std::recursive_mutex> lock(g_logMutex);
        if (sm_pLogFile) {
            QTextStream stream(sm_pLogFile);
            // Remaining zeroes the left-out counts, so a later call does not report the same
            // copies twice.
            WriteLines(stream, g_repeats.Remaining());
        }
    }
    qDebug("Shutting down logging");
    qInstallMessageHandler(nullptr);
}

void SendToLogFile(QtMsgType type, const QMessageLogContext&, const QString& text)
{
    auto* application = qobject_cast<CMainApplication*>(QCoreApplication::instance());
    if (!application)
        return;
    // At level 0 only qWarning messages are left out; the other types do not depend on the level.
    const bool wanted = type != QtWarningMsg || application->GetLogLevel() != 0;
    const std::lock_guard<std::recursive_mutex> lock(g_logMutex);
    // Comes before the test of wanted, so even a warning that is left out opens the log.
    QFile* file = application->InitialiseLogFile();
    if (!file || !wanted)
        return;
    QTextStream stream(file);
    const std::string line = text.toStdString();
    // Qt ends the program after a fatal message, so that line bypasses the repeat counts, which
    // could otherwise hold it back.
    WriteLines(stream, type == QtFatalMsg ? std::vector<std::string>{Prefix(type) + line}
                                          : g_repeats.Pass(Prefix(type), line));
    stream.flush();
    file->flush();
}
