/*
 * Checks a registry of named text settings that reports changes to one listener through a plain
 * pointer. Registering and removing notify at once, and SyncSettings repeats the present contents
 * on demand. The listener may call back into the registry from inside a notification, and other
 * threads may look values up while it changes. Most tests therefore compare the exact sequence of
 * calls, not just the final contents.
 */
#include "core/CLiveSettings.h"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace {

using Pair = std::pair<std::string, std::string>;
using Pairs = std::vector<Pair>;

// Records every notification; an optional reaction runs inside the call.
class RecordingListener : public ILiveSettingsCallbacks
{
public:
    void LiveSettingChanged(const std::string& key, const std::string& value) override
    {
        // Recorded before the reaction runs, because a reaction that edits the registry re-enters
        // this method. The outer call thus stands ahead of the nested ones it caused.
        calls.emplace_back(key, value);
        if (reaction)
            reaction(key, value);
    }

    Pairs calls;
    std::function<void(const std::string&, const std::string&)> reaction;
};

// The registry holds only the address of the listener, which is destroyed first as the later
// member, so no notification may come after that. Each test gets its own fixture and starts with
// an empty registry.
struct LiveSettingsTest : ::testing::Test
{
    LiveSettingsTest() { settings.m_pCallbacks = &listener; }

    CLiveSettings settings;
    RecordingListener listener;
};

} // namespace

TEST_F(LiveSettingsTest, ChangesReachTheListener)
{
    // The steps share one registry, so their order matters: the second removal of prman_textures
    // is silent only because the first one took the entry away.
    enum Op { Register, Unregister };
    const struct
    {
        Op op;
        const char* key;
        const char* value;
        Pairs expectedCalls;
    } steps[] = {
        {Register, "prman_textures", "1", {{"prman_textures", "1"}}},
        {Register, "prman_textures", "0", {{"prman_textures", "0"}}}, // replaced, told again
        {Register, "Prman_textures", "2", {{"Prman_textures", "2"}}}, // case-sensitive name
        {Register, "empty", "", {{"empty", ""}}},
        {Unregister, "missing", "x", {}},                              // absent: not told
        {Unregister, "prman_textures", "given", {{"prman_textures", "given"}}},
        {Unregister, "prman_textures", "again", {}},
    };
    for (const auto& step : steps) {
        listener.calls.clear();
        // The value given to a removal is not compared with the stored one but handed on to the
        // listener: "0" is stored, "given" is reported. Removing an absent key still returns true.
        const bool ok = step.op == Register ? settings.RegisterSettingValue(step.key, step.value)
                                            : settings.UnregisterSettingValue(step.key, step.value);
        EXPECT_TRUE(ok) << step.key;
        EXPECT_EQ(listener.calls, step.expectedCalls) << step.key << " " << step.value;
    }

    // A failed lookup leaves the output as it was. An empty value is a real entry, distinct from a
    // missing one.
    std::string value = "untouched";
    EXPECT_FALSE(settings.GetSettingValue("prman_textures", value));
    EXPECT_EQ(value, "untouched");
    EXPECT_FALSE(settings.SettingExists("prman_textures"));
    EXPECT_TRUE(settings.GetSettingValue("Prman_textures", value));
    EXPECT_EQ(value, "2");
    EXPECT_TRUE(settings.GetSettingValue("empty", value));
    EXPECT_EQ(value, "");
    EXPECT_TRUE(settings.SettingExists("empty"));
}

TEST_F(LiveSettingsTest, WorksWithoutListener)
{
    settings.m_pCallbacks = nullptr;
    EXPECT_TRUE(settings.RegisterSettingValue("a", "1"));
    EXPECT_TRUE(settings.UnregisterSettingValue("b", "1"));
    settings.SyncSettings();
    std::string value;
    EXPECT_TRUE(settings.GetSettingValue("a", value));
    EXPECT_EQ(value, "1");
    EXPECT_TRUE(listener.calls.empty());
}

TEST_F(LiveSettingsTest, SyncReportsEverySettingInByteOrder)
{
    // Registered out of order on purpose. Byte order puts capitals before the underscore and that
    // before small letters, and "a" before the longer "aa".
    for (const char* key : {"b", "_x", "a", "B", "aa"})
        settings.RegisterSettingValue(key, std::string("v") + key);
    // Drops the notifications that the registrations themselves sent.
    listener.calls.clear();

    settings.SyncSettings();
    EXPECT_EQ(listener.calls,
              (Pairs{{"B", "vB"}, {"_x", "v_x"}, {"a", "va"}, {"aa", "vaa"}, {"b", "vb"}}));

    listener.calls.clear();
    settings.SyncSettings(); // repeatable; the registry is unchanged by it
    EXPECT_EQ(listener.calls.size(), 5u);
}

TEST_F(LiveSettingsTest, NestedChangesReachTheListenerBeforeTheOuterCallReturns)
{
    // Runs while the outer RegisterSettingValue is still active, so the registry can't hold an
    // ordinary lock across the notification without blocking itself.
    listener.reaction = [this](const std::string& key, const std::string& value) {
        if (key == "proxy" && value == "2")
            settings.RegisterSettingValue("custom_export_presets", "512,1024");
        else if (key == "proxy")
            settings.UnregisterSettingValue("custom_export_presets", "");
    };
    settings.RegisterSettingValue("proxy", "2");
    EXPECT_EQ(listener.calls, (Pairs{{"proxy", "2"}, {"custom_export_presets", "512,1024"}}));
    listener.calls.clear();
    settings.RegisterSettingValue("proxy", "0");
    EXPECT_EQ(listener.calls, (Pairs{{"proxy", "0"}, {"custom_export_presets", ""}}));
    EXPECT_FALSE(settings.SettingExists("custom_export_presets"));
}

