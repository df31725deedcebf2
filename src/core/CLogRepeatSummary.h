#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

// Keeps a log from growing by repeats: a line (its type prefix and text, without its time) is
// written its first few times; later copies are left out and counted, and a summary line says
// how many were left out each time the copies seen reach 100, 1,000, 10,000 and so on.
// Not thread-safe: its log calls it under the log's lock.
class CLogRepeatSummary
{
public:
    // The lines to write for this message: the line, nothing, or the summary of its left-out
    // copies. The prefix is a text that lives as long as the program (a literal).
    std::vector<std::string> Pass(const char* prefix, const std::string& text);
    // Summaries of the copies left out since each line's last summary; the counts start again.
    std::vector<std::string> Remaining();

    static constexpr int sm_nWrittenCopies = 10;
    static constexpr int sm_nFirstSummary = 100;

private:
    struct CEntry
    {
        const char* m_pszPrefix = "";
        int64_t m_nSeen = 0;
        int64_t m_nLeftOut = 0;
        int64_t m_nNextSummary = sm_nFirstSummary;
    };

    static std::string Summary(const CEntry& entry, const std::string& text);

    // Longer texts are always written: the texts kept stay small.
    static constexpr size_t sm_nLongestCounted = 512;
    // When this many different lines are counted, their counts are summarised and start again.
    static constexpr size_t sm_nMostCounted = 4096;

    // Keyed by the prefix and the text.
    std::unordered_map<std::string, CEntry> m_lines;
};
