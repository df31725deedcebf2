#include "kit/CFloatingPointEditBox.h"
#include "kit/CWidgetStandin.h"
#include "kit/CZarimDiagnosticStyle.h"
#include "kit/CZarimDisabledWidget.h"
#include "kit/CZarimDockingWidget.h"
#include "kit/CZarimDragController.h"

#include <gtest/gtest.h>

#include <QDockWidget>
#include <QLabel>
#include <QMainWindow>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>


namespace {

using DockCache = CZarimDockingWidget;

// A main window with registered docks: some docked, some floating.
class DockedWindow
{
public:
    // The window owns the docks and each dock owns its content, so nothing is deleted here by
    // hand. A dock is registered once it has its content and has been given its place.
    explicit DockedWindow(int count, bool floating)
    {
        m_window.resize(400, 300);
        for (int i = 0; i < count; ++i) {
            auto* dock = new QDockWidget(QString("Dock %1").arg(i), &m_window);
            dock->setObjectName(dock->windowTitle());
            auto* content = new CZarimDockingWidget(nullptr);
            dock->setWidget(content);
            m_window.addDockWidget(Qt::LeftDockWidgetArea, dock);
            dock->setFloating(floating);
            DockCache::AddToDockCache(dock);
            m_docks.push_back(dock);
            m_contents.push_back(content);
        }
        m_window.show();
    }
    // Runs while the docks still exist, before the members are destroyed. Without it, a test that
    // fails halfway would leave the shared lists disabled or hidden for the next one.
    ~DockedWindow()
    {
        DockCache::RestoreAll();
        DockCache::EnableDockingWindows(true);
    }

