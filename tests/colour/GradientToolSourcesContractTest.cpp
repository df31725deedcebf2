// The ramp editor and the grey peg bar through the contract every colour source keeps: both take
// solid colours for their selected peg and ignore gradients handed to them.
#include "ColourSourceContract.h"
#include "GradientToolFakes.h"

#include "colour/CColourGradientCtrl.h"
#include "colour/CGrayscaleGradientCtrl.h"

#include <memory>

namespace
{
// Members are destroyed in reverse order of declaration, so m_pCtrl, declared last, goes before
// the gradient, pickers and sync handler it was built with. Keep it last.
struct CRampEditorHarness
{
    static constexpr bool kAcceptsSolidColour = true;
    static constexpr bool kAcceptsGradient = false;

    CRampEditorHarness()
    {
        // The contract hands colours to the selected peg, so one at the middle is added and index
        // 0 selected before the control is built.
        m_Gradient.AddPeg(0x00336699ul, 0.5f);
        m_Gradient.SetCurrentlySelectedPeg(0);
        m_pCtrl = std::make_unique<CColourGradientCtrl>(nullptr, QPoint(0, 0), m_Gradient, &m_Pickers,
                                                        nullptr, m_Sync, false,
                                                        CColourGradientCtrl::SS_COLOUR);
        // ASSERT_TRUE returns from the function and cannot stand in a constructor, so a failed
        // Startup is recorded and the test goes on.
        EXPECT_TRUE(m_pCtrl->Startup("Color Ramp"));
    }
    ICurrentNodeColourChange& Source() { return *m_pCtrl; }

    CGradient m_Gradient;
    RecordingPickers m_Pickers;
    RecordingSyncHandler m_Sync;
    std::unique_ptr<CColourGradientCtrl> m_pCtrl;
};

struct CGreyPegBarHarness
{
    static constexpr bool kAcceptsSolidColour = true;
    static constexpr bool kAcceptsGradient = false;

    CGreyPegBarHarness()
    {
        m_Gradient.AddPeg(Grey(80), 0.5f);
        m_Gradient.SetCurrentlySelectedPeg(0);
        m_pCtrl = std::make_unique<CGrayscaleGradientCtrl>(nullptr, QRect(0, 0, 450, 30), m_Gradient);
        EXPECT_TRUE(m_pCtrl->Startup());
    }
    ICurrentNodeColourChange& Source() { return *m_pCtrl; }

    CGradient m_Gradient;
    std::unique_ptr<CGrayscaleGradientCtrl> m_pCtrl;
};
} // namespace

// The whole contract runs once for each harness, and the first argument prefixes the test names,
// which keeps the two runs apart.
INSTANTIATE_TYPED_TEST_SUITE_P(RampEditor, ColourSourceContract, CRampEditorHarness);
INSTANTIATE_TYPED_TEST_SUITE_P(GreyPegBar, ColourSourceContract, CGreyPegBarHarness);
