/*
 * Puts a terminate handler in place before any library initialises, turning a failed thread start
 * into its own exit status, until ProgramPrepared restores the previous handler.
 */
#include "pictures/decoder/LoadingEnd.h"

#include "pictures/CPictureHeader.h"

#include <unistd.h>

#include <cstdlib>
#include <exception>
#include <system_error>

namespace {

[[noreturn]] void LoadingEnded()
{
    // Rethrowing reveals the type of the pending exception; any other error, or none at all, falls
    // through to abort.
    try {
        if (const std::exception_ptr thrown = std::current_exception())
            std::rethrow_exception(thrown);
    } catch (const std::system_error& error) {
        if (error.code() == std::errc::resource_unavailable_try_again)
            ::_exit(PictureDecoderProcess::kNoThreadStatus);
    } catch (...) {
    }
    std::abort();
}

std::terminate_handler g_pUsualEnd = nullptr;

void BeforeLibraries()
{
    g_pUsualEnd = std::set_terminate(LoadingEnded);
}

// A program's pre-initialisers run before any library's own initialisation.
__attribute__((section(".preinit_array"), used)) void (*const g_pBeforeLibraries)() =
    BeforeLibraries;

} // namespace

void ProgramPrepared()
{
    std::set_terminate(g_pUsualEnd);
}
