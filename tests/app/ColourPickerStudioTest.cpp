// The colour picker through the real controller: the controller's picker is the real one, it
// reads the source it is opened on, its picks reach that source, and its remembered colours are
// kept in the project file.
#include "ProjectFixture.h"

#include "colour/CColourMatcherKelvinDlg.h"
#include "colour/CColourPickerDlg.h"
#include "colour/CColourSpacePickerCtrl.h"
#include "interfaces/ICurrentNodeColourChange.h"
#include "scene/shading/CGradient.h"

#include <QMouseEvent>

#include <utility>
#include <vector>

namespace
{
// A source holding one colour and every change handed to it.
class CRecordingSource : public ICurrentNodeColourChange
{
public:
    int GetCurrentNodeColourMode() override { return 0; }
    unsigned long GetCurrentNodeSolidColour() override { return m_nColour; }
    const CGradient& GetCurrentNodeGradient() override { return m_cGradient; }
    unsigned long GetLastUsedGradientPegColour() override { return 0; }
    CGradient& AccessCurrentNodeGradient() override { return m_cGradient; }
    void CurrentNodeSolidColourChange(unsigned long colour, bool final) override
    {
        m_vecChanges.emplace_back(colour, final);
        m_nColour = colour;
    }
    void CurrentNodeGradientColourChange(const CGradient&, bool) override {}

    unsigned long m_nColour = 0xFF3366CCul;
    CGradient m_cGradient;
    std::vector<std::pair<unsigned long, bool>> m_vecChanges;
};

void Mouse(QWidget* widget, QEvent::Type type, QPoint pos)
{
    const Qt::MouseButtons held =
        type == QEvent::MouseButtonRelease ? Qt::MouseButtons() : Qt::MouseButtons(Qt::LeftButton);
    QMouseEvent event(type, pos, widget->mapToGlobal(pos),
                      type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton, held,
                      Qt::NoModifier);
    QApplication::sendEvent(widget, &event);
}

// The stacking of two windows as the window system keeps it: a window shown or raised goes on
// top.
class CStackingWatch final : public QObject
{
public:
    CStackingWatch(QWidget* first, QWidget* second) : m_pFirst(first), m_pSecond(second)
    {
        qApp->installEventFilter(this);
    }
    ~CStackingWatch() override { qApp->removeEventFilter(this); }
    CStackingWatch(const CStackingWatch&) = delete;
    CStackingWatch& operator=(const CStackingWatch&) = delete;

    const QObject* Top() const { return m_pTop; }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if ((watched == m_pFirst || watched == m_pSecond) &&
            (event->type() == QEvent::Show || event->type() == QEvent::ZOrderChange))
            m_pTop = watched;
        return false;
    }

private:
    const QObject* m_pFirst;
    const QObject* m_pSecond;
    const QObject* m_pTop = nullptr;
};

class ColourPickerStudioTest : public ProjectTest
{
};
} // namespace

TEST_F(ColourPickerStudioTest, SourcesOpenTheRealPickerAndItsPicksReachThem)
{
    CMainUI& controller = Controller();
    controller.ShowWindow(true);
    CColourPickerDlg* picker = controller.GetColourPicker();
    ASSERT_NE(picker, nullptr);
    EXPECT_FALSE(picker->isVisible()) << "created hidden";

    CRecordingSource source;
    QObject opener;
    controller.ShowColourPicker(&opener, &source);
    EXPECT_TRUE(controller.IsColourPickerShown());
    EXPECT_EQ(picker->windowTitle(), QStringLiteral("Color Picker"));
    CColourSpacePickerCtrl* gamut = picker->GetGamutCtrl();
    EXPECT_EQ(gamut->GetSource(), &source);
    EXPECT_NEAR(gamut->GetCurrentColour().z, 0xCC / 255.0f, 1e-6f);

    // A drag over the gamut reaches the source once, at the release.
    Mouse(gamut, QEvent::MouseButtonPress, QPoint(41, 43));
    Mouse(gamut, QEvent::MouseMove, QPoint(100, 40));
    EXPECT_TRUE(source.m_vecChanges.empty());
    Mouse(gamut, QEvent::MouseButtonRelease, QPoint(100, 40));
    ASSERT_EQ(source.m_vecChanges.size(), 1u);
    EXPECT_TRUE(source.m_vecChanges[0].second);

    // A matcher opened from the picker goes and comes back with it.
    picker->slotMatcherKelvinClicked();
    EXPECT_TRUE(picker->GetKelvinMatcher()->isVisible());
    controller.HideColourPicker();
    EXPECT_FALSE(picker->isVisible());
    EXPECT_FALSE(picker->GetKelvinMatcher()->isVisible());
    controller.ShowColourPicker(&opener, &source);
    EXPECT_TRUE(picker->GetKelvinMatcher()->isVisible());

    // Closing the window goes through the controller.
    picker->close();
    EXPECT_FALSE(controller.IsColourPickerShown());
    EXPECT_FALSE(picker->GetKelvinMatcher()->isVisible());
}

