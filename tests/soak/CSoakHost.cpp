#include "CSoakHost.h"

#include <QElapsedTimer>
#include <QTest>

CSoakHost::CSoakHost(const QString& hostsim, const QString& library)
    : m_strHostsim(hostsim), m_strLibrary(library)
{
    m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    QObject::connect(&m_process, &QProcess::readyReadStandardOutput, [this] { ReadLines(); });
}

CSoakHost::~CSoakHost()
{
    std::string error;
    Finish(error);
}

bool CSoakHost::Finish(std::string& error)
{
    if (m_process.state() != QProcess::NotRunning)
    {
        m_process.closeWriteChannel();
        if (!m_process.waitForFinished(30000))
        {
            m_process.kill();
            m_process.waitForFinished(5000);
            error = "hostsim did not end in 30 s";
            return false;
        }
    }
    if (m_process.exitStatus() != QProcess::NormalExit)
    {
        error = "hostsim crashed";
        return false;
    }
    if (m_process.exitCode() != 0)
    {
        error = "hostsim ended with exit code " + std::to_string(m_process.exitCode());
        return false;
    }
    return true;
}

bool CSoakHost::Start(std::string& error)
{
    m_process.start(m_strHostsim, {m_strLibrary});
    if (!m_process.waitForStarted(10000))
    {
        error = "hostsim did not start: " + m_process.errorString().toStdString();
        return false;
    }
    return true;
}

bool CSoakHost::Request(const std::string& command, std::string& result, std::string& error,
                        int timeoutMs)
{
    m_bRequesting = true;
    const bool answered = Await(command, result, error, timeoutMs);
    m_bRequesting = false;
    return answered;
}

bool CSoakHost::Await(const std::string& command, std::string& result, std::string& error,
                      int timeoutMs)
{
    m_strAwaited = command.substr(0, command.find(' ')) + " -> ";
    m_bAnswered = false;
    m_process.write((command + "\n").c_str());
    // The command is handed to the host now, not from the event loop: an event that keeps this
    // process busy first must not hold it back and count as the host's silence.
    m_process.waitForBytesWritten(timeoutMs);
    QElapsedTimer clock;
    clock.start();
    while (!m_bAnswered)
    {
        if (m_process.state() == QProcess::NotRunning)
        {
            error = "hostsim ended during \"" + command + "\"";
            return false;
        }
        if (clock.elapsed() > timeoutMs)
        {
            // This process may have been busy past the time itself: what hostsim has written
            // meanwhile is read before its silence counts.
            m_process.waitForReadyRead(0);
            if (m_bAnswered)
                break;
            error = "the host's \"" + command + "\" got no answer in " +
                    std::to_string(timeoutMs / 1000) + " s";
            return false;
        }
        QTest::qWait(2);
    }
    result = m_strResult;
    return true;
}

void CSoakHost::ReadLines()
{
    m_pending += m_process.readAllStandardOutput();
    int end = 0;
    while ((end = m_pending.indexOf('\n')) >= 0)
    {
        const std::string line = m_pending.left(end).toStdString();
        m_pending.remove(0, end + 1);
        if (line.rfind("cb ", 0) == 0)
            ++m_nCallbacks;
        else if (const size_t at = line.find(m_strAwaited);
                 !m_bAnswered && !m_strAwaited.empty() && at != std::string::npos)
        {
            // Text the library printed without a line end may stand before the result.
            m_strResult = line.substr(at + m_strAwaited.size());
            m_bAnswered = true;
        }
    }
}
