#pragma once

#include "StartupEnd.h"

// Whether the system gives the start-up the address space it takes: a block of that size
// (measured from the start of main to a running event loop that shows its first pictures) is
// mapped and released at once, never touched, so it costs no memory. Checked before Qt builds
// anything, so that the start does not end in a failed allocation that Qt cannot handle. The
// reason, in parts that need no memory, when it does not; no parts when it does.
CCannotStart StartupRoomRefused();
