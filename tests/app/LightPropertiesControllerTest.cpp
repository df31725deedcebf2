// The light properties panel through the real controller: each edit is one undo step that undo
// takes back and redo puts back.
#include "ProjectFixture.h"

#include "colour/CColourGradientCtrl.h"
#include "colour/CColourPickerDlg.h"
#include "colour/CGradientColourBar.h"
#include "colour/CGrayScaleControl.h"
#include "colour/CLuminosityPickerDlg.h"
#include "interfaces/ICurrentNodeColourChange.h"
#include "kit/CEditBox.h"
#include "kit/CFloatingPointEditBox.h"
#include "kit/CSlider.h"
#include "kit/CSliderSet.h"
#include "kit/CZarimComboBox.h"
#include "panels/CLightNodePreview.h"
#include "panels/CNodeGuiHandlerBase.h"
#include "panels/CSLGradientProps.h"
#include "panels/CSLMasterVisibilitySliders.h"
#include "panels/CSLSolidProps.h"
#include "panels/CStaticColourSwatch.h"
#include "panels/CSuperLightNodeGuiHandler.h"
#include "panels/CSuperLightProperties.h"
#include "render/CRenderManager.h"
#include "scene/lightnode/CLNSuperLight.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QImage>
#include <QMenu>
#include <QMouseEvent>

#include <algorithm>
#include <functional>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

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
protected:
    // A new super light's panel in the shown studio, its content switched when one is given.
    CSuperLightProperties& NewLight(const char* content = nullptr)
    {
        CMainUI& controller = Controller();
        controller.ShowWindow(true);
        controller.slotMenuCreateNewSuperLight();
        auto* handler = dynamic_cast<CSuperLightNodeGuiHandler*>(controller.GetNodeGuiHandler());
        EXPECT_NE(handler, nullptr);
        CSuperLightProperties& panel = *handler->GetPanel();
        if (content != nullptr)
            Choose(panel.GetContentCombo(), content);
        return panel;
    }

    // A Gradient master with the given channel overridden by the given content.
    CSuperLightProperties& GradientMasterWithOverride(int channel, const char* content)
    {
        CSuperLightProperties& panel = NewLight("Gradient");
        panel.GetActiveBox(channel)->click();
        Choose(panel.GetChannelContentCombo(channel), content);
        return panel;
    }

    CLNSuperLight& Node()
    {
        return *dynamic_cast<CLNSuperLight*>(Controller().GetCurrentNode());
    }

    CSuperLightProperties& Panel()
    {
        return *dynamic_cast<CSuperLightNodeGuiHandler&>(*Controller().GetNodeGuiHandler())
                    .GetPanel();
    }
};

// The renders the render managers are asked for, by the text they log for each ("Canvas Slice
// Update", "Node Preview", ...), each with whether the canvas's managers were running or
// holding a job at that moment.
struct SRequest
{
    std::string job;
    bool canvasBusy;
};
std::vector<SRequest> g_vecRequests;
CMainUI* g_pRecordedController = nullptr;

bool CanvasBusy(CMainUI& controller)
{
    for (CRenderManager* manager :
         {&controller.GetCanvasRenderManager(), &controller.GetLiveRenderManager()})
        if (manager->IsBusy() || manager->GetQueueLength() != 0)
            return true;
    return false;
}

void RecordRequests(QtMsgType, const QMessageLogContext&, const QString& text)
{
    static const QString added = "Adding render job to queue.";
    const int kind = text.indexOf(" - ");
    if (text.startsWith(added) && kind > 0)
        g_vecRequests.push_back(
            {text.mid(kind + 3).toStdString(), CanvasBusy(*g_pRecordedController)});
}

// No render manager runs or holds a job.
bool RendersIdle(CMainUI& controller)
{
    CRenderManager& main = controller.GetMainRenderManager();
    return !CanvasBusy(controller) && !main.IsBusy() && main.GetQueueLength() == 0;
}

// Records the requests while it lives.
class CRequestRecorder
{
public:
    explicit CRequestRecorder(CMainUI& controller)
    {
        g_vecRequests.clear();
        g_pRecordedController = &controller;
        m_previous = qInstallMessageHandler(RecordRequests);
    }
    ~CRequestRecorder() { qInstallMessageHandler(m_previous); }
    CRequestRecorder(const CRequestRecorder&) = delete;
    CRequestRecorder& operator=(const CRequestRecorder&) = delete;

    static std::vector<std::string> Jobs()
    {
        std::vector<std::string> jobs;
        for (const SRequest& request : g_vecRequests)
            jobs.push_back(request.job);
        return jobs;
    }

private:
    QtMessageHandler m_previous;
};

