#pragma once

#include "pictures/decoder/CPictureBand.h"

#include <OpenImageIO/filesystem.h>
#include <OpenImageIO/imageio.h>

#include <functional>
#include <memory>
#include <string>

// Reads a picture in the decoder process, in memory bounded by what the caller keeps, whatever
// its header says. The reader is the one the format names (never one that guesses), and every
// byte comes through the descriptor given; the header claim is checked (CheckImageFileClaim);
// a picture of more than g_nLargestImagePixels is refused before anything is allocated, and a
// deep one (many samples a pixel) is refused. The picture is the display window: pixels of the
// data window outside it are not read, and where the data window does not cover it the
// picture is zero (and opaque when alpha is asked of a picture without it). Only the colour
// channels are read (RGB, or grey copied to all three, and alpha when asked for), a few
// megabytes a reader at a time, handed to the caller band by band.
// Messages are reasons without the file's name: the studio adds it.
class CImageFileReader
{
public:
    CImageFileReader();
    ~CImageFileReader();
    CImageFileReader(const CImageFileReader&) = delete;
    CImageFileReader& operator=(const CImageFileReader&) = delete;

    // Opens the picture of the named format (NamePictureFormat) on descriptor, a file of size
    // bytes, and reads its header; name is what the library is told the file is called.
    bool Open(int descriptor, unsigned long long size, const std::string& format,
              const std::string& name, std::string& error);
    // The picture: the display window's size.
    int Width() const { return m_nWidth; }
    int Height() const { return m_nHeight; }
    bool HasAlpha() const { return m_nAlphaChannel >= 0; }
    // What the header says: pixel format and channels stored, and whether the file is a tiled
    // texture with MIP levels.
    OIIO::TypeDesc FileFormat() const { return m_FileFormat; }
    int FileChannels() const { return m_nFileChannels; }
    bool IsMipMappedTexture() const { return m_bMipMapped; }

    // Reads the picture (channels 3 or 4, alpha 1 where the file has none) band by band, each
    // handed to take, which answers false when it cannot keep it, and tells rowsDone as bands
    // come in. OpenEXR and tiled TIFF files are read by several readers at once, one a thread,
    // as many as the processors, the bands, the memory left and the processor-time limit allow,
    // until a third of that limit is spent: take may then be called from those threads at
    // once, rowsDone only from the calling thread. Pixels of the picture
    // outside the data window are zero: with alpha asked of a file without it, they are handed
    // over as zero colour and alpha 1; else never handed over, as they are the caller's zero. A
    // read that fails or comes up short stops with the reason of the first band (in the file's
    // order) that failed.
    bool Read(int channels, const std::function<bool(const CPictureBand&)>& take,
              const std::function<void(int rowsDone)>& rowsDone, std::string& error);

private:
    class CDescriptorProxy;
    struct CUnmap
    {
        size_t m_nBytes;
        void operator()(void* mapped) const;
    };
    // One more reader of the open file, on a proxy of its own.
    struct CExtraReader
    {
        std::unique_ptr<OIIO::Filesystem::IOProxy> m_pProxy;
        std::unique_ptr<OIIO::ImageInput> m_pInput;
    };

    bool Fail(const std::string& reason, std::string& error);
    // Zero colour, alpha 1, over the picture outside the part x0 to x1, y0 to y1 in the file's
    // coordinates (empty when the windows do not meet).
    bool TakeOpaqueOutside(long long x0, long long x1, long long y0, long long y1,
                           const std::function<bool(const CPictureBand&)>& take);
    // Reads channels 0 to chend of the region into out, channels floats a pixel: through samples,
    // room for the region's samples as stored, when given.
    static bool ReadRegion(OIIO::ImageInput& input, int x0, int x1, int y0, int y1, int chend,
                           char* samples, float* out, int channels);
    // Opens the file again as the first reader did; false when the library cannot or the
    // header read differs.
    bool OpenExtra(CExtraReader& reader) const;

    std::unique_ptr<void, CUnmap> m_pMapped;
    std::unique_ptr<OIIO::Filesystem::IOProxy> m_pProxy;
    std::unique_ptr<OIIO::ImageInput> m_pInput;
    int m_nDescriptor = -1;
    unsigned long long m_nSize = 0;
    std::string m_strFormat;
    std::string m_strName;
    // The display window.
    int m_nX = 0;
    int m_nY = 0;
    int m_nWidth = 0;
    int m_nHeight = 0;
    int m_nFileChannels = 0;
    int m_nAlphaChannel = -1;
    OIIO::TypeDesc m_FileFormat;
    bool m_bMipMapped = false;
};
