/*
 * Checks how FindStructureEnd locates the end of a tagged text structure. A table of texts with
 * expected end offsets runs through one parameterised test, and a second test covers a null text
 * and very deep nesting. The expected end lies just past the closing tag, so a line break after
 * that tag is not counted.
 */
#include "scene/shading/RecordReading.h"

#include <gtest/gtest.h>

#include <string>

namespace {

struct CStructureCase
{
    const char* m_szName;
    const char* m_szText;
    // Null when the text begins with the structure's own opening tag. Otherwise it names a
    // structure that is already open, whose bare closing tag ends the search.
    const char* m_szEnclosing;
    int m_nEnd; // -1: not a structure
};

void PrintTo(const CStructureCase& test, std::ostream* out)
{
    *out << test.m_szName;
}

class StructureEndTest : public ::testing::TestWithParam<CStructureCase>
{
};

TEST_P(StructureEndTest, EndOfTheStructure)
{
    const CStructureCase& test = GetParam();
    const char* end = FindStructureEnd(test.m_szText, {"name"}, test.m_szEnclosing);
    // A null result becomes -1, so no offset is taken from a null pointer.
    EXPECT_EQ(end ? static_cast<int>(end - test.m_szText) : -1, test.m_nEnd);
}

INSTANTIATE_TEST_SUITE_P(
    Texts, StructureEndTest,
    ::testing::Values(
        CStructureCase{"Element", "<a>1</a>\n<b>", nullptr, 8},
        CStructureCase{"Group", "<g>\n<a>1</a>\n<b>2</b>\n</g>\n<a>", nullptr, 26},
        CStructureCase{"NestedAndBlocks", "<g>\n<V2f><ix0>1</ix0>\n</V2f>\n</g>x", nullptr, 33},
        CStructureCase{"ListClosesWithList", "<g>\n<r>\n<count>0</count>\n</list>\n</g>", nullptr,
                       37},
        CStructureCase{"TextHoldsOtherTags", "<g>\n<name></g><a></name>\n</g>\n</g>", nullptr, 29},
        CStructureCase{"TextStartsWithATag", "<g>\n<name><a>1</a></name>\n</g>", nullptr, 30},
        CStructureCase{"EmptyGroup", "<g>\n</g>", nullptr, 8},
        CStructureCase{"Inside", "\n<a>1</a>\n</g>\n<g>", "g", 14},
        CStructureCase{"InsideEmpty", "</g>", "g", 4},
        CStructureCase{"WrongClosingTag", "<g>\n<a>1</a>\n</h>", nullptr, -1},
        CStructureCase{"Unclosed", "<g>\n<a>1</a>\n", nullptr, -1},
        CStructureCase{"UnclosedElement", "<a>1", nullptr, -1},
        CStructureCase{"NoTag", "text", nullptr, -1},
        CStructureCase{"Empty", "", nullptr, -1}),
    [](const auto& info) { return std::string(info.param.m_szName); });

TEST(StructureEnd, NullAndDeepNesting)
{
    EXPECT_EQ(FindStructureEnd(nullptr, {}), nullptr);
    // A search that recursed once per level would need 100000 stack frames here.
    std::string deep;
    for (int i = 0; i < 100000; ++i)
        deep += "<g>\n";
    deep += "<a>1</a>\n";
    for (int i = 0; i < 100000; ++i)
        deep += "</g>\n";
    const char* end = FindStructureEnd(deep.c_str(), {});
    ASSERT_NE(end, nullptr);
    // Only the last line break lies beyond the end, hence the size less one.
    EXPECT_EQ(static_cast<size_t>(end - deep.c_str()), deep.size() - 1);
}

} // namespace
