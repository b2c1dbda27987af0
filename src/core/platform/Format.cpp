// printf-style formatter: each conversion is handed to snprintf under the C locale.
#include "core/platform/Format.h"

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <locale.h>

namespace {

// Switches the calling thread to the C locale for the life of the object.
class CLocaleGuard {
public:
    // The C locale is made once, on the first use in the process, and kept for its life. uselocale
    // switches only the calling thread and hands back the locale it had. If newlocale failed,
    // nothing is switched and m_old stays null.
    CLocaleGuard() {
        static locale_t cLocale = newlocale(LC_ALL_MASK, "C", nullptr);
        m_old = cLocale ? uselocale(cLocale) : nullptr;
    }
    // Restores the thread's earlier locale only when the constructor actually switched it.
    ~CLocaleGuard() {
        if (m_old)
            uselocale(m_old);
    }
    // A copy would restore the same earlier locale a second time.
    CLocaleGuard(const CLocaleGuard&) = delete;
    CLocaleGuard& operator=(const CLocaleGuard&) = delete;

private:
    locale_t m_old = nullptr;
};

// A missing argument gives 0. A double is truncated toward zero (3.9 gives 3). Text goes through
// toLongLong, so non-numeric text gives 0.
long long AsInteger(const FormatArg* arg) {
    if (!arg)
        return 0;
    if (auto v = std::get_if<long long>(arg))
        return *v;
    if (auto v = std::get_if<double>(arg))
        return static_cast<long long>(*v);
    return std::get<QString>(*arg).toLongLong();
}

// Text is parsed in the C locale and its success flag is ignored. "2.5x" still yields 2.5, because
// ParseDoubleC stores the parsed prefix, while "abc" leaves 0.0.
double AsDouble(const FormatArg* arg) {
    if (!arg)
        return 0.0;
    if (auto v = std::get_if<double>(arg))
        return *v;
    if (auto v = std::get_if<long long>(arg))
        return static_cast<double>(*v);
    double d = 0.0;
    ParseDoubleC(std::get<QString>(*arg), d);
    return d;
}

// A double is rendered with "%g", so 0.1 gives "0.1" and 1e20 gives "1e+20".
QString AsText(const FormatArg* arg) {
    if (!arg)
        return QString();
    if (auto v = std::get_if<QString>(arg))
        return *v;
    if (auto v = std::get_if<long long>(arg))
        return QString::number(*v);
    return QString::fromStdString(FormatNumberC("%g", std::get<double>(*arg)));
}

// Truncation comes before padding: "abcdef" with width 5 and precision 3 becomes "abc", then "
// abc". A width of -1 adds no padding.
QString PadText(QString text, int width, int precision, bool left) {
    if (precision >= 0 && text.size() > precision)
        text.truncate(precision);
    if (width > text.size()) {
        QString pad(width - text.size(), QLatin1Char(' '));
        text = left ? text + pad : pad + text;
    }
    return text;
}

// snprintf returns the full length needed, without the terminator. When that length does not fit
// the 512-byte buffer, a second call writes into a string of n+1 bytes, which is then cut back to
// n. For example, "%.600f" of 1.0 needs 602 bytes.
std::string FormatOne(const std::string& spec, double value) {
    char buf[512];
    int n = std::snprintf(buf, sizeof buf, spec.c_str(), value);
    if (n < 0)
        return std::string();
    if (static_cast<size_t>(n) < sizeof buf)
        return std::string(buf, n);
    std::string big(n + 1, '\0');
    std::snprintf(big.data(), big.size(), spec.c_str(), value);
    big.resize(n);
    return big;
}

// Same two-pass scheme as the double version. The spec always carries "ll", so it matches long
// long.
std::string FormatOne(const std::string& spec, long long value) {
    char buf[128];
    int n = std::snprintf(buf, sizeof buf, spec.c_str(), value);
    if (n < 0)
        return std::string();
    if (static_cast<size_t>(n) < sizeof buf)
        return std::string(buf, n);
    std::string big(n + 1, '\0');
    std::snprintf(big.data(), big.size(), spec.c_str(), value);
    big.resize(n);
    return big;
}

} // namespace

