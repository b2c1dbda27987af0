// Lock files: an advisory lock on the open lock file where the file system takes one, the lock file
// itself where it refuses them (a network share without its lock service). Either way a lock file
// enters its place whole, holder lines and all, by a link of a side file of its own: nothing empty
// or half-written ever stands there. Nobody but its holder moves or removes a lock that may be held;
// a stale one is removed under a guard of its own, made the same way.
#include "core/platform/LockFiles.h"

#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QSysInfo>

#include <algorithm>
#include <cerrno>
#include <climits>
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
// Another start may be removing the stale entry found at the place: it is waited for this often,
// this long each time.
constexpr int kBusyTries = 50;
constexpr useconds_t kBusyWaitUs = 20000;
// A guard left by a start that ended is removed under a guard of its own, and so on this deep.
constexpr int kMaxGuardDepth = 3;
// How a holder holds its lock, in its sixth line.
constexpr char kHeldByFlock[] = "flock";
constexpr char kHeldByFile[] = "file";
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

// A short tag of this machine in the names of side files, so that the name tells where its maker
// ran even when the maker was killed before it wrote a line.
const QByteArray& MachineTag() {
    static const QByteArray tag = [] {
        QByteArray machine = QSysInfo::machineUniqueId();
        if (machine.isEmpty())
            machine = QSysInfo::machineHostName().toUtf8();
        return QCryptographicHash::hash(machine, QCryptographicHash::Sha1).toHex().left(8);
    }();
    return tag;
}

// The holder's lines, as the program has always begun them: process, program, host, then the
// machine's and the boot's ids; then how the lock is held, and a token that no other lock file
// holds, so that a file and its bytes name one lock even where its inode and process are reused.
QByteArray HolderLines(bool byFlock) {
    return QByteArray::number(::getpid()) + '\n' + ProcessName().toUtf8() + '\n' +
           QSysInfo::machineHostName().toUtf8() + '\n' + QSysInfo::machineUniqueId() + '\n' +
           QSysInfo::bootUniqueId() + '\n' + (byFlock ? kHeldByFlock : kHeldByFile) + '\n' +
           QByteArray::number(QRandomGenerator::system()->generate64(), 16) + '\n';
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
// FIFO) is followed or waited on.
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
    QByteArray how; // kHeldByFlock, kHeldByFile, or empty where an earlier version wrote the file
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
    if (whole >= 6)
        parsed.how = lines.value(5);
    return parsed;
}

