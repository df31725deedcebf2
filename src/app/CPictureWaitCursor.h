#pragma once

#include "pictures/CPictureDecoder.h"

// Shows the busy cursor while the GUI thread waits for a picture from the decoder process, and
// keeps the windows painted meanwhile (no user input is taken until the wait is over).
class CPictureWaitCursor : public IPictureWait
{
public:
    void Waiting(double seconds, double done) override;
    void Finished() override;

private:
    bool m_bShown = false;
};
