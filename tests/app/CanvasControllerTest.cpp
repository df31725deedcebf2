// The real canvas in the started controller: a light drag and its undo, a preset dropped on the
// canvas, and the canvas menu's check marks after a load and a reset.
#include "ProjectFixture.h"

#include "scene/lightnode/CLNSuperLight.h"
#include "views/CCanvasGeometry.h"
#include "views/CCanvasView.h"
#include "views/CHdrCanvas.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMainWindow>
#include <QMimeData>
#include <QMouseEvent>

namespace
{
constexpr float kPi = 3.1415927f;

class CanvasControllerTest : public ProjectTest
{
protected:
    CHdrCanvas& Canvas()
    {
        CCanvasView* view = Controller().GetCanvasView();
        EXPECT_NE(view, nullptr);
        return *view->GetCanvas();
    }

    // The widget point the pointer takes to reach map position (u, v) of the display: the
    // display's corner, the position and the pointer's hot spot (one right, three down).
    QPointF At(float u, float v)
    {
        const CCanvasGeometry geometry = Canvas().Geometry();
        return QPointF(geometry.DisplayOffsetX() + geometry.DisplayWidth() * u + 1.0f,
                       geometry.DisplayOffsetY() + geometry.DisplayHeight() * v + 3.0f);
    }

    void Mouse(QEvent::Type type, const QPointF& position)
    {
        QMouseEvent event(type, position, Canvas().mapToGlobal(position.toPoint()),
                          Qt::LeftButton,
                          type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton,
                          Qt::NoModifier);
        QCoreApplication::sendEvent(&Canvas(), &event);
    }

    QAction* MenuAction(const char* text)
    {
        auto* window = static_cast<QMainWindow*>(Controller().GetMainWindow());
        for (QAction* action : window->findChildren<QAction*>())
            if (action->text() == text)
                return action;
        return nullptr;
    }
};
} // namespace

TEST_F(CanvasControllerTest, ADragIsOneUndoStepThatRestoresTheLight)
{
    CMainUI& controller = Controller();
    controller.slotMenuCreateNewSuperLight();
    CLightNodeBase* light = controller.GetCurrentNode();
    ASSERT_NE(light, nullptr);
    const float longitude = light->GetLongitude();
    const float latitude = light->GetLatitude();

    Mouse(QEvent::MouseButtonPress, At(0.5f, 0.5f));
    Mouse(QEvent::MouseMove, At(0.6f, 0.4f));
    Mouse(QEvent::MouseMove, At(0.7f, 0.3f));
    Mouse(QEvent::MouseButtonRelease, At(0.75f, 0.25f));
    // Three quarters across the display is longitude 90 degrees; a quarter down, 45 degrees.
    EXPECT_NEAR(light->GetLongitude(), 0.5f * kPi, 1e-4f);
    EXPECT_NEAR(light->GetLatitude(), 0.25f * kPi, 1e-4f);
    EXPECT_FALSE(controller.DraggingMouse());

    controller.slotMenuEditUndo();
    ASSERT_EQ(Project().GetLightNodes().size(), 1u);
    CLightNodeBase* restored = Project().GetLightNodes()[0];
    EXPECT_FLOAT_EQ(restored->GetLongitude(), longitude);
    EXPECT_FLOAT_EQ(restored->GetLatitude(), latitude);
    controller.slotMenuEditRedo();
    EXPECT_NEAR(Project().GetLightNodes()[0]->GetLongitude(), 0.5f * kPi, 1e-4f);
}

TEST_F(CanvasControllerTest, ADroppedPresetBecomesALightAtThePointer)
{
    // A light preset "round": the built-in round light's record under a tags header.
    QFile source(QStringLiteral(LUMERIN_PRESETS_DIR "/RoundLight.xml"));
    ASSERT_TRUE(source.open(QIODevice::ReadOnly));
    QByteArray body = source.readAll();
    body.remove(0, body.indexOf('\n') + 1);
    QFile preset(m_files.filePath("presets/round.xml"));
    ASSERT_TRUE(QDir().mkpath(m_files.filePath("presets")));
    ASSERT_TRUE(preset.open(QIODevice::WriteOnly));
    preset.write("<tags><tag>Test</tag><version>24</version></tags>\n" + body);
    preset.close();
    setenv("ZARIM_PRESETS_DIR", QFile::encodeName(m_files.filePath("presets") + "/").constData(), 1);
    CMainUI& controller = Controller();
    ASSERT_NE(Project().LocatePreset("round"), nullptr);
    QMimeData data;
    data.setData("zarim/preset", "lightnode!round");
    const QPointF point = At(0.25f, 0.75f);
    // A drop reaches the widget that took the drag's entry.
    QDragEnterEvent enter(point.toPoint(), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&Canvas(), &enter);
    ASSERT_TRUE(enter.isAccepted());
    QDropEvent drop(QPointF(qRound(point.x()), qRound(point.y())), Qt::CopyAction, &data,
                    Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&Canvas(), &drop);
    ASSERT_EQ(Project().GetLightNodes().size(), 1u);
    CLightNodeBase* light = Project().GetLightNodes()[0];
    EXPECT_EQ(controller.GetCurrentNode(), light);
    // About a quarter across the display (longitude 270 degrees) and three quarters down
    // (latitude 135 degrees): the drop point is rounded to whole pixels first.
    const CCanvasGeometry geometry = Canvas().Geometry();
    const float u = (static_cast<float>(qRound(point.x())) - geometry.DisplayOffsetX() - 1.0f) /
                    geometry.DisplayWidth();
    const float v = (static_cast<float>(qRound(point.y())) - geometry.DisplayOffsetY() - 3.0f) /
                    geometry.DisplayHeight();
    EXPECT_NEAR(u, 0.25f, 0.01f);
    EXPECT_NEAR(light->GetLongitude(), (1.0f - u) * 2.0f * kPi, 1e-4f);
    EXPECT_NEAR(light->GetLatitude(), v * kPi, 1e-4f);
}

TEST_F(CanvasControllerTest, CanvasMenuMarksFollowTheProjectAfterLoadAndReset)
{
    CMainUI& controller = Controller();
    QAction* guides = MenuAction("Lat-Long Guide");
    QAction* selection = MenuAction("Selected Light");
    ASSERT_NE(guides, nullptr);
    ASSERT_NE(selection, nullptr);
    controller.slotMenuProjectNew();
    const bool defaultGuides = Project().m_bRenderGuides;
    const bool defaultSelection = Project().m_bRenderSelectionMarks;
    EXPECT_EQ(guides->isChecked(), defaultGuides);
    EXPECT_EQ(selection->isChecked(), defaultSelection);

    // A project saved with both switches the other way round.
    Project().m_bRenderGuides = !defaultGuides;
    Project().m_bRenderSelectionMarks = !defaultSelection;
    const std::string path = FilePath("switches.Qmb");
    ASSERT_TRUE(controller.SaveProject(path));
    controller.slotMenuProjectNew();
    EXPECT_EQ(guides->isChecked(), defaultGuides);
    EXPECT_EQ(selection->isChecked(), defaultSelection);

    controller.LoadProject(path);
    EXPECT_EQ(Project().m_bRenderGuides, !defaultGuides);
    EXPECT_EQ(guides->isChecked(), !defaultGuides);
    EXPECT_EQ(selection->isChecked(), !defaultSelection);
    // A toggle after the load switches from the loaded state.
    guides->trigger();
    EXPECT_EQ(Project().m_bRenderGuides, defaultGuides);
    EXPECT_EQ(guides->isChecked(), defaultGuides);
}
