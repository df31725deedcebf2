#pragma once

#include <algorithm>
#include <fstream>
#include <string>

// A Radiance picture of width x height pixels all of one colour, run-length coded as the
// format defines: a few bytes a row however wide.
inline void WriteFlatRadiance(const std::string& path, int width, int height)
{
    std::ofstream out(path, std::ios::binary);
    out << "#?RADIANCE\nFORMAT=32-bit_rle_rgbe\n\n-Y " << height << " +X " << width << "\n";
    std::string row = {2, 2, static_cast<char>(width >> 8), static_cast<char>(width & 0xFF)};
    for (const unsigned char value : {128, 64, 32, 129}) {
        for (int left = width; left > 0; left -= 127) {
            row.push_back(static_cast<char>(128 + std::min(left, 127)));
            row.push_back(static_cast<char>(value));
        }
    }
    for (int y = 0; y < height; ++y)
        out << row;
}
