// The light properties panel through the real controller: each edit is one undo step that undo
// takes back and redo puts back.
#include "ProjectFixture.h"

#include "kit/CEditBox.h"
#include "kit/CZarimComboBox.h"
#include "panels/CSuperLightNodeGuiHandler.h"
#include "panels/CSuperLightProperties.h"
#include "scene/lightnode/CLNSuperLight.h"

#include <QAction>
#include <QCheckBox>
#include <QMenu>

#include <functional>

namespace
{
void Choose(CZarimComboBox* combo, const char* text)
{
    for (QAction* action : combo->m_pMenu->actions()) {
        if (action->text() == text) {
            action->trigger();
            return;
        }
    }
    ADD_FAILURE() << "no item " << text;
}

struct SCase
{
    const char* name;
    std::function<void(CSuperLightProperties&)> edit;
    std::function<bool(const CLNSuperLight&)> edited;
};

const SCase kCases[] = {
    {"cookie", [](CSuperLightProperties& p) { Choose(p.GetCookieCombo(), "Hexagon"); },
     [](const CLNSuperLight& n) { return n.m_eMasterCookie == eCT_Hexagon; }},
    {"blend", [](CSuperLightProperties& p) { Choose(p.GetBlendCombo(), "Multiply"); },
     [](const CLNSuperLight& n) { return n.m_eMasterBlend == eBMT_Multiply; }},
    {"hue override", [](CSuperLightProperties& p) { p.GetActiveBox(0)->click(); },
     [](const CLNSuperLight& n) { return n.m_abOverride[0]; }},
    {"content", [](CSuperLightProperties& p) { Choose(p.GetContentCombo(), "Sky"); },
     [](const CLNSuperLight& n) { return n.m_eMasterShader == eST_Sky; }},
    {"area light", [](CSuperLightProperties& p) { p.GetAreaLightBox()->click(); },
     [](const CLNSuperLight& n) {
         return n.m_RenderableNodeData.m_bRenderToCard && n.m_eMasterBlend == eBMT_Over;
     }},
    {"name",
     [](CSuperLightProperties& p) {
         CEditBox* edit = p.GetNameEdit();
         edit->setText("Key");
         edit->slotTextEdited("Key");
         edit->slotReturnPressed();
     },
     [](const CLNSuperLight& n) { return std::wstring(n.GetName()) == L"Key"; }},
};

class LightPropertiesControllerTest : public ProjectTest
{
};
} // namespace

TEST_F(LightPropertiesControllerTest, UndoTakesBackEachPanelEditAndRedoPutsItBack)
{
    CMainUI& controller = Controller();
    controller.slotMenuCreateNewRoundLight();
    auto* handler = dynamic_cast<CSuperLightNodeGuiHandler*>(controller.GetNodeGuiHandler());
    ASSERT_NE(handler, nullptr);
    CSuperLightProperties& panel = *handler->GetPanel();
    for (const SCase& c : kCases) {
        SCOPED_TRACE(c.name);
        auto* node = dynamic_cast<CLNSuperLight*>(controller.GetCurrentNode());
        ASSERT_NE(node, nullptr);
        ASSERT_FALSE(c.edited(*node));
        c.edit(panel);
        EXPECT_TRUE(c.edited(*node));
        controller.slotMenuEditUndo();
        node = dynamic_cast<CLNSuperLight*>(controller.GetCurrentNode());
        ASSERT_NE(node, nullptr);
        EXPECT_FALSE(c.edited(*node));
        controller.slotMenuEditRedo();
        node = dynamic_cast<CLNSuperLight*>(controller.GetCurrentNode());
        ASSERT_NE(node, nullptr);
        EXPECT_TRUE(c.edited(*node));
        // The panel shows the node as redo left it.
        EXPECT_FALSE(panel.isHidden());
    }
}
