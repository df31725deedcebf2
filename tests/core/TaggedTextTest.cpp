/*
 * Pins down the text format for tagged values by comparing writer output byte for byte and by
 * reading hand-made or freshly written text back. Writers append an element to a string. Readers
 * take the address of a char pointer, search forward from it for a named element, and move it past
 * what they consumed, so consecutive reads walk through one text. Most tests therefore check three
 * things together: the returned bool, the stored value and where the cursor ended up. Tests that
 * read one text several times must set the cursor back first.
 */
#include "core/TaggedText.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <limits>

namespace {

// The numeric values are part of the written text: a pair holding eAxisZ is expected as <a>2</a>.
// Renumbering the enumerators would break the literal strings in the list tests.
enum eAxis { eAxisX = 0, eAxisY = 1, eAxisZ = 2 };
using AxisList = std::list<std::pair<eAxis, float>>;

// The value is picked to expose formatting slips. 0x0001 and 0x03 need leading zeros to fill their
// groups, while 0xbeef and 0xfa contain letters, so upper and lower case output differ.
CClsid SampleClsid()
{
    return CClsid{0x0a1b2c3d, 0x0001, 0xbeef, {0x03, 0x04, 0x05, 0x06, 0x07, 0x08, 0x09, 0xfa}};
}

// Runs one writer on a fresh string. Because writers append, starting empty makes the result
// exactly the bytes of that one call.
std::string Written(const std::function<void(std::string&)>& write)
{
    std::string text;
    write(text);
    return text;
}

} // namespace

// Compares whole strings, so the newline after each closing tag and the eight decimals of a float
// count as format. Vectors, matrices and colours are wrapped in a tag fixed by their type, not by
// the name passed in: "centeroffset" does not appear in the V2f output. A list opens with the
// given name but is expected to end with </list>.
TEST(TaggedText, WritersGiveExactBytes)
{
    // Wide text is expected as UTF-8: U+0141 becomes the two bytes C5 81, and U+1F4A1 becomes
    // four. That second literal needs a wchar_t wider than 16 bits, and the largest unsigned long
    // case needs a 64-bit long. Floats use fixed notation, so 1e-9f comes out as 0.00000000 and
    // loses its value, while 1e20f prints every digit of the nearest float.
    const struct {
        const char* what;
        std::function<void(std::string&)> write;
        std::string expected;
    } cases[] = {
        {"node start", [](std::string& t) { WriteNodeStart(t, "light"); }, "<light>\n"},
        {"node stop", [](std::string& t) { WriteNodeStop(t, "light"); }, "</light>\n"},
        {"true", [](std::string& t) { WriteDataString("on", true, t); }, "<on>true</on>\n"},
        {"false", [](std::string& t) { WriteDataString("on", false, t); }, "<on>false</on>\n"},
        {"text", [](std::string& t) { WriteDataString("n", "a b\nc", t); }, "<n>a b\nc</n>\n"},
        {"empty text", [](std::string& t) { WriteDataString("n", "", t); }, "<n></n>\n"},
        {"wide text", [](std::string& t) { WriteDataString("n", L"Ab\x141", t); },
         "<n>Ab\xC5\x81</n>\n"},
        {"wide text outside the basic plane",
         [](std::string& t) { WriteDataString("n", L"\x1F4A1", t); }, "<n>\xF0\x9F\x92\xA1</n>\n"},
        {"negative int", [](std::string& t) { WriteDataString("i", -42, t); }, "<i>-42</i>\n"},
        {"int min", [](std::string& t) { WriteDataString("i", std::numeric_limits<int>::min(), t); },
         "<i>-2147483648</i>\n"},
        {"unsigned", [](std::string& t) { WriteDataString("u", 4294967295u, t); },
         "<u>4294967295</u>\n"},
        {"unsigned long", [](std::string& t) { WriteDataString("u", 18446744073709551615ul, t); },
         "<u>18446744073709551615</u>\n"},
        {"float 0.2", [](std::string& t) { WriteDataString("scalex", 0.2f, t); },
         "<scalex>0.20000000</scalex>\n"},
        {"float 100", [](std::string& t) { WriteDataString("f", 100.0f, t); },
         "<f>100.00000000</f>\n"},
        {"float -1.5", [](std::string& t) { WriteDataString("f", -1.5f, t); },
         "<f>-1.50000000</f>\n"},
        {"float tiny", [](std::string& t) { WriteDataString("f", 1e-9f, t); },
         "<f>0.00000000</f>\n"},
        {"float large", [](std::string& t) { WriteDataString("f", 1e20f, t); },
         "<f>100000002004087734272.00000000</f>\n"},
        {"clsid", [](std::string& t) { WriteDataString("clsid", SampleClsid(), t); },
         "<clsid>{0A1B2C3D-0001-BEEF-0304-0506070809FA}</clsid>\n"},
        {"V2f", [](std::string& t) { WriteDataString("centeroffset", Imath::V2f(1, -2), t); },
         "<V2f><ix0>1.00000000</ix0>\n<ix1>-2.00000000</ix1>\n</V2f>\n"},
        {"V3f", [](std::string& t) { WriteDataString("anything", Imath::V3f(0, 0.5f, 3), t); },
         "<V3f><ix0>0.00000000</ix0>\n<ix1>0.50000000</ix1>\n<ix2>3.00000000</ix2>\n</V3f>\n"},
        {"Color4f", [](std::string& t) { WriteDataString("c", Imath::Color4f(1, 2, 3, 4), t); },
         "<Color4f><ix0>1.00000000</ix0>\n<ix1>2.00000000</ix1>\n<ix2>3.00000000</ix2>\n"
         "<ix3>4.00000000</ix3>\n</Color4f>\n"},
        {"cache colour", [](std::string& t) { WriteDataString("c", CCacheColour{1, 0, 0.25f, 1}, t); },
         "<cachecolour><red>1.00000000</red>\n<green>0.00000000</green>\n"
         "<blue>0.25000000</blue>\n<alpha>1.00000000</alpha>\n</cachecolour>\n"},
        {"rotation list",
         [](std::string& t) { WriteDataString("rotationlist", AxisList{{eAxisZ, 0.5f}}, t); },
         "<rotationlist>\n<count>1</count>\n<pair>\n<a>2</a>\n<b>0.50000000</b>\n</pair>\n"
         "</list>\n"},
        {"empty rotation list",
         [](std::string& t) { WriteDataString("rotationlist", AxisList{}, t); },
         "<rotationlist>\n<count>0</count>\n</list>\n"},
    };
    // Streaming the description into the assertion names the failing row, since all rows share
    // this one line.
    for (const auto& c : cases)
        EXPECT_EQ(Written(c.write), c.expected) << c.what;
}

