#include "pictures/decoder/CImageFileReader.h"

#include "pictures/PictureLimits.h"
#include "pictures/decoder/CFileBytes.h"
#include "pictures/decoder/ImageFileCheck.h"

#include <OpenImageIO/filesystem.h>
#include <OpenImageIO/imageio.h>

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <exception>
#include <mutex>
#include <new>
#include <vector>

namespace {

// Pixels read at a time: the file's own (every channel, as floats) or those handed on.
constexpr unsigned long long kChunkBytes = 64ull << 20;
// Largest tile, every channel as floats, a reader is allowed to decode at once.
constexpr unsigned long long kLargestTileBytes = 64ull << 20;

} // namespace

// The image library's reads of the open descriptor, at explicit offsets.
class CImageFileReader::CDescriptorProxy : public OIIO::Filesystem::IOProxy
{
public:
    CDescriptorProxy(int descriptor, unsigned long long size, const std::string& name)
        : IOProxy(name, Read), m_nDescriptor(descriptor), m_nSize(size)
    {
    }
    const char* proxytype() const override { return "descriptor"; }
    size_t read(void* buffer, size_t size) override
    {
        const size_t done = pread(buffer, size, m_pos);
        m_pos += static_cast<int64_t>(done);
        return done;
    }
    // Small reads (some readers take a byte at a time) come from a window of the file read
    // ahead; large ones go straight to the caller.
    size_t pread(void* buffer, size_t size, int64_t offset) override
    {
        if (offset < 0)
            return 0;
        if (size >= kWindowBytes)
            return ReadAt(static_cast<char*>(buffer), size, offset);
        // Readers may read from several threads at once.
        std::lock_guard<std::mutex> lock(m_Mutex);
        const int64_t end = m_nWindowStart + static_cast<int64_t>(m_nWindowSize);
        if (offset < m_nWindowStart || offset + static_cast<int64_t>(size) > end) {
            m_vecWindow.resize(kWindowBytes);
            m_nWindowStart = offset;
            m_nWindowSize = ReadAt(m_vecWindow.data(), kWindowBytes, offset);
        }
        const size_t skip = static_cast<size_t>(offset - m_nWindowStart);
        const size_t done = std::min(size, m_nWindowSize - std::min(skip, m_nWindowSize));
        std::memcpy(buffer, m_vecWindow.data() + skip, done);
        return done;
    }
    size_t write(const void*, size_t) override { return 0; }
    size_t pwrite(const void*, size_t, int64_t) override { return 0; }
    size_t size() const override { return static_cast<size_t>(m_nSize); }

private:
    static constexpr size_t kWindowBytes = 1 << 20;

    size_t ReadAt(char* buffer, size_t size, int64_t offset) const
    {
        const long long done = CFileBytes(m_nDescriptor, m_nSize)
                                   .ReadSome(buffer, size, static_cast<unsigned long long>(offset));
        return static_cast<size_t>(std::max(0ll, done));
    }

    int m_nDescriptor;
    unsigned long long m_nSize;
    std::mutex m_Mutex;
    std::vector<char> m_vecWindow;
    int64_t m_nWindowStart = 0;
    size_t m_nWindowSize = 0;
};

CImageFileReader::CImageFileReader() = default;

CImageFileReader::~CImageFileReader()
{
    // The input reads through the proxy, and the proxy from the mapping: in that order they go.
    m_pInput.reset();
    m_pProxy.reset();
}

bool CImageFileReader::Fail(const std::string& reason, std::string& error)
{
    error = reason;
    m_pInput.reset();
    m_pProxy.reset();
    m_pMapped.reset();
    return false;
}

void CImageFileReader::CUnmap::operator()(void* mapped) const
{
    ::munmap(mapped, m_nBytes);
}

