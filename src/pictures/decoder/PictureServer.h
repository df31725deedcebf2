#pragma once

#include <functional>
#include <string>

// What a decoding process is asked to decode.
struct CPictureRequest
{
    std::string m_strFormat;
    std::string m_strChannels;
    std::string m_strName;
};

// The prepared decoder process (see PictureDecoderProcess): serves the studio's requests on
// kServerDescriptor until the studio closes its end. For each request it forks a decoding
// process in a process group of its own, which takes the request's limits (clamped to the hard
// limits it inherited) before decode runs; once that process ends, its whole group is killed
// and reaped, and the studio is told how it ended. Returns the program's exit code.
int ServePictures(const std::function<int(const CPictureRequest&)>& decode);
