#pragma once

#include <cstdint>

// The files of an area light's image that a host asks for (32-bit in the host-link records).
enum eZARIMLightImageDataFormat : uint32_t
{
    // One colour file, premultiplied by alpha.
    ZARIM_LIDF_PREMULT_RGB = 0,
    // One file with colour and alpha.
    ZARIM_LIDF_RGBA = 1,
    // A colour file and an alpha file (the alpha in all three channels).
    ZARIM_LIDF_RGB_AAA = 2,
    ZARIM_LIDF_PREMULT_RGB_AAA = 3,
    // A colour file and the alpha file as an 8-bit TIFF.
    ZARIM_LIDF_RGB_8BIT_AAA_TIFF = 4,
    // One file with premultiplied colour and alpha.
    ZARIM_LIDF_PREMULT_RGBA = 5,
    ZARIM_LIDF_PREMULT_RGB_8BIT_AAA_TIFF = 6,
};
