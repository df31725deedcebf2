#pragma once

// Whether the process was started under limits that leave it few threads to make: a process
// limit (ulimit -u) below 4096 or any address-space limit (ulimit -v). Libraries that end the
// process when they cannot make a thread are then kept to the calling thread.
bool FewThreadsToMake();
