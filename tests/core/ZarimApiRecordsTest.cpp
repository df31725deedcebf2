/*
 * Checks how fixed-size records are filled, read and measured. The text tests write into character
 * arrays inside the records and read them back, including arrays without a final zero. The payload
 * tests build raw byte buffers by hand and expect a refusal as soon as one byte is lacking. The
 * size tests use dimensions whose products exceed 32 or 64 bits, so that a wrapped product cannot
 * pass for a small one.
 */
#include "core/ZarimApiRecords.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

TEST(ZarimRecords, TextsAreCutAndZeroFilled)
{
    CZARIMLightCreated created;
    // Every byte starts non-zero, so a zero found later must have been written by the call.
    std::memset(&created, 0xFF, sizeof created);
    const std::string forty = "0123456789012345678901234567890123456789";
    ZarimSetText(created.Name, forty);
    EXPECT_EQ(std::string(created.Name), forty.substr(0, 31));
    EXPECT_EQ(created.Name[31], '\0');

    ZarimSetText(created.Name, "Key");
    // The longer text from before must be gone: the whole rest of the array is zero, not just the
    // byte after "Key".
    for (size_t i = 3; i < sizeof created.Name; ++i)
        EXPECT_EQ(created.Name[i], '\0') << i;

    // Eleven three-byte characters: the 31 bytes left before the zero hold ten of them.
    std::string light;
    for (int i = 0; i < 11; ++i)
        light += "\xE5\x85\x89";
    ZarimSetText(created.Name, light);
    EXPECT_EQ(std::string(created.Name), light.substr(0, 30));
    EXPECT_EQ(created.Name[30], '\0');

    CZARIMThumbnail thumbnail;
    const std::string path(300, 'p');
    ZarimSetText(thumbnail.File, path);
    EXPECT_EQ(std::string(thumbnail.File), path.substr(0, 259));
}

TEST(ZarimRecords, TextsFromAPeerNeedNoTerminator)
{
    CZARIMLightProperties properties;
    std::memset(properties.Name, 'n', sizeof properties.Name);
    // All 32 bytes are letters, so reading has to stop at the array's size instead of looking for
    // a zero.
    EXPECT_EQ(ZarimGetText(properties.Name), std::string(32, 'n'));
    ZarimSetText(properties.Name, "Fill");
    EXPECT_EQ(ZarimGetText(properties.Name), "Fill");
}

TEST(ZarimRecords, RecordsAreReadOnlyFromPayloadsThatHoldThem)
{
    std::vector<char> payload(sizeof(CZARIMLightUpdateFiles), 0);
    const uint32_t id = 42;
    std::memcpy(payload.data(), &id, 4);
    CZARIMLightUpdateFiles files{};
    EXPECT_FALSE(ZarimReadRecord(payload.data(), payload.size() - 1, files));
    // The length is sufficient here, so the null pointer alone causes the refusal.
    EXPECT_FALSE(ZarimReadRecord(nullptr, payload.size(), files));
    ASSERT_TRUE(ZarimReadRecord(payload.data(), payload.size(), files));
    EXPECT_EQ(files.ID, 42u);
}

TEST(ZarimRecords, RawLiveUpdateMustHoldAllItsPixels)
{
    // Builds a payload with the width at byte 16, the height at byte 20 and the pixels from byte
    // 24, whether or not the pixel bytes match the dimensions.
    const auto payload = [](uint32_t width, uint32_t height, size_t pixelBytes) {
        std::vector<char> bytes(24 + pixelBytes, 0);
        std::memcpy(bytes.data() + 16, &width, 4);
        std::memcpy(bytes.data() + 20, &height, 4);
        return bytes;
    };
    CZARIMLightLiveUpdateRaw record{};
    const void* pixels = nullptr;

    // A 2 x 3 card: 24 bytes of record and 96 of pixels.
    std::vector<char> card = payload(2, 3, 96);
    ASSERT_TRUE(ZarimReadLiveUpdateRaw(card.data(), card.size(), record, &pixels));
    EXPECT_EQ(record.Width, 2u);
    EXPECT_EQ(record.Height, 3u);
    // The pixels are not copied: the pointer leads into the payload, which must outlive its use.
    EXPECT_EQ(pixels, card.data() + 24);
    EXPECT_FALSE(ZarimReadLiveUpdateRaw(card.data(), card.size() - 1, record, &pixels));
    EXPECT_FALSE(ZarimReadLiveUpdateRaw(card.data(), 23, record, &pixels));

    // Sizes whose byte count wraps in 32 bits (65536 x 65536 x 16 = 2^36) or even in 64 bits.
    const struct
    {
        uint32_t width, height;
    } huge[] = {{65536, 65536}, {0x10000000, 16}, {0xFFFFFFFF, 0xFFFFFFFF}};
    // Each payload holds just 64 pixel bytes. 0x10000000 x 16 x 16 is also 2^36, which is 0 in 32
    // bits and would seem to fit; the last pair needs nearly 2^68.
    for (const auto& h : huge) {
        std::vector<char> small = payload(h.width, h.height, 64);
        EXPECT_FALSE(ZarimReadLiveUpdateRaw(small.data(), small.size(), record, &pixels))
            << h.width << " x " << h.height;
    }
    uint64_t bytes = 0;
    // 2^36 fits in 64 bits, so the computation succeeds; only a payload that is too short makes
    // the read above fail.
    ASSERT_TRUE(ZarimLiveUpdateRawPixelBytes(65536, 65536, bytes));
    EXPECT_EQ(bytes, uint64_t(1) << 36);
    EXPECT_FALSE(ZarimLiveUpdateRawPixelBytes(0xFFFFFFFF, 0xFFFFFFFF, bytes));
}

TEST(ZarimRecords, FrameBufferPixelBytesFollowTheFormat)
{
    CZARIMFrameBuffer frame{};
    frame.Width = 100000;
    frame.Height = 100000;
    const struct
    {
        uint32_t format;
        uint64_t bytes;
    } cases[] = {{0, 160000000000ull}, {1, 120000000000ull}, {2, 0}, {7, 0}};
    for (const auto& c : cases) {
        frame.PixelFormat = c.format;
        // Starts at 1, so that an expected 0 must come from the call.
        uint64_t bytes = 1;
        ASSERT_TRUE(ZarimFrameBufferPixelBytes(frame, bytes)) << c.format;
        EXPECT_EQ(bytes, c.bytes) << c.format;
    }
}
