// Taking a lock file that a crash may have left behind.
#pragma once

class QLockFile;

// QLockFile::tryLock without waiting, which also takes a lock file that no live process holds.
// A holder keeps an advisory lock on its file for as long as it lives, so a file nobody holds that
// way is stale whatever its line names: a process of this host that is gone, another host (a
// crash, then the host was renamed; a folder shared between workstations), or nothing at all (a
// crash between the file's creation and its line). A file that a process holds is never taken.
// The removal needs no side file, so no entry beside the lock can stand in its way. False with the
// lock's error otherwise.
bool TryLockFile(QLockFile& lock);
