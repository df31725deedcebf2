#pragma once

class QWidget;

// A person's wait: while a modal dialog, file dialog, question box or popup menu is open (a box
// that only informs works on nothing and is no wait), while a gesture is under way (a mouse
// button held in the program's windows, a drag and drop over them), or while one of these scopes
// lives, the program waits for a person. Host requests are then answered at once, and those that
// would change the project or hide its windows are refused (the host link decides, from here,
// for every dialog and gesture alike). Work that waits for a person without a modal widget of its
// own for all of its length (the production render) opens a scope. GUI thread only.
class CPersonsWait
{
public:
    CPersonsWait();
    ~CPersonsWait();
    CPersonsWait(const CPersonsWait&) = delete;
    CPersonsWait& operator=(const CPersonsWait&) = delete;

    static bool IsOpen();
    // From now on the application's mouse and drag events are followed, so that a gesture under
    // way is a wait; once per application, after it is made (later calls do nothing).
    static void FollowGestures();
    // A mouse button is held or a drag and drop is over a window, as the events followed tell,
    // as far as the window system (where it can say) still has them.
    static bool GestureUnderWay();
    // A box that asks nothing (an error or warning box, a message box with one button): it
    // works on nothing, so it is no wait.
    static bool InformsOnly(const QWidget* window);
    // Closes the open popup menus, then the modal widgets from the top one down, dialogs as
    // cancelled (a host's exit).
    static void CloseAll();
    // Closes the modal widgets from the top one down to, not including, below (all when null),
    // dialogs as cancelled; each is logged with whose after its title.
    static void CloseModals(const QWidget* below, const char* whose);
};
