// Who holds a lock file, as its holder wrote it, and whether that holder may still run: told by the
// machine, its boot, the process-id namespace and the process's start, never by a process number
// alone, as numbers repeat across namespaces and over time.
#pragma once

#include <QByteArray>
#include <QString>

#include <functional>

#include <sys/types.h>

// Who holds a lock, as the holder wrote it into its lock file. A file without those lines (one an
// earlier version made and had yet to write, or one emptied since) leaves the process 0 and the host
// empty.
struct lock_holder {
    qint64 pid = 0;
    QString app;
    QString host;
    QString user; // the account that owns the lock file; empty when unknown
};

// What tells this process from others: where it runs, and which processes it can see.
struct lock_identity {
    QByteArray machine;      // the machine's id; empty where it cannot be read
    QByteArray boot;         // the id of the machine's present boot
    QByteArray host;         // the host name
    QByteArray pidNamespace; // "pid:[<inode>]" of this process's process-id namespace; empty if unknown
    bool procIsOwn = false;  // /proc numbers processes as this process's namespace does
    bool seesAll = false;    // /proc shows every process of the machine (this is the machine's namespace)
};

const lock_identity& ThisProcess();
// For tests: adjusts what ThisProcess() answers, to act out a machine without an id or a start in a
// sandbox of its own. Empty by default.
void SetLockIdentityHook(std::function<void(lock_identity&)> hook);

// How a holder holds its lock, in its sixth line.
inline constexpr char kHeldByFlock[] = "flock";
inline constexpr char kHeldByFile[] = "file";

// What a lock file says of its holder, beyond what the in-use message shows.
struct holder_lines {
    lock_holder holder; // process 0 while the holder is not known
    QByteArray machine; // empty where not written
    QByteArray boot;
    QByteArray how;          // kHeldByFlock, kHeldByFile, or empty where an earlier version wrote the file
    QByteArray pidNamespace; // empty where an earlier version wrote the file
    QByteArray started;      // the holder's start, in clock ticks since the boot; empty where not written
};

// The lines this process writes into a lock file it takes (by an advisory lock, or by the file).
QByteArray HolderLines(bool byFlock);
holder_lines ParseHolder(const QByteArray& bytes);

// Whether the holder a file names has surely ended, where only its lines tell. `heldHere` tells
// whether this very process holds that file, `owner` is the account that owns it.
bool HolderIsGone(const holder_lines& lines, bool heldHere, uid_t owner);
// Whether the lines name a process of this machine (judged by the machine's id, or where either
// side lacks one, by the boot's id and then the host name).
bool HolderIsOfThisMachine(const holder_lines& lines);
