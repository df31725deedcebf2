/*
 * Decodes Radiance RGBE scanlines from a buffered byte source into float pixels. ReadHeader has to
 * succeed first: it checks the claimed size against the limits and the file's bytes, then sets the
 * length, count, directions and data start that the decoding calls rely on. Read and ReadScanlines
 * both rewind to that data start and pull scanlines through ReadScanline, which tells run-length
 * coded scanlines from old-format records. Bytes pass through Refill, Get and the private Read,
 * which share one buffer and a single pushed-back byte. Read also turns the stored order into the
 * shown one, while ReadScanlines leaves it as it is.
 */
#include "pictures/decoder/CRadianceReader.h"

#include "pictures/PictureLimits.h"
#include "pictures/RgbePixel.h"
#include "pictures/decoder/CFileBytes.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// Bytes read at a time, or the whole file when it is smaller.
constexpr size_t kBufferBytes = 1 << 20;
// Scanlines decoded between two reports.
constexpr unsigned kReportRows = 64;
// Floats of the picture decoded before they are handed over as a band.
constexpr size_t kBandFloats = 16u << 20;

// The fewest bytes any Radiance encoding can spend on a scanline of the given length (at least
// 1): its first pixel, then one repeat record per byte of the remaining count.
inline unsigned long long SmallestRadianceScanline(unsigned length)
{
    // A length of 1000 leaves 999 pixels after the first; 999 takes two bytes, so two repeat
    // records follow and the answer is 12.
    unsigned long long bytes = 4;
    for (unsigned rest = length > 0 ? length - 1 : 0; rest != 0; rest >>= 8)
        bytes += 4;
    return bytes;
}

inline void Store(const uint8_t* record, float* pixel, int channels)
{
    DecodeRgbe(record, pixel[0], pixel[1], pixel[2]);
    if (channels == 4)
        pixel[3] = 1.0f;
}

} // namespace

CRadianceReader::ReadAt CRadianceReader::FromDescriptor(int descriptor, unsigned long long size)
{
    return [bytes = CFileBytes(descriptor, size)](uint8_t* buffer, size_t count,
                                                  unsigned long long offset) {
        // A negative answer becomes 0 bytes, which Refill takes as the end of the data.
        return static_cast<size_t>(std::max(0ll, bytes.ReadSome(buffer, count, offset)));
    };
}

CRadianceReader::CRadianceReader(ReadAt readAt, unsigned long long size)
    : m_ReadAt(std::move(readAt)), m_nSize(size),
      m_vecBuffer(static_cast<size_t>(std::min<unsigned long long>(kBufferBytes, size)))
{
}

// Called when the buffer is used up. Adding m_nEnd moves the start past the bytes already
// buffered, so m_nBufferStart + m_nPos stays the file offset of the next unbuffered read.
bool CRadianceReader::Refill()
{
    m_nBufferStart += m_nEnd;
    m_nPos = 0;
    m_nEnd = m_nBufferStart < m_nSize ? m_ReadAt(m_vecBuffer.data(), m_vecBuffer.size(), m_nBufferStart)
                                      : 0;
    return m_nEnd != 0;
}

int CRadianceReader::Get()
{
    if (m_nPushed >= 0) {
        const int c = m_nPushed;
        m_nPushed = -1;
        return c;
    }
    if (m_nPos == m_nEnd && !Refill())
        return EOF;
    return m_vecBuffer[m_nPos++];
}

bool CRadianceReader::Read(uint8_t* out, size_t n)
{
    // The pushed-back byte comes before the buffer, as in Get, or the bytes would arrive out of
    // order. On false, out may be partly written.
    if (n && m_nPushed >= 0) {
        *out++ = static_cast<uint8_t>(m_nPushed);
        m_nPushed = -1;
        --n;
    }
    while (n) {
        if (m_nPos == m_nEnd && !Refill())
            return false;
        const size_t take = std::min(n, m_nEnd - m_nPos);
        std::memcpy(out, m_vecBuffer.data() + m_nPos, take);
        m_nPos += take;
        out += take;
        n -= take;
    }
    return true;
}

// One header line, or a piece of at most 2046 characters of a longer one; false at the end
// of the file before a line feed.
bool CRadianceReader::ReadHeaderLine(std::string& line)
{
    line.clear();
    for (;;) {
        const int c = Get();
        if (c == EOF)
            return false;
        // The character that no longer fits is pushed back to start the next piece, so a file
        // without line feeds cannot grow the string further.
        if (line.size() == 2046) {
            Unget(c);
            return true;
        }
        line.push_back(static_cast<char>(c));
        if (c == '\n')
            return true;
    }
}

