// A host asks the studio for a large production map and is killed a few seconds later, as a
// host that crashes or is closed: how long the studio's GUI thread stalled meanwhile (its longest
// stretch of running or waiting for the disk without once sleeping in its event loop, sampled
// every 10 ms from /proc, whatever the machine's load), how long after the kill
// the render's job stopped its bands (its verbose log line, looked for every 10 ms), and how
// long the next host's Initialise took.
//
// Usage: bench_render_cancel [WIDTH [KILL_AFTER_MS [HOSTSIM LIBRARY]]]
//   (default 16000 4000, this build's hostsim and connection library; the library starts the
//   studio program beside it, so another build's pair measures that build)
#include <QByteArray>
#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <QThread>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace
{
constexpr int kSampleMs = 10;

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
} // namespace

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    const int width = argc > 1 ? std::atoi(argv[1]) : 16000;
    const int killAfterMs = argc > 2 ? std::atoi(argv[2]) : 4000;
    const QString hostsim = argc > 4 ? argv[3] : HOSTSIM;
    const QString library = argc > 4 ? argv[4] : STUDIO_LIBRARY;
    QTemporaryDir folder;
    if (!folder.isValid())
        return 1;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    const QString log = folder.path() + "/program.log";
    environment.insert("QT_QPA_PLATFORM", "offscreen");
    environment.insert("ZARIM_LOG_FILE", log);
    environment.insert("ZARIM_LOG_LEVEL", "1");
    environment.insert("ZARIM_TEMPRENDER_DIR", folder.path() + "/");
    for (const char* variable : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_RUNTIME_DIR"})
    {
        const QString path = folder.path() + "/" + variable;
        QDir().mkpath(path);
        QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        environment.insert(variable, path);
    }
    QDir().mkpath(folder.path() + "/XDG_CONFIG_HOME/Tessmoor");
    QFile settings(folder.path() + "/XDG_CONFIG_HOME/Tessmoor/LumerinV5.conf");
    if (!settings.open(QIODevice::WriteOnly) ||
        settings.write("[General]\nGlCheckForUpdates=0\n") < 0)
        return 1;
    settings.close();

    QProcess host;
    host.setProcessEnvironment(environment);
    host.start(hostsim, {library});
    if (!host.waitForStarted(10000))
        return 1;
    host.write(RenderScript(width, folder.path() + "/map.exr"));
    QByteArray output;
    while (!output.contains("\nrendering\n") && host.waitForReadyRead(120000))
        output += host.readAllStandardOutput();
    const qint64 studio = StudioProcess(("ZARIM_LOG_FILE=" + log).toLocal8Bit());
    if (studio == 0)
    {
        std::fprintf(stderr, "no studio:\n%s\n", output.constData());
        return 1;
    }
    const QString gui = QString("/proc/%1/task/%1/stat").arg(studio);

    // The GUI thread's longest stretch of samples in which it never slept.
    QElapsedTimer clock;
    clock.start();
    double longestStall = 0.0, stallStart = -1.0;
    double killedAt = -1.0, stoppedAt = -1.0;
    QFile logFile(log);
    QByteArray logTail;
    const auto sample = [&] {
        QThread::msleep(kSampleMs);
        const qint64 now = clock.nsecsElapsed();
        const double seconds = static_cast<double>(now) / 1e9;
        if (!Sleeps(gui))
        {
            if (stallStart < 0.0)
                stallStart = seconds;
            longestStall = std::max(longestStall, seconds - stallStart);
        }
        else
            stallStart = -1.0;
        if (killedAt >= 0.0 && stoppedAt < 0.0 && logFile.isOpen())
        {
            logTail += logFile.readAll();
            if (logTail.contains("cancelling due to failed ProcessJob"))
                stoppedAt = seconds;
            logTail = logTail.right(256);
        }
        return seconds;
    };
    while (sample() * 1000.0 < killAfterMs)
    {
    }
    const double stallBeforeKill = longestStall;
    // What the log held before the kill is not looked at.
    if (!logFile.open(QIODevice::ReadOnly | QIODevice::Unbuffered) ||
        !logFile.seek(logFile.size()))
        return 1;
    host.kill();
    host.waitForFinished(10000);
    killedAt = static_cast<double>(clock.nsecsElapsed()) / 1e9;
    double now = killedAt;
    while (now < killedAt + 300.0 && stoppedAt < 0.0)
        now = sample();
    const double cancelDelay = stoppedAt - killedAt;

    QProcess next;
    next.setProcessEnvironment(environment);
    QElapsedTimer initialise;
    initialise.start();
    next.start(hostsim, {library});
    next.write("init 15 BenchHost 1.0\nexit\nquit\n");
    next.closeWriteChannel();
    QByteArray nextOutput;
    while (!nextOutput.contains("init -> ") && next.waitForReadyRead(120000))
        nextOutput += next.readAllStandardOutput();
    const double initSeconds = static_cast<double>(initialise.nsecsElapsed()) / 1e9;
    next.waitForFinished(60000);
    nextOutput += next.readAllStandardOutput();
    const int at = nextOutput.indexOf("init -> ");
    const QByteArray answer = at < 0 ? "none" : nextOutput.mid(at + 8).split('\n').front();

    std::printf("map %d x %d, host killed %.1f s after its request\n", width, width / 2,
                killedAt);
    std::printf("  GUI thread's longest stall before the kill: %7.2f s (over the run: %.2f s)\n",
                stallBeforeKill, longestStall);
    std::printf("  job's bands stopped after the kill:         %7.2f s%s\n", cancelDelay,
                stoppedAt < 0.0 ? " (not seen in 300 s)" : "");
    std::printf("  next host's Initialise:                     %7.2f s (%s)\n", initSeconds,
                answer.constData());
    return 0;
}
