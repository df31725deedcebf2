#pragma once

#include "pictures/CImagePixels.h"
#include "pictures/CPictureHeader.h"

#include <string>

class CUserFile;

// The channels a caller takes from a picture.
enum class ePictureChannels
{
    HeaderOnly, // the header alone: no pixels are decoded
    Rgb,        // RGB (grey copied to all three)
    RgbAlpha,   // RGB, and alpha when the file has it
    Rgba,       // RGBA, alpha 1 where the file has none
};

// Told while a caller waits for a picture; the studio shows that it is busy.
class IPictureWait
{
public:
    virtual ~IPictureWait() = default;
    // Called now and then while a picture is decoded: the seconds waited so far and the part
    // of its rows done (0 to 1). False gives the wait up: the decoding is ended and the
    // picture refused. Called on the waiting thread; what it checks may be set by any other.
    virtual bool Waiting(double seconds, double done) = 0;
    // The wait is over.
    virtual void Finished() = 0;
};

// The one door through which a picture a user, a host or a project names comes in. The file is
// opened once; its format is named by its bytes (NamePictureFormat); a decoding process of its
// own, forked by the prepared decoder process (lumerin5-picture-decoder beside the program, see
// CPreparedDecoder), decodes it from that descriptor within a memory limit and a limit on its
// own processor time into sealed shared memory that becomes the pixels kept. Whatever the image
// library does with the file, the caller gets the picture or a refusal with its reason; a
// process still running at the wall-clock backstop, well above the time limit, is killed, and
// nothing of its process group outlives the decode. Messages name the file.
class CPictureDecoder
{
public:
    struct Limits
    {
        unsigned m_nMemoryMegabytes;
        unsigned m_nSeconds;
    };

    // The limits of every decoder process from now on (any thread).
    static void SetLimits(const Limits& limits);
    static Limits GetLimits();
    // The default memory limit for an image cache of the given size: room for the largest
    // picture and its decoder's own buffers, within half the machine's memory.
    static unsigned DefaultMemoryMegabytes(unsigned imageCacheMegabytes);
    static constexpr unsigned sm_nDefaultSeconds = 30;

    // Who is told of waits on the thread that set it (the GUI thread); null for none.
    static void SetWaitObserver(IPictureWait* observer);

    // Opens path and decodes its picture. On failure pixels is empty and header holds what the
    // decoder told of the header before it failed (all zero when it told nothing).
    static bool Decode(const std::string& path, ePictureChannels channels, CPictureHeader& header,
                       CImagePixels& pixels, std::string& error);
    // The same for a file the caller opened; givenUp, when given, tells whether the failure was
    // the wait given up (IPictureWait), not anything of the file.
    static bool Decode(const CUserFile& file, ePictureChannels channels, CPictureHeader& header,
                       CImagePixels& pixels, std::string& error, bool* givenUp = nullptr);
    // The header alone: whether the file is a picture this program reads, and its size.
    static bool ReadHeader(const std::string& path, CPictureHeader& header, std::string& error);
};
