// The outbound queue's replacement and injection rules and the unchanged-content checks, on a
// queue whose thread is not started.

#include "FakeOutboundCallbacks.h"

#include "hostlink/CCommsNotifications.h"
#include "hostlink/COutboundCommsThread.h"
#include "hostlink/CZarimApiInterface.h"
#include "core/CCacheColour.h"
#include "core/CLogRepeatSummary.h"
#include "core/CZarimSharedMemorySender.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>
#include <QtGlobal>

#include <cstring>
#include <memory>
#include <mutex>
#include <vector>

namespace {

// Holds a queue, its mutex and a thread object that no test here starts. AddMessage and
// ProcessMessage therefore run on the test's own thread, nothing empties the queue behind a test's
// back, and the tests can read m_queue without taking m_mutex.
class OutboundQueueTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Drops Qt log output while a test runs; TearDown puts the default handler back.
        qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString&) {});
        // The record of sent CRCs is static, so it outlives a test. Without this flush a message
        // committed in one test could count as already sent in the next.
        CCommsCRCManager::FlushCRCs();
    }
    void TearDown() override
    {
        // The queue holds raw pointers and no running thread consumes them, so whatever a test
        // leaves queued is deleted here.
        qDeleteAll(m_queue);
        qInstallMessageHandler(nullptr);
    }

    // Only the light and the x position vary, so two calls with the same arguments give separate
    // messages with equal content. The caller owns the result until it hands it to AddMessage.
    COutboundComms* Transformed(unsigned light, float x)
    {
        return new CCommsNotifLightTransformed(m_callbacks, light, {x, 0, 0}, {0, 0, 0}, {1, 1});
    }
    // Lists the names from head to tail, so comparing the vector checks the sending order as well
    // as the content.
    std::vector<std::string> Names() const
    {
        std::vector<std::string> names;
        for (const COutboundComms* message : m_queue)
            names.push_back(message->GetName());
        return names;
    }

    FakeOutboundCallbacks m_callbacks;
    CZarimApiInterface m_link{nullptr, m_callbacks, m_callbacks, m_callbacks};
    QQueue<COutboundComms*> m_queue;
    std::mutex m_mutex;
    QTemporaryDir m_dir;
    // Built from the link, queue and mutex above, so it must stay declared after them: members are
    // constructed in this order and destroyed in reverse.
    COutboundCommsThread m_thread{&m_link, m_queue, m_mutex};
};

TEST_F(OutboundQueueTest, NewerMessagesReplaceQueuedOnesInPlace)
{
    // Light 7 is queued at x = 1, then light 9, then light 7 again at 2 and at 3. Each later
    // message for light 7 takes over the slot of the earlier one, so two messages remain and light
    // 7, now at x = 3, is still ahead of light 9.
    m_thread.AddMessage(Transformed(7, 1), false);
    m_thread.AddMessage(Transformed(9, 1), false);
    m_thread.AddMessage(Transformed(7, 2), false);
    m_thread.AddMessage(Transformed(7, 3), false);
    EXPECT_EQ(Names(), (std::vector<std::string>{
                           "ZARIM_NOTIF_LIGHT_TRANSFORMED Light [7] Pos:3, 0, 0 Size:1, 1 Rot:0, 0, 0",
                           "ZARIM_NOTIF_LIGHT_TRANSFORMED Light [9] Pos:1, 0, 0 Size:1, 1 Rot:0, 0, 0"}));
}

TEST_F(OutboundQueueTest, CreatedDeletedAndThumbnailsAreNeverReplaced)
{
    const auto created = [&](unsigned light) {
        return new CCommsNotifLightCreated(m_callbacks, light, eZARIMLightTypeArea, {0, 0, 0},
                                           {0, 0, 0}, {1, 1}, true, true,
                                           eZARIMLightFalloffConstant, "Key");
    };
    // Three pairs of equal messages go in and all six must stay. The queue's replacement rule has
    // to exempt these types even when light, content and path are the same.
    m_thread.AddMessage(created(7), false);
    m_thread.AddMessage(created(7), false);
    m_thread.AddMessage(new CCommsNotifLightDeleted(m_callbacks, 7), false);
    m_thread.AddMessage(new CCommsNotifLightDeleted(m_callbacks, 7), false);
    m_thread.AddMessage(new CCommsNotifThumbnail(m_callbacks, 1, eZARIMThumbnailAreaLight, "/a"),
                        false);
    m_thread.AddMessage(new CCommsNotifThumbnail(m_callbacks, 1, eZARIMThumbnailAreaLight, "/a"),
                        false);
    EXPECT_EQ(m_queue.size(), 6);
}

