#pragma once

// Where the studio was started with few threads to make (FewThreadsToMake), the image library
// makes no threads of its own from here on: its work runs on the calling thread (where it cannot
// make a thread it wants it ends the process). Throws std::system_error when not even the one
// thread its shared pool starts with can be made.
void KeepImageLibraryToTheCallingThread();
