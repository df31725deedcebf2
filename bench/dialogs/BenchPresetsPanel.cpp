// Starts the studio on a folder of 100 presets (copies of the built-in ones) and prints the time
// until every preset's thumbnail is shown, and the longest the GUI thread went without running
// its event loop meanwhile. Usage: bench_presets_panel [pool threads] (default: Qt's); for two
// cores run it under `taskset -c 0,1`.
#include "PrivateStudioFolders.h"
#include "app/CMainUI.h"
#include "dialogs/CPresetPanel.h"
#include "dialogs/CPresetWidget.h"

#include <QApplication>
#include <QDir>
#include <QDockWidget>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>
#include <QThreadPool>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace
{
const int kPresetCount = 100;
const qint64 kTimeoutMs = 60000;

// Writes the built-in records round-robin into the folder under new names, each with a file
// of tags.
bool MakePresets(const QString& folder)
{
    const QDir builtIn(LUMERIN_PRESETS_DIR);
    std::vector<QByteArray> bodies;
    for (const QString& name : builtIn.entryList({"*.xml"}, QDir::Files)) {
        QFile source(builtIn.filePath(name));
        if (!source.open(QIODevice::ReadOnly))
            return false;
        QByteArray body = source.readAll();
        // Drops the first line of the record so that the tags element can be written ahead of the
        // rest. A body without a newline stays whole, since indexOf gives -1 and nothing is
        // removed.
        body.remove(0, body.indexOf('\n') + 1);
        bodies.push_back(body);
    }
    if (bodies.empty() || !QDir().mkpath(folder))
        return false;
    // Files run from preset000.xml to preset099.xml. With 12 built-in records, preset012.xml would
    // repeat the first body.
    for (int i = 0; i < kPresetCount; ++i) {
        QFile preset(QDir(folder).filePath(QString("preset%1.xml").arg(i, 3, 10, QChar('0'))));
        if (!preset.open(QIODevice::WriteOnly) ||
            preset.write("<tags><tag>StudioLights</tag><version>24</version></tags>\n" +
                         bodies[size_t(i) % bodies.size()]) < 0)
            return false;
    }
    return true;
}

// A tile counts as shown once its drag image is no longer null.
size_t ShownCount(const CPresetPanel& panel)
{
    return size_t(std::count_if(
        panel.m_vecTiles.begin(), panel.m_vecTiles.end(),
        [](const auto& tile) { return !tile.first->m_pixDragImage.isNull(); }));
}

bool AllShown(const CPresetPanel& panel)
{
    return ShownCount(panel) == panel.m_vecTiles.size();
}
} // namespace

int main(int argc, char** argv)
{
    // Declared ahead of the application and the controller, so the folder is deleted only after
    // both are destroyed.
    QTemporaryDir home;
    if (!home.isValid())
        return 1;
    const std::string folder = home.path().toStdString();
    UsePrivateStudioFolders(folder);
    setenv("ZARIM_PRESETS_DIR", (folder + "/presets/").c_str(), 1);
    // The 0 keeps an OCIO value the caller has already set, whereas the presets folder above is
    // overwritten.
    setenv("OCIO", LUMERIN_OCIO_CONFIG, 0);
    // Qt reads the platform when QApplication is constructed, so this has to come first.
    if (!getenv("QT_QPA_PLATFORM"))
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    // Zero, negative or non-numeric arguments become one thread.
    const int threads =
        argc > 1 ? std::max(1, std::atoi(argv[1])) : QThread::idealThreadCount();

    std::setvbuf(stdout, nullptr, _IONBF, 0);
    QApplication application(argc, argv);
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString&) {});
    // Set before the studio starts, because start-up already asks for thumbnails.
    QThreadPool::globalInstance()->setMaxThreadCount(threads);
    if (!MakePresets(home.path() + "/presets")) {
        std::fprintf(stderr, "could not make the presets\n");
        return 1;
    }

    QElapsedTimer clock;
    clock.start();
    CMainUI controller;
    if (!controller.Startup(eSUM_Standalone))
        return 1;
    const qint64 startup = clock.elapsed();
    QDockWidget* dock = controller.GetDock("Presets");
    CPresetPanel* panel = dock ? dock->findChild<CPresetPanel*>() : nullptr;
    if (!panel)
        return 1;

    // Taken after start-up, so the time spent there is not counted as a gap.
    qint64 last = clock.elapsed();
    qint64 longest = 0;
    QTimer tick;
    // The timer fires on the GUI thread, so the time between two ticks shows how long the event
    // loop was held up. Ticks at 500, 501 and 548 ms give a longest gap of 47. The timeout is
    // checked here too, so it takes effect only once the loop runs again.
    QObject::connect(&tick, &QTimer::timeout, [&] {
        const qint64 now = clock.elapsed();
        longest = std::max(longest, now - last);
        last = now;
        if (AllShown(*panel) || now > kTimeoutMs)
            application.quit();
    });
    tick.start(1);
    application.exec();
    const qint64 total = clock.elapsed();
    // Asked again after the loop, because quitting may mean either completion or timeout.
    const bool done = AllShown(*panel);

    std::printf("presets: %zu, thumbnails shown: %zu, pool threads: %d\n",
                panel->m_vecTiles.size(), ShownCount(*panel), threads);
    std::printf("studio start-up (panel made, thumbnails asked for): %lld ms\n",
                static_cast<long long>(startup));
    std::printf("every thumbnail shown after: %lld ms%s\n", static_cast<long long>(total),
                done ? "" : " (timed out)");
    std::printf("longest GUI-thread gap after start-up: %lld ms\n",
                static_cast<long long>(longest));
    // 2 means thumbnails were still missing; the set-up failures above return 1.
    return done ? 0 : 2;
}
