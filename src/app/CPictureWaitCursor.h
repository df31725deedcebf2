#pragma once

#include "pictures/CPictureDecoder.h"

// Shows the busy cursor while the GUI thread waits for a picture from the decoder process. The
// wait runs no event loop: nothing else runs on the GUI thread until the picture is in.
class CPictureWaitCursor : public IPictureWait
{
public:
    void Waiting(double seconds, double done) override;
    void Finished() override;

private:
    bool m_bShown = false;
};
