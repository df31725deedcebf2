/*
 * Checks base64 encoding and decoding against fixed pairs and then against each other, along with
 * the conversion of an int to text. The decode helper keeps the bytes behind the reported length
 * too, so the tests can see that the unused tail is zero.
 */
#include "core/Base64.h"
#include "core/ZarimMacItoA.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

struct Decoded
{
    std::vector<unsigned char> bytes; // the whole array, padding zeros included
    unsigned int length;
};

Decoded decode(const std::string& text)
{
    unsigned int length = 99;
    // The returned array belongs to the caller and is released here with delete[].
    std::unique_ptr<unsigned char[]> out(base64_decode(text, length));
    // Three bytes for each started group of four characters, plus one: 7 characters give 2 * 3 + 1
    // = 7. The copy below reads this many bytes, so the array must be at least that long.
    const size_t capacity = (text.size() + 3) / 4 * 3 + 1;
    return {std::vector<unsigned char>(out.get(), out.get() + capacity), length};
}

} // namespace

TEST(Base64, EncodesWithPadding)
{
    const struct { std::string in, out; } cases[] = {
        {"", ""}, {"M", "TQ=="}, {"Ma", "TWE="}, {"Man", "TWFu"},
        {"hello world", "aGVsbG8gd29ybGQ="}, {"\xff\xfe\xfd", "//79"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(base64_encode(reinterpret_cast<const unsigned char*>(c.in.data()),
                                static_cast<unsigned int>(c.in.size())),
                  c.out)
            << c.in;
}

TEST(Base64, DecodesAndStopsAtFirstForeignCharacter)
{
    // The literal in the last row is split because F is a hex digit and would otherwise join the
    // escape before it.
    const struct { std::string in, out; size_t capacity; } cases[] = {
        {"TWFu", "Man", 4},            // full group, one spare zero byte
        {"TQ", "M", 4},                // two characters give one byte
        {"TQ==", "M", 4},
        {"TWE=", "Ma", 4},
        {"TWFu TWFu", "Man", 10},      // stops at the space
        {"TWFu\nTWFu", "Man", 10},     // and at a line break
        {"TWFuTWE", "ManMa", 7},       // seven characters, no padding
        {"T", "", 4},                  // a single leftover character gives nothing
        {"", "", 1},
        {"aGVsbG8gd29ybGQ=", "hello world", 13},
        {"TW\xc3\xa9" "Fu", "M", 7},  // non-ASCII is foreign
    };
    for (const auto& c : cases) {
        const Decoded d = decode(c.in);
        ASSERT_EQ(d.bytes.size(), c.capacity) << c.in;
        EXPECT_EQ(std::string(d.bytes.begin(), d.bytes.begin() + d.length), c.out) << c.in;
        for (size_t i = d.length; i < d.bytes.size(); ++i)
            EXPECT_EQ(d.bytes[i], 0) << c.in << " byte " << i;
    }
}

TEST(Base64, RoundTripsEveryByteValue)
{
    std::vector<unsigned char> all(256);
    for (int i = 0; i < 256; ++i)
        all[i] = static_cast<unsigned char>(i);
    // The lengths 0, 37, 74 up to 222 leave remainders 0, 1 and 2 when divided by 3, so each form
    // of padding occurs.
    for (unsigned int n = 0; n <= 256; n += 37) {
        const Decoded d = decode(base64_encode(all.data(), n));
        ASSERT_EQ(d.length, n);
        EXPECT_TRUE(std::equal(all.begin(), all.begin() + n, d.bytes.begin()));
    }
}

TEST(ZarimMacItoA, WritesSignedDecimalWhateverTheRadix)
{
    char buffer[16];
    EXPECT_STREQ(ZarimMacItoA(-12, buffer, 16), "-12");
    EXPECT_STREQ(ZarimMacItoA(0, buffer, 10), "0");
    EXPECT_STREQ(ZarimMacItoA(2147483647, buffer, 2), "2147483647");
    EXPECT_EQ(ZarimMacItoA(7, buffer, 10), buffer);
}
