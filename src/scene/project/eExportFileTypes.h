#pragma once

#include <cstdint>

// File type of exported maps and live-update files.
enum eExportFileTypes : int32_t
{
    eEFT_OpenEXR = 0,
    eEFT_RadianceHDR = 1,
};
