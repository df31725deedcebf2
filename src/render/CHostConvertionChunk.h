#pragma once

struct CCacheColour;
class CLiveRenderData;

// One band of rows copied from the renderer's copy of the map into the host's copy, shifted in
// longitude and optionally mirrored.
class CHostConvertionChunk
{
public:
    // source and destination point at the band's first row of each image.
    CHostConvertionChunk(const CCacheColour* source, CCacheColour* destination, int rowCount,
                         int width, bool mirror, int shift);
    virtual ~CHostConvertionChunk() = default;

    // Column x goes to (x + shift) mod width, or mirrored to (width - 1 - x - shift) mod width.
    static void ProcessConversionChunk(CHostConvertionChunk* band);

    // Copies source into destination (of the same size) in row bands on the worker pool by the
    // band rule on the source's height. False when the sizes differ.
    static bool ConvertImage(CLiveRenderData& source, CLiveRenderData& destination, bool mirror,
                             int shift);
    // Rows first to end - 1 of one width-wide image into another, on the calling thread.
    static void ConvertRows(const CCacheColour* source, CCacheColour* destination, int width,
                            int first, int end, bool mirror, int shift);

private:
    const CCacheColour* m_pSource;
    CCacheColour* m_pDestination;
    int m_nRowCount;
    int m_nWidth;
    bool m_bMirror;
    int m_nShift;
};
