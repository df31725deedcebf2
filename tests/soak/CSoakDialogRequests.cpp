#include "CSoakDialogRequests.h"

#include "CSoakChecks.h"
#include "CSoakHost.h"

#include "app/CMainUI.h"
#include "kit/CPersonsWait.h"

#include <QPointer>
#include <QProgressDialog>

#include <iterator>

namespace
{
// Long enough for a loaded machine under a sanitizer; a request held until the dialog closes
// never gets its answer, since the dialog waits for this one.
constexpr int kAnswerMs = 30000;
const char* const kRefused = "ZARIM_CANNOT_DO_FUNCTION_NOW";

struct SRequest
{
    const char* command;
    bool changing;
};

const SRequest kRequests[] = {
    {"running", false},
    {"visible", false},
    {"show", false},
    // Refused: it would take the open dialog away from the person.
    {"hide", true},
    {"nodepos", false},
    {"renderers", false},
    {"new 0", true},
    {"new 2", true},
    {"load <ZARIMProject>soak", true},
    {"position 0.25 0.75", true},
    {"select 0.5 0.5", true},
    {"background", true},
    {"settings <ZARIMSettings><ZARIMSetting>pr_env_size,32</ZARIMSetting></ZARIMSettings>", true},
};
} // namespace

CSoakDialogRequests::CSoakDialogRequests(CMainUI& controller, CSoakHost& host,
                                         CSoakChecks& checks, uint64_t seed,
                                         const std::string& image)
    : m_rController(controller), m_rHost(host), m_rChecks(checks), m_random(seed ^ 0x5eed5eedull),
      m_strImage(image)
{
}

std::string CSoakDialogRequests::TakeFailure()
{
    std::string failure;
    failure.swap(m_strFailure);
    return failure;
}

void CSoakDialogRequests::Visit(QWidget& open)
{
    // Of the progress dialogs only the production render's is a wait for the person.
    const bool otherProgress = qobject_cast<QProgressDialog*>(&open) &&
                               &open != m_rController.GetProductionProgressDialog();
    // A box that only informs takes no turn: the host's changes go on meanwhile.
    if (otherProgress || CPersonsWait::InformsOnly(&open) || m_rHost.Busy() ||
        !m_strFailure.empty())
        return;
    const SRequest& request = kRequests[Pick(m_random, std::size(kRequests))];
    std::string command = request.command;
    if (command == "background")
        command += " " + m_strImage;
    const std::string name = open.metaObject()->className();
    const QPointer<QWidget> waiting = &open;
    // The production render's progress ends by itself; what else is open waits for the person.
    const bool waits = !qobject_cast<QProgressDialog*>(&open);
    const bool hideOrShow = command == "hide" || command == "show";
    m_nHidesAndShows += hideOrShow ? 1 : 0;
    m_strFailure = Check(command, request.changing, name);
    if (m_strFailure.empty() && hideOrShow && waits && (!waiting || !waiting->isVisible()))
        m_strFailure = "the host's \"" + command + "\" closed the " + name + " the person had open";
}

std::string CSoakDialogRequests::Check(const std::string& command, bool changing,
                                       const std::string& open)
{
    const std::string what = "the host's \"" + command + "\" while a " + open + " was open";
    std::string before, after, result, error;
    if (!m_rChecks.ModelLoaded() || !m_rChecks.Save(before))
        return "the project did not save before " + what;
    ++m_nSent;
    if (!m_rHost.Request(command, result, error, kAnswerMs))
        return what + ": " + error;
    if (!m_rChecks.ModelLoaded() || !m_rChecks.Save(after))
        return "the project did not save after " + what;
    const bool refused = result.rfind(kRefused, 0) == 0;
    m_nRefused += refused ? 1 : 0;
    if (changing && !refused)
        return what + " answered " + result + ", not " + kRefused;
    if (!changing && (refused || result.rfind("ZARIM_COMMS_ERROR", 0) == 0 ||
                      (command == "running" && result != "ZARIM_OK true")))
        return what + " answered " + result + ", not its usual answer";
    return before == after ? std::string()
                           : what + " changed the project " + FirstDifference(before, after);
}
