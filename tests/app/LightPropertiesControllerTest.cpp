// The light properties panel through the real controller: each edit is one undo step that undo
// takes back and redo puts back.
#include "ProjectFixture.h"

#include "kit/CEditBox.h"
#include "kit/CSlider.h"
#include "kit/CSliderSet.h"
#include "kit/CZarimComboBox.h"
#include "panels/CSLMasterVisibilitySliders.h"
#include "panels/CSuperLightNodeGuiHandler.h"
#include "panels/CSuperLightProperties.h"
#include "scene/lightnode/CLNSuperLight.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QMenu>
#include <QMouseEvent>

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

// Counts the slice renders the render managers are asked for, by the text they log for each.
int g_nSliceRenders = 0;

void CountSliceRenders(QtMsgType, const QMessageLogContext&, const QString& text)
{
    if (text.startsWith("Adding render job to queue.") && text.endsWith("- Canvas Slice Update"))
        ++g_nSliceRenders;
}

void SendMouse(QWidget& widget, QEvent::Type type, const QPointF& position)
{
    QMouseEvent event(type, position, widget.mapToGlobal(position.toPoint()), Qt::LeftButton,
                      type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton,
                      Qt::NoModifier);
    QApplication::sendEvent(&widget, &event);
}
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

TEST_F(LightPropertiesControllerTest, ABrightnessDragAsksTheCanvasForOneRenderAtItsRelease)
{
    CMainUI& controller = Controller();
    controller.slotMenuCreateNewRoundLight();
    auto* handler = dynamic_cast<CSuperLightNodeGuiHandler*>(controller.GetNodeGuiHandler());
    ASSERT_NE(handler, nullptr);
    CSliderSet* set = handler->GetPanel()->GetMasterVisibilitySliders()->GetSliderSet();
    ASSERT_NE(set, nullptr);
    auto* node = dynamic_cast<CLNSuperLight*>(controller.GetCurrentNode());
    ASSERT_NE(node, nullptr);
    const float before = node->m_RenderableNodeData.m_fValueMultiplier;

    const QPointF press(set->m_nTrackLeft + set->m_pSliders[0].m_nScreenX + 1, 12);
    SendMouse(*set, QEvent::MouseButtonPress, press);
    SendMouse(*set, QEvent::MouseMove, press - QPointF(10, 0));
    g_nSliceRenders = 0;
    const QtMessageHandler previous = qInstallMessageHandler(CountSliceRenders);
    SendMouse(*set, QEvent::MouseButtonRelease, press - QPointF(20, 0));
    qInstallMessageHandler(previous);

    EXPECT_LT(node->m_RenderableNodeData.m_fValueMultiplier, before);
    EXPECT_EQ(g_nSliceRenders, 1);
    // The release closed the drag's step: one undo takes the whole drag back.
    controller.slotMenuEditUndo();
    node = dynamic_cast<CLNSuperLight*>(controller.GetCurrentNode());
    ASSERT_NE(node, nullptr);
    EXPECT_FLOAT_EQ(node->m_RenderableNodeData.m_fValueMultiplier, before);
}