TEST(TaggedText, MatrixIsWrittenRowByRowUnderIndexedNames)
{
    Imath::M44f m;
    // i / 4 is the row and i % 4 the column, so element 6 lands in m[1][2]. Each cell holds its
    // own running index, which means a transposed or shuffled write order would show up as a wrong
    // number under some ix tag.
    for (int i = 0; i < 16; ++i)
        m[i / 4][i % 4] = static_cast<float>(i);
    std::string expected = "<M44f>\n";
    for (int i = 0; i < 16; ++i)
        expected += "<ix" + std::to_string(i) + ">" + std::to_string(i) + ".00000000</ix" +
                    std::to_string(i) + ">\n";
    expected += "</M44f>\n";
    EXPECT_EQ(Written([&](std::string& t) { WriteDataString("m", m, t); }), expected);
}

// Writes one element of each kind into a single record and reads them back through one cursor. The
// reads must follow the writing order, because the search goes forward and an element already
// passed is not found again.
TEST(TaggedText, EveryValueTypeRoundTrips)
{
    Imath::M44f matrix;
    // Steps of 0.125 from -1.0 to 0.875 are exact in binary and need three decimals, so eight
    // written decimals lose nothing and the matrices can be compared with plain equality.
    for (int i = 0; i < 16; ++i)
        matrix[i / 4][i % 4] = 0.125f * static_cast<float>(i) - 1.0f;
    // The axes are out of numeric order on purpose of the check: Z stands before Y, so a reader
    // that sorted the pairs would fail the final comparison.
    const AxisList rotations{{eAxisX, 0.25f}, {eAxisZ, -1.5f}, {eAxisY, 3.0f}};

    std::string text;
    WriteNodeStart(text, "record");
    WriteDataString("flag", true, text);
    WriteDataString("other", false, text);
    // Markup characters go out unescaped. <light> inside the value is harmless because the reader
    // looks for </name> as the end, so the writer still returns true.
    EXPECT_TRUE(WriteDataString("name", "Key <light> & \"fill\"\nline two", text));
    EXPECT_TRUE(WriteDataString("wide", L"Wide name", text));
    WriteDataString("int", -123456, text);
    WriteDataString("uint", 3000000000u, text);
    WriteDataString("ulong", 12345678901234567890ul, text);
    WriteDataString("float", -0.3f, text);
    WriteDataString("clsid", SampleClsid(), text);
    WriteDataString("v2", Imath::V2f(0.5f, -0.25f), text);
    WriteDataString("v3", Imath::V3f(1, 2, 3), text);
    WriteDataString("c4", Imath::Color4f(0.1f, 0.2f, 0.3f, 0.4f), text);
    WriteDataString("m", matrix, text);
    WriteDataString("cc", CCacheColour{2.5f, 0.75f, 0.0f, 1.0f}, text);
    WriteDataString("rotationlist", rotations, text);
    WriteNodeStop(text, "record");

    const char* cursor = text.c_str();
    // Both flags start as the opposite of what was written, so a reader that reported success
    // without storing anything would be caught.
    bool flag = false, other = true;
    std::string name;
    wchar_t wide[32];
    int i = 0;
    unsigned int u = 0;
    unsigned long ul = 0;
    float f = 0;
    CClsid clsid{};
    Imath::V2f v2;
    Imath::V3f v3;
    Imath::Color4f c4;
    // A default M44f is the identity, so it is filled with zeros to keep the starting value
    // clearly different from the matrix being read.
    Imath::M44f m(0.0f);
    CCacheColour cc{};
    AxisList list;
    ASSERT_TRUE(ReadToNode(&cursor, "record"));
    ASSERT_TRUE(ReadDataString(&cursor, "flag", flag));
    ASSERT_TRUE(ReadDataString(&cursor, "other", other));
    ASSERT_TRUE(ReadDataString(&cursor, "name", name));
    ASSERT_TRUE(ReadDataString(&cursor, "wide", wide, 32));
    ASSERT_TRUE(ReadDataString(&cursor, "int", i));
    ASSERT_TRUE(ReadDataString(&cursor, "uint", u));
    ASSERT_TRUE(ReadDataString(&cursor, "ulong", ul));
    ASSERT_TRUE(ReadDataString(&cursor, "float", f));
    ASSERT_TRUE(ReadDataString(&cursor, "clsid", clsid));
    ASSERT_TRUE(ReadDataString(&cursor, "v2", v2));
    ASSERT_TRUE(ReadDataString(&cursor, "v3", v3));
    ASSERT_TRUE(ReadDataString(&cursor, "c4", c4));
    ASSERT_TRUE(ReadDataString(&cursor, "m", m));
    ASSERT_TRUE(ReadDataString(&cursor, "cc", cc));
    ASSERT_TRUE(ReadDataString(&cursor, "rotationlist", list));
    // The list reader leaves the cursor inside the record, so the closing tag is still ahead.
    // After this call just the newline written behind </record> remains.
    ASSERT_TRUE(ReadToEndNode(&cursor, "record"));
    EXPECT_STREQ(cursor, "\n");

    EXPECT_TRUE(flag);
    EXPECT_FALSE(other);
    EXPECT_EQ(name, "Key <light> & \"fill\"\nline two");
    EXPECT_STREQ(wide, L"Wide name");
    EXPECT_EQ(i, -123456);
    EXPECT_EQ(u, 3000000000u);
    EXPECT_EQ(ul, 12345678901234567890ul);
    EXPECT_FLOAT_EQ(f, -0.3f);
    // Ids are compared through their text form, which covers all of their groups.
    EXPECT_EQ(clsid.ToString(), SampleClsid().ToString());
    EXPECT_EQ(v2, Imath::V2f(0.5f, -0.25f));
    EXPECT_EQ(v3, Imath::V3f(1, 2, 3));
    EXPECT_EQ(c4, Imath::Color4f(0.1f, 0.2f, 0.3f, 0.4f));
    EXPECT_EQ(m, matrix);
    EXPECT_EQ(cc.r, 2.5f);
    EXPECT_EQ(cc.g, 0.75f);
    EXPECT_EQ(cc.b, 0.0f);
    EXPECT_EQ(cc.a, 1.0f);
    EXPECT_EQ(list, rotations);
}

