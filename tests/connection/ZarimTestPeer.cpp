// Stands in for the studio program at ../bin/Lumerin5 beside the connection library: answers
// the program's side of the host link. ZARIM_PEER_LOG names a file that gets one line per event
// ("request <hex frame>", "notify-reply <hex>", "fds <numbers>" for the descriptors the peer
// was started with, "host-gone" when the requester's running lock goes); ZARIM_PEER_CONTROL names a FIFO of commands
// ("send <hex notification>", "raw <width> <height>", "die"); ZARIM_PEER_OPTIONS holds
// "delay=<ms>" (answer nothing before), "die-on=<id>" (exit instead of answering that request),
// "bad-reply-on=<id>" (answer that request with a reply of the wrong size) and "linger=<ms>"
// (after the exit request, let go of the channels and live on that long, as a program closing).
// "started-by-host" is logged when the library marked the start as its own. Started as "live" or
// "slave" it takes the studio lock first, as the studio does but waiting at most 0.5 s ("studio"
// when it holds it, "refused" and exit status 5 when another studio holds it).

#include "core/ZarimDllTypes.h"
#include "core/CZarimChannelNames.h"
#include "core/CZarimFrame.h"
#include "core/CZarimSharedMemoryReceiver.h"
#include "core/CZarimSharedMemorySender.h"
#include "core/CZarimStudioLock.h"

#include <dirent.h>
#include <fcntl.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

FILE* gLog = nullptr;

void Event(const std::string& line)
{
    // Without a log file events are dropped. Each line is flushed at once, so a test can read it
    // while the peer runs, and nothing is lost when _exit skips the usual flushing.
    if (gLog) {
        std::fprintf(gLog, "%s\n", line.c_str());
        std::fflush(gLog);
    }
}

std::string Hex(const char* data, size_t size)
{
    static const char digits[] = "0123456789abcdef";
    std::string text;
    for (size_t i = 0; i < size; ++i) {
        // The cast keeps bytes from 0x80 up from turning negative before the shift. The high digit
        // comes first: 0x1f gives "1f".
        text.push_back(digits[(static_cast<unsigned char>(data[i]) >> 4) & 15]);
        text.push_back(digits[static_cast<unsigned char>(data[i]) & 15]);
    }
    return text;
}

std::vector<char> FromHex(const std::string& text)
{
    std::vector<char> bytes;
    // Takes two digits at a time and ignores an odd one at the end. Writing i + 1 on the left
    // avoids the wrap that size() - 1 would give for empty text. stoi throws if a pair does not
    // start with a hex digit.
    for (size_t i = 0; i + 1 < text.size(); i += 2)
        bytes.push_back(static_cast<char>(std::stoi(text.substr(i, 2), nullptr, 16)));
    return bytes;
}

void Append(std::vector<char>& bytes, const void* data, size_t size)
{
    bytes.insert(bytes.end(), static_cast<const char*>(data),
                 static_cast<const char*>(data) + size);
}

// {u32 total, u32 code, extra}
std::vector<char> Reply(eDllReturn code, const std::vector<char>& extra = {})
{
    std::vector<char> reply;
    // The total counts its own four bytes and the code's: a reply with one u32 of extra says 12.
    AppendU32(reply, static_cast<uint32_t>(8 + extra.size()));
    AppendU32(reply, code);
    Append(reply, extra.data(), extra.size());
    return reply;
}

std::vector<char> TextExtra(const std::string& text)
{
    std::vector<char> extra(text.begin(), text.end());
    // The terminator is part of the extra and is counted, so "<project/>" makes 11 bytes and a
    // reply of 19.
    extra.push_back(0);
    return extra;
}

uint32_t Option(const std::string& options, const std::string& key)
{
    // A missing key gives 0, which the callers take as switched off. Base 0 lets ids be written in
    // hex, as in die-on=0x107, and stoul stops at the first character that is no digit, so other
    // options may follow.
    const size_t at = options.find(key + "=");
    return at == std::string::npos ? 0
                                   : static_cast<uint32_t>(
                                         std::stoul(options.substr(at + key.size() + 1), nullptr, 0));
}

// The open descriptors of this process, in ascending order, separated by blanks.
std::string OpenDescriptors()
{
    DIR* folder = opendir("/proc/self/fd");
    if (!folder)
        return "?";
    std::vector<int> numbers;
    while (const dirent* entry = readdir(folder)) {
        const int fd = std::atoi(entry->d_name);
        // Leaves out "." and ".." as well as the descriptor that opendir itself holds on the
        // folder, which was not there before the call.
        if (entry->d_name[0] != '.' && fd != dirfd(folder))
            numbers.push_back(fd);
    }
    closedir(folder);
    std::sort(numbers.begin(), numbers.end());
    std::string text;
    for (const int fd : numbers)
        text += (text.empty() ? "" : " ") + std::to_string(fd);
    return text;
}

