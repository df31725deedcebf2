#pragma once

#include <string>

// The hard limits the program was started with, which the decoder processes inherit.

// The hard limit of a resource, in the given unit; ULLONG_MAX when there is none.
unsigned long long InheritedLimit(int resource, unsigned shift);
// " (the limit the program was started with: COMMAND)" when the inherited limit is below the
// one asked, else empty.
std::string InheritedNote(unsigned long long asked, unsigned long long inherited,
                          const char* command);
// The note naming the inherited limit that explains a failure with the error number (EAGAIN
// from making a process or a thread, ENOMEM, EMFILE); empty when none does.
std::string InheritedNote(int number);
