/*
 * Chooses what a log writes for each message by counting identical lines in a map. Pass does the
 * counting, and Remaining reports the counts still open, also when the map is full.
 */
#include "core/CLogRepeatSummary.h"

#include <cstring>

std::vector<std::string> CLogRepeatSummary::Pass(const char* prefix, const std::string& text)
{
    std::string line = prefix + text;
    if (text.size() > sm_nLongestCounted)
        return {line};
    std::vector<std::string> written;
    // Only a line not yet in the map can make it grow. Open counts are reported before the clear,
    // or they would be lost.
    if (m_lines.size() >= sm_nMostCounted && m_lines.count(line) == 0) {
        written = Remaining();
        m_lines.clear();
    }
    CEntry& entry = m_lines[line];
    entry.m_pszPrefix = prefix;
    ++entry.m_nSeen;
    if (entry.m_nSeen <= sm_nWrittenCopies) {
        written.push_back(std::move(line));
        return written;
    }
    ++entry.m_nLeftOut;
    // Copies 11 to 100 make the first summary say 90; copies 101 to 1,000 make the next say 900.
    if (entry.m_nSeen == entry.m_nNextSummary) {
        written.push_back(Summary(entry, text));
        entry.m_nLeftOut = 0;
        entry.m_nNextSummary *= 10;
    }
    return written;
}

std::vector<std::string> CLogRepeatSummary::Remaining()
{
    std::vector<std::string> written;
    for (auto& [line, entry] : m_lines) {
        // The key starts with the prefix, which Summary adds again.
        if (entry.m_nLeftOut > 0)
            written.push_back(Summary(entry, line.substr(std::strlen(entry.m_pszPrefix))));
        entry.m_nLeftOut = 0;
    }
    return written;
}

std::string CLogRepeatSummary::Summary(const CEntry& entry, const std::string& text)
{
    return entry.m_pszPrefix + ("Repeated " + std::to_string(entry.m_nLeftOut) +
                                " more times: " + text);
}
