#pragma once

#include <cstddef>
#include <string>

// Limits on UTF-8 text that cut only at whole characters. A character is a byte that does not
// continue one, with the continuation bytes (10xxxxxx) after it.

// The number of characters in text.
size_t Utf8CharacterCount(const std::string& text);

// The first count characters of text.
std::string Utf8FirstCharacters(const std::string& text, size_t count);

// The longest start of text that has at most maxBytes bytes and ends at a whole character.
std::string Utf8Prefix(const std::string& text, size_t maxBytes);
