#include "core/Utf8Text.h"

#include <gtest/gtest.h>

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
} // namespace
