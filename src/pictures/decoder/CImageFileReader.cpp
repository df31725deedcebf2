#include "pictures/decoder/CImageFileReader.h"

#include "pictures/PictureLimits.h"
#include "pictures/decoder/CDecodingThreads.h"
#include "pictures/decoder/CFileBytes.h"
#include "pictures/decoder/ImageFileCheck.h"

#include <OpenImageIO/filesystem.h>
#include <OpenImageIO/imageio.h>

#include <pthread.h>
#include <sched.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <exception>
#include <mutex>
#include <new>
#include <thread>
#include <vector>

namespace {

// Pixels a reader reads at a time: the file's own (every channel, as floats) or those handed on.
constexpr unsigned long long kRegionBytes = 8ull << 20;
// Largest tile, every channel as floats, a reader is allowed to decode at once.
constexpr unsigned long long kLargestTileBytes = 64ull << 20;
// Readers of one picture at most.
constexpr long long kMostReaders = 16;
// Readers together take more processor time than one for the same work, the more so the more
// processors they run on (up to about 2.5 times one reader's), and each costs some to set up.
// Readers are no more than one for each of these seconds of the limit, and one reads on alone
// past this share of it: together they then take at most a fifth of the limit more than one
// reader would, so that a file whose one reader is not within a fifth of the limit gets the
// same answer whatever the processors, and one well within it is read by them all.
constexpr double kSecondsPerReader = 2;
constexpr double kTogetherShare = 1.0 / 3;

// The processors this process may run on.
long long Processors()
{
    cpu_set_t set;
    CPU_ZERO(&set);
    if (::sched_getaffinity(0, sizeof set, &set) == 0)
        return std::max(1, CPU_COUNT(&set));
    return std::max(1u, std::thread::hardware_concurrency());
}

// The processor time this process has taken, in seconds.
double ProcessSeconds()
{
    timespec used = {};
    if (::clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &used) != 0)
        return 0;
    return static_cast<double>(used.tv_sec) + static_cast<double>(used.tv_nsec) / 1e9;
}