// Leading spaces are skipped, conversion stops at the first character that does not fit, and text
// without a number gives 0 while the read still succeeds. For example, "1e3" is 1 as an integer,
// stopping at the e, but 1000 as a float.
TEST(TaggedText, ScalarTextsConvertLikeTheCLibrary)
{
    // Out-of-range values wrap to the width of the target: "4294967297" is 2^32 + 1, which leaves
    // 1 in 32 bits but survives in a 64-bit unsigned long. "-1" becomes the largest value of each
    // unsigned type.
    const struct {
        const char* text;
        int asInt;
        unsigned int asUnsigned;
        unsigned long asUnsignedLong;
        float asFloat;
    } cases[] = {
        {"  17xyz", 17, 17u, 17ul, 17.0f},
        {"abc", 0, 0u, 0ul, 0.0f},
        {"", 0, 0u, 0ul, 0.0f},
        {"-1", -1, 4294967295u, 18446744073709551615ul, -1.0f},
        {"+8.75", 8, 8u, 8ul, 8.75f},
        {"4294967297", 1, 1u, 4294967297ul, 4294967297.0f},
        {"1e3", 1, 1u, 1ul, 1000.0f},
    };
    for (const auto& c : cases) {
        const std::string text = std::string("<v>") + c.text + "</v>";
        const char* cursor = text.c_str();
        // 99 is not an expected result in any row, so a stored 0 for "abc" or empty text proves
        // that the reader wrote it.
        int i = 99;
        ASSERT_TRUE(ReadDataString(&cursor, "v", i)) << c.text;
        EXPECT_EQ(i, c.asInt) << c.text;
        // The previous read moved the cursor past the sole element, so it has to go back to the
        // start before the same text is read as another type.
        cursor = text.c_str();
        unsigned int u = 99;
        ASSERT_TRUE(ReadDataString(&cursor, "v", u)) << c.text;
        EXPECT_EQ(u, c.asUnsigned) << c.text;
        cursor = text.c_str();
        unsigned long ul = 99;
        ASSERT_TRUE(ReadDataString(&cursor, "v", ul)) << c.text;
        EXPECT_EQ(ul, c.asUnsignedLong) << c.text;
        cursor = text.c_str();
        float f = 99;
        ASSERT_TRUE(ReadDataString(&cursor, "v", f)) << c.text;
        EXPECT_EQ(f, c.asFloat) << c.text;
        EXPECT_EQ(*cursor, '\0') << c.text;
    }
}

