#pragma once

#include "SoakAction.h"

#include <QWidget>

#include <cstdint>
#include <string>

class CMainUI;
class CSoakChecks;
class CSoakHost;

// Host requests that arrive while the artist has a dialog, message box, pop-up menu or production
// render open. A request that only reads gets its usual answer; one that would change the project
// or hide its windows is refused with ZARIM_CANNOT_DO_FUNCTION_NOW; either is answered in time,
// leaves the project saving to the same bytes and the open widget open.
class CSoakDialogRequests
{
public:
    CSoakDialogRequests(CMainUI& controller, CSoakHost& host, CSoakChecks& checks,
                        uint64_t seed, const std::string& image);

    // One request while the widget is open, unless another request waits already.
    void Visit(QWidget& open);
    // What went wrong since the last call (empty when nothing), forgotten once taken.
    std::string TakeFailure();

    int Sent() const { return m_nSent; }
    int Refused() const { return m_nRefused; }
    // The hides and shows among them.
    int HidesAndShows() const { return m_nHidesAndShows; }

private:
    std::string Check(const std::string& command, bool changing, const std::string& open);

    CMainUI& m_rController;
    CSoakHost& m_rHost;
    CSoakChecks& m_rChecks;
    // Apart from the session's own, so that the actions a seed gives stay as they were.
    SoakRandom m_random;
    std::string m_strImage;
    std::string m_strFailure;
    int m_nSent = 0;
    int m_nRefused = 0;
    int m_nHidesAndShows = 0;
};
