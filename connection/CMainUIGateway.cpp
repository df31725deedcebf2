#include "CMainUIGateway.h"

#include "CLoggingFile.h"
#include "CProgramProcesses.h"
#include "core/CZarimChannelNames.h"
#include "core/CZarimFrame.h"
#include "core/CZarimMutexPosix.h"
#include "core/CZarimSharedMemoryReceiver.h"
#include "core/CZarimSharedMemorySender.h"
#include "core/CZarimStudioLock.h"
#include "core/LogExcerpt.h"

#include <dlfcn.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <thread>

extern char** environ;

namespace {

constexpr unsigned kRunningLockWaitMs = 5000;
constexpr int kSyncSteps = 50;
constexpr int kSyncStepMs = 100;
constexpr int kStartPings = 10;
constexpr int kStartPingIntervalMs = 999;
constexpr size_t kMaxHostNameLength = 255;
constexpr int kReapStepMs = 20;
constexpr int kReapWaitMs = 2000;
// How long a start waits for a program still there: longer than a program takes to start, or,
// told to exit, to end.
constexpr auto kProgramThereWait = std::chrono::seconds(60);
constexpr auto kProgramGoneStep = std::chrono::milliseconds(100);
// How long a program given SIGTERM has before SIGKILL, and a killed one to be reaped.
constexpr int kTermWaitMs = 2000;
constexpr int kKillWaitMs = 5000;
// Tells the program that a library started it for its host.
const char* const kStartedByHostVariable = "ZARIM_STARTED_BY_HOST=1";
const char* const kResultIndent = "            ";

template <typename End>
std::unique_ptr<End> MakeEnd(const CZarimChannelNames& names, ILoggingRedirector* log,
                             bool verbose)
{
    return std::make_unique<End>(names.m_pszSharedMemory, names.m_pszSafetyMutex,
                                 names.m_pszControlMutex, names.m_pszRunningMutex,
                                 names.m_pszOtherRunningMutex, log, verbose);
}

} // namespace

CMainUIGateway::CMainUIGateway() : m_dispatcher(m_callbacks, gpLog) {}

CMainUIGateway::~CMainUIGateway()
{
    const CLogSection section(gpLog, "   --> CMainUIGateway::~CMainUIGateway()");
    EndStartedProgram(section);
    if (m_bHaveThread) {
        section.Log("   --> CMainUIGateway::~CMainUIGateway() Listening Thread Running");
        m_bQuit = true;
        section.Log("   --> CMainUIGateway::~CMainUIGateway() Quit Set - now wait");
        {
            // A receiving end waiting for its control lock stops at once.
            const std::lock_guard<std::mutex> lock(m_receiverLock);
            if (m_pReceiver)
                m_pReceiver->FlagExit();
        }
        pthread_join(m_listeningThread, nullptr);
        m_bHaveThread = false;
    }
    section.Log("   --> CMainUIGateway::~CMainUIGateway() Clearing out temporary shared memory "
                "data");
    m_bConnected = false;
    section.Log("   --> CMainUIGateway::~CMainUIGateway() Data cleared");
    section.Log("   --> CMainUIGateway::~CMainUIGateway() Shutting down SharedMemoryManager");
    ShutdownSendingSharedMemoryManager();
    ShutdownReceivingSharedMemoryManager();
    ReapProgram(0);
    section.Log("   --> CMainUIGateway::~CMainUIGateway() SharedMemoryManager shutdown - "
                "terminate final systems");
}

void CMainUIGateway::OutputToLog(const char* text) const
{
    if (gpLog && text)
        gpLog->LogOut(text);
}

void CMainUIGateway::OutputToLogVerbose(const char* text) const
{
    if (gpLog && text)
        gpLog->LogOut(text);
}

bool CMainUIGateway::Verbose() const
{
    return gpLog && gpLog->GetLevel() != 0;
}

void CMainUIGateway::LogChannelError(const std::string& text, bool withSender) const
{
    if (!gpLog)
        return;
    if (withSender && m_pSender)
        m_pSender->DumpInfo();
    {
        const std::lock_guard<std::mutex> lock(m_receiverLock);
        if (m_pReceiver)
            m_pReceiver->DumpInfo();
    }
    gpLog->LogOut(("Error: " + text).c_str());
}

bool CMainUIGateway::Startup()
{
    return InitialiseListeningThread();
}

