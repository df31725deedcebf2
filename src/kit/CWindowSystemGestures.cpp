/*
 * Asks the X server which mouse buttons are still down and whether a drag and drop is running over
 * the program's windows. Held prefers the input extension's pointer, looked up once at
 * construction, and falls back to the core pointer's button mask. DragUnderWay needs both a live
 * drag source and the pointer inside one of the windows. That source is either Qt's own drag or
 * the window that the native event filter recorded from Xdnd messages.
 */
#include "kit/CWindowSystemGestures.h"

#include <QDropEvent>
#include <QGuiApplication>
#include <QWindow>
#include <QX11Info>

#include <xcb/xinput.h>

#include <cstdlib>
#include <cstring>

namespace {

xcb_atom_t Atom(xcb_connection_t* connection, const char* name)
{
    // The 0 lets the server create a name it does not know yet, so the atom is usable even before
    // any drag has taken place.
    const xcb_intern_atom_cookie_t cookie =
        xcb_intern_atom(connection, 0, static_cast<uint16_t>(strlen(name)), name);
    xcb_intern_atom_reply_t* const reply = xcb_intern_atom_reply(connection, cookie, nullptr);
    const xcb_atom_t atom = reply ? reply->atom : XCB_NONE;
    free(reply);
    return atom;
}

// The pointer the input extension answers for this client (the master pointer it follows);
// none when the server has no such extension.
uint16_t ClientPointer(xcb_connection_t* connection)
{
    const xcb_query_extension_reply_t* const extension =
        xcb_get_extension_data(connection, &xcb_input_id);
    // Tested before the request, because xcb shuts the connection down when asked to send one for
    // an absent extension. This reply belongs to xcb's cache and must not be freed.
    if (!extension || !extension->present)
        return 0;
    xcb_generic_error_t* error = nullptr;
    xcb_input_xi_get_client_pointer_reply_t* const reply = xcb_input_xi_get_client_pointer_reply(
        connection, xcb_input_xi_get_client_pointer(connection, XCB_NONE), &error);
    // Device number 0 means all devices in the protocol, so it is free to stand for no pointer
    // here.
    const uint16_t pointer = reply && reply->set ? reply->deviceid : 0;
    free(reply);
    free(error);
    return pointer;
}

// X numbers a button as Qt does: 1 left, 2 middle, 3 right, and from 8 on the extra buttons,
// Qt's bits from BackButton on.
int XButton(Qt::MouseButton button)
{
    switch (button) {
    case Qt::LeftButton:
        return 1;
    case Qt::MiddleButton:
        return 2;
    case Qt::RightButton:
        return 3;
    default:
        // X reports wheel steps as buttons 4 to 7, hence the jump to 8. BackButton gives 8,
        // ForwardButton, one bit higher, gives 9, and MaxMouseButton gives 31.
        for (unsigned extra = Qt::BackButton, number = 8; extra <= Qt::MaxMouseButton;
             extra <<= 1, ++number) {
            if (button == extra)
                return static_cast<int>(number);
        }
        return 0;
    }
}

} // namespace

std::unique_ptr<CWindowSystemGestures> CWindowSystemGestures::ForThisApplication()
{
    // The constructor installs its filter on the application object unchecked, so that object has
    // to exist by now. Callers get null on other platforms.
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance()) ||
        !QX11Info::isPlatformX11() || !QX11Info::connection())
        return nullptr;
    return std::make_unique<CWindowSystemGestures>(QX11Info::connection(),
                                                   static_cast<xcb_window_t>(QX11Info::appRootWindow()));
}

CWindowSystemGestures::CWindowSystemGestures(xcb_connection_t* connection, xcb_window_t root)
    : m_connection(connection)
    , m_root(root)
    , m_enter(Atom(connection, "XdndEnter"))
    , m_leave(Atom(connection, "XdndLeave"))
    , m_drop(Atom(connection, "XdndDrop"))
    , m_pointer(ClientPointer(connection))
{
    QCoreApplication::instance()->installNativeEventFilter(this);
}

// The filter's own destructor takes it out of the application's list.
CWindowSystemGestures::~CWindowSystemGestures() = default;

// Narrows the given buttons to those still down and adds none. When neither query gets a reply,
// the buttons come back unchanged.
Qt::MouseButtons CWindowSystemGestures::Held(Qt::MouseButtons buttons) const
{
    if (const std::optional<std::vector<uint32_t>> held = HeldByThePointer()) {
        Qt::MouseButtons still;
        for (unsigned bit = 0; bit < 32; ++bit) {
            const auto button = static_cast<Qt::MouseButton>(1u << bit);
            const auto number = static_cast<size_t>(XButton(button));
            // The button number indexes a bit set of 32-bit words: ForwardButton, number 9, is bit
            // 9 of word 0. The size test covers a server that sends fewer words, and number 0
            // marks a button X has no number for.
            if (buttons.testFlag(button) && number != 0 && number / 32 < held->size() &&
                ((*held)[number / 32] & (1u << (number % 32))))
                still |= button;
        }
        return still;
    }
    xcb_query_pointer_reply_t* const reply =
        xcb_query_pointer_reply(m_connection, xcb_query_pointer(m_connection, m_root), nullptr);
    if (!reply)
        return buttons;
    const uint16_t mask = reply->mask;
    free(reply);
    // The core mask has no bits for the extra buttons, so those stay in the answer as they were
    // given.
    for (const auto& [button, bit] : {std::pair{Qt::LeftButton, XCB_BUTTON_MASK_1},
                                      std::pair{Qt::MiddleButton, XCB_BUTTON_MASK_2},
                                      std::pair{Qt::RightButton, XCB_BUTTON_MASK_3}}) {
        if (!(mask & bit))
            buttons &= ~Qt::MouseButtons(button);
    }
    return buttons;
}

