#pragma once

#include <QProcess>
#include <QString>

#include <cstdint>
#include <string>

// The host: hostsim in a process of its own, driving the studio through the real connection
// library. Each request is one hostsim command; this process keeps handling its own events
// (the studio answers on them) until hostsim prints the request's result.
class CSoakHost
{
public:
    CSoakHost(const QString& hostsim, const QString& library);
    ~CSoakHost();
    CSoakHost(const CSoakHost&) = delete;
    CSoakHost& operator=(const CSoakHost&) = delete;

    bool Start(std::string& error);
    // Runs one command; false when hostsim printed no result for it within the time (the
    // reason is in error). result is the rest of the result line, its code first.
    bool Request(const std::string& command, std::string& result, std::string& error,
                 int timeoutMs = 60000);
    // Ends hostsim (its input closes); false when it did not end cleanly with exit code 0, as
    // after a crash or a sanitizer's report (the reason is in error).
    bool Finish(std::string& error);
    int64_t ProcessId() const { return m_process.processId(); }
    // A request is waiting for its result (events run meanwhile).
    bool Busy() const { return m_bRequesting; }
    // The callbacks hostsim has printed so far.
    int Callbacks() const { return m_nCallbacks; }

private:
    // Request's sending and waiting.
    bool Await(const std::string& command, std::string& result, std::string& error,
               int timeoutMs);
    void ReadLines();

    QString m_strHostsim;
    QString m_strLibrary;
    QProcess m_process;
    QByteArray m_pending;
    std::string m_strAwaited;
    std::string m_strResult;
    bool m_bAnswered = false;
    bool m_bRequesting = false;
    int m_nCallbacks = 0;
};