// The match is exact: "TRUE" and " true" with a leading space are refused. A refused word leaves
// the variable as it was but still consumes the element, so the caller can carry on with the next
// one.
TEST(TaggedText, BoolAcceptsFourWordsAndAFailedReadStillMovesOn)
{
    const struct {
        const char* text;
        bool ok;
        bool value;
    } cases[] = {
        {"true", true, true},   {"1", true, true},    {"false", true, false},
        {"0", true, false},     {"yes", false, true}, {"TRUE", false, true},
        {" true", false, true}, {"", false, true},
    };
    for (const auto& c : cases) {
        // The second element follows so that a read after a refused word can be tested. If the
        // cursor had stayed put, that read would meet the bad word again.
        const std::string text = std::string("<b>") + c.text + "</b>\n<b>false</b>\n";
        const char* cursor = text.c_str();
        bool value = true;
        EXPECT_EQ(ReadDataString(&cursor, "b", value), c.ok) << c.text;
        EXPECT_EQ(value, c.value) << c.text;
        // The 7 is the length of <b> plus </b>, so the cursor must stand right behind the first
        // closing tag, on the newline. For "yes" that is offset 10.
        EXPECT_EQ(cursor, text.c_str() + std::strlen(c.text) + 7) << c.text;
        EXPECT_TRUE(ReadDataString(&cursor, "b", value)) << c.text;
        EXPECT_FALSE(value) << c.text;
    }
}

