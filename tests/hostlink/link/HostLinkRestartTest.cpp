// The program's real host link on the real channels, with a host in a forked child: a host that
// dies while its request is answered, and a previous program still holding the notification
// end's running lock.

#include "../../support/LockWaiters.h"
#include "../CTestRequestHandler.h"
#include "../FakeOutboundCallbacks.h"

#include "hostlink/CZarimApiInterface.h"
#include "core/CZarimChannelNames.h"
#include "core/CZarimMutexPosix.h"
#include "core/CZarimSharedMemorySender.h"

#include <gtest/gtest.h>

#include <QCoreApplication>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

std::string Bytes(const void* data, size_t size)
{
    return std::string(static_cast<const char*>(data), size);
}

std::string U32(uint32_t value)
{
    return Bytes(&value, 4);
}

std::string Frame(uint32_t id, const std::string& payload)
{
    const int32_t version = 15;
    const int32_t length = static_cast<int32_t>(payload.size());
    return "ZARIM_BIN" + Bytes(&version, 4) + U32(id) + Bytes(&length, 4) + payload;
}

// The handshake of interface version 15 from host "maya", plug-in "2.0".
std::string Handshake()
{
    const std::string text = "maya!2.0";
    return Frame(0x10000510, U32(15) + U32(static_cast<uint32_t>(text.size())) + U32(15) + text +
                                 std::string(1, '\0'));
}

// The program's log lines.
std::mutex g_logMutex;
std::vector<std::string> g_log;

void Collect(QtMsgType, const QMessageLogContext&, const QString& text)
{
    const std::lock_guard<std::mutex> lock(g_logMutex);
    g_log.push_back(text.toStdString());
}

size_t Count(const std::string& text)
{
    const std::lock_guard<std::mutex> lock(g_logMutex);
    size_t count = 0;
    for (const std::string& line : g_log)
        count += line.find(text) != std::string::npos ? 1 : 0;
    return count;
}

// The program's log lines, one a line, for a failure's message.
std::string Logged()
{
    const std::lock_guard<std::mutex> lock(g_logMutex);
    std::string text;
    for (const std::string& line : g_log)
        text += line + "\n";
    return text;
}

class HostLinkRestartTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        {
            const std::lock_guard<std::mutex> lock(g_logMutex);
            g_log.clear();
        }
        qInstallMessageHandler(Collect);
        m_live.m_live = true;
    }
    void TearDown() override { qInstallMessageHandler(nullptr); }

    // Runs the GUI thread's events until done() or the timeout; whether done() held.
    bool RunUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout)
    {
        const auto end = Clock::now() + timeout;
        while (!done()) {
            if (Clock::now() >= end)
                return false;
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        }
        return true;
    }

    int m_argc = 1;
    char m_name[5] = "test";
    char* m_argv[2] = {m_name, nullptr};
    FakeOutboundCallbacks m_live;
};

