/*
 * Asks stat for the file type; an empty path or one that stat cannot reach counts as not special.
 */
#include "core/SpecialFile.h"

#include <sys/stat.h>

bool IsSpecialFile(const std::string& path)
{
    struct stat info = {};
    return !path.empty() && ::stat(path.c_str(), &info) == 0 && !S_ISREG(info.st_mode);
}
