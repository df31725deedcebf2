#pragma once

#include "core/UserFile.h"

#include <OpenImageIO/imageio.h>

#include <memory>
#include <string>

// Float pixels read from an image file, top row first, m_nChannels (3 or 4) per pixel.
struct CImagePixels
{
    int m_nWidth = 0;
    int m_nHeight = 0;
    int m_nChannels = 0;
    std::unique_ptr<float[]> m_pData;
};

// Reads a picture a user names in memory bounded by what the caller keeps, whatever its header
// says. The file is opened once (CUserFile) and every byte comes through that descriptor; the
// header claim is checked on it (CheckImageFileClaim); a picture of more than
// g_nLargestImagePixels is refused before anything is allocated; only the colour channels are
// read (RGB, or grey copied to all three, and alpha when asked for), a few megabytes of the
// file's own pixels at a time, straight into the caller's buffer. Messages name the file.
class CImageFileReader
{
public:
    CImageFileReader();
    ~CImageFileReader();
    CImageFileReader(const CImageFileReader&) = delete;
    CImageFileReader& operator=(const CImageFileReader&) = delete;

    // Opens the file and reads its header.
    bool Open(const std::string& path, std::string& error);
    // The same with a file the caller opened: whatever its path names now, this is read.
    bool Open(CUserFile&& file, std::string& error);
    int Width() const { return m_nWidth; }
    int Height() const { return m_nHeight; }
    bool HasAlpha() const { return m_nAlphaChannel >= 0; }
    // What the header says: pixel format and channels stored, the display window, and whether
    // the file is a tiled texture with MIP levels.
    OIIO::TypeDesc FileFormat() const { return m_FileFormat; }
    int FileChannels() const { return m_nFileChannels; }
    int FullWidth() const { return m_nFullWidth; }
    int FullHeight() const { return m_nFullHeight; }
    bool IsMipMappedTexture() const { return m_bMipMapped; }
    // After a failed Open: whether it failed because no image reader takes the file (it
    // declares no picture at all), rather than for what it declares.
    bool NoReaderTakesIt() const { return m_bNoReader; }

    // Reads the picture into pixels (Width() x Height() x channels floats; channels 3 or 4,
    // alpha 1 where the file has none). A read that fails or comes up short stops with the
    // reason; what pixels holds then is undefined.
    bool Read(float* pixels, int channels, std::string& error);

    // Open and Read into a buffer of its own: 4 channels when the file has alpha or
    // alwaysAlpha is set, else 3. On failure pixels is left empty.
    static bool ReadFile(const std::string& path, bool alwaysAlpha, CImagePixels& pixels,
                         std::string& error);
    // The same for a reader already open.
    static bool ReadOpen(CImageFileReader& reader, bool alwaysAlpha, CImagePixels& pixels,
                         std::string& error);

private:
    class CDescriptorProxy;

    bool Fail(const std::string& reason, std::string& error);
    bool ReadBand(int y0, int y1, int x0, int x1, int chbegin, int chend, float* out,
                  int channels);

    CUserFile m_cFile;
    std::unique_ptr<CDescriptorProxy> m_pProxy;
    std::unique_ptr<OIIO::ImageInput> m_pInput;
    int m_nWidth = 0;
    int m_nHeight = 0;
    int m_nFileChannels = 0;
    int m_nFullWidth = 0;
    int m_nFullHeight = 0;
    int m_nAlphaChannel = -1;
    OIIO::TypeDesc m_FileFormat;
    bool m_bMipMapped = false;
    bool m_bNoReader = false;
};
