#pragma once

#include <cstddef>
#include <string>

// What the logs show of a text that may be megabytes long: a short text whole, a long one as
// its size in bytes and its first bytes, so a log line never carries a whole document.
std::string LogExcerpt(const char* text, size_t size);
std::string LogExcerpt(const std::string& text);
