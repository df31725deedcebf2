// Decodes the picture named and prints "decoded" or the refusal: a program to copy into a
// folder of its own, beside whatever decoder that folder holds.
#include "pictures/CPictureDecoder.h"

#include <cstdio>
#include <string>

int main(int argc, char** argv)
{
    if (argc != 2)
        return 2;
    CPictureHeader header;
    CImagePixels pixels;
    std::string error;
    const bool decoded =
        CPictureDecoder::Decode(argv[1], ePictureChannels::Rgba, header, pixels, error);
    std::puts(decoded ? "decoded" : error.c_str());
    return decoded ? 0 : 1;
}
