#include "ColourSourceContract.h"
#include "CoreFakes.h"
#include "FakeController.h"

#include "panels/CSuperLightNodeGuiHandler.h"

#include <QObject>

namespace
{
// The handler as the colour picker's source for a widget of the panel that opened it. The panel
// has no colour of its own yet, so the handler answers as a read-only source.
struct CNodeGuiHandlerHarness
{
    static constexpr bool kAcceptsSolidColour = false;
    static constexpr bool kAcceptsGradient = false;

    CNodeGuiHandlerHarness()
        : m_Handler(m_Fake, m_Fake, m_Fake, m_Fake, m_Fake, m_Fake, m_Fake, m_Fake, m_Fake,
                    m_Fake, m_Fake, m_Fake, m_Fake, m_Core.m_Core, m_Fake, m_Fake)
    {
        m_Handler.Startup();
        m_Core.m_Core.SetCurrentLightNode(m_Core.m_Core.CreateNode(eLNT_SuperLight, m_Timer));
        m_Fake.m_bColourPickerShown = true;
        m_Handler.SetColourInstigator(&m_Opener);
        m_Handler.SetGradientInstigator(&m_Opener);
    }

    ICurrentNodeColourChange& Source() { return m_Handler; }

    CTestCore m_Core;
    CFakeRefreshTimer m_Timer;
    CFakeController m_Fake;
    QObject m_Opener;
    CSuperLightNodeGuiHandler m_Handler;
};
} // namespace

INSTANTIATE_TYPED_TEST_SUITE_P(NodeGuiHandler, ColourSourceContract, CNodeGuiHandlerHarness);
