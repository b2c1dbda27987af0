// The program's lock files: the instance lock and the lock of a data folder.
#pragma once

#include <QString>

#include <functional>

enum class CLockTake {
    Taken,    // this process holds the lock now
    Held,     // another process holds it
    NotALock, // the entry at the lock's place is no regular file: left as it is
    Failed,   // no lock can be made there (a read-only folder, no room)
};

// Who holds a lock, as the holder wrote it into its lock file. A holder that has only just
// taken its lock may not have written it yet: the process is then 0 and the host empty.
struct lock_holder {
    qint64 pid = 0;
    QString app;
    QString host;
    QString user; // the account that owns the lock file; empty when unknown
};

// A lock is an advisory lock on an open lock file, held for as long as this object (or its
// process) lives; the lock file says who holds it. A file that no process holds a lock on is free
// at once, whatever it says and however young it is: a crash leaves a file that the next start
// simply takes. Whoever locks a file then checks that the lock's place still names that file, and
// only the holder ever removes it (as it lets go, before it closes it): a start that locked a
// file removed meanwhile tries again, so two processes never hold one lock, however long a start
// stalls between opening its file and locking it.
// A symbolic link at the lock's place that leads nowhere is stale and removed; any other entry
// that is not a regular file (a folder, a FIFO, a socket, a device, a link to something) is never
// followed, opened for long or removed.
// Where the file system refuses advisory locks (a network share without its lock service), the
// lock file itself is the lock: it is put in place whole, holder lines and all, only where no file
// stands, and whoever finds one there is refused while its holder may be running. A file that names
// a process of this host that has ended or ran before the host last started (or no holder at all) is
// stale and taken; one of another host is held, as nothing here can tell whether its holder runs.
class CLockFile {
public:
    explicit CLockFile(const QString& path);
    // Lets the lock go: its file is removed while it is still locked.
    ~CLockFile();
    CLockFile(const CLockFile&) = delete;
    CLockFile& operator=(const CLockFile&) = delete;

    const QString& FileName() const { return m_path; }
    // Never waits. Held fills Holder() from the file that is held.
    CLockTake TryLock();
    const lock_holder& Holder() const { return m_holder; }

private:
    QString m_path;
    int m_fd = -1;
    lock_holder m_holder;
};

// The steps of TryLock at which a test can hold a start.
enum class CLockStep {
    StaleLinkFound, // a link that leads nowhere was found at the lock's place, not yet removed
    Opened,         // the lock file is open (or made), not yet locked
    StaleFileFound, // where locks are refused: a stale lock file was found, not yet removed
};
// For tests: runs at each of those steps. Empty by default.
void SetLockFileStepHook(std::function<void(CLockStep)> hook);
// For tests: stands in for flock(2) on lock files and their folders, to act out a file system that
// refuses advisory locks. Empty by default: the system's own.
void SetLockFileFlockHook(std::function<int(int fd, int operation)> hook);
