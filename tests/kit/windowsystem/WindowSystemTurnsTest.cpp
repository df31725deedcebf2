// The person's wait as the X window system tells it, under Xvfb with input made through the
// server's test extension and a drag source of another process: a gesture whose end Qt never
// delivers (a release or a drag leave aimed at a window a modal one blocks, a drag source that
// dies, a drag of our own cancelled outside the windows) lets the host in within a second of its
// end, the pointer not moved, and at once where the window system has the end already; a gesture
// really under way holds the host off, also under another program's window.
#include "kit/CPersonsWait.h"

#include <gtest/gtest.h>

#include <QAbstractNativeEventFilter>
#include <QApplication>
#include <QDialog>
#include <QDrag>
#include <QElapsedTimer>
#include <QMimeData>
#include <QProcess>
#include <QTest>
#include <QTimer>
#include <QWidget>

#include <xcb/xcb.h>
#include <xcb/xtest.h>

#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <set>

namespace {

// The promise: the host's next change is let in within this long of the gesture's end.
constexpr int kGestureEndMs = 1000;
// What the window system and the other program are given to do their part.
constexpr int kPatienceMs = 20000;
constexpr int kNudgeMs = 100;

constexpr xcb_keysym_t kEscape = 0xff1b;

// The window system's places used: the program's window, the other program's, a dialog, and a
// point outside all of them.
const QRect kStudio(0, 0, 400, 300);
const QPoint kCanvas(200, 150);
const QPoint kSource(600, 0);
const QPoint kInSource(700, 100);
const QRect kDialog(500, 500, 200, 100);
const QPoint kOutside(1000, 900);
// Another program's window over the canvas's middle.
const QPoint kOverCanvas(100, 50);

constexpr int kLeftButton = 1;
constexpr int kBackButton = 8;
constexpr int kForwardButton = 9;

bool WaitUntil(const std::function<bool()>& condition, int ms)
{
    QElapsedTimer clock;
    clock.start();
    while (!condition()) {
        if (clock.elapsed() > ms)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    return true;
}

bool PersonWaits()
{
    return CPersonsWait::IsOpen();
}

// Within the promise of the gesture's end, the host is let in.
bool HostLetInInTime()
{
    return WaitUntil([] { return !CPersonsWait::IsOpen(); }, kGestureEndMs);
}

// The person's hand: input made by the X server's test extension on a connection of its own,
// each step done by the server before the call returns.
class CFakeInput
{
public:
    CFakeInput()
        : m_connection(xcb_connect(nullptr, nullptr))
    {
        if (xcb_connection_has_error(m_connection))
            return;
        m_root = xcb_setup_roots_iterator(xcb_get_setup(m_connection)).data->root;
    }
    ~CFakeInput() { xcb_disconnect(m_connection); }
    CFakeInput(const CFakeInput&) = delete;
    CFakeInput& operator=(const CFakeInput&) = delete;

    bool Works() const { return m_root != XCB_NONE; }
    void MoveTo(QPoint at) { Fake(XCB_MOTION_NOTIFY, 0, at); }
    void Press(int button = kLeftButton)
    {
        m_held.insert(button);
        Fake(XCB_BUTTON_PRESS, static_cast<uint8_t>(button));
    }
    void Release(int button = kLeftButton)
    {
        m_held.erase(button);
        Fake(XCB_BUTTON_RELEASE, static_cast<uint8_t>(button));
    }
    void ReleaseAll()
    {
        for (const int button : std::set<int>(m_held))
            Release(button);
    }
    // The window exists no more: the server has destroyed it.
    bool Gone(xcb_window_t window)
    {
        xcb_generic_error_t* error = nullptr;
        xcb_get_window_attributes_reply_t* const reply = xcb_get_window_attributes_reply(
            m_connection, xcb_get_window_attributes(m_connection, window), &error);
        const bool gone = !reply && error && error->error_code == XCB_WINDOW;
        free(reply);
        free(error);
        return gone;
    }
    // As a window manager gives a window the keyboard.
    void Focus(const QWidget& window)
    {
        xcb_set_input_focus(m_connection, XCB_INPUT_FOCUS_POINTER_ROOT,
                            static_cast<xcb_window_t>(window.winId()), XCB_CURRENT_TIME);
        free(xcb_get_input_focus_reply(m_connection, xcb_get_input_focus(m_connection), nullptr));
    }
    void Type(xcb_keysym_t keysym)
    {
        const xcb_keycode_t key = Keycode(keysym);
        Fake(XCB_KEY_PRESS, key);
        Fake(XCB_KEY_RELEASE, key);
    }

private:
    void Fake(uint8_t type, uint8_t detail, QPoint at = QPoint())
    {
        xcb_test_fake_input(m_connection, type, detail, XCB_CURRENT_TIME, m_root,
                            static_cast<int16_t>(at.x()), static_cast<int16_t>(at.y()), 0);
        free(xcb_get_input_focus_reply(m_connection, xcb_get_input_focus(m_connection), nullptr));
    }

    xcb_keycode_t Keycode(xcb_keysym_t keysym)
    {
        const xcb_setup_t* setup = xcb_get_setup(m_connection);
        const int count = setup->max_keycode - setup->min_keycode + 1;
        xcb_get_keyboard_mapping_reply_t* const reply = xcb_get_keyboard_mapping_reply(
            m_connection,
            xcb_get_keyboard_mapping(m_connection, setup->min_keycode, static_cast<uint8_t>(count)),
            nullptr);
        xcb_keycode_t found = 0;
        if (reply) {
            const xcb_keysym_t* keysyms = xcb_get_keyboard_mapping_keysyms(reply);
            const int length = xcb_get_keyboard_mapping_keysyms_length(reply);
            for (int i = 0; i < length && !found; ++i) {
                if (keysyms[i] == keysym)
                    found = static_cast<xcb_keycode_t>(setup->min_keycode +
                                                       i / reply->keysyms_per_keycode);
            }
        }
        free(reply);
        return found;
    }

    xcb_connection_t* m_connection;
    xcb_window_t m_root = XCB_NONE;
    std::set<int> m_held;
};

// The drag messages another program sends to our windows, as the window system delivers them.
class CDragMessages final : public QAbstractNativeEventFilter
{
public:
    CDragMessages()
    {
        xcb_connection_t* const connection = xcb_connect(nullptr, nullptr);
        m_enter = Atom(connection, "XdndEnter");
        m_position = Atom(connection, "XdndPosition");
        m_leave = Atom(connection, "XdndLeave");
        xcb_disconnect(connection);
        QCoreApplication::instance()->installNativeEventFilter(this);
    }

    int positions = 0;
    int leaves = 0;
    // The source window the last drag entered with.
    xcb_window_t source = XCB_NONE;

    bool nativeEventFilter(const QByteArray& eventType, void* message, long*) override
    {
        const auto* event = static_cast<const xcb_generic_event_t*>(message);
        if (eventType != "xcb_generic_event_t" ||
            (event->response_type & 0x7f) != XCB_CLIENT_MESSAGE)
            return false;
        const auto* client = static_cast<const xcb_client_message_event_t*>(message);
        const xcb_atom_t type = client->type;
        if (type == m_enter)
            source = client->data.data32[0];
        positions += type == m_position ? 1 : 0;
        leaves += type == m_leave ? 1 : 0;
        return false;
    }

private:
    static xcb_atom_t Atom(xcb_connection_t* connection, const char* name)
    {
        xcb_intern_atom_reply_t* const reply = xcb_intern_atom_reply(
            connection,
            xcb_intern_atom(connection, 0, static_cast<uint16_t>(std::strlen(name)), name),
            nullptr);
        const xcb_atom_t atom = reply ? reply->atom : XCB_NONE;
        free(reply);
        return atom;
    }

    xcb_atom_t m_enter = XCB_NONE;
    xcb_atom_t m_position = XCB_NONE;
    xcb_atom_t m_leave = XCB_NONE;
};

// Another program with a window at the place given (kSource unless said) that starts a drag where
// a button is pressed in it.
class CDragSource
{
public:
    explicit CDragSource(QPoint at = kSource)
    {
        m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_process.start(DRAG_SOURCE, {QString::number(at.x()), QString::number(at.y())});
        m_bReady = m_process.waitForReadyRead(kPatienceMs) && m_process.readLine() == "ready\n";
    }
    ~CDragSource()
    {
        m_process.kill();
        m_process.waitForFinished(kPatienceMs);
    }
    bool Ready() const { return m_bReady; }
    void Die()
    {
        m_process.kill();
        m_process.waitForFinished(kPatienceMs);
    }

private:
    QProcess m_process;
    bool m_bReady = false;
};

// A widget that starts a drag of our own where a button is pressed in it; while the drag runs,
// duringDrag is called from its event loop until it returns false.
class CDragWidget final : public QWidget
{
public:
    using QWidget::QWidget;

    std::function<bool()> duringDrag;
    bool ended = false;

protected:
    void mousePressEvent(QMouseEvent*) override
    {
        QTimer steps;
        connect(&steps, &QTimer::timeout, this, [&] {
            if (!duringDrag())
                steps.stop();
        });
        steps.start(10);
        auto* drag = new QDrag(this);
        auto* data = new QMimeData;
        data->setText("dragged from the program");
        drag->setMimeData(data);
        drag->exec(Qt::CopyAction);
        ended = true;
    }
};

class WindowSystemTurnsTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { CPersonsWait::FollowGestures(); }

    void SetUp() override
    {
        ASSERT_EQ(QGuiApplication::platformName(), "xcb");
        ASSERT_TRUE(m_input.Works());
        m_input.MoveTo(kOutside);
        m_studio.setGeometry(kStudio);
        m_canvas.setGeometry(0, 0, kStudio.width(), kStudio.height());
        m_canvas.setAcceptDrops(true);
        m_studio.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&m_studio, kPatienceMs));
        ASSERT_TRUE(TakesTheKeyboard(m_studio));
        ASSERT_FALSE(CPersonsWait::IsOpen());
    }

    void TearDown() override
    {
        m_input.ReleaseAll();
        m_input.MoveTo(kOutside);
    }

    // A modal dialog over the program's window, the active window.
    void ShowDialog()
    {
        m_dialog.setWindowModality(Qt::ApplicationModal);
        m_dialog.setGeometry(kDialog);
        m_dialog.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&m_dialog, kPatienceMs));
        ASSERT_TRUE(TakesTheKeyboard(m_dialog));
    }

    bool TakesTheKeyboard(const QWidget& window)
    {
        m_input.Focus(window);
        return WaitUntil(
            [&] { return QGuiApplication::focusWindow() == window.windowHandle(); }, kPatienceMs);
    }

    // A drag from the other program brought over the canvas.
    void DragOverTheCanvas(CDragSource& source)
    {
        ASSERT_TRUE(source.Ready());
        m_input.MoveTo(kInSource);
        m_input.Press();
        ASSERT_TRUE(NudgedOverTheCanvasUntil(PersonWaits));
    }

    // A drag's source sends no new position while it waits for the answer to the last one, so
    // the pointer is moved by a pixel over the canvas until the condition holds.
    bool NudgedOverTheCanvasUntil(const std::function<bool()>& condition)
    {
        QElapsedTimer clock;
        clock.start();
        for (int nudge = 0; clock.elapsed() < kPatienceMs; ++nudge) {
            m_input.MoveTo(kCanvas + QPoint(nudge % 2, 0));
            if (WaitUntil(condition, kNudgeMs))
                return true;
        }
        return false;
    }

    CFakeInput m_input;
    CDragMessages m_messages;
    QWidget m_studio;
    QWidget m_canvas{&m_studio};
    QDialog m_dialog{&m_studio};
};