TEST_F(OutboundQueueTest, InjectionGoesToTheHeadUnlessAMessageMatches)
{
    // Traced from the head: the two normal messages give [transformed, load complete]. The
    // injected hide-close has no match and goes in front. The injected load-complete matches the
    // queued one and replaces it where it stands, so the count stays at 3 and it does not jump to
    // the head.
    m_thread.AddMessage(Transformed(7, 1), false);
    m_thread.AddMessage(new CCommsNotifLoadComplete(m_callbacks), false);
    m_thread.AddMessage(new CCommsNotifHideClose(m_callbacks), true);
    m_thread.AddMessage(new CCommsNotifLoadComplete(m_callbacks), true);
    const auto names = Names();
    ASSERT_EQ(names.size(), 3u);
    EXPECT_EQ(names[0], "ZARIM_NOTIF_HIDE_CLOSE");
    // The first 37 characters run up to and including the opening bracket, so the check covers the
    // type of message but not the light or its position.
    EXPECT_EQ(names[1].substr(0, 37), "ZARIM_NOTIF_LIGHT_TRANSFORMED Light [");
    EXPECT_EQ(names[2], "ZARIM_NOTIF_LOAD_COMPLETE");
}

TEST_F(OutboundQueueTest, NothingIsQueuedAfterExit)
{
    // The thread was never started, so it is AddMessage itself that has to turn the message away
    // once exit is set.
    m_thread.SetExit();
    m_thread.AddMessage(new CCommsNotifLightDeleted(m_callbacks, 7), false);
    EXPECT_TRUE(m_queue.isEmpty());
}

TEST_F(OutboundQueueTest, UnchangedContentIsSkippedOnceItWasSent)
{
    CCommsNotifRawFormat first(m_callbacks, 1920, 1080, eRawFormatRGBAFloat);
    CCommsNotifRawFormat same(m_callbacks, 1920, 1080, eRawFormatRGBAFloat);
    CCommsNotifRawFormat other(m_callbacks, 1024, 512, eRawFormatRGBAFloat);
    // Asking must not record anything. If this check stored the CRC, the equal message below would
    // match and be skipped although nothing had been sent.
    EXPECT_FALSE(first.MatchesLastUsedCRC());
    // Not sent yet: nothing is suppressed.
    EXPECT_FALSE(same.MatchesLastUsedCRC());
    // Committing through one object makes another with equal content match, so the record belongs
    // to the kind of message and not to the instance.
    first.CommitCRC();
    EXPECT_TRUE(same.MatchesLastUsedCRC());
    EXPECT_FALSE(other.MatchesLastUsedCRC());
    CCommsCRCManager::FlushCRCs();
    EXPECT_FALSE(same.MatchesLastUsedCRC());

    // Per light: flushing light 7 leaves light 9 alone.
    std::unique_ptr<COutboundComms> seven(Transformed(7, 1)), nine(Transformed(9, 1));
    // Both lights are committed so that the flush of light 7 can be told apart from a flush of
    // everything: light 9 must still match afterwards.
    seven->CommitCRC();
    nine->CommitCRC();
    std::unique_ptr<COutboundComms> sevenAgain(Transformed(7, 1)), nineAgain(Transformed(9, 1));
    EXPECT_TRUE(sevenAgain->MatchesLastUsedCRC());
    CCommsCRCManager::FlushCRC(7);
    EXPECT_FALSE(sevenAgain->MatchesLastUsedCRC());
    EXPECT_TRUE(nineAgain->MatchesLastUsedCRC());

    // A message that could not be sent leaves nothing behind.
    std::unique_ptr<COutboundComms> unsent(Transformed(7, 5));
    // The CRC may be committed only after a successful send; otherwise the retry would be taken
    // for unchanged content and the host would never get it. Position 5 was not committed earlier
    // in this test, so a match could only come from this failed attempt.
    m_thread.ProcessMessage(unsent.get());
    std::unique_ptr<COutboundComms> retry(Transformed(7, 5));
    EXPECT_FALSE(retry->MatchesLastUsedCRC());
}