// The processor-time limit in seconds; none is infinite.
double LimitSeconds()
{
    rlimit limit = {};
    if (::getrlimit(RLIMIT_CPU, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY)
        return HUGE_VAL;
    return static_cast<double>(limit.rlim_cur);
}

// The address space a thread's stack takes.
unsigned long long StackBytes()
{
    pthread_attr_t attributes;
    size_t bytes = 8u << 20;
    if (::pthread_getattr_default_np(&attributes) == 0) {
        ::pthread_attr_getstacksize(&attributes, &bytes);
        ::pthread_attr_destroy(&attributes);
    }
    return bytes;
}

// Whether the address space the memory limit leaves holds so many bytes more.
bool AddressSpaceLeft(unsigned long long bytes)
{
    void* room = ::mmap(nullptr, bytes, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE,
                        -1, 0);
    if (room == MAP_FAILED)
        return false;
    ::munmap(room, bytes);
    return true;
}

// Scanlines an OpenEXR chunk holds, by its compression.
long long ExrChunkLines(const OIIO::ImageSpec& spec)
{
    std::string compression = spec.get_string_attribute("compression");
    compression = compression.substr(0, compression.find(':'));
    if (compression == "zip" || compression == "pxr24")
        return 16;
    if (compression == "piz" || compression == "b44" || compression == "b44a" ||
        compression == "dwaa")
        return 32;
    if (compression == "dwab")
        return 256;
    return 1;
}

// The memory a reader may take as it decodes a region, past its own buffers: the library's of
// a chunk or a tile, and a margin.
unsigned long long DecodingRoom(const OIIO::ImageSpec& spec)
{
    const unsigned long long rows = static_cast<unsigned long long>(
        spec.tile_width > 0 ? spec.tile_height : ExrChunkLines(spec));
    const unsigned long long columns = spec.tile_width > 0 ? spec.tile_width : spec.width;
    return 2 * rows * columns * static_cast<unsigned long long>(spec.nchannels) * sizeof(float) +
           (8ull << 20);
}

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
    m_nDescriptor = descriptor;
    m_nSize = size;
    m_strFormat = format;
    m_strName = name;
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

bool CImageFileReader::OpenExtra(CExtraReader& reader) const
{
    OIIO::ImageSpec config;
    config.attribute("oiio:UnassociatedAlpha", 1);
    reader.m_pInput = OIIO::ImageInput::create(m_strFormat, false, &config);
    if (!reader.m_pInput)
        return false;
    reader.m_pProxy = std::make_unique<CDescriptorProxy>(m_nDescriptor, m_nSize, m_strName);
    OIIO::ImageSpec spec;
    const OIIO::ImageSpec& first = m_pInput->spec();
    const bool same = reader.m_pInput->set_ioproxy(reader.m_pProxy.get()) &&
                      reader.m_pInput->open(m_strName, spec, config) && spec.x == first.x &&
                      spec.y == first.y && spec.width == first.width &&
                      spec.height == first.height && spec.nchannels == first.nchannels &&
                      spec.tile_width == first.tile_width &&
                      spec.tile_height == first.tile_height && spec.format == first.format;
    reader.m_pInput->geterror();
    return same;
}

bool CImageFileReader::ReadRegion(OIIO::ImageInput& input, int x0, int x1, int y0, int y1,
                                  int chend, char* samples, float* out, int channels)
{
    const OIIO::ImageSpec& spec = input.spec();
    const OIIO::stride_t xstride = static_cast<OIIO::stride_t>(channels * sizeof(float));
    const OIIO::stride_t ystride = xstride * (x1 - x0);
    const bool tiled = spec.tile_width > 0;
    if (!samples)
        return tiled ? input.read_tiles(0, 0, x0, x1, y0, y1, spec.z, spec.z + 1, 0, chend,
                                        OIIO::TypeFloat, out, xstride, ystride)
                     : input.read_scanlines(0, 0, y0, y1, spec.z, 0, chend, OIIO::TypeFloat, out,
                                            xstride, ystride);
    // The file's own samples, converted here as the library would: asked for in another format,
    // the library reads through a buffer of tens of megabytes, whatever the region.
    const bool read = tiled ? input.read_tiles(0, 0, x0, x1, y0, y1, spec.z, spec.z + 1, 0,
                                               chend, OIIO::TypeUnknown, samples)
                            : input.read_scanlines(0, 0, y0, y1, spec.z, 0, chend,
                                                   OIIO::TypeUnknown, samples);
    return read && OIIO::convert_image(chend, x1 - x0, y1 - y0, 1, samples, spec.format,
                                       OIIO::AutoStride, OIIO::AutoStride, OIIO::AutoStride, out,
                                       OIIO::TypeFloat, xstride, ystride, OIIO::AutoStride);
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

    // Regions read at once, of about kRegionBytes: rows of the data window starting on the
    // file's chunks, or rows of tiles cut into groups of tiles, starting on the tile grid.
    const bool tiled = spec.tile_width > 0;
    long long regionRows = 0;
    long long regionColumns = spec.width;
    long long firstX = spec.x;
    long long firstY = y0;
    if (tiled) {
        regionRows = spec.tile_height;
        const unsigned long long tileBytes = pixelBytes * spec.tile_width * spec.tile_height;
        const unsigned long long tiles = std::max<unsigned long long>(1, kRegionBytes / tileBytes);
        regionColumns = static_cast<long long>(
            std::min<unsigned long long>(spec.width, tiles * spec.tile_width));
        firstX = spec.x + (x0 - spec.x) / spec.tile_width * spec.tile_width;
        firstY = spec.y + (y0 - spec.y) / spec.tile_height * spec.tile_height;
    } else {
        const long long lines = m_strFormat == "openexr" ? ExrChunkLines(spec) : 1;
        regionRows = static_cast<long long>(std::clamp<unsigned long long>(
            kRegionBytes / (pixelBytes * spec.width), 1, std::max(1ll, y1 - y0)));
        regionRows = (regionRows + lines - 1) / lines * lines;
        firstY = spec.y + (y0 - spec.y) / lines * lines;
    }
    const bool covered = x0 < x1 && y0 < y1;
    const long long regionsAcross = covered ? (x1 - firstX + regionColumns - 1) / regionColumns : 0;
    const long long regions =
        covered ? (y1 - firstY + regionRows - 1) / regionRows * regionsAcross : 0;
    const unsigned long long regionPixels = static_cast<unsigned long long>(regionRows) *
                                            static_cast<unsigned long long>(regionColumns);
    // Files whose channels are of one format are read as they are stored and converted here.
    const unsigned long long sampleBytes =
        spec.channelformats.empty() ? regionPixels * chend * spec.format.size() : 0;
    // Chunks and tiles of OpenEXR files and tiles of TIFF files are read anywhere at no cost;
    // other files only in their order.
    const bool parallel = m_strFormat == "openexr" || (tiled && m_strFormat == "tiff");
    // A file whose opening alone took that share of the limit is read by one reader.
    const double limit = LimitSeconds();
    const double togetherUntil = limit * kTogetherShare;
    const long long forLimit = static_cast<long long>(
        std::clamp(std::floor(limit / kSecondsPerReader), 1.0, static_cast<double>(kMostReaders)));
    const long long wanted = parallel && ProcessSeconds() < togetherUntil
                                 ? std::min<long long>({Processors(), forLimit, regions})
                                 : 1;

    struct CRegionReader
    {
        OIIO::ImageInput* m_pInput;
        std::vector<float> m_vecRegion;
        std::vector<char> m_vecSamples;
    };
    std::vector<CRegionReader> readers;
    std::vector<CExtraReader> extras;
    CDecodingThreads threads;
    try {
        readers.reserve(static_cast<size_t>(std::max(1ll, wanted)));
        extras.reserve(static_cast<size_t>(std::max(1ll, wanted)));
        readers.push_back(CRegionReader{m_pInput.get(), {}, {}});
        if (covered) {
            readers[0].m_vecRegion.resize(static_cast<size_t>(regionPixels * channels));
            readers[0].m_vecSamples.resize(static_cast<size_t>(sampleBytes));
        }
    } catch (const std::exception& exception) {
        return Fail(exception.what(), error);
    }
    if (wanted > 1) {
        // The other readers are made while nothing else runs: one the memory or the system
        // does not give is one fewer, and no word of it reaches the studio.
        const std::new_handler handler = std::set_new_handler(nullptr);
        try {
            while (static_cast<long long>(readers.size()) < wanted) {
                CExtraReader extra;
                if (!OpenExtra(extra))
                    break;
                std::vector<float> region(static_cast<size_t>(regionPixels * channels));
                std::vector<char> samples(static_cast<size_t>(sampleBytes));
                extras.push_back(std::move(extra));
                readers.push_back(CRegionReader{extras.back().m_pInput.get(), std::move(region),
                                                std::move(samples)});
            }
        } catch (const std::exception&) {
        }
        // Each reader needs some room more as it decodes, and each but the first a thread's
        // stack: the readers are as many as that room can be had for, now, and a thread is
        // made only for a reader kept.
        const unsigned long long room = DecodingRoom(spec);
        const unsigned long long stack = StackBytes();
        while (readers.size() > 1 &&
               !AddressSpaceLeft(readers.size() * room + (readers.size() - 1) * stack)) {
            readers.pop_back();
            extras.pop_back();
        }
        const int made = threads.Make(static_cast<int>(readers.size()) - 1);
        const size_t kept = static_cast<size_t>(made) + 1;
        readers.resize(kept);
        extras.resize(kept - 1);
        std::set_new_handler(handler);
    }

    // The regions are taken in order by whichever reader is free; the first region (in order)
    // that fails gives the reason, every region before it having been read.
    std::atomic<long long> next{0};
    std::atomic<long long> end{regions};
    std::atomic<long long> pixelsDone{0};
    std::mutex failing;
    long long failedAt = regions;
    std::string failure;
    const auto readOne = [&](CRegionReader& reader, long long index, std::string& why) {
        const long long ry = firstY + index / regionsAcross * regionRows;
        const long long rx = firstX + index % regionsAcross * regionColumns;
        const long long ryEnd = std::min(ry + regionRows, tiled ? dataY1 : y1);
        const long long rxEnd = std::min(rx + regionColumns, dataX1);
        float* region = reader.m_vecRegion.data();
        char* samples = reader.m_vecSamples.empty() ? nullptr : reader.m_vecSamples.data();
        // Grey and alpha come in as the first two floats, moved apart below.
        if (!ReadRegion(*reader.m_pInput, static_cast<int>(rx), static_cast<int>(rxEnd),
                        static_cast<int>(ry), static_cast<int>(ryEnd), chend, samples, region,
                        channels) ||
            reader.m_pInput->has_error()) {
            const std::string reason = reader.m_pInput->geterror();
            why = (reason.empty() ? std::string("the pixels cannot be decoded") : reason) +
                  " (rows " + std::to_string(ry) + " to " + std::to_string(ryEnd - 1) + ")";
            return false;
        }
        const size_t rowFloats = static_cast<size_t>(rxEnd - rx) * channels;
        if (grey || (channels == 4 && !alpha)) {
            float* last = region + static_cast<size_t>(ryEnd - ry) * rowFloats;
            for (float* p = region; p < last; p += channels) {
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
        const float* first = region + static_cast<size_t>(by0 - ry) * rowFloats +
                             static_cast<size_t>(bx0 - rx) * channels;
        if (!take(CPictureBand{first, static_cast<int>(by0 - m_nY), static_cast<int>(by1 - m_nY),
                               static_cast<int>(bx0 - m_nX), static_cast<int>(bx1 - m_nX),
                               rowFloats})) {
            why = "its pixels cannot be handed over";
            return false;
        }
        pixelsDone += (bx1 - bx0) * (by1 - by0);
        return true;
    };
    threads.Run([&](int worker) {
        for (long long index = next++; index < end; index = next++) {
            std::string why;
            bool read = false;
            try {
                read = readOne(readers[static_cast<size_t>(worker)], index, why);
            } catch (const std::exception& exception) {
                why = exception.what();
            } catch (...) {
                why = "the pixels cannot be decoded";
            }
            if (!read) {
                std::lock_guard<std::mutex> lock(failing);
                if (index < failedAt) {
                    failedAt = index;
                    failure = why;
                }
                end = std::min<long long>(end, index);
                return;
            }
            if (worker == 0 && rowsDone)
                rowsDone(static_cast<int>(pixelsDone / m_nWidth));
            else if (worker > 0 && ProcessSeconds() >= togetherUntil)
                return;
        }
    });
    readers.clear();
    extras.clear();
    if (failedAt < regions)
        return Fail(failure, error);
    try {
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
