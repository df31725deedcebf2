#pragma once

// The status the studio exits with when the system refuses what its start-up needs: a thread (a
// process limit, ulimit -u, or a memory limit, ulimit -v) or memory.
constexpr int kCannotStartStatus = 71;

// Why the exception being handled means the studio cannot start (the system refused a thread or
// memory), in parts that need no memory: "Lumerin5 cannot start: ", the cause and, for a thread,
// the exception's own text (valid while it is handled) and the limits to look at. No parts for
// any other exception, and outside a handler.
struct CCannotStart
{
    const char* m_aParts[4] = {};
    explicit operator bool() const { return m_aParts[0] != nullptr; }
};
CCannotStart CannotStartReason();

// Writes the parts and a line end to the file descriptor, allocating nothing.
void WriteCannotStart(int fd, const CCannotStart& reason);

// Until this is called, such an exception that nothing catches (in a library as it loads, whose
// threads start before main, or in the start-up) ends the program with kCannotStartStatus and
// the reason on stderr instead of an abort. From then on the program ends as usual.
void StartupOver();
