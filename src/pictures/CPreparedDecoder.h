#pragma once

#include "pictures/CPictureHeader.h"

#include <sys/types.h>

#include <memory>
#include <mutex>
#include <string>

// The studio's end of the prepared decoder process (PictureDecoderProcess): the program beside
// the studio's own, started at the first request and again after it has gone or was given up.
// A process that ends is reaped at once, by a thread of its own where one can be had. Any
// thread.
class CPreparedDecoder
{
public:
    // One prepared process, held by every request it serves: once given up it takes no request
    // more, and is killed when the last request it serves lets it go.
    class CProcess;
    using Process = std::shared_ptr<CProcess>;

    static CPreparedDecoder& Instance();

    // Hands a request over with its descriptors (file, pixels, message pipe, answer socket) to
    // the process it names in used. False with the reason, which names the program, when it
    // cannot be started.
    bool Send(const PictureDecoderProcess::CDecodeRequest& request,
              const int (&descriptors)[PictureDecoderProcess::kRequestDescriptors],
              Process& used, std::string& error);
    // A request to used was dropped without an answer: when that process has ended (it is
    // waited for up to a second, with no lock held), the reason it gives, and the next request
    // starts another; empty while it runs.
    std::string Ended(const Process& used);
    // Whether used, once Ended told its end, ended as a thread that a library started never
    // ended, so that it could not fork: a fresh process may serve the request.
    static bool CannotFork(const Process& used);
    // used no longer answers: the next request starts another; used is killed once no request
    // still waits on it.
    void Abandon(const Process& used);
    // What a process shows of its progress at one moment.
    struct CProgress
    {
        // The seconds it has run or waited to run since it started (not those it was stopped,
        // asleep or blocked).
        double m_dBusySeconds = 0.0;
        // In uninterruptible sleep (state D): blocked on the disk or on paging.
        bool m_bBlocked = false;
        // Its major page faults and the bytes it read from storage, added up: they grow while it
        // pages or reads from the disk.
        unsigned long long m_nStorageReads = 0;
    };
    // What used shows now; all zero what cannot be told.
    static CProgress Progress(const Process& used);
    // The address space used takes of its own, which every decoding it forks starts with, in
    // MB; 0 when it cannot be told.
    static unsigned long long AddressSpaceMegabytes(const Process& used);
    // The program's path, for messages.
    static const std::string& Program();

private:
    CPreparedDecoder() = default;

    std::mutex m_Mutex;
    Process m_pCurrent;
};
