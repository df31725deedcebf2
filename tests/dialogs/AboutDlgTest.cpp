/*
 * Starts the about box on a fake controller and checks its texts, geometry and closing by reading
 * its widgets directly. The expected positions are chained from the picture's bottom edge down to
 * the button and on to the dialog's size, so a change in an upper row shifts what is expected
 * below it.
 */
#include "dialogs/CAboutDlg.h"

#include "FakeController.h"
#include "kit/CButtonsOK.h"
#include "kit/CStaticImage.h"

#include <QFontMetrics>
#include <QLabel>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>

namespace {

std::vector<std::string> Lines(const CAboutDlg& about)
{
    std::vector<std::string> lines;
    for (const QLabel* label : about.m_apLines)
        lines.push_back(label->text().toStdString());
    return lines;
}

} // namespace

TEST(AboutDlgTest, ShowsTheFiveLinesUnderThePictureAndAFixedSize)
{
    CFakeController fake;
    CAboutDlg about("MW", nullptr, fake);
    ASSERT_TRUE(about.Startup("Lumerin 5.4.1", "Current Plugin: Bridge - v2.1", "Render View: v7 ",
                              "studio.qmb", "API Versions: 15 [MainApp] - 15 [DLL] - 12 [Host]"));
    EXPECT_EQ(Lines(about), (std::vector<std::string>{
                                "Lumerin 5.4.1", "Current Plugin: Bridge - v2.1",
                                "Render View: v7 ", "Project: studio.qmb",
                                "API Versions: 15 [MainApp] - 15 [DLL] - 12 [Host]"}));
    EXPECT_EQ(about.windowTitle(), "About");

    const int width = about.m_pImage->width();
    ASSERT_GT(width, 0);
    // QRect::bottom() is the last row inside the rectangle, so adding 11 leaves ten free rows.
    const int pictureBottom = about.m_pImage->geometry().bottom();
    EXPECT_EQ(about.m_apLines[0]->geometry(), QRect(0, pictureBottom + 11, width, 60));
    // A line is 20 pixels high, or as high as its font and frame need.
    QLabel& line = *about.m_apLines[1];
    // The part of the label's height that its frame and margins take from the text.
    const int frame = line.height() - line.contentsRect().height();
    const int height = std::max(20, QFontMetrics(line.font()).height() + frame);
    // The first label covers offsets 11 to 70 below the picture; ten free rows then lead to 81.
    EXPECT_EQ(line.geometry(), QRect(0, pictureBottom + 81, width, height));
    EXPECT_EQ(about.m_apLines[2]->y(), about.m_apLines[1]->geometry().bottom() + 1);
    EXPECT_EQ(about.m_apLines[4]->y(), about.m_apLines[3]->geometry().bottom() + 1);
    EXPECT_EQ(about.m_pOkButton->y(), about.m_apLines[4]->geometry().bottom() + 11);
    EXPECT_EQ(about.m_pOkButton->x(), width / 2 - about.m_pOkButton->width() / 2);
    EXPECT_EQ(about.size(), QSize(width, about.m_pOkButton->geometry().bottom() + 11));
    // Equal limits are what keep the user from resizing the dialog.
    EXPECT_EQ(about.minimumSize(), about.maximumSize());
    EXPECT_EQ(about.palette().color(QPalette::Window), QColor(60, 60, 61));
}

TEST(AboutDlgTest, UnsavedProjectAndLongLinesKeepTheDialogsWidth)
{
    CFakeController fake;
    CAboutDlg about("MW", nullptr, fake);
    const std::string longLine(400, 'W');
    ASSERT_TRUE(about.Startup(longLine, "Current Plugin Version: N/A",
                              "Render View: <Version Unknown Until Opened> ", "",
                              "API Version: N/A"));
    // The empty project argument gives this notice in place of the "Project: " line.
    EXPECT_EQ(Lines(about)[3], "--- Current project not saved ---");
    EXPECT_EQ(about.width(), about.m_pImage->width());
    EXPECT_EQ(about.m_apLines[0]->width(), about.m_pImage->width());
}

TEST(AboutDlgTest, OkEndsWithOne)
{
    CFakeController fake;
    CAboutDlg about("MW", nullptr, fake);
    ASSERT_TRUE(about.Startup("a", "b", "c", "d", "e"));
    about.show();
    // A simulated click also covers the button's connection to the dialog, which calling a slot
    // would skip.
    QTest::mouseClick(about.m_pOkButton, Qt::LeftButton);
    EXPECT_EQ(about.result(), 1);
    EXPECT_FALSE(about.isVisible());
}