// Whether a holder has surely ended, where only its lines tell: they name a process of this machine,
// started since it last booted, that runs no more. A file without holder lines holds no lock
// either, as every lock is put in place whole. A holder of another machine may be running: it is
// never judged. A machine is told by its id, which stays when the machine is renamed, and by its
// name only where the file has no id.
bool HolderIsGone(const holder_lines& lines, const file_id& id) {
    const lock_holder& holder = lines.holder;
    if (holder.pid <= 0)
        return true;
    const bool here = lines.machine.isEmpty() ? holder.host == QSysInfo::machineHostName()
                                              : lines.machine == QSysInfo::machineUniqueId();
    if (!here)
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

enum class CVerdict { Held, Stale, Failed };

// Judges the lock file (or guard) open as `fd`, reading its bytes and lines. Where advisory locks
// work, the lock this start gets on a stale file stays until `fd` is closed: nobody else judges the
// file meanwhile, and a start of an earlier version that made it and has yet to lock it never will.
CVerdict Judge(int fd, const file_id& id, QByteArray* bytes, holder_lines* lines) {
    const int locked = Flock(fd, LOCK_EX | LOCK_NB);
    const int error = errno;
    *bytes = ReadLockBytes(fd);
    *lines = ParseHolder(*bytes);
    if (locked != 0) {
        if (error == EWOULDBLOCK)
            return CVerdict::Held;
        if (!LocksRefused(error))
            return CVerdict::Failed;
        return HolderIsGone(*lines, id) ? CVerdict::Stale : CVerdict::Held;
    }
    // Nobody holds its advisory lock: stale, unless its holder took it without one (from where
    // locks are refused, over a share) and may still run.
    if (lines->how == kHeldByFile && !HolderIsGone(*lines, id))
        return CVerdict::Held;
    return CVerdict::Stale;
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

    // False where no file can be made or written beside the lock.
    bool Make(const QByteArray& lock) {
        QByteArray pattern = lock + '.' + MachineTag() + '-' + QByteArray::number(::getpid()) + ".XXXXXX";
        CFd fd(::mkostemp(pattern.data(), O_CLOEXEC));
        if (fd.Get() < 0)
            return false;
        m_name = pattern;
        m_fd = std::move(fd);
        Step(CLockStep::SideMade);
        // Tried on this file first, so that nothing at the lock's place is touched to learn whether
        // the file system takes advisory locks.
        bool byFlock = true;
        if (Flock(m_fd.Get(), LOCK_EX | LOCK_NB) != 0) {
            if (!LocksRefused(errno))
                return false;
            byFlock = false;
        }
        if (!WriteAll(m_fd.Get(), HolderLines(byFlock)) || ::fstat(m_fd.Get(), &m_st) != 0)
            return false;
        Step(CLockStep::SideWritten);
        return true;
    }

    enum class CPut { Placed, Occupied, Failed };
    // Links the file to `place`, where only nothing stands, as an exclusive create would be made.
    CPut LinkTo(const QByteArray& place) {
        if (::link(m_name.constData(), place.constData()) != 0) {
            const int error = errno;
            // A link whose answer was lost (a network share) has landed all the same.
            if (IdAt(place) != Id())
                return error == EEXIST ? CPut::Occupied : CPut::Failed;
        }
        Step(CLockStep::Linked);
        DropName();
        return CPut::Placed;
    }

    file_id Id() const { return IdOf(m_st); }
    int Release() { return m_fd.Release(); }
    // The side's name, where it could not be removed yet.
    QByteArray TakeName() { return std::exchange(m_name, QByteArray()); }

private:
    void DropName() {
        // Before the file closes: while its name stands, its maker keeps it locked.
        if (!m_name.isEmpty() && (::unlink(m_name.constData()) == 0 || errno == ENOENT))
            m_name.clear();
    }

    QByteArray m_name;
    CFd m_fd;
    struct stat m_st {};
};

// What was judged stale at a place: a file with its bytes, or a link that leads nowhere with where
// it leads.
struct judged_entry {
    file_id id;
    QByteArray bytes;
    bool link = false;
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
    if (!S_ISREG(st.st_mode))
        return false;
    const CFd fd(::open(path.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    struct stat opened {};
    return fd.Get() >= 0 && ::fstat(fd.Get(), &opened) == 0 && IdOf(opened) == judged.id &&
           ReadLockBytes(fd.Get()) == judged.bytes;
}

enum class CFound { Gone, Held, Stale, Other, Failed };

// Opens and judges the lock-like file at `path`. Stale leaves it open (and locked, where advisory
// locks work) in `fd`, and what was judged in `judged`; `st` gets the file's status. `opened` is the
// step reached once the file is open, before it is judged.
CFound JudgeAt(const QByteArray& path, CFd* fd, judged_entry* judged, holder_lines* lines,
               struct stat* st = nullptr, std::optional<CLockStep> opened = std::nullopt) {
    *fd = CFd(::open(path.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    if (fd->Get() < 0)
        return errno == ENOENT                                       ? CFound::Gone
               : errno == ELOOP || errno == ENXIO || errno == EISDIR ? CFound::Other
                                                                     : CFound::Failed;
    struct stat own {};
    if (!st)
        st = &own;
    if (::fstat(fd->Get(), st) != 0)
        return CFound::Failed;
    if (!S_ISREG(st->st_mode))
        return CFound::Other;
    if (opened)
        Step(*opened);
    judged->id = IdOf(*st);
    judged->link = false;
    const CVerdict verdict = Judge(fd->Get(), judged->id, &judged->bytes, lines);
    if (verdict == CVerdict::Failed)
        return CFound::Failed;
    // Let go by its holder, and removed, before it was judged here.
    if (IdAt(path) != judged->id)
        return CFound::Gone;
    return verdict == CVerdict::Held ? CFound::Held : CFound::Stale;
}

enum class CRemoval { Done, Busy, Failed };

// Removes the stale entry at `path` if it still is the one judged. This happens under a guard: a
// lock of its own, made as the lock is and named after the entry, so that only starts removing that
// very entry wait for each other, and one that judged it stale too late finds it gone (or another in
// its place) and leaves that. A guard whose holder ended is stale in turn and goes the same way.
// Busy while another start holds the guard. `lock` names the side files.
CRemoval RemoveStale(const QByteArray& lock, const QByteArray& path, const judged_entry& judged, int depth) {
    if (depth > kMaxGuardDepth)
        return CRemoval::Busy;
    const QByteArray guard = path + kGuardMark + QByteArray::number(qulonglong(judged.id.ino), 16);
    CSideFile side;
    if (!side.Make(lock))
        return CRemoval::Failed;
    for (int round = 0; round < kMaxRounds; ++round) {
        const CSideFile::CPut put = side.LinkTo(guard);
        if (put == CSideFile::CPut::Failed)
            return CRemoval::Failed;
        if (put == CSideFile::CPut::Placed) {
            const CFd held(side.Release());
            NoteHeld(side.Id(), true);
            Step(CLockStep::GuardTaken);
            const bool removed =
                !StillTheOne(path, judged) || ::unlink(path.constData()) == 0 || errno == ENOENT;
            Step(CLockStep::StaleRemoved);
            if (IdAt(guard) == side.Id())
                ::unlink(guard.constData());
            NoteHeld(side.Id(), false);
            return removed ? CRemoval::Done : CRemoval::Failed;
        }
        CFd found;
        judged_entry foundJudged;
        holder_lines lines;
        switch (JudgeAt(guard, &found, &foundJudged, &lines)) {
        case CFound::Gone:
            continue;
        case CFound::Held:
        case CFound::Other:
            return CRemoval::Busy;
        case CFound::Failed:
            return CRemoval::Failed;
        case CFound::Stale:
            if (const CRemoval removal = RemoveStale(lock, guard, foundJudged, depth + 1);
                removal != CRemoval::Done)
                return removal;
            continue;
        }
    }
    return CRemoval::Busy;
}

// Whether a side file beside the lock was left by a start that has ended. Where its maker wrote
// that it locks the file, the lock tells (it keeps it while the name stands); otherwise its lines
// tell, or, cut short before them, its name, and only of a process of this machine.
bool SideIsLeftOver(const QByteArray& path, const leftover_name& name) {
    const CFd fd(::open(path.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    struct stat st {};
    if (fd.Get() < 0 || ::fstat(fd.Get(), &st) != 0 || !S_ISREG(st.st_mode))
        return false;
    const holder_lines lines = ParseHolder(ReadLockBytes(fd.Get()));
    if (lines.holder.pid > 0) {
        if (lines.how == kHeldByFlock) {
            if (Flock(fd.Get(), LOCK_EX | LOCK_NB) == 0)
                return true;
            if (!LocksRefused(errno))
                return false;
        }
        return lines.holder.pid != ::getpid() && HolderIsGone(lines, IdOf(st));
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
        if (JudgeAt(guard, &fd, &judged, &lines) == CFound::Stale)
            RemoveStale(lock, guard, judged, 1);
    }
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

CLockTake CLockFile::TryLock() {
    if (m_fd >= 0)
        return CLockTake::Taken;
    m_holder = {};
    const QByteArray path = QFile::encodeName(m_path);
    SweepLeftovers(path);
    std::optional<CSideFile> side; // made once the place is found empty
    CFd stale;                     // the last stale file removed, still locked where locks work
    int busy = 0;
    for (int round = 0; round < kMaxRounds;) {
        struct stat st {};
        if (::lstat(path.constData(), &st) != 0) {
            if (errno != ENOENT)
                return CLockTake::Failed;
            if (!side && !side.emplace().Make(path))
                return CLockTake::Failed;
            switch (side->LinkTo(path)) {
            case CSideFile::CPut::Placed: {
                const file_id id = side->Id();
                m_sideName = side->TakeName();
                m_fd = side->Release();
                m_staleFd = stale.Release();
                NoteHeld(id, true);
                return CLockTake::Taken;
            }
            case CSideFile::CPut::Failed:
                return CLockTake::Failed; // no room, no right, or no links on this file system
            case CSideFile::CPut::Occupied:
                ++round;
                continue;
            }
        }
        CRemoval removal = CRemoval::Done;
        if (S_ISLNK(st.st_mode)) {
            // A link that leads nowhere is stale; one that leads somewhere is no lock file.
            struct stat target {};
            std::vector<char> leads(PATH_MAX + 1);
            const ssize_t length = ::readlink(path.constData(), leads.data(), leads.size());
            if (::stat(path.constData(), &target) == 0 || errno != ENOENT || length < 0)
                return CLockTake::NotALock;
            Step(CLockStep::StaleLinkFound);
            removal = RemoveStale(path, path, {IdOf(st), QByteArray(leads.data(), length), true}, 0);
        } else if (!S_ISREG(st.st_mode)) {
            return CLockTake::NotALock;
        } else {
            CFd fd;
            judged_entry judged;
            holder_lines lines;
            struct stat opened {};
            const CFound found = JudgeAt(path, &fd, &judged, &lines, &opened, CLockStep::Opened);
            // Let go (and removed before it was judged here), or something other than a file came
            // to stand there: looked at again.
            if (found == CFound::Gone || found == CFound::Other) {
                ++round;
                continue;
            }
            if (found == CFound::Failed)
                return CLockTake::Failed;
            if (found == CFound::Held) {
                m_holder = lines.holder;
                m_holder.user = AccountName(opened.st_uid);
                return CLockTake::Held;
            }
            // A file with names beyond its own and those of side files is some other file's too (a
            // link to the patient database): it is never taken for a lock, nor removed.
            if (opened.st_nlink > 1 + SideLinks(path, judged.id))
                return CLockTake::NotALock;
            Step(CLockStep::StaleFileFound);
            removal = RemoveStale(path, path, judged, 0);
            stale = std::move(fd);
        }
        if (removal == CRemoval::Failed)
            return CLockTake::Failed;
        if (removal == CRemoval::Busy) {
            if (++busy == kBusyTries)
                return CLockTake::Held;
            ::usleep(kBusyWaitUs);
            continue;
        }
        ++round;
    }
    return CLockTake::Held;
}

void SetLockFileStepHook(std::function<void(CLockStep)> hook) {
    StepHook() = std::move(hook);
}

void SetLockFileFlockHook(std::function<int(int fd, int operation)> hook) {
    FlockHook() = std::move(hook);
}
