// Stands in for the studio program at ../bin/Lumerin5 beside a copy of the connection library:
// the real host link with CTestRequestHandler answering every request. Each request signal is
// appended to the file named by ZARIM_PEER_LOG.

#include "CTestRequestHandler.h"

#include "FakeOutboundCallbacks.h"

#include <QCoreApplication>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>

namespace {


} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    FILE* log = std::getenv("ZARIM_PEER_LOG") ? std::fopen(std::getenv("ZARIM_PEER_LOG"), "a")
                                              : nullptr;
    const auto event = [log](const std::string& line) {
        if (log) {
            std::fprintf(log, "%s\n", line.c_str());
            std::fflush(log);
        }
    };
    event("pid " + std::to_string(getpid()));
    FakeOutboundCallbacks live;
    live.m_live = true;
    int result = 1;
    {
        CZarimApiInterface link(nullptr, live);
        CTestRequestHandler handler(link);
        handler.m_onCall = [&](const std::string& line) { event("signal " + line); };
        if (link.Startup())
            result = app.exec();
    }
    event("ended");
    if (log)
        std::fclose(log);
    return result;
}
