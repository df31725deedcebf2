// Start-up of the studio program as the connection library starts it ("live", from its own
// folder), each start with private, empty user folders: the time from the spawn until its request
// end runs (from then on it answers a host's pings; a host pings for 10 s) and the processor time
// the program used until then, and the time until its main thread goes idle (start-up done, the
// event loop waiting for the host) with the processor time of the program until then. Processor time does not depend on the machine's
// load; the times do. Prints every start and the medians.
// bench_startup [STARTS [PROGRAM]]

#include <fcntl.h>
#include <glob.h>
#include <signal.h>
#include <spawn.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

double MsSince(Clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// User and system time of every thread of the process, or of its main thread, in ms; -1 once it
// is gone.
double CpuMs(pid_t pid, bool mainThread = false)
{
    const std::string process = "/proc/" + std::to_string(pid);
    std::ifstream stat(mainThread ? process + "/task/" + std::to_string(pid) + "/stat"
                                  : process + "/stat");
    std::string line;
    if (!std::getline(stat, line))
        return -1;
    std::istringstream fields(line.substr(line.rfind(')') + 2));
    std::string skip;
    for (int field = 3; field < 14; ++field)
        fields >> skip;
    long long user = 0, system = 0;
    fields >> user >> system;
    return double(user + system) * 1000.0 / double(sysconf(_SC_CLK_TCK));
}

bool LockHeld(const std::string& path)
{
    const int fd = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0)
        return false;
    const bool held = flock(fd, LOCK_EX | LOCK_NB) != 0;
    close(fd);
    return held;
}

double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.empty() ? 0.0 : values[values.size() / 2];
}

struct Start
{
    double channelMs = -1, channelCpuMs = -1, idleMs = -1, idleCpuMs = -1;
};

Start Run(const std::string& program)
{
    Start result;
    char folderName[] = "/tmp/bench-startup.XXXXXX";
    if (!mkdtemp(folderName))
        return result;
    const std::string folder = folderName;
    for (const char* sub : {"runtime", "config", "config/Tessmoor", "data", "home", "tmp"})
        mkdir((folder + "/" + sub).c_str(), 0700);
    std::ofstream(folder + "/config/Tessmoor/LumerinV5.conf") << "[General]\nGlCheckForUpdates=0\n";
    setenv("HOME", (folder + "/home").c_str(), 1);
    setenv("XDG_RUNTIME_DIR", (folder + "/runtime").c_str(), 1);
    setenv("XDG_CONFIG_HOME", (folder + "/config").c_str(), 1);
    setenv("XDG_DATA_HOME", (folder + "/data").c_str(), 1);
    setenv("TMPDIR", (folder + "/tmp").c_str(), 1);
    setenv("ZARIM_LOG_FILE", (folder + "/program.log").c_str(), 1);
    setenv("QT_QPA_PLATFORM", "offscreen", 1);

    const std::string directory = std::filesystem::path(program).parent_path().string();
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addchdir_np(&actions, directory.c_str());
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    char* const argv[] = {const_cast<char*>(program.c_str()), const_cast<char*>("live"), nullptr};
    pid_t pid = 0;
    const Clock::time_point start = Clock::now();
    const int error = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    if (error == 0) {
        const std::string lock = folder + "/runtime/ZARIMSharedMemoryRunningMutexR2";
        while (MsSince(start) < 60000 && CpuMs(pid) >= 0) {
            if (LockHeld(lock)) {
                result.channelMs = MsSince(start);
                result.channelCpuMs = CpuMs(pid);
                break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        // Idle: the main thread used at most 20 ms in the last 500 ms (the host link's and the
        // render view's timers keep it and other threads from standing still).
        std::vector<std::pair<double, double>> samples; // time, main thread's processor time
        while (MsSince(start) < 60000) {
            const double main = CpuMs(pid, true);
            if (main < 0)
                break;
            samples.emplace_back(MsSince(start), main);
            const auto window = std::find_if(samples.begin(), samples.end(), [&](const auto& p) {
                return samples.back().first - p.first <= 500;
            });
            if (window != samples.begin() && samples.back().second - window->second <= 20) {
                result.idleMs = window->first;
                result.idleCpuMs = CpuMs(pid);
                break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        kill(pid, SIGKILL);
        waitpid(pid, nullptr, 0);
    }
    // The blocks of a killed program are named after its lock folder.
    struct stat runtime;
    if (stat((folder + "/runtime").c_str(), &runtime) == 0) {
        char pattern[160];
        std::snprintf(pattern, sizeof pattern, "/dev/shm/ZARIMSharedMemory?.%u.%llx-%llx.*",
                      unsigned(getuid()), static_cast<unsigned long long>(runtime.st_dev),
                      static_cast<unsigned long long>(runtime.st_ino));
        glob_t blocks{};
        if (glob(pattern, 0, nullptr, &blocks) == 0)
            for (size_t i = 0; i < blocks.gl_pathc; ++i)
                unlink(blocks.gl_pathv[i]);
        globfree(&blocks);
    }
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
    return result;
}

} // namespace

int main(int argc, char** argv)
{
    const int starts = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
    const std::string program = argc > 2 ? argv[2] : LUMERIN5_PROGRAM;
    std::printf("%s live, %d starts\n", program.c_str(), starts);
    std::printf("%5s %16s %16s %16s %16s\n", "start", "channel ms", "cpu ms then", "idle ms",
                "cpu ms then");
    std::vector<double> channel, channelCpu, idle, idleCpu;
    for (int i = 1; i <= starts; ++i) {
        const Start s = Run(program);
        if (s.channelMs < 0) {
            std::fprintf(stderr, "start %d: the request end never ran\n", i);
            return 1;
        }
        std::printf("%5d %16.0f %16.0f %16.0f %16.0f\n", i, s.channelMs, s.channelCpuMs, s.idleMs,
                    s.idleCpuMs);
        channel.push_back(s.channelMs);
        channelCpu.push_back(s.channelCpuMs);
        idle.push_back(s.idleMs);
        idleCpu.push_back(s.idleCpuMs);
    }
    std::printf("%5s %16.0f %16.0f %16.0f %16.0f\n", "med", Median(channel), Median(channelCpu),
                Median(idle), Median(idleCpu));
    return 0;
}
