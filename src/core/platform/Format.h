// printf-style formatting of the program's texts ("%s", "%d", "%3.1f", "%04d", "%%") on QString.
// User text is only ever an argument, never the format. Numbers use the C locale.
#pragma once

#include <QString>

#include <initializer_list>
#include <string>
#include <variant>

using FormatArg = std::variant<QString, long long, double>;

// Formats `format` with the arguments in order. A conversion without an argument prints nothing
// for "%s" and 0 for numbers; an argument of the wrong kind is converted, never misread.
QString FormatText(const QString& format, std::initializer_list<FormatArg> args = {});

inline FormatArg Arg(const QString& s) {
    return FormatArg(s);
}
inline FormatArg Arg(int v) {
    return FormatArg(static_cast<long long>(v));
}
inline FormatArg Arg(double v) {
    return FormatArg(v);
}

// Numbers as text and back in the C locale, whatever the process locale is.
std::string FormatNumberC(const char* format, double value);
bool ParseDoubleC(const QString& text, double& value);