int64_t MonotonicNs()
{
    // The monotonic clock does not jump when the time of day is set, and on Linux processes of one
    // machine can compare its values.
    timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<int64_t>(now.tv_sec) * 1000000000 + now.tv_nsec;
}

} // namespace

int main(int argc, char** argv)
{
    // Has to come first: the log, the lock and the channels may open descriptors of their own,
    // which would then look inherited.
    const std::string inherited = OpenDescriptors();
    if (const char* path = std::getenv("ZARIM_PEER_LOG"))
        gLog = std::fopen(path, "a");
    const std::string options = std::getenv("ZARIM_PEER_OPTIONS") ? std::getenv("ZARIM_PEER_OPTIONS") : "";
    const uint32_t dieOn = Option(options, "die-on");
    const uint32_t badReplyOn = Option(options, "bad-reply-on");
    const uint32_t linger = Option(options, "linger");
    Event("pid " + std::to_string(getpid()));
    Event("fds " + inherited);
    if (const char* started = std::getenv("ZARIM_STARTED_BY_HOST"))
        Event(std::string("started-by-host ") + started);
    // Declared outside the block so that it lives until main returns, not just until the start
    // check is over.
    CZarimStudioLock studio;
    if (argc > 1 && (std::strcmp(argv[1], "live") == 0 || std::strcmp(argv[1], "slave") == 0)) {
        std::string error;
        if (studio.TakeAtStart(std::chrono::milliseconds(500), error) !=
            CZarimStudioLock::eStart::Holds) {
            Event("refused");
            return 5;
        }
        Event("studio");
    }
    // Comes before the channels are set up, so during the delay the host finds nobody to answer
    // it.
    std::this_thread::sleep_for(std::chrono::milliseconds(Option(options, "delay")));

    // Requests come in on one channel and notifications go out on the other, each with its own set
    // of names.
    const CZarimChannelNames& in = g_zarimRequestReceiverNames;
    const CZarimChannelNames& out = g_zarimNotificationSenderNames;
    CZarimSharedMemoryReceiver receiver(in.m_pszSharedMemory, in.m_pszSafetyMutex,
                                        in.m_pszControlMutex, in.m_pszRunningMutex,
                                        in.m_pszOtherRunningMutex, nullptr, false);
    CZarimSharedMemorySender sender(out.m_pszSharedMemory, out.m_pszSafetyMutex,
                                    out.m_pszControlMutex, out.m_pszRunningMutex,
                                    out.m_pszOtherRunningMutex, nullptr, false);
    // The order matters: the receiver is initialised and marked running before the sender is
    // touched, and the first failure skips the rest.
    if (!receiver.Initialise() || !receiver.MarkRunning() || !sender.Initialise() ||
        !sender.MarkRunning()) {
        Event("channel-failed");
        return 2;
    }
    int control = -1;
    // Opening the FIFO for reading and writing does not wait for a writer on Linux, and as the
    // peer counts as a writer itself, read reports no end of file when a test closes its end.
    // O_NONBLOCK lets the loop go on when no command is there.
    if (const char* path = std::getenv("ZARIM_PEER_CONTROL"))
        control = open(path, O_RDWR | O_NONBLOCK | O_CLOEXEC);
    Event("ready");

    std::string project = "<project/>";
    std::string pending;
    bool hostSeen = false;
    for (;;) {
        char* request = nullptr;
        unsigned size = 0;
        const bool hostRuns = receiver.CheckRunning();
        // Logs the change from running to not running, so the event comes once for each host that
        // goes and not while the first is still awaited.
        if (hostSeen && !hostRuns)
            Event("host-gone");
        hostSeen = hostRuns;
        if (receiver.GetData(&request, size)) {
            // GetData hands over an array that the peer must free. The owner does so on continue
            // and on return alike.
            const std::unique_ptr<char[]> owned(request);
            Event("request " + Hex(request, size));
            uint32_t id = 0, length = 0;
            // The id sits at bytes 13 to 16 and is copied out because that offset is not aligned.
            // A shorter request keeps id 0 and gets a plain ZARIM_OK.
            if (size >= 21) {
                std::memcpy(&id, request + 13, 4);
                std::memcpy(&length, request + 17, 4);
            }
            // Leaves after the request is logged but before any reply. _exit runs no destructors,
            // so nothing is shut down in order, as in a crash.
            if (dieOn != 0 && id == dieOn)
                _exit(3);
            std::vector<char> reply;
            std::vector<char> extra;
            const auto u32 = [&](uint32_t value) { AppendU32(extra, value); };
            const auto f32 = [&](float value) { Append(extra, &value, 4); };
            switch (id) {
            case ZARIM_MSG_ISRUNNING:
            case ZARIM_MSG_IS_VISIBLE: u32(1); break;
            case ZARIM_MSG_LOAD_PROJECT:
                // The text starts at byte 25, and strnlen stops at the end of the request if there
                // is no terminator. The project is kept for a later save request; a shorter
                // request leaves it as it was.
                if (size >= 25)
                    project.assign(request + 25, strnlen(request + 25, size - 25));
                break;
            case ZARIM_MSG_SAVE_PROJECT: extra = TextExtra(project); break;
            case ZARIM_MSG_GET_HOSTRENDERERS: extra = TextExtra("Renderer A,Renderer B"); break;
            case ZARIM_MSG_SHOW_RENDER_DIALOG: extra = TextExtra("/tmp/render.exr"); break;
            case ZARIM_MSG_GET_CURRENT_NODE_POSITION: f32(0.25f); f32(0.75f); break;
            case ZARIM_MSG_GET_HOSTRENDERER_SETTINGS: u32(1); f32(90.0f); break;
            default: break;
            }
            // Replaces what the switch built, so the reply is 12 bytes with four zero bytes behind
            // the code.
            if (badReplyOn != 0 && id == badReplyOn)
                extra.assign(4, 0);
            reply = Reply(ZARIM_OK, extra);
            receiver.SendResponse(reply.data(), static_cast<unsigned>(reply.size()));
            // The reply has already been sent at this point, so the requester gets its answer
            // before the channels go. The process then lives on for the linger time.
            if (id == ZARIM_MSG_EXIT) {
                Event("exit");
                receiver.Shutdown();
                sender.Shutdown();
                std::this_thread::sleep_for(std::chrono::milliseconds(linger));
                return 0;
            }
            // Looks for the next request straight away: commands are read only when no request is
            // waiting.
            continue;
        }
        char buffer[4096];
        const ssize_t n = control >= 0 ? read(control, buffer, sizeof buffer) : 0;
        if (n > 0)
            pending.append(buffer, static_cast<size_t>(n));
        size_t end = 0;
        // A read may end in the middle of a command, so pending keeps the rest until its newline
        // arrives. The line is removed before it is carried out, which lets the continue for
        // unknown verbs move on.
        while ((end = pending.find('\n')) != std::string::npos) {
            std::istringstream command(pending.substr(0, end));
            pending.erase(0, end + 1);
            std::string verb;
            command >> verb;
            std::vector<char> message;
            if (verb == "die")
                _exit(3);
            if (verb == "send") {
                std::string hex;
                command >> hex;
                message = FromHex(hex);
            } else if (verb == "raw") {
                uint32_t width = 0, height = 0;
                command >> width >> height;
                // 16 bytes of header and four floats for each pixel: 2 by 1 makes 16 + 32 = 48
                // bytes.
                message.resize(16 + static_cast<size_t>(width) * height * 16, 0);
                const uint32_t header[4] = {ZARIM_LIBRARY_INTERFACE_VERSION,
                                            ZARIM_NOTIF_LIVEUPDATE_RAW, width, height};
                std::memcpy(message.data(), header, 16);
                for (size_t i = 16; i < message.size(); i += 4) {
                    // A ramp that starts over every 1024 floats. The count includes the header, so
                    // the first float, at byte 16, is 4/1024.
                    const float value = static_cast<float>((i / 4) % 1024) / 1024.0f;
                    std::memcpy(message.data() + i, &value, 4);
                }
                // The first pixel carries the send time, for the latency figures.
                const int64_t now = MonotonicNs();
                // The time covers the first two floats. A picture without pixels is 16 bytes long
                // and has no room for it.
                if (message.size() >= 24)
                    std::memcpy(message.data() + 16, &now, 8);
            } else {
                continue;
            }
            char* answer = nullptr;
            unsigned answerSize = 0;
            // The peer has a single thread, so it takes no requests until this call returns. On
            // success the answer is an array to be freed here, and it is logged before
            // ResponseReceived is called.
            if (sender.SendData(message.data(), static_cast<unsigned>(message.size()), &answer,
                                answerSize)) {
                Event("notify-reply " + Hex(answer, answerSize));
                delete[] answer;
                sender.ResponseReceived();
            } else {
                Event("notify-failed");
            }
        }
        // Keeps the idle loop from using a whole core. The continue above skips it, so requests
        // that follow each other are not slowed.
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
}
