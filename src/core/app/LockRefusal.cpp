// The refusals of a start kept out by a lock, or by what stands in its way.
#include "core/app/LockRefusal.h"

#include "core/base/Lang.h"
#include "core/platform/Format.h"

#include <QFile>

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/statvfs.h>
#include <unistd.h>

namespace {

// Used only for a Held instance lock, where the caller passes an empty folder; it takes no
// arguments.
constexpr CLangText kInstanceRunning{"Zevra已经在运行！", "There is already a Zevra instance running!"};
// Filled, in order, with folder, user, process id and host; chosen only when the lock file gives
// both a positive process id and a host.
constexpr CLangText kDataFolderInUse{
    "数据文件夹'%s'正在被另一个Zevra使用（用户 %s，进程 %d，%s）！",
    "The data folder '%s' is in use by another Zevra (user %s, process %d on %s)!\nClose it there first."};
// While its holder has not written who it is yet.
constexpr CLangText kDataFolderInUseByUser{
    "数据文件夹'%s'正在被另一个Zevra使用（用户 %s）！",
    "The data folder '%s' is in use by another Zevra (user %s)!\nClose it there first."};
// For the NotALock case; its one argument is the entry found where the lock file belongs.
constexpr CLangText kNotALockFile{
    "'%s'位于Zevra锁文件的位置，但它不是锁文件。\n请将其移走，然后再试一次。",
    "'%s' stands where Zevra keeps its lock file, but it is not a lock file.\nMove it away, then try "
    "again."};
// Six arguments, in order: entry, user, process id, host, lock file name, entry again. The entry
// is named twice because the advice says to remove that same file.
constexpr CLangText kBeingFreed{
    "'%s'表明另一个Zevra（用户 %s，进程 %d，%s）正在释放锁'%s'，但尚未完成。\n如果那个Zevra已不在运行，"
    "请删除'%s'，然后再试一次。",
    "'%s' shows that another Zevra (user %s, process %d on %s) is freeing the lock '%s' and has not "
    "finished.\nIf that Zevra no longer runs, remove '%s', then try again."};
// The four-argument form of kBeingFreed, without process id and host.
constexpr CLangText kBeingFreedByUser{
    "'%s'表明另一个Zevra（用户 %s）正在释放锁'%s'，但尚未完成。\n如果该用户没有运行Zevra，请删除'%s'，"
    "然后再试一次。",
    "'%s' shows that another Zevra (user %s) is freeing the lock '%s' and has not finished.\nIf no "
    "Zevra of that user runs, remove '%s', then try again."};
// The user is filled in twice, once to name the owner and once in the advice, and the entry twice
// as well.
constexpr CLangText kUnreadable{
    "'%s'是用户 %s 的锁文件，本账户无法读取，因此Zevra无法判断创建它的Zevra是否仍在运行。\n"
    "请关闭用户 %s 的Zevra；如果没有在运行，请删除'%s'，然后再试一次。",
    "'%s' is a lock file of user %s that this account cannot read, so Zevra cannot tell whether the "
    "Zevra that made it still runs.\nClose the Zevra of user %s; if none runs, remove '%s', then try "
    "again."};
// The same user fills both user slots.
constexpr CLangText kUnremovable{
    "'%s'是用户 %s 已结束的Zevra留下的，本账户无法删除它。\n请让用户 %s 或管理员删除它，然后再试一次。",
    "'%s' was left by a Zevra of user %s that has ended, and this account cannot remove it.\nAsk user "
    "%s or an administrator to remove it, then try again."};
// The last %s is the advice text from Advice for the same error number.
constexpr CLangText kFolderNotLocked{
    "无法锁定数据文件夹'%s'（%s），因此Zevra无法防止另一个Zevra同时更改它。\n%s",
    "The data folder '%s' cannot be locked (%s), so Zevra cannot keep another Zevra from changing it "
    "meanwhile.\n%s"};
// Names the lock file, not a folder, because this form is for the instance lock.
constexpr CLangText kInstanceNotLocked{
    "无法创建'%s'（%s），因此Zevra无法确保只运行一个。\n%s",
    "'%s' cannot be made (%s), so Zevra cannot make sure that it runs only once.\n%s"};
// Advice gives this one for ENOSPC and EDQUOT.
constexpr CLangText kFreeRoom{"请在其所在的驱动器上腾出空间，然后再试一次。",
                              "Free some room on its drive, then try again."};
constexpr CLangText kGiveRight{"请给予本账户在其中写入的权限，然后再试一次。",
                               "Give this account the right to write in it, then try again."};
// Advice gives this one only for EOPNOTSUPP.
constexpr CLangText kNoWay{
    "其所在的驱动器不支持Zevra锁定文件夹的任何方式（链接、不替换的重命名、文件锁）：请将数据放在另一个驱动器"
    "上。",
    "Its drive offers none of the ways Zevra locks a folder (links, renames that never replace, file "
    "locks): keep the data on another drive."};
// Advice falls back to this one for any other error number, including 0.
constexpr CLangText kTryAgain{"请再试一次；如果问题依旧，请将数据放在另一个驱动器上。",
                              "Try again; if this goes on, keep the data on another drive."};

// Maps an errno value to the advice sentence that ends the Failed messages. For example EROFS
// gives kGiveRight, and EIO gives kTryAgain.
QString Advice(int error) {
    switch (error) {
    case ENOSPC:
    case EDQUOT:
        return LangStr(kFreeRoom);
    case EACCES:
    case EPERM:
    case EROFS:
        return LangStr(kGiveRight);
    case EOPNOTSUPP:
        return LangStr(kNoWay);
    default:
        return LangStr(kTryAgain);
    }
}

// The system's own description of the error number, decoded from the local 8-bit encoding.
QString Reason(int error) {
    return QString::fromLocal8Bit(std::strerror(error));
}

} // namespace

