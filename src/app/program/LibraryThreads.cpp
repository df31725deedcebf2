#include "LibraryThreads.h"

#include "core/FewThreads.h"

#include <OpenImageIO/imageio.h>

#include <cstdlib>

void KeepImageLibraryToTheCallingThread()
{
    if (!FewThreadsToMake())
        return;
    // The shared pool starts with one thread, not one a core, and is then left with none.
    setenv("OPENIMAGEIO_THREADS", "1", 0);
    OIIO::attribute("threads", 1);
    OIIO::attribute("exr_threads", -1);
}
