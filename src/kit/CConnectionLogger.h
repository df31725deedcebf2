#pragma once

#include "kit/CLoggingSectionContainer.h"

// Brackets the handling of one incoming host request in the log.
class CConnectionLogger : public CLoggingSectionContainer
{
public:
    CConnectionLogger()
        : CLoggingSectionContainer("[>A--]--Incoming Connection--",
                                   "[>A--]--Connection Complete--")
    {
    }
};
