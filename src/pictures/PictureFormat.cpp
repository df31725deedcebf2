/*
 * Decides from a file's first bytes which reader it goes to, or gives the reason it is refused.
 * The overload taking a file reads those bytes and hands them to the one that judges them, which
 * tries the signature table, then the IFF and BMP headers, then Targa. The path's extension never
 * overrides a signature: it lets Targa be tried, and otherwise only words the refusal.
 */
#include "pictures/PictureFormat.h"

#include "core/UserFile.h"

#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <string>

namespace {

// One row of the table: the m_nLength bytes expected m_nAt bytes into the file.
struct Signature
{
    unsigned m_nAt;
    const char* m_pBytes;
    unsigned m_nLength;
    // The reader's name, or null for a format that is not read.
    const char* m_pReader;
    // The format's name in messages.
    const char* m_pName;
};

// sizeof counts zero bytes inside a signature, where strlen would stop at the first: "II*\0" gives
// 5, less the closing zero, 4.
#define SIG(at, text, reader, name) {at, text, sizeof(text) - 1, reader, name}

// Readers' signatures first; then formats known by their bytes but not read.
const Signature kSignatures[] = {
    SIG(0, "\x76\x2f\x31\x01", "openexr", "OpenEXR"),
    SIG(0, "#?", "hdr", "Radiance HDR"),
    SIG(0, "II*\0", "tiff", "TIFF"),
    SIG(0, "MM\0*", "tiff", "TIFF"),
    SIG(0, "II+\0", "tiff", "TIFF"),
    SIG(0, "MM\0+", "tiff", "TIFF"),
    SIG(0, "\xFF\xD8\xFF", "jpeg", "JPEG"),
    SIG(0, "\x89PNG\r\n\x1a\n", "png", "PNG"),
    SIG(0, "8BPS", "psd", "Photoshop"),
    SIG(0, "DDS ", "dds", "DDS"),
    SIG(128, "DICM", nullptr, "DICOM"),
    SIG(0, "GIF87a", nullptr, "GIF"),
    SIG(0, "GIF89a", nullptr, "GIF"),
    SIG(8, "WEBP", nullptr, "WebP"),
    SIG(0, "\0\0\0\x0cjP  ", nullptr, "JPEG 2000"),
    SIG(0, "\xFF\x4F\xFF\x51", nullptr, "JPEG 2000"),
    SIG(0, "SIMPLE  =", nullptr, "FITS"),
    SIG(0, "\x80\x2a\x5f\xd7", nullptr, "Cineon"),
    SIG(0, "SDPX", nullptr, "DPX"),
    SIG(0, "XPDS", nullptr, "DPX"),
    SIG(0, "Pf", nullptr, "PFM"),
    SIG(0, "PF", nullptr, "PFM"),
    SIG(0, "\x01\xda", nullptr, "SGI"),
    SIG(0, "\x53\x80\xf6\x34", nullptr, "Softimage PIC"),
    SIG(4, "ftypheic", nullptr, "HEIF"),
    SIG(4, "ftypavif", nullptr, "AVIF"),
    SIG(0, "gimp xcf", nullptr, "GIMP"),
};

#undef SIG

// Formats named by an extension, for the messages about a file whose bytes are not that format.
struct Extension
{
    const char* m_pExtension;
    const char* m_pName;
};

// Compared with what LowerExtension returns, so the entries are in lower case and without the dot.
const Extension kExtensions[] = {
    {"exr", "OpenEXR"}, {"hdr", "Radiance HDR"}, {"rgbe", "Radiance HDR"}, {"tif", "TIFF"},
    {"tiff", "TIFF"},   {"tx", "TIFF"},          {"tex", "TIFF"},          {"jpg", "JPEG"},
    {"jpeg", "JPEG"},   {"jpe", "JPEG"},         {"png", "PNG"},           {"bmp", "BMP"},
    {"psd", "Photoshop"}, {"dds", "DDS"},        {"tga", "Targa"},         {"tpic", "Targa"},
};

std::string LowerExtension(const std::string& path)
{
    const size_t dot = path.rfind('.');
    const size_t slash = path.rfind('/');
    // A dot before the last slash belongs to a folder: "/scans.old/page" has no extension.
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash))
        return std::string();
    std::string extension = path.substr(dot + 1);
    // tolower is undefined for most negative values, which a plain char may hold for a byte above
    // 127, hence the cast.
    for (char& c : extension)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return extension;
}

unsigned Little16(const unsigned char* p)
{
    // Put together byte by byte, so neither the machine's byte order nor alignment matters: 0x34
    // 0x12 gives 0x1234.
    return unsigned(p[0]) | unsigned(p[1]) << 8;
}

unsigned Little32(const unsigned char* p)
{
    return Little16(p) | Little16(p + 2) << 16;
}