std::string CMainUIGateway::ProgramPath()
{
    Dl_info info;
    if (dladdr(reinterpret_cast<void*>(&CMainUIGateway::ProgramPath), &info) == 0 ||
        !info.dli_fname)
        return {};
    char resolved[PATH_MAX];
    if (!realpath(info.dli_fname, resolved))
        return {};
    std::string folder(resolved);
    folder.erase(folder.rfind('/'));
    return folder + "/../bin/Lumerin5";
}

void CMainUIGateway::LetGoInForkedChild()
{
    m_bLetGo = true;
    m_bInitialised = false;
    m_bConnected = false;
}

bool CMainUIGateway::StartupSharedMemoryManagers(eDllReturn& code)
{
    const CLogSection section(gpLog, "Starting up SharedMemoryManagers");
    const std::lock_guard<std::recursive_mutex> exchange(m_exchangeLock);
    if (!m_pSender) {
        // Another host's library holds the sending end's running lock while its link is open.
        // Probe it before anything is opened, so that a refused host never clears or removes
        // the channel the other host uses.
        CZarimMutexPosix probe(std::string("/") + g_zarimRequestSenderNames.m_pszRunningMutex);
        if (!probe.IsInitialised()) {
            section.Log("\tFailed to Initialise SendingSharedMemoryManager");
            section.Log("\t" + probe.GetLastError());
            code = ZARIM_CRITICAL_INTERNAL_ERR;
            return false;
        }
        if (probe.Lock(kRunningLockWaitMs) != eZMLocked) {
            section.Log("\tFailed to mark SendingSharedMemoryManager as Running, another host is "
                        "also running");
            code = ZARIM_ANOTHER_HOST_CONNECTION_DETECTED;
            return false;
        }
        probe.Unlock();
        m_pSender = MakeEnd<CZarimSharedMemorySender>(g_zarimRequestSenderNames, this, Verbose());
    }
    // An object of another owner or with open access under a block's name is refused here
    // with its reason in the log, not mistaken for another host.
    if ((!m_pSender->IsInitialised() && !m_pSender->Initialise()) || !m_pSender->ProbeBlock()) {
        section.Log("\tFailed to Initialise SendingSharedMemoryManager");
        code = ZARIM_CRITICAL_INTERNAL_ERR;
        return false;
    }
    if (!m_pSender->MarkRunning()) {
        if (!m_pSender->GetBlockError().empty()) {
            section.Log("\tFailed to Initialise SendingSharedMemoryManager");
            code = ZARIM_CRITICAL_INTERNAL_ERR;
            return false;
        }
        section.Log("\tFailed to mark SendingSharedMemoryManager as Running, another host is also "
                    "running");
        code = ZARIM_ANOTHER_HOST_CONNECTION_DETECTED;
        return false;
    }
    {
        const std::lock_guard<std::mutex> lock(m_receiverLock);
        if (!m_pReceiver)
            m_pReceiver = MakeEnd<CZarimSharedMemoryReceiver>(g_zarimNotificationReceiverNames,
                                                              this, Verbose());
        if ((!m_pReceiver->IsInitialised() && !m_pReceiver->Initialise()) ||
            !m_pReceiver->ProbeBlock()) {
            section.Log("\tFailed to Initialise ReceivingSharedMemoryManager");
            code = ZARIM_CRITICAL_INTERNAL_ERR;
            return false;
        }
    }
    section.Log("\tSharedMemoryManagers started");
    code = ZARIM_OK;
    return true;
}

