// Taking a lock file that a crash may have left behind.
#pragma once

class QLockFile;

// QLockFile::tryLock without waiting, which also takes a lock file that no live process holds:
// one whose process is gone (as QLockFile judges it), and one left empty or cut short by a crash
// between its creation and the line it was to hold, which no QLockFile takes by itself. A holder
// keeps an advisory lock on its file for as long as it lives, so a file nobody holds that way is
// stale. False with the lock's error otherwise.
bool TryLockFile(QLockFile& lock);