// The side buttons too, of which the core pointer state has no bits.
TEST_F(WindowSystemTurnsTest, AReleaseLostUnderAModalDialogClosedByAKey)
{
    for (const int button : {kLeftButton, kBackButton, kForwardButton}) {
        SCOPED_TRACE(button);
        m_input.MoveTo(kCanvas);
        m_input.Press(button);
        ASSERT_TRUE(WaitUntil(PersonWaits, kPatienceMs));

        // Held through a dialog opened and closed from the keyboard, the button still holds.
        ShowDialog();
        m_input.Type(kEscape);
        ASSERT_TRUE(WaitUntil([&] { return !m_dialog.isVisible(); }, kPatienceMs));
        EXPECT_TRUE(CPersonsWait::IsOpen());

        ShowDialog();
        m_input.Release(button);
        m_input.Type(kEscape);
        ASSERT_TRUE(WaitUntil([&] { return !m_dialog.isVisible(); }, kPatienceMs));
        // The server had the release before the key that closed the dialog.
        EXPECT_FALSE(CPersonsWait::IsOpen());
    }
}

TEST_F(WindowSystemTurnsTest, ADragSourceThatDiesOverAWindow)
{
    CDragSource source;
    DragOverTheCanvas(source);
    // Over the window, its source alive, the drag holds.
    EXPECT_TRUE(CPersonsWait::IsOpen());

    const int positions = m_messages.positions;
    ASSERT_TRUE(NudgedOverTheCanvasUntil([&] { return m_messages.positions > positions; }));
    EXPECT_TRUE(CPersonsWait::IsOpen());

    source.Die();
    EXPECT_TRUE(HostLetInInTime());
}

