// Feeds arbitrary request frames to the host link's decoder, with a handler answering every
// request signal. Built as a libFuzzer target with clang and, in every build, into the corpus
// replay test.

#include "../CTestRequestHandler.h"

#include "../FakeOutboundCallbacks.h"

#include <QtGlobal>

#include <cstddef>
#include <cstdint>
#include <string>

namespace {


struct FuzzState
{
    FuzzState()
    {
        qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString&) {});
    }
    FakeOutboundCallbacks callbacks;
    CZarimApiInterface link{nullptr, callbacks, callbacks, callbacks};
    CTestRequestHandler handler{link};
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static FuzzState state;
    state.handler.m_calls.clear();
    const std::string frame(reinterpret_cast<const char*>(data), size);
    const std::vector<char> reply = state.link.DecodeFrame(frame.data(), frame.size());
    uint32_t total = 0;
    if (reply.size() < 8 || (std::memcpy(&total, reply.data(), 4), total != reply.size()))
        __builtin_trap();
    return 0;
}