bool CImageFileReader::Open(int descriptor, unsigned long long size, const std::string& format,
                            const std::string& name, std::string& error)
{
    m_pInput.reset();
    m_pProxy.reset();
    m_pMapped.reset();
    m_nWidth = m_nHeight = m_nFileChannels = 0;
    m_nAlphaChannel = -1;
    m_bMipMapped = false;
    try {
        OIIO::ImageSpec config;
        config.attribute("oiio:UnassociatedAlpha", 1);
        m_pInput = OIIO::ImageInput::create(format, false, &config);
        if (!m_pInput)
            return Fail("no " + format + " reader: " + OIIO::geterror(), error);
        if (!m_pInput->supports("ioproxy"))
            return Fail("the " + format + " reader cannot read from the open file", error);
        // The JPEG reader reads only from memory: it gets the file mapped.
        if (format == "jpeg") {
            void* mapped = ::mmap(nullptr, size, PROT_READ, MAP_PRIVATE, descriptor, 0);
            if (mapped == MAP_FAILED)
                return Fail(std::string("it cannot be mapped: ") + std::strerror(errno), error);
            m_pMapped = std::unique_ptr<void, CUnmap>(mapped, CUnmap{size});
            m_pProxy = std::make_unique<OIIO::Filesystem::IOMemReader>(mapped, size);
        } else {
            m_pProxy = std::make_unique<CDescriptorProxy>(descriptor, size, name);
        }
        OIIO::ImageSpec spec;
        if (!m_pInput->set_ioproxy(m_pProxy.get()) || !m_pInput->open(name, spec, config)) {
            const std::string why = m_pInput->geterror();
            return Fail(why.empty() ? "the " + format + " reader does not take it" : why, error);
        }
        if (spec.deep)
            return Fail("it is a deep image, whose pixels hold many samples each: only flat "
                        "pictures are read",
                        error);
        if (!CheckImageFileClaim(CFileBytes(descriptor, size), format, spec, name, error))
            return Fail(error, error);
        if (spec.width <= 0 || spec.height <= 0 || spec.depth != 1 || spec.nchannels <= 0)
            return Fail("the header declares no flat picture", error);
        // The display window is the picture; a reader that names none shows the data window.
        const bool windowed = spec.full_width > 0 && spec.full_height > 0;
        const unsigned long long width =
            static_cast<unsigned long long>(windowed ? spec.full_width : spec.width);
        const unsigned long long height =
            static_cast<unsigned long long>(windowed ? spec.full_height : spec.height);
        if (width > g_nLongestImageSide || height > g_nLongestImageSide ||
            width * height > g_nLargestImagePixels)
            return Fail("a picture of " + std::to_string(width) + " x " +
                            std::to_string(height) + " pixels is larger than any this program "
                            "reads (" + std::to_string(g_nLargestImagePixels) + " pixels)",
                        error);
        if (spec.tile_width > 0) {
            const unsigned long long tileBytes = static_cast<unsigned long long>(spec.tile_width)
                                               * static_cast<unsigned long long>(spec.tile_height)
                                               * static_cast<unsigned long long>(spec.nchannels)
                                               * sizeof(float);
            if (spec.tile_height <= 0 || spec.tile_depth > 1 || tileBytes > kLargestTileBytes)
                return Fail("its tiles are larger than any reader decodes at once", error);
        }
        m_nX = windowed ? spec.full_x : spec.x;
        m_nY = windowed ? spec.full_y : spec.y;
        m_nWidth = static_cast<int>(width);
        m_nHeight = static_cast<int>(height);
        m_nFileChannels = spec.nchannels;
        m_FileFormat = spec.format;
        if (spec.tile_width > 0) {
            OIIO::ImageSpec level;
            m_bMipMapped = m_pInput->seek_subimage(0, 1, level);
            m_pInput->seek_subimage(0, 0, level);
            m_pInput->geterror();
        }
        // Alpha is used where it follows the colour: RGBA, or grey and alpha.
        const int colourChannels = m_nFileChannels >= 3 ? 3 : 1;
        if (spec.alpha_channel == colourChannels)
            m_nAlphaChannel = spec.alpha_channel;
        return true;
    } catch (const std::exception& exception) {
        return Fail(exception.what(), error);
    }
}