// A window of another program that takes input (a drag's icon) mapped under the pointer, above
// the canvas: the drag is still over the canvas until its source leaves or dies.
TEST_F(WindowSystemTurnsTest, ADragUnderAnotherProgramsWindow)
{
    const std::pair<const char*, std::function<void(CDragSource&)>> endings[] = {
        {"the source leaves",
         [&](CDragSource&) {
             const int leaves = m_messages.leaves;
             m_input.MoveTo(kOutside);
             ASSERT_TRUE(WaitUntil([&] { return m_messages.leaves > leaves; }, kPatienceMs));
         }},
        {"the source dies",
         [&](CDragSource& source) {
             source.Die();
             ASSERT_TRUE(WaitUntil([&] { return m_input.Gone(m_messages.source); }, kPatienceMs));
         }}};
    for (const auto& [name, end] : endings) {
        SCOPED_TRACE(name);
        CDragSource source;
        DragOverTheCanvas(source);
        CDragSource cover(kOverCanvas);
        ASSERT_TRUE(cover.Ready());
        EXPECT_TRUE(CPersonsWait::IsOpen());

        end(source);
        EXPECT_FALSE(CPersonsWait::IsOpen());
        m_input.ReleaseAll();
    }
}

TEST_F(WindowSystemTurnsTest, ADragLeaveDuringADialog)
{
    CDragSource source;
    DragOverTheCanvas(source);
    ShowDialog();
    m_input.MoveTo(kOutside);
    ASSERT_TRUE(WaitUntil([&] { return m_messages.leaves > 0; }, kPatienceMs));
    m_dialog.reject();
    // The drag goes on outside the windows: no wait of ours.
    EXPECT_TRUE(HostLetInInTime());
}

// A drag of the program's own taken outside its windows and cancelled there by a key: the
// release goes to what is under the pointer, not to us.
TEST_F(WindowSystemTurnsTest, AnOwnDragCancelledOutsideTheWindows)
{
    CDragWidget preset(&m_canvas);
    preset.setGeometry(0, 0, kStudio.width(), kStudio.height());
    preset.show();
    int step = 0;
    bool heldWhileDragging = false;
    preset.duringDrag = [&] {
        heldWhileDragging = heldWhileDragging || CPersonsWait::IsOpen();
        if (step++ == 0)
            m_input.MoveTo(kOutside);
        else
            m_input.Type(kEscape);
        return step < 2;
    };
    m_input.MoveTo(kCanvas);
    m_input.Press();
    ASSERT_TRUE(WaitUntil([&] { return preset.ended; }, kPatienceMs));
    EXPECT_TRUE(heldWhileDragging);
    // The button is still held: the gesture goes on.
    EXPECT_TRUE(CPersonsWait::IsOpen());
    m_input.Release();
    EXPECT_TRUE(HostLetInInTime());
}

} // namespace
