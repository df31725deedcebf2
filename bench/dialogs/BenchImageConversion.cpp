// Converts a 4096x2048 float image into a texture through the conversion helper and through
// OpenImageIO's texture maker alone, each in a child process of its own, three times in turn, and
// prints seconds, peak memory and, for the helper, the GUI thread's timer rate during the
// conversion; then the best runs side by side (goal: the helper within 10% of the maker, and a
// GUI timer rate of at least 10 Hz).
#include "dialogs/CImageConversionHelperDlg.h"

#include <OpenImageIO/imagebuf.h>
#include <OpenImageIO/imagebufalgo.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

constexpr int kWidth = 4096;
constexpr int kHeight = 2048;
constexpr int kRounds = 3;

bool MakeSource(const std::string& path)
{
    OIIO::ImageSpec spec(kWidth, kHeight, 3, OIIO::TypeDesc::FLOAT);
    OIIO::ImageBuf buf(spec);
    const float start[3] = {0.0f, 0.5f, 4.0f};
    const float end[3] = {8.0f, 0.1f, 0.2f};
    OIIO::ImageBufAlgo::fill(buf, start, end, start, end);
    return buf.write(path);
}

// What a child measured: seconds and, for the helper, the GUI timer rate.
struct CRun
{
    double m_dSeconds = 0.0;
    double m_dTimerRate = 0.0;
    double m_dPeakMB = 0.0;
};

void Report(const std::string& resultFile, double seconds, double rate)
{
    std::ofstream(resultFile) << seconds << ' ' << rate << '\n';
}

// Runs in a child: converts through the helper while a 10 ms timer ticks on the GUI thread.
int RunHelper(char* program, const std::string& source, const std::string& output,
              const std::string& resultFile)
{
    if (qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    int argc = 1;
    char* argv[] = {program, nullptr};
    QApplication app(argc, argv);
    int ticks = 0;
    QTimer timer;
    QObject::connect(&timer, &QTimer::timeout, [&ticks] { ++ticks; });
    timer.start(10);
    QElapsedTimer clock;
    clock.start();
    const bool ok = CImageConversionHelperDlg::DoConversion(source, output, true);
    const double seconds = clock.elapsed() / 1000.0;
    Report(resultFile, seconds, ticks / seconds);
    return ok ? 0 : 1;
}

// Runs in a child: the texture maker alone with the helper's settings.
int RunPlain(const std::string& source, const std::string& output, const std::string& resultFile)
{
    OIIO::ImageSpec config(kWidth, kHeight, 3, OIIO::TypeDesc::FLOAT);
    config.tile_width = 64;
    config.tile_height = 64;
    config.tile_depth = 1;
    config.attribute("maketx:fileformatname", "exr");
    config.attribute("maketx:nomipmap", 0);
    QElapsedTimer clock;
    clock.start();
    const bool ok = OIIO::ImageBufAlgo::make_texture(OIIO::ImageBufAlgo::MakeTxEnvLatl, source,
                                                     output, config, nullptr);
    Report(resultFile, clock.elapsed() / 1000.0, 0.0);
    return ok ? 0 : 1;
}

// Runs this program again in the given mode (a fresh process: no threads inherited); false when
// the child failed.
bool InChild(const char* mode, const std::string& source, const std::string& output,
             const std::string& resultFile, CRun& run)
{
    const pid_t pid = fork();
    if (pid == 0) {
        execl("/proc/self/exe", "bench_image_conversion", mode, source.c_str(), output.c_str(),
              resultFile.c_str(), static_cast<char*>(nullptr));
        std::_Exit(127);
    }
    int status = 0;
    rusage usage{};
    if (pid < 0 || wait4(pid, &status, 0, &usage) != pid)
        return false;
    run.m_dPeakMB = usage.ru_maxrss / 1024.0;
    std::ifstream(resultFile) >> run.m_dSeconds >> run.m_dTimerRate;
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc == 5 && std::string(argv[1]) == "helper")
        return RunHelper(argv[0], argv[2], argv[3], argv[4]);
    if (argc == 5 && std::string(argv[1]) == "plain")
        return RunPlain(argv[2], argv[3], argv[4]);
    QTemporaryDir folder;
    if (!folder.isValid())
        return 1;
    const std::string dir = folder.path().toStdString();
    const std::string source = dir + "/source.exr";
    if (!MakeSource(source)) {
        std::fprintf(stderr, "cannot write %s\n", source.c_str());
        return 1;
    }
    std::printf("%dx%d RGB float into a tiled MIP-mapped lat-long texture, %d rounds\n", kWidth,
                kHeight, kRounds);
    CRun bestHelper{1e30, 0.0, 0.0};
    CRun bestPlain{1e30, 0.0, 0.0};
    double lowestRate = 1e30;
    for (int round = 0; round < kRounds; ++round) {
        CRun helper;
        CRun plain;
        if (!InChild("helper", source, dir + "/helper.tx", dir + "/helper.txt", helper) ||
            !InChild("plain", source, dir + "/plain.tx", dir + "/plain.txt", plain)) {
            std::fprintf(stderr, "a conversion failed\n");
            return 1;
        }
        std::printf("helper:       %.2f s, GUI timer %.1f Hz, peak memory %.1f MB\n",
                    helper.m_dSeconds, helper.m_dTimerRate, helper.m_dPeakMB);
        std::printf("make_texture: %.2f s, peak memory %.1f MB\n", plain.m_dSeconds,
                    plain.m_dPeakMB);
        std::fflush(stdout);
        if (helper.m_dSeconds < bestHelper.m_dSeconds)
            bestHelper = helper;
        if (plain.m_dSeconds < bestPlain.m_dSeconds)
            bestPlain = plain;
        lowestRate = std::min(lowestRate, helper.m_dTimerRate);
    }
    std::printf("best: helper %.2f s / make_texture %.2f s = %.2f; peak memory %.1f / %.1f MB = "
                "%.2f; lowest GUI timer rate %.1f Hz\n",
                bestHelper.m_dSeconds, bestPlain.m_dSeconds,
                bestHelper.m_dSeconds / bestPlain.m_dSeconds, bestHelper.m_dPeakMB,
                bestPlain.m_dPeakMB, bestHelper.m_dPeakMB / bestPlain.m_dPeakMB, lowestRate);
    return 0;
}
