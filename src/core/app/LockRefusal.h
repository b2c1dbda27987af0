// What a start that cannot take a lock tells the user: who or what keeps it out, and how to free it.
#pragma once

#include "core/platform/LockFiles.h"

#include <QString>

// The message for `taken` (anything but Taken) by `lock`. `folder` is the data folder, or empty for
// the instance lock.
QString LockRefusalText(const CLockFile& lock, CLockTake taken, const QString& folder);

// Whether nothing at all can be written in `folder` by this account (a read-only mount, or a folder
// it may not write in), so that no lock is needed to keep another program from changing it.
bool NothingCanBeWrittenIn(const QString& folder);
