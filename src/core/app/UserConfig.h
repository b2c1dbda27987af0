// The user configuration file ("NetUser.ini", each user's "config.ini"): lines ended by a line feed,
// the data folder in UTF-8, user name and password in the ANSI code page, the password enciphered.
#pragma once

#include <QString>

#include <string>
#include <vector>

// Reads the file's bytes as lines split at line feeds (a carriage return stays in its line; a last
// line without a line feed is kept). FALSE when the file cannot be opened, and after "The
// configuration file '%s' is too large!" when it holds more than kMaxConfigFileBytes: a few
// short lines are all it ever holds.
inline constexpr qint64 kMaxConfigFileBytes = 64 * 1024;
bool ReadConfigLines(const QString& path, std::vector<std::string>& lines);

// Writes each line followed by a line feed, readable by the owner only. The file is replaced in
// one step: on any failure the old file stays as it was and FALSE is returned.
bool WriteConfigLines(const QString& path, const std::vector<std::string>& lines);

// The enciphered password value: a length byte, the ANSI bytes of the first `length` characters,
// zeros up to a whole block, enciphered with AES-256-CBC. The length byte counts the ANSI bytes, so
// a password of double-byte characters reads back whole. Empty for an empty password or one of
// 128 ANSI bytes or more.
std::string EncryptConfigValue(const QString& password, int length);

// The password bytes of an enciphered value, or empty when the value is not 1 to 8 whole blocks.
std::string DecryptConfigValue(const std::string& value);

// Text to and from the ANSI code page (CP936).
std::string CStringToStdString(const QString& text);
QString StdStringToCString(const std::string& text);