// A map that must reach the host even unchanged: forgetting the last live map sent lets the same
// map go again and leaves the other messages' checks as they were.
TEST_F(OutboundQueueTest, ForgettingTheLastMapSentLetsTheSameMapGoAgain)
{
    const std::vector<CCacheColour> pixels(8, CCacheColour{0.5f, 0.25f, 0.125f, 1.0f});
    // Each call builds a new message over the same 4 x 2 pixels, so a match between two of them
    // comes from equal content.
    const auto map = [&] {
        return std::make_unique<CCommsNotifRawUpdate>(m_callbacks, m_thread, m_callbacks, 4, 2,
                                                      pixels.data());
    };
    // Three kinds of message are committed, so that the checks after ForgetLastSent can show that
    // only the raw map's record is gone.
    map()->CommitCRC();
    CCommsNotifRawFormat(m_callbacks, 4, 2, eRawFormatRGBAFloat).CommitCRC();
    std::unique_ptr<COutboundComms>(Transformed(7, 1))->CommitCRC();
    EXPECT_TRUE(map()->MatchesLastUsedCRC());

    CCommsNotifRawUpdate::ForgetLastSent();
    EXPECT_FALSE(map()->MatchesLastUsedCRC());
    EXPECT_TRUE(CCommsNotifRawFormat(m_callbacks, 4, 2, eRawFormatRGBAFloat).MatchesLastUsedCRC());
    EXPECT_TRUE(std::unique_ptr<COutboundComms>(Transformed(7, 1))->MatchesLastUsedCRC());
}

// With the host gone every notification fails. The failures of a light that moves on are one
// text, which the studio's log folds: its first copies, then a count at 100 and 1,000 copies.
TEST_F(OutboundQueueTest, FailuresOfALightMovingOnFoldInTheLog)
{
    // This sender is never initialised, so each write in the loop fails.
    CZarimSharedMemorySender gone("BenchGone", "Safe", "Control", "RunS", "RunR", nullptr, false);
    CLogRepeatSummary log;
    std::vector<char> frame;
    size_t written = 0;
    for (int step = 0; step < 1000; ++step) {
        // The position differs at each step, and the error must not contain it: 1000 different
        // texts would have nothing in common to fold.
        const std::unique_ptr<COutboundComms> moved(Transformed(7, float(step)));
        char* reply = nullptr;
        unsigned size = 0;
        std::string error;
        ASSERT_EQ(moved->WritePayloadToSocket(true, &gone, &reply, size, error, frame),
                  ZARIM_BAD_COMMS_REPLY);
        // Pass returns the lines to write for this copy, which may be none. Only lines holding the
        // failure text are counted.
        for (const std::string& line : log.Pass("Base Log: ", "Connection Error: " + error))
            written += line.find("Failed to send") != std::string::npos ? 1 : 0;
    }
    // The two extra lines are the counts at 100 and 1,000 copies, so the loop has to reach its
    // full 1000 steps for the second one to appear.
    EXPECT_EQ(written, size_t(CLogRepeatSummary::sm_nWrittenCopies) + 2);
    // Each message's own log line still shows where the light went.
    const std::unique_ptr<COutboundComms> moved(Transformed(7, 2));
    EXPECT_NE(moved->GetName().find(" Pos:2, 0, 0"), std::string::npos) << moved->GetName();
}

TEST_F(OutboundQueueTest, AnswersWithExtraBytesAreErrors)
{
    CCommsNotifLightDeleted deleted(m_callbacks, 7);
    std::string error;
    // A refusal of this notification is not an error as long as the answer carries no data. The
    // next call shows the reverse: one stray byte makes the reply bad even though the host's code
    // is ZARIM_OK.
    EXPECT_EQ(deleted.ProcessResponse(true, ZARIM_FAILED, nullptr, 0, error, m_callbacks),
              ZARIM_OK);
    const unsigned char extra = 1;
    EXPECT_EQ(deleted.ProcessResponse(true, ZARIM_OK, &extra, 1, error, m_callbacks),
              ZARIM_BAD_COMMS_REPLY);
    EXPECT_EQ(error, "Was not expecting any data back for ZARIM_NOTIF_LIGHT_DELETED Light [7] "
                     "notification.");
}

