/*
 * Works out how many pixel bytes follow a record and checks that a payload holds them, refusing
 * sizes that 64 bits cannot represent.
 */
#include "core/ZarimApiRecords.h"

#include <limits>

bool ZarimLiveUpdateRawPixelBytes(uint32_t width, uint32_t height, uint64_t& bytes)
{
    const uint64_t pixels = uint64_t(width) * height; // below 2^64
    // Dividing the limit keeps the test itself from overflowing.
    if (pixels > std::numeric_limits<uint64_t>::max() / 16)
        return false;
    bytes = pixels * 16;
    return true;
}

bool ZarimReadLiveUpdateRaw(const void* payload, uint64_t payloadSize,
                            CZARIMLightLiveUpdateRaw& record, const void** pixels)
{
    CZARIMLightLiveUpdateRaw read;
    uint64_t pixelBytes = 0;
    // The order matters: ZarimReadRecord has shown that payloadSize is at least sizeof(read), so
    // the subtraction cannot wrap.
    if (!ZarimReadRecord(payload, payloadSize, read) ||
        !ZarimLiveUpdateRawPixelBytes(read.Width, read.Height, pixelBytes) ||
        pixelBytes > payloadSize - sizeof(read))
        return false;
    // The outputs are written only once every check has passed.
    record = read;
    if (pixels)
        *pixels = static_cast<const char*>(payload) + sizeof(read);
    return true;
}

bool ZarimFrameBufferPixelBytes(const CZARIMFrameBuffer& frameBuffer, uint64_t& bytes)
{
    uint64_t perPixel = 0;
    if (frameBuffer.PixelFormat == eZARIMFrameBufferRGBAFloat)
        perPixel = 16;
    else if (frameBuffer.PixelFormat == eZARIMFrameBufferRGBFloat)
        perPixel = 12;
    const uint64_t pixels = uint64_t(frameBuffer.Width) * frameBuffer.Height;
    // An unknown format has perPixel 0, which must not divide.
    if (perPixel != 0 && pixels > std::numeric_limits<uint64_t>::max() / perPixel)
        return false;
    bytes = pixels * perPixel;
    return true;
}
