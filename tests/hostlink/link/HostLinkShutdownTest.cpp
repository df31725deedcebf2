// Destroying the host link while its polling thread waits to hand a request to the GUI thread.

#include "../FakeOutboundCallbacks.h"

#include "hostlink/CZarimApiInterface.h"
#include "core/CZarimChannelNames.h"
#include "core/CZarimSharedMemorySender.h"

#include <gtest/gtest.h>

#include <QCoreApplication>

#include <chrono>
#include <cstring>
#include <thread>

namespace {

// Reproduces the one state in which shutdown could hang: the poller has collected a request and
// waits for a GUI thread that is itself busy in the link's destructor.
TEST(HostLinkShutdownTest, PendingHandOverDoesNotDeadlockDestruction)
{
    int argc = 1;
    char name[] = "test";
    char* argv[] = {name, nullptr};
    QCoreApplication app(argc, argv);
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString&) {});

    FakeOutboundCallbacks live;
    live.m_live = true;
    auto link = std::make_unique<CZarimApiInterface>(nullptr, live, live, live);
    ASSERT_TRUE(link->Startup());

    const CZarimChannelNames& n = g_zarimRequestSenderNames;
    CZarimSharedMemorySender host(n.m_pszSharedMemory, n.m_pszSafetyMutex, n.m_pszControlMutex,
                                  n.m_pszRunningMutex, n.m_pszOtherRunningMutex, nullptr, false);
    ASSERT_TRUE(host.Initialise());
    ASSERT_TRUE(host.MarkRunning());
    // SendData blocks until an answer or an exit, so it needs its own thread. The main thread must
    // stay free to destroy the link meanwhile.
    std::thread request([&host]() {
        char frame[21] = {};
        std::memcpy(frame, "ZARIM_BIN", 9);
        // Nine tag bytes plus three 4-byte fields fill the 21-byte frame exactly: version 15,
        // message id 0xFFFF and payload length 0.
        const uint32_t fields[3] = {15, 0xFFFF, 0};
        std::memcpy(frame + 9, fields, 12);
        char* reply = nullptr;
        unsigned size = 0;
        if (host.SendData(frame, sizeof frame, &reply, size)) {
            delete[] reply;
            host.ResponseReceived();
        }
    });
    // The GUI thread runs no events: the poller collects the request and waits in its
    // hand-over.
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    // A real deadlock would never get past reset(); the 5 s bound additionally catches a
    // destructor that returns, but late.
    const auto start = std::chrono::steady_clock::now();
    link.reset();
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
    // Flag the exit before joining, since join() lasts as long as SendData does.
    host.FlagExit();
    request.join();
    qInstallMessageHandler(nullptr);
}

} // namespace
