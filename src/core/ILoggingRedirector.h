#pragma once

// Log sink of the shared-memory channel ends. A null text is ignored by every implementation.
class ILoggingRedirector
{
public:
    virtual void OutputToLog(const char* text) const = 0;
    virtual void OutputToLogVerbose(const char* text) const = 0;

protected:
    ~ILoggingRedirector() = default;
};
