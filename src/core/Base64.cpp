/*
 * Converts bytes to base64 text and back, both ways through 24-bit groups of four 6-bit indexes
 * into one shared alphabet string.
 */
#include "core/Base64.h"

namespace {

const std::string g_base64Chars =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

} // namespace

std::string base64_encode(const unsigned char* bytes, unsigned int length)
{
    std::string out;
    out.reserve((length + 2) / 3 * 4);
    unsigned int i = 0;
    for (; i + 3 <= length; i += 3) {
        const unsigned int v = (bytes[i] << 16) | (bytes[i + 1] << 8) | bytes[i + 2];
        out += g_base64Chars[(v >> 18) & 63];
        out += g_base64Chars[(v >> 12) & 63];
        out += g_base64Chars[(v >> 6) & 63];
        out += g_base64Chars[v & 63];
    }
    const unsigned int rest = length - i;
    if (rest > 0) {
        // One or two bytes are left, placed at the top of the group with zero bits below. The byte
        // 77 alone gives indexes 19 and 16, hence "TQ==".
        unsigned int v = bytes[i] << 16;
        if (rest == 2)
            v |= bytes[i + 1] << 8;
        out += g_base64Chars[(v >> 18) & 63];
        out += g_base64Chars[(v >> 12) & 63];
        out += rest == 2 ? g_base64Chars[(v >> 6) & 63] : '=';
        out += '=';
    }
    return out;
}

unsigned char* base64_decode(const std::string& text, unsigned int& length)
{
    // Rounds up to whole groups and adds one byte, so at least one zero follows the decoded data.
    const size_t capacity = (text.size() + 3) / 4 * 3 + 1;
    unsigned char* out = new unsigned char[capacity]();
    length = 0;

    unsigned int group = 0;
    int count = 0;
    for (unsigned char c : text) {
        const size_t value = g_base64Chars.find(static_cast<char>(c));
        if (value == std::string::npos)
            break;
        group = (group << 6) | static_cast<unsigned int>(value);
        if (++count == 4) {
            out[length++] = static_cast<unsigned char>(group >> 16);
            out[length++] = static_cast<unsigned char>(group >> 8);
            out[length++] = static_cast<unsigned char>(group);
            group = 0;
            count = 0;
        }
    }
    // Two leftover characters hold one byte and three hold two. "TQ" gives 1232, shifted left by
    // 12 and then right by 16 to yield 77. A single leftover character has only 6 bits and is
    // dropped.
    if (count > 1) {
        group <<= 6 * (4 - count);
        for (int k = 0; k < count - 1; ++k)
            out[length++] = static_cast<unsigned char>(group >> (16 - 8 * k));
    }
    return out;
}