// A BMP file header followed by an information header of a size the format defines.
bool LooksLikeBmp(const unsigned char* bytes, unsigned long long count)
{
    // The 14 bytes of the file header and the 4 that hold the information header's size, read
    // below.
    if (count < 18 || bytes[0] != 'B' || bytes[1] != 'M')
        return false;
    const unsigned header = Little32(bytes + 14);
    return header == 12 || header == 40 || header == 52 || header == 56 || header == 64 ||
           header == 108 || header == 124;
}

// An IFF file: a FORM chunk (FOR4 or FOR8 in the 64-bit variants) whose type is one of the
// picture types the format defines. Other files may begin "FORM" too (a Radiance file without
// its first line begins "FORMAT=").
bool LooksLikeIff(const unsigned char* bytes, unsigned long long count)
{
    // The chunk's name, its 4-byte length, which is not looked at, and its type.
    if (count < 12)
        return false;
    const std::string chunk(reinterpret_cast<const char*>(bytes), 4);
    const std::string type(reinterpret_cast<const char*>(bytes + 8), 4);
    if (chunk == "FORM")
        return type == "ILBM" || type == "PBM " || type == "ACBM" || type == "RGB8" ||
               type == "RGBN" || type == "DEEP" || type == "CIMG";
    return (chunk == "FOR4" || chunk == "FOR8") && type == "CIMG";
}

// A Targa header of a kind the format defines (colour-mapped, true-colour or grey, plain or
// run-length) with a pixel depth it allows.
bool LooksLikeTarga(const unsigned char* bytes, unsigned long long count)
{
    if (count < 18)
        return false;
    const unsigned mapType = bytes[1];
    const unsigned type = bytes[2];
    const unsigned depth = bytes[16];
    const bool typeKnown = type == 1 || type == 2 || type == 3 || type == 9 || type == 10 ||
                           type == 11;
    const bool depthKnown = depth == 8 || depth == 15 || depth == 16 || depth == 24 || depth == 32;
    // Bytes 12 to 15 hold the width and the height; a picture with either at zero is refused.
    return mapType <= 1 && typeKnown && depthKnown && Little16(bytes + 12) > 0 &&
           Little16(bytes + 14) > 0;
}

} // namespace

const char* ReadPictureFormats()
{
    return "OpenEXR, Radiance HDR, TIFF, JPEG, PNG, BMP, Targa, Photoshop and DDS";
}

bool NamePictureFormat(const unsigned char* bytes, unsigned long long count,
                       unsigned long long fileBytes, const std::string& path,
                       std::string& format, std::string& reason)
{
    // Cleared first, so that a refusal leaves no earlier name behind.
    format.clear();
    if (fileBytes == 0) {
        reason = "the file is empty";
        return false;
    }
    for (const Signature& signature : kSignatures) {
        // A signature that reaches past the bytes read cannot match: "DICM" at 128 needs 132 of
        // them.
        if (signature.m_nAt + signature.m_nLength > count ||
            std::memcmp(bytes + signature.m_nAt, signature.m_pBytes, signature.m_nLength) != 0)
            continue;
        // The first match settles it, even to refuse: a GIF named .tga stops here and is never
        // tried as Targa.
        if (!signature.m_pReader) {
            reason = std::string(signature.m_pName) + " files are not read as pictures";
            return false;
        }
        format = signature.m_pReader;
        return true;
    }
    if (LooksLikeIff(bytes, count)) {
        reason = "IFF files are not read as pictures";
        return false;
    }
    if (LooksLikeBmp(bytes, count)) {
        format = "bmp";
        return true;
    }
    const std::string extension = LowerExtension(path);
    // Targa has no signature at its start, and other binary files could pass the header check by
    // chance, so it is tried only under these names.
    if ((extension == "tga" || extension == "tpic") && LooksLikeTarga(bytes, count)) {
        format = "targa";
        return true;
    }
    // Reached only when no check took the file: a JPEG named .png was accepted as JPEG above,
    // while plain text named .png is refused here.
    for (const Extension& named : kExtensions) {
        if (extension == named.m_pExtension) {
            reason = std::string("its name says it is ") + named.m_pName +
                     ", but its first bytes say otherwise";
            return false;
        }
    }
    reason = std::string("it is not a picture in a format this program reads (") +
             ReadPictureFormats() + ")";
    return false;
}

bool NamePictureFormat(const CUserFile& file, std::string& format, std::string& reason)
{
    unsigned char bytes[kPictureSignatureBytes] = {};
    size_t count = 0;
    // pread may return fewer bytes than asked, so it is repeated from where it stopped; it leaves
    // the descriptor's own position alone.
    while (count < sizeof bytes && count < file.Size()) {
        const ssize_t got = ::pread(file.Descriptor(), bytes + count, sizeof bytes - count,
                                    static_cast<off_t>(count));
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0) {
            reason = std::string("it cannot be read: ") + std::strerror(errno);
            return false;
        }
        // The file ended sooner than Size() told: what was read is judged as it is.
        if (got == 0)
            break;
        count += static_cast<size_t>(got);
    }
    // count tells how many bytes were read, so the zeros left in the buffer after a short file are
    // never compared.
    return NamePictureFormat(bytes, count, file.Size(), file.Path(), format, reason);
}
