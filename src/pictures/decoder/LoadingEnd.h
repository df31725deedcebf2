#pragma once

// In a program that links this: should a library fail to start a thread while it loads (the
// image library's logging starts threads before main) or while the program prepares its readers,
// the program exits with PictureDecoderProcess::kNoThreadStatus instead of aborting, so that the
// studio can name the cause. From ProgramPrepared() on, the program ends as usual.
void ProgramPrepared();
