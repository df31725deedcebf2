#pragma once

#include "pictures/CPictureHeader.h"

#include <sys/types.h>

#include <mutex>
#include <string>

// The studio's end of the prepared decoder process (PictureDecoderProcess): the program beside
// the studio's own, started at the first request and again after it has gone. Any thread.
class CPreparedDecoder
{
public:
    static CPreparedDecoder& Instance();

    // Hands a request over with its descriptors (file, pixels, message pipe, answer socket).
    // False with the reason, which names the program, when it cannot be started.
    bool Send(const PictureDecoderProcess::CDecodeRequest& request,
              const int (&descriptors)[PictureDecoderProcess::kRequestDescriptors],
              std::string& error);
    // A request was dropped without an answer: when the process has ended, the reason it gives
    // (and the next request starts another); empty while it runs.
    std::string Ended();
    // The process no longer answers: it is killed, and the next request starts another.
    void Abandon();

private:
    CPreparedDecoder() = default;
    bool Start(std::string& error);
    // With the lock held.
    void Stop();

    std::mutex m_Mutex;
    int m_nSocket = -1;
    pid_t m_nPid = -1;
};