// Empties the buffer as well as moving it: Refill adds m_nEnd to the start, so a stale m_nEnd
// would skip data.
void CRadianceReader::Rewind()
{
    m_nBufferStart = m_nDataStart;
    m_nPos = m_nEnd = 0;
    m_nPushed = -1;
}

bool CRadianceReader::ReadHeader(std::string& reason)
{
    // Set first, so that the plain false returns below carry this reason; the other refusals
    // replace it.
    reason = "its Radiance header is not one this program reads";
    m_nBufferStart = m_nPos = m_nEnd = 0;
    m_nPushed = -1;
    // A length of 0 marks the header as not read, and both decoding calls refuse it. A failed
    // second call therefore does not leave the earlier picture's size in place.
    m_nLength = m_nCount = 0;
    const std::string tooLong = "its Radiance header is longer than " +
                                std::to_string(sm_nLongestHeader >> 20) + " MB";
    std::string line;
    std::string format;
    bool hasFormat = false;
    for (;;) {
        if (!ReadHeaderLine(line))
            return false;
        if (m_nBufferStart + m_nPos > sm_nLongestHeader) {
            reason = tooLong;
            return false;
        }
        if (line == "\n")
            break;
        // A later FORMAT line replaces an earlier one, and a header without any is accepted.
        // Trimming white space also drops the line feed, which would otherwise spoil the
        // comparison below.
        if (line.compare(0, 7, "FORMAT=") == 0) {
            size_t start = 7;
            while (start < line.size() && std::isspace(static_cast<unsigned char>(line[start])))
                ++start;
            size_t end = start;
            while (end < line.size() && !std::isspace(static_cast<unsigned char>(line[end])))
                ++end;
            format = line.substr(start, end - start);
            hasFormat = true;
        }
    }
    if (hasFormat && format != "32-bit_rle_rgbe")
        return false;

    // The resolution line: at most 31 characters up to and including the line feed.
    std::string resolution;
    while (resolution.size() < 31) {
        const int c = Get();
        if (c == EOF)
            break;
        resolution.push_back(static_cast<char>(c));
        if (c == '\n')
            break;
    }
    if (m_nBufferStart + m_nPos > sm_nLongestHeader) {
        reason = tooLong;
        return false;
    }
    const size_t x = resolution.rfind('X');
    const size_t y = resolution.rfind('Y');
    if (x == std::string::npos || y == std::string::npos)
        return false;
    // Parses the number after the axis letter, stopping at the first character that is not a
    // digit. 0 stands for no usable number: no digits, zero, negative or beyond 31 bits.
    const auto number = [&resolution](size_t after) {
        const char* text = resolution.c_str() + after + 1;
        char* end = nullptr;
        const long value = std::strtol(text, &end, 10);
        return end == text || value <= 0 || value > 0x7FFFFFFF ? 0L : value;
    };
    const long xValue = number(x);
    const long yValue = number(y);
    if (xValue <= 0 || yValue <= 0)
        return false;
    // "-Y 4 +X 8": 4 rows of 8 from the top, each left to right; "+X 8 +Y 4": 8 columns of 4
    // from the left, each bottom-up.
    const bool yMajor = y < x;
    const unsigned length = static_cast<unsigned>(yMajor ? xValue : yValue);
    const unsigned count = static_cast<unsigned>(yMajor ? yValue : xValue);
    const unsigned long long here = m_nBufferStart + m_nPos - (m_nPushed >= 0 ? 1 : 0);
    const unsigned long long remaining = m_nSize > here ? m_nSize - here : 0;
    const std::string claim = "the image declares " + std::to_string(length) + " x " +
                              std::to_string(count) + " pixels";
    if (length > g_nLongestImageSide || count > g_nLongestImageSide) {
        reason = claim + ", a side longer than " + std::to_string(g_nLongestImageSide);
        return false;
    }
    if (static_cast<unsigned long long>(length) * count > g_nLargestImagePixels) {
        reason = claim + ", more than " + std::to_string(g_nLargestImagePixels);
        return false;
    }
    // Dividing avoids a product and bounds the count by real bytes: with 12 bytes as the least for
    // a scanline, 120 remaining bytes allow at most 10 scanlines.
    if (remaining / SmallestRadianceScanline(length) < count) {
        reason = claim + ", more than its " + std::to_string(m_nSize) + " bytes can hold";
        return false;
    }
    // Nothing is stored until every check has passed. A direction counts as decreasing when a
    // minus stands directly before its letter.
    reason.clear();
    m_nLength = length;
    m_nCount = count;
    m_bYMajor = yMajor;
    m_bXDecreasing = x > 0 && resolution[x - 1] == '-';
    m_bYDecreasing = y > 0 && resolution[y - 1] == '-';
    m_nDataStart = here;
    return true;
}

