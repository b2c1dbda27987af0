// Hands a file or a folder to the desktop, which opens it with the user's program for it.
#pragma once

#include <QString>

#include <functional>

// What opens a path on the desktop; true when the desktop took it. Tests install their own so that
// nothing is launched; null restores the desktop's.
using DesktopOpener = std::function<bool(const QString& path)>;
void SetDesktopOpener(DesktopOpener opener);

// Opens the file or folder. When the desktop can't, says so with the path, so that the user can
// open it by hand, and returns false.
bool OpenWithDesktop(const QString& path);
