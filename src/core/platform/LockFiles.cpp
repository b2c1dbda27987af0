// Stale lock files, judged by the advisory lock their holder keeps on them, never by their line.
#include "core/platform/LockFiles.h"

#include <QFile>
#include <QLockFile>
#include <QThread>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Time for a process that has just created its lock file to write its line into it.
constexpr int kWriteGraceMs = 100;
// More than any holder's line: what is read only needs to tell a change.
constexpr ssize_t kLineReadBytes = 4096;

QByteArray ReadHead(int fd) {
    QByteArray bytes(kLineReadBytes, '\0');
    const ssize_t got = ::pread(fd, bytes.data(), bytes.size(), 0);
    bytes.resize(got < 0 ? 0 : got);
    return bytes;
}

// Removes the file at `path` when no process holds a lock on it and it did not change while a
// starting process would have written its line.
bool RemoveUnheldLockFile(const QLockFile& lock) {
    const QByteArray path = QFile::encodeName(lock.fileName());
    const int fd = ::open(path.constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    // Read before the lock is tried: a process that made the file and found it locked by us writes
    // its line after this, so the line shows up as a change.
    const QByteArray before = ReadHead(fd);
    bool removed = false;
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0) {
        QThread::msleep(kWriteGraceMs);
        struct stat opened {};
        struct stat named {};
        // Only the file judged: one made anew at the path since is another process's.
        removed = ReadHead(fd) == before && ::fstat(fd, &opened) == 0 &&
                  ::stat(path.constData(), &named) == 0 && opened.st_dev == named.st_dev &&
                  opened.st_ino == named.st_ino && ::unlink(path.constData()) == 0;
    }
    ::close(fd);
    return removed;
}

} // namespace

bool TryLockFile(QLockFile& lock) {
    if (lock.tryLock(0))
        return true;
    if (lock.error() != QLockFile::LockFailedError)
        return false;
    return RemoveUnheldLockFile(lock) && lock.tryLock(0);
}