bool CMainUIGateway::EnsureZarimProcessIsRunning(eDllReturn& code)
{
    const CLogSection section(gpLog, "         EnsureZarimProcessIsRunning");
    const std::string indent = kResultIndent;
    std::vector<char> frame;
    if (!CreateBinaryMsgWithHeader(0, ZARIM_MSG_PING, frame, code)) {
        section.Log(indent + "RetVal: Failed to create binary message for Ping test");
        return false;
    }
    // One ping: ZARIM_OK, another code from the program, or ZARIM_COMMS_ERROR when no program
    // answered.
    const auto ping = [&]() {
        std::vector<char> payload;
        std::string error;
        if (!SendMessageToZARIM(frame, payload, 4, error))
            return ZARIM_COMMS_ERROR;
        uint32_t value = 0;
        std::memcpy(&value, payload.data(), 4);
        return static_cast<eDllReturn>(value);
    };

    // Whether an answer settles it: a program that answers is taken over, and any code but
    // ZARIM_COMMS_ERROR ends the start.
    const auto settled = [&](eDllReturn answer) {
        if (answer == ZARIM_OK)
            section.Log(indent + "RetVal: Lumerin appear to be running already");
        else if (answer != ZARIM_COMMS_ERROR)
            section.Log(indent + "RetVal: Got a COMMS error back ...");
        return answer != ZARIM_COMMS_ERROR;
    };

    code = ping();
    if (settled(code))
        return code == ZARIM_OK;

    // A program still closing, or still starting (for another host or for its user), is waited
    // for: a new one never runs beside it. One that comes to answer is taken over. A studio the
    // user starts at this very moment is decided against the studio lock: a program is started
    // only while this library holds the lock and sees no studio process, and the lock goes to
    // the program, so that a studio starting later finds it held.
    const auto deadline = std::chrono::steady_clock::now() + kProgramThereWait;
    CZarimStudioLock studio;
    for (;;) {
        while (ProgramStillThere() && std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(kProgramGoneStep);
            code = ping();
            if (settled(code))
                return code == ZARIM_OK;
        }
        if (m_bChildToldToExit && !ReapProgram(0)) {
            section.Log(indent + "The program told to exit has not ended: ending it");
            EndProgram(section);
        }
        if (!ReapProgram(0)) {
            section.Log(indent +
                        "RetVal: Failed to start process, the previous one has not ended.");
            code = ZARIM_CANNOT_START_PROCESS;
            return false;
        }
        std::string error;
        if (studio.TryTake(error) && !ProgramProcessThere())
            break;
        studio.Release();
        if (!error.empty()) {
            section.Log(indent + "RetVal: Failed to start process: " + error);
            code = ZARIM_CANNOT_START_PROCESS;
            return false;
        }
        if (std::chrono::steady_clock::now() >= deadline) {
            section.Log(indent + "RetVal: Another process is still starting or closing and does "
                                 "not answer.");
            code = ZARIM_COMMS_ERROR;
            return false;
        }
    }

    const std::string path = ProgramPath();
    if (path.empty() || access(path.c_str(), R_OK | X_OK) != 0) {
        const int err = path.empty() ? ENOENT : errno;
        if (err == ENOENT || err == ENOTDIR)
            section.Log(indent + "RetVal: Failed to find process, application bundle doesn't "
                                 "exist.");
        else if (err == EACCES)
            section.Log(indent + "RetVal: Failed to find process, application bundle exists, "
                                 "but is not accessible.");
        else
            section.Log(indent + "RetVal: Failed to find process, error checking application "
                                 "bundle.");
        code = ZARIM_CANNOT_FIND_PROCESS;
        return false;
    }
    const std::string directory = path.substr(0, path.rfind('/'));
    section.Log(indent + "Starting process: [" + path + "]");
    section.Log(indent + "in directory: [" + directory + "]");
    int error = 0;
    const bool started = StartProcess(path.c_str(), directory.c_str(), studio.Descriptor(), error);
    // The program holds the lock through the descriptor it was handed.
    studio.Release();
    if (!started) {
        section.Log(indent + "RetVal: Failed to start process. Error code [" +
                    std::to_string(error) + "]");
        code = ZARIM_CANNOT_START_PROCESS;
        return false;
    }
    for (int attempt = 0; attempt < kStartPings; ++attempt) {
        code = ping();
        if (code == ZARIM_OK) {
            section.Log(indent + "RetVal: Process appears to be running OK");
            return true;
        }
        if (code != ZARIM_COMMS_ERROR) {
            section.Log(indent + "RetVal: " + GetDllReturnCodeString(code));
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(kStartPingIntervalMs));
    }
    // The program may still be starting; the handshake reaches it or fails on its own.
    code = ZARIM_COMMS_ERROR;
    return true;
}

bool CMainUIGateway::StartProcess(const char* path, const char* directory, int studioLock,
                                  int& error)
{
    error = 0;
    // The working directory is the child's only: the host's own stays as it is, and so does
    // its handling of SIGCHLD. The program gets the standard streams, the studio lock as
    // descriptor 3 and none of the host's other descriptors, whether or not the host marked
    // them close-on-exec.
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addchdir_np(&actions, directory);
    posix_spawn_file_actions_adddup2(&actions, studioLock, CZarimStudioLock::kHandedDescriptor);
    posix_spawn_file_actions_addclosefrom_np(&actions, CZarimStudioLock::kHandedDescriptor + 1);
    char* const argv[] = {const_cast<char*>(path), const_cast<char*>("live"), nullptr};
    std::vector<char*> environment;
    for (char** variable = environ; *variable; ++variable)
        environment.push_back(*variable);
    environment.push_back(const_cast<char*>(kStartedByHostVariable));
    environment.push_back(nullptr);
    pid_t child = 0;
    const std::lock_guard<std::mutex> lock(m_childLock);
    error = posix_spawn(&child, path, &actions, nullptr, argv, environment.data());
    posix_spawn_file_actions_destroy(&actions);
    if (error != 0) {
        std::printf("Failed to start [%s]: error %d\n", path, error);
        return false;
    }
    std::printf("Started [%s] in [%s]\n", path, directory);
    std::fflush(stdout);
    m_childPid = child;
    m_bChildToldToExit = false;
    return true;
}

