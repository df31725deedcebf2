#pragma once

// A host session for benchmarks: the real connection library loaded in this process starts the
// studio program of tests/app (its real canvas and panels driven by lines through a pipe) with
// its settings, data and channels in a folder of its own under TMPDIR (else /tmp), removed at the
// end. Change() sends one line and times it to the host callback it awaits.

#include "BareChannel.h"
#include "ZarimCallbacks.h"
#include "core/ZarimDllTypes.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

class StudioSession
{
public:
    // The callbacks a change can wait for.
    enum eCallback
    {
        eLiveUpdate,
        eTransform,
        eCreated,
        eCallbackCount
    };

    // The run's folder is named after folderName; the host introduces itself as "bench".
    StudioSession(const char* library, const char* folderName)
    {
        const char* temp = std::getenv("TMPDIR");
        m_strFolder = std::string(temp && *temp ? temp : "/tmp") + "/" + folderName + ".XXXXXX";
        if (!mkdtemp(m_strFolder.data())) {
            std::fprintf(stderr, "cannot make a folder from %s\n", m_strFolder.c_str());
            m_strFolder.clear();
            return;
        }
        m_strControl = m_strFolder + "/canvas";
        mkfifo(m_strControl.c_str(), 0600);
        setenv("LUMERIN_CANVAS_CONTROL", m_strControl.c_str(), 1);
        setenv("ZARIM_TEMPRENDER_DIR", (m_strFolder + "/").c_str(), 1);
        setenv("ZARIM_LOG_FILE", (m_strFolder + "/program.log").c_str(), 1);
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
        for (const char* variable : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_RUNTIME_DIR"}) {
            const std::string path = m_strFolder + "/" + variable;
            mkdir(path.c_str(), 0700);
            setenv(variable, path.c_str(), 1);
        }
        // No online update check: a benchmark measures the studio alone.
        const std::string settings = m_strFolder + "/XDG_CONFIG_HOME/Tessmoor";
        mkdir(settings.c_str(), 0700);
        std::ofstream(settings + "/LumerinV5.conf") << "[General]\nGlCheckForUpdates=0\n";
        m_pLibrary = dlopen(library, RTLD_NOW | RTLD_LOCAL);
        if (!m_pLibrary) {
            std::fprintf(stderr, "cannot load %s\n", library);
            return;
        }
        const auto initialise = reinterpret_cast<eDllReturn (*)(unsigned, const std::string&)>(
            dlsym(m_pLibrary, "Initialise"));
        const auto show = reinterpret_cast<eDllReturn (*)()>(dlsym(m_pLibrary, "ShowMainInterface"));
        if (!initialise || !show || initialise(15, "bench") != ZARIM_OK || show() != ZARIM_OK) {
            std::fprintf(stderr, "the studio did not start\n");
            return;
        }
        reinterpret_cast<void (*)(PfnLiveUpdateRaw)>(dlsym(m_pLibrary, "SetCbLiveUpdateRaw"))(
            &OnLiveUpdateRaw);
        reinterpret_cast<void (*)(PfnLightTransformed)>(dlsym(m_pLibrary, "SetCbLightTransformed"))(
            &OnLightTransformed);
        reinterpret_cast<void (*)(PfnLightCreated)>(dlsym(m_pLibrary, "SetCbLightCreated"))(
            &OnLightCreated);
        m_bStarted = true;
    }

    ~StudioSession()
    {
        if (m_pLibrary) {
            if (const auto exitLink = reinterpret_cast<eDllReturn (*)()>(dlsym(m_pLibrary, "Exit")))
                exitLink();
            dlclose(m_pLibrary);
        }
        if (!m_strFolder.empty()) {
            std::error_code ignored;
            std::filesystem::remove_all(m_strFolder, ignored);
        }
    }

    StudioSession(const StudioSession&) = delete;
    StudioSession& operator=(const StudioSession&) = delete;

    bool Started() const { return m_bStarted; }
    // The session's folder, which holds the studio's log "program.log".
    const std::string& Folder() const { return m_strFolder; }

    // An entry point of the connection library; null when there is none.
    template <typename Function>
    Function Entry(const char* name) const
    {
        return m_pLibrary ? reinterpret_cast<Function>(dlsym(m_pLibrary, name)) : nullptr;
    }

    // Sends one line to the studio; false when the pipe does not take it.
    bool Send(const std::string& command)
    {
        const int fd = open(m_strControl.c_str(), O_WRONLY);
        const std::string line = command + "\n";
        const bool sent = fd >= 0 && write(fd, line.data(), line.size()) == ssize_t(line.size());
        if (fd >= 0)
            close(fd);
        return sent;
    }

    // Sends one line and waits for the next callback of that kind; the nanoseconds between, or
    // -1 after two minutes.
    int64_t Change(const std::string& command, eCallback awaited)
    {
        std::atomic<int64_t>& callbackAt = sm_CallbackAt[awaited];
        callbackAt = 0;
        const int64_t start = NowNs();
        if (!Send(command))
            return -1;
        const int64_t deadline = start + int64_t(120) * 1000000000;
        while (callbackAt == 0 && NowNs() < deadline)
            std::this_thread::sleep_for(std::chrono::microseconds(50));
        return callbackAt == 0 ? -1 : callbackAt - start;
    }

private:
    static eDllReturn OnLiveUpdateRaw(const float*, unsigned, unsigned)
    {
        sm_CallbackAt[eLiveUpdate] = NowNs();
        return ZARIM_OK;
    }
    static eDllReturn OnLightTransformed(const CZARIMLightTransformed&)
    {
        sm_CallbackAt[eTransform] = NowNs();
        return ZARIM_OK;
    }
    static eDllReturn OnLightCreated(const CZARIMLightCreated&)
    {
        sm_CallbackAt[eCreated] = NowNs();
        return ZARIM_OK;
    }

    static inline std::atomic<int64_t> sm_CallbackAt[eCallbackCount];
    std::string m_strFolder;
    std::string m_strControl;
    void* m_pLibrary = nullptr;
    bool m_bStarted = false;
};
