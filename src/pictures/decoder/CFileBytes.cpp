/*
 * Reads at explicit offsets with pread, so the descriptor's own position is neither used nor
 * moved.
 */
#include "pictures/decoder/CFileBytes.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>

long long CFileBytes::ReadSome(void* out, unsigned long long n, unsigned long long at) const
{
    unsigned long long done = 0;
    while (done < n && at + done < m_nSize) {
        const ssize_t got = ::pread(m_nDescriptor, static_cast<char*>(out) + done,
                                    static_cast<size_t>(std::min(n - done, 1ull << 30)),
                                    static_cast<off_t>(at + done));
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            return -1;
        // The file ends before m_nSize: the count so far stands.
        if (got == 0)
            break;
        done += static_cast<unsigned long long>(got);
    }
    return static_cast<long long>(done);
}

bool CFileBytes::Read(void* out, unsigned long long n, unsigned long long at) const
{
    // Checked by subtraction, since at + n could wrap; at == m_nSize passes only with n of 0.
    return at <= m_nSize && n <= m_nSize - at && ReadSome(out, n, at) == static_cast<long long>(n);
}
