// A host asks the studio for a large production map and is killed a few seconds later, as a
// host that crashes or is closed: how long the studio's GUI thread stalled meanwhile (its longest
// stretch of running or waiting for the disk without once sleeping in its event loop, sampled
// every 10 ms from /proc, whatever the machine's load), how long after the kill
// the render's job stopped its bands (its verbose log line, looked for every 10 ms), and how
// long the next host's Initialise took.
//
// With --write the map is written as well: first a whole render to its file, with the GUI
// thread's longest stall over it and how long it took; then a second render whose host is
// killed while the map is written (once the temporary file holds 1 MB), with how long after
// the kill the job was freed, the GUI thread's longest stall, whether any file of the map was
// left, and the next host's Initialise.
//
// Usage: bench_render_cancel [--write] [WIDTH [KILL_AFTER_MS [HOSTSIM LIBRARY]]]
//   (default 16000 4000, this build's hostsim and connection library; the library starts the
//   studio program beside it, so another build's pair measures that build; --write ignores
//   KILL_AFTER_MS)
#include <QByteArray>
#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QList>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <QStringList>
#include <QThread>

#include <algorithm>
#include <cstdio>
#include <initializer_list>

namespace
{
constexpr int kSampleMs = 10;
// The temporary file holds more than its header once its write is under way.
constexpr qint64 kWriteUnderWayBytes = qint64{1} << 20;

// Whether a thread sleeps (waits for an event) now, from its stat file.
bool Sleeps(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return true;
    const QByteArray stat = file.readAll();
    const int state = stat.lastIndexOf(')') + 2;
    return state >= 2 && state < stat.size() && (stat[state] == 'S' || stat[state] == 'I');
}

// The studio started for this run: the program whose environment names the run's log file.
qint64 StudioProcess(const QByteArray& mark)
{
    QDirIterator processes("/proc", QDir::Dirs | QDir::NoDotAndDotDot);
    while (processes.hasNext())
    {
        const QString folder = processes.next();
        QFile name(folder + "/comm");
        QFile environment(folder + "/environ");
        if (name.open(QIODevice::ReadOnly) && name.readAll().trimmed() == "Lumerin5" &&
            environment.open(QIODevice::ReadOnly) &&
            environment.readAll().split('\0').contains(mark))
            return processes.fileName().toLongLong();
    }
    return 0;
}

QByteArray RenderScript(int width, const QString& file)
{
    return "init 15 BenchHost 1.0\nshow\nnew 1\n"
           "settings <?xml version=\"1.0\"?><ZARIMSettings><ZARIMSetting>"
           "render_parameter_override,pr_env_size," +
           QByteArray::number(width) + ";pr_output_filename," + file.toUtf8() +
           ";pr_allow_rerender,true</ZARIMSetting></ZARIMSettings>\n"
           "echo rendering\nrender\n";
}

// The size of the largest file of that name under the folder; -1 when there is none.
qint64 FileSize(const QString& folder, const QString& name)
{
    qint64 size = -1;
    QDirIterator files(folder, {name}, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (files.hasNext())
    {
        files.next();
        size = std::max(size, files.fileInfo().size());
    }
    return size;
}

// The files of the map in its folder: the map itself and any staged copy of it.
int MapFiles(const QString& folder)
{
    return QDir(folder).entryList({"map.exr", ".map.exr*"}, QDir::Files | QDir::Hidden).size();
}

// One studio run in a private folder of its own, started by a host that asks for a map.
class CStudioRun
{
public:
    CStudioRun(const QString& hostsim, const QString& library)
        : m_strHostsim(hostsim)
        , m_strLibrary(library)
    {
    }

    bool Start(int width)
    {
        if (!m_Folder.isValid())
            return false;
        m_Environment = QProcessEnvironment::systemEnvironment();
        m_strLog = m_Folder.path() + "/program.log";
        m_Environment.insert("QT_QPA_PLATFORM", "offscreen");
        m_Environment.insert("ZARIM_LOG_FILE", m_strLog);
        m_Environment.insert("ZARIM_LOG_LEVEL", "1");
        m_Environment.insert("ZARIM_TEMPRENDER_DIR", m_Folder.path() + "/");
        for (const char* variable : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_RUNTIME_DIR"})
        {
            const QString path = m_Folder.path() + "/" + variable;
            QDir().mkpath(path);
            QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
            m_Environment.insert(variable, path);
        }
        QDir().mkpath(m_Folder.path() + "/XDG_CONFIG_HOME/Tessmoor");
        QFile settings(m_Folder.path() + "/XDG_CONFIG_HOME/Tessmoor/LumerinV5.conf");
        if (!settings.open(QIODevice::WriteOnly) ||
            settings.write("[General]\nGlCheckForUpdates=0\n") < 0)
            return false;
        settings.close();

        m_Host.setProcessEnvironment(m_Environment);
        m_Host.start(m_strHostsim, {m_strLibrary});
        if (!m_Host.waitForStarted(10000))
            return false;
        m_Host.write(RenderScript(width, m_Folder.path() + "/map.exr"));
        while (!m_Output.contains("\nrendering\n") && m_Host.waitForReadyRead(120000))
            m_Output += m_Host.readAllStandardOutput();
        const qint64 studio = StudioProcess(("ZARIM_LOG_FILE=" + m_strLog).toLocal8Bit());
        if (studio == 0)
        {
            std::fprintf(stderr, "no studio:\n%s\n", m_Output.constData());
            return false;
        }
        m_strGuiStat = QString("/proc/%1/task/%1/stat").arg(studio);
        m_Clock.start();
        return true;
    }

    // Sleeps one sample's time, then takes the GUI thread's state; the seconds since the start.
    double Sample()
    {
        QThread::msleep(kSampleMs);
        const double seconds = static_cast<double>(m_Clock.nsecsElapsed()) / 1e9;
        if (!Sleeps(m_strGuiStat))
        {
            if (m_fStallStart < 0.0)
                m_fStallStart = seconds;
            m_fLongestStall = std::max(m_fLongestStall, seconds - m_fStallStart);
        }
        else
            m_fStallStart = -1.0;
        return seconds;
    }

    // Whether the host has printed the answer to its render request, which it reads meanwhile.
    bool Rendered()
    {
        m_Host.waitForReadyRead(0);
        m_Output += m_Host.readAllStandardOutput();
        return m_Output.contains("render -> ");
    }
    QByteArray RenderAnswer() const
    {
        const int at = m_Output.indexOf("render -> ");
        return at < 0 ? "none" : m_Output.mid(at + 10).split('\n').front();
    }

    // From now on the log's new lines are looked at.
    bool FollowLog()
    {
        m_LogFile.setFileName(m_strLog);
        return m_LogFile.open(QIODevice::ReadOnly | QIODevice::Unbuffered) &&
               m_LogFile.seek(m_LogFile.size());
    }
    // Whether the log has had a line holding every one of the texts since FollowLog.
    bool LogHas(std::initializer_list<const char*> texts)
    {
        m_LogTail += m_LogFile.readAll();
        const int end = m_LogTail.lastIndexOf('\n') + 1;
        const QList<QByteArray> lines = m_LogTail.left(end).split('\n');
        m_LogTail.remove(0, end);
        return std::any_of(lines.begin(), lines.end(), [&](const QByteArray& line) {
            return std::all_of(texts.begin(), texts.end(),
                               [&](const char* text) { return line.contains(text); });
        });
    }

    void KillHost()
    {
        m_Host.kill();
        m_Host.waitForFinished(10000);
    }

    // The next host's Initialise from the same folder: its seconds and its answer.
    double NextInitialise(QByteArray& answer)
    {
        QProcess next;
        next.setProcessEnvironment(m_Environment);
        QElapsedTimer initialise;
        initialise.start();
        next.start(m_strHostsim, {m_strLibrary});
        next.write("init 15 BenchHost 1.0\nexit\nquit\n");
        next.closeWriteChannel();
        QByteArray output;
        while (!output.contains("init -> ") && next.waitForReadyRead(120000))
            output += next.readAllStandardOutput();
        const double seconds = static_cast<double>(initialise.nsecsElapsed()) / 1e9;
        next.waitForFinished(60000);
        output += next.readAllStandardOutput();
        const int at = output.indexOf("init -> ");
        answer = at < 0 ? "none" : output.mid(at + 8).split('\n').front();
        return seconds;
    }

    // Ends the host of a run that is not killed, and with it its studio.
    void Finish()
    {
        m_Host.write("exit\nquit\n");
        m_Host.closeWriteChannel();
        if (!m_Host.waitForFinished(60000))
            KillHost();
    }

    QString Folder() const { return m_Folder.path(); }
    double Now() const { return static_cast<double>(m_Clock.nsecsElapsed()) / 1e9; }
    double LongestStall() const { return m_fLongestStall; }

private:
    QString m_strHostsim;
    QString m_strLibrary;
    QTemporaryDir m_Folder;
    QProcessEnvironment m_Environment;
    QString m_strLog;
    QString m_strGuiStat;
    QProcess m_Host;
    QByteArray m_Output;
    QElapsedTimer m_Clock;
    double m_fLongestStall = 0.0;
    double m_fStallStart = -1.0;
    QFile m_LogFile;
    QByteArray m_LogTail;
};

int KillDuringRender(int width, int killAfterMs, const QString& hostsim, const QString& library)
{
    CStudioRun run(hostsim, library);
    if (!run.Start(width))
        return 1;
    while (run.Sample() * 1000.0 < killAfterMs)
    {
    }
    const double stallBeforeKill = run.LongestStall();
    // What the log held before the kill is not looked at.
    if (!run.FollowLog())
        return 1;
    run.KillHost();
    const double killedAt = run.Now();
    double now = killedAt, stoppedAt = -1.0;
    while (now < killedAt + 300.0 && stoppedAt < 0.0)
    {
        now = run.Sample();
        if (run.LogHas({"cancelling due to failed ProcessJob"}))
            stoppedAt = now;
    }
    const double cancelDelay = stoppedAt - killedAt;
    QByteArray answer;
    const double initSeconds = run.NextInitialise(answer);

    std::printf("map %d x %d, host killed %.1f s after its request\n", width, width / 2,
                killedAt);
    std::printf("  GUI thread's longest stall before the kill: %7.2f s (over the run: %.2f s)\n",
                stallBeforeKill, run.LongestStall());
    std::printf("  job's bands stopped after the kill:         %7.2f s%s\n", cancelDelay,
                stoppedAt < 0.0 ? " (not seen in 300 s)" : "");
    std::printf("  next host's Initialise:                     %7.2f s (%s)\n", initSeconds,
                answer.constData());
    return 0;
}

int KillDuringWrite(int width, const QString& hostsim, const QString& library)
{
    std::printf("map %d x %d written to its file\n", width, width / 2);
    {
        CStudioRun run(hostsim, library);
        if (!run.Start(width))
            return 1;
        double now = 0.0, writing = -1.0;
        while (!run.Rendered() && now < 1800.0)
        {
            now = run.Sample();
            if (writing < 0.0 && FileSize(run.Folder(), "PD-TMP.exr") >= kWriteUnderWayBytes)
                writing = now;
        }
        std::printf("  whole render:  %7.2f s (%s), the write from the temporary file's first "
                    "rows %.2f s, map files %d\n",
                    now, run.RenderAnswer().constData(), writing < 0.0 ? -1.0 : now - writing,
                    MapFiles(run.Folder()));
        std::printf("  GUI thread's longest stall over it, write included: %7.2f s\n",
                    run.LongestStall());
        run.Finish();
    }
    CStudioRun run(hostsim, library);
    if (!run.Start(width) || !run.FollowLog())
        return 1;
    double now = 0.0;
    while (FileSize(run.Folder(), "PD-TMP.exr") < kWriteUnderWayBytes && now < 1800.0)
        now = run.Sample();
    run.KillHost();
    const double killedAt = run.Now();
    double freedAt = -1.0;
    now = killedAt;
    // Both the render's job and its write are over once the job is freed.
    while (now < killedAt + 300.0 && freedAt < 0.0)
    {
        now = run.Sample();
        if (run.LogHas({"CleanUpMemoryFromCompletedJob", "- Production Render"}))
            freedAt = now;
    }
    QByteArray answer;
    const double initSeconds = run.NextInitialise(answer);
    std::printf("  host killed during the write, %.1f s after its request\n", killedAt);
    std::printf("  job freed after the kill:                    %7.2f s%s\n", freedAt - killedAt,
                freedAt < 0.0 ? " (not seen in 300 s)" : "");
    std::printf("  GUI thread's longest stall over the run:     %7.2f s\n", run.LongestStall());
    std::printf("  map files left (map and staged copies):      %d\n", MapFiles(run.Folder()));
    std::printf("  next host's Initialise:                      %7.2f s (%s)\n", initSeconds,
                answer.constData());
    return 0;
}
} // namespace

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    QStringList arguments = application.arguments().mid(1);
    const bool write = !arguments.isEmpty() && arguments.front() == "--write";
    if (write)
        arguments.pop_front();
    const int width = arguments.size() > 0 ? arguments[0].toInt() : 16000;
    const int killAfterMs = arguments.size() > 1 ? arguments[1].toInt() : 4000;
    const QString hostsim = arguments.size() > 3 ? arguments[2] : HOSTSIM;
    const QString library = arguments.size() > 3 ? arguments[3] : STUDIO_LIBRARY;
    return write ? KillDuringWrite(width, hostsim, library)
                 : KillDuringRender(width, killAfterMs, hostsim, library);
}
