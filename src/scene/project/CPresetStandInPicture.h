#pragma once

#include <string>

// The picture a preset's thumbnail shows in an image shader that has no picture of its own, so
// that the tile of an image light shows a picture where the light will show the user's: a small
// landscape (sky, sun and ground), written once into the temporary folder and removed when the
// program ends. The build writes the same picture beside the shipped presets, which name it.
class CPresetStandInPicture
{
public:
    // The picture's file; empty when it could not be written.
    static const std::string& Path();
    // Writes the picture to the file; false, with the reason on the error stream, when it cannot.
    static bool Write(const std::string& path);

private:
    CPresetStandInPicture();
    ~CPresetStandInPicture();

    std::string m_strPath;
};