// Old-format records decoded straight into the scanline until it is full; repeat records
// multiply the previous pixel. A null line only checks that the records fill the scanline.
bool CRadianceReader::ReadOldScanline(float* line, int channels, unsigned filled)
{
    const unsigned length = m_nLength;
    int shift = 0;
    while (filled < length) {
        uint8_t b[4];
        if (!Read(b, 4))
            return false;
        // Consecutive repeat records give the count byte by byte, lowest first. In a scanline of
        // 1000, one pixel followed by counts 231 and 3 gives 1 + 231 + 3 * 256 = 1000. A repeat
        // needs a pixel before it, and a fifth record in a row is refused.
        if (b[0] == 1 && b[1] == 1 && b[2] == 1) {
            if (filled == 0 || shift > 24)
                return false;
            const unsigned long long repeat = static_cast<unsigned long long>(b[3]) << shift;
            if (repeat > length - filled)
                return false;
            if (line) {
                const float* previous = line + static_cast<size_t>(filled - 1) * channels;
                for (unsigned long long i = 0; i < repeat; ++i)
                    std::copy_n(previous, channels,
                                line + static_cast<size_t>(filled + i) * channels);
            }
            filled += static_cast<unsigned>(repeat);
            shift += 8;
        } else {
            if (line)
                Store(b, line + static_cast<size_t>(filled) * channels, channels);
            ++filled;
            // An ordinary pixel ends the series, so the next repeat count starts again at its
            // lowest byte.
            shift = 0;
        }
    }
    return true;
}

// One scanline into line, decoded (a null line: only checked).
bool CRadianceReader::ReadScanline(float* line, int channels)
{
    const unsigned length = m_nLength;
    // The run-length form gives the length in 15 bits and is not used below 8 pixels, so other
    // lengths can only be old records.
    if (length < 8 || length > 32767)
        return ReadOldScanline(line, channels, 0);
    const int first = Get();
    if (first == EOF)
        return false;
    if (first != 2) {
        Unget(first);
        return ReadOldScanline(line, channels, 0);
    }
    uint8_t rest[3];
    if (!Read(rest, 3))
        return false;
    if (rest[0] != 2 || (rest[1] & 0x80)) {
        // These four bytes were an ordinary pixel, not the run-length marker. Just one byte can be
        // pushed back, so the pixel is stored here and the old decoder goes on from the second. It
        // cannot be a repeat record, as its first byte is 2.
        const uint8_t record[4] = {2, rest[0], rest[1], rest[2]};
        if (line)
            Store(record, line, channels);
        return ReadOldScanline(line, channels, 1);
    }
    if ((static_cast<unsigned>(rest[1]) << 8 | rest[2]) != length)
        return false;
    // The components are stored one after another, a whole scanline of each, so they are collected
    // as planes before pixels can be formed.
    m_vecPlanes.resize(static_cast<size_t>(length) * 4);
    for (int component = 0; component < 4; ++component) {
        uint8_t* plane = m_vecPlanes.data() + static_cast<size_t>(component) * length;
        unsigned position = 0;
        while (position < length) {
            const int code = Get();
            if (code == EOF)
                return false;
            // A code of 131 repeats the next byte 3 times; a code of 3 copies the next 3 bytes.
            // Neither may pass the end of its plane, so a run never spills into the next
            // component.
            if (code > 128) {
                const unsigned run = static_cast<unsigned>(code) - 128;
                const int value = Get();
                if (value == EOF || run > length - position)
                    return false;
                std::memset(plane + position, value, run);
                position += run;
            } else {
                const unsigned literal = static_cast<unsigned>(code);
                if (literal > length - position || !Read(plane + position, literal))
                    return false;
                position += literal;
            }
        }
    }
    // The runs have been walked by now, so the reader stands at the next scanline even when
    // nothing is decoded.
    if (!line)
        return true;
    const uint8_t* planes = m_vecPlanes.data();
    for (unsigned i = 0; i < length; ++i) {
        const uint8_t record[4] = {planes[i], planes[length + i], planes[2 * length + i],
                                   planes[3 * static_cast<size_t>(length) + i]};
        Store(record, line + static_cast<size_t>(i) * channels, channels);
    }
    return true;
}

