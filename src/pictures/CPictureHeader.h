#pragma once

#include <cstdint>

// What the decoder process tells of a picture's header: the pixels it hands over and what the
// file stores. Plain numbers, so the record goes through the pipe as it is; the studio checks
// every field before use.
struct CPictureHeader
{
    int32_t m_nWidth = 0;
    int32_t m_nHeight = 0;
    // The channels of the pixels handed over (3 or 4; 0 when only the header was asked for).
    int32_t m_nChannels = 0;
    // The file's own channels, the bytes of one of its samples, and its display window.
    int32_t m_nFileChannels = 0;
    int32_t m_nFileSampleBytes = 0;
    int32_t m_nFullWidth = 0;
    int32_t m_nFullHeight = 0;
    uint8_t m_bHasAlpha = 0;
    uint8_t m_bMipMapped = 0;
    uint8_t m_nPadding[2] = {};
};

// The messages of the decoder process, one kind byte then a 32-bit little-endian length and
// that many bytes.
enum class ePictureMessage : uint8_t
{
    Header = 'H',   // a CPictureHeader
    Rows = 'R',     // 32-bit count of rows decoded so far
    Error = 'E',    // the reason, text
    NoMemory = 'M', // an allocation failed
    Done = 'D',     // the pixels are all written
};

// How the decoder process is started: its descriptors and its arguments.
namespace PictureDecoderProcess {
constexpr int kFileDescriptor = 3;
constexpr int kPixelsDescriptor = 4;
constexpr int kMessageDescriptor = 5;
// argv: program, format, channels ("header", "rgb", "rgb-alpha" for alpha when the file has
// it, "rgba"), memory limit in MB, time limit in seconds, the file's name for messages.
constexpr int kArguments = 6;
} // namespace PictureDecoderProcess
