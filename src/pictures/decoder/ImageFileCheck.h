#pragma once

#include <OpenImageIO/imageio.h>

#include <string>

class CFileBytes;

// Whether the size a picture file declares in its header can be believed, before its reader
// allocates for it: no side longer than g_nLongestImageSide, no more than
// g_nLargestImagePixels, an OpenEXR or TIFF file holding every chunk (strip, tile) its tables
// list, and a PNG or JPEG file holding at least the coded bytes its pixels need; all found
// without reading pixels.
// format is the reader's name (NamePictureFormat), spec the header it read; path is only for
// the readers' messages. On failure error says why.
bool CheckImageFileClaim(const CFileBytes& bytes, const std::string& format,
                         const OIIO::ImageSpec& spec, const std::string& path,
                         std::string& error);
