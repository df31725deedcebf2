// Notification payloads as the connection library reads them.

#include "FakeOutboundCallbacks.h"
#include "FullFieldTexts.h"

#include "hostlink/CCommsNotifications.h"
#include "hostlink/IApiOutboundControllerCallback.h"
#include "core/CApiLegacyConvertor.h"

#include <gtest/gtest.h>

#include <QtGlobal>

#include <malloc.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <utility>
#include <vector>

namespace {

// A queue that takes a message only to free it.
struct DeletingQueue : IApiOutboundControllerCallback
{
    void AddMessage(COutboundComms* message, bool) override { delete message; }
};

// A refused payload fails the test but does not end it, so callers still get the bytes and check
// the size themselves.
std::vector<char> Payload(const COutboundComms& message)
{
    std::vector<char> payload;
    eDllReturn code = ZARIM_OK;
    std::string error;
    EXPECT_TRUE(message.WritePayload(payload, code, error));
    return payload;
}

// The resident memory of this process in bytes.
size_t ResidentBytes()
{
    unsigned long pages = 0, resident = 0;
    FILE* statm = std::fopen("/proc/self/statm", "r");
    if (statm) {
        // The second field counts resident pages, hence the page size below. Any failure to open
        // or parse yields 0, which the caller must rule out before comparing.
        if (std::fscanf(statm, "%lu %lu", &pages, &resident) != 2)
            resident = 0;
        std::fclose(statm);
    }
    return size_t(resident) * size_t(sysconf(_SC_PAGESIZE));
}

// Copies the bytes out instead of casting the buffer, so its alignment does not matter. T must be
// trivially copyable and exactly as long as the payload.
template <typename T>
T Read(const std::vector<char>& payload)
{
    T record;
    EXPECT_EQ(payload.size(), sizeof record);
    std::memcpy(&record, payload.data(), sizeof record);
    return record;
}

TEST(CCommsNotificationsTest, LightCreatedIsCurrentForFifteenAndPre54Below)
{
    // The first payload is written at the fake's starting version, which has to be one that takes
    // the current layout.
    FakeOutboundCallbacks callbacks;
    const std::string name31(31, 'n'), name32(32, 'm');
    CCommsNotifLightCreated created(callbacks, 7, eZARIMLightTypeArea, {1, 2, 3},
                                    {0.5f, 0.25f, 0.125f}, {4, 5}, true, false,
                                    eZARIMLightFalloffQuadratic, name31);
    const auto current = Read<CZARIMLightCreated>(Payload(created));
    EXPECT_EQ(current.ID, 7u);
    EXPECT_EQ(current.Transform.Rotation.y, 0.25f);
    EXPECT_EQ(current.Active, 1);
    EXPECT_EQ(current.VisibleToCamera, 0);
    EXPECT_EQ(current.eLightFalloff, eZARIMLightFalloffQuadratic);
    // Built from the pointer alone, this string ends at the first zero: 31 characters and their
    // zero just fill the 32-byte field.
    EXPECT_EQ(std::string(current.Name), name31);

    // The same message object is written again, so the layout follows the version at the time of
    // writing, not at construction.
    callbacks.m_version = 14;
    const auto legacy = Read<CZARIMLightCreatedPre54>(Payload(created));
    EXPECT_EQ(legacy.Transform.Position.z, 3.0f);
    EXPECT_EQ(legacy.Transform.Size.x, 4.0f);
    // The old layout has a single angle: of the rotation {0.5, 0.25, 0.125} only the last
    // survives.
    EXPECT_EQ(legacy.Transform.Rotation, 0.125f);
    EXPECT_EQ(legacy.Transform.Reserved[0], 0.0f);

    // A name of 32 characters keeps 31 and its terminating zero.
    CCommsNotifLightCreated full(callbacks, 8, eZARIMLightTypeArea, {}, {}, {}, true, true,
                                 eZARIMLightFalloffConstant, name32);
    const auto filled = Read<CZARIMLightCreatedPre54>(Payload(full));
    // The explicit length makes the comparison cover all 32 bytes, the closing zero included.
    EXPECT_EQ(std::string(filled.Name, 32), name32.substr(0, 31) + std::string(1, '\0'));

    // A name outside ASCII is cut before the character that does not fit whole: eleven
    // three-byte characters leave ten and two zero bytes.
    std::string light;
    for (int i = 0; i < 11; ++i)
        light += "\xE5\x85\x89";
    // The next record is read in the current layout again, so the version has to go back up first.
    callbacks.m_version = 15;
    CCommsNotifLightCreated wide(callbacks, 9, eZARIMLightTypeArea, {}, {}, {}, true, true,
                                 eZARIMLightFalloffConstant, light);
    const auto cut = Read<CZARIMLightCreated>(Payload(wide));
    // The text is 33 bytes and the field has room for 31 and a zero; the last whole character
    // within that ends at byte 30.
    EXPECT_EQ(std::string(cut.Name, 32), light.substr(0, 30) + std::string(2, '\0'));
}

// Every fixed text field goes out ended inside the field: a text whose whole characters fill it
// loses its last character, never part of one.
TEST(CCommsNotificationsTest, TextsFillingTheirFieldLoseTheirLastWholeCharacter)
{
    FakeOutboundCallbacks callbacks;
    for (const FullFieldText& name : FullFieldTexts(32)) {
        SCOPED_TRACE(name.name);
        // Compared over the full field width, so the bytes after the kept text count too.
        const std::string expected = ExpectedField<32>(name.kept);
        for (const unsigned version : {15u, 14u}) {
            callbacks.m_version = version;
            // Both versions are read through the current struct. That works only while the two
            // layouts have the same size and keep the name at the same offset.
            const auto created = Read<CZARIMLightCreated>(Payload(CCommsNotifLightCreated(
                callbacks, 1, eZARIMLightTypeArea, {}, {}, {}, true, true,
                eZARIMLightFalloffConstant, name.text)));
            EXPECT_EQ(std::string(created.Name, 32), expected) << "version " << version;
        }
        // The loop above leaves the fake at version 14, so this record and the path records below
        // are written for that version.
        const auto properties = Read<CZARIMLightProperties>(Payload(CCommsNotifLightProperties(
            callbacks, 1, eZARIMLightTypeArea, true, true, eZARIMLightFalloffConstant,
            name.text)));
        EXPECT_EQ(std::string(properties.Name, 32), expected);
    }
    for (const FullFieldText& path : FullFieldTexts(260)) {
        SCOPED_TRACE(path.name);
        const std::string expected = ExpectedField<260>(path.kept);
        const auto files = Read<CZARIMLightUpdateFiles>(Payload(
            CCommsNotifLightProductionRenderUpdate(callbacks, 2, path.text, path.text,
                                                   ZARIM_LIDF_PREMULT_RGB)));
        EXPECT_EQ(std::string(files.File1, 260), expected);
        EXPECT_EQ(std::string(files.File2, 260), expected);
        const auto thumbnail = Read<CZARIMThumbnail>(
            Payload(CCommsNotifThumbnail(callbacks, 2, eZARIMThumbnailAreaLight, path.text)));
        EXPECT_EQ(std::string(thumbnail.File, 260), expected);
    }
}

TEST(CCommsNotificationsTest, FixedLayouts)
{
    // The empty handler drops Qt's log output during the test; passing null at the end brings the
    // default handler back.
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString&) {});
    FakeOutboundCallbacks callbacks;
    const auto thumbnail = Payload(CCommsNotifThumbnail(callbacks, 3, eZARIMThumbnailAreaLight, "/t"));
    // Four bytes of type, four of ID and a 260-byte path field.
    ASSERT_EQ(thumbnail.size(), 268u);
    uint32_t words[2];
    std::memcpy(words, thumbnail.data(), 8);
    EXPECT_EQ(words[0], uint32_t(eZARIMThumbnailAreaLight));
    EXPECT_EQ(words[1], 3u);
    EXPECT_EQ(std::string(thumbnail.data() + 8), "/t");

    const CCacheColour pixels[2] = {{1, 2, 3, 4}, {5, 6, 7, 8}};
    DeletingQueue queue;
    const auto raw =
        Payload(CCommsNotifLightLiveUpdateRaw(callbacks, queue, callbacks, 9, pixels, 2, 1));
    // A 24-byte record, then two pixels of four floats, 16 bytes each. Here the pixels are passed
    // before width and height; the raw update further down takes them last.
    ASSERT_EQ(raw.size(), 24u + 32u);
    // Only the first 24 bytes are handed on, since Read expects a payload of exactly the record's
    // size.
    const auto record = Read<CZARIMLightLiveUpdateRaw>({raw.begin(), raw.begin() + 24});
    EXPECT_EQ(record.ID, 9u);
    // The pixels follow the record directly, so its pointer field goes out as null and the reader
    // has to find them by position.
    EXPECT_EQ(record.pPixels, nullptr);
    EXPECT_EQ(record.Width, 2u);
    EXPECT_EQ(std::memcmp(raw.data() + 24, pixels, 32), 0);

    const auto envmap = Payload(CCommsNotifEnvMap(callbacks, "/e.hdr"));
    // A 32-bit little-endian length, then the text with its zero: six characters and the zero make
    // 7, and 4 + 7 = 11 bytes. The literal contains zeros, so its length must be given.
    EXPECT_EQ(std::string(envmap.begin(), envmap.end()), std::string("\x07\0\0\0/e.hdr\0", 11));
    // A message without content still has to report success when written, which Payload checks.
    EXPECT_TRUE(Payload(CCommsNotifHideClose(callbacks)).empty());
    qInstallMessageHandler(nullptr);
}

