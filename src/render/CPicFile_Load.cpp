// The Radiance picture reader.
#include "render/CPicFile.h"

#include "core/CCacheColour.h"
#include "render/RgbePixel.h"
#include "pictures/PictureLimits.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <vector>

namespace {

// Buffered bytes of a file with one byte of push-back.
class CByteReader
{
public:
    explicit CByteReader(std::FILE* file) : m_pFile(file) {}

    // Gives the pushed-back byte first, then buffered bytes, refilling the buffer when it runs
    // out. The result is 0 to 255, or EOF both at the end of the file and on a read error.
    int Get()
    {
        if (m_nPushed >= 0) {
            const int c = m_nPushed;
            m_nPushed = -1;
            return c;
        }
        if (m_nPos == m_nEnd) {
            m_nEnd = std::fread(m_aBuffer, 1, sizeof m_aBuffer, m_pFile);
            m_nPos = 0;
            if (m_nEnd == 0)
                return EOF;
        }
        return m_aBuffer[m_nPos++];
    }
    // There is a single slot: a second Unget before the next read would replace the first byte.
    void Unget(int c) { m_nPushed = c; }
    // Reads n bytes; false at the end of the file.
    bool Read(uint8_t* out, size_t n)
    {
        // A pushed-back byte comes before the buffered ones, so it has to be delivered first. When
        // the read fails, out may already be partly filled.
        if (n && m_nPushed >= 0) {
            *out++ = static_cast<uint8_t>(m_nPushed);
            m_nPushed = -1;
            --n;
        }
        while (n) {
            if (m_nPos == m_nEnd) {
                m_nEnd = std::fread(m_aBuffer, 1, sizeof m_aBuffer, m_pFile);
                m_nPos = 0;
                if (m_nEnd == 0)
                    return false;
            }
            const size_t take = std::min(n, m_nEnd - m_nPos);
            std::memcpy(out, m_aBuffer + m_nPos, take);
            m_nPos += take;
            out += take;
            n -= take;
        }
        return true;
    }
    // The file offset of the next byte; -1 when the file cannot tell.
    long long Position()
    {
        // The stream is ahead of the reader by what is still buffered. After a first fill of 65536
        // bytes with 100 consumed, this is 65536 - 65436 = 100, or 99 with a byte pushed back.
        const long here = std::ftell(m_pFile);
        return here < 0 ? -1
                        : static_cast<long long>(here) - static_cast<long long>(m_nEnd - m_nPos) -
                              (m_nPushed >= 0 ? 1 : 0);
    }
    // Reads again from the file offset given (a Position); false when the file cannot seek.
    bool Rewind(long long position)
    {
        // Buffered and pushed-back bytes belong to the old offset and must be dropped, or they
        // would be read before those at the new one.
        m_nPos = m_nEnd = 0;
        m_nPushed = -1;
        return std::fseek(m_pFile, static_cast<long>(position), SEEK_SET) == 0;
    }
    // Bytes not yet read.
    long long Remaining()
    {
        const long here = std::ftell(m_pFile);
        if (here < 0 || std::fseek(m_pFile, 0, SEEK_END) != 0)
            return -1;
        const long end = std::ftell(m_pFile);
        // The stream returns to where it was, so the buffered bytes still join up with the next
        // fill. A stream that cannot seek gives -1 above.
        std::fseek(m_pFile, here, SEEK_SET);
        return static_cast<long long>(end - here) + static_cast<long long>(m_nEnd - m_nPos)
             + (m_nPushed >= 0 ? 1 : 0);
    }

private:
    std::FILE* m_pFile;
    uint8_t m_aBuffer[1 << 16];
    size_t m_nPos = 0;
    size_t m_nEnd = 0;
    // -1 means that nothing is pushed back; a byte of 0 is a valid value, hence the signed type.
    int m_nPushed = -1;
};

// One header line, or a piece of at most 2046 characters of a longer one; false at the end
// of the file before a line feed.
bool ReadHeaderLine(CByteReader& in, std::string& line)
{
    line.clear();
    for (;;) {
        const int c = in.Get();
        if (c == EOF)
            return false;
        // Tested only once another character is known to exist, which is then put back for the
        // next call: a line of 3000 characters arrives as pieces of 2046 and 954.
        if (line.size() == 2046) {
            in.Unget(c);
            return true;
        }
        line.push_back(static_cast<char>(c));
        if (c == '\n')
            return true;
    }
}

// Skips header lines up to the empty one, then takes the scanline length and the number of
// scanlines from the resolution line. The first line is not checked for a signature, a missing
// FORMAT is accepted, and of several FORMAT lines the last one counts.
bool ReadHeader(CByteReader& in, unsigned& length, unsigned& count)
{
    std::string line;
    std::string format;
    bool hasFormat = false;
    for (;;) {
        if (!ReadHeaderLine(in, line))
            return false;
        // Only a bare line feed ends the header; a carriage return before it makes the line an
        // ordinary one.
        if (line == "\n")
            break;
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
        const int c = in.Get();
        if (c == EOF)
            break;
        resolution.push_back(static_cast<char>(c));
        if (c == '\n')
            break;
    }
    // The signs before the letters are not looked at, so pixels and scanlines are delivered in the
    // order the file stores them.
    const size_t x = resolution.rfind('X');
    const size_t y = resolution.rfind('Y');
    if (x == std::string::npos || y == std::string::npos)
        return false;
    // Reads the number after an axis letter, giving 0 when there is none or it is out of range.
    // The upper limit lets LoadHDR return the sizes as int.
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
    // The axis named first counts the scanlines and the second gives their length: "-Y 512 +X
    // 1024" gives length 1024 and count 512, while "+X 1024 -Y 512" gives length 512 and count
    // 1024.
    const bool yMajor = y < x;
    length = static_cast<unsigned>(yMajor ? xValue : yValue);
    count = static_cast<unsigned>(yMajor ? yValue : xValue);
    return true;
}

// Old-format records decoded straight into the scanline until it is full; repeat records
// multiply the previous pixel. A null line only checks that the records fill the scanline.
bool ReadOldScanline(CByteReader& in, CCacheColour* line, unsigned length, unsigned filled)
{
    int shift = 0;
    while (filled < length) {
        uint8_t b[4];
        if (!in.Read(b, 4))
            return false;
        if (b[0] == 1 && b[1] == 1 && b[2] == 1) {
            // A repeat needs an earlier pixel in this scanline. Four repeat records in a row, with
            // shifts 0, 8, 16 and 24, are the most accepted.
            if (filled == 0 || shift > 24)
                return false;
            // Consecutive repeat records supply ever higher bytes of one count: 44 followed by 1
            // repeats the pixel 44 + 256 = 300 times.
            const unsigned long long repeat = static_cast<unsigned long long>(b[3]) << shift;
            // Checked before filling, so a count larger than the space left can neither write past
            // the scanline nor wrap filled.
            if (repeat > length - filled)
                return false;
            if (line)
                std::fill_n(line + filled, repeat, line[filled - 1]);
            filled += static_cast<unsigned>(repeat);
            shift += 8;
        } else {
            if (line) {
                DecodeRgbe(b, line[filled].r, line[filled].g, line[filled].b);
                line[filled].a = 1.0f;
            }
            ++filled;
            // An ordinary pixel ends the series, so the next repeat record starts again at the
            // lowest byte.
            shift = 0;
        }
    }
    return true;
}

// One scanline into line, decoded (a null line: only checked); planes holds a run-length
// scanline's four byte planes.
bool ReadScanline(CByteReader& in, CCacheColour* line, unsigned length, std::vector<uint8_t>& planes)
{
    // The run-length form stores the length in 15 bits, so longer scanlines cannot use it; lengths
    // under 8 are also read as plain records.
    if (length < 8 || length > 32767)
        return ReadOldScanline(in, line, length, 0);
    const int first = in.Get();
    if (first == EOF)
        return false;
    if (first != 2) {
        in.Unget(first);
        return ReadOldScanline(in, line, length, 0);
    }
    uint8_t rest[3];
    if (!in.Read(rest, 3))
        return false;
    // These four bytes are not a run-length marker but the first pixel's record. Only one byte can
    // be pushed back, so the pixel is decoded here and the rest read from position 1.
    if (rest[0] != 2 || (rest[1] & 0x80)) {
        const uint8_t record[4] = {2, rest[0], rest[1], rest[2]};
        if (line) {
            DecodeRgbe(record, line[0].r, line[0].g, line[0].b);
            line[0].a = 1.0f;
        }
        return ReadOldScanline(in, line, length, 1);
    }
    // The marker repeats the scanline length, high byte first: 4 and 0 stand for 1024. A different
    // length means the data does not match the header.
    if ((static_cast<unsigned>(rest[1]) << 8 | rest[2]) != length)
        return false;
    planes.resize(static_cast<size_t>(length) * 4);
    for (int component = 0; component < 4; ++component) {
        uint8_t* plane = planes.data() + static_cast<size_t>(component) * length;
        unsigned position = 0;
        while (position < length) {
            const int code = in.Get();
            if (code == EOF)
                return false;
            // Codes above 128 repeat one byte: 131 followed by 7 stores three 7s. Lower codes give
            // the number of bytes to copy as they are; a 0 stores nothing but still uses up a
            // byte, so the loop ends with the file at the latest.
            if (code > 128) {
                const unsigned run = static_cast<unsigned>(code) - 128;
                const int value = in.Get();
                if (value == EOF || run > length - position)
                    return false;
                std::memset(plane + position, value, run);
                position += run;
            } else {
                const unsigned literal = static_cast<unsigned>(code);
                // The count is tested before Read runs, because a run may not cross into the next
                // plane or, in the fourth, past the end of the buffer.
                if (literal > length - position || !in.Read(plane + position, literal))
                    return false;
                position += literal;
            }
        }
    }
    // The bytes of one pixel lie length apart: at length 1000, pixel 5 is gathered from 5, 1005,
    // 2005 and 3005. With a null line the loop does not start.
    for (unsigned i = 0; line && i < length; ++i) {
        const uint8_t record[4] = {planes[i], planes[length + i], planes[2 * length + i],
                                   planes[3 * static_cast<size_t>(length) + i]};
        DecodeRgbe(record, line[i].r, line[i].g, line[i].b);
        line[i].a = 1.0f;
    }
    return true;
}

// The text passed in ends with an opening bracket, which is closed here after the path. The
// message is appended to what error already holds.
void Fail(std::string& error, const char* text, const char* path)
{
    error += text;
    error += path;
    error += "]";
}

} // namespace

