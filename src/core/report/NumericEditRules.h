// What the in-place number editor of the norm table accepts: the characters of a signed decimal
// number, at most 200 of them and at most two digits after the decimal point.
#pragma once

#include <QChar>
#include <QString>

namespace NumericEditRules {

constexpr int kMaxLength = 200;
constexpr int kMaxDecimals = 2;

// Digits, backspace (code 8), "+", "-" and "."; every other typed character is dropped.
bool IsAcceptedChar(QChar c);

// Whether typing `c` may turn `oldText` into `newText`. Refused: a text over the length limit,
// more decimals than allowed after the first ".", a leading ".", or a second "." typed.
bool IsTypedChangeAllowed(const QString& oldText, const QString& newText, QChar c, int maxLength = kMaxLength,
                          int maxDecimals = kMaxDecimals);

// Whether a whole text could have been typed: only accepted characters, and none of the limits
// above broken. Used for changes that come without a typed character (paste, Delete).
bool IsAcceptableText(const QString& text, int maxLength = kMaxLength, int maxDecimals = kMaxDecimals);

} // namespace NumericEditRules
