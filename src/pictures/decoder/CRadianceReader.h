#pragma once

#include "pictures/decoder/CPictureBand.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

// Reads a Radiance RGBE picture within bounds: the header is taken only when it is short and
// the file's bytes can hold the scanlines it claims, and every run and record is checked
// against its scanline. Pixels come as the picture is shown, in bands its resolution line
// places (scanlines may run bottom-up, right to left, or be columns), or scanline by scanline
// in file order.
class CRadianceReader
{
public:
    // Reads size bytes at offset of the file into buffer; fewer at its end or on an error.
    using ReadAt = std::function<size_t(uint8_t* buffer, size_t size, unsigned long long offset)>;

    // Reads of an open descriptor at explicit offsets, leaving its own offset alone.
    static ReadAt FromDescriptor(int descriptor, unsigned long long size);

    // A file of size bytes read through readAt.
    CRadianceReader(ReadAt readAt, unsigned long long size);

    // Longest header read, resolution line included: headers are a few lines.
    static constexpr unsigned long long sm_nLongestHeader = 1ull << 20;

    // Reads the header and resolution line; false with the reason when they are not a picture
    // this reads: a header of at most sm_nLongestHeader bytes, at most g_nLargestImagePixels
    // pixels, no side longer than g_nLongestImageSide, and scanlines the file's size can hold.
    bool ReadHeader(std::string& reason);
    // The picture as shown: its X and Y resolution.
    int Width() const { return static_cast<int>(m_bYMajor ? m_nLength : m_nCount); }
    int Height() const { return static_cast<int>(m_bYMajor ? m_nCount : m_nLength); }
    // The scanlines as stored: their length and count.
    int ScanlineLength() const { return static_cast<int>(m_nLength); }
    int ScanlineCount() const { return static_cast<int>(m_nCount); }

    // Reads the picture as shown, channels (3 or 4, alpha 1) floats a pixel, in bands of a few
    // tens of megabytes each handed to take, which answers false when it cannot keep it;
    // rowsDone is told now and then how many rows' worth are decoded. False when the data ends
    // early or does not fit its scanlines, or take refused a band.
    bool Read(int channels, const std::function<bool(const CPictureBand&)>& take,
              const std::function<void(int rowsDone)>& rowsDone);
    // Reads every scanline in file order into the line lineFor gives for it, pixels in file
    // order, telling rowsDone now and then; a null line is only checked to be filled by its
    // records. False when the data ends early or does not fit its scanlines.
    bool ReadScanlines(int channels, const std::function<float*(int scanline)>& lineFor,
                       const std::function<void(int scanlinesDone)>& scanlinesDone);

private:
    int Get();
    void Unget(int c) { m_nPushed = c; }
    bool Read(uint8_t* out, size_t n);
    bool Refill();
    void Rewind();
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
    // Scanlines are rows (else columns); the axes' directions, Radiance's Y pointing up.
    bool m_bYMajor = true;
    bool m_bXDecreasing = false;
    bool m_bYDecreasing = true;
    std::vector<uint8_t> m_vecPlanes;
};
