// Lock files held through an advisory lock on the open file. The lock's place is checked after
// each lock, and a file is removed only by whoever holds it, so no stall of a start between making
// its file and locking it can leave two holders.
#include "core/platform/LockFiles.h"

#include <QFile>
#include <QFileInfo>
#include <QSysInfo>

#include <cerrno>
#include <optional>
#include <utility>
#include <vector>

#include <fcntl.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Another round follows only a holder that let go of the file just opened; a place where that
// keeps happening counts as held.
constexpr int kMaxRounds = 16;
// More than any holder's lines.
constexpr ssize_t kHolderReadBytes = 4096;

// Another start may be removing a stale link at the same place: it is waited for this often,
// this long each time.
constexpr int kFolderLockTries = 50;
constexpr useconds_t kFolderLockWaitUs = 20000;

std::function<void(CLockStep)>& StepHook() {
    static std::function<void(CLockStep)> hook;
    return hook;
}

void Step(CLockStep step) {
    if (StepHook())
        StepHook()(step);
}

class CFd {
public:
    explicit CFd(int fd) : m_fd(fd) {}
    ~CFd() {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    CFd(const CFd&) = delete;
    CFd& operator=(const CFd&) = delete;
    int Get() const { return m_fd; }
    int Release() { return std::exchange(m_fd, -1); }

private:
    int m_fd;
};

struct file_id {
    dev_t dev = 0;
    ino_t ino = 0;
    bool operator==(const file_id&) const = default;
};

file_id IdOf(const struct stat& st) {
    return {st.st_dev, st.st_ino};
}

// The file the lock's place names now, without following a link.
std::optional<file_id> IdAt(const QByteArray& path) {
    struct stat st {};
    if (::lstat(path.constData(), &st) != 0)
        return std::nullopt;
    return IdOf(st);
}

enum class CPlace { Empty, File, NotALock, Changed, Busy };

// Removes the link at the lock's place if it still leads nowhere. Two starts may both have found
// it stale: under an advisory lock on the folder the second looks again, and finds the lock file
// the first has made meanwhile rather than removing it. Only stale links are removed this way, and
// nobody can make a file where a link stands, so looking again under that lock is enough. Busy
// while another start stays at this step.
CPlace RemoveStaleLink(const QByteArray& path) {
    const QByteArray folder = QFile::encodeName(QFileInfo(QFile::decodeName(path)).absolutePath());
    CFd dir(::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    // A folder that takes no lock is left unguarded, as a lock file there could not be held anyway.
    for (int tries = 1; dir.Get() >= 0 && ::flock(dir.Get(), LOCK_EX | LOCK_NB) != 0; ++tries) {
        if (errno != EWOULDBLOCK)
            break;
        if (tries == kFolderLockTries)
            return CPlace::Busy;
        ::usleep(kFolderLockWaitUs);
    }
    struct stat st {};
    if (::lstat(path.constData(), &st) != 0)
        return CPlace::Empty;
    struct stat target {};
    if (!S_ISLNK(st.st_mode) || ::stat(path.constData(), &target) == 0 || errno != ENOENT)
        return CPlace::Changed;
    return ::unlink(path.constData()) == 0 || errno == ENOENT ? CPlace::Empty : CPlace::NotALock;
}

// Looks at what stands at the lock's place: a link that leads nowhere is stale and goes; any other
// entry that is no regular file stays. Where the place cannot be looked at, opening it tells why.
CPlace ClearLockPlace(const QByteArray& path) {
    struct stat st {};
    if (::lstat(path.constData(), &st) != 0)
        return CPlace::Empty;
    if (S_ISREG(st.st_mode))
        return CPlace::File;
    struct stat target {};
    if (!S_ISLNK(st.st_mode) || ::stat(path.constData(), &target) == 0 || errno != ENOENT)
        return CPlace::NotALock;
    Step(CLockStep::StaleLinkFound);
    return RemoveStaleLink(path);
}

QString ProcessName() {
    std::vector<char> buffer(4096);
    const ssize_t length = ::readlink("/proc/self/exe", buffer.data(), buffer.size());
    if (length <= 0)
        return QString();
    QByteArray name(buffer.data(), length);
    const QByteArray deleted = " (deleted)";
    if (name.endsWith(deleted))
        name.chop(deleted.size());
    return QFile::decodeName(name.mid(name.lastIndexOf('/') + 1));
}

// The holder's lines, as the program has always written them: process, program, host, then the
// machine's and the boot's ids.
QByteArray HolderLines() {
    return QByteArray::number(::getpid()) + '\n' + ProcessName().toUtf8() + '\n' +
           QSysInfo::machineHostName().toUtf8() + '\n' + QSysInfo::machineUniqueId() + '\n' +
           QSysInfo::bootUniqueId() + '\n';
}

bool WriteAll(int fd, const QByteArray& bytes) {
    qsizetype done = 0;
    while (done < bytes.size()) {
        const ssize_t wrote = ::pwrite(fd, bytes.constData() + done, bytes.size() - done, done);
        if (wrote < 0 && errno == EINTR)
            continue;
        if (wrote <= 0)
            return false;
        done += wrote;
    }
    return true;
}

QString AccountName(uid_t uid) {
    std::vector<char> buffer(16384);
    passwd entry{};
    passwd* found = nullptr;
    if (::getpwuid_r(uid, &entry, buffer.data(), buffer.size(), &found) != 0 || !found)
        return QString();
    return QString::fromLocal8Bit(found->pw_name);
}

// Read through the descriptor of the very file that is held, so nothing at the place since (a
// link, a FIFO) is followed or waited on.
lock_holder ReadHolder(int fd, const struct stat& st) {
    lock_holder holder;
    holder.user = AccountName(st.st_uid);
    QByteArray bytes(kHolderReadBytes, '\0');
    const ssize_t got = ::pread(fd, bytes.data(), bytes.size(), 0);
    bytes.resize(got < 0 ? 0 : got);
    QList<QByteArray> lines = bytes.split('\n');
    for (QByteArray& line : lines) {
        if (line.endsWith('\r'))
            line.chop(1);
    }
    bool ok = false;
    const qint64 pid = lines.value(0).toLongLong(&ok);
    // Without a whole first line naming a process, the holder has not written its lines yet.
    if (lines.size() < 2 || !ok || pid <= 0)
        return holder;
    holder.pid = pid;
    holder.app = QString::fromUtf8(lines.value(1));
    holder.host = QString::fromUtf8(lines.value(2));
    return holder;
}

} // namespace

CLockFile::CLockFile(const QString& path) : m_path(path) {}

CLockFile::~CLockFile() {
    if (m_fd < 0)
        return;
    // Removed before it is closed: a start that opened this file and locks it once it is closed
    // finds the place no longer names it, and tries again with a file of its own.
    struct stat held {};
    const QByteArray path = QFile::encodeName(m_path);
    if (::fstat(m_fd, &held) == 0 && IdAt(path) == IdOf(held))
        ::unlink(path.constData());
    ::close(m_fd);
}

CLockTake CLockFile::TryLock() {
    if (m_fd >= 0)
        return CLockTake::Taken;
    m_holder = {};
    const QByteArray path = QFile::encodeName(m_path);
    for (int round = 0; round < kMaxRounds; ++round) {
        const CPlace place = ClearLockPlace(path);
        if (place == CPlace::NotALock)
            return CLockTake::NotALock;
        if (place == CPlace::Busy)
            return CLockTake::Held;
        if (place == CPlace::Changed)
            continue;
        // Never made exclusively and never truncated here: a file nobody holds is taken as it is.
        bool writable = true;
        int opened = ::open(path.constData(), O_RDWR | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0666);
        if (opened < 0 && place == CPlace::File && (errno == EACCES || errno == EROFS)) {
            // A file this process may not write: it can still tell whether another holds it.
            writable = false;
            opened = ::open(path.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
            if (opened < 0 && errno == ENOENT)
                continue; // let go meanwhile
        }
        if (opened < 0) {
            // Something other than a file came to stand there meanwhile: looked at again.
            if (errno == ELOOP || errno == EISDIR || errno == ENXIO)
                continue;
            return CLockTake::Failed;
        }
        CFd fd(opened);
        struct stat st {};
        if (::fstat(fd.Get(), &st) != 0)
            return CLockTake::Failed;
        if (!S_ISREG(st.st_mode))
            return CLockTake::NotALock;
        Step(CLockStep::Opened);
        if (::flock(fd.Get(), LOCK_EX | LOCK_NB) != 0) {
            if (errno != EWOULDBLOCK)
                return CLockTake::Failed;
            m_holder = ReadHolder(fd.Get(), st);
            return CLockTake::Held;
        }
        // Its holder may have let go of this file, and removed it, before it was locked here.
        if (IdAt(path) != IdOf(st))
            continue;
        if (!writable) {
            // Nobody holds it and it is still the lock's: it goes, and a file of this process's
            // own takes its place. A start that opened it meanwhile finds it gone once it locks it.
            if (::unlink(path.constData()) != 0)
                return CLockTake::Failed;
            continue;
        }
        if (::ftruncate(fd.Get(), 0) != 0 || !WriteAll(fd.Get(), HolderLines())) {
            ::unlink(path.constData());
            return CLockTake::Failed;
        }
        m_fd = fd.Release();
        return CLockTake::Taken;
    }
    return CLockTake::Held;
}

void SetLockFileStepHook(std::function<void(CLockStep)> hook) {
    StepHook() = std::move(hook);
}
