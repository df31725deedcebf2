// A picture gets the same answer from the decoder whatever the processors it may run on: the
// same file at the same processor-time limit is decoded, or refused, alike on one processor and
// on eight, each run a program of its own started on those processors.
#include "CScratchFolder.h"

#include <OpenImageIO/imagebuf.h>
#include <OpenImageIO/imagebufalgo.h>
#include <gtest/gtest.h>

#include <sched.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <string>

namespace {

// What decode_one says of the picture at the limits given, run on the first processors
// processors this process may use, and the processor time it and all it started took.
struct CDecoded
{
    std::string m_strSaid;
    double m_dSeconds = 0;
};

CDecoded DecodeOn(int processors, const std::string& path, const std::string& megabytes,
                  const std::string& seconds)
{
    CDecoded decoded;
    int output[2];
    if (::pipe(output) != 0) {
        decoded.m_strSaid = "no pipe";
        return decoded;
    }
    const pid_t child = ::fork();
    if (child == 0) {
        cpu_set_t allowed;
        cpu_set_t chosen;
        CPU_ZERO(&chosen);
        ::sched_getaffinity(0, sizeof allowed, &allowed);
        for (int cpu = 0, taken = 0; cpu < CPU_SETSIZE && taken < processors; ++cpu)
            if (CPU_ISSET(cpu, &allowed)) {
                CPU_SET(cpu, &chosen);
                ++taken;
            }
        ::dup2(output[1], 1);
        ::close(output[0]);
        if (::sched_setaffinity(0, sizeof chosen, &chosen) == 0)
            ::execl(DECODE_ONE, DECODE_ONE, path.c_str(), megabytes.c_str(), seconds.c_str(),
                    static_cast<char*>(nullptr));
        ::_exit(127);
    }
    ::close(output[1]);
    char buffer[512];
    for (ssize_t got; (got = ::read(output[0], buffer, sizeof buffer)) > 0;)
        decoded.m_strSaid.append(buffer, static_cast<size_t>(got));
    ::close(output[0]);
    int status = 0;
    rusage used = {};
    ::wait4(child, &status, 0, &used);
    decoded.m_dSeconds = static_cast<double>(used.ru_utime.tv_sec + used.ru_stime.tv_sec) +
                         static_cast<double>(used.ru_utime.tv_usec + used.ru_stime.tv_usec) / 1e6;
    return decoded;
}

// A noisy ZIP OpenEXR picture 4096 pixels wide, which compresses little.
bool WriteNoisy(const std::string& path, int rows)
{
    OIIO::ImageSpec spec(4096, rows, 3, OIIO::TypeHalf);
    spec.attribute("compression", "zip");
    OIIO::ImageBuf noisy(spec);
    const float grey[3] = {0.5f, 1.0f, 2.0f};
    return OIIO::ImageBufAlgo::fill(noisy, grey) &&
           OIIO::ImageBufAlgo::noise(noisy, "gaussian", 0.0f, 0.2f, false, 7) &&
           noisy.write(path);
}

int ProcessorsAllowed()
{
    cpu_set_t allowed;
    return ::sched_getaffinity(0, sizeof allowed, &allowed) == 0 ? CPU_COUNT(&allowed) : 1;
}

#if !defined(__SANITIZE_ADDRESS__) && !defined(__SANITIZE_THREAD__)
// A picture whose one reader takes well within the limit, as measured here first on one
// processor: read by a reader on each of eight processors all the way it took more than the
// limit in all.
TEST(ProcessorsTest, OneFileAndLimitGetOneAnswerOnOneProcessorAndOnEight)
{
    const int most = std::min(8, ProcessorsAllowed());
    if (most < 2)
        GTEST_SKIP() << "one processor only";
    CScratchFolder scratch;
    // A reader's time for rows, without the programs' start: the two samples' difference, each
    // the least of three runs, so that other work on the machine barely counts.
    constexpr int kFewRows = 1024;
    constexpr int kManyRows = 8192;
    double sampleSeconds[2] = {};
    for (const int rows : {kFewRows, kManyRows}) {
        const std::string sample = scratch.File("sample.exr");
        ASSERT_TRUE(WriteNoisy(sample, rows));
        double least = 0.0;
        for (int run = 0; run < 3; ++run) {
            const CDecoded measured = DecodeOn(1, sample, "4096", "100");
            ASSERT_EQ(measured.m_strSaid, "decoded\n");
            least = run == 0 ? measured.m_dSeconds : std::min(least, measured.m_dSeconds);
        }
        sampleSeconds[rows == kManyRows] = least;
    }
    const double perRow = (sampleSeconds[1] - sampleSeconds[0]) / (kManyRows - kFewRows);
    ASSERT_GT(perRow, 0.0);

    // One reader's time half the limit, well below the fifth around it.
    const int rows = static_cast<int>(std::clamp(0.5 / perRow, 1024.0, 32768.0));
    const std::string path = scratch.File("noisy.exr");
    ASSERT_TRUE(WriteNoisy(path, rows));
    for (int run = 0; run < 5; ++run)
        for (const int processors : {1, most}) {
            const CDecoded decoded = DecodeOn(processors, path, "4096", "1");
            EXPECT_EQ(decoded.m_strSaid, "decoded\n")
                << rows << " rows on " << processors << " processors, " << decoded.m_dSeconds
                << " s, " << perRow * 1e3 << " ms a row";
        }
}
#endif

} // namespace
