// Limits of the in-place number editor.
#include "core/report/NumericEditRules.h"

namespace NumericEditRules {

namespace {

// Character code 8 stands for backspace.
constexpr QChar kBackspace(8);

// Length limit, decimals after the first "." and a leading "."; the rules every text must keep.
bool KeepsLimits(const QString& text, int maxLength, int maxDecimals) {
    if (text.size() > maxLength)
        return false;
    const qsizetype dot = text.indexOf(QLatin1Char('.'));
    // With 2 decimals allowed, "1.234" has its dot at 1, leaving 5 − 1 − 1 = 3 digits after it, so
    // it is refused.
    if (dot >= 0 && text.size() - dot - 1 > maxDecimals)
        return false;
    return !text.startsWith(QLatin1Char('.'));
}

} // namespace

bool IsAcceptedChar(QChar c) {
    return (c >= QLatin1Char('0') && c <= QLatin1Char('9')) || c == kBackspace || c == QLatin1Char('+') ||
           c == QLatin1Char('-') || c == QLatin1Char('.');
}

bool IsTypedChangeAllowed(const QString& oldText, const QString& newText, QChar c, int maxLength,
                          int maxDecimals) {
    if (!IsAcceptedChar(c) || !KeepsLimits(newText, maxLength, maxDecimals))
        return false;
    // A second "." is refused only when the typed character is "." and the old text already had
    // one.
    return !(c == QLatin1Char('.') && oldText.contains(QLatin1Char('.')));
}

bool IsAcceptableText(const QString& text, int maxLength, int maxDecimals) {
    for (const QChar c : text) {
        // Backspace may be typed but may not appear inside a text.
        if (c == kBackspace || !IsAcceptedChar(c))
            return false;
    }
    // No typed character is known here, so a second "." is caught by counting the dots.
    return text.count(QLatin1Char('.')) <= 1 && KeepsLimits(text, maxLength, maxDecimals);
}

} // namespace NumericEditRules
