// A lock file's holder lines, and the judgement of whether the process they name may still run.
#include "core/platform/LockHolder.h"

#include <QFile>
#include <QList>
#include <QRandomGenerator>
#include <QSysInfo>

#include <cerrno>
#include <climits>
#include <mutex>
#include <optional>
#include <vector>

#include <dirent.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The machine's own process-id namespace has this inode on every Linux.
constexpr char kMachineNamespace[] = "pid:[4026531836]";

// Never destroyed: a lock held by an object with static storage is let go at exit, possibly after a
// static here would be gone.
std::function<void(lock_identity&)>& IdentityHook() {
    static auto* const hook = new std::function<void(lock_identity&)>;
    return *hook;
}

QByteArray ReadLink(const QByteArray& path, int* error = nullptr) {
    std::vector<char> buffer(PATH_MAX + 1);
    const ssize_t length = ::readlink(path.constData(), buffer.data(), buffer.size());
    if (error)
        *error = length < 0 ? errno : 0;
    return length <= 0 ? QByteArray() : QByteArray(buffer.data(), length);
}

QByteArray ReadSmallFile(const QByteArray& path) {
    QFile file(QFile::decodeName(path));
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray();
    return file.read(65536);
}

// How many numbers a process's status gives it: one for each namespace from that of /proc down to
// its own. 0 where it cannot be read.
qsizetype NamespaceDepth(const QByteArray& status) {
    for (const QByteArray& line : ReadSmallFile(status).split('\n')) {
        if (line.startsWith("NSpid:"))
            return line.mid(6).simplified().split(' ').size();
    }
    return 0;
}

// Whether /proc numbers processes as this process's namespace does: its status then names this
// process by one number alone.
bool ProcIsOwn() {
    return NamespaceDepth("/proc/self/status") == 1;
}

lock_identity ReadIdentity() {
    lock_identity identity;
    identity.machine = QSysInfo::machineUniqueId();
    identity.boot = QSysInfo::bootUniqueId();
    identity.host = QSysInfo::machineHostName().toUtf8();
    identity.pidNamespace = ReadLink("/proc/self/ns/pid");
    identity.procIsOwn = ProcIsOwn();
    identity.seesAll = identity.procIsOwn && identity.pidNamespace == kMachineNamespace;
    return identity;
}

QString ProcessName() {
    QByteArray name = ReadLink("/proc/self/exe");
    const QByteArray deleted = " (deleted)";
    if (name.endsWith(deleted))
        name.chop(deleted.size());
    return QFile::decodeName(name.mid(name.lastIndexOf('/') + 1));
}

// When a process started, in clock ticks since the boot, from its status in /proc ("self" for this
// one). Empty where it cannot be read.
QByteArray StartTicks(const QByteArray& process) {
    const QByteArray stat = ReadSmallFile("/proc/" + process + "/stat");
    // The program's name, in brackets, may hold spaces and brackets of its own.
    const qsizetype close = stat.lastIndexOf(')');
    if (close < 0)
        return QByteArray();
    // After the name come the state (the third field) and the rest; the start is the 22nd.
    const QList<QByteArray> fields = stat.mid(close + 2).split(' ');
    return fields.size() > 19 ? fields[19] : QByteArray();
}

// Whether a process of the account `owner` in the namespace `ns` (not this process's own) may run
// on this machine: one is seen, or not every process can be seen from here (this start runs in a
// sandbox, or may not look at that account's processes).
bool NamespaceMayRun(const QByteArray& ns, uid_t owner) {
    DIR* dir = ::opendir("/proc");
    if (!dir)
        return true;
    bool unknown = false;
    bool found = false;
    while (const dirent* entry = ::readdir(dir)) {
        const QByteArray name(entry->d_name);
        bool number = false;
        name.toLongLong(&number);
        struct stat st {};
        if (!number || ::stat("/proc/" + name, &st) != 0 || st.st_uid != owner)
            continue;
        int error = 0;
        const QByteArray link = ReadLink("/proc/" + name + "/ns/pid", &error);
        if (link == ns) {
            found = true;
            break;
        }
        // Gone meanwhile is no matter; a process this account may not look at might be of it,
        // unless its status (anyone's to read) shows it in this process's own namespace.
        if (link.isEmpty() && error != ENOENT && error != ESRCH &&
            !(ThisProcess().procIsOwn && NamespaceDepth("/proc/" + name + "/status") == 1))
            unknown = true;
    }
    ::closedir(dir);
    return found || unknown || !ThisProcess().seesAll;
}

} // namespace

