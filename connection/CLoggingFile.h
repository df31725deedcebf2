#pragma once

#include "core/CLogRepeatSummary.h"

#include <cstdint>
#include <cstdio>
#include <mutex>
#include <string>

// The library's own log: "<ZARIM_LOG_FILE>.Live.log", shortened at opening when it grew too big.
// A line repeated many times is written its first copies, then as summaries of the copies left
// out (CLogRepeatSummary); the last summaries are written when the log closes.
class CLoggingFile
{
public:
    static constexpr long kMaxSize = 102400;
    static constexpr long kTailSize = 51200;

    CLoggingFile(const std::string& path, uint32_t level) : m_strPath(path), m_nLevel(level) {}
    virtual ~CLoggingFile();

    CLoggingFile(const CLoggingFile&) = delete;
    CLoggingFile& operator=(const CLoggingFile&) = delete;

    // Opens the file (keeping only the tail of a big one) and writes the start banner.
    bool Initialise();
    // One line with a millisecond time stamp, written in one call and flushed, unless it is a
    // repeat that is only counted.
    void LogOut(const char* text);
    // A text whose lines are written as they are (no time stamp).
    void LogRaw(const char* text);

    uint32_t GetLevel() const { return m_nLevel; }
    bool IsOpen() const { return m_pFile != nullptr; }
    const std::string& GetPath() const { return m_strPath; }

    // "[%012lu]:\t" for a wall-clock time of seconds and microseconds.
    static std::string TimePrefix(int64_t seconds, int64_t microseconds);

private:
    void Write(const std::string& text);

    // Guards the repeat counts and keeps a line and its summaries together.
    std::mutex m_lock;
    CLogRepeatSummary m_repeats;
    FILE* m_pFile = nullptr;
    std::string m_strPath;
    uint32_t m_nLevel = 0;
};

// Writes name + " Enter" now and name + " Exit" when it ends, when a log exists and writeLines
// is set.
class CLogSection
{
public:
    CLogSection(CLoggingFile* file, const char* name, bool writeLines = true);
    CLogSection(CLoggingFile* file, const std::string& name, bool writeLines = true)
        : CLogSection(file, name.c_str(), writeLines)
    {
    }
    virtual ~CLogSection();

    CLogSection(const CLogSection&) = delete;
    CLogSection& operator=(const CLogSection&) = delete;

    // One line of the section (skipped without a log).
    void Log(const char* text) const;
    void Log(const std::string& text) const { Log(text.c_str()); }

private:
    std::string m_strName;
    CLoggingFile* m_pFile;
    bool m_bWriteLines;
};

// The process's one log, or null when ZARIM_LOG_FILE is unset or empty.
extern CLoggingFile* gpLog;
extern bool gbNoLog;

void InitialiseLogging();
// Closes and frees the log when the library is unloaded: nothing can reach it after that.
void ShutDownLogging();
std::string GetLogDirectory();
uint32_t GetLogLevel();
