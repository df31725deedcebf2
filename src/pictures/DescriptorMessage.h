#pragma once

#include <sys/socket.h>

#include <cerrno>
#include <cstddef>
#include <cstring>
#include <vector>

// One message on a Unix socket with the descriptors it carries, as the studio and its prepared
// decoder process exchange them.

// Sends size bytes of data with the descriptors in one message: the bytes sent, or -1.
template <size_t Count>
ssize_t SendWithDescriptors(int socket, const void* data, size_t size,
                            const int (&descriptors)[Count])
{
    iovec part = {const_cast<void*>(data), size};
    msghdr message = {};
    message.msg_iov = &part;
    message.msg_iovlen = 1;
    alignas(cmsghdr) char control[CMSG_SPACE(sizeof(int) * Count)] = {};
    message.msg_control = control;
    message.msg_controllen = sizeof control;
    cmsghdr* header = CMSG_FIRSTHDR(&message);
    header->cmsg_level = SOL_SOCKET;
    header->cmsg_type = SCM_RIGHTS;
    header->cmsg_len = CMSG_LEN(sizeof(int) * Count);
    std::memcpy(CMSG_DATA(header), descriptors, sizeof(int) * Count);
    ssize_t sent = -1;
    do
        sent = ::sendmsg(socket, &message, MSG_NOSIGNAL);
    while (sent < 0 && errno == EINTR);
    return sent;
}

// Receives one message of at most size bytes, with room for Count descriptors, which are added
// to received (close on exec). The bytes received, 0 when the other end has closed, or -1;
// truncated says that the message or its descriptors did not fit.
template <size_t Count>
ssize_t ReceiveWithDescriptors(int socket, void* data, size_t size, int flags,
                               std::vector<int>& received, bool& truncated)
{
    iovec part = {data, size};
    msghdr message = {};
    message.msg_iov = &part;
    message.msg_iovlen = 1;
    alignas(cmsghdr) char control[CMSG_SPACE(sizeof(int) * Count)] = {};
    message.msg_control = control;
    message.msg_controllen = sizeof control;
    const ssize_t got = ::recvmsg(socket, &message, flags | MSG_CMSG_CLOEXEC);
    truncated = got >= 0 && (message.msg_flags & (MSG_TRUNC | MSG_CTRUNC)) != 0;
    for (cmsghdr* header = got >= 0 ? CMSG_FIRSTHDR(&message) : nullptr; header;
         header = CMSG_NXTHDR(&message, header)) {
        if (header->cmsg_level != SOL_SOCKET || header->cmsg_type != SCM_RIGHTS)
            continue;
        const size_t count = (header->cmsg_len - CMSG_LEN(0)) / sizeof(int);
        for (size_t i = 0; i < count; ++i) {
            int descriptor = -1;
            std::memcpy(&descriptor, CMSG_DATA(header) + i * sizeof(int), sizeof(int));
            received.push_back(descriptor);
        }
    }
    return got;
}