// Tag names must match in full, up to the closing bracket. With ix10 placed first, a prefix match
// for ix1 would stop there and give 10 instead of 1.
TEST(TaggedText, NameThatIsAPrefixOfAnotherDoesNotCollide)
{
    std::string text;
    WriteDataString("ix10", 10, text);
    WriteDataString("ix1", 1, text);
    const char* cursor = text.c_str();
    int value = 0;
    ASSERT_TRUE(ReadDataString(&cursor, "ix1", value));
    EXPECT_EQ(value, 1);
    // The ix10 element exists but lies behind the cursor, so this forward search fails.
    EXPECT_FALSE(ReadDataString(&cursor, "ix10", value));

    text.clear();
    WriteDataString("ix1", 1, text);
    cursor = text.c_str();
    const char* start = nullptr;
    EXPECT_FALSE(FindNextDataString(&cursor, "ix10", &start));
    EXPECT_FALSE(ReadToNode(&cursor, "ix10"));
    EXPECT_EQ(cursor, text.c_str());
}

// A search is not limited to the node the cursor is in. Asking for "wanted" inside "first" runs
// past </first> and finds it in "second", and everything skipped on the way, such as "other", can
// no longer be reached from that cursor.
TEST(TaggedText, MissingElementIsFoundInALaterNode)
{
    std::string text;
    WriteNodeStart(text, "first");
    WriteDataString("other", 5, text);
    WriteNodeStop(text, "first");
    WriteNodeStart(text, "second");
    WriteDataString("wanted", 7, text);
    WriteNodeStop(text, "second");
    WriteDataString("after", 9, text);

    const char* cursor = text.c_str();
    ASSERT_TRUE(ReadToNode(&cursor, "first"));
    int value = 0;
    ASSERT_TRUE(ReadDataString(&cursor, "wanted", value));
    EXPECT_EQ(value, 7);
    EXPECT_EQ(std::string(cursor), "\n</second>\n<after>9</after>\n");
    EXPECT_FALSE(ReadDataString(&cursor, "other", value));
    // A failed search changes neither the value nor the cursor, which is why "after" can still be
    // read next.
    EXPECT_EQ(value, 7);
    ASSERT_TRUE(ReadDataString(&cursor, "after", value));
    EXPECT_EQ(value, 9);
}

// Separates the calls that move the cursor from the one that looks ahead, then checks that failed
// searches and null arguments leave things untouched.
TEST(TaggedText, CursorOperations)
{
    const std::string text = "  <node>\n\t<v>1</v>\n  </node>\n<tail>";
    const char* base = text.c_str();

    const char* cursor = base;
    const char* start = nullptr;
    // FindNextDataString reports where the value begins through the extra pointer and leaves the
    // cursor alone, so the same element can still be read afterwards.
    ASSERT_TRUE(FindNextDataString(&cursor, "v", &start));
    EXPECT_EQ(cursor, base);
    EXPECT_EQ(start, base + text.find("1</v>"));

    ASSERT_TRUE(ReadToNode(&cursor, "node"));
    // ReadToNode stops directly behind the opening tag and ReadToEndNode directly behind the
    // closing one. Neither skips the whitespace that follows.
    EXPECT_EQ(cursor, base + text.find("\n\t<v>"));
    ASSERT_TRUE(ReadToEndNode(&cursor, "node"));
    EXPECT_EQ(cursor, base + text.find("\n<tail>"));
    EXPECT_FALSE(ReadToEndNode(&cursor, "node"));
    EXPECT_FALSE(ReadToNode(&cursor, "node"));
    EXPECT_EQ(cursor, base + text.find("\n<tail>"));

    std::string value = "kept";
    EXPECT_FALSE(ReadDataString(&cursor, "tail", value)) << "no closing tag";
    EXPECT_EQ(value, "kept");
    EXPECT_EQ(cursor, base + text.find("\n<tail>"));

    int number = 3;
    const char* null = nullptr;
    EXPECT_FALSE(ReadDataString(nullptr, "v", number));
    EXPECT_FALSE(ReadDataString(&null, "v", number));
    EXPECT_FALSE(FindNextDataString(&cursor, "tail", nullptr));
    EXPECT_FALSE(ReadToNode(nullptr, "node"));
    EXPECT_FALSE(ReadToEndNode(&null, "node"));
    // Back at the start, element v is ahead again, so the two failures below come from the null
    // buffers and not from a missing element.
    cursor = base;
    EXPECT_FALSE(ReadDataString(&cursor, "v", static_cast<char*>(nullptr), 8));
    EXPECT_FALSE(ReadDataString(&cursor, "v", static_cast<wchar_t*>(nullptr), 8));
    EXPECT_EQ(cursor, base);
    EXPECT_EQ(number, 3);
}

