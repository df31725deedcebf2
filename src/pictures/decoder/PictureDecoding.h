#pragma once

#include "pictures/CPictureHeader.h"

#include <cstdint>
#include <string>

// Decodes the picture of a decoding process's descriptors (PictureDecoderProcess): the header
// and then the pixels asked for into the shared memory, sized once and sealed against growing
// and shrinking, each told on the message pipe. Returns the process's exit code.
int DecodePicture(const std::string& format, const std::string& channels,
                  const std::string& name);

// One message on the pipe; a pipe that takes no more ends the process.
void SendPictureMessage(ePictureMessage kind, const void* data, uint32_t size);

// Tells the reason a picture is refused, at most 512 bytes, its control characters made spaces,
// with word of an allocation that failed when the reason speaks of one. Returns the process's
// exit code for a refusal.
int RefusePicture(const std::string& reason);

// Sets the readers up once, in the prepared process, before it forks any decoding process:
// OpenEXR's pool without threads (the image library's own work is on the threads that call it,
// as the studio starts the program with OPENIMAGEIO_THREADS=1); and leaves the process with its one
// thread: the logging library the image library's medical reader pulls in starts a pool of
// threads as it is loaded, which a fork would leave half behind.
void PreparePictureReaders();