// take hands out the arguments in order and returns null once they run out. Surplus conversions
// therefore get defaults, and surplus arguments are ignored.
QString FormatText(const QString& format, std::initializer_list<FormatArg> args) {
    CLocaleGuard guard;
    const FormatArg* next = args.begin();
    auto take = [&]() -> const FormatArg* { return next != args.end() ? next++ : nullptr; };

    QString out;
    out.reserve(format.size() + 16);
    const int len = format.size();
    int i = 0;
    while (i < len) {
        QChar c = format[i];
        if (c != QLatin1Char('%')) {
            out += c;
            ++i;
            continue;
        }
        // start keeps the position of '%' so that dangling or unknown conversions can be copied
        // verbatim.
        int start = i++;
        if (i < len && format[i] == QLatin1Char('%')) {
            out += QLatin1Char('%');
            ++i;
            continue;
        }
        std::string flags;
        while (i < len && QStringLiteral("-+ #0").contains(format[i]))
            flags += static_cast<char>(format[i++].unicode());
        int width = -1;
        // A '*' width consumes its argument before the value's argument.
        if (i < len && format[i] == QLatin1Char('*')) {
            width = static_cast<int>(AsInteger(take()));
            ++i;
        } else {
            // width is -1 while no digit has been seen. For "12", the first digit sets it to 1 and
            // the second to 12. A leading '0' is already taken as a flag, so "%04d" gives flag "0"
            // and width 4.
            while (i < len && format[i].isDigit())
                width = (width < 0 ? 0 : width) * 10 + format[i++].digitValue();
        }
        int precision = -1;
        // A '.' with no digits means precision 0, as in "%.f".
        if (i < len && format[i] == QLatin1Char('.')) {
            ++i;
            precision = 0;
            if (i < len && format[i] == QLatin1Char('*')) {
                precision = static_cast<int>(AsInteger(take()));
                ++i;
            } else {
                while (i < len && format[i].isDigit())
                    precision = precision * 10 + format[i++].digitValue();
            }
        }
        // Length modifiers are dropped, so "%ld" and "%d" format alike.
        while (i < len && QStringLiteral("hlLqjzt").contains(format[i]))
            ++i;
        if (i >= len) { // a dangling "%" is kept as written
            out += format.mid(start);
            break;
        }
        const char conv = static_cast<char>(format[i++].unicode());
        // std::min leaves -1 untouched while bounding huge requests: "%99999d" is formatted with
        // width 4096.
        width = std::min(width, 4096);
        precision = std::min(precision, 4096);
        // The spec is rebuilt from the parsed parts, so '*' and modifiers never reach snprintf.
        // "%-*.2f" with 8 and 3.14159 becomes "%-8.2f", giving "3.14    ".
        std::string spec = "%" + flags;
        if (width >= 0)
            spec += std::to_string(width);
        if (precision >= 0)
            spec += "." + std::to_string(precision);
        switch (conv) {
        case 's':
        case 'S':
            // Strings are padded here rather than by snprintf. Of the flags, only '-' is honoured.
            out += PadText(AsText(take()), width, precision, flags.find('-') != std::string::npos);
            break;
        case 'c': {
            long long code = AsInteger(take());
            // The code becomes a single UTF-16 unit, and any precision is ignored.
            out += PadText(QString(QChar(static_cast<char16_t>(code))), width, -1,
                           flags.find('-') != std::string::npos);
            break;
        }
        case 'd':
        case 'i':
        case 'u':
        case 'x':
        case 'X':
        case 'o':
            // "%04d" with 7 becomes "%04lld", giving "0007".
            out += QString::fromStdString(FormatOne(spec + "ll" + conv, AsInteger(take())));
            break;
        case 'f':
        case 'F':
        case 'e':
        case 'E':
        case 'g':
        case 'G':
            out += QString::fromStdString(FormatOne(spec + conv, AsDouble(take())));
            break;
        // The unknown conversion is copied through its letter, and no argument is consumed.
        default: // unknown conversion: shown as written
            out += format.mid(start, i - start);
            break;
        }
    }
    return out;
}

// The format must take exactly one double. The guard keeps the decimal point as '.'.
std::string FormatNumberC(const char* format, double value) {
    CLocaleGuard guard;
    return FormatOne(format, value);
}

// Surrounding whitespace is trimmed. "3.5" returns true. "3.5kg" stores 3.5 but returns false.
// "abc" and empty text return false and leave value untouched.
bool ParseDoubleC(const QString& text, double& value) {
    CLocaleGuard guard;
    const QByteArray bytes = text.trimmed().toLatin1();
    if (bytes.isEmpty())
        return false;
    char* end = nullptr;
    double v = std::strtod(bytes.constData(), &end);
    if (end == bytes.constData())
        return false;
    value = v;
    return *end == '\0';
}
