#include "kit/CWindowSystemGestures.h"

#include <QDropEvent>
#include <QGuiApplication>
#include <QWindow>
#include <QX11Info>

#include <cstdlib>
#include <set>

namespace {

xcb_atom_t Atom(xcb_connection_t* connection, const char* name)
{
    const xcb_intern_atom_cookie_t cookie =
        xcb_intern_atom(connection, 0, static_cast<uint16_t>(strlen(name)), name);
    xcb_intern_atom_reply_t* const reply = xcb_intern_atom_reply(connection, cookie, nullptr);
    const xcb_atom_t atom = reply ? reply->atom : XCB_NONE;
    free(reply);
    return atom;
}

// The window under the pointer one level below window; none when the pointer is not in it.
xcb_window_t ChildUnderPointer(xcb_connection_t* connection, xcb_window_t window)
{
    xcb_query_pointer_reply_t* const reply =
        xcb_query_pointer_reply(connection, xcb_query_pointer(connection, window), nullptr);
    const xcb_window_t child = reply && reply->same_screen ? reply->child : XCB_NONE;
    free(reply);
    return child;
}

// A window manager puts a frame or two between the root and a program's window.
constexpr int kDeepestWindow = 8;

} // namespace

std::unique_ptr<CWindowSystemGestures> CWindowSystemGestures::ForThisApplication()
{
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
{
    QCoreApplication::instance()->installNativeEventFilter(this);
}

// The filter's own destructor takes it out of the application's list.
CWindowSystemGestures::~CWindowSystemGestures() = default;

Qt::MouseButtons CWindowSystemGestures::Held(Qt::MouseButtons buttons) const
{
    xcb_query_pointer_reply_t* const reply =
        xcb_query_pointer_reply(m_connection, xcb_query_pointer(m_connection, m_root), nullptr);
    if (!reply)
        return buttons;
    const uint16_t mask = reply->mask;
    free(reply);
    for (const auto& [button, held] : {std::pair{Qt::LeftButton, XCB_BUTTON_MASK_1},
                                       std::pair{Qt::MiddleButton, XCB_BUTTON_MASK_2},
                                       std::pair{Qt::RightButton, XCB_BUTTON_MASK_3}}) {
        if (!(mask & held))
            buttons &= ~Qt::MouseButtons(button);
    }
    return buttons;
}

bool CWindowSystemGestures::DragUnderWay() const
{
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
    free(reply);
    return reply != nullptr;
}

bool CWindowSystemGestures::PointerOverOurWindow() const
{
    std::set<xcb_window_t> ours;
    for (const QWindow* window : QGuiApplication::topLevelWindows()) {
        if (window->handle() && window->isVisible())
            ours.insert(static_cast<xcb_window_t>(window->winId()));
    }
    xcb_window_t window = m_root;
    for (int depth = 0; depth < kDeepestWindow && window != XCB_NONE; ++depth) {
        window = ChildUnderPointer(m_connection, window);
        if (ours.count(window))
            return true;
    }
    return false;
}

bool CWindowSystemGestures::nativeEventFilter(const QByteArray& eventType, void* message, long*)
{
    if (eventType != "xcb_generic_event_t")
        return false;
    const auto* event = static_cast<const xcb_generic_event_t*>(message);
    if ((event->response_type & 0x7f) != XCB_CLIENT_MESSAGE)
        return false;
    const auto* client = static_cast<const xcb_client_message_event_t*>(message);
    if (client->format != 32)
        return false;
    const xcb_window_t source = client->data.data32[0];
    if (client->type == m_enter)
        m_source = source;
    else if ((client->type == m_leave || client->type == m_drop) && source == m_source)
        m_source = XCB_NONE;
    return false;
}
