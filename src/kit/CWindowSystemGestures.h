#pragma once

#include <QAbstractNativeEventFilter>

#include <xcb/xcb.h>

#include <memory>
#include <optional>
#include <vector>

// What the X window system says now of the person's gesture: the buttons held, and whether a
// drag and drop is under way over one of the program's windows. It follows the drags that other
// programs offer to those windows from the window system's own messages, which reach it even
// where Qt drops them (a window a modal one blocks). GUI thread only.
class CWindowSystemGestures final : public QAbstractNativeEventFilter
{
public:
    // Follows the application's window system when it is X (the xcb platform); null elsewhere.
    static std::unique_ptr<CWindowSystemGestures> ForThisApplication();
    CWindowSystemGestures(xcb_connection_t* connection, xcb_window_t root);
    ~CWindowSystemGestures() override;
    CWindowSystemGestures(const CWindowSystemGestures&) = delete;
    CWindowSystemGestures& operator=(const CWindowSystemGestures&) = delete;

    // Of the buttons given, those the window system has held now. Without its input extension
    // it tells only of left, middle and right; the others are then kept.
    Qt::MouseButtons Held(Qt::MouseButtons buttons) const;
    // A drag whose source lives (the program's own drag while it runs, or another program's
    // whose window still exists and has neither left nor dropped) with the pointer in the area
    // of one of the program's windows, whatever other window lies above it there.
    bool DragUnderWay() const;

    bool nativeEventFilter(const QByteArray& eventType, void* message, long* result) override;

private:
    // The buttons the pointer holds as the input extension tells them (bit n for button n);
    // nothing when it cannot tell.
    std::optional<std::vector<uint32_t>> HeldByThePointer() const;
    bool SourceAlive() const;
    bool PointerOverOurWindow() const;

    xcb_connection_t* m_connection;
    xcb_window_t m_root;
    xcb_atom_t m_enter = XCB_NONE;
    xcb_atom_t m_leave = XCB_NONE;
    xcb_atom_t m_drop = XCB_NONE;
    // The pointer the input extension is asked of; none without the extension.
    uint16_t m_pointer = 0;
    // Another program's drag over one of our windows, from its enter to its leave or drop.
    xcb_window_t m_source = XCB_NONE;
};