// A refused raw live update of one pixel (red 0.75), with the proxy image format setting
// present or not and the file writer working or not.
struct RawRefusal
{
    // Becomes the test's name suffix, so it must be unique among the cases and hold only
    // characters GoogleTest accepts in a name.
    const char* name;
    // When false, format below has no effect: the first case sets EXR and still expects an HDR
    // file.
    bool hasFormat;
    eExportFileTypes format;
    bool failWrites;
    // What ProcessResponse returns for the refusal: ZARIM_OK when the file could take the update's
    // place, ZARIM_FAILED when it could not be written.
    eDllReturn result;
    // The file the writer was asked for ("" when none), as "NAME KIND W H LAYOUT RED".
    const char* write;
};

class RawRefusalTest : public OutboundQueueTest,
                       public ::testing::WithParamInterface<RawRefusal>
{
};

TEST_P(RawRefusalTest, FallsBackToAFileInjectedAtTheHead)
{
    const RawRefusal& c = GetParam();
    m_callbacks.m_folder = m_dir.path().toStdString();
    m_callbacks.m_hasProxyFormat = c.hasFormat;
    m_callbacks.m_proxyFormat = c.format;
    m_callbacks.m_failWrites = c.failWrites;
    const CCacheColour pixel{0.75f, 0, 0, 1};
    // The update is not queued itself. It is given m_thread so that its refusal can inject the
    // file message there.
    CCommsNotifRawUpdate update(m_callbacks, m_thread, m_callbacks, 1, 1, &pixel);
    // Something must already be waiting, or the head and the tail of the queue would be the same
    // place.
    m_thread.AddMessage(new CCommsNotifLoadComplete(m_callbacks), false);
    std::string error;
    // An accepted update is the baseline: raw stays on and no file is written. The refusal below
    // then has to switch raw off and cause exactly one write.
    EXPECT_EQ(update.ProcessResponse(true, ZARIM_OK, nullptr, 0, error, m_callbacks), ZARIM_OK);
    EXPECT_TRUE(m_callbacks.m_raw);
    EXPECT_TRUE(m_callbacks.m_writes.empty());

    EXPECT_EQ(update.ProcessResponse(true, ZARIM_FAILED, nullptr, 0, error, m_callbacks),
              c.result);
    EXPECT_FALSE(m_callbacks.m_raw);
    ASSERT_EQ(m_callbacks.m_writes.size(), 1u);
    const std::string folder = m_callbacks.m_folder + "/";
    EXPECT_EQ(m_callbacks.m_writes[0], folder + c.write);
    const std::vector<std::string> names = Names();
    if (c.result == ZARIM_OK) {
        EXPECT_EQ(names, (std::vector<std::string>{"ZARIM_NOTIF_LIVEUPDATE_FILE",
                                                   "ZARIM_NOTIF_LOAD_COMPLETE"}));
        // The file's notification carries the written path.
        std::vector<char> payload;
        eDllReturn code = ZARIM_OK;
        ASSERT_TRUE(m_queue.head()->WritePayload(payload, code, error));
        // The expected write starts with the file name, 8 characters in each case, such as
        // "raw1.hdr".
        const std::string path = folder + std::string(c.write).substr(0, 8);
        // In the payload the path follows 4 leading bytes and is followed by one more byte; both
        // are cut off before comparing.
        EXPECT_EQ(std::string(payload.begin() + 4, payload.end() - 1), path);
        EXPECT_TRUE(QFile::exists(QString::fromStdString(path)));
    } else {
        // A failed write injects nothing, so the host is not pointed at a file that does not
        // exist; the error names the full path instead.
        EXPECT_EQ(names, std::vector<std::string>{"ZARIM_NOTIF_LOAD_COMPLETE"});
        EXPECT_EQ(error, "Failed to write proxy image to file:\n [" + folder +
                             "raw1.exr]\n\nIf you have overridden the proxy image directory, "
                             "please ensure this path exists and is writable.");
    }
}

