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
// kServerDescriptor until the studio closes its end. For each request it starts a keeper, forked
// once the threads its libraries started as they loaded have ended, in a PID namespace of its
// own where the kernel allows one (a user namespace of this process's own lets one that is not
// root make them), which forks the decoding process; that process takes
// the request's limits (clamped to the hard limits it inherited) before decode runs. Once it
// has ended, every process it forked is ended, however it left its group, and the studio is
// told how it ended. Should this process end first, each keeper ends its decoding's processes
// and itself; a decoding whose keeper ends is killed. LUMERIN_PICTURE_NO_NAMESPACES=1 in the
// environment makes no namespace. Returns the program's exit code.
int ServePictures(const std::function<int(const CPictureRequest&)>& decode);
