#pragma once

#include <OpenImageIO/imagebufalgo.h>

// OpenImageIO's make-texture mode for a texture-option set; false for none of 1, 2 and 4.
bool SelectTextureMode(unsigned textureOptions, OIIO::ImageBufAlgo::MakeTextureMode& mode);
