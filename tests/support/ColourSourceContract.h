#pragma once

#include "interfaces/ICurrentNodeColourChange.h"
#include "scene/shading/CGradient.h"

#include <gtest/gtest.h>

#include <vector>

// The contract every colour source keeps, run by each implementer as a typed test:
//
//   struct CMySourceHarness {
//       static constexpr bool kAcceptsSolidColour = true;  // applies solid colour changes
//       static constexpr bool kAcceptsGradient = false;    // applies (final) gradient changes
//       ICurrentNodeColourChange& Source();                // the source, ready to be read
//   };
//   INSTANTIATE_TYPED_TEST_SUITE_P(MySource, ColourSourceContract, CMySourceHarness);
//
// The harness is default-constructed for each test and lives as long as the test.
namespace ColourSourceContractDetail
{
// The colour a tool shows for the source: the last peg's colour in gradient mode.
inline unsigned long ShownColour(ICurrentNodeColourChange& source)
{
    return (source.GetCurrentNodeColourMode() != 0 ? source.GetLastUsedGradientPegColour()
                                                   : source.GetCurrentNodeSolidColour()) &
           0xFFFFFFul;
}

// The gradient's colours at eleven positions, to compare two gradients by what they show.
inline std::vector<unsigned long> Samples(const CGradient& gradient)
{
    std::vector<unsigned long> samples;
    for (int i = 0; i <= 10; ++i)
        samples.push_back(gradient.ColourFromPosition(static_cast<float>(i) / 10.0f) & 0xFFFFFFul);
    return samples;
}

inline CGradient RedToBlue()
{
    return CGradient(0xFFFF0000ul, 0xFF0000FFul);
}
} // namespace ColourSourceContractDetail

template <class THarness> class ColourSourceContract : public ::testing::Test
{
protected:
    THarness m_Harness;
};

TYPED_TEST_SUITE_P(ColourSourceContract);

TYPED_TEST_P(ColourSourceContract, ReadsAnswerTheSameEachTime)
{
    ICurrentNodeColourChange& source = this->m_Harness.Source();
    const int mode = source.GetCurrentNodeColourMode();
    EXPECT_TRUE(mode == 0 || mode == 1) << mode;
    EXPECT_EQ(source.GetCurrentNodeColourMode(), mode);
    EXPECT_EQ(source.GetCurrentNodeSolidColour(), source.GetCurrentNodeSolidColour());
    EXPECT_EQ(source.GetLastUsedGradientPegColour(), source.GetLastUsedGradientPegColour());
    EXPECT_EQ(&source.GetCurrentNodeGradient(), &source.GetCurrentNodeGradient());
    EXPECT_EQ(&source.AccessCurrentNodeGradient(), &source.AccessCurrentNodeGradient());
}

TYPED_TEST_P(ColourSourceContract, LiveAndFinalSolidColoursAreShownOrIgnored)
{
    using namespace ColourSourceContractDetail;
    ICurrentNodeColourChange& source = this->m_Harness.Source();
    const unsigned long before = ShownColour(source);
    for (const bool final : {false, true}) {
        const unsigned long colour = final ? 0xFF654321ul : 0xFF123456ul;
        source.CurrentNodeSolidColourChange(colour, final);
        if (TypeParam::kAcceptsSolidColour)
            EXPECT_EQ(ShownColour(source), colour & 0xFFFFFFul) << "final " << final;
        else
            EXPECT_EQ(ShownColour(source), before) << "final " << final;
    }
}

TYPED_TEST_P(ColourSourceContract, ColourWithoutAlphaIsShownLikeAnOpaqueOne)
{
    using namespace ColourSourceContractDetail;
    ICurrentNodeColourChange& source = this->m_Harness.Source();
    const unsigned long before = ShownColour(source);
    source.CurrentNodeSolidColourChange(0x00ABCDEFul, true);
    EXPECT_EQ(ShownColour(source), TypeParam::kAcceptsSolidColour ? 0xABCDEFul : before);
}

TYPED_TEST_P(ColourSourceContract, FinalGradientIsTakenOrIgnored)
{
    using namespace ColourSourceContractDetail;
    ICurrentNodeColourChange& source = this->m_Harness.Source();
    const int mode = source.GetCurrentNodeColourMode();
    const unsigned long shown = ShownColour(source);
    const std::vector<unsigned long> before = Samples(source.GetCurrentNodeGradient());
    const CGradient change = RedToBlue();
    source.CurrentNodeGradientColourChange(change, true);
    if (TypeParam::kAcceptsGradient) {
        EXPECT_EQ(Samples(source.GetCurrentNodeGradient()), Samples(change));
    } else {
        EXPECT_EQ(Samples(source.GetCurrentNodeGradient()), before);
        EXPECT_EQ(source.GetCurrentNodeColourMode(), mode);
        EXPECT_EQ(ShownColour(source), shown);
    }
}

REGISTER_TYPED_TEST_SUITE_P(ColourSourceContract, ReadsAnswerTheSameEachTime,
                            LiveAndFinalSolidColoursAreShownOrIgnored,
                            ColourWithoutAlphaIsShownLikeAnOpaqueOne,
                            FinalGradientIsTakenOrIgnored);
