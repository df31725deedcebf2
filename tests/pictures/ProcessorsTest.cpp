// A picture gets the same answer from the decoder whatever the processors it may run on: the
// same file at the same processor-time limit is decoded, or refused, alike on one processor and
// on eight, each run a program of its own started on those processors.
#include "CScratchFolder.h"

#include <OpenImageIO/imagebuf.h>
#include <OpenImageIO/imagebufalgo.h>
#include <gtest/gtest.h>

#include <sched.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <string>
#include <thread>
#include <vector>

namespace {

// What decode_one says of the picture at the limits given, run on the first processors
// processors this process may use.
std::string DecodeOn(int processors, const std::string& path, const std::string& megabytes,
                     const std::string& seconds)
{
    int output[2];
    if (::pipe(output) != 0)
        return "no pipe";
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
    std::string said;
    char buffer[512];
    for (ssize_t got; (got = ::read(output[0], buffer, sizeof buffer)) > 0;)
        said.append(buffer, static_cast<size_t>(got));
    ::close(output[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    return said;
}

int ProcessorsAllowed()
{
    cpu_set_t allowed;
    return ::sched_getaffinity(0, sizeof allowed, &allowed) == 0 ? CPU_COUNT(&allowed) : 1;
}

#if !defined(__SANITIZE_ADDRESS__) && !defined(__SANITIZE_THREAD__)
// A noisy 4096 x 2048 OpenEXR picture that one reader decodes in a fraction of a second; read
// by a reader on each of eight processors it took more than a second in all.
TEST(ProcessorsTest, OneFileAndLimitGetOneAnswerOnOneProcessorAndOnEight)
{
    const int most = std::min(8, ProcessorsAllowed());
    if (most < 2)
        GTEST_SKIP() << "one processor only";
    CScratchFolder scratch;
    const std::string path = scratch.File("noisy.exr");
    OIIO::ImageSpec spec(4096, 2048, 3, OIIO::TypeHalf);
    spec.attribute("compression", "zip");
    OIIO::ImageBuf noisy(spec);
    const float grey[3] = {0.5f, 1.0f, 2.0f};
    ASSERT_TRUE(OIIO::ImageBufAlgo::fill(noisy, grey));
    ASSERT_TRUE(OIIO::ImageBufAlgo::noise(noisy, "gaussian", 0.0f, 0.2f, false, 7));
    ASSERT_TRUE(noisy.write(path)) << noisy.geterror();

    std::vector<std::string> told;
    for (int run = 0; run < 5; ++run)
        for (const int processors : {1, most})
            told.push_back(std::to_string(processors) + " processors: " +
                           DecodeOn(processors, path, "2048", "1"));
    const auto answer = [](const std::string& line) { return line.substr(line.find(':')); };
    for (const std::string& line : told)
        EXPECT_EQ(answer(line), answer(told.front())) << line << " against " << told.front();
}
#endif

} // namespace
