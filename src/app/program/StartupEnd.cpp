/*
 * Installs a terminate handler before the libraries initialise, which turns an uncaught refusal of
 * a thread or memory into a message and an exit status. Other ends go on to the handler saved at
 * installation, which StartupOver puts back.
 */
#include "StartupEnd.h"

#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <exception>
#include <new>
#include <system_error>

namespace {

std::terminate_handler g_pUsualEnd = nullptr;

[[noreturn]] void StartupEnded()
{
    const CCannotStart reason = CannotStartReason();
    if (!reason) {
        if (g_pUsualEnd)
            g_pUsualEnd();
        std::abort();
    }
    WriteCannotStart(STDERR_FILENO, reason);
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

CCannotStart CannotStartReason()
{
    CCannotStart reason;
    try {
        // Rethrown only to sort it by type; without a current exception the reason stays empty.
        if (const std::exception_ptr thrown = std::current_exception())
            std::rethrow_exception(thrown);
    } catch (const std::system_error& error) {
        // Other system errors leave the reason empty and so count as ordinary failures.
        if (error.code() == std::errc::resource_unavailable_try_again)
            reason = {{"Lumerin5 cannot start: ", "the system made no thread: ", error.what(),
                       " (a process limit, ulimit -u, or a memory limit, ulimit -v, too low)"}};
    } catch (const std::bad_alloc&) {
        reason = {{"Lumerin5 cannot start: ", "out of memory"}};
    } catch (...) {
    }
    return reason;
}

void WriteCannotStart(int fd, const CCannotStart& reason)
{
    for (const char* part : reason.m_aParts) {
        // Unused parts are null: the out of memory reason fills two of the four.
        if (part)
            static_cast<void>(::write(fd, part, std::strlen(part)));
    }
    static_cast<void>(::write(fd, "\n", 1));
}

void StartupOver()
{
    std::set_terminate(g_pUsualEnd);
}
