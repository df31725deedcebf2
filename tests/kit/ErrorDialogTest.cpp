/*
 * Runs the message boxes as a user would meet them and checks the answer, the log lines, the look,
 * and the order in which queued boxes open. A blocking show call is wrapped in WhileShown, whose
 * timer finds the open box through ShownBox and lets an action click, press Return or close it.
 * Boxes raised under a defer scope or a host request hold open later from the event loop, so those
 * tests poll with a repeating timer instead. Look and alignment are read from dialogs that are
 * built and started but not shown.
 */
#include "kit/CButtonsCancel.h"
#include "kit/CButtonsNo.h"
#include "kit/CButtonsOK.h"
#include "kit/CButtonsYes.h"
#include "kit/CDummySettings.h"
#include "kit/CErrorDialog.h"
#include "kit/CHostRequestHold.h"
#include "kit/ZarimText.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QLabel>
#include <QTest>
#include <QTextDocument>
#include <QTimer>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

namespace {

// Collects the debug messages written while it lives.
class LogCapture
{
public:
    // Installing a handler returns the one it replaces. The destructor puts that one back, so
    // captures must end in the reverse order of their start.
    LogCapture() { m_previous = qInstallMessageHandler(&LogCapture::Handler); }
    ~LogCapture() { qInstallMessageHandler(m_previous); }

    // Static because Qt takes a plain function pointer as handler, which cannot carry an object.
    // The lines therefore outlive a capture, and a test clears them before it starts.
    static std::vector<std::string>& Lines()
    {
        static std::vector<std::string> lines;
        return lines;
    }

private:
    static void Handler(QtMsgType type, const QMessageLogContext&, const QString& text)
    {
        // Warnings and other kinds are dropped, so a message from Qt itself does not upset the
        // exact comparison of the log.
        if (type == QtDebugMsg)
            Lines().push_back(text.toStdString());
    }

    QtMessageHandler m_previous;
};

// Finds a visible box among the application's top-level widgets, or returns null when none is up.
// It serves boxes that the show functions create themselves and never hand to the caller.
CErrorDialog* ShownBox()
{
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        auto* box = qobject_cast<CErrorDialog*>(widget);
        if (box && box->isVisible())
            return box;
    }
    return nullptr;
}

// Runs show(), doing action on the box once it is up; reports whether a box came up.
bool WhileShown(const std::function<void()>& show,
                const std::function<void(CErrorDialog*)>& action)
{
    // Stays false when show() returns without running an event loop: the timer then dies with this
    // function before it can fire.
    bool shown = false;
    QTimer timer;
    timer.setSingleShot(true);
    QObject::connect(&timer, &QTimer::timeout, [&] {
        CErrorDialog* box = ShownBox();
        shown = box != nullptr;
        if (box)
            action(box);
    });
    // Must be started before show(), which blocks until the box closes. The zero timeout fires in
    // the box's own event loop, once the box is up.
    timer.start(0);
    show();
    return shown;
}

// Compares the exact class name from the meta-object, so a subclass of the button would not match.
// A missing button fails the test instead of passing unnoticed.
void Click(CErrorDialog* box, const char* buttonClass)
{
    for (QWidget* child : box->findChildren<QWidget*>()) {
        if (std::string(child->metaObject()->className()) == buttonClass) {
            QTest::mouseClick(child, Qt::LeftButton);
            return;
        }
    }
    ADD_FAILURE() << "no " << buttonClass;
}

void TickDontShow(CErrorDialog* box)
{
    auto* tick = box->findChild<QCheckBox*>();
    // A failed ASSERT leaves only this helper; the calling action goes on, so the box can still be
    // closed.
    ASSERT_NE(tick, nullptr);
    EXPECT_EQ(tick->text(), "Don't show this message again");
    QTest::mouseClick(tick, Qt::LeftButton);
}

// Sends Return to the box and not to a button, so the answer comes from the box's default
// handling. The box must be active first.
void PressReturn(CErrorDialog* box)
{
    box->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(box));
    QTest::keyClick(box, Qt::Key_Return);
}

// Ends the box without any button, which is the case that must not count as consent.
void CloseByTitleBar(CErrorDialog* box)
{
    box->close();
}

const CErrorDialog::eErrorDialogFlags g_eCentre = CErrorDialog::EDF_CENTRE;

