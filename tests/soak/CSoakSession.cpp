/*
 * Plays one seeded session: it waits for the studio to load, connects the host, then runs random
 * actions until the time is up, each followed by the checks. Actions, checks and dialog visits
 * report trouble as a text, empty when all is well; the first text that is not empty goes to the
 * log and ends the session. The generator made from the seed picks both the kind of action and its
 * details, so adding or moving a draw changes what every seed replays.
 */
#include "CSoakSession.h"

#include "CSoakArtist.h"
#include "CSoakChecks.h"
#include "CSoakDialogRequests.h"
#include "CSoakDialogs.h"
#include "CSoakHost.h"
#include "CSoakHostRequests.h"
#include "CSoakLog.h"

#include "app/CMainUI.h"
#include "render/CGlowvexController.h"

#include <QElapsedTimer>
#include <QTest>

#include <cstdio>

CSoakSession::CSoakSession(CMainUI& controller, CSoakHost& host, CSoakDialogs& dialogs,
                           const SOptions& options)
    : m_rController(controller), m_rHost(host), m_rDialogs(dialogs), m_options(options)
{
}

bool CSoakSession::Run()
{
    SoakRandom random(m_options.m_nSeed);
    CSoakLog log(m_options.m_nSeed, m_options.m_nHangSeconds);
    // Set before the first action, so that a hang while connecting can already show the host's
    // stacks.
    log.SetHostProcess(m_rHost.ProcessId());
    CSoakArtist artist(m_rController, m_rDialogs, m_options.m_strFolder);
    CSoakHostRequests requests(m_rHost, m_options.m_strImage);
    CSoakChecks checks(m_rController, m_rHost, m_options.m_strFolder);

    // The host connects to the studio that is already running and takes every callback. The
    // studio answers the first ping once its start-up work is done; until then the library,
    // finding no program of its own to start, refuses, and the host tries again.
    CGlowvexController* view = m_rController.GetGlowvexController();
    // The wait keeps processing Qt events, for at most 120 s. Without a view there is nothing to
    // wait for.
    if (view && !QTest::qWaitFor([view] { return !view->IsModelLoading(); }, 120000))
    {
        log.Fail("the studio's model did not load in 120 s");
        return false;
    }
    for (const char* command : {"init 15 SoakHost 1.0", "callbacks"})
    {
        log.Begin(std::string("host: ") + command);
        std::string result, error;
        bool answered = false;
        // Only the refusal below is tried again, ten times at most with 500 ms after each; an
        // error or another answer leaves the loop at once.
        for (int attempt = 0; attempt < 10; ++attempt)
        {
            answered = m_rHost.Request(command, result, error);
            if (!answered || result != "ZARIM_CANNOT_FIND_PROCESS")
                break;
            QTest::qWait(500);
        }
        log.End();
        if (!answered || (result != "ZARIM_OK" && result != "done"))
        {
            log.Fail(answered ? std::string(command) + " answered " + result : error);
            return false;
        }
    }

    // From here on the host also asks while the artist has a dialog open.
    CSoakDialogRequests dialogRequests(m_rController, m_rHost, checks, m_options.m_nSeed,
                                       m_options.m_strImage);
    m_rDialogs.SetVisitor([&dialogRequests](QWidget& open) { dialogRequests.Visit(open); });
    // Declared after dialogRequests and so destroyed before it: on every return the dialogs, which
    // outlive this call, drop the visitor that refers to it.
    struct SVisitorEnd
    {
        CSoakDialogs& dialogs;
        ~SVisitorEnd() { dialogs.SetVisitor(nullptr); }
    } visitorEnd{m_rDialogs};

    QElapsedTimer clock;
    clock.start();
    int reopened = 0;
    // Widened before multiplying, as an int of milliseconds overflows after about 24 days. The
    // time is looked at between actions, so the last one may run past it.
    while (clock.elapsed() < qint64(m_options.m_nSeconds) * 1000)
    {
        // Of 100 rolls, 0 to 2 reopen the project, 3 to 24 are the host's and 25 to 99 the
        // artist's. Only the chosen side draws from the generator.
        const size_t roll = Pick(random, 100);
        const bool reopen = roll < 3;
        const SSoakAction action = reopen      ? SSoakAction{"save and reopen the project", {}}
                                   : roll < 25 ? requests.Next(random)
                                               : artist.Next(random);
        log.Begin(action.m_strText);
        // The reopen action has no function of its own, so calling its m_fnRun would throw.
        std::string failure = reopen ? checks.SaveThenReopen() : action.m_fnRun();
        reopened += reopen ? 1 : 0;
        QTest::qWait(1);
        // A visit cannot return its failure to the action that opened the dialog, so it is
        // collected here, and again after the checks.
        if (failure.empty())
            failure = dialogRequests.TakeFailure();
        for (auto check : {&CSoakChecks::Ranges, &CSoakChecks::UndoThenRedo, &CSoakChecks::Ping})
            if (failure.empty())
                failure = (checks.*check)();
        if (failure.empty())
            failure = dialogRequests.TakeFailure();
        // Ends after the checks, so the watchdog's time covers them too.
        log.End();
        if (!failure.empty())
        {
            log.Fail(failure);
            return false;
        }
    }

    std::printf("soak: seed %llu: %llu actions in %lld s: %d host requests, %d of them while a "
                "dialog was open (%d refused, %d hides and shows), %d host callbacks, %d "
                "undo-redo checks, %d reopens, %d message boxes, %d lights duplicated\n",
                static_cast<unsigned long long>(m_options.m_nSeed),
                static_cast<unsigned long long>(log.Actions()), clock.elapsed() / 1000,
                requests.Sent() + dialogRequests.Sent(), dialogRequests.Sent(),
                dialogRequests.Refused(), dialogRequests.HidesAndShows(), m_rHost.Callbacks(),
                checks.UndoChecks(), reopened,
                m_rDialogs.Boxes(), artist.Duplicated());
    for (const auto& [message, count] : m_rDialogs.Messages())
        std::printf("soak:   %4d x %s\n", count, message.c_str());
    std::fflush(stdout);
    return true;
}
