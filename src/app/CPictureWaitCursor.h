#pragma once

#include "pictures/CPictureDecoder.h"

#include <QObject>

#include <functional>
#include <utility>

// Shows the busy cursor while the GUI thread waits for a picture from the decoder process. The
// wait runs no event loop: nothing else runs on the GUI thread until the picture is in. The
// cursor goes when the event loop next runs, so it also covers what the GUI thread does with
// the picture after the wait.
class CPictureWaitCursor : public IPictureWait
{
public:
    CPictureWaitCursor() = default;
    CPictureWaitCursor(const CPictureWaitCursor&) = delete;
    CPictureWaitCursor& operator=(const CPictureWaitCursor&) = delete;
    // A cursor still shown goes with it.
    ~CPictureWaitCursor() override;
    // Waits are given up once gone says that whoever they are for has gone (set from any thread).
    void GiveUpWhen(std::function<bool()> gone) { m_Gone = std::move(gone); }
    bool Waiting(double seconds, double done) override;
    void Finished() override;

private:
    std::function<bool()> m_Gone;
    bool m_bShown = false;
    // Set while the cursor waits for the event loop to go.
    bool m_bFinished = false;
    // Whom the event loop's call to take the cursor back belongs to: gone with this.
    QObject m_Restorer;
};
