// Memory and log of the studio program over many project loads from a host: the real connection
// library starts the studio program and sends LOADS empty project texts (each makes a new
// default project), one at a time. Every EVERY loads it prints the studio's resident memory and
// the size of its log, and what each grew per load since the previous line. Run it with
// MALLOC_ARENA_MAX or other allocator settings in the environment to see their effect (the
// studio inherits them). Another build's connection library can be measured the same way.
// bench_project_loads [LOADS [EVERY [LIBRARY]]]

#include "StudioProcess.h"
#include "StudioSession.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

double FileKB(const std::string& path)
{
    struct stat st;
    return stat(path.c_str(), &st) == 0 ? st.st_size / 1000.0 : -1;
}

} // namespace

int main(int argc, char** argv)
{
    const long loads = argc > 1 ? std::strtol(argv[1], nullptr, 10) : 1500;
    const long every = argc > 2 ? std::max(1L, std::strtol(argv[2], nullptr, 10)) : 100;
    StudioSession session(argc > 3 ? argv[3] : STUDIO_LIBRARY, "bench_project_loads");
    const pid_t studio = StudioProcess();
    if (!session.Started() || studio == 0) {
        std::fprintf(stderr, "the studio did not start\n");
        return 1;
    }
    using Text = const std::string&;
    const auto load = session.Entry<eDllReturn (*)(Text)>("LoadProject");
    if (!load) {
        std::fprintf(stderr, "the library lacks LoadProject\n");
        return 1;
    }
    const std::string log = session.Folder() + "/program.log";
    std::printf("studio %d, %ld empty project loads\n", int(studio), loads);
    std::printf("%7s %12s %12s %14s %14s\n", "loads", "resident MB", "log KB", "KB/load (mem)",
                "KB/load (log)");
    double lastMemory = StatusMB(studio, "VmRSS:"), lastLog = FileKB(log);
    std::printf("%7d %12.1f %12.1f\n", 0, lastMemory, lastLog);
    for (long done = 1; done <= loads; ++done) {
        const eDllReturn code = load(std::string());
        if (code != ZARIM_OK) {
            std::fprintf(stderr, "load %ld answered %d\n", done, int(code));
            return 1;
        }
        if (done % every != 0 && done != loads)
            continue;
        const long since = done % every == 0 ? every : done % every;
        const double memory = StatusMB(studio, "VmRSS:"), logKB = FileKB(log);
        std::printf("%7ld %12.1f %12.1f %14.1f %14.2f\n", done, memory, logKB,
                    (memory - lastMemory) * 1000.0 / since, (logKB - lastLog) / since);
        std::fflush(stdout);
        lastMemory = memory;
        lastLog = logKB;
    }
    return 0;
}
