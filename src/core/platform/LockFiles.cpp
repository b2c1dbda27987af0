// Stale lock files, judged by the advisory lock their holder keeps on them, never by their line.
// Only regular files are judged, opened without following a link and without blocking, so that
// no entry at a lock's place can hang a start.
#include "core/platform/LockFiles.h"

#include <QFile>
#include <QLockFile>
#include <QThread>

#include <algorithm>
#include <cerrno>
#include <ctime>
#include <optional>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Time for a process that has just created its lock file to write its line into it.
constexpr int kWriteGraceMs = 100;
// A starting process makes its file, then locks it: until a file is this old, its maker may still
// be on its way to the lock.
constexpr qint64 kYoungFileMs = 2000;
// More than any holder's line: what is read only needs to tell a change.
constexpr ssize_t kLineReadBytes = 4096;

QByteArray ReadHead(int fd) {
    QByteArray bytes(kLineReadBytes, '\0');
    const ssize_t got = ::pread(fd, bytes.data(), bytes.size(), 0);
    bytes.resize(got < 0 ? 0 : got);
    return bytes;
}

struct file_id {
    dev_t dev = 0;
    ino_t ino = 0;
    bool operator==(const file_id&) const = default;
};

// Milliseconds since the file was last written; negative for a time ahead of the clock.
qint64 AgeMs(const struct stat& st) {
    timespec now{};
    ::clock_gettime(CLOCK_REALTIME, &now);
    return (static_cast<qint64>(now.tv_sec) - st.st_mtim.tv_sec) * 1000 +
           (static_cast<qint64>(now.tv_nsec) - st.st_mtim.tv_nsec) / 1000000;
}

// Clears what stands at the lock's place before the lock is tried: a link that leads nowhere goes
// as a stale lock does. False for an entry that is no regular file, which is left alone. Where the
// place cannot be looked at, the lock's own attempt tells why.
bool ClearLockPlace(const QByteArray& path) {
    struct stat st {};
    if (::lstat(path.constData(), &st) != 0 || S_ISREG(st.st_mode))
        return true;
    struct stat target {};
    if (S_ISLNK(st.st_mode) && ::stat(path.constData(), &target) != 0 && errno == ENOENT)
        return ::unlink(path.constData()) == 0 || errno == ENOENT;
    return false;
}

enum class CVerdict { Held, Removed, Young, NotALock };
struct lock_verdict {
    CVerdict verdict = CVerdict::Held;
    file_id id;     // the file judged
    int waitMs = 0; // for a young file: until it has aged
};

// Judges the lock file at `path`, and removes it when no process holds a lock on it and it did
// not change while a starting process would have written its line. A file that was already waited
// for is judged whatever its age, so a time ahead of the clock holds nothing up for long.
lock_verdict JudgeLockFile(const QByteArray& path, std::optional<file_id> waitedFor) {
    lock_verdict result;
    const int fd = ::open(path.constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
    if (fd < 0) {
        // Gone since the lock was tried: its holder let it go, and the lock is tried again.
        if (errno == ENOENT)
            result.verdict = CVerdict::Removed;
        else if (errno == ELOOP || errno == ENXIO)
            result.verdict = CVerdict::NotALock;
        return result;
    }
    struct stat opened {};
    if (::fstat(fd, &opened) != 0 || !S_ISREG(opened.st_mode)) {
        ::close(fd);
        result.verdict = CVerdict::NotALock;
        return result;
    }
    result.id = {opened.st_dev, opened.st_ino};
    const qint64 age = AgeMs(opened);
    if (waitedFor != result.id && age < kYoungFileMs) {
        ::close(fd);
        result.verdict = CVerdict::Young;
        result.waitMs = static_cast<int>(std::clamp<qint64>(kYoungFileMs - age, 1, kYoungFileMs));
        return result;
    }
    // Read before the lock is tried: a process that made the file and found it locked by us writes
    // its line after this, so the line shows up as a change.
    const QByteArray before = ReadHead(fd);
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0) {
        QThread::msleep(kWriteGraceMs);
        struct stat named {};
        // Only the file judged: one made anew at the path since is another process's.
        if (ReadHead(fd) == before && ::lstat(path.constData(), &named) == 0 &&
            file_id{named.st_dev, named.st_ino} == result.id && ::unlink(path.constData()) == 0)
            result.verdict = CVerdict::Removed;
    }
    ::close(fd);
    return result;
}

CLockTake TryOnce(QLockFile& lock) {
    if (lock.tryLock(0))
        return CLockTake::Taken;
    return lock.error() == QLockFile::LockFailedError ? CLockTake::Held : CLockTake::Failed;
}

} // namespace

CLockTake TryLockFile(QLockFile& lock) {
    const QByteArray path = QFile::encodeName(lock.fileName());
    std::optional<file_id> waitedFor;
    // Each young file is waited for once; a place where young files keep coming counts as held.
    for (int round = 0; round < 3; ++round) {
        if (!ClearLockPlace(path))
            return CLockTake::NotALock;
        const CLockTake first = TryOnce(lock);
        if (first != CLockTake::Held)
            return first;
        const lock_verdict judged = JudgeLockFile(path, waitedFor);
        switch (judged.verdict) {
        case CVerdict::Held:
            return CLockTake::Held;
        case CVerdict::NotALock:
            return CLockTake::NotALock;
        case CVerdict::Removed:
            return TryOnce(lock);
        case CVerdict::Young:
            waitedFor = judged.id;
            QThread::msleep(static_cast<unsigned long>(judged.waitMs));
            break;
        }
    }
    return CLockTake::Held;
}
