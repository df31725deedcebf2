#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

// Reads a Radiance RGBE picture within bounds: the header is taken only when the file's bytes
// can hold the scanlines it claims, and every run and record is checked against its scanline.
// Pixels are decoded straight into the caller's lines, scanlines in file order.
class CRadianceReader
{
public:
    // Reads size bytes at offset of the file into buffer; fewer at its end or on an error.
    using ReadAt = std::function<size_t(uint8_t* buffer, size_t size, unsigned long long offset)>;

    // Reads of an open descriptor at explicit offsets, leaving its own offset alone.
    static ReadAt FromDescriptor(int descriptor, unsigned long long size);

    // A file of size bytes read through readAt.
    CRadianceReader(ReadAt readAt, unsigned long long size);

    // Reads the header and resolution line; false with the reason when they are not a picture
    // this reads: of at most g_nLargestImagePixels pixels, no side longer than
    // g_nLongestImageSide, and scanlines the file's size can hold.
    bool ReadHeader(std::string& reason);
    // The scanline length and count.
    int Width() const { return static_cast<int>(m_nLength); }
    int Height() const { return static_cast<int>(m_nCount); }

    // Reads every scanline after the header into the line lineFor gives for its row, channels
    // (3 or 4, alpha 1) floats a pixel, telling rowsDone now and then; a null line is only
    // checked to be filled by its records. False when the data ends early or does not fit its
    // scanlines.
    bool Read(int channels, const std::function<float*(int row)>& lineFor,
              const std::function<void(int rowsDone)>& rowsDone);

private:
    int Get();
    void Unget(int c) { m_nPushed = c; }
    bool Read(uint8_t* out, size_t n);
    bool Refill();
    bool ReadHeaderLine(std::string& line);
    bool ReadOldScanline(float* line, int channels, unsigned filled);
    bool ReadScanline(float* line, int channels);

    ReadAt m_ReadAt;
    unsigned long long m_nSize;
    std::vector<uint8_t> m_vecBuffer;
    // File offset of the buffer's first byte.
    unsigned long long m_nBufferStart = 0;
    size_t m_nPos = 0;
    size_t m_nEnd = 0;
    int m_nPushed = -1;
    unsigned long long m_nDataStart = 0;
    unsigned m_nLength = 0;
    unsigned m_nCount = 0;
    std::vector<uint8_t> m_vecPlanes;
};
