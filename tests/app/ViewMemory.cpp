// The canvas and the render view of the started studio when the system gives the display
// conversion of a picture no memory, in a program whose operator new fails on request: the view
// tells that it has no memory for that picture and the studio goes on; with memory again the
// picture is shown.
#include "ProjectFixture.h"
#include "../support/FailingOperatorNew.h"

#include "render/CGlowvexController.h"
#include "views/CCanvasView.h"
#include "views/CHdrCanvas.h"
#include "views/CNoPictureMemory.h"
#include "views/CRenderView.h"
#include "views/CRenderViewCtrl.h"

#include <QDockWidget>
#include <QProgressBar>
#include <QImage>

#include <mutex>

namespace
{
// Allocations of at least this size on a thread that armed them fail: less than the rows of
// bytes a conversion makes for every picture wider than 341 pixels.
constexpr std::size_t kFailFrom = 2048;
thread_local bool tbFailing = false;

// While it lives, the big allocations of the thread that made it fail.
class CFailingAllocations
{
public:
    CFailingAllocations() { tbFailing = true; }
    ~CFailingAllocations() { tbFailing = false; }
    CFailingAllocations(const CFailingAllocations&) = delete;
    CFailingAllocations& operator=(const CFailingAllocations&) = delete;
};

std::mutex g_Mutex;
QStringList g_Critical;

void Collect(QtMsgType type, const QMessageLogContext&, const QString& text)
{
    const std::lock_guard<std::mutex> lock(g_Mutex);
    if (type == QtCriticalMsg)
        g_Critical << text;
}

int Logged(const QString& text)
{
    const std::lock_guard<std::mutex> lock(g_Mutex);
    return static_cast<int>(g_Critical.count(text));
}

// Pixels of the notice's colour, within the antialiasing of its letters.
int NoticePixels(const QImage& picture)
{
    int count = 0;
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x)
        {
            const QColor colour = picture.pixelColor(x, y);
            count += colour.red() > 200 && colour.green() > 90 && colour.green() < 166 &&
                     colour.blue() < 40;
        }
    return count;
}

class ViewMemoryTest : public ProjectTest
{
protected:
    void SetUp() override
    {
        ProjectTest::SetUp();
        m_previous = qInstallMessageHandler(&Collect);
    }
    void TearDown() override
    {
        qInstallMessageHandler(m_previous);
        ProjectTest::TearDown();
    }

    QtMessageHandler m_previous = nullptr;
};
} // namespace

bool AllocationFailsNow(std::size_t size)
{
    return tbFailing && size >= kFailFrom;
}

TEST_F(ViewMemoryTest, TheCanvasTellsItHasNoMemoryForAPictureAndShowsTheNextOne)
{
    CMainUI& controller = Controller();
    controller.ShowWindow(true);
    CHdrCanvas& canvas = *controller.GetCanvasView()->GetCanvas();
    canvas.RefreshControlImage(false);
    ASSERT_FALSE(canvas.IsShowingNoMemory());
    const QImage before = canvas.grab().toImage();

    {
        const CFailingAllocations failing;
        canvas.RefreshControlImage(false);
    }
    EXPECT_TRUE(canvas.IsShowingNoMemory());
    EXPECT_EQ(Logged(QString("Canvas: ") + CNoPictureMemory::sm_szNotice), 1);
    EXPECT_GT(NoticePixels(canvas.grab().toImage()), NoticePixels(before) + 20);

    canvas.RefreshControlImage(false);
    EXPECT_FALSE(canvas.IsShowingNoMemory());
    EXPECT_EQ(NoticePixels(canvas.grab().toImage()), NoticePixels(before));
}

TEST_F(ViewMemoryTest, TheRenderViewTellsItHasNoMemoryForAPictureAndShowsTheNextOne)
{
    CMainUI& controller = Controller();
    Project().m_nGlowvexMaxPasses = 16;
    ASSERT_TRUE(controller.StartupGlowvex());
    controller.ShowWindow(true);
    controller.InitialiseGlowvexFromProject(true, false);
    ASSERT_TRUE(QTest::qWaitFor(
        [&controller] { return !controller.GetGlowvexController()->IsModelLoading(); }, 60000));
    CRenderView* page = controller.GetDock("Render View")->findChild<CRenderView*>();
    ASSERT_NE(page, nullptr);
    ASSERT_TRUE(QTest::qWaitFor([page] { return page->GetProgressBar()->value() == 100; }, 60000));
    CRenderViewCtrl* view = page->GetSiteForGlowvexCtrl();
    ASSERT_NE(view->GetDisplayImage(), nullptr);
    ASSERT_FALSE(view->IsShowingNoMemory());
    // Headless, the dock is not laid out: the view takes the picture's size.
    view->resize(view->GetDisplayImage()->size());
    const QImage before = view->grab().toImage();

    {
        const CFailingAllocations failing;
        view->RefreshGlowvexImage();
    }
    EXPECT_TRUE(view->IsShowingNoMemory());
    EXPECT_EQ(Logged(QString("Render view: ") + CNoPictureMemory::sm_szNotice), 1);
    EXPECT_GT(NoticePixels(view->grab().toImage()), NoticePixels(before) + 20);

    view->RefreshGlowvexImage();
    EXPECT_FALSE(view->IsShowingNoMemory());
    EXPECT_EQ(NoticePixels(view->grab().toImage()), NoticePixels(before));
}
