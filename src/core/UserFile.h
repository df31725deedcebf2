#pragma once

#include <string>

// What a path named by a user, a host, a project or a setting turned out to be.
enum class eUserFile
{
    Usable,  // a regular file this process may read, within the size given
    Missing, // nothing is there
    Refused, // something is there that must not be opened
};

// Looks at path without opening it: only a regular file this process may read, of at most
// maxBytes bytes, is Usable. Opening anything else can block for ever (a FIFO), never end (a
// link to /dev/zero) or read a folder. Symbolic links are followed. For anything but Usable,
// error says what is wrong, naming the path; a Usable file's size goes to bytes when given.
eUserFile CheckUserFile(const std::string& path, unsigned long long maxBytes, std::string& error,
                        unsigned long long* bytes = nullptr);