// Opens and closes the file around the overload below. On success the caller owns the array in
// *data and frees it with delete[]; on failure *data is null and width and height keep their
// values.
bool LoadHDR(const char* path, int& width, int& height, CCacheColour** data, std::string& error)
{
    if (!data)
        return false;
    *data = nullptr;
    std::FILE* file = path ? std::fopen(path, "rb") : nullptr;
    if (!file) {
        Fail(error, "Could not open file [", path ? path : "");
        return false;
    }
    const bool ok = LoadHDR(file, path, width, height, data, error);
    std::fclose(file);
    return ok;
}

// Reads from the stream's current position and leaves it open for the caller. The stream must be
// able to seek, since the records are read twice.
bool LoadHDR(std::FILE* file, const char* path, int& width, int& height, CCacheColour** data,
             std::string& error)
{
    if (!data)
        return false;
    *data = nullptr;
    if (!path)
        path = "";
    // The reader holds its 64 KiB buffer inside the object, so it is made on the heap to spare the
    // stack.
    std::unique_ptr<CByteReader> in = std::make_unique<CByteReader>(file);
    unsigned length = 0, count = 0;
    bool valid = ReadHeader(*in, length, count);
    const unsigned long long pixels = static_cast<unsigned long long>(length) * count;
    const long long remaining = valid ? in->Remaining() : -1;
    // The order matters: with a bad header, length may be 0 and the later terms are not evaluated.
    // Both sizes fit in 31 bits, so pixels cannot overflow, and dividing the remaining bytes
    // avoids a product that might.
    valid = valid && pixels <= g_nLargestImagePixels && remaining >= 0
         && static_cast<unsigned long long>(remaining) / SmallestRadianceScanline(length) >= count;
    if (!valid) {
        Fail(error, "Invalid HDR file - header invalid [", path);
        return false;
    }
    // The records are first only read, the picture taken once they fill every scanline: a
    // claim the data does not fill never holds more than a scanline's planes.
    std::vector<uint8_t> planes;
    const long long start = in->Position();
    bool ok = start >= 0;
    // A null line makes this pass check the records without storing pixels.
    for (unsigned row = 0; ok && row < count; ++row)
        ok = ReadScanline(*in, nullptr, length, planes);
    CCacheColour* image = nullptr;
    if (ok && in->Rewind(start)) {
        // The nothrow form gives null for lack of memory, so that this can be reported through
        // error like the other failures.
        image = new (std::nothrow) CCacheColour[static_cast<size_t>(pixels)];
        if (!image) {
            Fail(error, "Cannot allocate memory to load image [", path);
            return false;
        }
        for (unsigned row = 0; ok && row < count; ++row)
            ok = ReadScanline(*in, image + static_cast<size_t>(row) * length, length, planes);
    }
    // Reached with a null image when the first pass or the rewind failed, and with a partly filled
    // one when the second pass did; delete[] accepts both.
    if (!ok || !image) {
        std::fputs("error reading Radiance picture\n", stderr);
        delete[] image;
        Fail(error, "Failed to read image into memory [", path);
        return false;
    }
    width = static_cast<int>(length);
    height = static_cast<int>(count);
    *data = image;
    return true;
}
