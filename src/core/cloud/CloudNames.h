// Checks on names that arrive from the cloud service before they become a folder, a file or a
// database row, and the encoding of names placed into request paths.
#pragma once

#include <QString>

#include <string>

// True when the UTF-8 bytes are valid UTF-8 and name one path component: not empty, not "." or
// "..", without "/" or "\", control characters or zero bytes.
bool CloudIsSafeName(const std::string& utf8);
bool CloudIsSafeName(const QString& name);

// A patient or progress name from the service that may become a folder, and be sent back in a
// request: a safe name, one that the patient form takes as it stands (a patient name is stored
// trimmed) and that fits a request's text member.
bool CloudIsAcceptedPatientName(const QString& name);
bool CloudIsAcceptedProgressName(const QString& name);

// The name for a message: control characters and invalid bytes shown as "?".
QString CloudPrintableName(const std::string& utf8);

// Percent-encodes every byte of the UTF-8 form except letters, digits, ".", "_" and "~", so that
// the separators of a path ("-", "|", "/") never occur inside a name.
std::string CloudPercentEncode(const QString& name);
