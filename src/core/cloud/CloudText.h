// Text conversions and the password digest used by the cloud requests: UTF-8 to and from the
// program's text, and the MD5 of a password as 32 upper-case hexadecimal digits.
#pragma once

#include <QString>

#include <cstddef>
#include <string>

class Ccommon {
public:
    Ccommon() = default;
    virtual ~Ccommon() = default;

    static std::string UnicodeToUtf8(const QString& text);
    static QString Utf8ToUnicode(const std::string& bytes);

    // Decodes a zero-ended UTF-8 text by the lead-byte table (overlong forms accepted). A byte that
    // starts no sequence, or a sequence cut short by the end, becomes U+FFFD. Null gives "".
    static QString Utf8DecodeToUtf16(const char* text, QString& out);
    // Decodes the string's text up to its first zero byte; always returns 0.
    static int Utf8ToCString(const std::string& bytes, QString& out);

    // Both write into one buffer per thread: the text stays valid until the next call of either
    // on the same thread, so callers copy it at once. At most 4,095 bytes are converted.
    static const char* BytesToHex(const unsigned char* bytes, size_t count);
    // MD5 of the text's bytes up to its ending zero; "" when no digest could be made.
    static const char* Md5Hex(const char* text);
};
