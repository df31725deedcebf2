/*
 * Encodes float pixels as flat RGBE records behind a Radiance header and puts the picture in place
 * only once it is complete. InitialiseForWriting opens a temporary file, WriteHeader stores the
 * size that WriteData later relies on, and Close commits the temporary file to its final path. A
 * failed file write sets m_bFailed, which makes Close drop the temporary file instead.
 */
#include "render/CPicFile.h"

#include "core/CCacheColour.h"
#include "render/CStagedOutputFile.h"
#include "pictures/RgbePixel.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <vector>

// Defined here and not in the header because the unique_ptr member needs the complete
// CStagedOutputFile type.
CPicFile::CPicFile() = default;

CPicFile::~CPicFile()
{
    // The stream is closed before m_pStaged is destroyed, since members go after the destructor's
    // body; nothing is committed on this path.
    if (m_pFile)
        std::fclose(m_pFile);
}

bool CPicFile::InitialiseForWriting(const char* path, std::string& error)
{
    // A writer may be used again: a picture still open is closed and dropped uncommitted, the
    // stream first and then its staged file.
    if (m_pFile)
        std::fclose(m_pFile);
    m_pFile = nullptr;
    m_bFailed = false;
    m_pStaged.reset();
    if (path && *path) {
        m_pStaged = std::make_unique<CStagedOutputFile>(path);
        m_pFile = std::fopen(m_pStaged->GetTemporaryPath().c_str(), "wb");
    }
    m_bInitialised = m_pFile != nullptr;
    if (!m_bInitialised) {
        error += "Error Initialising Output File: Could not open file for writing [";
        error += path ? path : "";
        error += "]";
        m_pStaged.reset();
    }
    return m_bInitialised;
}

bool CPicFile::WriteHeader(unsigned width, unsigned height, std::string& error)
{
    if (!m_bInitialised || !m_pFile) {
        error = "Error Writing Header: File not initialised";
        return false;
    }
    m_nWidth = width;
    m_nHeight = height;
    // The empty line ends the header and the size line follows it: 1024 wide and 512 high gives
    // "-Y 512 +X 1024".
    const std::string header = "#?RADIANCE\n# Made with Lumerin\nFORMAT=32-bit_rle_rgbe\n\n-Y "
                             + std::to_string(height) + " +X " + std::to_string(width) + "\n";
    if (std::fwrite(header.data(), 1, header.size(), m_pFile) != header.size()) {
        m_bFailed = true;
        error += "Error Writing Header: could not write the file";
        return false;
    }
    return true;
}

bool CPicFile::WriteData(const CCacheColour* data, std::string& error, eRawFileFormatFlags set)
{
    if (!m_bInitialised || !m_pFile) {
        error = "Error Writing Data: File not initialised";
        return false;
    }
    if (set == LFS_RGBA) {
        error += "Error Writing Data: LFS_RGBA file format is invalid for HDR files.";
        return false;
    }
    if (set != LFS_PREMULT_RGB && set != LFS_RGB && set != LFS_AAA) {
        error += "Error Writing Data: file format flags are invalid.";
        return false;
    }
    // Widened before multiplying, because the product of two unsigned sizes could wrap at 32 bits.
    // Null data passes only for an image without pixels.
    const unsigned long long count = static_cast<unsigned long long>(m_nWidth) * m_nHeight;
    if (count > std::numeric_limits<size_t>::max() / sizeof(CRgbePixel) || (count && !data)) {
        error += "Error Writing Data: image too large.";
        return false;
    }
    // Encoded in blocks that stay in cache and written block by block.
    constexpr size_t kBlock = 16384;
    std::vector<CRgbePixel> records(std::min<size_t>(static_cast<size_t>(count), kBlock));
    for (size_t first = 0; first < count; first += kBlock) {
        // 40000 pixels go out as blocks of 16384, 16384 and 7232.
        const size_t n = std::min<size_t>(static_cast<size_t>(count) - first, kBlock);
        const CCacheColour* p = data + first;
        CRgbePixel* out = records.data();
        switch (set) {
        case LFS_PREMULT_RGB:
            for (size_t i = 0; i < n; ++i)
                out[i] = EncodeRgbe(p[i].r * p[i].a, p[i].g * p[i].a, p[i].b * p[i].a);
            break;
        case LFS_RGB:
            for (size_t i = 0; i < n; ++i)
                out[i] = EncodeRgbe(p[i].r, p[i].g, p[i].b);
            break;
        // Only LFS_AAA gets here, the other values having been refused above; alpha is written as
        // a grey picture.
        default:
            for (size_t i = 0; i < n; ++i)
                out[i] = EncodeRgbe(p[i].a, p[i].a, p[i].a);
            break;
        }
        if (std::fwrite(out, sizeof(CRgbePixel), n, m_pFile) != n) {
            m_bFailed = true;
            error += "Error Writing Data: could not write the file";
            return false;
        }
    }
    return true;
}

bool CPicFile::Close()
{
    // With no file open the answer rests on the failure flag, so closing again after a failed
    // write still gives false.
    if (!m_pFile)
        return !m_bFailed;
    // Flushing comes first so that ferror also covers bytes that were still buffered. The stream
    // is then closed even if this failed.
    const bool written = std::fflush(m_pFile) == 0 && !std::ferror(m_pFile);
    const bool closed = std::fclose(m_pFile) == 0;
    m_pFile = nullptr;
    m_bInitialised = false;
    if (!written || !closed || m_bFailed) {
        m_pStaged.reset();
        m_bFailed = true;
        return false;
    }
    // Committed only after the stream is closed and its bytes written out; on the failure path
    // above, the staged file is dropped without touching the final path.
    const bool moved = m_pStaged->Commit();
    m_pStaged.reset();
    return moved;
}
