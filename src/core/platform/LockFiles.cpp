// Lock files: an advisory lock on the open lock file where the file system takes one, the lock file
// itself where it refuses them (a network share without its lock service). Either way a lock file
// enters its place whole, holder lines and all, by a link of a side file of its own, or a rename that
// never replaces where links are not made: nothing empty or half-written ever stands there. Nobody but its
// holder moves or removes a lock that may be held; a stale one is removed under a guard of its own, made the
// same way.
#include "core/platform/LockFiles.h"

#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdio>
#include <ctime>
#include <mutex>
#include <optional>
#include <utility>
#include <vector>

#include <dirent.h>
#include <fcntl.h>
#include <pwd.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Another round follows only a place that changed while it was looked at; a place where that keeps
// happening counts as held.
constexpr int kMaxRounds = 16;
// More than any holder's lines.
constexpr ssize_t kHolderReadBytes = 4096;
// Another start may be removing the stale entry found at the place: it is waited for this long at
// most, looking again this often.
constexpr std::chrono::milliseconds kBusyWait{1000};
constexpr useconds_t kBusyPollUs = 20000;
// A guard left by a start that ended is removed under a guard of its own, and so on this deep.
constexpr int kMaxGuardDepth = 3;
// A removal takes a moment: a guard of this machine that has stood this long belongs to a start
// that is stuck, or whose process number another process has taken since.
constexpr time_t kGuardLifetimeSeconds = 600;
// Between the name of an entry and the key of the guard of its removal.
constexpr char kGuardMark[] = ".rm-";

// Never destroyed, as the list below: a lock held by an object with static storage is let go at
// exit, possibly after a static here would be gone.
std::function<void(CLockStep)>& StepHook() {
    static auto* const hook = new std::function<void(CLockStep)>;
    return *hook;
}

void Step(CLockStep step) {
    if (StepHook())
        StepHook()(step);
}

std::function<int(int, int)>& FlockHook() {
    static auto* const hook = new std::function<int(int, int)>;
    return *hook;
}

int Flock(int fd, int operation) {
    return FlockHook() ? FlockHook()(fd, operation) : ::flock(fd, operation);
}

std::function<int(CLockCall, const char*, const char*)>& PlaceHook() {
    static auto* const hook = new std::function<int(CLockCall, const char*, const char*)>;
    return *hook;
}

int PlaceCall(CLockCall call, const char* from, const char* to) {
    if (PlaceHook())
        return PlaceHook()(call, from, to);
    return call == CLockCall::Link ? ::link(from, to)
                                   : ::renameat2(AT_FDCWD, from, AT_FDCWD, to, RENAME_NOREPLACE);
}

// What a file system that makes no hard links answers a link (FAT and exFAT: EPERM).
bool LinksRefused(int error) {
    return error == EPERM || error == EOPNOTSUPP || error == ENOSYS || error == EMLINK;
}

// What a file system (or kernel) that cannot rename without replacing answers such a rename.
bool NoReplaceRefused(int error) {
    return error == EINVAL || error == ENOSYS || error == EOPNOTSUPP;
}

// Where this account may not open (or remove) an entry of another's.
bool AccessDenied(int error) {
    return error == EACCES || error == EPERM;
}

// What a file system without a lock service (or without advisory locks at all) answers.
bool LocksRefused(int error) {
    return error == ENOLCK || error == EOPNOTSUPP;
}

class CFd {
public:
    explicit CFd(int fd = -1) : m_fd(fd) {}
    ~CFd() { Reset(); }
    CFd(CFd&& other) noexcept : m_fd(other.Release()) {}
    CFd& operator=(CFd&& other) noexcept {
        if (this != &other) {
            Reset();
            m_fd = other.Release();
        }
        return *this;
    }
    int Get() const { return m_fd; }
    int Release() { return std::exchange(m_fd, -1); }
    void Reset() {
        if (m_fd >= 0)
            ::close(std::exchange(m_fd, -1));
    }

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

// The entry a path names now, without following a link.
std::optional<file_id> IdAt(const QByteArray& path) {
    struct stat st {};
    if (::lstat(path.constData(), &st) != 0)
        return std::nullopt;
    return IdOf(st);
}

// The lock files (and guards) this process holds, so that a file naming this very process tells
// one held here from one that an ended process of the same id left behind.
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
    else if (const auto found = std::find(files.ids.begin(), files.ids.end(), id); found != files.ids.end())
        files.ids.erase(found);
}

