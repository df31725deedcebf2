#pragma once

#include <cstdint>

// How the program was started.
enum eStartUpMode : int32_t
{
    eSUM_Standalone = 0,
    eSUM_Live = 1,
    eSUM_Slave = 2,
};