// The terminator needs room, so 259 characters fit into 260 bytes and 260 do not. A text that is
// too long is refused whole rather than cut: the buffer keeps its contents and the cursor stays
// before the element, unlike a refused bool, which is skipped.
TEST(TaggedText, ByteBufferTakesOnlyTextsShorterThanItsSize)
{
    const struct {
        size_t length;
        bool ok;
    } cases[] = {{0, true}, {259, true}, {260, false}, {300, false}};
    for (const auto& c : cases) {
        std::string text;
        WriteDataString("path", std::string(c.length, 'p').c_str(), text);
        const char* cursor = text.c_str();
        char buffer[260];
        // Filling with x makes both outcomes visible: on success the rest of the buffer must have
        // turned to zeros, on failure each x must still be there.
        std::memset(buffer, 'x', sizeof(buffer));
        ASSERT_EQ(ReadDataString(&cursor, "path", buffer, sizeof(buffer)), c.ok) << c.length;
        if (c.ok) {
            EXPECT_EQ(std::string(buffer), std::string(c.length, 'p'));
            for (size_t i = c.length; i < sizeof(buffer); ++i)
                ASSERT_EQ(buffer[i], '\0') << c.length;
            EXPECT_EQ(*cursor, '\n');
        } else {
            EXPECT_EQ(cursor, text.c_str());
            for (char b : buffer)
                ASSERT_EQ(b, 'x') << c.length;
        }
    }
}

// Unlike the byte buffer, the wide one cuts long text: with 8 places, "abcdefgh" gives seven
// letters and a terminator, and the read succeeds. The limit counts wide characters, not bytes, so
// eight three-byte characters also yield seven.
TEST(TaggedText, WideBufferIsAlwaysZeroTerminated)
{
    // Bytes that do not form valid UTF-8 are widened one by one as signed chars: 0xE9 is 233, or
    // 233 - 256 = -23, and a lone 0xC3 becomes -61. These expectations depend on plain char being
    // signed.
    const struct {
        const char* text;
        size_t count;
        std::wstring expected;
    } cases[] = {
        {"abc", 8, L"abc"},
        {"abcdefg", 8, L"abcdefg"},
        {"abcdefgh", 8, L"abcdefg"},
        {"abcdefghijkl", 8, L"abcdefg"},
        {"", 1, L""},
        {"a\xE9", 8, std::wstring(L"a") + static_cast<wchar_t>(-23)},
        {"\xC3\x89t\xC3\xA9 \xE5\x85\x89", 8, L"\u00C9t\u00E9 \u5149"},
        {"\xE5\x85\x89\xE5\x85\x89\xE5\x85\x89\xE5\x85\x89\xE5\x85\x89\xE5\x85\x89"
         "\xE5\x85\x89\xE5\x85\x89",
         8, std::wstring(7, L'\u5149')},
        {"\xC3", 8, std::wstring(1, static_cast<wchar_t>(-61))},
    };
    for (const auto& c : cases) {
        const std::string text = std::string("<n>") + c.text + "</n>";
        const char* cursor = text.c_str();
        wchar_t buffer[8];
        std::fill(std::begin(buffer), std::end(buffer), L'#');
        ASSERT_TRUE(ReadDataString(&cursor, "n", buffer, c.count)) << c.text;
        EXPECT_EQ(std::wstring(buffer), c.expected) << c.text;
        for (size_t i = c.expected.size(); i < c.count; ++i)
            EXPECT_EQ(buffer[i], L'\0') << c.text;
        // Even when the text was cut, the cursor moves past the whole element, so the dropped
        // characters are not met by the next read.
        EXPECT_EQ(*cursor, '\0') << c.text;
    }

    const std::string text = "<n>abc</n>";
    const char* cursor = text.c_str();
    wchar_t buffer[1] = {L'#'};
    // With a count of 0 there is no room even for the terminator, so the read fails and touches
    // neither buffer nor cursor.
    EXPECT_FALSE(ReadDataString(&cursor, "n", buffer, 0));
    EXPECT_EQ(buffer[0], L'#');
    EXPECT_EQ(cursor, text.c_str());
}