TEST_F(LiveSettingsTest, SyncSurvivesAListenerThatEditsTheRegistry)
{
    using Reaction = std::function<void(CLiveSettings&, const std::string&)>;
    // The rule behind the expected calls: the keys to report are those present when the sync
    // starts, and each is looked up again at its turn. A key removed meanwhile is skipped, a new
    // one is told of only by its own registration, and a replaced one is reported with its present
    // value.
    const struct
    {
        const char* name;
        Reaction reaction;
        Pairs expectedCalls;
        std::vector<std::string> expectedKeys;
    } cases[] = {
        {"removes a later key",
         [](CLiveSettings& s, const std::string& key) {
             if (key == "b")
                 s.UnregisterSettingValue("c", "gone");
         },
         {{"a", "1"}, {"b", "2"}, {"c", "gone"}, {"d", "4"}},
         {"a", "b", "d"}},
        {"removes the key it is told of",
         [](CLiveSettings& s, const std::string& key) {
             // The removal notifies with key "b" again, so this runs a second time. That ends the
             // recursion only because the entry is already gone and an absent key is not told of.
             if (key == "b")
                 s.UnregisterSettingValue("b", "bye");
         },
         {{"a", "1"}, {"b", "2"}, {"b", "bye"}, {"c", "3"}, {"d", "4"}},
         {"a", "c", "d"}},
        {"removes every key",
         [](CLiveSettings& s, const std::string& key) {
             // Removing "a" re-enters this loop, and the inner run removes b, c and d; the outer
             // run then finds them absent. The listener therefore still hears of each removal
             // once.
             if (key == "a")
                 for (const char* k : {"a", "b", "c", "d"})
                     s.UnregisterSettingValue(k, "");
         },
         {{"a", "1"}, {"a", ""}, {"b", ""}, {"c", ""}, {"d", ""}},
         {}},
        {"adds keys before and after",
         [](CLiveSettings& s, const std::string& key) {
             // "bb" sorts after "b" and would be met by a plain walk over the live registry, yet
             // it must appear only once.
             if (key == "b") {
                 s.RegisterSettingValue("0", "new");
                 s.RegisterSettingValue("bb", "new");
             }
         },
         {{"a", "1"}, {"b", "2"}, {"0", "new"}, {"bb", "new"}, {"c", "3"}, {"d", "4"}},
         {"0", "a", "b", "bb", "c", "d"}},
        {"replaces a later value",
         [](CLiveSettings& s, const std::string& key) {
             // The new value of d is heard twice, from the registration and from the sync, and the
             // old "4" never.
             if (key == "a")
                 s.RegisterSettingValue("d", "40");
         },
         {{"a", "1"}, {"d", "40"}, {"b", "2"}, {"c", "3"}, {"d", "40"}},
         {"a", "b", "c", "d"}},
    };
    for (const auto& c : cases) {
        CLiveSettings registry;
        RecordingListener recorder;
        for (const Pair& p : Pairs{{"a", "1"}, {"b", "2"}, {"c", "3"}, {"d", "4"}})
            registry.RegisterSettingValue(p.first, p.second);
        // Attached only now, so the four registrations above are not recorded.
        registry.m_pCallbacks = &recorder;
        recorder.reaction = [&](const std::string& key, const std::string&) {
            c.reaction(registry, key);
        };

        registry.SyncSettings();

        EXPECT_EQ(recorder.calls, c.expectedCalls) << c.name;
        std::vector<std::string> keys;
        for (const char* k : {"0", "a", "b", "bb", "c", "d"})
            if (registry.SettingExists(k))
                keys.push_back(k);
        EXPECT_EQ(keys, c.expectedKeys) << c.name;
    }
}

TEST(LiveSettings, LookupsFromOtherThreadsWhileTheRegistryChanges)
{
    CLiveSettings settings;
    // Registered before the readers start and never changed, so a failed lookup of it is an error
    // at any moment.
    settings.RegisterSettingValue("GX_GLOBAL", "1.5");
    std::atomic<bool> stop{false};
    std::atomic<int> badReads{0};
    std::vector<std::thread> readers;
    for (int t = 0; t < 3; ++t) {
        readers.emplace_back([&] {
            while (!stop) {
                std::string value;
                if (!settings.GetSettingValue("GX_GLOBAL", value) || value != "1.5")
                    ++badReads;
                // This key comes and goes, so missing it is fine, but a value that is found must
                // be complete and correct.
                std::string other;
                if (settings.GetSettingValue("k17", other) && other != "v17")
                    ++badReads;
            }
        });
    }
    for (int round = 0; round < 200; ++round) {
        for (int i = 0; i < 50; ++i)
            settings.RegisterSettingValue("k" + std::to_string(i), "v" + std::to_string(i));
        for (int i = 0; i < 50; ++i)
            settings.UnregisterSettingValue("k" + std::to_string(i), "");
    }
    // Must come before the joins, since the readers loop until they see it.
    stop = true;
    for (auto& reader : readers)
        reader.join();
    EXPECT_EQ(badReads, 0);
}

TEST(LiveSettings, ProcessWideInstanceStartsEmpty)
{
    // Holds only as long as nothing else in the same process attaches a listener or registers this
    // key on the shared instance.
    EXPECT_EQ(CLiveSettings::sm_cSettings.m_pCallbacks, nullptr);
    EXPECT_FALSE(CLiveSettings::sm_cSettings.SettingExists("supports_arealights"));
}