bool CMainUIGateway::ReapProgram(int waitMs)
{
    for (int waited = 0;; waited += kReapStepMs) {
        {
            const std::lock_guard<std::mutex> lock(m_childLock);
            if (m_childPid <= 0)
                return true;
            const pid_t done = waitpid(m_childPid, nullptr, WNOHANG);
            if (done == m_childPid || (done < 0 && errno != EINTR)) {
                m_childPid = 0;
                return true;
            }
        }
        if (waited >= waitMs)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(kReapStepMs));
    }
}

void CMainUIGateway::EndProgram(const CLogSection& section)
{
    const auto signal = [this](int number) {
        const std::lock_guard<std::mutex> lock(m_childLock);
        if (m_childPid > 0)
            kill(m_childPid, number);
    };
    if (ReapProgram(0))
        return;
    section.Log("   Ending the started program");
    signal(SIGTERM);
    if (ReapProgram(kTermWaitMs))
        return;
    signal(SIGKILL);
    if (!ReapProgram(kKillWaitMs))
        section.Log("   The started program did not end");
}

void CMainUIGateway::EndStartedProgram(const CLogSection& section)
{
    if (m_bLetGo || ReapProgram(0))
        return;
    // A shown window is the user's to close, as when the host goes without unloading.
    bool visible = false;
    if (m_bInitialised && MsgIsVisible(visible) == ZARIM_OK && visible) {
        section.Log("   --> CMainUIGateway::~CMainUIGateway() The started program stays: its "
                    "window is shown");
        return;
    }
    section.Log("   --> CMainUIGateway::~CMainUIGateway() The started program is still running");
    // As an exit does: asked to exit and given its time (one that cannot be asked is ended
    // there), then ended and reaped.
    if (m_bChildToldToExit)
        ReapProgram(kReapWaitMs);
    else
        MsgExit();
    EndProgram(section);
}

bool CMainUIGateway::ProgramStillThere()
{
    return CZarimStudioLock::IsHeldElsewhere() || ProgramProcessThere();
}

bool CMainUIGateway::ProgramProcessThere()
{
    if (!ReapProgram(0))
        return true;
    for (const char* name : {g_zarimRequestSenderNames.m_pszOtherRunningMutex,
                             g_zarimNotificationReceiverNames.m_pszOtherRunningMutex}) {
        CZarimMutexPosix probe(std::string("/") + name);
        if (probe.IsInitialised() && probe.Lock(0) == eZMTimedOut)
            return true;
    }
    return CProgramProcesses::HostLinkedProgramThere(ProgramPath());
}

void CMainUIGateway::FlagSharedMemoryManagerExit()
{
    const CLogSection section(gpLog, "Flagging exit on SharedMemoryManagers");
    if (m_pSender && m_pSender->IsInitialised()) {
        m_pSender->FlagExit();
        section.Log("Sending SharedMemoryManager Exit Flagged");
    }
    const std::lock_guard<std::mutex> lock(m_receiverLock);
    if (m_pReceiver && m_pReceiver->IsInitialised()) {
        m_pReceiver->FlagExit();
        section.Log("Receiving SharedMemoryManager Exit Flagged");
    }
}

void CMainUIGateway::ShutdownSendingSharedMemoryManager()
{
    const CLogSection section(gpLog, "Shutting down SendingSharedMemoryManager");
    const std::lock_guard<std::recursive_mutex> exchange(m_exchangeLock);
    m_pSender.reset();
}

void CMainUIGateway::ShutdownReceivingSharedMemoryManager()
{
    const CLogSection section(gpLog, "Shutting down ReceivingSharedMemoryManager");
    const std::lock_guard<std::mutex> lock(m_receiverLock);
    m_pReceiver.reset();
}

bool CMainUIGateway::WaitForSuspended(bool suspended)
{
    for (int step = 0; step < kSyncSteps; ++step) {
        if (m_bSuspended == suspended)
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(kSyncStepMs));
    }
    return m_bSuspended == suspended;
}

