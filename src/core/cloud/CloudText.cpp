// Text conversions and the password digest of the cloud requests.
#include "core/cloud/CloudText.h"

#include <openssl/evp.h>

#include <cstring>

namespace {

constexpr size_t kHexBufferSize = 8192;
// One buffer per thread, shared by BytesToHex and Md5Hex, so threads never overwrite each other's
// text.
thread_local char g_hexBuffer[kHexBufferSize];

constexpr char16_t kReplacement = 0xFFFD;

} // namespace

std::string Ccommon::UnicodeToUtf8(const QString& text) {
    const QByteArray utf8 = text.toUtf8();
    return std::string(utf8.constData(), static_cast<size_t>(utf8.size()));
}

QString Ccommon::Utf8ToUnicode(const std::string& bytes) {
    return QString::fromUtf8(bytes.data(), static_cast<qsizetype>(bytes.size()));
}

QString Ccommon::Utf8DecodeToUtf16(const char* text, QString& out) {
    out.clear();
    if (!text)
        return out;
    const auto* in = reinterpret_cast<const unsigned char*>(text);
    const size_t n = std::strlen(text);
    std::u16string units;
    units.reserve(n);
    size_t i = 0;
    while (i < n) {
        const unsigned char b0 = in[i];
        size_t length = 0;
        char32_t cp = 0;
        // The lead byte gives the sequence length and its payload bits. For "é" (C3 A9): cp starts
        // as 0x03, then (0x03 << 6) | 0x29 gives 0xE9.
        if (b0 < 0x80) {
            length = 1;
            cp = b0;
        } else if (b0 >= 0xC0 && b0 <= 0xDF) {
            length = 2;
            cp = b0 & 0x1F;
        } else if (b0 >= 0xE0 && b0 <= 0xEF) {
            length = 3;
            cp = b0 & 0x0F;
        } else if (b0 >= 0xF0 && b0 <= 0xF7) {
            length = 4;
            cp = b0 & 0x07;
        }
        if (length == 0) { // a continuation byte or 0xF8..0xFF without a lead
            units.push_back(kReplacement);
            ++i;
            continue;
        }
        if (i + length > n) { // cut short by the end of the text
            units.push_back(kReplacement);
            break;
        }
        // The following bytes are not tested for the continuation pattern; their low six bits are
        // taken as they are.
        for (size_t k = 1; k < length; ++k)
            cp = (cp << 6) | (in[i + k] & 0x3F);
        // Code points above the basic plane become a surrogate pair. For U+1F600: cp becomes
        // 0xF600, the high unit 0xD800 + 0x3D = 0xD83D and the low unit 0xDC00 + 0x200 = 0xDE00.
        if (cp >= 0x10000) {
            cp -= 0x10000;
            units.push_back(static_cast<char16_t>(0xD800 + (cp >> 10)));
            units.push_back(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
        } else {
            // A zero can also come from an overlong form such as C0 80, which ends the text the
            // same way.
            if (cp == 0) // the output ends at its first zero unit
                break;
            units.push_back(static_cast<char16_t>(cp));
        }
        i += length;
    }
    out = QString::fromUtf16(units.data(), static_cast<qsizetype>(units.size()));
    return out;
}

int Ccommon::Utf8ToCString(const std::string& bytes, QString& out) {
    Utf8DecodeToUtf16(bytes.c_str(), out);
    return 0;
}

const char* Ccommon::BytesToHex(const unsigned char* bytes, size_t count) {
    static const char kDigits[] = "0123456789ABCDEF";
    // (8192 - 1) / 2 = 4095 bytes give 8190 digits plus the ending zero; longer input is cut
    // without notice.
    const size_t limit = (kHexBufferSize - 1) / 2;
    if (count > limit)
        count = limit;
    size_t out = 0;
    for (size_t i = 0; i < count; ++i) {
        g_hexBuffer[out++] = kDigits[bytes[i] >> 4];
        g_hexBuffer[out++] = kDigits[bytes[i] & 0x0F];
    }
    g_hexBuffer[out] = '\0';
    return g_hexBuffer;
}

const char* Ccommon::Md5Hex(const char* text) {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    const char* input = text ? text : "";
    // A failed digest or one not 16 bytes long leaves an empty string in the shared buffer. A null
    // text is hashed as an empty one.
    if (EVP_Digest(input, std::strlen(input), digest, &length, EVP_md5(), nullptr) != 1 || length != 16) {
        g_hexBuffer[0] = '\0';
        return g_hexBuffer;
    }
    return BytesToHex(digest, length);
}
