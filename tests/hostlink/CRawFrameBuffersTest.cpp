// The host map's frames: their CRC against zlib's, a frame held by a message is never written
// again, and a frame sent over a real channel arrives with the pixels it had when lent.

#include "FakeOutboundCallbacks.h"

#include "hostlink/CCommsNotifications.h"
#include "hostlink/CRawFrameBuffers.h"
#include "hostlink/IApiOutboundControllerCallback.h"
#include "core/CZarimSharedMemoryReceiver.h"
#include "core/CZarimSharedMemorySender.h"

#include <gtest/gtest.h>

#include <QtGlobal>

#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

struct DeletingQueue : IApiOutboundControllerCallback
{
    void AddMessage(COutboundComms* message, bool) override { delete message; }
};

// Writes width x height pixels, each naming its place and the edit, into the next frame.
CCacheColour* Fill(CRawFrameBuffers& frames, unsigned width, unsigned height, float edit)
{
    CCacheColour* pixels = frames.Writable(width, height);
    if (pixels)
        for (size_t i = 0; i < size_t(width) * height; ++i)
            pixels[i] = {float(i), edit, -float(i % 13), 1.0f};
    return pixels;
}

uint32_t ZlibCrc(const CCacheColour* pixels, size_t count)
{
    return static_cast<uint32_t>(
        crc32_z(0, reinterpret_cast<const Bytef*>(pixels), count * sizeof(CCacheColour)));
}

bool AllFromEdit(const CCacheColour* pixels, size_t count, float edit)
{
    for (size_t i = 0; i < count; ++i)
        if (pixels[i].r != float(i) || pixels[i].g != edit)
            return false;
    return true;
}

// Rows summed in stretches from two threads, last rows first, or all at once on the pool: the
// joined CRC is zlib's of the whole picture.
TEST(CRawFrameBuffersTest, TheSealedCrcIsZlibsOfThePixelsHoweverTheRowsWereSummed)
{
    const std::pair<unsigned, unsigned> sizes[] = {{1, 1}, {7, 3}, {300, 41}};
    for (const auto& [width, height] : sizes) {
        for (const bool pool : {false, true}) {
            SCOPED_TRACE(testing::Message() << width << "x" << height << (pool ? " pool" : ""));
            CRawFrameBuffers frames;
            ASSERT_NE(Fill(frames, width, height, 1.0f), nullptr);
            EXPECT_EQ(frames.Lend(), nullptr) << "lent before it was sealed";
            if (pool) {
                frames.SumAllRows();
            } else {
                // Stretches of two rows, last first, taken in turn by two threads.
                const auto half = [&](int parity) {
                    for (int stretch = int(height + 1) / 2 - 1; stretch >= 0; --stretch)
                        if (stretch % 2 == parity)
                            frames.SumRows(2 * stretch, std::min(2 * stretch + 2, int(height)));
                };
                std::thread other(half, 1);
                half(0);
                other.join();
            }
            frames.Seal();
            const std::shared_ptr<const CRawFrame> frame = frames.Lend();
            ASSERT_NE(frame, nullptr);
            EXPECT_EQ(frame->GetCRC(), ZlibCrc(frame->Pixels(), size_t(width) * height));
            EXPECT_EQ(frame->Size(), CRawFrame::kHeadSize + size_t(width) * height * 16);
        }
    }
}

TEST(CRawFrameBuffersTest, AHeldFrameIsNeverWrittenAgainAndAFreedOneIsUsedAgain)
{
    CRawFrameBuffers frames;
    CCacheColour* first = Fill(frames, 4, 2, 1.0f);
    frames.SumAllRows();
    frames.Seal();
    // Not held: the next map goes into the same frame.
    EXPECT_EQ(Fill(frames, 4, 2, 2.0f), first);
    frames.SumAllRows();
    frames.Seal();
    std::shared_ptr<const CRawFrame> sent = frames.Lend();
    ASSERT_EQ(sent->Pixels(), first);
    // Held: the next maps go elsewhere and leave its pixels and CRC alone.
    const uint32_t crc = sent->GetCRC();
    CCacheColour* second = Fill(frames, 4, 2, 3.0f);
    ASSERT_NE(second, nullptr);
    EXPECT_NE(second, first);
    EXPECT_EQ(frames.Lend(), nullptr) << "the new map is not complete";
    frames.SumAllRows();
    frames.Seal();
    std::shared_ptr<const CRawFrame> waiting = frames.Lend();
    CCacheColour* third = Fill(frames, 4, 2, 4.0f);
    EXPECT_NE(third, first);
    EXPECT_NE(third, second);
    EXPECT_TRUE(AllFromEdit(sent->Pixels(), 8, 2.0f));
    EXPECT_TRUE(AllFromEdit(waiting->Pixels(), 8, 3.0f));
    EXPECT_EQ(sent->GetCRC(), crc);
    // Two copies of one loan: the frame is free once both are gone. With all three held and
    // then the second freed, the next map takes the second while a copy still holds the first.
    std::shared_ptr<const CRawFrame> copy = sent;
    sent.reset();
    frames.SumAllRows();
    frames.Seal();
    const std::shared_ptr<const CRawFrame> last = frames.Lend();
    waiting.reset();
    EXPECT_EQ(Fill(frames, 4, 2, 5.0f), second);
    copy.reset();
    frames.SumAllRows();
    frames.Seal();
    const std::shared_ptr<const CRawFrame> again = frames.Lend();
    EXPECT_EQ(Fill(frames, 4, 2, 6.0f), first);
    // Another size: a frame of that size, the held ones untouched.
    CCacheColour* wide = Fill(frames, 8, 2, 7.0f);
    ASSERT_NE(wide, nullptr);
    EXPECT_TRUE(AllFromEdit(last->Pixels(), 8, 4.0f));
    EXPECT_EQ(last->Width(), 4u);
}