bool CRadianceReader::ReadScanlines(int channels,
                                    const std::function<float*(int scanline)>& lineFor,
                                    const std::function<void(int scanlinesDone)>& scanlinesDone)
{
    if (m_nLength == 0 || (channels != 3 && channels != 4))
        return false;
    // Starting from the data each time lets the picture be read more than once after one
    // ReadHeader.
    Rewind();
    for (unsigned scanline = 0; scanline < m_nCount; ++scanline) {
        if (!ReadScanline(lineFor(static_cast<int>(scanline)), channels))
            return false;
        if (scanlinesDone && ((scanline + 1) % kReportRows == 0 || scanline + 1 == m_nCount))
            scanlinesDone(static_cast<int>(scanline + 1));
    }
    return true;
}

// Scanlines are gathered into a band of rows (or of columns) of the picture as shown, each put
// at its place: rows bottom-up fill the band from its end, pixels stored right to left or
// scanlines that are columns go through a line of their own first.
bool CRadianceReader::Read(int channels, const std::function<bool(const CPictureBand&)>& take,
                           const std::function<void(int rowsDone)>& rowsDone)
{
    if (m_nLength == 0 || (channels != 3 && channels != 4))
        return false;
    Rewind();
    const size_t lineFloats = static_cast<size_t>(m_nLength) * channels;
    // Rows of 4000 pixels with 4 channels take 16000 floats, so a band holds 1048 of them. The
    // lower bound of 1 keeps a very long scanline readable.
    const unsigned perBand =
        static_cast<unsigned>(std::clamp<size_t>(kBandFloats / lineFloats, 1, m_nCount));
    std::vector<float> band(perBand * lineFloats);
    // Left empty when rows run left to right: they are decoded straight into the band.
    std::vector<float> line(m_bYMajor && !m_bXDecreasing ? 0 : lineFloats);
    // Reversed concerns the order of the scanlines, flipped the order of pixels within one. Y
    // points up while shown rows count down, so an increasing Y needs turning round.
    const bool reversed = m_bYMajor ? !m_bYDecreasing : m_bXDecreasing;
    const bool flipped = m_bYMajor ? m_bXDecreasing : !m_bYDecreasing;
    const int width = Width();
    const int height = Height();
    for (unsigned first = 0; first < m_nCount; first += perBand) {
        const unsigned count = std::min(perBand, m_nCount - first);
        for (unsigned k = 0; k < count; ++k) {
            // The scanline's row (or column) in the band, and where its first pixel goes.
            const size_t at = reversed ? count - 1 - k : k;
            // In a band of columns, neighbouring pixels of a scanline lie one band row apart. The
            // step stays perBand in a shorter last band too, matching the row distance given to
            // take.
            const size_t pixelStep = m_bYMajor ? 1 : perBand;
            float* place = band.data() + at * (m_bYMajor ? m_nLength : 1) * channels;
            if (line.empty()) {
                if (!ReadScanline(place, channels))
                    return false;
            } else {
                if (!ReadScanline(line.data(), channels))
                    return false;
                for (unsigned p = 0; p < m_nLength; ++p) {
                    const size_t to = flipped ? m_nLength - 1 - p : p;
                    std::copy_n(line.data() + static_cast<size_t>(p) * channels, channels,
                                place + to * pixelStep * channels);
                }
            }
            const unsigned done = first + k + 1;
            // Columns are converted to their share of rows: 64 of 128 columns in a picture 100
            // high report 50. The product is formed in 64 bits so that it cannot overflow.
            if (rowsDone && (done % kReportRows == 0 || done == m_nCount))
                rowsDone(static_cast<int>(static_cast<unsigned long long>(done) * height /
                                          m_nCount));
        }
        // Reversed bands run from the far end: 10 scanlines in bands of 4 cover 6 to 10, then 2 to
        // 6, then 0 to 2.
        const int start = static_cast<int>(reversed ? m_nCount - first - count : first);
        const int end = start + static_cast<int>(count);
        const CPictureBand shown =
            m_bYMajor ? CPictureBand{band.data(), start, end, 0, width, lineFloats}
                      : CPictureBand{band.data(), 0, height, start, end,
                                     static_cast<size_t>(perBand) * channels};
        // The next band overwrites the same memory, so take must have finished with the pixels
        // when it returns.
        if (!take(shown))
            return false;
    }
    return true;
}
