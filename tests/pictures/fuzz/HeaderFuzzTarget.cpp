// Feeds arbitrary bytes to what reads a picture file's first bytes: the format naming, the claim
// check of the format named, and the TIFF directory reader with every value of the tags it
// holds. Built as a libFuzzer target with clang and, in every build, into the corpus replay test.

#include "pictures/PictureFormat.h"
#include "pictures/decoder/CFileBytes.h"
#include "pictures/decoder/CTiffDirectory.h"
#include "pictures/decoder/ClaimCheck.h"

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace {

// The checks read a descriptor: one file in memory holds each input in turn.
int InputFile(const uint8_t* data, size_t size)
{
    static const int descriptor = memfd_create("picture-header-fuzz", MFD_CLOEXEC);
    if (descriptor < 0 || ftruncate(descriptor, 0) != 0)
        return -1;
    for (size_t done = 0; done < size;) {
        const ssize_t wrote =
            pwrite(descriptor, data + done, size - done, static_cast<off_t>(done));
        if (wrote <= 0)
            return -1;
        done += static_cast<size_t>(wrote);
    }
    return descriptor;
}

// Named or refused with a reason, never both nor neither.
std::string Name(const uint8_t* data, size_t size, const std::string& path)
{
    std::string format, reason;
    const bool named = NamePictureFormat(data, std::min<size_t>(size, kPictureSignatureBytes),
                                         size, path, format, reason);
    if (named == format.empty() || named == !reason.empty())
        __builtin_trap();
    return format;
}

// Every tag of the first directory read whole (at most a few thousand values each).
void ReadTiffDirectory(const CFileBytes& bytes)
{
    CTiffDirectory directory(bytes);
    std::string reason;
    if (!directory.Read(reason))
        return;
    std::vector<unsigned long long> values;
    for (unsigned tag : {256u, 257u, 258u, 259u, 273u, 277u, 278u, 279u, 284u, 322u, 323u, 324u,
                         325u}) {
        const unsigned long long count = directory.Count(tag);
        const unsigned long long n = std::min(count, 4096ull);
        if (n && directory.Values(tag, count - n, n, values) && values.size() != n)
            __builtin_trap();
        if (directory.Values(tag, count, 1, values))
            __builtin_trap();
        directory.ValueOr(tag, 0);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // Targa is told by its name as well as its bytes.
    Name(data, size, "fuzz.tga");
    const std::string format = Name(data, size, "fuzz");
    const int descriptor = InputFile(data, size);
    if (descriptor < 0)
        return 0;
    const CFileBytes bytes(descriptor, size);
    if (format == "openexr")
        ExrChunksSuffice(bytes, "fuzz.exr");
    else if (format == "tiff")
        TiffChunksSuffice(bytes);
    else if (format == "png")
        PngDataSuffices(bytes);
    else if (format == "jpeg")
        JpegDataSuffices(bytes);
    ReadTiffDirectory(bytes);
    return 0;
}
