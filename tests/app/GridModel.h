#pragma once

#include <fstream>
#include <string>

// Writes an OBJ model of a bumpy square grid of cells x cells quads (two triangles each): with
// 700 cells some 30 MB of text, which the renderer takes seconds to read.
inline bool WriteGridModel(const std::string& path, int cells)
{
    std::ofstream out(path);
    for (int y = 0; y <= cells; ++y)
        for (int x = 0; x <= cells; ++x)
            out << "v " << x * 0.01 << ' ' << y * 0.01 << ' ' << ((x ^ y) & 3) * 0.002 << '\n';
    for (int y = 0; y < cells; ++y)
        for (int x = 0; x < cells; ++x)
        {
            const int a = y * (cells + 1) + x + 1;
            const int b = a + cells + 1;
            out << "f " << a << ' ' << a + 1 << ' ' << b << "\nf " << a + 1 << ' ' << b + 1 << ' '
                << b << '\n';
        }
    return out.good();
}