eDllReturn CMainUIGateway::MsgInit(PfnVersionQuery versionQuery, PfnHostQuery hostQuery)
{
    const CLogSection section(gpLog, "[H->JVX] MsgInit");
    const std::lock_guard<std::recursive_mutex> exchange(m_exchangeLock);
    m_pfVersionQuery = versionQuery;
    m_pfHostQuery = hostQuery;
    m_callbacks.Clear();
    ReapProgram(0);

    eDllReturn code = ZARIM_OK;
    if (!StartupSharedMemoryManagers(code)) {
        section.Log("   SharedMemoryManager failed to start");
        return code;
    }
    if (!versionQuery || !hostQuery)
        return Finish(section, ZARIM_PARAM_ERROR);
    if (!EnsureZarimProcessIsRunning(code))
        return Finish(section, code);

    m_bConnected = true;
    section.Log(" Syncing to Listening Thread known process state ...");
    if (!WaitForSuspended(false)) {
        section.Log(" Listening Thread not running, timeout");
        return ZARIM_CRITICAL_INTERNAL_ERR;
    }
    section.Log(" Listening Thread running");

    unsigned version = 0;
    std::string pluginVersion;
    code = versionQuery(version, pluginVersion);
    if (code != ZARIM_OK)
        return Finish(section, code);
    m_nHostApiVersion = version;
    m_strPluginVersion = pluginVersion;
    section.Log("   Param1: " + std::to_string(version) +
                "   Param2: " + LogExcerpt(pluginVersion));

    std::string host;
    code = hostQuery(host);
    if (code != ZARIM_OK)
        return Finish(section, code);
    m_strHost = host;
    section.Log("   Param1: " + LogExcerpt(host));
    if (host.size() > kMaxHostNameLength)
        return Finish(section, ZARIM_PARAM_ERROR);

    const uint64_t textLength = host.size() + pluginVersion.size();
    std::vector<char> frame;
    if (!CreateBinaryMsgWithHeader(textLength + 14, ZARIM_MSG_INIT_EX2, frame, code))
        return Finish(section, code);
    std::vector<char> payload;
    AppendU32(payload, version);
    AppendU32(payload, static_cast<uint32_t>(textLength + 6));
    AppendU32(payload, ZARIM_LIBRARY_INTERFACE_VERSION);
    payload.insert(payload.end(), host.begin(), host.end());
    payload.push_back('!');
    payload.insert(payload.end(), pluginVersion.begin(), pluginVersion.end());
    payload.push_back(0);
    std::memcpy(frame.data() + CZarimFrame::kHeaderSize, payload.data(), payload.size());

    std::vector<char> reply;
    std::string error;
    if (!SendMessageToZARIM(frame, reply, 4, error)) {
        code = ZARIM_COMMS_ERROR;
    } else {
        uint32_t value = 0;
        std::memcpy(&value, reply.data(), 4);
        code = static_cast<eDllReturn>(value);
    }
    if (code == ZARIM_OK)
        m_bInitialised = true;
    return Finish(section, code);
}

eDllReturn CMainUIGateway::MsgExit()
{
    const CLogSection section(gpLog, "[H->JVX] MsgExit");
    const std::lock_guard<std::recursive_mutex> exchange(m_exchangeLock);
    const eDllReturn code = SendBasicMessage(ZARIM_MSG_EXIT, true);
    if (code == ZARIM_OK || code == ZARIM_COMMS_ERROR) {
        m_bInitialised = false;
        m_bConnected = false;
        section.Log("   *** Exited Process ***");
        FlagSharedMemoryManagerExit();
        section.Log(" Syncing to Listening Thread known process state ...");
        const bool suspended = WaitForSuspended(true);
        section.Log(suspended ? " Listening Thread Suspended" : " Wait timeout reached");
        // An end flagged for exit never runs again: the one the listening thread had not yet
        // started goes too, so the next handshake opens fresh ends.
        if (suspended)
            ShutdownReceivingSharedMemoryManager();
        ShutdownSendingSharedMemoryManager();
        // A program told to exit ends on its own (what is left of it is reaped by the listening
        // thread or the next start); one that could not be told serves no one and is ended.
        if (code == ZARIM_OK)
            m_bChildToldToExit = true;
        if (m_bChildToldToExit)
            ReapProgram(kReapWaitMs);
        else
            EndProgram(section);
    }
    return Finish(section, code);
}