bool CImageFileReader::ReadRegion(int x0, int x1, int y0, int y1, int chend, float* out,
                                  int channels)
{
    const OIIO::ImageSpec& spec = m_pInput->spec();
    const OIIO::stride_t xstride = static_cast<OIIO::stride_t>(channels * sizeof(float));
    const OIIO::stride_t ystride = xstride * (x1 - x0);
    if (spec.tile_width > 0)
        return m_pInput->read_tiles(0, 0, x0, x1, y0, y1, spec.z, spec.z + 1, 0, chend,
                                    OIIO::TypeFloat, out, xstride, ystride);
    return m_pInput->read_scanlines(0, 0, y0, y1, spec.z, 0, chend, OIIO::TypeFloat, out,
                                    xstride, ystride);
}

bool CImageFileReader::Read(int channels, const std::function<bool(const CPictureBand&)>& take,
                            const std::function<void(int rowsDone)>& rowsDone, std::string& error)
{
    if (!m_pInput || (channels != 3 && channels != 4))
        return Fail("nothing is open to read", error);
    const OIIO::ImageSpec& spec = m_pInput->spec();
    const bool grey = m_nFileChannels < 3;
    const int colourEnd = grey ? 1 : 3;
    const bool alpha = channels == 4 && m_nAlphaChannel >= 0;
    // RGBA in one range when alpha follows the colour.
    const int chend = alpha ? m_nAlphaChannel + 1 : colourEnd;
    const unsigned long long pixelBytes =
        static_cast<unsigned long long>(std::max(m_nFileChannels, channels)) * sizeof(float);

    // The part of the data window within the picture, in the file's coordinates.
    const long long dataX1 = static_cast<long long>(spec.x) + spec.width;
    const long long dataY1 = static_cast<long long>(spec.y) + spec.height;
    const long long x0 = std::max<long long>(spec.x, m_nX);
    const long long x1 = std::min<long long>(dataX1, static_cast<long long>(m_nX) + m_nWidth);
    const long long y0 = std::max<long long>(spec.y, m_nY);
    const long long y1 = std::min<long long>(dataY1, static_cast<long long>(m_nY) + m_nHeight);

    // Regions read at once, of about kChunkBytes: whole rows of the data window, or rows of
    // tiles cut into groups of tiles, starting on the tile grid.
    const bool tiled = spec.tile_width > 0;
    long long regionRows = 0;
    long long regionColumns = spec.width;
    long long firstX = spec.x;
    long long firstY = y0;
    if (tiled) {
        regionRows = spec.tile_height;
        const unsigned long long tileBytes = pixelBytes * spec.tile_width * spec.tile_height;
        const unsigned long long tiles = std::max<unsigned long long>(1, kChunkBytes / tileBytes);
        regionColumns = static_cast<long long>(
            std::min<unsigned long long>(spec.width, tiles * spec.tile_width));
        firstX = spec.x + (x0 - spec.x) / spec.tile_width * spec.tile_width;
        firstY = spec.y + (y0 - spec.y) / spec.tile_height * spec.tile_height;
    } else {
        regionRows = static_cast<long long>(std::clamp<unsigned long long>(
            kChunkBytes / (pixelBytes * spec.width), 1, std::max(1ll, y1 - y0)));
    }
    try {
        std::vector<float> region;
        if (x0 < x1 && y0 < y1)
            region.resize(static_cast<size_t>(regionRows * regionColumns) * channels);
        for (long long ry = firstY; x0 < x1 && ry < y1; ry += regionRows) {
            const long long ryEnd = std::min(ry + regionRows, tiled ? dataY1 : y1);
            for (long long rx = firstX; rx < x1; rx += regionColumns) {
                const long long rxEnd = std::min(rx + regionColumns, dataX1);
                // Grey and alpha come in as the first two floats, moved apart below.
                if (!ReadRegion(static_cast<int>(rx), static_cast<int>(rxEnd),
                                static_cast<int>(ry), static_cast<int>(ryEnd), chend,
                                region.data(), channels) ||
                    m_pInput->has_error()) {
                    const std::string reason = m_pInput->geterror();
                    return Fail((reason.empty() ? std::string("the pixels cannot be decoded")
                                                : reason) +
                                    " (rows " + std::to_string(ry) + " to " +
                                    std::to_string(ryEnd - 1) + ")",
                                error);
                }
                const size_t rowFloats = static_cast<size_t>(rxEnd - rx) * channels;
                if (grey || (channels == 4 && !alpha)) {
                    float* end = region.data() + static_cast<size_t>(ryEnd - ry) * rowFloats;
                    for (float* p = region.data(); p < end; p += channels) {
                        if (grey) {
                            if (alpha)
                                p[3] = p[1];
                            p[1] = p[2] = p[0];
                        }
                        if (channels == 4 && !alpha)
                            p[3] = 1.0f;
                    }
                }
                // The region's part within the picture, in the picture's coordinates.
                const long long bx0 = std::max(rx, x0);
                const long long bx1 = std::min(rxEnd, x1);
                const long long by0 = std::max(ry, y0);
                const long long by1 = std::min(ryEnd, y1);
                const float* first = region.data() + static_cast<size_t>(by0 - ry) * rowFloats +
                                     static_cast<size_t>(bx0 - rx) * channels;
                if (!take(CPictureBand{first, static_cast<int>(by0 - m_nY),
                                       static_cast<int>(by1 - m_nY), static_cast<int>(bx0 - m_nX),
                                       static_cast<int>(bx1 - m_nX), rowFloats}))
                    return Fail("its pixels cannot be handed over", error);
            }
            if (rowsDone)
                rowsDone(static_cast<int>(std::min(ryEnd, y1) - m_nY));
        }
        // Alpha asked of a picture without it is opaque where the data window leaves it zero.
        if (channels == 4 && !alpha && !TakeOpaqueOutside(x0, x1, y0, y1, take))
            return Fail("its pixels cannot be handed over", error);
    } catch (const std::exception& exception) {
        return Fail(exception.what(), error);
    }
    m_pInput->close();
    return true;
}