// A host that sends SHOW once go is readable, then waits for its answer for ever.
pid_t StartHost(int go)
{
    const pid_t pid = fork();
    if (pid != 0)
        return pid;
    char byte;
    if (read(go, &byte, 1) != 1)
        std::_Exit(1);
    const CZarimChannelNames& n = g_zarimRequestSenderNames;
    CZarimSharedMemorySender host(n.m_pszSharedMemory, n.m_pszSafetyMutex, n.m_pszControlMutex,
                                  n.m_pszRunningMutex, n.m_pszOtherRunningMutex, nullptr, false);
    if (!host.Initialise() || !host.MarkRunning())
        std::_Exit(1);
    // As a host does: a request goes out once the program's end runs (its polling thread may
    // not have started yet), else the send gives up at once.
    const auto end = Clock::now() + std::chrono::seconds(30);
    while (!host.CheckRunning()) {
        if (Clock::now() >= end)
            std::_Exit(1);
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    std::string frame = Frame(0x103, "");
    char* reply = nullptr;
    unsigned size = 0;
    host.SendData(frame.data(), static_cast<unsigned>(frame.size()), &reply, size);
    std::_Exit(0);
}

// The host dies while its SHOW is handled: no answer goes out, the request is cleared with it,
// and the polls while the next host runs without having sent anything find nothing to collect.
TEST_F(HostLinkRestartTest, AHostThatDiedWhileAnsweredLeavesNoRequestBehind)
{
    // Forked before any thread runs.
    int go[2];
    ASSERT_EQ(pipe(go), 0);
    const pid_t host = StartHost(go[0]);
    ASSERT_GT(host, 0);
    close(go[0]);

    QCoreApplication app(m_argc, m_argv);
    auto link = std::make_unique<CZarimApiInterface>(nullptr, m_live, m_live, m_live);
    CTestRequestHandler handler(*link);
    ASSERT_TRUE(link->Startup());
    const std::string handshake = Handshake();
    link->DecodeFrame(handshake.data(), handshake.size());
    ASSERT_EQ(handler.m_calls, std::vector<std::string>{"INIT_EX 15 15 maya [2.0]"});
    handler.m_onCall = [host](const std::string& call) {
        if (call == "SHOW") {
            kill(host, SIGKILL);
            waitpid(host, nullptr, 0);
        }
    };
    ASSERT_EQ(write(go[1], "g", 1), 1);
    close(go[1]);
    ASSERT_TRUE(RunUntil([] { return Count("The host has gone: no answer to message") > 0; },
                         std::chrono::seconds(30)))
        << Logged();

    {
        const CZarimChannelNames& n = g_zarimRequestSenderNames;
        CZarimMutexPosix next("/" + std::string(n.m_pszRunningMutex));
        // As a host does: the poller's own look at the lock may hold it for a moment.
        ASSERT_EQ(next.Lock(1000), eZMLocked);
        RunUntil([] { return false; }, std::chrono::milliseconds(200));
    }
    // The request was handled once.
    EXPECT_EQ(Count("The host has gone: no answer to message"), 1u);
    EXPECT_EQ(Count("Failed to decompile page data"), 0u);
    EXPECT_EQ(Count("Failed to GetData"), 0u);
    EXPECT_EQ(Count("Failed to send response back"), 0u);
    link.reset();
}

// A previous program still closing holds the notification end's running lock: the outbound
// thread waits for it once, at its start, and a notification after that fails at once instead
// of waiting again. No host holds the link: the first failure is told, the others are not sent.
TEST_F(HostLinkRestartTest, ARunningLockStillHeldIsWaitedForOnce)
{
    const CZarimChannelNames& n = g_zarimNotificationSenderNames;
    CZarimMutexPosix previous("/" + std::string(n.m_pszRunningMutex));
    ASSERT_EQ(previous.Lock(0), eZMLocked);

    QCoreApplication app(m_argc, m_argv);
    auto link = std::make_unique<CZarimApiInterface>(nullptr, m_live, m_live, m_live);
    std::atomic<int> failures{0};
    QObject::connect(
        link.get(), &CZarimApiInterface::signalListeningError, link.get(),
        [&failures](const std::string&) { ++failures; }, Qt::DirectConnection);
    CTestRequestHandler handler(*link);
    ASSERT_TRUE(link->Startup());
    const std::string handshake = Handshake();
    link->DecodeFrame(handshake.data(), handshake.size());
    const auto start = Clock::now();
    for (unsigned light = 1; light <= 3; ++light)
        link->slotZARIM_NOTIF_LIGHT_DELETED(light);
    ASSERT_TRUE(RunUntil([] { return Count("The host has gone - not sent") == 2; },
                         std::chrono::seconds(40)));
    // The one wait at the start lasts 5 s; three more would take 15 s.
    EXPECT_LT(Clock::now() - start, std::chrono::seconds(9));
    EXPECT_EQ(failures, 1);
    link.reset();
}

// Destroying the link while the outbound thread still waits for its running lock ends that wait.
TEST_F(HostLinkRestartTest, ShutdownEndsTheWaitForARunningLockStillHeld)
{
    const CZarimChannelNames& n = g_zarimNotificationSenderNames;
    CZarimMutexPosix previous("/" + std::string(n.m_pszRunningMutex));
    ASSERT_EQ(previous.Lock(0), eZMLocked);

    QCoreApplication app(m_argc, m_argv);
    auto link = std::make_unique<CZarimApiInterface>(nullptr, m_live, m_live, m_live);
    ASSERT_TRUE(link->Startup());
    const LockWaiters waiters(previous.GetPath());
    ASSERT_TRUE(RunUntil([&waiters] { return waiters.HasAWaiter(); }, std::chrono::seconds(60)));
    const auto start = Clock::now();
    link.reset();
    EXPECT_LT(Clock::now() - start, std::chrono::seconds(2));
}

// The link's state goes to the log from the GUI thread while both threads open their ends.
TEST_F(HostLinkRestartTest, DumpingTheEndsWhileTheThreadsOpenThemIsSafe)
{
    QCoreApplication app(m_argc, m_argv);
    auto link = std::make_unique<CZarimApiInterface>(nullptr, m_live, m_live, m_live);
    ASSERT_TRUE(link->Startup());
    const auto end = Clock::now() + std::chrono::milliseconds(300);
    while (Clock::now() < end)
        link->EmitListeningError("look");
    EXPECT_GT(Count("Class: CZarimSMS"), 0u);
    link.reset();
}

} // namespace
