// The names that patients and progresses may take in the data folder, where each becomes a folder.
#pragma once

#include <QString>

// The longest patient or progress name, in characters. A longer one is refused, never cut.
inline constexpr int kMaxDataNameChars = 128;

// True for a name the program gives its own entries beside patients and progresses (the work
// folder, the measurement folder, the database file, a patient's superimposition and result
// comparison folders in both languages), in any case: no patient or progress may take one.
bool IsReservedDataName(const QString& name);

// A name that can be one level of a path of its own: not empty, not "." or "..", without "/",
// "\" or control characters.
bool IsOneFolderLevel(const QString& name);

// One folder level that is none of the program's own names and at most kMaxDataNameChars long:
// what the patient form takes, and all that a name from the service must be.
bool IsAcceptedDataName(const QString& name);
