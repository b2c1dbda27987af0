// The program's lock files: the instance lock and the lock of a data folder.
#pragma once

#include "core/platform/LockHolder.h"

#include <QString>

#include <functional>

enum class CLockTake {
    Taken,       // this process holds the lock now
    Held,        // another process holds it, or is freeing it (Entry() is then that removal's guard)
    NotALock,    // Entry(), at the lock's place or a guard's, is no regular file, or some other file's
                 // name too: left as it is
    Unreadable,  // Entry(), a lock file or guard, cannot be read by this account: it may be held
    Unremovable, // Entry(), stale, cannot be removed by this account
    Failed,      // no lock can be made there (a read-only folder, no room): Error() says why
};

// Where the file system takes advisory locks, a lock is an advisory lock on the open lock file, held
// for as long as this object (or its process) lives; the lock file says who holds it. A file that
// no process holds a lock on is free at once, whatever it says and however young it is, unless it
// says it was taken without one by a holder that may still run (the same folder opened over a share
// without a lock service). Where the file system refuses advisory locks, the lock file itself is the
// lock: whoever finds one is refused while the holder it names may be running. A file that names a
// process of this machine that has ended or ran before the machine last started (or no holder at
// all) is stale; one of another machine is held, as nothing here can tell whether its holder runs.
// Either way the lock file enters its place only whole, by a link of a side file beside it that
// already holds the holder's lines (and, where locks work, is already locked), or by a rename that
// never replaces where the file system makes no links (FAT, exFAT): nothing empty or half-written
// ever stands there. Only where it offers neither, but takes advisory locks, is the file made at its
// place and locked before anything is written; an empty one is then judged by its lock alone. Only its holder
// removes a lock that may be held, as it lets go; a stale file (or a link that leads nowhere) is removed
// under a guard of its own, made the same way, and only if it is still the one judged. What a start killed
// midway leaves beside the lock is removed by a later start once its process has ended. Any entry at the
// lock's place that is not a regular file (a folder, a FIFO, a socket, a device, a link to something), or a
// file with another name besides (a link to the patient database), is never followed, opened for long,
// written or removed.
class CLockFile {
public:
    explicit CLockFile(const QString& path);
    // Lets the lock go: its file is removed while it is still locked.
    ~CLockFile();
    CLockFile(const CLockFile&) = delete;
    CLockFile& operator=(const CLockFile&) = delete;

    const QString& FileName() const { return m_path; }
    // Never waits for a holder; while another start removes a stale entry at the place, it waits for
    // that a second at most. Held fills Holder() from the file that is held.
    CLockTake TryLock();
    // Of the entry Held, Unreadable or Unremovable names (its owner at least).
    const lock_holder& Holder() const { return m_holder; }
    // The entry the last TryLock was stopped by: the lock file, a guard beside it, or what stands in
    // their place.
    const QString& Entry() const { return m_entry; }
    // Why Failed: the system's error number.
    int Error() const { return m_error; }

private:
    CLockTake Stop(CLockTake take, const QByteArray& entry, int error = 0);

    QString m_path;
    int m_fd = -1;
    // The stale file this lock replaced, kept locked where locks work: a start of an earlier version
    // that made it and has yet to lock it must not think it holds the lock.
    int m_staleFd = -1;
    QByteArray m_sideName; // the side file's name, where it could not be removed once linked
    lock_holder m_holder;
    QString m_entry;
    int m_error = 0;
};

// The steps of taking a lock and of letting it go, at which a test can hold (or end) a start.
enum class CLockStep {
    StaleLinkFound, // a link that leads nowhere was found at the lock's place, not yet removed
    Opened,         // a lock file found at the lock's place is open, not yet judged
    StaleFileFound, // a lock file found at the lock's place was judged stale, not yet removed
    SideMade,       // a side file is made beside the lock, nothing written into it yet
    SideWritten,    // its holder lines are written (and it is locked where locks work), not yet linked
    Linked,         // it is linked (or renamed) into place, the lock's or a guard's; a linked side
                    // file's name is not yet removed
    Created,        // where neither links nor such renames are made, a file is made at the place
                    // itself and locked, nothing written into it yet
    GuardTaken,     // the guard of a stale entry's removal is in place, the entry not yet removed
    StaleRemoved,   // the stale entry is removed (or found changed), its guard not yet
    LettingGo,      // the holder is about to remove its lock file
    LetGo,          // the holder has removed its lock file, not yet closed it
};
// For tests: runs at each of those steps. Empty by default.
void SetLockFileStepHook(std::function<void(CLockStep)> hook);
// For tests: stands in for flock(2) on lock files and their folders, to act out a file system that
// refuses advisory locks. Empty by default: the system's own.
void SetLockFileFlockHook(std::function<int(int fd, int operation)> hook);
// The calls that put a file in place without replacing anything.
enum class CLockCall {
    Link,            // link(2)
    RenameNoReplace, // renameat2(2) with RENAME_NOREPLACE
};
// For tests: stands in for those calls, to act out a file system that refuses them (FAT and exFAT
// make no links). Empty by default: the system's own.
void SetLockFilePlaceHook(std::function<int(CLockCall call, const char* from, const char* to)> hook);