std::optional<std::vector<uint32_t>> CWindowSystemGestures::HeldByThePointer() const
{
    // No value sends Held to the core pointer; an empty vector would instead mean that nothing is
    // held.
    if (m_pointer == 0)
        return std::nullopt;
    xcb_generic_error_t* error = nullptr;
    xcb_input_xi_query_pointer_reply_t* const reply = xcb_input_xi_query_pointer_reply(
        m_connection, xcb_input_xi_query_pointer(m_connection, m_root, m_pointer), &error);
    free(error);
    if (!reply)
        return std::nullopt;
    // The words lie inside the reply, so they are copied out before it is freed.
    const uint32_t* const words = xcb_input_xi_query_pointer_buttons(reply);
    std::vector<uint32_t> held(words, words + xcb_input_xi_query_pointer_buttons_length(reply));
    free(reply);
    return held;
}

bool CWindowSystemGestures::DragUnderWay() const
{
    // The source is tested first, so without one no window is queried.
    return SourceAlive() && PointerOverOurWindow();
}

bool CWindowSystemGestures::SourceAlive() const
{
    // The drag manager names the source of the program's own drag only while that drag runs.
    const QDropEvent probe(QPointF(), Qt::IgnoreAction, nullptr, Qt::NoButton, Qt::NoModifier);
    if (probe.source())
        return true;
    if (m_source == XCB_NONE)
        return false;
    xcb_get_window_attributes_reply_t* const reply = xcb_get_window_attributes_reply(
        m_connection, xcb_get_window_attributes(m_connection, m_source), nullptr);
    // A reply shows that the source window still exists. One that vanished without a leave or drop
    // message gives an error and a null reply, so its drag does not count as running for ever.
    free(reply);
    return reply != nullptr;
}

bool CWindowSystemGestures::PointerOverOurWindow() const
{
    // Where the pointer is in each window of ours that takes input, not which window is under
    // it: another program's window may lie above ours there (a drag's icon).
    struct Asked {
        xcb_query_pointer_cookie_t pointer;
        xcb_get_geometry_cookie_t size;
    };
    // All requests go out before the first reply is awaited: three windows cost about one round
    // trip, not six.
    std::vector<Asked> asked;
    for (const QWindow* window : QGuiApplication::topLevelWindows()) {
        // A window without a handle is skipped, as winId() would create its native window.
        if (window->handle() && window->isVisible() &&
            !window->flags().testFlag(Qt::WindowTransparentForInput)) {
            const auto id = static_cast<xcb_window_t>(window->winId());
            asked.push_back(
                {xcb_query_pointer(m_connection, id), xcb_get_geometry(m_connection, id)});
        }
    }
    bool over = false;
    // The loop runs on after a hit because each reply has to be collected and freed.
    for (const Asked& each : asked) {
        xcb_query_pointer_reply_t* const pointer =
            xcb_query_pointer_reply(m_connection, each.pointer, nullptr);
        xcb_get_geometry_reply_t* const size =
            xcb_get_geometry_reply(m_connection, each.size, nullptr);
        // On another screen the server reports position 0, 0, which would pass for inside, hence
        // same_screen. A window 200 wide holds x from 0 to 199.
        if (pointer && size && pointer->same_screen && pointer->win_x >= 0 &&
            pointer->win_y >= 0 && pointer->win_x < size->width && pointer->win_y < size->height)
            over = true;
        free(pointer);
        free(size);
    }
    return over;
}

// Returns false on each path, so Qt still handles every message itself.
bool CWindowSystemGestures::nativeEventFilter(const QByteArray& eventType, void* message, long*)
{
    if (eventType != "xcb_generic_event_t")
        return false;
    const auto* event = static_cast<const xcb_generic_event_t*>(message);
    // The top bit marks events sent by another client, as Xdnd messages are: 161 becomes 33, the
    // client message type.
    if ((event->response_type & 0x7f) != XCB_CLIENT_MESSAGE)
        return false;
    const auto* client = static_cast<const xcb_client_message_event_t*>(message);
    if (client->format != 32)
        return false;
    const xcb_window_t source = client->data.data32[0];
    // A leave or drop counts only from the recorded source: after an enter from A and then one
    // from B, a late leave from A keeps B.
    if (client->type == m_enter)
        m_source = source;
    else if ((client->type == m_leave || client->type == m_drop) && source == m_source)
        m_source = XCB_NONE;
    return false;
}