    QMainWindow m_window;
    // Plain pointers to docks owned by the window; a test that deletes a dock must drop its
    // pointer.
    std::vector<QDockWidget*> m_docks;
    std::vector<QWidget*> m_contents;
};

TEST(DockingWidgetTest, SizeHintFollowsTheLastSize)
{
    CZarimDockingWidget content(nullptr);
    EXPECT_EQ(content.sizeHint(), QSize(100, 100));
    QSignalSpy resized(&content, &CZarimDockingWidget::itemDockResized);
    content.resize(240, 130);
    // Qt holds back the resize event of a hidden widget until it is shown, so the signal cannot be
    // expected earlier.
    content.show();
    ASSERT_GE(resized.count(), 1);
    EXPECT_EQ(resized.last().at(0).toSize(), QSize(240, 130));
    EXPECT_EQ(content.sizeHint(), QSize(240, 130));
}

TEST(DockingWidgetTest, HideAllHidesOnlyVisibleFloatingDocks)
{
    DockedWindow docked(1, false);
    DockedWindow floating(3, true);
    // Hidden beforehand, so it must not be recorded; otherwise restoring would open a dock that
    // the user had closed.
    floating.m_docks[1]->hide();

    DockCache::HideAll();
    EXPECT_TRUE(docked.m_docks[0]->isVisible());
    EXPECT_FALSE(floating.m_docks[0]->isVisible());
    EXPECT_FALSE(floating.m_docks[2]->isVisible());
    ASSERT_EQ(DockCache::m_vecUndockedHiddenWidgets.size(), 2u);
    EXPECT_EQ(DockCache::m_vecUndockedHiddenWidgets[0], floating.m_docks[0]);
    EXPECT_EQ(DockCache::m_vecUndockedHiddenWidgets[1], floating.m_docks[2]);

    // A second hide before a restore keeps the first list.
    floating.m_docks[1]->show();
    // While the list is not empty a further hide does nothing at all, so even the newly shown dock
    // stays visible. Overwriting the list here would lose the two docks waiting to be restored.
    DockCache::HideAll();
    EXPECT_TRUE(floating.m_docks[1]->isVisible());
    EXPECT_EQ(DockCache::m_vecUndockedHiddenWidgets.size(), 2u);

    DockCache::RestoreAll();
    EXPECT_TRUE(floating.m_docks[0]->isVisible());
    EXPECT_TRUE(floating.m_docks[2]->isVisible());
    EXPECT_TRUE(DockCache::m_vecUndockedHiddenWidgets.empty());
}

TEST(DockingWidgetTest, DisablingSwapsInPlaceholders)
{
    DockedWindow window(2, false);
    DockCache::EnableDockingWindows(true);
    EXPECT_EQ(window.m_docks[0]->widget(), window.m_contents[0]);

    DockCache::EnableDockingWindows(false);
    EXPECT_FALSE(DockCache::m_bDockingWindowsEnabled);
    for (QDockWidget* dock : window.m_docks)
        EXPECT_NE(dynamic_cast<CZarimDisabledWidget*>(dock->widget()), nullptr);
    // Disabling twice must not mistake the placeholder for the real content. The check after
    // enabling proves that the original widgets were kept.
    DockCache::EnableDockingWindows(false);
    EXPECT_NE(dynamic_cast<CZarimDisabledWidget*>(window.m_docks[0]->widget()), nullptr);

    DockCache::EnableDockingWindows(true);
    EXPECT_EQ(window.m_docks[0]->widget(), window.m_contents[0]);
    EXPECT_EQ(window.m_docks[1]->widget(), window.m_contents[1]);
    EXPECT_TRUE(window.m_contents[0]->isVisible());
}

// Counts are taken relative to the start, as other docks may be registered. Deleting the middle
// dock must remove it from both lists: the registry goes from three new entries to two, and the
// hidden list from three to two, so restoring meets no dead pointer.
TEST(DockingWidgetTest, ListsSurviveTheDestructionOfADock)
{
    const size_t before = DockCache::m_vecDockCache.size();
    DockedWindow window(3, true);
    ASSERT_EQ(DockCache::m_vecDockCache.size(), before + 3);
    DockCache::HideAll();

    delete window.m_docks[1];
    ASSERT_EQ(DockCache::m_vecDockCache.size(), before + 2);
    EXPECT_EQ(DockCache::m_vecDockCache[before].second, window.m_docks[0]);
    EXPECT_EQ(DockCache::m_vecDockCache[before + 1].second, window.m_docks[2]);
    ASSERT_EQ(DockCache::m_vecUndockedHiddenWidgets.size(), 2u);

    DockCache::RestoreAll();
    EXPECT_TRUE(window.m_docks[0]->isVisible());
    EXPECT_TRUE(window.m_docks[2]->isVisible());

    // A dock destroyed while disabled takes its real content with it.
    DockCache::EnableDockingWindows(false);
    delete window.m_docks[2];
    DockCache::EnableDockingWindows(true);
    EXPECT_EQ(window.m_docks[0]->widget(), window.m_contents[0]);
    EXPECT_EQ(DockCache::m_vecDockCache.size(), before + 1);
    // Docks 1 and 2 have been deleted, so their pointers are dropped and only dock 0 remains.
    window.m_docks.resize(1);
}

// The squares are 10 pixels wide, light where column plus row is even. Point (15, 12) is column 1,
// row 1, sum 2, so light; (24, 14) is column 2, row 1, sum 3, so dark. The points (0, 10) and (10,
// 10) lie exactly on the edges where squares begin.
TEST(DisabledWidgetTest, PaintsACheckerboard)
{
    CZarimDisabledWidget placeholder(nullptr);
    placeholder.resize(25, 15);
    const QImage image = placeholder.grab().toImage();
    const QColor light(43, 43, 43);
    const QColor dark(30, 30, 30);
    // Rows 5 and 12 lie below the text, which is drawn above the middle.
    EXPECT_EQ(image.pixelColor(5, 12), dark);
    EXPECT_EQ(image.pixelColor(15, 12), light);
    EXPECT_EQ(image.pixelColor(24, 14), dark);
    EXPECT_EQ(image.pixelColor(0, 10), dark);
    EXPECT_EQ(image.pixelColor(10, 10), light);
    EXPECT_EQ(placeholder.sizePolicy().horizontalPolicy(), QSizePolicy::Expanding);
    EXPECT_EQ(placeholder.sizePolicy().verticalPolicy(), QSizePolicy::Expanding);
}

TEST(DisabledWidgetTest, CentresItsRedTextAboveTheMiddle)
{
    CZarimDisabledWidget placeholder(nullptr);
    placeholder.resize(300, 200);
    const QImage image = placeholder.grab().toImage();
    // Must match the font the placeholder draws with, since the expected width and baseline are
    // worked out from its metrics.
    QFont font("Tahoma");
    font.setPixelSize(11);
    const QFontMetrics metrics(font);
    const int textWidth = metrics.horizontalAdvance("Control Disabled");
    const int left = 150 - textWidth / 2;
    const double baseline = 100 - 0.5 * metrics.height();

    // Grows into the box around all red pixels: uniting with an empty rectangle gives the other
    // one, so the first hit starts it. The background greys reach 43 at most and cannot pass the
    // red limit of 120.
    QRect redArea;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            if (c.red() > 120 && c.green() < 60)
                redArea |= QRect(x, y, 1, 1);
        }
    }
    ASSERT_FALSE(redArea.isEmpty());
    // One pixel of slack on each side allows for smoothed glyph edges.
    EXPECT_GE(redArea.left(), left - 1);
    EXPECT_LE(redArea.right(), left + textWidth + 1);
    EXPECT_LE(redArea.bottom(), baseline + 1);
    EXPECT_GE(redArea.top(), baseline - metrics.ascent() - 1);
}

