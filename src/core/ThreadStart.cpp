/*
 * Turns the two exceptions expected from creating a std::thread into a false result with a reason;
 * others pass through.
 */
#include "core/ThreadStart.h"

#include <new>
#include <system_error>
#include <utility>

bool StartThread(std::thread& thread, std::function<void()> body, std::string& error)
{
    try {
        // Assigning to a thread object that is still joinable would end the program through
        // std::terminate.
        thread = std::thread(std::move(body));
        return true;
    } catch (const std::system_error& refused) {
        error = std::string("the system made no thread: ") + refused.what() +
                " (a process limit, ulimit -u, or a memory limit, ulimit -v, reached)";
    } catch (const std::bad_alloc&) {
        error = "the system made no thread: out of memory";
    }
    return false;
}
