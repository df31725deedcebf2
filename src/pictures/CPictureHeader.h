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

// How the decoder process is started and asked. The studio starts the program once, with the
// argument kServeArgument and its end of a sequenced-packet socket at kServerDescriptor: this
// prepared process, single-threaded, forks a decoding process of its own for each picture.
// A request (CDecodeRequest) comes with four descriptors: the file, the shared memory for the
// pixels, the writing end of the pipe the decoding process sends its messages on, and a socket
// on which the prepared process answers: first CDecodeStarted with a pidfd of the decoding's
// keeper (killing it ends the decoding), then CDecodeEnded, with how the decoding process
// ended, once it and every process it forked have ended.
namespace PictureDecoderProcess {
constexpr const char* kServeArgument = "serve";
constexpr int kServerDescriptor = 3;
// The program's exit status when a library it loads could not start a thread.
constexpr int kNoThreadStatus = 75;
// Its exit status when a thread a library started as it loaded never ends, so that it cannot
// fork: the request it took is the next process's.
constexpr int kNoForkStatus = 76;
constexpr int kRequestDescriptors = 4;
// The descriptors of a decoding process.
constexpr int kFileDescriptor = 3;
constexpr int kPixelsDescriptor = 4;
constexpr int kMessageDescriptor = 5;

struct CDecodeRequest
{
    uint32_t m_nMemoryMegabytes = 0;
    uint32_t m_nSeconds = 0;
    // Null-terminated: the reader's name, the channels ("header", "rgb", "rgb-alpha" for alpha
    // when the file has it, "rgba") and the file's name for messages.
    char m_szFormat[16] = {};
    char m_szChannels[16] = {};
    char m_szName[4096] = {};
};

struct CDecodeStarted
{
    int32_t m_nPid = 0;
};

struct CDecodeEnded
{
    // As waitpid tells it, and the processor time the decoding process used.
    int32_t m_nStatus = 0;
    uint32_t m_nPadding = 0;
    uint64_t m_nProcessorMicroseconds = 0;
};
} // namespace PictureDecoderProcess
