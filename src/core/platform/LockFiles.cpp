// Lock files held through an advisory lock on the open file. The lock's place is checked after
// each lock, and a file is removed only by whoever holds it, so no stall of a start between making
// its file and locking it can leave two holders. Where the file system refuses advisory locks, the
// lock file itself is the lock, put in place whole through a link.
#include "core/platform/LockFiles.h"

#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>
#include <QSysInfo>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <mutex>
#include <optional>
#include <utility>
#include <vector>

#include <fcntl.h>
#include <pwd.h>
#include <signal.h>
#include <stdlib.h>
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

std::function<int(int, int)>& FlockHook() {
    static std::function<int(int, int)> hook;
    return hook;
}

int Flock(int fd, int operation) {
    return FlockHook() ? FlockHook()(fd, operation) : ::flock(fd, operation);
}

// What a file system without a lock service (or without advisory locks at all) answers.
bool LocksRefused(int error) {
    return error == ENOLCK || error == EOPNOTSUPP;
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

// The lock files this process holds, so that a file naming this very process tells one held here
// from one that an ended process of the same id left behind.
struct held_files {
    std::mutex mutex;
    std::vector<file_id> ids;
};

held_files& HeldHere() {
    // Never destroyed: a lock held by an object with static storage is let go at exit, possibly
    // after a static here would be gone.
    static held_files* const held = new held_files;
    return *held;
}

void NoteHeld(const file_id& id, bool held) {
    held_files& files = HeldHere();
    const std::lock_guard<std::mutex> guard(files.mutex);
    if (held)
        files.ids.push_back(id);
    else
        files.ids.erase(std::remove(files.ids.begin(), files.ids.end(), id), files.ids.end());
}

bool IsHeldHere(const file_id& id) {
    held_files& files = HeldHere();
    const std::lock_guard<std::mutex> guard(files.mutex);
    return std::find(files.ids.begin(), files.ids.end(), id) != files.ids.end();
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
    for (int tries = 1; dir.Get() >= 0 && Flock(dir.Get(), LOCK_EX | LOCK_NB) != 0; ++tries) {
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

// What a look at the lock's place answers at once, if anything.
std::optional<CLockTake> AnswerOf(CPlace place) {
    if (place == CPlace::NotALock)
        return CLockTake::NotALock;
    if (place == CPlace::Busy)
        return CLockTake::Held;
    return std::nullopt;
}

// Read through the descriptor of the very file that is held, so nothing at the place since (a
// link, a FIFO) is followed or waited on.
QByteArray ReadLockBytes(int fd) {
    QByteArray bytes(kHolderReadBytes, '\0');
    const ssize_t got = ::pread(fd, bytes.data(), bytes.size(), 0);
    bytes.resize(got < 0 ? 0 : got);
    return bytes;
}

// What a lock file says of its holder, beyond what the in-use message shows.
struct holder_lines {
    lock_holder holder; // process 0 while the holder is not known
    QByteArray machine; // empty where not written
    QByteArray boot;
};

holder_lines ParseHolder(const QByteArray& bytes) {
    QList<QByteArray> lines = bytes.split('\n');
    for (QByteArray& line : lines) {
        if (line.endsWith('\r'))
            line.chop(1);
    }
    // The piece after the last line feed is no whole line.
    const qsizetype whole = lines.size() - 1;
    holder_lines parsed;
    bool ok = false;
    const qint64 pid = lines.value(0).toLongLong(&ok);
    // Without whole lines for its process, program and host, the holder has not written them yet.
    if (whole < 3 || !ok || pid <= 0)
        return parsed;
    parsed.holder.pid = pid;
    parsed.holder.app = QString::fromUtf8(lines.value(1));
    parsed.holder.host = QString::fromUtf8(lines.value(2));
    if (whole >= 4)
        parsed.machine = lines.value(3);
    if (whole >= 5)
        parsed.boot = lines.value(4);
    return parsed;
}

lock_holder ReadHolder(int fd, const struct stat& st) {
    lock_holder holder = ParseHolder(ReadLockBytes(fd)).holder;
    holder.user = AccountName(st.st_uid);
    return holder;
}

// Whether a lock file's holder has surely ended, where only the file tells: it names a process of
// this host, started since the host last booted, that runs no more. A file without holder lines is
// no lock here either, as every lock is put in place whole: it is what an attempt cut short left
// (or one that only tried the lock). A holder of another host may be running: it is never judged.
bool HolderIsGone(const holder_lines& lines, const file_id& id) {
    const lock_holder& holder = lines.holder;
    if (holder.pid <= 0)
        return true;
    if (holder.host != QSysInfo::machineHostName() ||
        (!lines.machine.isEmpty() && lines.machine != QSysInfo::machineUniqueId()))
        return false;
    // A process of an earlier boot has ended, whatever runs under its id now.
    if (!lines.boot.isEmpty() && lines.boot != QSysInfo::bootUniqueId())
        return true;
    if (holder.pid > INT_MAX)
        return true;
    // This process's own id: held only if this process holds that very file.
    if (holder.pid == ::getpid())
        return !IsHeldHere(id);
    return ::kill(static_cast<pid_t>(holder.pid), 0) != 0 && errno == ESRCH;
}

// A new file of this process's own beside the lock, named after it, so that it is never taken for
// anything else.
int MakeSideFile(const QByteArray& path, QByteArray* name) {
    QByteArray pattern = path + ".XXXXXX";
    const int fd = ::mkostemp(pattern.data(), O_CLOEXEC);
    if (fd >= 0)
        *name = pattern;
    return fd;
}

// Takes the file at the lock's place away, but only if it still is the file judged, with the same
// lines: another start may have taken it away first and put a lock of its own there. It is moved
// aside rather than removed by name, so that such a newer lock can be put back whole. False when
// the place cannot be changed.
bool RemoveIfUnchanged(const QByteArray& path, const file_id& judged, const QByteArray& bytes) {
    QByteArray aside;
    const int made = MakeSideFile(path, &aside);
    if (made < 0)
        return false;
    ::close(made);
    if (::rename(path.constData(), aside.constData()) != 0) {
        // Gone, or a folder came to stand there: looked at again.
        const bool changed = errno == ENOENT || errno == EISDIR || errno == ENOTDIR;
        ::unlink(aside.constData());
        return changed;
    }
    CFd moved(::open(aside.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    struct stat st {};
    const bool same = moved.Get() >= 0 && ::fstat(moved.Get(), &st) == 0 && IdOf(st) == judged &&
                      ReadLockBytes(moved.Get()) == bytes;
    if (!same)
        (void)::link(aside.constData(), path.constData()); // back, unless the place was taken again
    ::unlink(aside.constData());
    return true;
}

// Where advisory locks are refused, the lock file itself is the lock. The holder's lines are written
// into a side file first, which is then linked to the lock's place: a link is made only where
// nothing stands, as an exclusive create is, and the lock file is never seen half-written there.
// Takes the file linked in place into `held`.
CLockTake TakeExclusively(const QByteArray& path, int* held, lock_holder* holder) {
    QByteArray sideName;
    std::optional<CFd> side; // made once the place is found empty
    struct stat sideSt {};
    // Only the name goes: the file lives on at the lock's place once linked there.
    const auto dropName = qScopeGuard([&] {
        if (!sideName.isEmpty())
            ::unlink(sideName.constData());
    });
    for (int round = 0; round < kMaxRounds; ++round) {
        const CPlace place = ClearLockPlace(path);
        if (const std::optional<CLockTake> answer = AnswerOf(place))
            return *answer;
        if (place == CPlace::Changed)
            continue;
        if (place == CPlace::Empty) {
            if (!side) {
                side.emplace(MakeSideFile(path, &sideName));
                if (side->Get() < 0 || !WriteAll(side->Get(), HolderLines()) ||
                    ::fstat(side->Get(), &sideSt) != 0)
                    return CLockTake::Failed;
            }
            if (::link(sideName.constData(), path.constData()) != 0) {
                const int error = errno;
                // A link whose answer was lost (a network share) has landed all the same.
                if (IdAt(path) != IdOf(sideSt)) {
                    if (error == EEXIST)
                        continue;
                    return CLockTake::Failed; // no room, no right, or no links on this file system
                }
            }
            *held = side->Release();
            return CLockTake::Taken;
        }
        CFd fd(::open(path.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
        if (fd.Get() < 0) {
            if (errno == ENOENT || errno == ELOOP || errno == ENXIO)
                continue;
            return CLockTake::Failed;
        }
        struct stat st {};
        if (::fstat(fd.Get(), &st) != 0)
            return CLockTake::Failed;
        if (!S_ISREG(st.st_mode))
            return CLockTake::NotALock;
        const QByteArray bytes = ReadLockBytes(fd.Get());
        const holder_lines lines = ParseHolder(bytes);
        if (!HolderIsGone(lines, IdOf(st))) {
            *holder = lines.holder;
            holder->user = AccountName(st.st_uid);
            return CLockTake::Held;
        }
        Step(CLockStep::StaleFileFound);
        if (!RemoveIfUnchanged(path, IdOf(st), bytes))
            return CLockTake::Failed;
    }
    return CLockTake::Held;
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
    if (::fstat(m_fd, &held) == 0) {
        if (IdAt(path) == IdOf(held))
            ::unlink(path.constData());
        NoteHeld(IdOf(held), false);
    }
    ::close(m_fd);
}

CLockTake CLockFile::TryLock() {
    if (m_fd >= 0)
        return CLockTake::Taken;
    m_holder = {};
    const QByteArray path = QFile::encodeName(m_path);
    for (int round = 0; round < kMaxRounds; ++round) {
        const CPlace place = ClearLockPlace(path);
        if (const std::optional<CLockTake> answer = AnswerOf(place))
            return *answer;
        if (place == CPlace::Changed)
            continue;
        // Made only where nothing stands, so that a file made just to try the lock is known to be
        // this start's own; a file that stands is never truncated here: one nobody holds is taken
        // as it is.
        const bool make = place == CPlace::Empty;
        bool writable = true;
        int opened =
            ::open(path.constData(),
                   O_RDWR | (make ? O_CREAT | O_EXCL : 0) | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0666);
        if (opened < 0 && !make && (errno == EACCES || errno == EROFS)) {
            // A file this process may not write: it can still tell whether another holds it.
            writable = false;
            opened = ::open(path.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        }
        if (opened < 0) {
            // Made or let go meanwhile, or something other than a file came to stand there: looked
            // at again.
            if ((make ? errno == EEXIST : errno == ENOENT) || errno == ELOOP || errno == EISDIR ||
                errno == ENXIO)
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
        if (Flock(fd.Get(), LOCK_EX | LOCK_NB) != 0) {
            if (LocksRefused(errno)) {
                // A file made just to try goes again, so that no empty lock file is left behind.
                if (make && !RemoveIfUnchanged(path, IdOf(st), QByteArray()) && IdAt(path) == IdOf(st))
                    ::unlink(path.constData());
                const CLockTake taken = TakeExclusively(path, &m_fd, &m_holder);
                if (taken == CLockTake::Taken && ::fstat(m_fd, &st) == 0)
                    NoteHeld(IdOf(st), true);
                return taken;
            }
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
        NoteHeld(IdOf(st), true);
        m_fd = fd.Release();
        return CLockTake::Taken;
    }
    return CLockTake::Held;
}

void SetLockFileStepHook(std::function<void(CLockStep)> hook) {
    StepHook() = std::move(hook);
}

void SetLockFileFlockHook(std::function<int(int fd, int operation)> hook) {
    FlockHook() = std::move(hook);
}
