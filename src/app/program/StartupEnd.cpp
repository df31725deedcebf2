#include "StartupEnd.h"

#include <unistd.h>

#include <cstdlib>
#include <exception>
#include <new>
#include <system_error>

namespace {

std::terminate_handler g_pUsualEnd = nullptr;

[[noreturn]] void StartupEnded()
{
    const std::string reason = CannotStartReason();
    if (reason.empty()) {
        if (g_pUsualEnd)
            g_pUsualEnd();
        std::abort();
    }
    const std::string told = "Lumerin5 cannot start: " + reason + "\n";
    static_cast<void>(::write(STDERR_FILENO, told.data(), told.size()));
    ::_exit(kCannotStartStatus);
}

void BeforeLibraries()
{
    g_pUsualEnd = std::set_terminate(StartupEnded);
}

// A program's pre-initialisers run before any library's own initialisation.
__attribute__((section(".preinit_array"), used)) void (*const g_pBeforeLibraries)() =
    BeforeLibraries;

} // namespace

std::string CannotStartReason()
{
    try {
        if (const std::exception_ptr thrown = std::current_exception())
            std::rethrow_exception(thrown);
    } catch (const std::system_error& error) {
        if (error.code() == std::errc::resource_unavailable_try_again)
            return std::string("the system made no thread: ") + error.what() +
                   " (a process limit, ulimit -u, or a memory limit, ulimit -v, too low)";
    } catch (const std::bad_alloc&) {
        return "out of memory";
    } catch (...) {
    }
    return std::string();
}

void StartupOver()
{
    std::set_terminate(g_pUsualEnd);
}
