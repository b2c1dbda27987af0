// CP936 conversions through iconv, one character at a time so that nothing is ever split.
#include "core/platform/Encoding.h"

#include <QList>

#include <cstring>
#include <iconv.h>

namespace {

class CIconv {
public:
    // iconv_open returns (iconv_t)-1 on failure. That value is kept, and both Convert and the
    // destructor check for it.
    CIconv(const char* to, const char* from) : m_cd(iconv_open(to, from)) {}
    ~CIconv() {
        if (m_cd != reinterpret_cast<iconv_t>(-1))
            iconv_close(m_cd);
    }
    // Copies are forbidden because a copy would close the same descriptor twice.
    CIconv(const CIconv&) = delete;
    CIconv& operator=(const CIconv&) = delete;

    // Converts one unit exactly; false when it has no form in the target.
    bool Convert(const char* in, size_t inLen, std::string& out) {
        if (m_cd == reinterpret_cast<iconv_t>(-1))
            return false;
        // Resets the conversion state, so nothing left from an earlier or failed call affects this
        // unit.
        iconv(m_cd, nullptr, nullptr, nullptr, nullptr);
        char buf[16];
        char* src = const_cast<char*>(in);
        char* dst = buf;
        size_t left = inLen, room = sizeof buf;
        // If left is not zero, part of the input stayed unconverted. That counts as failure, and
        // nothing is appended to out.
        if (iconv(m_cd, &src, &left, &dst, &room) == static_cast<size_t>(-1) || left != 0)
            return false;
        out.append(buf, dst - buf);
        return true;
    }

private:
    iconv_t m_cd;
};

CIconv& ToAnsi() {
    // Each thread opens its own descriptor on first use, since an iconv descriptor carries
    // conversion state.
    thread_local CIconv cd("CP936", "UTF-8");
    return cd;
}

CIconv& FromAnsi() {
    thread_local CIconv cd("UTF-8", "CP936");
    return cd;
}

// CP936 bytes of one code point.
std::string AnsiOfCodePoint(char32_t cp) {
    std::string out;
    // Bytes below 0x80 are the same in CP936 and UTF-8, so iconv is skipped for them.
    if (cp < 0x80) {
        out += static_cast<char>(cp);
        return out;
    }
    const QByteArray utf8 = QString::fromUcs4(&cp, 1).toUtf8();
    if (!ToAnsi().Convert(utf8.constData(), utf8.size(), out))
        out.assign(1, '?');
    return out;
}

} // namespace

std::string CStringToAnsi(const QString& text) {
    std::string out;
    out.reserve(text.size());
    for (char32_t cp : text.toUcs4())
        out += AnsiOfCodePoint(cp);
    return out;
}

size_t CStringToAnsi(const QString& text, char* buffer, size_t capacity) {
    if (capacity == 0 || !buffer)
        return 0;
    size_t used = 0;
    for (char32_t cp : text.toUcs4()) {
        const std::string bytes = AnsiOfCodePoint(cp);
        // The +1 keeps room for the ending zero, and the loop stops at the first character that
        // does not fit. For example, with capacity 4 and text "a中b": 'a' uses 1 byte, 中 brings it
        // to 3, and 'b' would need 3+1+1=5. The result is "a中" plus a zero, and the return value
        // is 4.
        if (used + bytes.size() + 1 > capacity)
            break;
        std::memcpy(buffer + used, bytes.data(), bytes.size());
        used += bytes.size();
    }
    buffer[used] = '\0';
    return used + 1;
}

QString AnsiToCString(const std::string& bytes) {
    std::string utf8;
    utf8.reserve(bytes.size() * 2);
    size_t i = 0;
    while (i < bytes.size()) {
        const unsigned char c = static_cast<unsigned char>(bytes[i]);
        if (c < 0x80) {
            utf8 += static_cast<char>(c);
            ++i;
            continue;
        }
        // A lead byte 0x81..0xFE takes one trail byte; anything else stands alone and is invalid.
        if (c >= 0x81 && c <= 0xFE && i + 1 < bytes.size() && FromAnsi().Convert(&bytes[i], 2, utf8)) {
            i += 2;
            continue;
        }
        // A lone byte, such as 0x80 or a lead byte at the very end, becomes '?' when iconv rejects
        // it.
        if (!FromAnsi().Convert(&bytes[i], 1, utf8))
            utf8 += '?';
        ++i;
    }
    return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
}

QString AnsiToCString(const char* buffer, size_t capacity) {
    if (!buffer)
        return QString();
    // With no zero inside capacity, the whole field is read.
    const void* zero = std::memchr(buffer, 0, capacity);
    const size_t n = zero ? static_cast<const char*>(zero) - buffer : capacity;
    return AnsiToCString(std::string(buffer, n));
}
