// Name checks and path encoding of the cloud client.
#include "core/cloud/CloudNames.h"

#include "core/base/DataNames.h"
#include "core/cloud/CloudRequest.h"

namespace {

// Length of the valid UTF-8 sequence at `i`, 0 when it is invalid (overlong, surrogate, too large).
size_t ValidSequenceLength(const std::string& s, size_t i) {
    const auto b = [&](size_t k) { return static_cast<unsigned char>(s[k]); };
    const unsigned char b0 = b(i);
    size_t length = 0;
    char32_t cp = 0, min = 0;
    if (b0 < 0x80)
        return 1;
    // 0xC0 and 0xC1 can only start overlong forms, and lead bytes above 0xF4 only code points past
    // U+10FFFF, so both are refused.
    if (b0 >= 0xC2 && b0 <= 0xDF)
        length = 2, cp = b0 & 0x1F, min = 0x80;
    else if (b0 >= 0xE0 && b0 <= 0xEF)
        length = 3, cp = b0 & 0x0F, min = 0x800;
    else if (b0 >= 0xF0 && b0 <= 0xF4)
        length = 4, cp = b0 & 0x07, min = 0x10000;
    else
        return 0;
    // A sequence cut off by the end of the string is invalid.
    if (i + length > s.size())
        return 0;
    for (size_t k = 1; k < length; ++k) {
        if ((b(i + k) & 0xC0) != 0x80)
            return 0;
        cp = (cp << 6) | (b(i + k) & 0x3F);
    }
    // For example, E0 80 80 decodes to 0, below the 0x800 minimum, so it is overlong; ED A0 80
    // decodes to U+D800, a surrogate.
    if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
        return 0;
    return length;
}

bool IsControl(unsigned char c) {
    return c < 0x20 || c == 0x7F;
}

} // namespace

bool CloudIsSafeName(const std::string& utf8) {
    if (utf8.empty() || utf8 == "." || utf8 == "..")
        return false;
    for (size_t i = 0; i < utf8.size();) {
        const size_t length = ValidSequenceLength(utf8, i);
        if (length == 0)
            return false;
        const unsigned char c = static_cast<unsigned char>(utf8[i]);
        // IsControl also catches the zero byte, since 0 < 0x20.
        if (length == 1 && (IsControl(c) || c == '/' || c == '\\'))
            return false;
        // C1 control characters U+0080..U+009F
        if (length == 2 && c == 0xC2 && static_cast<unsigned char>(utf8[i + 1]) < 0xA0)
            return false;
        i += length;
    }
    return true;
}

bool CloudIsSafeName(const QString& name) {
    const QByteArray utf8 = name.toUtf8();
    return CloudIsSafeName(std::string(utf8.constData(), static_cast<size_t>(utf8.size())));
}

bool CloudIsAcceptedProgressName(const QString& name) {
    // The limit applies to the UTF-8 byte length, not to the count of characters.
    return CloudIsSafeName(name) && IsAcceptedDataName(name) &&
           static_cast<size_t>(name.toUtf8().size()) <= kCloudTextLimit;
}

bool CloudIsAcceptedPatientName(const QString& name) {
    // Leading or trailing white space is refused, since a stored patient name is trimmed and would
    // no longer match.
    return CloudIsAcceptedProgressName(name) && name == name.trimmed();
}

QString CloudPrintableName(const std::string& utf8) {
    QString out;
    for (size_t i = 0; i < utf8.size();) {
        const size_t length = ValidSequenceLength(utf8, i);
        const unsigned char c = static_cast<unsigned char>(utf8[i]);
        // Each invalid byte becomes one "?" and the scan moves one byte on, so a valid sequence
        // after it still shows.
        if (length == 0 || (length == 1 && IsControl(c))) {
            out += QLatin1Char('?');
            ++i;
            continue;
        }
        out += QString::fromUtf8(utf8.data() + i, static_cast<qsizetype>(length));
        i += length;
    }
    return out;
}

std::string CloudPercentEncode(const QString& name) {
    static const char kDigits[] = "0123456789ABCDEF";
    const QByteArray utf8 = name.toUtf8();
    std::string out;
    for (const char ch : utf8) {
        const unsigned char c = static_cast<unsigned char>(ch);
        // "-" is encoded too. For example, "a-b c" becomes "a%2Db%20c", with uppercase hex digits.
        const bool plain = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                           c == '.' || c == '_' || c == '~';
        if (plain) {
            out += static_cast<char>(c);
        } else {
            out += '%';
            out += kDigits[c >> 4];
            out += kDigits[c & 0x0F];
        }
    }
    return out;
}
