/*
 * Checks the session log through the files it leaves on disk: what is kept of an earlier log, how
 * lines are stamped and bracketed, and how repeats are counted. Tests that build their own
 * CLoggingFile do so in an inner block, so that it is closed before the file is read back. The
 * last two go through the environment variables and the process-wide gpLog instead, which is why
 * the fixture resets that state before each test.
 */
#include "CLoggingFile.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <map>
#include <string>

namespace {

std::string TempPath(const std::string& name)
{
    const char* base = std::getenv("TMPDIR");
    return std::string(base ? base : "/tmp") + "/" + name;
}

// Binary mode keeps the bytes exact for comparison. A file that cannot be opened reads as an empty
// string.
std::string ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Replaces what the file held. The temporary stream closes at the end of the statement, so the
// bytes are there before a log opens the file.
void WriteFile(const std::string& path, const std::string& bytes)
{
    std::ofstream(path, std::ios::binary) << bytes;
}

const std::string kBanner = "\n" + std::string(87, '-') + "\nStart New Logging Session\n" +
                            std::string(87, '-') + "\n";

// Bytes whose tail shows where it was cut.
std::string Numbered(size_t size)
{
    // The digits repeat every ten bytes, so a tail cut a few bytes off starts with the wrong
    // digit.
    std::string bytes;
    for (size_t i = 0; bytes.size() < size; ++i)
        bytes += std::to_string(i % 10);
    return bytes.substr(0, size);
}

// The process's log is made once per process; each test starts without one.
class CLoggingFileTest : public ::testing::Test
{
protected:
    // gbNoLog outlives the test that sets it and would keep later tests from getting a log, so it
    // is cleared along with the log itself.
    void SetUp() override
    {
        ShutDownLogging();
        gbNoLog = false;
    }
};

TEST_F(CLoggingFileTest, FileOfTheLimitIsAppendedTo)
{
    const std::string path = TempPath("limit.Live.log");
    // 102400 bytes, or 100 KiB, is the largest old log that is kept whole.
    const std::string old = Numbered(102400);
    WriteFile(path, old);
    {
        CLoggingFile log(path, 0);
        log.Initialise();
    }
    EXPECT_EQ(ReadFile(path), old + kBanner);
}

TEST_F(CLoggingFileTest, LargerFileKeepsItsTailBehindTheTruncationLine)
{
    const std::string path = TempPath("big.Live.log");
    // One byte over the limit is enough to cut the file. Of the 102401 bytes the last 51200 stay,
    // so the kept tail starts at offset 51201, with the digit 1.
    const std::string old = Numbered(102401);
    WriteFile(path, old);
    {
        CLoggingFile log(path, 0);
        log.Initialise();
    }
    const std::string line = " <---- Truncating log file - tail of previous log follows ---->\n";
    ASSERT_EQ(line.size(), 64u);
    EXPECT_EQ(ReadFile(path), line + old.substr(old.size() - 51200) + kBanner);
}

TEST_F(CLoggingFileTest, LinesCarryRoundedMillisecondsAndSectionsBracketThem)
{
    // The arguments are seconds and microseconds: 1 s and 1500 us make 1001.5 ms, rounded up to
    // 1002, while 1499 us rounds down to 1001.
    EXPECT_EQ(CLoggingFile::TimePrefix(1, 1500), "[000000001002]:\t");
    EXPECT_EQ(CLoggingFile::TimePrefix(1, 1499), "[000000001001]:\t");
    // Twelve digits at least; today's times need thirteen.
    EXPECT_EQ(CLoggingFile::TimePrefix(1797250321, 999600), "[1797250322000]:\t");

    const std::string path = TempPath("lines.Live.log");
    {
        CLoggingFile log(path, 0);
        log.Initialise();
        {
            CLogSection section(&log, "[H->JVX] MsgShow");
            section.Log("   RetVal: ZARIM_OK");
            // With false the section writes no Enter or Exit of its own, but lines logged through
            // it still appear. It is destroyed before the outer section, whose Exit is therefore
            // the last line.
            CLogSection silent(&log, "quiet", false);
            silent.Log("inside");
        }
        // A section without a log must accept lines and drop them, so callers need no check of
        // their own.
        CLogSection noLog(nullptr, "nothing");
        noLog.Log("dropped");
    }
    const std::string text = ReadFile(path).substr(kBanner.size());
    std::vector<std::string> lines;
    for (size_t start = 0, end; (end = text.find('\n', start)) != std::string::npos; start = end + 1)
        lines.push_back(text.substr(start, end - start));
    const std::vector<std::string> expected = {"[H->JVX] MsgShow Enter", "   RetVal: ZARIM_OK",
                                               "inside", "[H->JVX] MsgShow Exit"};
    ASSERT_EQ(lines.size(), expected.size());
    for (size_t i = 0; i < lines.size(); ++i) {
        ASSERT_EQ(lines[i].substr(0, 1), "[");
        // The first colon followed by a tab ends the time prefix. The time varies from run to run,
        // so only the text behind it is compared.
        EXPECT_EQ(lines[i].substr(lines[i].find(":\t") + 2), expected[i]);
    }
}

// A host that calls the same operation over and over: each line is written its first ten times,
// the 90 copies after those when 100 were seen, the other 150 when the log closes.
TEST_F(CLoggingFileTest, RepeatedLinesAreCountedAfterTheFirstTen)
{
    const std::string path = TempPath("repeats.Live.log");
    // An existing file would be appended to, and lines from an earlier run would then be counted
    // too.
    std::remove(path.c_str());
    {
        CLoggingFile log(path, 0);
        log.Initialise();
        for (int call = 0; call < 250; ++call) {
            // Each pass writes Enter, RetVal and Exit, so equal lines are never next to each
            // other. Repeats must be counted by text, not by comparing with the line before.
            CLogSection section(&log, "[H->JVX] MsgShow");
            section.Log("   RetVal: ZARIM_NOT_INTIALISED");
        }
        log.LogOut("Error: once");
    }
    // Counting by text leaves the order of the summaries open. For each repeated text, 10 + 90 +
    // 150 accounts for the 250 calls.
    std::map<std::string, int> counts;
    const std::string text = ReadFile(path).substr(kBanner.size());
    for (size_t start = 0, end; (end = text.find('\n', start)) != std::string::npos;
         start = end + 1) {
        const std::string line = text.substr(start, end - start);
        ++counts[line.substr(line.find(":\t") + 2)];
    }
    const std::map<std::string, int> expected = {
        {"[H->JVX] MsgShow Enter", 10},
        {"   RetVal: ZARIM_NOT_INTIALISED", 10},
        {"[H->JVX] MsgShow Exit", 10},
        {"Repeated 90 more times: [H->JVX] MsgShow Enter", 1},
        {"Repeated 90 more times:    RetVal: ZARIM_NOT_INTIALISED", 1},
        {"Repeated 90 more times: [H->JVX] MsgShow Exit", 1},
        {"Error: once", 1},
        {"Repeated 150 more times: [H->JVX] MsgShow Enter", 1},
        {"Repeated 150 more times:    RetVal: ZARIM_NOT_INTIALISED", 1},
        {"Repeated 150 more times: [H->JVX] MsgShow Exit", 1}};
    EXPECT_EQ(counts, expected);
}

TEST_F(CLoggingFileTest, LogLivesWhereTheVariableSays)
{
    const std::string prefix = TempPath("studio");
    setenv("ZARIM_LOG_FILE", prefix.c_str(), 1);
    // A level that is not a number counts as 0 and does not fail.
    setenv("ZARIM_LOG_LEVEL", "x", 1);
    EXPECT_EQ(GetLogLevel(), 0u);
    setenv("ZARIM_LOG_LEVEL", "2", 1);
    EXPECT_EQ(GetLogLevel(), 2u);
    InitialiseLogging();
    ASSERT_NE(gpLog, nullptr);
    EXPECT_EQ(gpLog->GetPath(), prefix + ".Live.log");
    EXPECT_EQ(ReadFile(prefix + ".Live.log"), kBanner);
}

TEST_F(CLoggingFileTest, NoVariableMeansNoLog)
{
    setenv("ZARIM_LOG_FILE", "", 1);
    setenv("ZARIM_LOG_LEVEL", "3", 1);
    InitialiseLogging();
    EXPECT_EQ(gpLog, nullptr);
    // The flag makes the first decision stick: the variable set below is not taken up until
    // gbNoLog is cleared.
    EXPECT_TRUE(gbNoLog);
    // Not tried again.
    setenv("ZARIM_LOG_FILE", TempPath("later").c_str(), 1);
    InitialiseLogging();
    EXPECT_EQ(gpLog, nullptr);
}

} // namespace
