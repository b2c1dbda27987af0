// Taking a lock file that a crash may have left behind.
#pragma once

class QLockFile;

enum class CLockTake {
    Taken,    // this process holds the lock now
    Held,     // another process holds it, or may be about to
    NotALock, // the entry at the lock's place is no regular file: left as it is
    Failed,   // no lock can be made there; the lock's error says why
};

// QLockFile::tryLock without waiting, which also takes a lock file that no live process holds.
// A holder keeps an advisory lock on its file for as long as it lives, so a file nobody holds that
// way is stale whatever its line names: a process of this host that is gone, another host (a
// crash, then the host was renamed; a folder shared between workstations), or nothing at all (a
// crash between the file's creation and its line). A file that a process holds is never taken,
// nor one made so lately that its maker may not have locked it yet: that one is judged again once
// it has aged. A symbolic link that leads nowhere is stale too; any other entry that is not a
// regular file (a folder, a FIFO, a socket, a device, a link to something) is never opened or
// removed. The removal needs no side file, so no entry beside the lock can stand in its way.
CLockTake TryLockFile(QLockFile& lock);