TEST(ErrorDialogTest, EveryKindLogsItsMessageAndAnswers)
{
    QWidget parent;
    parent.show();
    const std::string message = "Light 3 has no image";
    using Action = std::function<void(CErrorDialog*)>;
    struct Case
    {
        const char* name;
        std::function<int()> show;
        Action action;
        // 0 for the kinds that return nothing, 0 or 1 for the "don't show" kind, and a QMessageBox
        // button value for the questions.
        int expectedAnswer;
        std::vector<std::string> expectedLog;
    };
    auto warning = [&] {
        CErrorDialog::ShowWarning(&parent, message, g_eCentre);
        return 0;
    };
    auto dontShow = [&] {
        return CErrorDialog::ShowWarningWithDontShowMeAgainOption(&parent, message, g_eCentre)
                   ? 1
                   : 0;
    };
    auto yesNo = [&] {
        return static_cast<int>(CErrorDialog::ShowYesNo(&parent, message, g_eCentre));
    };
    auto yesNoCancel = [&] {
        return static_cast<int>(CErrorDialog::ShowYesNoCancel(&parent, message, g_eCentre));
    };
    auto error = [&] {
        CErrorDialog::ShowError(&parent, message, g_eCentre);
        return 0;
    };
    const Action ok = [](CErrorDialog* box) { Click(box, "CButtonsOK"); };
    const std::string warned = "WarningDlg: " + message;
    const std::string asked = "YesNoDlg: " + message;
    const std::string askedThree = "YesNoCancelDlg: " + message;
    // Closing a question returns Abort, but the log names the mildest button: "No" with two
    // buttons, "Cancel" with three. In the "don't show" kind the tick counts only with OK or
    // Return; ticked and then closed gives 0.
    const Case cases[] = {
        {"error, OK", error, ok, 0, {"ErrorDlg: " + message}},
        {"error, Return", error, PressReturn, 0, {"ErrorDlg: " + message}},
        {"warning, OK", warning, ok, 0, {warned}},
        {"warning, closed", warning, CloseByTitleBar, 0, {warned}},
        {"don't show, OK", dontShow, ok, 0, {warned}},
        {"don't show, ticked, OK", dontShow,
         [&](CErrorDialog* box) {
             TickDontShow(box);
             ok(box);
         },
         1, {warned}},
        {"don't show, ticked and unticked, OK", dontShow,
         [&](CErrorDialog* box) {
             TickDontShow(box);
             TickDontShow(box);
             ok(box);
         },
         0, {warned}},
        {"don't show, ticked, Return", dontShow,
         [&](CErrorDialog* box) {
             TickDontShow(box);
             PressReturn(box);
         },
         1, {warned}},
        {"don't show, ticked, closed", dontShow,
         [&](CErrorDialog* box) {
             TickDontShow(box);
             CloseByTitleBar(box);
         },
         0, {warned}},
        {"yes/no, Yes", yesNo, [](CErrorDialog* box) { Click(box, "CButtonsYes"); },
         QMessageBox::Yes, {asked, "YesNoDlg Answer: Yes"}},
        {"yes/no, No", yesNo, [](CErrorDialog* box) { Click(box, "CButtonsNo"); }, QMessageBox::No,
         {asked, "YesNoDlg Answer: No"}},
        {"yes/no, Return", yesNo, PressReturn, QMessageBox::Yes, {asked, "YesNoDlg Answer: Yes"}},
        {"yes/no, closed", yesNo, CloseByTitleBar, QMessageBox::Abort,
         {asked, "YesNoDlg Answer: No"}},
        {"yes/no/cancel, Yes", yesNoCancel, [](CErrorDialog* box) { Click(box, "CButtonsYes"); },
         QMessageBox::Yes, {askedThree, "YesNoCancelDlg Answer: Yes"}},
        {"yes/no/cancel, No", yesNoCancel, [](CErrorDialog* box) { Click(box, "CButtonsNo"); },
         QMessageBox::No, {askedThree, "YesNoCancelDlg Answer: No"}},
        {"yes/no/cancel, Cancel", yesNoCancel,
         [](CErrorDialog* box) { Click(box, "CButtonsCancel"); }, QMessageBox::Cancel,
         {askedThree, "YesNoCancelDlg Answer: Cancel"}},
        {"yes/no/cancel, Return", yesNoCancel, PressReturn, QMessageBox::Yes,
         {askedThree, "YesNoCancelDlg Answer: Yes"}},
        {"yes/no/cancel, closed", yesNoCancel, CloseByTitleBar, QMessageBox::Abort,
         {askedThree, "YesNoCancelDlg Answer: Cancel"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LogCapture log;
        LogCapture::Lines().clear();
        // No case expects -1, so a show function that never ran cannot pass.
        int answer = -1;
        EXPECT_TRUE(WhileShown([&] { answer = c.show(); }, c.action));
        EXPECT_EQ(answer, c.expectedAnswer);
        EXPECT_EQ(LogCapture::Lines(), c.expectedLog);
        // The box must be gone by the time the show call returns, or the next case would find it.
        EXPECT_EQ(ShownBox(), nullptr);
    }
}

TEST(ErrorDialogTest, ErrorWithoutParentOnlyLogs)
{
    LogCapture log;
    LogCapture::Lines().clear();
    // Without a parent no box may open, so WhileShown reports false. The action would only end a
    // box that came up after all, so that the test fails instead of hanging.
    EXPECT_FALSE(WhileShown([] { CErrorDialog::ShowError(nullptr, "Disk full", g_eCentre); },
                            [](CErrorDialog* box) { box->done(1); }));
    EXPECT_EQ(LogCapture::Lines(), std::vector<std::string>{"ErrorDlg: Disk full"});
}

TEST(ErrorDialogTest, ErrorShowsAHiddenParentWhileTheBoxRuns)
{
    // Deliberately not shown. The error has to make it visible for as long as the box runs and
    // hide it again afterwards.
    QWidget mainWindow;
    bool parentVisible = false;
    EXPECT_TRUE(WhileShown([&] { CErrorDialog::ShowError(&mainWindow, "Lost", g_eCentre); },
                           [&](CErrorDialog* box) {
                               parentVisible = mainWindow.isVisible();
                               EXPECT_EQ(box->parentWidget(), &mainWindow);
                               Click(box, "CButtonsOK");
                           }));
    EXPECT_TRUE(parentVisible);
    EXPECT_FALSE(mainWindow.isVisible());
}

// Tells the message from the icon by its lack of a pixmap, and returns null if each label has one.
QLabel* MessageLabel(CErrorDialog& box)
{
    for (QLabel* label : box.findChildren<QLabel*>()) {
        if (label->pixmap(Qt::ReturnByValue).isNull())
            return label;
    }
    return nullptr;
}

// The label holds rich text, so it is rendered through a document to get what the user reads: tags
// disappear, entities become characters and line breaks become newlines.
QString ShownText(QLabel* label)
{
    QTextDocument document;
    document.setHtml(label->text());
    return document.toPlainText();
}

TEST(ErrorDialogTest, BoxLayoutAndLook)
{
    CErrorDialog box(nullptr, "one\ntwo\nthree", CErrorDialog::ET_ERROR, scDummySettings,
                     CErrorDialog::EDF_CENTRE);
    ASSERT_TRUE(box.Startup());
    EXPECT_EQ(box.windowTitle(), "Lumerin");
    EXPECT_TRUE(box.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    EXPECT_TRUE(box.windowFlags().testFlag(Qt::WindowCloseButtonHint));
    // The result starts as Abort, which is why a box closed without a button answers Abort.
    EXPECT_EQ(box.m_eResult, QMessageBox::Abort);

    QLabel* message = MessageLabel(box);
    ASSERT_NE(message, nullptr);
    EXPECT_EQ(message->textFormat(), Qt::RichText);
    EXPECT_TRUE(message->openExternalLinks());
    EXPECT_TRUE(message->textInteractionFlags().testFlag(Qt::TextSelectableByMouse));
    EXPECT_TRUE(message->textInteractionFlags().testFlag(Qt::LinksAccessibleByKeyboard));
    EXPECT_EQ(ShownText(message).split('\n'),
              QStringList({"one", "two", "three"}));

    const QImage errorIcon(":/res/IconError.bmp");
    const QImage warningIcon(":/res/IconWarning.bmp");
    // Two null images compare equal, so a missing resource would otherwise let the icon check pass
    // with no icon at all.
    ASSERT_FALSE(errorIcon.isNull());
    ASSERT_FALSE(warningIcon.isNull());
    struct Case
    {
        CErrorDialog::eErrorType type;
        const QImage* icon;
        int okButtons;
        // Also the expected number of No buttons, since Yes and No come as a pair.
        int yesButtons;
        int cancelButtons;
        bool tick;
    };
    const Case cases[] = {
        {CErrorDialog::ET_ERROR, &errorIcon, 1, 0, 0, false},
        {CErrorDialog::ET_WARNING, &warningIcon, 1, 0, 0, false},
        {CErrorDialog::ET_WARNING_DONT_SHOW, &warningIcon, 1, 0, 0, true},
        {CErrorDialog::ET_YES_NO, &warningIcon, 0, 1, 0, false},
        {CErrorDialog::ET_YES_NO_CANCEL, &warningIcon, 0, 1, 1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        CErrorDialog kind(nullptr, "m", c.type, scDummySettings, CErrorDialog::EDF_NONE);
        ASSERT_TRUE(kind.Startup());
        QImage shownIcon;
        for (QLabel* label : kind.findChildren<QLabel*>()) {
            if (!label->pixmap(Qt::ReturnByValue).isNull())
                shownIcon = label->pixmap(Qt::ReturnByValue).toImage();
        }
        // QImage equality includes the pixel format, and the trip through a pixmap can change it,
        // so both sides are converted first.
        EXPECT_EQ(shownIcon.convertToFormat(QImage::Format_RGB32),
                  c.icon->convertToFormat(QImage::Format_RGB32));
        EXPECT_EQ(kind.findChildren<CButtonsOK*>().size(), c.okButtons);
        EXPECT_EQ(kind.findChildren<CButtonsYes*>().size(), c.yesButtons);
        EXPECT_EQ(kind.findChildren<CButtonsNo*>().size(), c.yesButtons);
        EXPECT_EQ(kind.findChildren<CButtonsCancel*>().size(), c.cancelButtons);
        EXPECT_EQ(kind.findChild<QCheckBox*>() != nullptr, c.tick);
    }

    // 7 matches none of the kinds in the table, and Startup must refuse it.
    CErrorDialog unknown(nullptr, "m", static_cast<CErrorDialog::eErrorType>(7), scDummySettings,
                         CErrorDialog::EDF_NONE);
    EXPECT_FALSE(unknown.Startup());
}

TEST(ErrorDialogTest, AlignmentFlags)
{
    struct Case
    {
        CErrorDialog::eErrorDialogFlags flags;
        Qt::Alignment horizontal;
    };
    // The value 3 is no single flag used here and must end up centred. For EDF_NONE the expected
    // value is read from a fresh QLabel, so it follows Qt's default.
    const Case cases[] = {
        {CErrorDialog::EDF_CENTRE, Qt::AlignHCenter},
        {CErrorDialog::EDF_LEFT, Qt::AlignLeft},
        {static_cast<CErrorDialog::eErrorDialogFlags>(3), Qt::AlignHCenter},
        {CErrorDialog::EDF_NONE, QLabel().alignment() & Qt::AlignHorizontal_Mask},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.flags);
        CErrorDialog box(nullptr, "m", CErrorDialog::ET_WARNING, scDummySettings, c.flags);
        ASSERT_TRUE(box.Startup());
        EXPECT_EQ(MessageLabel(box)->alignment() & Qt::AlignHorizontal_Mask, c.horizontal);
    }
}

TEST(ErrorDialogTest, EscapedFileTextShowsLiterally)
{
    const std::string name = "<a href='file:///etc'>x</a> & <b>y</b>.exr";
    // Only the name is escaped; the line break belongs to the message. Unescaped, the tags would
    // be taken as markup and vanish from the shown text.
    CErrorDialog box(nullptr, "Cannot open " + ZarimEscaped(name) + "\nTry again",
                     CErrorDialog::ET_ERROR, scDummySettings, CErrorDialog::EDF_NONE);
    ASSERT_TRUE(box.Startup());
    EXPECT_EQ(ShownText(MessageLabel(box)),
              QString::fromStdString("Cannot open " + name + "\nTry again"));
}


// Boxes raised while a host request is answered wait for its end, and a box raised while
// another runs waits for that one: they come one at a time, in order.
TEST(ErrorDialogTest, DeferredBoxesComeAfterTheScopeOneAtATime)
{
    QWidget parent;
    parent.show();
    {
        const CErrorDialog::CDeferScope request;
        CErrorDialog::ShowError(&parent, "first", g_eCentre);
        CErrorDialog::ShowWarning(&parent, "second", g_eCentre);
        // Gives the queue a chance to open a box too early; both must still be waiting after it.
        QCoreApplication::processEvents();
        EXPECT_EQ(ShownBox(), nullptr);
        EXPECT_EQ(CErrorDialog::QueuedBoxCount(), 2u);
    }
    std::vector<std::string> seen;
    int mostOpen = 0;
    bool closedCalled = false;
    QTimer poll;
    // The show calls no longer block, so a repeating timer looks for each box. While "first" is
    // open it raises a third one, which must line up behind "second" and not open on top.
    QObject::connect(&poll, &QTimer::timeout, [&] {
        CErrorDialog* box = ShownBox();
        if (!box)
            return;
        int open = 0;
        for (QWidget* widget : QApplication::topLevelWidgets())
            open += qobject_cast<CErrorDialog*>(widget) && widget->isVisible() ? 1 : 0;
        mostOpen = std::max(mostOpen, open);
        seen.push_back(box->m_strMessage);
        if (box->m_strMessage == "first")
            CErrorDialog::ShowError(&parent, "raised while first is open", g_eCentre,
                                    [&] { closedCalled = true; });
        Click(box, "CButtonsOK");
    });
    poll.start(5);
    QElapsedTimer clock;
    clock.start();
    // Stops after three boxes or ten seconds, so a box that never comes fails the test instead of
    // blocking it.
    while (seen.size() < 3 && clock.elapsed() < 10000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    // One more pass lets work left by the last click run before the results are checked.
    QCoreApplication::processEvents();
    EXPECT_EQ(seen, (std::vector<std::string>{"first", "second", "raised while first is open"}));
    EXPECT_EQ(mostOpen, 1);
    EXPECT_TRUE(closedCalled);
    EXPECT_EQ(CErrorDialog::QueuedBoxCount(), 0u);
}

// Work that holds host requests waits in a loop of its own: a box queued before it does not
// open there, and comes once the last hold has ended, when the hold's receiver hears of the end
// too, from the event loop.
TEST(ErrorDialogTest, QueuedBoxWaitsForTheEndOfHeldWork)
{
    QWidget parent;
    parent.show();
    QObject receiver;
    std::vector<std::string> seen;
    CHostRequestHold::CallWhenReleased(&receiver, [&] { seen.push_back("released"); });
    {
        const CHostRequestHold work(std::chrono::minutes(1));
        {
            const CHostRequestHold nested(std::chrono::minutes(1));
            const CErrorDialog::CDeferScope request;
            CErrorDialog::ShowError(&parent, "queued", g_eCentre);
        }
        // The inner hold has ended, but the outer one still counts.
        EXPECT_TRUE(CHostRequestHold::IsHeld());
        // A real event loop running for 200 ms, in which the queued box could open if the hold did
        // not keep it back.
        QEventLoop loop;
        QTimer::singleShot(200, &loop, &QEventLoop::quit);
        loop.exec();
        EXPECT_EQ(ShownBox(), nullptr);
        EXPECT_EQ(CErrorDialog::QueuedBoxCount(), 1u);
    }
    EXPECT_FALSE(CHostRequestHold::IsHeld());
    // The last hold has just ended, yet the receiver has heard nothing: the call must come from
    // the event loop and not from the hold's destructor.
    EXPECT_TRUE(seen.empty());
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (CErrorDialog* box = ShownBox()) {
            seen.push_back(box->m_strMessage);
            Click(box, "CButtonsOK");
        }
    });
    poll.start(5);
    QElapsedTimer clock;
    clock.start();
    while (seen.size() < 2 && clock.elapsed() < 10000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    // The box and the release call may come in either order, so the list is sorted before it is
    // compared.
    std::sort(seen.begin(), seen.end());
    EXPECT_EQ(seen, (std::vector<std::string>{"queued", "released"}));
    // The callback registered above refers to the local list, so it is replaced by an empty one
    // before the list goes away.
    CHostRequestHold::CallWhenReleased(nullptr, {});
}

} // namespace
