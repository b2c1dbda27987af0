// The "ANSI code page" of bytes that leave the program (names in point files, passwords before
// their hash, configuration values): CP936 (GBK). Everything else is UTF-8.
#pragma once

#include <QString>

#include <cstddef>
#include <string>

// Whole text to CP936 bytes; a character CP936 lacks becomes '?'.
std::string CStringToAnsi(const QString& text);

// Into a field of `capacity` bytes: as many whole characters as fit before an ending zero, never
// half of a double-byte character. Returns the byte count including the ending zero (0 when
// capacity is 0).
size_t CStringToAnsi(const QString& text, char* buffer, size_t capacity);

// CP936 bytes to text; invalid bytes become '?'.
QString AnsiToCString(const std::string& bytes);

// A zero-ended field of at most `capacity` bytes; reading stops at the first zero or the end.
QString AnsiToCString(const char* buffer, size_t capacity);
