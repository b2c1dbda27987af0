// Stale lock files: QLockFile's own judgement, and the empty file it leaves to its caller.
#include "core/platform/LockFiles.h"

#include <QFile>
#include <QLockFile>
#include <QThread>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace {

// Time for a process that has just created its lock file to write its line into it.
constexpr int kWriteGraceMs = 100;

bool HoldsReadableLine(const QLockFile& lock) {
    qint64 pid = 0;
    QString host;
    QString program;
    return lock.getLockInfo(&pid, &host, &program);
}

// Removes the file at `path` when no process holds a lock on it and it still names no holder once
// a starting process would have written its line.
bool RemoveUnheldLockFile(const QLockFile& lock) {
    const QByteArray path = QFile::encodeName(lock.fileName());
    const int fd = ::open(path.constData(), O_RDWR | O_CLOEXEC);
    if (fd < 0)
        return false;
    bool removed = false;
    // While we hold it, the process that made the file, should it still be starting, cannot.
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0) {
        QThread::msleep(kWriteGraceMs);
        removed = !HoldsReadableLine(lock) && ::unlink(path.constData()) == 0;
    }
    ::close(fd);
    return removed;
}

} // namespace

bool TryLockFile(QLockFile& lock) {
    if (lock.tryLock(0))
        return true;
    if (lock.error() != QLockFile::LockFailedError || HoldsReadableLine(lock))
        return false;
    return RemoveUnheldLockFile(lock) && lock.tryLock(0);
}
