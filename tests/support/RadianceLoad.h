#pragma once

#include "core/CCacheColour.h"

#include <cstdio>
#include <string>

// Reading back what the program's Radiance writer wrote, through the decoder's Radiance reader:
// for tests, a bench and a fuzz target; the studio itself reads pictures only through the
// decoder process.

// Reads a Radiance picture into a new buffer (array new; the caller frees it with array delete)
// of width x height pixels with alpha 1, scanlines in file order. On failure no buffer is handed
// out and a text, followed by the path and "]", is appended to error.
bool LoadHDR(const char* path, int& width, int& height, CCacheColour** data, std::string& error);
// The same from an open file, read from its current position; path only names it in texts.
bool LoadHDR(std::FILE* file, const char* path, int& width, int& height, CCacheColour** data,
             std::string& error);
