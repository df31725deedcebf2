// A host process that unloads and reloads the library with its log on: each unload closes the
// log, so the process holds no more descriptors after five cycles than after one, and every
// cycle's session is in the file. A library that opened its channel leaves the process whole
// (under the address sanitizer, anything it left allocated is a report that fails the test).

#include "HostSimProcess.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

using namespace linktest;

namespace {

// Runs the reloading host on the library without a program, with the environment assignments and
// arguments given; returns its lines, one a cycle, and expects it to exit with 0.
std::vector<std::string> RunReloadHost(const std::string& environment,
                                       const std::string& arguments)
{
    const std::string command = environment + "'" + ZARIM_RELOAD_HOST + "' '" +
                                ZARIM_NOPROGRAM_LIBRARY + "' " + arguments;
    std::vector<std::string> lines;
    FILE* host = popen(command.c_str(), "r");
    if (host == nullptr) {
        ADD_FAILURE() << "cannot run " << command;
        return lines;
    }
    char line[256];
    while (std::fgets(line, sizeof line, host))
        lines.emplace_back(line);
    EXPECT_EQ(pclose(host), 0);
    return lines;
}

TEST(LibraryReloadTest, UnloadingClosesTheLog)
{
    const std::string dir = TempDir();
    ASSERT_FALSE(dir.empty());
    const std::vector<std::string> cycles =
        RunReloadHost("ZARIM_LOG_FILE='" + dir + "/lib' ", "5");
    ASSERT_EQ(cycles.size(), 5u);
    const std::string first = cycles.front().substr(cycles.front().find(" unloaded"));
    EXPECT_EQ(first.substr(0, 14), " unloaded yes ");
    for (const std::string& cycle : cycles)
        EXPECT_EQ(cycle.substr(cycle.find(" unloaded")), first) << cycle;

    size_t sessions = 0;
    for (const std::string& logLine : ReadLines(dir + "/lib.Live.log"))
        sessions += logLine == "Start New Logging Session" ? 1 : 0;
    EXPECT_EQ(sessions, 5u);
}

TEST(LibraryReloadTest, ALibraryThatOpenedItsChannelUnloadsWhole)
{
    const std::vector<std::string> cycles = RunReloadHost("", "3 init");
    ASSERT_EQ(cycles.size(), 3u);
    for (const std::string& cycle : cycles)
        EXPECT_NE(cycle.find(" unloaded yes "), std::string::npos) << cycle;
}

} // namespace
