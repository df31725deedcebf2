// Feeds arbitrary notifications to the listening thread's dispatcher with every callback
// registered. The first byte picks the host's interface version (7, 14 or 15); the rest is the
// message as it came from the program. Built as a libFuzzer target with clang and, in every
// build, into the corpus replay test.

#include "CNotificationDispatcher.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

namespace {

volatile uint64_t gSink = 0;

void Touch(const void* data, size_t size)
{
    const auto* bytes = static_cast<const unsigned char*>(data);
    uint64_t sum = 0;
    for (size_t i = 0; i < size; ++i)
        sum += bytes[i];
    gSink = gSink + sum;
}

template <typename T>
eDllReturn Record(const T& record)
{
    Touch(&record, sizeof record);
    return ZARIM_OK;
}

eDllReturn Texts(const CZARIMLightUpdateFiles& record)
{
    gSink = gSink + std::strlen(record.File1) + std::strlen(record.File2);
    return ZARIM_OK;
}

struct Slots : CZarimCallbackSlots
{
    Slots()
    {
        RawFormat = [](unsigned w, unsigned h, eRawFormat f) {
            gSink = gSink + w + h + f;
            return ZARIM_OK;
        };
        LiveUpdateRaw = [](const float* pixels, unsigned w, unsigned h) {
            Touch(pixels, static_cast<size_t>(w) * h * 16);
            return ZARIM_OK;
        };
        LiveUpdateFile = [](const std::string& path) {
            Touch(path.data(), path.size());
            return ZARIM_OK;
        };
        EnvmapUpdate = LiveUpdateFile.load();
        HideClose = []() { return ZARIM_OK; };
        LightCreated = [](const CZARIMLightCreated& r) {
            gSink = gSink + std::strlen(r.Name);
            return Record(r);
        };
        LightDeleted = &Record<CZARIMLightDeleted>;
        LightTransformed = &Record<CZARIMLightTransformed>;
        LightProperties = [](const CZARIMLightProperties& r) {
            gSink = gSink + std::strlen(r.Name);
            return Record(r);
        };
        LightLiveUpdateRaw = [](const CZARIMLightLiveUpdateRaw& r) {
            Touch(r.pPixels, static_cast<size_t>(r.Width) * r.Height * 16);
            return ZARIM_OK;
        };
        LightLiveUpdateFile = &Texts;
        LightProductionRenderUpdate = &Texts;
        LoadComplete = []() { return ZARIM_OK; };
        Thumbnail = [](const CZARIMThumbnail& r) {
            gSink = gSink + std::strlen(r.File);
            return ZARIM_OK;
        };
        LightPaintRequest = [](float u, float v, eZARIMLightPaintOperation op) {
            const float uv[2] = {u, v};
            Touch(uv, sizeof uv);
            gSink = gSink + op;
            return ZARIM_OK;
        };
    }
};

eDllReturn HostName(std::string& host)
{
    host = "fuzzhost";
    return ZARIM_OK;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const Slots slots;
    static const CNotificationDispatcher dispatcher(slots, nullptr);
    if (size == 0)
        return 0;
    static const unsigned versions[] = {7, 14, 15};
    const unsigned version = versions[data[0] % 3];
    // The channel hands over a buffer of its own; copying keeps the fuzzer's bounds exact.
    std::string message(reinterpret_cast<const char*>(data + 1), size - 1);
    const CNotificationDispatcher::Result result =
        dispatcher.Dispatch(message.data(), message.size(), version, &HostName);
    if (result.reply.size() < 4)
        __builtin_trap();
    return 0;
}
