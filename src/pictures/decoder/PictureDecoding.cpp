// Decoding one picture in a decoding process: from its descriptors into the shared memory,
// with its messages on the pipe. Nothing here trusts the file; whatever the image library does,
// the studio only sees a refusal.
#include "pictures/decoder/PictureDecoding.h"

#include "pictures/decoder/CImageFileReader.h"
#include "pictures/decoder/CRadianceReader.h"

#include <OpenImageIO/imageio.h>

#include <dlfcn.h>
#include <fcntl.h>
#include <malloc.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <functional>
#include <mutex>
#include <new>
#include <string>

using namespace PictureDecoderProcess;

namespace {

// A reason told is no longer than this, in bytes.
constexpr size_t kLongestReason = 512;

// A library's words for an allocation that failed.
bool MentionsNoMemory(std::string text)
{
    for (char& c : text)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    for (const char* words : {"out of memory", "not enough memory", "allocate memory",
                              "memory allocation", "cannot allocate", "bad_alloc",
                              "bad allocation"})
        if (text.find(words) != std::string::npos)
            return true;
    return false;
}

bool WriteAll(const void* data, size_t size)
{
    const char* p = static_cast<const char*>(data);
    while (size > 0) {
        const ssize_t n = ::write(kMessageDescriptor, p, size);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        p += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

} // namespace

void SendPictureMessage(ePictureMessage kind, const void* data, uint32_t size)
{
    // Readers on several threads may tell of a failed allocation at once.
    static std::mutex sending;
    std::lock_guard<std::mutex> lock(sending);
    unsigned char head[5] = {static_cast<unsigned char>(kind), static_cast<unsigned char>(size),
                             static_cast<unsigned char>(size >> 8),
                             static_cast<unsigned char>(size >> 16),
                             static_cast<unsigned char>(size >> 24)};
    if (!WriteAll(head, sizeof head) || (size > 0 && !WriteAll(data, size)))
        std::_Exit(3);
}

int RefusePicture(const std::string& reason)
{
    std::string text = reason.substr(0, kLongestReason);
    // Not cut within a character of several bytes.
    if (text.size() < reason.size())
        while (!text.empty() && (static_cast<unsigned char>(reason[text.size()]) & 0xc0) == 0x80)
            text.pop_back();
    for (char& c : text)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f)
            c = ' ';
    if (MentionsNoMemory(text))
        SendPictureMessage(ePictureMessage::NoMemory, nullptr, 0);
    SendPictureMessage(ePictureMessage::Error, text.data(), static_cast<uint32_t>(text.size()));
    return 1;
}

namespace {

// A failed allocation is told before it is thrown, whoever catches it.
void NoMemory()
{
    SendPictureMessage(ePictureMessage::NoMemory, nullptr, 0);
    std::set_new_handler(nullptr);
    throw std::bad_alloc();
}

// The channels the caller asks for: 0 for the header only, -1 when the request is unknown.
int Channels(const std::string& wanted, bool hasAlpha)
{
    if (wanted == "header")
        return 0;
    if (wanted == "rgb")
        return 3;
    if (wanted == "rgba")
        return 4;
    if (wanted == "rgb-alpha")
        return hasAlpha ? 4 : 3;
    return -1;
}

// The pixels count against the memory limit as if they were mapped here: what is left of it
// is for decoding them. They count as the picture holds them (RGB, RGBA where it has alpha),
// whatever channels the caller takes: a picture gets one answer from every caller.
bool ChargePixels(size_t bytes)
{
    rlimit memory = {};
    if (::getrlimit(RLIMIT_AS, &memory) != 0 || memory.rlim_cur == RLIM_INFINITY)
        return true;
    if (bytes >= memory.rlim_cur) {
        SendPictureMessage(ePictureMessage::NoMemory, nullptr, 0);
        return false;
    }
    memory.rlim_cur -= bytes;
    memory.rlim_max = memory.rlim_cur;
    return ::setrlimit(RLIMIT_AS, &memory) == 0;
}

// Rows of pixels written into the shared memory at their place, not mapped: the decoder's
// own pages stay few, and the studio maps them once. False with the reason when the memory
// takes no more.
bool WritePixels(const float* data, size_t floats, size_t at, std::string& reason)
{
    const char* p = reinterpret_cast<const char*>(data);
    size_t size = floats * sizeof(float);
    off_t offset = static_cast<off_t>(at * sizeof(float));
    while (size > 0) {
        const ssize_t n = ::pwrite(kPixelsDescriptor, p, size, offset);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            if (n < 0 && (errno == ENOSPC || errno == ENOMEM))
                SendPictureMessage(ePictureMessage::NoMemory, nullptr, 0);
            reason = std::string("no room for its pixels: ") +
                     std::strerror(n < 0 ? errno : ENOSPC);
            return false;
        }
        p += n;
        size -= static_cast<size_t>(n);
        offset += n;
    }
    return true;
}

// A band of the picture written at its place: whole rows in one write, parts of rows one at a
// time.
bool WriteBand(const CPictureBand& band, size_t width, int channels, std::string& lost)
{
    const size_t floats = static_cast<size_t>(band.m_nX1 - band.m_nX0) * channels;
    if (floats == width * channels && band.m_nRowFloats == floats)
        return WritePixels(band.m_pFirst, floats * (band.m_nY1 - band.m_nY0),
                           band.m_nY0 * width * channels, lost);
    for (int y = band.m_nY0; y < band.m_nY1; ++y)
        if (!WritePixels(band.m_pFirst + (y - band.m_nY0) * band.m_nRowFloats, floats,
                         (y * width + band.m_nX0) * channels, lost))
            return false;
    return true;
}

void SendRows(int done)
{
    const uint32_t count = static_cast<uint32_t>(done);
    SendPictureMessage(ePictureMessage::Rows, &count, sizeof count);
}

// Sends the header, then, when channels are asked for, sizes the shared memory for the pixels
// and reads them into it (read gives the reason it failed, empty on success), then the end.
int Deliver(const CPictureHeader& header, const std::function<std::string()>& read)
{
    SendPictureMessage(ePictureMessage::Header, &header, sizeof header);
    if (header.m_nChannels > 0) {
        const size_t pixels = static_cast<size_t>(header.m_nWidth) * header.m_nHeight;
        const size_t bytes = pixels * header.m_nChannels * sizeof(float);
        if (!ChargePixels(pixels * (header.m_bHasAlpha ? 4 : 3) * sizeof(float)))
            return RefusePicture("its pixels need more memory than the limit leaves");
        // Sized once and sealed: the memory neither grows nor shrinks from here on.
        if (::ftruncate(kPixelsDescriptor, static_cast<off_t>(bytes)) != 0)
            return RefusePicture(std::string("no room for its pixels: ") + std::strerror(errno));
        if (::fcntl(kPixelsDescriptor, F_ADD_SEALS, F_SEAL_SHRINK | F_SEAL_GROW) != 0)
            return RefusePicture(std::string("its pixels cannot be sealed: ") + std::strerror(errno));
        const std::string reason = read();
        if (!reason.empty())
            return RefusePicture(reason);
    }
    SendPictureMessage(ePictureMessage::Done, nullptr, 0);
    return 0;
}

// Radiance pictures are read by our own reader, which keeps within the file's bytes.
int DecodeRadiance(unsigned long long size, const std::string& channelsWanted)
{
    CRadianceReader reader(CRadianceReader::FromDescriptor(kFileDescriptor, size), size);
    std::string reason;
    if (!reader.ReadHeader(reason))
        return RefusePicture(reason);
    const int channels = Channels(channelsWanted, false);
    if (channels < 0)
        return RefusePicture("unknown channels " + channelsWanted);
    CPictureHeader header;
    header.m_nWidth = reader.Width();
    header.m_nHeight = reader.Height();
    header.m_nChannels = channels;
    header.m_nFileChannels = 3;
    header.m_nFileSampleBytes = sizeof(float);
    header.m_nFullWidth = reader.Width();
    header.m_nFullHeight = reader.Height();
    return Deliver(header, [&reader, &header, channels]() {
        std::string lost;
        const auto take = [&](const CPictureBand& band) {
            return WriteBand(band, static_cast<size_t>(header.m_nWidth), channels, lost);
        };
        if (reader.Read(channels, take, SendRows))
            return std::string();
        if (!lost.empty())
            return lost;
        return std::string("its Radiance scanlines end early or do not fit their length");
    });
}

int Decode(const std::string& format, const std::string& channelsWanted, const std::string& name)
{
    struct stat status = {};
    if (::fstat(kFileDescriptor, &status) != 0 || !S_ISREG(status.st_mode))
        return RefusePicture("it is not a regular file");
    const unsigned long long size = static_cast<unsigned long long>(status.st_size);
    if (format == "hdr")
        return DecodeRadiance(size, channelsWanted);
    CImageFileReader reader;
    std::string error;
    if (!reader.Open(kFileDescriptor, size, format, name, error))
        return RefusePicture(error);
    const int channels = Channels(channelsWanted, reader.HasAlpha());
    if (channels < 0)
        return RefusePicture("unknown channels " + channelsWanted);
    CPictureHeader header;
    header.m_nWidth = reader.Width();
    header.m_nHeight = reader.Height();
    header.m_nChannels = channels;
    header.m_nFileChannels = reader.FileChannels();
    header.m_nFileSampleBytes = static_cast<int32_t>(reader.FileFormat().size());
    header.m_nFullWidth = reader.Width();
    header.m_nFullHeight = reader.Height();
    header.m_bHasAlpha = reader.HasAlpha();
    header.m_bMipMapped = reader.IsMipMappedTexture();
    return Deliver(header, [&reader, &header, channels]() {
        std::string error, lost;
        std::mutex losing;
        // Bands come from several readers at once; the first reason a band was lost is kept.
        const auto take = [&](const CPictureBand& band) {
            std::string reason;
            if (WriteBand(band, static_cast<size_t>(header.m_nWidth), channels, reason))
                return true;
            std::lock_guard<std::mutex> lock(losing);
            if (lost.empty())
                lost = reason;
            return false;
        };
        if (reader.Read(channels, take, SendRows, error))
            return std::string();
        if (!lost.empty())
            return lost;
        return error.empty() ? std::string("its pixels cannot be read") : error;
    });
}

} // namespace