bool CImageFileReader::TakeOpaqueOutside(long long x0, long long x1, long long y0, long long y1,
                                         const std::function<bool(const CPictureBand&)>& take)
{
    const std::vector<float> row = [this] {
        std::vector<float> opaque(static_cast<size_t>(m_nWidth) * 4, 0.0f);
        for (size_t at = 3; at < opaque.size(); at += 4)
            opaque[at] = 1.0f;
        return opaque;
    }();
    // Each band is the one row again and again.
    const auto band = [&](long long bx0, long long bx1, long long by0, long long by1) {
        return bx0 >= bx1 || by0 >= by1 ||
               take(CPictureBand{row.data(), static_cast<int>(by0), static_cast<int>(by1),
                                 static_cast<int>(bx0), static_cast<int>(bx1), 0});
    };
    // The covered part in the picture's coordinates; none when the windows do not meet.
    const bool covered = x0 < x1 && y0 < y1;
    const long long cx0 = covered ? x0 - m_nX : 0;
    const long long cx1 = covered ? x1 - m_nX : 0;
    const long long cy0 = covered ? y0 - m_nY : 0;
    const long long cy1 = covered ? y1 - m_nY : 0;
    return band(0, m_nWidth, 0, cy0) && band(0, cx0, cy0, cy1) && band(cx1, m_nWidth, cy0, cy1) &&
           band(0, m_nWidth, cy1, m_nHeight);
}
