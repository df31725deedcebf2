// The picture decoder program: started once by the studio as its prepared decoder process, it
// forks a decoding process of its own for each picture (PictureServer). Its libraries are loaded
// and its readers set up here, once, not in each decoding process.
#include "pictures/CPictureHeader.h"
#include "pictures/decoder/LoadingEnd.h"
#include "pictures/decoder/PictureDecoding.h"
#include "pictures/decoder/PictureServer.h"

#include <cstring>

int main(int argc, char** argv)
{
    if (argc != 2 || std::strcmp(argv[1], PictureDecoderProcess::kServeArgument) != 0)
        return 2;
    PreparePictureReaders();
    ProgramPrepared();
    return ServePictures([](const CPictureRequest& request) {
        return DecodePicture(request.m_strFormat, request.m_strChannels, request.m_strName);
    });
}