// The raw update: width, height and the pixels; a frame the channel's 32-bit sizes cannot carry
// is not built and its send fails with a clear error.
TEST(CCommsNotificationsTest, RawUpdateCarriesItsPixelsAndRefusesAFrameTheChannelCannotCarry)
{
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString&) {});
    FakeOutboundCallbacks callbacks;
    DeletingQueue queue;
    const CCacheColour pixels[2] = {{1, 2, 3, 4}, {5, 6, 7, -8}};
    const auto raw = Payload(CCommsNotifRawUpdate(callbacks, queue, callbacks, 2, 1, pixels));
    ASSERT_EQ(raw.size(), 8u + 32u);
    uint32_t size[2];
    std::memcpy(size, raw.data(), 8);
    EXPECT_EQ(size[0], 2u);
    EXPECT_EQ(size[1], 1u);
    // Compared bit for bit, so the negative component must arrive unclamped.
    EXPECT_EQ(std::memcmp(raw.data() + 8, pixels, 32), 0);

    // 65536 x 65536 is 2^32 pixels, which wraps to 0 in 32-bit arithmetic, and at 16 bytes each
    // comes to 2^36 bytes. Only two pixels stand behind the pointer, so the size must be refused
    // before any are read.
    CCommsNotifRawUpdate huge(callbacks, queue, callbacks, 65536, 65536, pixels);
    std::vector<char> payload, frame;
    eDllReturn code = ZARIM_OK;
    std::string error;
    EXPECT_FALSE(huge.WritePayload(payload, code, error));
    EXPECT_EQ(code, ZARIM_OUTOFMEMORY);
    char* reply = nullptr;
    unsigned replySize = 0;
    // Cleared so that the text searched below can only come from the send, not from the refused
    // write before it.
    error.clear();
    EXPECT_EQ(huge.WritePayloadToSocket(true, nullptr, &reply, replySize, error, frame),
              ZARIM_OUTOFMEMORY);
    EXPECT_NE(error.find("65536x65536"), std::string::npos) << error;
    EXPECT_EQ(reply, nullptr);
    qInstallMessageHandler(nullptr);
}

