#pragma once

#include "core/CHugePageAllocator.h"
#include "core/CWorkerPool.h"

#include <QObject>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

class GlowvexEnvironment;

// Builds the real-time renderer's environment maps away from the GUI thread. Build copies the
// pixels and returns; the map's tables are built on threads that give way to the studio's
// interactive work, and each finished map is handed to the install function on the thread that
// made this object. While one map builds, only the newest pixels wait: those they replace are
// never built, and a newer map is never followed by an older one. A hold keeps the next build
// from starting, so that it does not compete with other heavy work for the memory.
class CGlowvexMapBuilder : public QObject
{
    Q_OBJECT

public:
    using Install = std::function<void(std::shared_ptr<const GlowvexEnvironment>)>;

    explicit CGlowvexMapBuilder(Install install);
    // Waits for the map in progress; nothing is installed afterwards.
    ~CGlowvexMapBuilder() override;

    // pixels: width x height RGBA floats, top row first; false when there is no memory for
    // their copy, or no thread to build them on (the next call tries again).
    bool Build(const float* pixels, int width, int height);

    // Builds start only once the returned hold's last copy, and every other hold's, is gone, or
    // once cap has passed; a hold taken while another is in force keeps the other's time limit,
    // so a stream of holds never stalls the builds for longer than cap. The hold may outlive
    // this object.
    std::shared_ptr<void> Hold(std::chrono::milliseconds cap);

private:
    using Pixels = std::vector<float, CHugePageAllocator<float>>;
    // What the holds share with the builder.
    struct Sync
    {
        std::mutex mutex;
        std::condition_variable wake;
        unsigned holds = 0;
    };

    void Run();
    // On the owner's thread: installs the newest finished map, if any.
    Q_INVOKABLE void Deliver();

    Install m_Install;
    const std::shared_ptr<Sync> m_pSync;
    std::mutex& m_Mutex;
    std::condition_variable& m_Wake;
    std::chrono::steady_clock::time_point m_HoldUntil; // while a hold is in force
    Pixels m_Waiting; // the newest pixels not yet taken, when m_bWaiting
    int m_nWaitingWidth = 0;
    int m_nWaitingHeight = 0;
    bool m_bWaiting = false;
    bool m_bStop = false;
    std::shared_ptr<const GlowvexEnvironment> m_pBuilt; // finished, not yet installed
    // The builder thread's own: the pixels of the map it builds and the pool it builds them on.
    Pixels m_Building;
    CWorkerPool m_Pool;
    std::thread m_Thread; // started by the first Build the system makes a thread for
};
