// Stands in for the studio program at ../bin/Lumerin5 beside a copy of the connection library:
// the real host link with CTestRequestHandler answering every request. Each request signal is
// appended to the file named by ZARIM_PEER_LOG; lines written to the FIFO named by
// ZARIM_PEER_CONTROL raise notifications ("created ID NAME", "transformed ID X", "deleted ID",
// "rawformat W H", "raw W H", "file W H [PATH]", "card ID W H", "cardfile ID W H",
// "envmap PATH", "thumbnail ID PATH", "loaded", "hide", "paint U V OP"; "hold", logged as read,
// keeps the next request's handler from answering, logging "holding", until "release"). Pixels
// are all 0.5; live-update files go to the folder named by ZARIM_PEER_FILES, and the result of a
// file live update is logged as "file -> CODE". The program's own log lines are appended as
// "log TEXT".

#include "CTestRequestHandler.h"

#include "FakeOutboundCallbacks.h"

#include "core/CCacheColour.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>

#include <fcntl.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <sstream>

namespace {

CCacheColour* Pixels(unsigned width, unsigned height)
{
    auto* pixels = new CCacheColour[size_t(width) * height];
    for (size_t i = 0; i < size_t(width) * height; ++i)
        pixels[i] = {0.5f, 0.5f, 0.5f, 0.5f};
    return pixels;
}

void RunCommand(CZarimApiInterface& link, const std::string& line, const std::string& folder,
                const std::function<void(const std::string&)>& event)
{
    std::istringstream in(line);
    std::string verb;
    in >> verb;
    unsigned id = 0, width = 0, height = 0;
    float x = 0;
    std::string text;
    if (verb == "created" && in >> id >> text)
        link.slotZARIM_NOTIF_LIGHT_CREATED(id, eZARIMLightTypeArea, {1, 2, 3},
                                           {0.5f, 0.25f, 0.125f}, {4, 5}, true, true,
                                           eZARIMLightFalloffConstant, text);
    else if (verb == "transformed" && in >> id >> x)
        link.slotZARIM_NOTIF_LIGHT_TRANSFORMED(id, {x, 2, 3}, {0, 0, 0}, {1, 1});
    else if (verb == "deleted" && in >> id)
        link.slotZARIM_NOTIF_LIGHT_DELETED(id);
    else if (verb == "rawformat" && in >> width >> height)
        link.slotZARIM_NOTIF_LIVEUPDATE(nullptr, width, height, true, eEFT_OpenEXR,
                                        eRawFormatRGBAFloat, "");
    else if (verb == "raw" && in >> width >> height) {
        const std::unique_ptr<CCacheColour[]> pixels(Pixels(width, height));
        link.slotZARIM_NOTIF_LIVEUPDATE(pixels.get(), width, height, true, eEFT_OpenEXR,
                                        eRawFormatRGBAFloat, "");
    }
    else if (verb == "file" && in >> width >> height) {
        if (!(in >> text))
            text = folder + "/live.exr";
        const std::unique_ptr<CCacheColour[]> pixels(Pixels(width, height));
        event("file -> " + std::to_string(link.slotZARIM_NOTIF_LIVEUPDATE(
                               pixels.get(), width, height, false, eEFT_OpenEXR,
                               eRawFormatRGBAFloat, text)));
    } else if (verb == "card" && in >> id >> width >> height) {
        const std::unique_ptr<CCacheColour[]> pixels(Pixels(width, height));
        link.slotZARIM_NOTIF_LIGHT_LIVEUPDATE_RAW(id, pixels.get(), width, height);
    } else if (verb == "cardfile" && in >> id >> width >> height) {
        const std::unique_ptr<CCacheColour[]> pixels(Pixels(width, height));
        link.slotZARIM_NOTIF_LIGHT_LIVEUPDATE_FILE(id, pixels.get(), width, height);
    } else if (verb == "envmap" && in >> text)
        link.slotZARIM_NOTIF_ENVMAP_UPDATE(text);
    else if (verb == "thumbnail" && in >> id >> text)
        link.slotZARIM_NOTIF_THUMBNAIL(id, eZARIMThumbnailAreaLight, text);
    else if (verb == "loaded")
        link.slotZARIM_NOTIF_LOAD_COMPLETE();
    else if (verb == "hide")
        link.slotZARIM_NOTIF_HIDE_CLOSE();
    else if (verb == "paint" && in >> x >> width >> id)
        link.slotZARIM_NOTIF_LIGHTPAINT_REQUEST(x, float(width), eZARIMLightPaintOperation(id));
}

FILE* g_log = nullptr;

void LogLine(QtMsgType, const QMessageLogContext&, const QString& text)
{
    if (g_log) {
        std::fprintf(g_log, "log %s\n", text.toLocal8Bit().constData());
        std::fflush(g_log);
    }
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    FILE* log = std::getenv("ZARIM_PEER_LOG") ? std::fopen(std::getenv("ZARIM_PEER_LOG"), "a")
                                              : nullptr;
    g_log = log;
    qInstallMessageHandler(LogLine);
    const auto event = [log](const std::string& line) {
        if (log) {
            std::fprintf(log, "%s\n", line.c_str());
            std::fflush(log);
        }
    };
    event("pid " + std::to_string(getpid()));
    FakeOutboundCallbacks live;
    live.m_live = true;
    if (std::getenv("ZARIM_PEER_FILES"))
        live.m_folder = std::getenv("ZARIM_PEER_FILES");
    int result = 1;
    {
        CZarimApiInterface link(nullptr, live, live, live);
        CTestRequestHandler handler(link);
        bool holdNext = false;
        bool held = false;
        handler.m_onCall = [&](const std::string& line) {
            event("signal " + line);
            if (!holdNext)
                return;
            holdNext = false;
            held = true;
            event("holding");
            while (held)
                QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        };
        const int control = std::getenv("ZARIM_PEER_CONTROL")
                                ? open(std::getenv("ZARIM_PEER_CONTROL"), O_RDWR | O_NONBLOCK)
                                : -1;
        std::string pending;
        QTimer poll;
        QObject::connect(&poll, &QTimer::timeout, [&]() {
            char buffer[1024];
            const ssize_t n = control >= 0 ? read(control, buffer, sizeof buffer) : 0;
            if (n > 0)
                pending.append(buffer, size_t(n));
            for (size_t end; (end = pending.find('\n')) != std::string::npos;) {
                const std::string command = pending.substr(0, end);
                pending.erase(0, end + 1);
                if (command == "hold") {
                    holdNext = true;
                    event("hold");
                } else if (command == "release")
                    held = false;
                else
                    RunCommand(link, command, live.m_folder, event);
            }
        });
        poll.start(10);
        if (link.Startup())
            result = app.exec();
    }
    event("ended");
    qInstallMessageHandler(nullptr);
    g_log = nullptr;
    if (log)
        std::fclose(log);
    return result;
}