// Updates one after another each carry their own pixels.
TEST(CCommsNotificationsTest, RawUpdatesOneAfterAnotherCarryTheirOwnPixels)
{
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString&) {});
    FakeOutboundCallbacks callbacks;
    DeletingQueue queue;
    const CCacheColour first[2] = {{1, 2, 3, 4}, {5, 6, 7, 8}};
    const CCacheColour second[2] = {{-1, 0, 0.5f, 1}, {9, 10, 11, 12}};
    (void)Payload(CCommsNotifRawUpdate(callbacks, queue, callbacks, 2, 1, first));
    // Same size as the update before it, so a stale frame would pass the size check; only the byte
    // comparison tells them apart.
    const auto raw = Payload(CCommsNotifRawUpdate(callbacks, queue, callbacks, 2, 1, second));
    ASSERT_EQ(raw.size(), 8u + 32u);
    EXPECT_EQ(std::memcmp(raw.data() + 8, second, 32), 0);
    // Going from two pixels to one shows that no tail of the longer frame is left behind: 8 + 16
    // bytes.
    const auto smaller = Payload(CCommsNotifRawUpdate(callbacks, queue, callbacks, 1, 1, first));
    ASSERT_EQ(smaller.size(), 8u + 16u);
    EXPECT_EQ(std::memcmp(smaller.data() + 8, first, 16), 0);
    qInstallMessageHandler(nullptr);
}

