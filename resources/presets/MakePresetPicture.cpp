// preset_picture FILE: writes the picture the shipped image presets name, the landscape that
// stands in for a missing picture in preset thumbnails.
#include "scene/project/CPresetStandInPicture.h"

#include <iostream>

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::cerr << "usage: preset_picture FILE" << std::endl;
        return 2;
    }
    return CPresetStandInPicture::Write(argv[1]) ? 0 : 1;
}