bool IsHeldHere(const file_id& id) {
    held_files& files = HeldHere();
    const std::lock_guard<std::mutex> guard(files.mutex);
    return std::find(files.ids.begin(), files.ids.end(), id) != files.ids.end();
}

// A short tag of this machine in the names of side files, so that the name tells where its maker
// ran even when the maker was killed before it wrote a line.
const QByteArray& MachineTag() {
    static const QByteArray tag = [] {
        QByteArray machine = ThisProcess().machine;
        if (machine.isEmpty())
            machine = ThisProcess().host;
        return QCryptographicHash::hash(machine, QCryptographicHash::Sha1).toHex().left(8);
    }();
    return tag;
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

// Read through the descriptor of the very file judged, so nothing at the place since (a link, a
// FIFO) is followed or waited on. Nothing where it cannot be read.
std::optional<QByteArray> ReadLockBytes(int fd) {
    QByteArray bytes(kHolderReadBytes, '\0');
    const ssize_t got = ::pread(fd, bytes.data(), bytes.size(), 0);
    if (got < 0)
        return std::nullopt;
    bytes.resize(got);
    return bytes;
}

QString OwnerOf(const QByteArray& path) {
    struct stat st {};
    return ::lstat(path.constData(), &st) == 0 ? AccountName(st.st_uid) : QString();
}

enum class CVerdict { Held, Stale, Unreadable, Failed };

// Judges the lock file (or guard) open as `fd`, reading its bytes and lines. Where advisory locks
// work, the lock this start gets on a stale file stays until `fd` is closed: nobody else judges the
// file meanwhile, and a start of an earlier version that made it and has yet to lock it never will.
CVerdict Judge(int fd, const struct stat& st, bool guard, QByteArray* bytes, holder_lines* lines) {
    const int locked = Flock(fd, LOCK_EX | LOCK_NB);
    const int error = errno;
    const std::optional<QByteArray> read = ReadLockBytes(fd);
    if (!read)
        return CVerdict::Unreadable;
    *bytes = *read;
    *lines = ParseHolder(*bytes);
    const bool heldHere = IsHeldHere(IdOf(st));
    CVerdict verdict = CVerdict::Stale;
    if (locked != 0) {
        if (error == EWOULDBLOCK) {
            verdict = CVerdict::Held;
        } else if (!LocksRefused(error)) {
            errno = error; // the caller names it
            return CVerdict::Failed;
        } else {
            verdict = HolderIsGone(*lines, heldHere, st.st_uid) ? CVerdict::Stale : CVerdict::Held;
        }
    } else if (lines->how == kHeldByFile && !HolderIsGone(*lines, heldHere, st.st_uid)) {
        // Nobody holds its advisory lock: stale, unless its holder took it without one (from where
        // locks are refused, over a share) and may still run.
        verdict = CVerdict::Held;
    }
    if (verdict == CVerdict::Held && guard && !heldHere && HolderIsOfThisMachine(*lines) &&
        std::time(nullptr) - st.st_mtime > kGuardLifetimeSeconds)
        return CVerdict::Stale;
    return verdict;
}

// The entries beside the lock named after it ("<lock>.<anything>").
std::vector<QByteArray> NamesAfter(const QByteArray& path) {
    std::vector<QByteArray> names;
    const qsizetype slash = path.lastIndexOf('/');
    const QByteArray folder = slash < 0 ? QByteArray(".") : slash == 0 ? QByteArray("/") : path.left(slash);
    const QByteArray prefix = path.mid(slash + 1) + '.';
    DIR* dir = ::opendir(folder.constData());
    if (!dir)
        return names;
    while (const dirent* entry = ::readdir(dir)) {
        const QByteArray name(entry->d_name);
        if (name.startsWith(prefix))
            names.push_back(path + name.mid(prefix.size() - 1));
    }
    ::closedir(dir);
    return names;
}

// What a name after the lock stands for: a side file of this program's ("<lock>.<machine tag>-
// <process>.XXXXXX"), one of an earlier version's ("<lock>.XXXXXX"), a guard ("<lock>.rm-<key>",
// and "<guard>.rm-<key>" for a guard's own), or anything else (a patient's folder of old, say).
struct leftover_name {
    enum Kind { Other, Side, OldSide, Guard } kind = Other;
    bool here = false; // a side file made on this machine
    qint64 pid = 0;    // of its maker
};

leftover_name ParseLeftover(const QByteArray& path, const QByteArray& lock) {
    static const QRegularExpression side(QStringLiteral("^([0-9a-f]{8})-([0-9]{1,10})\\.[A-Za-z0-9]{6}$"));
    static const QRegularExpression oldSide(QStringLiteral("^[A-Za-z0-9]{6}$"));
    static const QRegularExpression guard(QStringLiteral("^rm-[0-9a-f]{1,16}(\\.rm-[0-9a-f]{1,16})*$"));
    const QString rest = QString::fromLatin1(path.mid(lock.size() + 1));
    leftover_name parsed;
    if (const QRegularExpressionMatch match = side.match(rest); match.hasMatch()) {
        parsed.kind = leftover_name::Side;
        parsed.here = match.captured(1).toLatin1() == MachineTag();
        parsed.pid = match.captured(2).toLongLong();
    } else if (oldSide.match(rest).hasMatch()) {
        parsed.kind = leftover_name::OldSide;
    } else if (guard.match(rest).hasMatch()) {
        parsed.kind = leftover_name::Guard;
    }
    return parsed;
}

// How many side files beside the lock are other names of the file `id`: a start links its side file
// into place and removes the side's name after, so a start killed between leaves both.
nlink_t SideLinks(const QByteArray& lock, const file_id& id) {
    nlink_t links = 0;
    for (const QByteArray& name : NamesAfter(lock)) {
        const leftover_name::Kind kind = ParseLeftover(name, lock).kind;
        if ((kind == leftover_name::Side || kind == leftover_name::OldSide) && IdAt(name) == id)
            ++links;
    }
    return links;
}

// A file of this start's own beside the lock, with its holder lines, locked where advisory locks
// work: what enters the lock's place, or a guard's, by a link. Its name goes with this object; the
// file lives on wherever it was linked.
class CSideFile {
public:
    CSideFile() = default;
    ~CSideFile() { DropName(); }
    CSideFile(const CSideFile&) = delete;
    CSideFile& operator=(const CSideFile&) = delete;

    // False where no file can be made or written beside the lock (Error() says why).
    bool Make(const QByteArray& lock) {
        QByteArray pattern = lock + '.' + MachineTag() + '-' + QByteArray::number(::getpid()) + ".XXXXXX";
        CFd fd(::mkostemp(pattern.data(), O_CLOEXEC));
        if (fd.Get() < 0)
            return Fail(errno);
        m_name = pattern;
        m_fd = std::move(fd);
        Step(CLockStep::SideMade);
        // Tried on this file first, so that nothing at the lock's place is touched to learn whether
        // the file system takes advisory locks.
        m_byFlock = true;
        if (Flock(m_fd.Get(), LOCK_EX | LOCK_NB) != 0) {
            if (!LocksRefused(errno))
                return Fail(errno);
            m_byFlock = false;
        }
        if (!WriteAll(m_fd.Get(), HolderLines(m_byFlock)) || ::fstat(m_fd.Get(), &m_st) != 0)
            return Fail(errno == 0 ? EIO : errno);
        Step(CLockStep::SideWritten);
        return true;
    }

    enum class CPut { Placed, Occupied, Failed };
    // Puts the file at `place`, where only nothing stands, as an exclusive create would be made: by
    // a link, or where the file system makes none, a rename that never replaces. Where it offers
    // neither but takes advisory locks, a file of its own is made there and locked before it is
    // written; whoever judges it meanwhile finds it stale (and removes it), or held.
    CPut PutAt(const QByteArray& place) {
        int error = 0;
        if (PlaceCall(CLockCall::Link, m_name.constData(), place.constData()) == 0)
            return Linked();
        error = errno;
        // A link whose answer was lost (a network share) has landed all the same.
        if (IdAt(place) == Id())
            return Linked();
        if (error == EEXIST)
            return CPut::Occupied;
        if (!LinksRefused(error))
            return Fail(error), CPut::Failed;
        if (PlaceCall(CLockCall::RenameNoReplace, m_name.constData(), place.constData()) == 0 ||
            (error = errno, IdAt(place) == Id())) {
            m_name.clear(); // the side's name is the place's now
            Step(CLockStep::Linked);
            return CPut::Placed;
        }
        if (error == EEXIST)
            return CPut::Occupied;
        if (!NoReplaceRefused(error))
            return Fail(error), CPut::Failed;
        if (!m_byFlock)
            return Fail(EOPNOTSUPP), CPut::Failed; // no way to put a lock in place whole, nor to lock it
        return MadeAt(place);
    }

    file_id Id() const { return IdOf(m_st); }
    int Release() { return m_fd.Release(); }
    // The side's name, where it could not be removed yet.
    QByteArray TakeName() { return std::exchange(m_name, QByteArray()); }
    int Error() const { return m_error; }

private:
    bool Fail(int error) {
        m_error = error;
        return false;
    }

    CPut Linked() {
        Step(CLockStep::Linked);
        DropName();
        return CPut::Placed;
    }

    CPut MadeAt(const QByteArray& place) {
        CFd fd(
            ::open(place.constData(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, S_IRUSR | S_IWUSR));
        if (fd.Get() < 0) {
            if (errno == EEXIST)
                return CPut::Occupied;
            return Fail(errno), CPut::Failed;
        }
        struct stat st {};
        // Locked by another start, that judges it empty and stale: left to that start to remove.
        if (Flock(fd.Get(), LOCK_EX | LOCK_NB) != 0 || ::fstat(fd.Get(), &st) != 0 || IdAt(place) != IdOf(st))
            return CPut::Occupied;
        Step(CLockStep::Created);
        if (!WriteAll(fd.Get(), HolderLines(true))) {
            const int error = errno == 0 ? EIO : errno;
            ::unlink(place.constData()); // still this very file: nobody removes a locked one
            return Fail(error), CPut::Failed;
        }
        ::fstat(fd.Get(), &st);
        DropName();
        m_fd = std::move(fd);
        m_st = st;
        Step(CLockStep::Linked);
        return CPut::Placed;
    }

    void DropName() {
        // Before the file closes: while its name stands, its maker keeps it locked.
        if (!m_name.isEmpty() && (::unlink(m_name.constData()) == 0 || errno == ENOENT))
            m_name.clear();
    }

    QByteArray m_name;
    CFd m_fd;
    struct stat m_st {};
    bool m_byFlock = false;
    int m_error = 0;
};

// What was judged stale at a place: a file with its bytes, or a link that leads nowhere with where
// it leads.
struct judged_entry {
    file_id id;
    QByteArray bytes;
    bool link = false;
    int fd = -1; // the file judged, still open (not owned); -1 for a link
};

// Whether the place still names the very entry judged stale.
bool StillTheOne(const QByteArray& path, const judged_entry& judged) {
    struct stat st {};
    if (::lstat(path.constData(), &st) != 0 || IdOf(st) != judged.id)
        return false;
    if (judged.link) {
        std::vector<char> target(PATH_MAX + 1);
        const ssize_t length = ::readlink(path.constData(), target.data(), target.size());
        struct stat leads {};
        return S_ISLNK(st.st_mode) && length >= 0 && QByteArray(target.data(), length) == judged.bytes &&
               ::stat(path.constData(), &leads) != 0 && errno == ENOENT;
    }
    // While the file judged still has a name, no other file can bear its inode: the place is that
    // file, even where an empty one made at the place has the same bytes.
    struct stat judgedNow {};
    if (!S_ISREG(st.st_mode) || judged.fd < 0 || ::fstat(judged.fd, &judgedNow) != 0 ||
        judgedNow.st_nlink == 0)
        return false;
    const CFd fd(::open(path.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    struct stat opened {};
    return fd.Get() >= 0 && ::fstat(fd.Get(), &opened) == 0 && IdOf(opened) == judged.id &&
           ReadLockBytes(fd.Get()) == judged.bytes;
}

enum class CFound { Gone, Held, Stale, Other, Unreadable, Failed };

// Opens and judges the lock-like file at `path` (a guard where `guard`). Stale leaves it open (and
// locked, where advisory locks work) in `fd`, and what was judged in `judged`; `st` gets the file's
// status. `opened` is the step reached once the file is open, before it is judged. Failed leaves the
// error in errno.
CFound JudgeAt(const QByteArray& path, bool guard, CFd* fd, judged_entry* judged, holder_lines* lines,
               struct stat* st, std::optional<CLockStep> opened = std::nullopt) {
    *fd = CFd(::open(path.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    if (fd->Get() < 0) {
        if (errno == ENOENT)
            return CFound::Gone;
        if (errno == ELOOP || errno == ENXIO || errno == EISDIR)
            return CFound::Other;
        return AccessDenied(errno) ? CFound::Unreadable : CFound::Failed;
    }
    if (::fstat(fd->Get(), st) != 0)
        return CFound::Failed;
    if (!S_ISREG(st->st_mode))
        return CFound::Other;
    if (opened)
        Step(*opened);
    judged->id = IdOf(*st);
    judged->link = false;
    judged->fd = fd->Get();
    const CVerdict verdict = Judge(fd->Get(), *st, guard, &judged->bytes, lines);
    if (verdict == CVerdict::Failed)
        return CFound::Failed;
    // Let go by its holder, and removed, before it was judged here (another file may have taken its
    // inode since).
    struct stat now {};
    if (IdAt(path) != judged->id || ::fstat(fd->Get(), &now) != 0 || now.st_nlink == 0)
        return CFound::Gone;
    if (verdict == CVerdict::Unreadable)
        return CFound::Unreadable;
    return verdict == CVerdict::Held ? CFound::Held : CFound::Stale;
}

// How a removal of a stale entry ended, and what stopped it: the entry (a guard, or the entry
// itself) and its holder's lines.
enum class CRemoval { Done, Busy, NotALock, Unreadable, Unremovable, Failed };
struct removal {
    CRemoval how = CRemoval::Done;
    QByteArray entry;
    holder_lines lines;
    int error = 0;
};

// Removes the stale entry at `path` if it still is the one judged. This happens under a guard: a
// lock of its own, made as the lock is and named after the entry, so that only starts removing that
// very entry wait for each other, and one that judged it stale too late finds it gone (or another in
// its place) and leaves that. A guard whose holder ended is stale in turn and goes the same way.
// Busy while another start holds the guard. `lock` names the side files.
removal RemoveStale(const QByteArray& lock, const QByteArray& path, const judged_entry& judged, int depth) {
    if (depth > kMaxGuardDepth)
        return {CRemoval::Busy, path, {}, 0};
    const QByteArray guard = path + kGuardMark + QByteArray::number(qulonglong(judged.id.ino), 16);
    CSideFile side;
    if (!side.Make(lock))
        return {CRemoval::Failed, lock, {}, side.Error()};
    for (int round = 0; round < kMaxRounds; ++round) {
        const CSideFile::CPut put = side.PutAt(guard);
        if (put == CSideFile::CPut::Failed)
            return {CRemoval::Failed, guard, {}, side.Error()};
        if (put == CSideFile::CPut::Placed) {
            const CFd held(side.Release());
            NoteHeld(side.Id(), true);
            Step(CLockStep::GuardTaken);
            int error = 0;
            if (StillTheOne(path, judged) && ::unlink(path.constData()) != 0 && errno != ENOENT)
                error = errno;
            Step(CLockStep::StaleRemoved);
            if (IdAt(guard) == side.Id())
                ::unlink(guard.constData());
            NoteHeld(side.Id(), false);
            if (error == 0)
                return {};
            return {AccessDenied(error) ? CRemoval::Unremovable : CRemoval::Failed, path, {}, error};
        }
        CFd found;
        judged_entry foundJudged;
        removal stopped{CRemoval::Done, guard, {}, 0};
        struct stat st {};
        switch (JudgeAt(guard, true, &found, &foundJudged, &stopped.lines, &st)) {
        case CFound::Gone:
            continue;
        case CFound::Held:
            stopped.how = CRemoval::Busy;
            return stopped;
        case CFound::Other:
            stopped.how = CRemoval::NotALock;
            return stopped;
        case CFound::Unreadable:
            stopped.how = CRemoval::Unreadable;
            return stopped;
        case CFound::Failed:
            stopped.how = CRemoval::Failed;
            stopped.error = errno;
            return stopped;
        case CFound::Stale:
            if (removal removed = RemoveStale(lock, guard, foundJudged, depth + 1);
                removed.how != CRemoval::Done)
                return removed;
            continue;
        }
    }
    return {CRemoval::Busy, guard, {}, 0};
}

// Whether a side file beside the lock was left by a start that has ended. Where its maker wrote
// that it locks the file, the lock tells (it keeps it while the name stands); otherwise its lines
// tell, or, cut short before them, its name, and only of a process of this machine.
bool SideIsLeftOver(const QByteArray& path, const leftover_name& name) {
    const CFd fd(::open(path.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    struct stat st {};
    if (fd.Get() < 0 || ::fstat(fd.Get(), &st) != 0 || !S_ISREG(st.st_mode))
        return false;
    const std::optional<QByteArray> bytes = ReadLockBytes(fd.Get());
    if (!bytes)
        return false;
    const holder_lines lines = ParseHolder(*bytes);
    if (lines.holder.pid > 0) {
        if (lines.how == kHeldByFlock) {
            if (Flock(fd.Get(), LOCK_EX | LOCK_NB) == 0)
                return true;
            if (!LocksRefused(errno))
                return false;
        }
        return lines.holder.pid != ::getpid() && HolderIsGone(lines, false, st.st_uid);
    }
    if (name.kind != leftover_name::Side || !name.here || name.pid <= 0 || name.pid > INT_MAX ||
        name.pid == ::getpid())
        return false;
    return ::kill(static_cast<pid_t>(name.pid), 0) != 0 && errno == ESRCH;
}

// Removes what starts that ended left beside the lock: side files (only their names; one that was
// linked into place lives on there) and guards. Nothing that may belong to a running start goes.
void SweepLeftovers(const QByteArray& lock) {
    std::vector<QByteArray> guards;
    for (const QByteArray& name : NamesAfter(lock)) {
        const leftover_name parsed = ParseLeftover(name, lock);
        if (parsed.kind == leftover_name::Guard)
            guards.push_back(name);
        else if (parsed.kind != leftover_name::Other && SideIsLeftOver(name, parsed))
            ::unlink(name.constData());
    }
    for (const QByteArray& guard : guards) {
        CFd fd;
        judged_entry judged;
        holder_lines lines;
        struct stat st {};
        if (JudgeAt(guard, true, &fd, &judged, &lines, &st) == CFound::Stale)
            RemoveStale(lock, guard, judged, 1);
    }
}

// Whether the file open as `fd` at the lock's place has a name besides its own and those of side
// files: a link to some other file (the patient database). A side name may go while the names are
// counted (its start removes it once linked): counted again until the file's links stay the same
// over a count. Nothing where they never do.
std::optional<bool> HasOtherNames(int fd, const QByteArray& lock, const file_id& id) {
    for (int look = 0; look < 4; ++look) {
        struct stat before {};
        struct stat after {};
        if (::fstat(fd, &before) != 0)
            return std::nullopt;
        if (before.st_nlink <= 1)
            return false;
        const nlink_t sides = SideLinks(lock, id);
        if (::fstat(fd, &after) != 0)
            return std::nullopt;
        if (before.st_nlink == after.st_nlink)
            return after.st_nlink > 1 + sides;
    }
    return std::nullopt;
}

} // namespace

CLockFile::CLockFile(const QString& path) : m_path(path) {}

CLockFile::~CLockFile() {
    if (m_fd < 0)
        return;
    // Removed before it is closed: a start that opened this file and locks it once it is closed
    // finds the place no longer names it, and looks again.
    struct stat held {};
    const QByteArray path = QFile::encodeName(m_path);
    if (::fstat(m_fd, &held) == 0) {
        Step(CLockStep::LettingGo);
        if (IdAt(path) == IdOf(held))
            ::unlink(path.constData());
        Step(CLockStep::LetGo);
        NoteHeld(IdOf(held), false);
    }
    if (!m_sideName.isEmpty())
        ::unlink(m_sideName.constData());
    ::close(m_fd);
    if (m_staleFd >= 0)
        ::close(m_staleFd);
}

CLockTake CLockFile::Stop(CLockTake take, const QByteArray& entry, int error) {
    m_entry = QFile::decodeName(entry);
    m_error = error;
    if (m_holder.user.isEmpty())
        m_holder.user = OwnerOf(entry);
    return take;
}

CLockTake CLockFile::TryLock() {
    if (m_fd >= 0)
        return CLockTake::Taken;
    m_holder = {};
    m_entry.clear();
    m_error = 0;
    const QByteArray path = QFile::encodeName(m_path);
    SweepLeftovers(path);
    std::optional<CSideFile> side; // made once the place is found empty
    CFd stale;                     // the last stale file removed, still locked where locks work
    std::optional<std::chrono::steady_clock::time_point> busySince;
    for (int round = 0; round < kMaxRounds;) {
        struct stat st {};
        if (::lstat(path.constData(), &st) != 0) {
            if (errno != ENOENT)
                return Stop(CLockTake::Failed, path, errno);
            if (!side && !side.emplace().Make(path))
                return Stop(CLockTake::Failed, path, side->Error());
            switch (side->PutAt(path)) {
            case CSideFile::CPut::Placed: {
                const file_id id = side->Id();
                m_sideName = side->TakeName();
                m_fd = side->Release();
                m_staleFd = stale.Release();
                NoteHeld(id, true);
                return CLockTake::Taken;
            }
            case CSideFile::CPut::Failed:
                return Stop(CLockTake::Failed, path, side->Error()); // no room, no right, no way
            case CSideFile::CPut::Occupied:
                ++round;
                continue;
            }
        }
        removal removed;
        if (S_ISLNK(st.st_mode)) {
            // A link that leads nowhere is stale; one that leads somewhere is no lock file.
            struct stat target {};
            std::vector<char> leads(PATH_MAX + 1);
            const ssize_t length = ::readlink(path.constData(), leads.data(), leads.size());
            if (::stat(path.constData(), &target) == 0 || errno != ENOENT || length < 0)
                return Stop(CLockTake::NotALock, path);
            Step(CLockStep::StaleLinkFound);
            removed = RemoveStale(path, path, {IdOf(st), QByteArray(leads.data(), length), true, -1}, 0);
        } else if (!S_ISREG(st.st_mode)) {
            return Stop(CLockTake::NotALock, path);
        } else {
            CFd fd;
            judged_entry judged;
            holder_lines lines;
            struct stat opened {};
            const CFound found = JudgeAt(path, false, &fd, &judged, &lines, &opened, CLockStep::Opened);
            // Let go (and removed before it was judged here), or something other than a file came
            // to stand there: looked at again.
            if (found == CFound::Gone || found == CFound::Other) {
                ++round;
                continue;
            }
            if (found == CFound::Failed)
                return Stop(CLockTake::Failed, path, errno);
            if (found == CFound::Unreadable)
                return Stop(CLockTake::Unreadable, path);
            if (found == CFound::Held) {
                m_holder = lines.holder;
                m_holder.user = AccountName(opened.st_uid);
                return Stop(CLockTake::Held, path);
            }
            // A file with names beyond its own and those of side files is some other file's too (a
            // link to the patient database): it is never taken for a lock, nor removed.
            const std::optional<bool> otherNames = HasOtherNames(fd.Get(), path, judged.id);
            if (!otherNames) {
                ++round;
                continue;
            }
            if (*otherNames)
                return Stop(CLockTake::NotALock, path);
            Step(CLockStep::StaleFileFound);
            removed = RemoveStale(path, path, judged, 0);
            stale = std::move(fd);
        }
        switch (removed.how) {
        case CRemoval::Done:
            ++round;
            continue;
        case CRemoval::Busy:
            // Another start removes it: waited for a moment, then named, with whoever that is.
            if (!busySince)
                busySince = std::chrono::steady_clock::now();
            if (std::chrono::steady_clock::now() - *busySince >= kBusyWait) {
                m_holder = removed.lines.holder;
                return Stop(CLockTake::Held, removed.entry);
            }
            ::usleep(kBusyPollUs);
            continue;
        case CRemoval::NotALock:
            return Stop(CLockTake::NotALock, removed.entry);
        case CRemoval::Unreadable:
            return Stop(CLockTake::Unreadable, removed.entry);
        case CRemoval::Unremovable:
            return Stop(CLockTake::Unremovable, removed.entry, removed.error);
        case CRemoval::Failed:
            return Stop(CLockTake::Failed, removed.entry, removed.error);
        }
    }
    return Stop(CLockTake::Held, path);
}

void SetLockFileStepHook(std::function<void(CLockStep)> hook) {
    StepHook() = std::move(hook);
}

void SetLockFileFlockHook(std::function<int(int fd, int operation)> hook) {
    FlockHook() = std::move(hook);
}

void SetLockFilePlaceHook(std::function<int(CLockCall call, const char* from, const char* to)> hook) {
    PlaceHook() = std::move(hook);
}