void SendMouse(QWidget& widget, QEvent::Type type, const QPointF& position)
{
    QMouseEvent event(type, position, widget.mapToGlobal(position.toPoint()), Qt::LeftButton,
                      type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton,
                      Qt::NoModifier);
    QApplication::sendEvent(&widget, &event);
}
// Presses the handle of the current light's Brightness row and drags it 10 pixels left, then
// waits for the renders of the drag; the row (null without one or when they never end).
CSliderSet* DragBrightness(CMainUI& controller, QPointF& press)
{
    auto* handler = dynamic_cast<CSuperLightNodeGuiHandler*>(controller.GetNodeGuiHandler());
    CSliderSet* set =
        handler ? handler->GetPanel()->GetMasterVisibilitySliders()->GetSliderSet() : nullptr;
    if (set == nullptr)
        return nullptr;
    press = QPointF(set->m_nTrackLeft + set->m_pSliders[0].m_nScreenX + 1, 12);
    SendMouse(*set, QEvent::MouseButtonPress, press);
    SendMouse(*set, QEvent::MouseMove, press - QPointF(10, 0));
    return QTest::qWaitFor([&] { return RendersIdle(controller); }, 20000) ? set : nullptr;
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

namespace
{
// A grey that counts the picks handed to it.
class CGreySource final : public ICurrentNodeColourChange
{
public:
    int GetCurrentNodeColourMode() override { return 0; }
    unsigned long GetCurrentNodeSolidColour() override { return 0xFF333333ul; }
    const CGradient& GetCurrentNodeGradient() override { return m_Gradient; }
    unsigned long GetLastUsedGradientPegColour() override { return 0; }
    CGradient& AccessCurrentNodeGradient() override { return m_Gradient; }
    void CurrentNodeSolidColourChange(unsigned long, bool) override { ++m_nChanges; }
    void CurrentNodeGradientColourChange(const CGradient&, bool) override {}

    CGradient m_Gradient;
    int m_nChanges = 0;
};

void Mouse(QWidget* widget, QEvent::Type type, const QPoint& pos)
{
    QMouseEvent event(type, pos, widget->mapToGlobal(pos), Qt::LeftButton,
                      type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton,
                      Qt::NoModifier);
    QApplication::sendEvent(widget, &event);
}

void Click(QWidget* widget, const QPoint& pos)
{
    Mouse(widget, QEvent::MouseButtonPress, pos);
    Mouse(widget, QEvent::MouseButtonRelease, pos);
}

} // namespace

// A slider report while a Gradient panel is shown leaves an open picker on the section that
// opened it: the pick reaches that section and no ramp.
TEST_F(LightPropertiesControllerTest, ASliderReportLeavesTheColourPickerOnItsSection)
{
    CSuperLightProperties& panel = GradientMasterWithOverride(0, "Flat");
    const unsigned long start = Node().m_MasterGradientData.m_ColourGradient.GetPeg(-3).m_nColour;
    Click(panel.GetFlatPanel(1)->GetColourSwatch(), QPoint(4, 4));
    ASSERT_TRUE(Controller().IsColourPickerShown());

    panel.PropertyChanged(PCO_SLIDER_DRAG);
    Controller().GetColourPicker()->ColourSelected(0xFF00FF00ul);
    EXPECT_EQ(Node().m_aSolidData[0].m_nColour & 0xFFFFFFu, 0x00FF00u);
    EXPECT_EQ(Node().m_MasterGradientData.m_ColourGradient.GetPeg(-3).m_nColour, start);
}

// The same for a shown luminosity picker: the master's value ramp does not take it over.
TEST_F(LightPropertiesControllerTest, ASliderReportLeavesTheLuminosityPickerOnItsSource)
{
    CSuperLightProperties& panel = GradientMasterWithOverride(2, "Gradient");
    const unsigned long master = Node().m_MasterGradientData.m_LuminosityGradient.GetPeg(-3).m_nColour;
    CGreySource source;
    QObject opener;
    Controller().ShowLuminosityPicker(&opener, &source);
    ASSERT_TRUE(Controller().IsLuminosityPickerShown());

    panel.PropertyChanged(PCO_SLIDER_DRAG);
    EXPECT_EQ(Controller().GetNodeGuiHandler()->GetValueInstigator(), &opener);
    auto* picker = qobject_cast<CLuminosityPickerDlg*>(Controller().GetLuminosityPicker());
    ASSERT_NE(picker, nullptr);
    Click(picker->GetGrayScaleControl(), QPoint(231, 20));
    EXPECT_EQ(source.m_nChanges, 1);
    EXPECT_EQ(Node().m_MasterGradientData.m_LuminosityGradient.GetPeg(-3).m_nColour, master);
}

// The gradient's type, interpolation space and interpolation type are a step each: undo takes
// back the last, redo brings every one back.
TEST_F(LightPropertiesControllerTest, GradientTypeAndInterpolationAreStepsOfTheirOwn)
{
    CSLGradientProps& gradient = *NewLight("Gradient").GetGradientPanel(0);
    Choose(gradient.GetInterpolationTypeCombo(), "Step");
    Choose(gradient.GetInterpolationSpaceCombo(), "HSV -ve");
    Choose(gradient.GetTypeCombo(), "Radial");
    const auto state = [&] {
        const CGradientLightData& record = Node().m_MasterGradientData;
        return std::make_tuple(record.m_nInterpolationType, record.m_nInterpolationSpace,
                               static_cast<int>(record.m_eGradientType));
    };
    EXPECT_EQ(state(), std::make_tuple(2u, 2u, 1));
    Controller().slotMenuEditUndo();
    EXPECT_EQ(state(), std::make_tuple(2u, 2u, 0));
    Controller().slotMenuEditUndo();
    EXPECT_EQ(state(), std::make_tuple(2u, 0u, 0));
    Controller().slotMenuEditUndo();
    EXPECT_EQ(state(), std::make_tuple(0u, 0u, 0));
    EXPECT_EQ(Node().m_eMasterShader, eST_Gradient);
    for (int i = 0; i < 3; ++i)
        Controller().slotMenuEditRedo();
    EXPECT_EQ(state(), std::make_tuple(2u, 2u, 1));
}

// Sync moves the selected pegs of the ramps in one step.
TEST_F(LightPropertiesControllerTest, GradientSyncIsOneStep)
{
    CSLGradientProps& gradient = *NewLight("Gradient").GetGradientPanel(0);
    CColourGradientCtrl* colour = gradient.GetColourGradientCtrl();
    CColourGradientCtrl* value = gradient.GetLuminosityGradientCtrl();
    for (CColourGradientCtrl* ramp : {colour, value})
        ramp->slotDoubleClickedColourGradient(QPoint(ramp->GetBar()->width() / 4, 4));
    const auto positions = [&] {
        const CGradientLightData& record = Node().m_MasterGradientData;
        return std::make_pair(record.m_ColourGradient.GetPeg(0).m_fPosition,
                              record.m_LuminosityGradient.GetPeg(0).m_fPosition);
    };
    ASSERT_LT(positions().second, 0.5f);
    ASSERT_TRUE(colour->IsSyncAvailable());
    // The position typed for the colour peg, then Sync.
    colour->GetPegLocationBox()->SetValue(0.75f);
    const auto before = positions();
    colour->slotSyncButtonPressed();
    EXPECT_EQ(positions(), std::make_pair(0.75f, 0.75f));
    Controller().slotMenuEditUndo();
    EXPECT_EQ(positions(), before);
    Controller().slotMenuEditRedo();
    EXPECT_EQ(positions(), std::make_pair(0.75f, 0.75f));
}

// Live solid colours and the final one are one step: undo brings back the colour from before
// the first live change.
TEST_F(LightPropertiesControllerTest, LiveSolidColoursAndTheFinalOneAreOneStep)
{
    CSuperLightProperties& panel = NewLight("Flat");
    Click(panel.GetFlatPanel(0)->GetColourSwatch(), QPoint(4, 4));
    ASSERT_TRUE(Controller().IsColourPickerShown());
    const auto colour = [&] { return Node().m_MasterSolidData.m_nColour & 0xFFFFFFu; };
    const unsigned long original = colour();

    CNodeGuiHandlerBase& handler = *Controller().GetNodeGuiHandler();
    handler.CurrentNodeSolidColourChange(0xFF102030ul, false);
    handler.CurrentNodeSolidColourChange(0xFF405060ul, false);
    handler.CurrentNodeSolidColourChange(0xFF708090ul, true);
    EXPECT_EQ(colour(), 0x708090u);
    Controller().slotMenuEditUndo();
    EXPECT_EQ(colour(), original);
    Controller().slotMenuEditRedo();
    EXPECT_EQ(colour(), 0x708090u);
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
    {
        CRequestRecorder recorder(controller);
        SendMouse(*set, QEvent::MouseButtonRelease, press - QPointF(20, 0));
        const std::vector<std::string> jobs = CRequestRecorder::Jobs();
        EXPECT_EQ(std::count(jobs.begin(), jobs.end(), "Canvas Slice Update"), 1);
    }

    EXPECT_LT(node->m_RenderableNodeData.m_fValueMultiplier, before);
    // The release closed the drag's step: one undo takes the whole drag back.
    controller.slotMenuEditUndo();
    node = dynamic_cast<CLNSuperLight*>(controller.GetCurrentNode());
    ASSERT_NE(node, nullptr);
    EXPECT_FLOAT_EQ(node->m_RenderableNodeData.m_fValueMultiplier, before);
}

// A release asks the canvas for its slices and nothing else; the node preview and the light
// list thumbnail of the edit are asked for once the canvas's renders are done.
TEST_F(LightPropertiesControllerTest, ABrightnessReleaseRefreshesPreviewAndThumbnailAfterTheCanvas)
{
    CMainUI& controller = Controller();
    controller.ShowWindow(true);
    controller.slotMenuCreateNewRoundLight();
    QPointF press;
    CSliderSet* set = DragBrightness(controller, press);
    ASSERT_NE(set, nullptr);
    const auto idle = [&] { return RendersIdle(controller); };

    CRequestRecorder recorder(controller);
    SendMouse(*set, QEvent::MouseButtonRelease, press - QPointF(20, 0));
    EXPECT_EQ(CRequestRecorder::Jobs(),
              (std::vector<std::string>{"Canvas Slice Update", "Glowvex Canvas Slice Update"}));
    // Whatever else the shown window asks for meanwhile (a resize of the canvas) may come too.
    const auto asked = [](const char* job) {
        const std::vector<std::string> jobs = CRequestRecorder::Jobs();
        return std::find(jobs.begin(), jobs.end(), job) != jobs.end();
    };
    ASSERT_TRUE(QTest::qWaitFor([&] { return asked("List Preview") && idle(); }, 20000));
    EXPECT_TRUE(asked("Node Preview"));
    for (const SRequest& request : g_vecRequests) {
        if (request.job == "Node Preview" || request.job == "List Preview") {
            EXPECT_FALSE(request.canvasBusy) << request.job;
        }
    }
}

// Another light made current while the canvas still renders a release keeps the node preview:
// the edited light's held preview does not come back over it.
TEST_F(LightPropertiesControllerTest, ALightMadeCurrentDuringAnEditsRenderKeepsThePreview)
{
    CMainUI& controller = Controller();
    controller.ShowWindow(true);
    controller.slotMenuCreateNewRoundLight();
    CLightNodeBase* other = controller.GetCurrentNode();
    controller.slotMenuCreateNewRoundLight();
    auto* preview = controller.GetMainWindow()->findChild<CLightNodePreview*>();
    ASSERT_NE(preview, nullptr);
    QPointF press;
    CSliderSet* set = DragBrightness(controller, press);
    ASSERT_NE(set, nullptr);
    const auto idle = [&] { return RendersIdle(controller); };

    SendMouse(*set, QEvent::MouseButtonRelease, press - QPointF(20, 0));
    ASSERT_TRUE(CanvasBusy(controller));
    controller.UpdateCurrentlySelectedNode(other);
    ASSERT_TRUE(QTest::qWaitFor(idle, 20000));
    // The held refresh is a queued call after the canvas's last job.
    QCoreApplication::processEvents();
    ASSERT_TRUE(QTest::qWaitFor(idle, 20000));
    EXPECT_EQ(preview->GetNode(), other);
}

namespace
{
void TypeInto(CFloatingPointEditBox& box, const QString& text)
{
    box.setFocus();
    box.selectAll();
    QTest::keyClicks(&box, text);
    QTest::keyClick(&box, Qt::Key_Return);
}

CLNSuperLight* LightWithBrightness(RUZOrAvaruziVazoridu& project, float multiplier)
{
    for (CLightNodeBase* node : project.GetLightNodes()) {
        auto* light = dynamic_cast<CLNSuperLight*>(node);
        if (light && light->m_RenderableNodeData.m_fValueMultiplier == multiplier)
            return light;
    }
    return nullptr;
}
} // namespace

// A Brightness typed above the track's 2000 (a multiplier of 1000) comes back into the panel by
// every way the panel is filled: the field shows it, the handle is drawn at the end of the
// track, and an arrow step or a drag of that handle changes the light from its value.
TEST_F(LightPropertiesControllerTest, ABrightnessAboveTheTrackIsShownAndEditedFromItself)
{
    struct SWay
    {
        const char* name;
        std::function<void(CLNSuperLight&)> comeBack;
    };
    const SWay ways[] = {
        {"typed", [](CLNSuperLight&) {}},
        {"another light selected and this one again",
         [this](CLNSuperLight& light) {
             Controller().slotMenuCreateNewRoundLight();
             ASSERT_NE(Controller().GetCurrentNode(), &light);
             Controller().UpdateCurrentlySelectedNode(&light);
         }},
        {"undo and redo",
         [this](CLNSuperLight&) {
             Controller().slotMenuEditUndo();
             CSliderSet& set = *Panel().GetMasterVisibilitySliders()->GetSliderSet();
             EXPECT_EQ(set.m_ppEditBoxes[0]->text(), "100");
             Controller().slotMenuEditRedo();
         }},
        {"loaded by the host",
         [this](CLNSuperLight&) {
             std::string text;
             eDllReturn result = ZARIM_FAILED;
             Controller().slotZARIM_MSG_SAVE_PROJECT(&result, &text);
             ASSERT_EQ(result, ZARIM_OK);
             Controller().slotZARIM_MSG_LOAD_PROJECT(&result, &text);
             ASSERT_EQ(result, ZARIM_OK);
             CLNSuperLight* loaded = LightWithBrightness(Project(), 1000.0f);
             ASSERT_NE(loaded, nullptr);
             Controller().UpdateCurrentlySelectedNode(loaded);
         }},
        {"project opened",
         [this](CLNSuperLight&) {
             const std::string path = FilePath("held.Qmb");
             ASSERT_TRUE(Controller().SaveProject(path));
             Controller().LoadProject(path);
             CLNSuperLight* loaded = LightWithBrightness(Project(), 1000.0f);
             ASSERT_NE(loaded, nullptr);
             Controller().UpdateCurrentlySelectedNode(loaded);
         }},
    };
    for (const SWay& way : ways) {
        SCOPED_TRACE(way.name);
        Controller().ShowWindow(true);
        Controller().GetMainWindow()->resize(1600, 1000);
        Controller().slotMenuCreateNewRoundLight();
        QApplication::processEvents();
        CSliderSet& set = *Panel().GetMasterVisibilitySliders()->GetSliderSet();
        TypeInto(*set.m_ppEditBoxes[0], "100000");
        ASSERT_FLOAT_EQ(Node().m_RenderableNodeData.m_fValueMultiplier, 1000.0f);
        way.comeBack(Node());
        if (HasFatalFailure())
            return;
        ASSERT_FLOAT_EQ(Node().m_RenderableNodeData.m_fValueMultiplier, 1000.0f);

        CFloatingPointEditBox& field = *set.m_ppEditBoxes[0];
        EXPECT_EQ(field.text(), "100000");
        EXPECT_FLOAT_EQ(set.GetSliderPos(0), 100000.0f);
        // The handle is the triangle at the end of the track: the pixel left of where a
        // rectangle there would begin is the handle's colour.
        const CSlider& row = set.m_pSliders[0];
        EXPECT_GT(row.m_nScreenX, row.m_nTrackEnd);
        const int left = set.m_nTrackLeft + row.m_nTrackEnd - row.m_nHandleWidth / 2;
        EXPECT_EQ(set.grab().toImage().pixelColor(left - 1, row.m_nScreenY + 5),
                  QColor(191, 92, 0));

        // An arrow step in the field: 100000 / 100 x 10 more.
        field.setFocus();
        QTest::keyClick(&field, Qt::Key_Up);
        QTest::keyClick(&field, Qt::Key_Return);
        EXPECT_FLOAT_EQ(Node().m_RenderableNodeData.m_fValueMultiplier, 1100.0f);

        // A drag 10 pixels left from the handle at the end: each pixel past the end is worth
        // (2000 - 100) x 10 over the track's length, in percent.
        const float pixel = 19000.0f / static_cast<float>(row.m_nTrackEnd - row.m_nTrackStart);
        const QPointF handle(set.m_nTrackLeft + row.m_nTrackEnd + 1, row.m_nScreenY + 8);
        SendMouse(set, QEvent::MouseButtonPress, handle);
        EXPECT_FLOAT_EQ(Node().m_RenderableNodeData.m_fValueMultiplier, 1100.0f);
        SendMouse(set, QEvent::MouseMove, handle - QPointF(10, 0));
        SendMouse(set, QEvent::MouseButtonRelease, handle - QPointF(10, 0));
        EXPECT_GT(row.m_nTrackEnd - row.m_nTrackStart, 100);
        EXPECT_NEAR(Node().m_RenderableNodeData.m_fValueMultiplier,
                    (110000.0f - 10.0f * pixel) / 100.0f, pixel / 100.0f);
        EXPECT_FLOAT_EQ(set.GetSliderPos(0), Node().m_RenderableNodeData.m_fValueMultiplier * 100);
        m_controller.reset();
    }
}