// The writer returns false when the value contains its own closing tag, yet it still appends the
// complete element. The reader ends at the first </name>, so "x</name>y" comes back as "x". Other
// tags, an opening <name> or a partial </nam> do no harm.
TEST(TaggedText, TextWriterReportsAValueHoldingItsOwnClosingTag)
{
    const struct {
        const char* value;
        bool readsBack;
    } cases[] = {
        {"plain", true},
        {"</other>", true},
        {"<name>", true},
        {"a</nam>b", true},
        {"line\nfeed", true},
        {"x</name>y", false},
        {"</name>", false},
    };
    for (const auto& c : cases) {
        std::string text;
        EXPECT_EQ(WriteDataString("name", c.value, text), c.readsBack) << c.value;
        EXPECT_EQ(text, std::string("<name>") + c.value + "</name>\n") << c.value;
        const char* cursor = text.c_str();
        std::string read;
        ASSERT_TRUE(ReadDataString(&cursor, "name", read));
        EXPECT_EQ(read == c.value, c.readsBack) << c.value;

        // Copying char by char into wide characters works here because the sample values are plain
        // ASCII. The wide writer must then give the same bytes and the same result.
        std::wstring wide(c.value, c.value + std::strlen(c.value));
        std::string wideText;
        EXPECT_EQ(WriteDataString("name", wide.c_str(), wideText), c.readsBack) << c.value;
        EXPECT_EQ(wideText, text);
    }
}

// Composite readers look for the component tags in order, so neither the name argument nor the
// wrapper has to be present in the text. If a component is missing the read fails, but what the
// target then holds depends on its type.
TEST(TaggedText, CompositeReadersIgnoreWrapperTagsAndStopAtAMissingComponent)
{
    const std::string bare = "<ix0>1</ix0><ix1>2</ix1><ix2>3</ix2>";
    const char* cursor = bare.c_str();
    Imath::V3f v3(0, 0, 0);
    ASSERT_TRUE(ReadDataString(&cursor, "whatever", v3));
    EXPECT_EQ(v3, Imath::V3f(1, 2, 3));

    const std::string partial = "<ix0>5</ix0><ix1>6</ix1>\n<next>";
    cursor = partial.c_str();
    Imath::Color4f c4(9, 9, 9, 9);
    EXPECT_FALSE(ReadDataString(&cursor, "c", c4));
    // Components are stored as they are read: ix0 and ix1 replaced the first two nines before ix2
    // was missed. The cursor stays behind the last component found.
    EXPECT_EQ(c4, Imath::Color4f(5, 6, 9, 9));
    EXPECT_EQ(std::string(cursor), "\n<next>");

    const std::string noAlpha = "<red>1</red><green>2</green><blue>3</blue>";
    cursor = noAlpha.c_str();
    CCacheColour cc{7, 7, 7, 7};
    EXPECT_FALSE(ReadDataString(&cursor, "c", cc));
    // The cache colour behaves differently from the vectors: red was present in the text, yet r
    // keeps its 7 because alpha is missing.
    EXPECT_EQ(cc.r, 7.0f);
    EXPECT_EQ(cc.a, 7.0f);

    std::string matrixText;
    WriteDataString("m", Imath::M44f(), matrixText);
    // Cuts the text from the last element to the end, wrapper tag included. Elements 0 to 14 are
    // still read, so m[3][2], index 14, becomes the identity's 0 while m[3][3], index 15, keeps
    // the initial 2.
    matrixText.erase(matrixText.find("<ix15>"));
    cursor = matrixText.c_str();
    Imath::M44f m(2.0f);
    EXPECT_FALSE(ReadDataString(&cursor, "m", m));
    EXPECT_EQ(m[3][2], 0.0f);
    EXPECT_EQ(m[3][3], 2.0f);
}

