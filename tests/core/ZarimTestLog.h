/*
 * Keeps logged text in memory, one entry per non-null call, so that a test can later look for a
 * whole line or a fragment.
 */
#pragma once

#include "core/ILoggingRedirector.h"

#include <algorithm>
#include <string>
#include <vector>

namespace zarimtest {

// Collects what a channel end logs.
class TestLog : public ILoggingRedirector
{
public:
    void OutputToLog(const char* text) const override
    {
        if (text)
            lines.push_back(text);
    }
    void OutputToLogVerbose(const char* text) const override { OutputToLog(text); }

    bool Contains(const std::string& line, size_t from = 0) const
    {
        // A start index past the end is clamped to the size and so finds nothing.
        return std::find(lines.begin() + std::min(from, lines.size()), lines.end(), line) !=
               lines.end();
    }
    bool ContainsText(const std::string& part) const
    {
        for (const std::string& line : lines)
            if (line.find(part) != std::string::npos)
                return true;
        return false;
    }

    // Mutable because the const logging overrides append to it.
    mutable std::vector<std::string> lines;
};

} // namespace zarimtest
