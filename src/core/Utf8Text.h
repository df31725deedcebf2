#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// Limits on UTF-8 text that cut only at whole characters. A character is a byte that does not
// continue one, with the continuation bytes (10xxxxxx) after it.

// The number of characters in text.
size_t Utf8CharacterCount(const std::string& text);

// The first count characters of text.
std::string Utf8FirstCharacters(const std::string& text, size_t count);

// The longest start of text that has at most maxBytes bytes and ends at a whole character.
std::string Utf8Prefix(const std::string& text, size_t maxBytes);

// Conversions between characters and UTF-8. A Unicode scalar value is a code point up to
// U+10FFFF that is no surrogate (U+D800 to U+DFFF).

// Appends the UTF-8 bytes of code; false, appending nothing, when code is no scalar value.
bool AppendUtf8(std::string& text, uint32_t code);

// The count characters as UTF-8; a character that is no scalar value becomes U+FFFD.
std::string Utf32ToUtf8(const uint32_t* characters, size_t count);

// Zero-terminated wide text as UTF-8, as Utf32ToUtf8 does; null gives an empty text.
std::string WideToUtf8(const wchar_t* text);

// The characters of well-formed UTF-8 from start to end; false for anything else.
bool Utf8ToWide(const char* start, const char* end, std::wstring& wide);