// The first two cases differ in hasFormat, and the second and fourth in failWrites, so each pair
// isolates the effect of one setting.
INSTANTIATE_TEST_SUITE_P(
    Cases, RawRefusalTest,
    ::testing::Values(
        // Without the setting the file is HDR, premultiplied RGB.
        RawRefusal{"NoSettingGivesHdr", false, eEFT_OpenEXR, false, ZARIM_OK,
                   "raw1.hdr HDR 1 1 0 0.750000"},
        // EXR files are RGBA.
        RawRefusal{"ExrSetting", true, eEFT_OpenEXR, false, ZARIM_OK,
                   "raw1.exr EXR 1 1 1 0.750000"},
        RawRefusal{"HdrSetting", true, eEFT_RadianceHDR, false, ZARIM_OK,
                   "raw1.hdr HDR 1 1 0 0.750000"},
        RawRefusal{"UnwritableFileIsAnError", true, eEFT_OpenEXR, true, ZARIM_FAILED,
                   "raw1.exr EXR 1 1 1 0.750000"}),
    [](const ::testing::TestParamInfo<RawRefusal>& info) { return info.param.name; });

TEST_F(OutboundQueueTest, RefusalOfAnOlderRawUpdateWritesNothing)
{
    m_callbacks.m_folder = m_dir.path().toStdString();
    const CCacheColour pixel{1, 0, 0, 1};
    // Age follows from the order of construction alone, as none of the three is queued or
    // committed. Refusing the first still switches raw off, but its outdated picture is neither
    // written nor queued, and that counts as success.
    CCommsNotifRawUpdate older(m_callbacks, m_thread, m_callbacks, 1, 1, &pixel);
    CCommsNotifRawUpdate newer(m_callbacks, m_thread, m_callbacks, 1, 1, &pixel);
    CCommsNotifRawUpdate newest(m_callbacks, m_thread, m_callbacks, 1, 1, &pixel);
    std::string error;
    EXPECT_EQ(older.ProcessResponse(true, ZARIM_FAILED, nullptr, 0, error, m_callbacks),
              ZARIM_OK);
    EXPECT_FALSE(m_callbacks.m_raw);
    EXPECT_TRUE(m_callbacks.m_writes.empty());
    EXPECT_TRUE(m_queue.isEmpty());
}

TEST_F(OutboundQueueTest, RefusedCardGoesAsFilesInjectedAtTheHead)
{
    m_callbacks.m_folder = m_dir.path().toStdString();
    // The reds differ so that the 0.500000 expected in the write record can only be the first
    // pixel's.
    const CCacheColour pixels[2] = {{0.5f, 0, 0, 1}, {0.25f, 0, 0, 1}};
    CCommsNotifLightLiveUpdateRaw card(m_callbacks, m_thread, m_callbacks, 7, pixels, 2, 1);
    m_thread.AddMessage(new CCommsNotifLoadComplete(m_callbacks), false);
    std::string error;
    EXPECT_EQ(card.ProcessResponse(true, ZARIM_OK, nullptr, 0, error, m_callbacks), ZARIM_OK);
    EXPECT_TRUE(m_queue.size() == 1 && m_callbacks.m_raw);

    EXPECT_EQ(card.ProcessResponse(true, ZARIM_FAILED, nullptr, 0, error, m_callbacks),
              ZARIM_OK);
    EXPECT_FALSE(m_callbacks.m_raw);
    // Without area-light settings: one EXR card file, premultiplied RGB.
    ASSERT_EQ(m_callbacks.m_writes.size(), 1u);
    const std::string cardFile = m_callbacks.m_folder + "/card1.exr";
    EXPECT_EQ(m_callbacks.m_writes[0], cardFile + " EXR 2 1 0 0.500000");
    ASSERT_EQ(m_queue.size(), 2);
    EXPECT_EQ(m_queue.head()->GetName(), "ZARIM_NOTIF_LIGHT_LIVEUPDATE_FILE Light [7]");
    std::vector<char> payload;
    eDllReturn code = ZARIM_OK;
    ASSERT_TRUE(m_queue.head()->WritePayload(payload, code, error));
    // The size is checked first because the record is then copied out whole. A copy also avoids
    // reading the struct through a char buffer that need not be aligned for it.
    ASSERT_EQ(payload.size(), sizeof(CZARIMLightUpdateFiles));
    CZARIMLightUpdateFiles record;
    std::memcpy(&record, payload.data(), sizeof record);
    EXPECT_EQ(record.ID, 7u);
    EXPECT_EQ(record.eDataFormat, uint32_t(ZARIM_LIDF_PREMULT_RGB));
    EXPECT_EQ(std::string(record.File1), cardFile);
    EXPECT_STREQ(record.File2, "");
}

} // namespace
