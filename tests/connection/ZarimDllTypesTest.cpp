/*
 * Pins the texts that the library gives for message ids and return codes. The parameterised tests
 * compare single values with their exact text, including gaps between known values, which must
 * give a text with the number in eight hex digits. The plain tests then cover what a single lookup
 * cannot show: that a whole list of ids is named, and that a returned pointer outlasts later
 * calls.
 */
#include "core/ZarimDllTypes.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace {

struct NameCase
{
    uint32_t value;
    const char* name;
};

// Test names must be unique and may hold only letters, digits and underscores, so the value is
// used, not the text. For 0x104 this gives x00000104, nine characters that fit the buffer with
// their terminator.
std::string CaseName(const ::testing::TestParamInfo<NameCase>& info)
{
    char name[16];
    std::snprintf(name, sizeof name, "x%08x", info.param.value);
    return name;
}

class DllMessageNameTest : public ::testing::TestWithParam<NameCase>
{
};

TEST_P(DllMessageNameTest, NamesRequestsAndOnlyThem)
{
    EXPECT_STREQ(GetDllMessage(GetParam().value), GetParam().name);
}

// The unknown ids include near misses: 0x1000502 must not be taken for 0x502 because its low bits
// match.
INSTANTIATE_TEST_SUITE_P(
    Ids, DllMessageNameTest,
    ::testing::Values(NameCase{0x100, "ZARIM_MSG_INIT"}, NameCase{0x104, "ZARIM_MSG_HIDE"},
                      NameCase{0x107, "ZARIM_MSG_SAVE_PROJECT"},
                      NameCase{0x10B, "ZARIM_MSG_FORCE_RENDER"},
                      NameCase{0x308, "ZARIM_MSG_TOGGLE_LIGHTPAINT"},
                      NameCase{0x400, "ZARIM_MSG_FREE_ZARIM_ALLOCATED_MEMORY"},
                      NameCase{0x402, "ZARIM_MSG_SHOW_RENDER_DIALOG"},
                      NameCase{0x507, "ZARIM_MSG_LIGHTPAINT"},
                      NameCase{0x105, "<UNKNOWN MSG 0x00000105>"},
                      NameCase{0x300, "<UNKNOWN MSG 0x00000300>"},
                      NameCase{0x1000502, "<UNKNOWN MSG 0x01000502>"},
                      NameCase{0x10000510, "<UNKNOWN MSG 0x10000510>"},
                      NameCase{0xFFFF, "<UNKNOWN MSG 0x0000ffff>"}),
    CaseName);

class DllReturnNameTest : public ::testing::TestWithParam<NameCase>
{
};

TEST_P(DllReturnNameTest, NamesCodes)
{
    EXPECT_STREQ(GetDllReturnCodeString(static_cast<eDllReturn>(GetParam().value)),
                 GetParam().name);
}

INSTANTIATE_TEST_SUITE_P(
    Codes, DllReturnNameTest,
    ::testing::Values(NameCase{0, "ZARIM_OK"}, NameCase{0x10000001, "ZARIM_NOT_INTIALISED"},
                      NameCase{0x1000000F, "ZARIM_COMMS_TIMEOUT"},
                      NameCase{0x10000016, "ZARIM_CANNOT_START_PROCESS"},
                      NameCase{0x10000023, "ZARIM_CANNOT_FIND_PROCESS"},
                      NameCase{0x100000FF, "ZARIM_UNKNOWN_ERROR"},
                      NameCase{0x10000017, "<UNKNOWN RETURN CODE 0x10000017>"},
                      NameCase{0x10000018, "ZARIM_UNKNOWN_HOST_RENDERER"},
                      NameCase{0x1000000C, "<UNKNOWN RETURN CODE 0x1000000c>"}),
    CaseName);

TEST(DllNamesTest, EveryNamedRequestIdHasItsName)
{
    const uint32_t named[] = {0x100, 0x101, 0x102, 0x103, 0x104, 0x106, 0x107, 0x108,
                              0x109, 0x10A, 0x10B, 0x301, 0x302, 0x303, 0x304, 0x305,
                              0x306, 0x307, 0x308, 0x400, 0x401, 0x402, 0x501, 0x502,
                              0x503, 0x504, 0x505, 0x506, 0x507};
    // rfind with position 0 matches only at the start, so the <UNKNOWN MSG ...> text fails here.
    // The id is printed on failure.
    for (uint32_t id : named)
        EXPECT_EQ(std::string(GetDllMessage(id)).rfind("ZARIM_MSG_", 0), 0u) << id;
}

// The first text is read after two more unknown lookups, one of them for a return code, so a
// single buffer reused by each call would fail.
TEST(DllNamesTest, UnknownTextsStayValidAfterLaterCalls)
{
    const char* first = GetDllMessage(0x999);
    GetDllReturnCodeString(static_cast<eDllReturn>(0x10000017));
    GetDllMessage(0x998);
    EXPECT_STREQ(first, "<UNKNOWN MSG 0x00000999>");
}

} // namespace