int DecodePicture(const std::string& format, const std::string& channelsWanted,
                  const std::string& name)
{
    std::set_new_handler(NoMemory);
    try {
        return Decode(format, channelsWanted, name);
    } catch (const std::bad_alloc&) {
        SendPictureMessage(ePictureMessage::NoMemory, nullptr, 0);
        return RefusePicture("out of memory");
    } catch (const std::exception& exception) {
        return RefusePicture(std::string("the image library stopped: ") + exception.what());
    }
}

void PreparePictureReaders()
{
    // One malloc arena: a thread that starts here reserves no address space of its own, which
    // every decoding process would inherit.
    ::mallopt(M_ARENA_MAX, 1);
    // The image library's work runs on the threads that call it (the studio starts this
    // program with OPENIMAGEIO_THREADS=1, which the library reads as it loads), and OpenEXR's
    // pool has none: the decoding's readers are threads of its own, made before they read, so a
    // decoding near its memory limit fails the same way each time, where a pool of the library's
    // would lose an allocation or a thread in one of them, or wait on it for ever.
    OIIO::attribute("exr_threads", -1);
    for (const char* format : {"openexr", "tiff", "jpeg", "png", "bmp", "targa", "psd", "dds"})
        OIIO::ImageInput::create(format);
    // log4cplus::shutdownThreadPool(), looked up as the library is not ours to link.
    using ShutDown = void (*)();
    if (const auto shutDown = reinterpret_cast<ShutDown>(
            ::dlsym(RTLD_DEFAULT, "_ZN9log4cplus18shutdownThreadPoolEv")))
        shutDown();
}
