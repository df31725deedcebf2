#pragma once

#include <string>

// The status the studio exits with when the system refuses what its start-up needs: a thread (a
// process limit, ulimit -u, or a memory limit, ulimit -v) or memory.
constexpr int kCannotStartStatus = 71;

// Why the exception being handled means the studio cannot start: the system refused a thread or
// memory. Empty for any other exception, and outside a handler.
std::string CannotStartReason();

// Until this is called, such an exception that nothing catches (in a library as it loads, whose
// threads start before main, or in the start-up) ends the program with kCannotStartStatus and
// the reason on stderr instead of an abort. From then on the program ends as usual.
void StartupOver();
