#pragma once

// Points the studio's settings, data, lock and proxy folders into one private folder, so a
// benchmark neither reads nor leaves anything of the user's own studio.

#include <cstdlib>
#include <string>

inline void UsePrivateStudioFolders(const std::string& folder)
{
    setenv("XDG_CONFIG_HOME", (folder + "/config").c_str(), 1);
    setenv("XDG_DATA_HOME", (folder + "/data").c_str(), 1);
    setenv("XDG_RUNTIME_DIR", folder.c_str(), 1);
    setenv("ZARIM_TEMPRENDER_DIR", (folder + "/proxy/").c_str(), 1);
}