// A pool bounded to two frames of 4 x 2: a frame it let go of once lent is used again when it
// was kept, and while it is still lent the next map goes elsewhere.
TEST(CRawFrameBuffersTest, ABoundedPoolUsesAFrameItKeptAgainOnceNoMessageHoldsIt)
{
    const std::unique_ptr<CRawFrame> probe = CRawFrame::Make(4, 2);
    ASSERT_NE(probe, nullptr);
    CRawFrameBuffers frames(2 * probe->Size());
    const auto lend = [&frames](float edit) {
        EXPECT_NE(Fill(frames, 4, 2, edit), nullptr);
        frames.SumAllRows();
        frames.Seal();
        std::shared_ptr<const CRawFrame> lent = frames.Lend();
        frames.LetGoOfCurrent();
        EXPECT_EQ(frames.Lend(), nullptr) << "no current frame";
        return lent;
    };
    std::shared_ptr<const CRawFrame> first = lend(1.0f);
    const CCacheColour* const kept = first->Pixels();
    std::shared_ptr<const CRawFrame> second = lend(2.0f);
    EXPECT_NE(second->Pixels(), kept);
    EXPECT_TRUE(AllFromEdit(first->Pixels(), 8, 1.0f));
    first.reset();
    EXPECT_EQ(lend(3.0f)->Pixels(), kept);
}

// Both ends of a channel named after this process.
template <typename E>
std::unique_ptr<E> ChannelEnd(bool sender)
{
    const std::string base = "RawFrameTest" + std::to_string(getpid());
    const std::string shm = base + "Memory", safety = base + "Safe", control = base + "Control",
                      s = base + "RunS", r = base + "RunR";
    auto end = std::make_unique<E>(shm.c_str(), safety.c_str(), control.c_str(),
                                   sender ? s.c_str() : r.c_str(), sender ? r.c_str() : s.c_str(),
                                   nullptr, false);
    EXPECT_TRUE(end->Initialise());
    EXPECT_TRUE(end->MarkRunning());
    return end;
}

// A live update waiting to be sent while the next map is written: over a real channel, in pages,
// the host gets the pixels the update was made with, and the next update the next map's.
TEST(CRawFrameBuffersTest, AnUpdateWaitingToBeSentKeepsItsPixelsWhileTheNextMapIsWritten)
{
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString&) {});
    // More than one page of the channel.
    constexpr unsigned kWidth = 1024, kHeight = 512;
    constexpr size_t kCount = size_t(kWidth) * kHeight;
    FakeOutboundCallbacks callbacks;
    DeletingQueue queue;
    const std::unique_ptr<CZarimSharedMemorySender> sender =
        ChannelEnd<CZarimSharedMemorySender>(true);
    const std::unique_ptr<CZarimSharedMemoryReceiver> receiver =
        ChannelEnd<CZarimSharedMemoryReceiver>(false);

    CRawFrameBuffers frames;
    std::vector<std::unique_ptr<CCommsNotifRawUpdate>> updates;
    for (const float edit : {1.0f, 2.0f}) {
        ASSERT_NE(Fill(frames, kWidth, kHeight, edit), nullptr);
        frames.SumAllRows();
        frames.Seal();
        updates.push_back(
            std::make_unique<CCommsNotifRawUpdate>(callbacks, queue, callbacks, frames.Lend()));
    }
    // The map after them, written while both wait.
    ASSERT_NE(Fill(frames, kWidth, kHeight, 3.0f), nullptr);

    for (size_t i = 0; i < updates.size(); ++i) {
        SCOPED_TRACE(testing::Message() << "update " << i + 1);
        std::vector<char> arrived;
        std::thread host([&] {
            char* data = nullptr;
            unsigned size = 0;
            while (!receiver->GetData(&data, size))
                std::this_thread::sleep_for(std::chrono::microseconds(200));
            arrived.assign(data, data + size);
            delete[] data;
            uint32_t reply[2] = {8, 0};
            receiver->SendResponse(reinterpret_cast<char*>(reply), 8);
        });
        char* reply = nullptr;
        unsigned replySize = 0;
        std::string error;
        std::vector<char> unused;
        EXPECT_EQ(updates[i]->WritePayloadToSocket(true, sender.get(), &reply, replySize, error,
                                                   unused),
                  ZARIM_OK)
            << error;
        host.join();
        delete[] reply;
        sender->ResponseReceived();
        ASSERT_EQ(arrived.size(), CRawFrame::kHeadSize + kCount * sizeof(CCacheColour));
        uint32_t head[4];
        std::memcpy(head, arrived.data(), sizeof head);
        EXPECT_EQ(head[1], uint32_t(ZARIM_NOTIF_LIVEUPDATE_RAW));
        EXPECT_EQ(head[2], kWidth);
        EXPECT_EQ(head[3], kHeight);
        std::vector<CCacheColour> pixels(kCount);
        std::memcpy(pixels.data(), arrived.data() + CRawFrame::kHeadSize,
                    kCount * sizeof(CCacheColour));
        EXPECT_TRUE(AllFromEdit(pixels.data(), kCount, float(i + 1)));
        // Its CRC is that of the pixels it carried: the same pixels again are known as sent.
        CCommsCRCManager::FlushCRCs();
        updates[i]->CommitCRC();
        EXPECT_TRUE(CCommsNotifRawUpdate(callbacks, queue, callbacks, kWidth, kHeight,
                                         pixels.data())
                        .MatchesLastUsedCRC());
    }
    sender->Shutdown();
    receiver->Shutdown();
    qInstallMessageHandler(nullptr);
}

} // namespace
