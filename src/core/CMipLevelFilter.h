#pragma once

#include "core/CCacheColour.h"

#include <limits>
#include <memory>
#include <vector>

// Makes the MIP levels of a float image of RGB or RGBA pixels, each smaller level bilinear at
// its pixel centres from the one before (a box filter where a side halves exactly). A level is
// kept (its pixels stored, RGBA) or made (its rows filtered from its parent's rows whenever
// they are asked for), so a large level need never be stored. Lat-long maps get averaged pole
// rows and a closed seam on every level, and rows weighted by their solid angle when a level
// is shrunk.
class CMipLevelFilter
{
public:
    // One MIP level. A kept level reads its rows from m_pPixels (the caller's, or m_vStore); a
    // made level filters them from its parent's final rows. Lat-long levels keep the averages
    // of their pole rows.
    struct Level
    {
        const float* m_pPixels = nullptr;
        int m_nChannels = 4;
        Level* m_pParent = nullptr;
        int m_nWidth = 0;
        int m_nHeight = 0;
        std::vector<CCacheColour> m_vStore;
        CCacheColour m_Top{};
        CCacheColour m_Bottom{};
        // Of each pixel of a row: the parent's column to its left and the weight of the next.
        std::vector<int> m_vColumns;
        std::vector<float> m_vWeights;
        // The parent's final rows used last: row number, first column and end column; and the
        // slot used last.
        int m_nParentRow[2][3] = {{-1, 0, 0}, {-1, 0, 0}};
        std::vector<CCacheColour> m_vParentRows[2];
        int m_nLastSlot = 0;
    };

    // Levels from this one on are at most a 64th of level 0's pixels: worth keeping.
    static constexpr int sm_nFirstKeptLevel = 3;

    explicit CMipLevelFilter(bool latLong) : m_bLatLong(latLong) {}

    // Level 0 on the caller's pixels: width x height pixels of channels (3 or 4) floats, top
    // row first; alpha is 1 where there is none.
    std::unique_ptr<Level> Top(const float* pixels, int channels, int width, int height) const;
    // The next smaller level (each side halved, at least 1), made from its parent's rows when
    // they are needed, or kept (then it no longer needs its parent).
    std::unique_ptr<Level> Shrink(Level& from, bool keep) const;
    // Level 0 on the caller's pixels (as Top) and the smaller levels after it down to 1 x 1,
    // at most most levels in all: those before sm_nFirstKeptLevel made, the rest kept.
    std::vector<std::unique_ptr<Level>> Chain(const float* pixels, int channels, int width,
                                              int height,
                                              int most = std::numeric_limits<int>::max()) const;
    // Pixels x0 to x1 (not included) of row y of the level as it is served. Rows of a kept
    // level may be asked for from several threads; those of a made level from one at a time.
    void FinalRow(Level& level, int y, int x0, int x1, CCacheColour* row) const;

private:
    // The same before the pole rows and the seam are closed.
    void FilteredRow(Level& level, int y, int x0, int x1, CCacheColour* row) const;
    // Columns x0 to x1 of final row y of a made level's parent; the level keeps the last two
    // it asked for.
    const CCacheColour* ParentRow(Level& level, int y, int x0, int x1) const;
    void AverageEdges(Level& level) const;

    bool m_bLatLong;
};
