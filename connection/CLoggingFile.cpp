/*
 * Writes a time-stamped text log, flushing after each text and keeping only the tail of a file
 * that has grown too big. InitialiseLogging builds the log behind gpLog from the environment,
 * LogOut passes each text through the repeat counter and writes the lines it gives back, and
 * ShutDownLogging deletes the log. A CLogSection keeps the raw pointer until its Exit line, so it
 * must end before the log is deleted.
 */
#include "CLoggingFile.h"

#include <sys/stat.h>
#include <sys/time.h>

#include <cinttypes>
#include <cstdlib>
#include <memory>
#include <vector>

CLoggingFile* gpLog = nullptr;
bool gbNoLog = false;

namespace {

constexpr int kWriteTries = 3;

// The time stamp of a line written now.
std::string Now()
{
    timeval now;
    gettimeofday(&now, nullptr);
    return CLoggingFile::TimePrefix(now.tv_sec, now.tv_usec);
}
constexpr char kTruncationLine[] =
    " <---- Truncating log file - tail of previous log follows ---->\n";

} // namespace

CLoggingFile::~CLoggingFile()
{
    if (!m_pFile)
        return;
    const std::string prefix = Now();
    for (const std::string& line : m_repeats.Remaining())
        Write(prefix + line + "\n");
    std::fclose(m_pFile);
}

bool CLoggingFile::Initialise()
{
    struct stat st;
    if (stat(m_strPath.c_str(), &st) == 0 && st.st_size > kMaxSize) {
        // The extra zero byte ends the tail as a C string for fputs below.
        std::vector<char> tail(kTailSize + 1, 0);
        bool haveTail = false;
        if (FILE* old = std::fopen(m_strPath.c_str(), "rbe")) {
            haveTail = std::fseek(old, -kTailSize, SEEK_END) == 0 &&
                       std::fread(tail.data(), 1, kTailSize, old) == static_cast<size_t>(kTailSize);
            std::fclose(old);
        }
        // Opening with "w" empties the file, so the tail has to be in memory by now.
        m_pFile = std::fopen(m_strPath.c_str(), "we");
        if (m_pFile && haveTail) {
            std::fputs(kTruncationLine, m_pFile);
            std::fputs(tail.data(), m_pFile);
            std::fflush(m_pFile);
        }
    } else {
        m_pFile = std::fopen(m_strPath.c_str(), "ae");
    }
    // A log that cannot be opened still counts as success: m_pFile stays null and LogOut and
    // LogRaw return at once.
    if (!m_pFile)
        return true;
    const std::string rule(87, '-');
    LogRaw(("\n" + rule + "\nStart New Logging Session\n" + rule + "\n").c_str());
    return true;
}

std::string CLoggingFile::TimePrefix(int64_t seconds, int64_t microseconds)
{
    // Rounds to the nearest millisecond, carrying into the seconds: 12 s and 999600 us give 12000
    // + 1000 = 13000, written as "[000000013000]:" and a tab.
    const uint64_t ms = static_cast<uint64_t>(seconds) * 1000u +
                        static_cast<uint64_t>((microseconds + 500) / 1000);
    char prefix[40];
    std::snprintf(prefix, sizeof prefix, "[%012" PRIu64 "]:\t", ms);
    return prefix;
}

void CLoggingFile::LogOut(const char* text)
{
    if (!m_pFile || !text)
        return;
    const std::lock_guard<std::mutex> lock(m_lock);
    const std::string prefix = Now();
    for (const std::string& line : m_repeats.Pass("", text))
        Write(prefix + line + "\n");
}

void CLoggingFile::LogRaw(const char* text)
{
    if (!m_pFile || !text)
        return;
    const std::lock_guard<std::mutex> lock(m_lock);
    Write(text);
}

void CLoggingFile::Write(const std::string& text)
{
    for (int attempt = 0; attempt < kWriteTries; ++attempt) {
        if (std::fwrite(text.data(), 1, text.size(), m_pFile) == text.size() &&
            std::fflush(m_pFile) == 0)
            return;
        // Resets the stream's error state before the next try; after kWriteTries failures the text
        // is dropped without a report.
        std::clearerr(m_pFile);
    }
}

CLogSection::CLogSection(CLoggingFile* file, const char* name, bool writeLines)
    : m_strName(name ? name : ""), m_pFile(file), m_bWriteLines(writeLines)
{
    if (m_pFile && m_bWriteLines)
        m_pFile->LogOut((m_strName + " Enter").c_str());
}

CLogSection::~CLogSection()
{
    if (m_pFile && m_bWriteLines)
        m_pFile->LogOut((m_strName + " Exit").c_str());
}

void CLogSection::Log(const char* text) const
{
    // m_bWriteLines silences only the Enter and Exit lines, not this one.
    if (m_pFile)
        m_pFile->LogOut(text);
}

std::string GetLogDirectory()
{
    const char* value = std::getenv("ZARIM_LOG_FILE");
    return value ? value : "";
}

uint32_t GetLogLevel()
{
    const char* value = std::getenv("ZARIM_LOG_LEVEL");
    // Text that does not start with a number gives 0, the same as an unset variable.
    return value ? static_cast<uint32_t>(std::atoi(value)) : 0;
}

void InitialiseLogging()
{
    if (gpLog || gbNoLog)
        return;
    const std::string prefix = GetLogDirectory();
    if (prefix.empty()) {
        // Remembered for good: setting the variable later in the process does not start a log.
        gbNoLog = true;
        return;
    }
    auto log = std::make_unique<CLoggingFile>(prefix + ".Live.log", GetLogLevel());
    log->Initialise();
    gpLog = log.release();
}

void ShutDownLogging()
{
    delete gpLog;
    gpLog = nullptr;
}