TEST(WidgetStandinTest, FillsWithItsBackgroundAndKeepsItsSize)
{
    CWidgetStandin standin(nullptr);
    QPalette palette = standin.palette();
    // An unusual colour set through the widget's own background role, so a match cannot come from
    // a default palette.
    palette.setColor(standin.backgroundRole(), QColor(10, 120, 200));
    standin.setPalette(palette);
    standin.SetStandinSize(QSize(40, 30));
    EXPECT_EQ(standin.size(), QSize(40, 30));
    EXPECT_EQ(standin.minimumSize(), QSize(40, 30));
    const QImage image = standin.grab().toImage();
    EXPECT_EQ(image.pixelColor(20, 15), QColor(10, 120, 200));
}

// Two signals carry changes, both led by the controller's id 7: one for a new value from the edit
// box and one for a number of steps from dragging.
TEST(DragControllerTest, ReportsValuesAndStepsUnderItsId)
{
    auto* box = new CFloatingPointEditBox(0.0f, 359.99f, 2, 1.0f, nullptr);
    box->Startup(10.0f);
    CZarimDragController controller(nullptr, 7, box);
    // The controller becomes the box's parent and so deletes it.
    box->setParent(&controller);
    ASSERT_TRUE(controller.Startup());
    QSignalSpy specified(&controller, &CZarimDragController::signalValueSpecified);
    QSignalSpy delta(&controller, &CZarimDragController::signalValueDeltaChange);

    // Values past the end wrap around: 370 - 359.99 = 10.01. Setting a value from code emits
    // nothing, so a listener that writes back does not start a loop.
    controller.SetValue(370.0f);
    EXPECT_NEAR(controller.value(), 10.01f, 1e-4f);
    EXPECT_EQ(specified.count(), 0);

    // Steps are passed on as a difference, -3 becoming -3.0, and do not go through the value
    // signal.
    controller.slotStep(-3);
    ASSERT_EQ(delta.count(), 1);
    EXPECT_EQ(delta[0][0].toInt(), 7);
    EXPECT_FLOAT_EQ(delta[0][1].toFloat(), -3.0f);

    box->StepUp();
    ASSERT_EQ(specified.count(), 1);
    EXPECT_EQ(specified[0][0].toInt(), 7);
    EXPECT_NEAR(specified[0][1].toFloat(), 11.01f, 1e-4f);
}

// The edit box is optional. Without one there is nowhere to keep a value, so setting 4 is ignored
// and reading gives 0.
TEST(DragControllerTest, WorksWithoutAnEditBox)
{
    CZarimDragController controller(nullptr, 1, nullptr);
    EXPECT_TRUE(controller.Startup());
    controller.SetValue(4.0f);
    EXPECT_EQ(controller.value(), 0.0f);
}

TEST(DiagnosticStyleTest, OutlinesEveryControl)
{
    // Declared before the button because setStyle does not take ownership, so the style must
    // outlive it.
    CZarimDiagnosticStyle style;
    QPushButton button("Go");
    button.setStyle(&style);
    button.resize(60, 24);
    const QImage image = button.grab().toImage();
    EXPECT_EQ(image.pixelColor(0, 0), QColor(Qt::white));
    // The far corner is checked one pixel inside the 60 by 24 button, whose last pixel is (59,
    // 23). The point in the middle of the top edge shows that a line is drawn, not just corners.
    EXPECT_EQ(image.pixelColor(58, 22), QColor(Qt::white));
    EXPECT_EQ(image.pixelColor(30, 0), QColor(Qt::white));
}

} // namespace
