#pragma once

#include <cstdint>

// File type of exported maps and live-update files. A production render may instead go live: to
// the host, in the host's proxy image format.
enum eExportFileTypes : int32_t
{
    eEFT_OpenEXR = 0,
    eEFT_RadianceHDR = 1,
    eEFT_Live = 2,
};