const lock_identity& ThisProcess() {
    // Read again in a forked process: it may run in a namespace of its own.
    static std::mutex mutex;
    static auto* const real = new lock_identity;
    static pid_t readFor = 0;
    {
        const std::lock_guard<std::mutex> guard(mutex);
        if (readFor != ::getpid()) {
            *real = ReadIdentity();
            readFor = ::getpid();
        }
    }
    if (!IdentityHook())
        return *real;
    // Tests only: a copy per thread, adjusted afresh at every call.
    thread_local lock_identity adjusted;
    adjusted = *real;
    IdentityHook()(adjusted);
    return adjusted;
}

void SetLockIdentityHook(std::function<void(lock_identity&)> hook) {
    IdentityHook() = std::move(hook);
}

// The holder's lines, as the program has always begun them: process, program, host, then the
// machine's and the boot's ids; then how the lock is held, and a token that no other lock file
// holds, so that a file and its bytes name one lock even where its inode and process are reused;
// then the process-id namespace the process number belongs to and when the process started, so
// that neither a sandbox's numbers nor a number taken again later pass for the holder.
QByteArray HolderLines(bool byFlock) {
    const lock_identity& self = ThisProcess();
    return QByteArray::number(::getpid()) + '\n' + ProcessName().toUtf8() + '\n' + self.host + '\n' +
           self.machine + '\n' + self.boot + '\n' + (byFlock ? kHeldByFlock : kHeldByFile) + '\n' +
           QByteArray::number(QRandomGenerator::system()->generate64(), 16) + '\n' + self.pidNamespace +
           '\n' + StartTicks("self") + '\n';
}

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
    const auto line = [&](qsizetype at) { return whole > at ? lines.value(at) : QByteArray(); };
    parsed.machine = line(3);
    parsed.boot = line(4);
    parsed.how = line(5);
    parsed.pidNamespace = line(7);
    parsed.started = line(8);
    return parsed;
}

// A machine is told by its id, which stays when the machine is renamed. Where this process cannot
// read its own (or the file has none), the boot's id tells this machine's present boot, and the host
// name any other.
bool HolderIsOfThisMachine(const holder_lines& lines) {
    const lock_identity& self = ThisProcess();
    if (!lines.machine.isEmpty() && !self.machine.isEmpty())
        return lines.machine == self.machine;
    if (!lines.boot.isEmpty() && lines.boot == self.boot)
        return true;
    return lines.holder.host.toUtf8() == self.host;
}

// Whether a holder has surely ended, where only its lines tell: they name a process of this machine,
// started since it last booted, that runs no more. A file without holder lines holds no lock
// either, as every lock is put in place whole. A holder of another machine may be running: it is
// never judged. `owner` owns the file: its holder ran as that account.
bool HolderIsGone(const holder_lines& lines, bool heldHere, uid_t owner) {
    const lock_holder& holder = lines.holder;
    if (holder.pid <= 0)
        return true;
    if (!HolderIsOfThisMachine(lines))
        return false;
    const lock_identity& self = ThisProcess();
    // A process of an earlier boot has ended, whatever runs under its id now.
    if (!lines.boot.isEmpty() && lines.boot != self.boot)
        return true;
    if (holder.pid > INT_MAX)
        return true;
    // A number of another namespace (a sandbox's) says nothing here: the holder may run while
    // anything of its namespace does.
    if (!lines.pidNamespace.isEmpty() && lines.pidNamespace != self.pidNamespace)
        return !NamespaceMayRun(lines.pidNamespace, owner);
    // This process's own id: held only if this process holds that very file.
    if (holder.pid == ::getpid())
        return !heldHere;
    if (::kill(static_cast<pid_t>(holder.pid), 0) != 0 && errno == ESRCH)
        return true;
    // A process that started at another moment only took the holder's number after it ended.
    if (!lines.started.isEmpty() && self.procIsOwn) {
        const QByteArray started = StartTicks(QByteArray::number(holder.pid));
        return !started.isEmpty() && started != lines.started;
    }
    return false;
}
