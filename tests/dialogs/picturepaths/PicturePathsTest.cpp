// Every way a picture comes in (image light, texture conversion, backplate, the render view's
// backplate, image matcher, display transform), each run by bench_picture_paths on one file in
// a process of its own, on files tests/support/make_pictures.py writes: hostile files are
// answered, and the user's file is opened once per load.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

const char* const kPaths[] = {"light",   "convert",   "backplate", "glowvex",
                              "matcher", "transform", "project"};
// A run that has not answered by now is stuck: a safety net, not a measurement (the answer times
// under the default limits are bench/dialogs/picture_paths.py's).
const int kDeadlineSeconds = 120;
// The decoder's limits in these runs, small so that a file claiming a large picture is refused
// by them at once instead of decoded to gigabytes (the decoder with its libraries and threads
// maps about 600 MB before it reads a byte, so less would refuse every picture).
const char* const kDecodeMegabytes = "1024";
const char* const kDecodeSeconds = "10";
// A run may map no more than this, so that a path that holds whole decoded images fails here
// instead of taking the machine's memory.
const rlim_t kAddressSpace = 4ull << 30;

struct CRun
{
    bool finished = false; // before the deadline
    int status = 0;
    std::string output;
};

// Runs a program in a process group of its own under the address-space limit, its standard
// output read from a file; the group is killed at the deadline.
CRun RunLimited(const std::vector<std::string>& arguments, const std::string& folder)
{
    const std::string output = folder + "/run.out";
    std::vector<char*> argv;
    for (const std::string& argument : arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    const pid_t child = fork();
    if (child == 0) {
        setpgid(0, 0);
#if !defined(__SANITIZE_ADDRESS__) && !defined(__SANITIZE_THREAD__)
        // A sanitizer's shadow memory does not fit an address-space limit.
        const struct rlimit limit = {kAddressSpace, kAddressSpace};
        setrlimit(RLIMIT_AS, &limit);
#endif
        const int out = open(output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        const int none = open("/dev/null", O_WRONLY);
        if (out < 0 || none < 0 || dup2(out, 1) < 0 || dup2(none, 2) < 0)
            _exit(126);
        execv(argv[0], argv.data());
        _exit(127);
    }
    CRun run;
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(kDeadlineSeconds);
    while (child > 0) {
        const pid_t done = waitpid(child, &run.status, WNOHANG);
        if (done == child) {
            run.finished = true;
            break;
        }
        if (done < 0 || std::chrono::steady_clock::now() > end) {
            kill(-child, SIGKILL);
            waitpid(child, &run.status, 0);
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    std::ifstream in(output);
    std::stringstream text;
    text << in.rdbuf();
    run.output = text.str();
    return run;
}

// A folder of this test's own with the pictures named, made by the generator.
class CPictureFolder
{
public:
    explicit CPictureFolder(const std::vector<std::string>& names)
    {
        const char* tmp = std::getenv("TMPDIR");
        std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/pictures.XXXXXX";
        if (mkdtemp(pattern.data()))
            m_strPath = pattern;
        std::vector<std::string> make = {"/usr/bin/python3", MAKE_PICTURES, m_strPath};
        make.insert(make.end(), names.begin(), names.end());
        if (m_strPath.empty())
            return;
        const CRun run = RunLimited(make, m_strPath);
        m_bMade = run.finished && WIFEXITED(run.status) && WEXITSTATUS(run.status) == 0;
    }
    ~CPictureFolder()
    {
        std::error_code ignored;
        std::filesystem::remove_all(m_strPath, ignored);
    }

    bool Made() const { return m_bMade; }
    std::string File(const std::string& name) const { return m_strPath + "/" + name; }
    const std::string& Path() const { return m_strPath; }

private:
    std::string m_strPath;
    bool m_bMade = false;
};

struct CCase
{
    const char* file;
    bool refused; // no path may take it
};

// What every path owes each file: an answer (taken, or refused with its reason) in time, never a
// crash; a light that takes a file holds a picture of it; the process stays under 2.5 GB and a
// light of an honest picture is made and shaded after it.
const CCase kCases[] = {
    {"progressive-1.jpg", false}, {"progressive-4.jpg", false}, {"progressive-10.jpg", false},
    {"arithmetic-1.jpg", false},  {"arithmetic-4.jpg", false},  {"arithmetic-10.jpg", false},
    {"bigtiff-wrap.tif", false},  {"lying.bmp", false},         {"small-tiles.tif", false},
    {"empty.exr", true},          {"multipart.exr", false},
};

class PicturePathsAnswer : public ::testing::TestWithParam<CCase>
{
};

TEST_P(PicturePathsAnswer, EveryPathAnswersInTimeAndStaysUsable)
{
    const CCase& c = GetParam();
    const CPictureFolder folder({c.file, "small.exr"});
    ASSERT_TRUE(folder.Made());
    const std::string picture = folder.File(c.file);
    const std::string escaped =
        std::regex_replace(picture, std::regex(R"([.^$|()\[\]{}*+?\\])"), R"(\$&)");
    const std::regex answer(
        escaped + R"(: (taken|refused|no picture)(?: \((.*)\))?, [\d.]+ s, peak (\d+) MB)");
    for (const char* path : kPaths) {
        SCOPED_TRACE(std::string(path) + " " + c.file);
        const CRun run = RunLimited({BENCH_PICTURE_PATHS, "--decode-mb", kDecodeMegabytes,
                                     "--decode-seconds", kDecodeSeconds, path, picture,
                                     folder.Path(), folder.File("small.exr")},
                                    folder.Path());
        std::smatch told;
        if (!run.finished) {
            ADD_FAILURE() << "no answer within " << kDeadlineSeconds << " s";
            continue;
        }
        if (!WIFEXITED(run.status) || WEXITSTATUS(run.status) != 0) {
            ADD_FAILURE() << (WIFSIGNALED(run.status)
                                  ? "ended by signal " + std::to_string(WTERMSIG(run.status))
                                  : "exit status " + std::to_string(WEXITSTATUS(run.status)))
                          << "\n" << run.output;
            continue;
        }
        if (!std::regex_search(run.output, told, answer)) {
            ADD_FAILURE() << "no answer told:\n" << run.output;
            continue;
        }
        EXPECT_NE(told[1], "no picture") << "taken without a picture: " << told[2];
        if (told[1] == "refused") {
            EXPECT_FALSE(told[2].str().empty()) << "refused without a reason";
        }
        if (c.refused) {
            EXPECT_EQ(told[1], "refused");
        }
        EXPECT_LT(std::stol(told[3]), 2500) << "megabytes at the peak";
        EXPECT_NE(run.output.find("then a light of " + folder.File("small.exr") + ": shaded"),
                  std::string::npos)
            << run.output;
    }
}

std::string CaseName(const ::testing::TestParamInfo<CCase>& info)
{
    std::string name = info.param.file;
    for (char& c : name)
        if (!std::isalnum(static_cast<unsigned char>(c)))
            c = '_';
    return name;
}

INSTANTIATE_TEST_SUITE_P(Cheap, PicturePathsAnswer, ::testing::ValuesIn(kCases), CaseName);

// Opens of the file by its name, counted in a trace of the process and its children.
int OpensOf(const std::string& trace, const std::string& file)
{
    std::ifstream in(trace);
    int opens = 0;
    for (std::string line; std::getline(in, line);)
        if (line.find("open") != std::string::npos &&
            line.find('"' + file + '"') != std::string::npos)
            ++opens;
    return opens;
}

class PicturePathsOpen : public ::testing::TestWithParam<const char*>
{
};

TEST_P(PicturePathsOpen, OpensTheUsersFileOncePerLoad)
{
    const CPictureFolder folder({"small.exr", "small.hdr"});
    ASSERT_TRUE(folder.Made());
    const std::string strace = "/usr/bin/strace";
    ASSERT_EQ(access(strace.c_str(), X_OK), 0)
        << strace << " is missing: scripts/packages.txt installs it";
    const std::string trace = folder.File("trace");
    const CRun probe = RunLimited({strace, "-o", trace, "/bin/true"}, folder.Path());
    if (!probe.finished || !WIFEXITED(probe.status) || WEXITSTATUS(probe.status) != 0)
        GTEST_SKIP() << "strace cannot trace here (ptrace refused?)";
#if defined(__SANITIZE_ADDRESS__)
    // The leak checker of a sanitizer build cannot run under a tracer.
    const char* options = std::getenv("ASAN_OPTIONS");
    ::setenv("ASAN_OPTIONS", (std::string(options ? options : "") + ":detect_leaks=0").c_str(), 1);
#endif
    // The matcher's bench shows the picture, hides it and shows it again: two loads.
    const std::string path = GetParam();
    const int loads = path == "matcher" ? 2 : 1;
    for (const char* name : {"small.exr", "small.hdr"}) {
        const std::string picture = folder.File(name);
        const CRun run =
            RunLimited({strace, "-f", "-qq", "-e", "trace=open,openat,openat2", "-o", trace,
                        BENCH_PICTURE_PATHS, path, picture, folder.Path()},
                       folder.Path());
        ASSERT_TRUE(run.finished && WIFEXITED(run.status) && WEXITSTATUS(run.status) == 0)
            << run.output;
        ASSERT_NE(run.output.find(picture + ": taken"), std::string::npos) << run.output;
        EXPECT_EQ(OpensOf(trace, picture), loads) << "opens of " << name << " by its name";
    }
}

INSTANTIATE_TEST_SUITE_P(EveryPath, PicturePathsOpen, ::testing::ValuesIn(kPaths),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                             return std::string(info.param);
                         });

} // namespace
