// Decodes the picture named and prints "decoded" or the refusal: a program to copy into a
// folder of its own, beside whatever decoder that folder holds. The decoder's memory in MB and
// processor time in seconds may follow the picture; the defaults stand otherwise.
#include "pictures/CPictureDecoder.h"

#include <cstdio>
#include <cstdlib>
#include <string>

int main(int argc, char** argv)
{
    if (argc < 2 || argc > 4)
        return 2;
    CPictureDecoder::Limits limits = CPictureDecoder::GetLimits();
    if (argc > 2)
        limits.m_nMemoryMegabytes = static_cast<unsigned>(std::strtoul(argv[2], nullptr, 10));
    if (argc > 3)
        limits.m_nSeconds = static_cast<unsigned>(std::strtoul(argv[3], nullptr, 10));
    CPictureDecoder::SetLimits(limits);
    CPictureHeader header;
    CImagePixels pixels;
    std::string error;
    const bool decoded =
        CPictureDecoder::Decode(argv[1], ePictureChannels::Rgba, header, pixels, error);
    std::puts(decoded ? "decoded" : error.c_str());
    return decoded ? 0 : 1;
}
