#pragma once

#include "SoakAction.h"

#include <QString>

#include <cstdint>
#include <string>

class CMainUI;
class CSoakDialogs;
class CSoakHost;

// The session: from the seed, random actions of the artist and the host for the given time,
// each followed by the checks. The seed and the last actions are printed on any failure.
class CSoakSession
{
public:
    struct SOptions
    {
        uint64_t m_nSeed = 0;
        int m_nSeconds = 60;
        // An action (with its checks) that has not returned by then fails the session.
        int m_nHangSeconds = 300;
        QString m_strFolder;
        // A small image for the host's background requests.
        std::string m_strImage;
    };

    CSoakSession(CMainUI& controller, CSoakHost& host, CSoakDialogs& dialogs,
                 const SOptions& options);

    // True when every action and check passed.
    bool Run();

private:
    CMainUI& m_rController;
    CSoakHost& m_rHost;
    CSoakDialogs& m_rDialogs;
    SOptions m_options;
};
