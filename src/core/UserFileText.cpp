/*
 * Fills a string from an open file with positioned reads, which neither use nor move the
 * descriptor's own offset.
 */
#include "core/UserFileText.h"

#include "core/UserFile.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <new>

bool ReadUserFileText(const CUserFile& file, std::string& text, std::string& error)
{
    try {
        text.assign(static_cast<size_t>(file.Size()), '\0');
    } catch (const std::bad_alloc&) {
        error = "too large to hold in memory: " + file.Path();
        return false;
    }
    size_t done = 0;
    while (done < text.size()) {
        const ssize_t got = ::pread(file.Descriptor(), &text[done], text.size() - done,
                                    static_cast<off_t>(done));
        if (got < 0 && errno == EINTR)
            continue;
        // Zero from pread is the end of the file: it shrank after Size() was taken, and errno
        // holds no reason for that.
        if (got <= 0) {
            error = std::string(got < 0 ? std::strerror(errno) : "the file ended early") + ": " +
                    file.Path();
            text.clear();
            return false;
        }
        done += static_cast<size_t>(got);
    }
    return true;
}
