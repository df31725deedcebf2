// Converts a 4096x2048 float image into a texture through the conversion helper and through
// OpenImageIO's texture maker alone, each in a child process of its own, and prints seconds,
// peak memory and, for the helper, the GUI thread's timer rate during the conversion.
#include "dialogs/CImageConversionHelperDlg.h"

#include <OpenImageIO/imagebuf.h>
#include <OpenImageIO/imagebufalgo.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTimer>

#include <cstdio>
#include <cstdlib>
#include <string>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

constexpr int kWidth = 4096;
constexpr int kHeight = 2048;

bool MakeSource(const std::string& path)
{
    OIIO::ImageSpec spec(kWidth, kHeight, 3, OIIO::TypeDesc::FLOAT);
    OIIO::ImageBuf buf(spec);
    const float start[3] = {0.0f, 0.5f, 4.0f};
    const float end[3] = {8.0f, 0.1f, 0.2f};
    OIIO::ImageBufAlgo::fill(buf, start, end, start, end);
    return buf.write(path);
}

// Runs in a child: converts and prints its figures on one line.
int RunHelper(int argc, char** argv, const std::string& source, const std::string& output)
{
    QApplication app(argc, argv);
    int ticks = 0;
    QTimer timer;
    QObject::connect(&timer, &QTimer::timeout, [&ticks] { ++ticks; });
    timer.start(10);
    QElapsedTimer clock;
    clock.start();
    const bool ok = CImageConversionHelperDlg::DoConversion(source, output, true);
    const double seconds = clock.elapsed() / 1000.0;
    std::printf("helper:       %s %.2f s, GUI timer %.1f Hz", ok ? "ok" : "FAILED", seconds,
                ticks / seconds);
    std::fflush(stdout);
    return ok ? 0 : 1;
}

int RunPlain(const std::string& source, const std::string& output)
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
    std::printf("make_texture: %s %.2f s", ok ? "ok" : "FAILED", clock.elapsed() / 1000.0);
    std::fflush(stdout);
    return ok ? 0 : 1;
}

// Runs this program again in the given mode (a fresh process: no threads inherited) and prints
// the child's peak memory after its line.
bool InChild(const char* mode, const std::string& source, const std::string& output)
{
    const pid_t pid = fork();
    if (pid == 0) {
        execl("/proc/self/exe", "bench_image_conversion", mode, source.c_str(), output.c_str(),
              static_cast<char*>(nullptr));
        std::_Exit(127);
    }
    int status = 0;
    rusage usage{};
    if (pid < 0 || wait4(pid, &status, 0, &usage) != pid)
        return false;
    std::printf(", peak memory %.1f MB\n", usage.ru_maxrss / 1024.0);
    std::fflush(stdout);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc == 4 && std::string(argv[1]) == "helper")
        return RunHelper(1, argv, argv[2], argv[3]);
    if (argc == 4 && std::string(argv[1]) == "plain")
        return RunPlain(argv[2], argv[3]);
    QTemporaryDir folder;
    if (!folder.isValid())
        return 1;
    const std::string dir = folder.path().toStdString();
    const std::string source = dir + "/source.exr";
    if (!MakeSource(source)) {
        std::fprintf(stderr, "cannot write %s\n", source.c_str());
        return 1;
    }
    std::printf("%dx%d RGB float into a tiled MIP-mapped lat-long texture\n", kWidth, kHeight);
    std::fflush(stdout);
    const bool helper = InChild("helper", source, dir + "/helper.tx");
    const bool plain = InChild("plain", source, dir + "/plain.tx");
    return helper && plain ? 0 : 1;
}