// Picks the message from the outcome of the take. Held is split further by whether the found entry
// is the lock file itself and by how much of the holder is known. Taken gives an empty text.
QString LockRefusalText(const CLockFile& lock, CLockTake taken, const QString& folder) {
    const QString& entry = lock.Entry();
    const lock_holder& holder = lock.Holder();
    // A holder that has not written its user name yet shows as "?" in every message.
    const QString user = holder.user.isEmpty() ? QStringLiteral("?") : holder.user;
    switch (taken) {
    case CLockTake::Taken:
        return QString();
    case CLockTake::Held:
        // The entry found is not the lock file name itself, so the message reports the lock as
        // being freed and names both files.
        if (entry != lock.FileName()) {
            // Both a process id above 0 and a host are needed for the detailed form. For example,
            // pid 0 or an empty host falls back to the by-user form.
            if (holder.pid > 0 && !holder.host.isEmpty())
                return FormatText(LangStr(kBeingFreed),
                                  {Arg(entry), Arg(user), Arg(static_cast<int>(holder.pid)), Arg(holder.host),
                                   Arg(lock.FileName()), Arg(entry)});
            return FormatText(LangStr(kBeingFreedByUser),
                              {Arg(entry), Arg(user), Arg(lock.FileName()), Arg(entry)});
        }
        // An empty folder means this is the instance lock, whose message names no holder at all.
        if (folder.isEmpty())
            return LangStr(kInstanceRunning);
        if (holder.pid > 0 && !holder.host.isEmpty())
            return FormatText(LangStr(kDataFolderInUse),
                              {Arg(folder), Arg(user), Arg(static_cast<int>(holder.pid)), Arg(holder.host)});
        return FormatText(LangStr(kDataFolderInUseByUser), {Arg(folder), Arg(user)});
    case CLockTake::NotALock:
        return FormatText(LangStr(kNotALockFile), {Arg(entry)});
    case CLockTake::Unreadable:
        return FormatText(LangStr(kUnreadable), {Arg(entry), Arg(user), Arg(user), Arg(entry)});
    case CLockTake::Unremovable:
        return FormatText(LangStr(kUnremovable), {Arg(entry), Arg(user), Arg(user)});
    case CLockTake::Failed:
        // The same error number feeds both the reason and the advice.
        if (folder.isEmpty())
            return FormatText(LangStr(kInstanceNotLocked),
                              {Arg(lock.FileName()), Arg(Reason(lock.Error())), Arg(Advice(lock.Error()))});
        return FormatText(LangStr(kFolderNotLocked),
                          {Arg(folder), Arg(Reason(lock.Error())), Arg(Advice(lock.Error()))});
    }
    // Reached only for a value of `taken` outside the listed cases.
    return QString();
}

// Returns true when statvfs reports a read-only mount. It also returns true when the effective-id
// write check fails with EACCES or EROFS. Any other failure, such as ENOENT, gives false.
bool NothingCanBeWrittenIn(const QString& folder) {
    // Converted to the file-name encoding the system calls expect.
    const QByteArray path = QFile::encodeName(folder);
    struct statvfs fs {};
    // A failing statvfs does not decide anything; the access check below still runs.
    if (::statvfs(path.constData(), &fs) == 0 && (fs.f_flag & ST_RDONLY))
        return true;
    // AT_EACCESS checks with the effective user and group ids rather than the real ones. errno is
    // read only when faccessat has failed, because the && stops the evaluation otherwise.
    return ::faccessat(AT_FDCWD, path.constData(), W_OK, AT_EACCESS) != 0 &&
           (errno == EACCES || errno == EROFS);
}
