#pragma once

#include <functional>
#include <string>
#include <thread>

// Starts body on a new thread held by thread (which must hold none). False, with the reason in
// error and nothing started, when the system makes no thread: a process limit (ulimit -u) or a
// memory limit (ulimit -v) reached.
bool StartThread(std::thread& thread, std::function<void()> body, std::string& error);