// Reading adds to the list without clearing it, so a caller who wants just the stored pairs must
// pass an empty one. Pairs read before a broken one stay in the list although the read returns
// false.
TEST(TaggedText, PairListAppendsAndStopsAtTheFirstBrokenPair)
{
    std::string text;
    WriteDataString("rotationlist", AxisList{}, text);
    const char* cursor = text.c_str();
    AxisList list{{eAxisY, 1.0f}};
    ASSERT_TRUE(ReadDataString(&cursor, "rotationlist", list));
    EXPECT_EQ(list, (AxisList{{eAxisY, 1.0f}}));

    // The count promises three pairs, but the second lacks its b element, so one complete pair is
    // kept.
    const std::string broken = "<rotationlist>\n<count>3</count>\n"
                               "<pair>\n<a>2</a>\n<b>0.5</b>\n</pair>\n"
                               "<pair>\n<a>1</a>\n</pair>\n</list>\n";
    cursor = broken.c_str();
    list.clear();
    EXPECT_FALSE(ReadDataString(&cursor, "rotationlist", list));
    EXPECT_EQ(list, (AxisList{{eAxisZ, 0.5f}}));

    // Without a count, or without the named opening tag in the next case, the cursor stays at its
    // start and nothing is appended. The size of 1 checked at the end is the pair left from the
    // broken list above.
    const std::string noCount = "<rotationlist>\n</list>\n";
    cursor = noCount.c_str();
    EXPECT_FALSE(ReadDataString(&cursor, "rotationlist", list));
    EXPECT_EQ(cursor, noCount.c_str());

    const std::string noNode = "<count>1</count><a>0</a><b>1</b>";
    cursor = noNode.c_str();
    EXPECT_FALSE(ReadDataString(&cursor, "rotationlist", list));
    EXPECT_EQ(cursor, noNode.c_str());
    EXPECT_EQ(list.size(), 1u);
}

// Hex digits are accepted in either case, and the read returns true even for damaged text. A group
// that cannot be parsed becomes 0 without spoiling the ones after it: with "zzzz" in third place
// the last eight bytes still arrive. Groups cut off at the end become 0 as well.
TEST(TaggedText, ClsidReadsEitherCaseAndZeroesBrokenGroups)
{
    const struct {
        const char* text;
        CClsid expected;
    } cases[] = {
        {"{0a1b2c3d-0001-beef-0304-0506070809fa}", SampleClsid()},
        {"{0A1B2C3D-0001-BEEF-0304-0506070809Fa}", SampleClsid()},
        {"{0A1B2C3D-0001-zzzz-0304-05060708090A}",
         CClsid{0x0a1b2c3d, 0x0001, 0, {0x03, 0x04, 0x05, 0x06, 0x07, 0x08, 0x09, 0x0a}}},
        {"{0A1B2C3D-0001", CClsid{0x0a1b2c3d, 0x0001, 0, {0, 0, 0, 0, 0, 0, 0, 0}}},
        {"", CClsid{0, 0, 0, {0, 0, 0, 0, 0, 0, 0, 0}}},
    };
    for (const auto& c : cases) {
        const std::string text = std::string("<clsid>") + c.text + "</clsid>";
        const char* cursor = text.c_str();
        // Starting with ones everywhere shows that missing groups are actively set to zero and not
        // just left alone.
        CClsid value{1, 1, 1, {1, 1, 1, 1, 1, 1, 1, 1}};
        ASSERT_TRUE(ReadDataString(&cursor, "clsid", value)) << c.text;
        EXPECT_EQ(value.ToString(), c.expected.ToString()) << c.text;
    }
}

// This form differs from the element text, which uses upper case and braces. The first two of the
// eight trailing bytes form the fourth group, 0304, and the other six the last one, where 10 is
// written as 0a.
TEST(TaggedText, ClsidToStringIsLowerCaseWithoutBraces)
{
    const CClsid id{0x0A1B2C3D, 1, 2, {3, 4, 5, 6, 7, 8, 9, 10}};
    EXPECT_EQ(id.ToString(), "0a1b2c3d-0001-0002-0304-05060708090a");
}