// A frame of several copy bands, the last one short: its pixels arrive whole, the same pixels
// are known as sent, and a change in any band or bands in another order are not.
TEST(CCommsNotificationsTest, RawUpdateOfManyBandsCarriesAndSumsEveryBandInOrder)
{
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString&) {});
    FakeOutboundCallbacks callbacks;
    DeletingQueue queue;
    // 4.8 MB: bands of 1 MiB.
    constexpr unsigned kWidth = 1000, kHeight = 300;
    // 65,536 pixels a band, so the 300,000 pixels make four full bands and a short one of 37,856.
    // This has to follow the band size of the code under test, or the pixels picked below no
    // longer sit at band edges.
    constexpr size_t kBandPixels = (size_t(1) << 20) / sizeof(CCacheColour);
    std::vector<CCacheColour> pixels(size_t(kWidth) * kHeight);
    // The index in the first component makes every pixel different, so a band copied to the wrong
    // place cannot go unnoticed.
    for (size_t i = 0; i < pixels.size(); ++i)
        pixels[i] = {float(i), float(i % 7), -float(i % 1000), 1.0f};
    const auto update = [&](const std::vector<CCacheColour>& from) {
        return std::make_unique<CCommsNotifRawUpdate>(callbacks, queue, callbacks, kWidth,
                                                      kHeight, from.data());
    };
    {
        const auto sent = update(pixels);
        const auto raw = Payload(*sent);
        ASSERT_EQ(raw.size(), 8u + pixels.size() * sizeof(CCacheColour));
        EXPECT_EQ(std::memcmp(raw.data() + 8, pixels.data(), raw.size() - 8), 0);
        // Records this frame's checksum as the last one sent. The message is destroyed at the end
        // of the block, yet later updates are still compared with that checksum.
        sent->CommitCRC();
    }
    EXPECT_TRUE(update(pixels)->MatchesLastUsedCRC());
    // The first pixel, the last of the first band, one inside the third band and the last of the
    // short band. None of these updates is committed, so each is compared with the original frame.
    for (const size_t changed : {size_t(0), kBandPixels - 1, 2 * kBandPixels + 5,
                                 pixels.size() - 1}) {
        std::vector<CCacheColour> other = pixels;
        other[changed].g += 1.0f;
        EXPECT_FALSE(update(other)->MatchesLastUsedCRC()) << "pixel " << changed;
    }
    std::vector<CCacheColour> swapped = pixels;
    // Exchanges the first two bands whole. A checksum that merely added up the bands' own sums
    // would still match.
    std::swap_ranges(swapped.begin(), swapped.begin() + kBandPixels,
                     swapped.begin() + kBandPixels);
    EXPECT_FALSE(update(swapped)->MatchesLastUsedCRC());
    qInstallMessageHandler(nullptr);
}

} // namespace

// A copied update of a large map: once its message is gone, so is the frame it was copied into,
// and the process's resident memory comes back to within 10% of what it was before.
TEST(CCommsNotificationsTest, ALargeCopiedUpdateGivesItsMemoryBackOnceItsMessageIsGone)
{
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString&) {});
    FakeOutboundCallbacks callbacks;
    DeletingQueue queue;
    // The worker pool's threads are there before the count.
    const CCacheColour small[2] = {{1, 2, 3, 4}, {5, 6, 7, 8}};
    (void)CCommsNotifRawUpdate(callbacks, queue, callbacks, 2, 1, small);
    // Hands free heap pages back to the system, so that memory freed earlier does not inflate the
    // starting figure.
    malloc_trim(0);
    const size_t before = ResidentBytes();
    // Zero would mean the figure could not be read, and the limits below would say nothing.
    ASSERT_GT(before, 0u);
    {
        constexpr unsigned kWidth = 8192, kHeight = 4096;
        // 8192 x 4096 pixels of 16 bytes are 512 MiB.
        constexpr size_t kBytes = size_t(kWidth) * kHeight * sizeof(CCacheColour);
        // Filling the vector writes to its pages, which makes them resident and thus visible in
        // the count.
        std::vector<CCacheColour> picture(size_t(kWidth) * kHeight, {0.5f, 0.25f, 1.0f, 1.0f});
        const CCommsNotifRawUpdate update(callbacks, queue, callbacks, kWidth, kHeight,
                                          picture.data());
        // The picture and its copy.
        EXPECT_GT(ResidentBytes(), before + kBytes + kBytes * 9 / 10);
    }
    // Both buffers are gone by now; trimming again keeps freed but retained heap from counting as
    // still in use.
    malloc_trim(0);
    // From 40 MiB at the start, 4 MiB of growth is allowed, far less than either 512 MiB buffer
    // would leave.
    EXPECT_LE(ResidentBytes(), before + before / 10);
    qInstallMessageHandler(nullptr);
}
