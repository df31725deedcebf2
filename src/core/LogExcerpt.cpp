#include "core/LogExcerpt.h"

namespace {

// Texts up to this many bytes are logged whole; longer ones by their first kHeadBytes.
constexpr size_t kWholeBytes = 256;
constexpr size_t kHeadBytes = 80;

} // namespace

std::string LogExcerpt(const char* text, size_t size)
{
    if (!text)
        return std::string();
    if (size <= kWholeBytes)
        return std::string(text, size);
    return "[" + std::to_string(size) + " bytes] " + std::string(text, kHeadBytes) + "...";
}

std::string LogExcerpt(const std::string& text)
{
    return LogExcerpt(text.data(), text.size());
}