TEST_F(ColourPickerStudioTest, RememberedColoursAreKeptInTheProject)
{
    CMainUI& controller = Controller();
    controller.ShowWindow(true);
    CRecordingSource source;
    QObject opener;
    controller.ShowColourPicker(&opener, &source);
    CColourSpacePickerCtrl* gamut = controller.GetColourPicker()->GetGamutCtrl();
    gamut->grab();
    // A neighbour of the grid dragged onto remembered slot 13 (second row, fourth cell).
    const Imath::V3f cell = gamut->GetQuantisationValue(1, 1);
    Mouse(gamut, QEvent::MouseButtonPress, QPoint(200 + 27 * 4 + 9 + 1, 10 + 27 * 4 + 9 + 3));
    Mouse(gamut, QEvent::MouseMove, QPoint(10 + 27 * 3 + 9, 272 + 9));
    Mouse(gamut, QEvent::MouseButtonRelease, QPoint(10 + 27 * 3 + 9, 272 + 9));
    ASSERT_NE(controller.GetCachedColour(13), nullptr);
    EXPECT_EQ(*controller.GetCachedColour(13), cell);

    {
        CDialogScript save;
        save.File(m_files.filePath("colours"));
        ASSERT_TRUE(controller.SaveProjectAs());
    }
    controller.slotMenuProjectNew();
    EXPECT_NE(*controller.GetCachedColour(13), cell) << "a new project has its own colours";
    CDialogScript open;
    open.File(m_files.filePath("colours.Qmb"));
    controller.slotMenuProjectLoad();
    EXPECT_TRUE(open.m_vecMessages.empty());
    EXPECT_NEAR(controller.GetCachedColour(13)->x, cell.x, 1e-5f);
    EXPECT_NEAR(controller.GetCachedColour(13)->y, cell.y, 1e-5f);
    EXPECT_NEAR(controller.GetCachedColour(13)->z, cell.z, 1e-5f);
}

// A picker left open while the host hides and shows the window is above the window again, and
// stays above it when the host shows the window that is up.
TEST_F(ColourPickerStudioTest, APickerLeftOpenIsAboveTheWindowAfterTheHostsHideAndShow)
{
    CMainUI& controller = Controller();
    ASSERT_TRUE(controller.StartupGui());
    CRecordingSource source;
    QObject opener;
    controller.ShowColourPicker(&opener, &source);
    QWidget* window = controller.GetMainWindow();
    QWidget* picker = controller.GetColourPicker();
    ASSERT_TRUE(window->isVisible());
    ASSERT_TRUE(picker->isVisible());
    CStackingWatch stacking(window, picker);
    eDllReturn result = ZARIM_CRITICAL_INTERNAL_ERR;
    controller.slotZARIM_MSG_HIDE(&result);
    ASSERT_EQ(result, ZARIM_OK);
    EXPECT_FALSE(window->isVisible());
    result = ZARIM_CRITICAL_INTERNAL_ERR;
    controller.slotZARIM_MSG_SHOW(&result);
    ASSERT_EQ(result, ZARIM_OK);
    EXPECT_TRUE(window->isVisible());
    EXPECT_TRUE(controller.IsColourPickerShown());
    EXPECT_EQ(stacking.Top(), picker);
    controller.slotZARIM_MSG_SHOW(&result);
    EXPECT_EQ(stacking.Top(), picker);
}
