#pragma once

#include <string>

// Whether the path names something that exists but is not a regular file (a FIFO, a device, a
// folder or a socket). Opening such a path as a project or an image can block for ever, so it
// is refused. Symbolic links are followed.
bool IsSpecialFile(const std::string& path);
