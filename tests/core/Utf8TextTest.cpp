#include "core/Utf8Text.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace
{
// "Été 光": É and é take two bytes, 光 three; nine bytes, five characters.
const std::string kName = "\xC3\x89t\xC3\xA9 \xE5\x85\x89";

TEST(Utf8TextTest, CountsCharactersNotBytes)
{
    EXPECT_EQ(Utf8CharacterCount(""), 0u);
    EXPECT_EQ(Utf8CharacterCount("Key"), 3u);
    EXPECT_EQ(Utf8CharacterCount(kName), 5u);
    EXPECT_EQ(Utf8CharacterCount("\xF0\x9F\x92\xA1"), 1u);
}

TEST(Utf8TextTest, FirstCharactersKeepWholeCharacters)
{
    const struct
    {
        size_t count;
        std::string expected;
    } cases[] = {{0, ""},
                 {1, "\xC3\x89"},
                 {3, "\xC3\x89t\xC3\xA9"},
                 {4, "\xC3\x89t\xC3\xA9 "},
                 {5, kName},
                 {31, kName}};
    for (const auto& c : cases)
        EXPECT_EQ(Utf8FirstCharacters(kName, c.count), c.expected) << c.count;
}

TEST(Utf8TextTest, PrefixEndsBeforeACharacterThatDoesNotFit)
{
    const struct
    {
        size_t bytes;
        std::string expected;
    } cases[] = {{0, ""},
                 {1, ""},
                 {2, "\xC3\x89"},
                 {4, "\xC3\x89t"},
                 {5, "\xC3\x89t\xC3\xA9"},
                 {6, "\xC3\x89t\xC3\xA9 "},
                 {8, "\xC3\x89t\xC3\xA9 "},
                 {9, kName},
                 {32, kName}};
    for (const auto& c : cases)
        EXPECT_EQ(Utf8Prefix(kName, c.bytes), c.expected) << c.bytes;
    // Eleven three-byte characters: 31 bytes hold ten of them.
    std::string wide;
    for (int i = 0; i < 11; ++i)
        wide += "\xE5\x85\x89";
    EXPECT_EQ(Utf8Prefix(wide, 31).size(), 30u);
}
// Expected bytes from the UTF-8 encoding table: one to four bytes by the code point's size;
// surrogates and code points beyond U+10FFFF are no characters.
TEST(Utf8TextTest, CharactersBecomeUtf8)
{
    const struct
    {
        uint32_t code;
        bool appended;
        std::string bytes;
    } cases[] = {{0x41, true, "A"},
                 {0x7F, true, "\x7F"},
                 {0x80, true, "\xC2\x80"},
                 {0xE8, true, "\xC3\xA8"},
                 {0x7FF, true, "\xDF\xBF"},
                 {0x800, true, "\xE0\xA0\x80"},
                 {0x2600, true, "\xE2\x98\x80"},
                 {0xFFFF, true, "\xEF\xBF\xBF"},
                 {0x10000, true, "\xF0\x90\x80\x80"},
                 {0x10FFFF, true, "\xF4\x8F\xBF\xBF"},
                 {0xD800, false, ""},
                 {0xDFFF, false, ""},
                 {0x110000, false, ""},
                 {0xFFFFFFE8, false, ""}};
    for (const auto& c : cases) {
        std::string text = "x";
        EXPECT_EQ(AppendUtf8(text, c.code), c.appended) << std::hex << c.code;
        EXPECT_EQ(text, "x" + c.bytes) << std::hex << c.code;
    }
}

TEST(Utf8TextTest, WideTextBecomesUtf8WithReplacements)
{
    EXPECT_EQ(WideToUtf8(L"Lumi\u00E8re \u2600"), "Lumi\xC3\xA8re \xE2\x98\x80");
    EXPECT_EQ(WideToUtf8(nullptr), "");
    // A byte widened with its sign, as old files were read, is no character.
    const wchar_t signExtended[] = {L'a', static_cast<wchar_t>(-24), L'b', 0};
    EXPECT_EQ(WideToUtf8(signExtended), "a\xEF\xBF\xBD" "b");

    const uint32_t counted[] = {0x3C, 0xE8, 0xD800, 0x1F4A1, 0};
    EXPECT_EQ(Utf32ToUtf8(counted, 5), std::string("<\xC3\xA8\xEF\xBF\xBD\xF0\x9F\x92\xA1\0", 11));
    EXPECT_EQ(Utf32ToUtf8(counted, 2), "<\xC3\xA8");
    EXPECT_EQ(Utf32ToUtf8(nullptr, 3), "");
}

TEST(Utf8TextTest, Utf8ReadsBackAsCharacters)
{
    const std::string text = "Lumi\xC3\xA8re \xE2\x98\x80\xF0\x9F\x92\xA1";
    std::wstring wide;
    ASSERT_TRUE(Utf8ToWide(text.data(), text.data() + text.size(), wide));
    EXPECT_EQ(wide, L"Lumi\u00E8re \u2600\U0001F4A1");
    // A Latin-1 byte, a cut character, an over-long form, a surrogate, beyond U+10FFFF.
    for (const char* bad : {"\xE8", "\xC3", "\xC0\x80", "\xED\xA0\x80", "\xF4\x90\x80\x80"})
        EXPECT_FALSE(Utf8ToWide(bad, bad + std::strlen(bad), wide)) << bad;
}
} // namespace
