#pragma once

#include <string>

// Standard base64 (RFC 4648 alphabet, "=" padding, no line breaks).
std::string base64_encode(const unsigned char* bytes, unsigned int length);

// Decodes up to the end of the text, the first "=" or the first foreign character.
// Returns a zero-filled array of (text length + 3) / 4 * 3 + 1 bytes that the caller frees with
// delete[]; length receives the number of decoded bytes.
unsigned char* base64_decode(const std::string& text, unsigned int& length);
