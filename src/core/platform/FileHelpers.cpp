// File and folder helpers: one implementation for the whole program.
#include "core/platform/FileHelpers.h"

#include "core/platform/Format.h"
#include "core/platform/Messages.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <fcntl.h>
#include <ftw.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

namespace {

QString CleanAbsolute(const QString& path) {
    // absoluteFilePath resolves against the working folder. cleanPath removes "." and ".." by text
    // alone, so links are not resolved.
    return QDir::cleanPath(QFileInfo(path).absoluteFilePath());
}

// The number of hard links of a file, 0 when it cannot be told.
nlink_t LinkCount(const QString& path) {
    struct stat st {};
    // lstat is used, so a link reports its own count, not its target's.
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_nlink : 0;
}

// What a copy into the data folder gets: the user's alone, whatever the source allowed.
constexpr QFileDevice::Permissions kOwnFile =
    QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadUser | QFileDevice::WriteUser;
// Folders also get owner execute, without which they could not be entered.
constexpr QFileDevice::Permissions kOwnFolder = kOwnFile | QFileDevice::ExeOwner | QFileDevice::ExeUser;

// Links are left as they are, and so is a file with other hard links: it lives elsewhere too.
int MakeEntryPrivate(const char* path, const struct stat* st, int type, struct FTW*) {
    // Folders, even unreadable ones (FTW_DNR), are changed. Files are changed only with a single
    // link. With FTW_PHYS, links arrive as FTW_SL and are left alone.
    const bool own = type == FTW_D || type == FTW_DNR || (type == FTW_F && st->st_nlink == 1);
    if (own && (st->st_mode & (S_IRWXG | S_IRWXO)))
        ::chmod(path, st->st_mode & 07700);
    return 0; // an entry that cannot be changed leaves the others to be
}

// Removes the contents of `folder` and the folder itself; false when something stayed.
bool RemoveTree(const QString& folder) {
    bool ok = true;
    QDir dir(folder);
    const QFileInfoList entries =
        dir.entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const QFileInfo& entry : entries) {
        const QString path = entry.absoluteFilePath();
        // A link is removed as an entry and never entered.
        if (entry.isSymLink() || !entry.isDir()) {
            if (entry.isSymLink()) {
                ok = QFile::remove(path) && ok;
                continue;
            }
            // A file with other links lives on elsewhere: its mode is not ours to change.
            if (LinkCount(path) == 1)
                QFile::setPermissions(path, QFile::permissions(path) | QFile::WriteOwner | QFile::ReadOwner);
            DeleteFileChecked(path);
            ok = !QFileInfo::exists(path) && ok;
        } else {
            // The subfolder gets owner read, write and execute before the recursion, so its
            // entries can be listed and removed.
            QFile::setPermissions(path, QFile::permissions(path) | QFile::WriteOwner | QFile::ReadOwner |
                                            QFile::ExeOwner);
            ok = RemoveTree(path) && ok;
        }
    }
    // rmdir is tried even after a failure and fails while anything is left inside.
    return QDir().rmdir(folder) && ok;
}

// Opens `path` for reading when it is a regular file, and only then: a pipe without a writer would
// block the open for ever, and a device or a socket holds nothing to copy. The open itself does not
// block, and what was opened is judged again, in case the entry was swapped meanwhile.
bool OpenRegularFile(const QString& path, bool followLinks, QFile& file) {
    const QByteArray native = QFile::encodeName(path);
    struct stat st {};
    // The stat check refuses a pipe or device before any open. followLinks chooses stat or lstat.
    if ((followLinks ? ::stat(native.constData(), &st) : ::lstat(native.constData(), &st)) != 0 ||
        !S_ISREG(st.st_mode))
        return false;
    const int fd =
        ::open(native.constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | (followLinks ? 0 : O_NOFOLLOW));
    if (fd < 0)
        return false;
    struct stat opened {};
    const int flags = ::fcntl(fd, F_GETFL);
    // fstat judges what was actually opened. O_NONBLOCK is then cleared, so reads wait for data as
    // usual.
    if (::fstat(fd, &opened) != 0 || !S_ISREG(opened.st_mode) || flags < 0 ||
        ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0 ||
        !file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return false;
    }
    // On success the QFile owns the descriptor and closes it (AutoCloseHandle).
    return true;
}

// Copies the opened file to `target` through a temporary file beside it: a failure (a full disk)
// keeps the old target.
bool CopyOpenFile(QFile& in, const QString& target) {
    if (QFileInfo(target).isSymLink())
        DeleteFileChecked(target); // replace the link itself, never what it points at
    QSaveFile out(target);
    if (!out.open(QIODevice::WriteOnly))
        return false;
    QByteArray block;
    for (;;) {
        // Reads in 1 MiB blocks. An empty block ends the loop both at end of file and on a read
        // error.
        block = in.read(1 << 20);
        if (block.isEmpty())
            break;
        if (out.write(block) != block.size()) {
            out.cancelWriting();
            break;
        }
    }
    // The read error is checked after the loop, since an empty block does not tell end of file
    // from failure.
    if (in.error() != QFileDevice::NoError)
        out.cancelWriting();
    if (!CommitSaveFile(out))
        return false;
    // Permissions are set once the temporary file has been committed in place of the target.
    QFile::setPermissions(target, kOwnFile);
    return true;
}

} // namespace

bool CreateFolderIfMissing(const QString& folder) {
    if (QFileInfo(folder).isDir())
        return true;
    // An empty name is refused before mkdir, and only the last level is made, with mode
    // kOwnFolder.
    if (!folder.isEmpty() && QDir().mkdir(folder, kOwnFolder))
        return true;
    ShowMessage(FormatText(QStringLiteral("Folder '%s' was created failed！"), {Arg(folder)}));
    return false;
}

bool CreateFolder(const QString& folder) {
    return CreateFolderIfMissing(folder);
}

void DeleteFileChecked(const QString& path) {
    if (path.isEmpty())
        return;
    const QFileInfo info(path);
    if (!info.exists() && !info.isSymLink())
        return;
    // std::remove deletes a file, a link or an empty folder, and sets errno on failure.
    if (std::remove(QFile::encodeName(path).constData()) == 0)
        return;
    // Only rights and busy errors are reported; others, such as ENOENT, pass silently.
    if (errno == EACCES || errno == EPERM || errno == EBUSY || errno == ETXTBSY)
        ShowMessage(FormatText(QStringLiteral("'%s' was opened，delete failed! \nPlease close the file!"),
                               {Arg(path)}));
}

bool DeleteFolder(const QString& folder, const QString& allowedRoot) {
    // allowedRoot itself is refused, as it is not strictly inside itself.
    if (folder.isEmpty() || allowedRoot.isEmpty() || !IsStrictlyInside(folder, allowedRoot))
        return false;
    const QFileInfo info(folder);
    if (info.isSymLink())
        return QFile::remove(folder);
    // Anything else at the path, a missing entry or a regular file, returns true with nothing
    // removed.
    if (!info.isDir())
        return true;
    // The cleaned absolute path keeps every recursive path absolute.
    return RemoveTree(CleanAbsolute(folder));
}

bool CopyFileChecked(const QString& source, const QString& target) {
    if (source.isEmpty() || target.isEmpty())
        return false;
    // Only identical text counts as the same file; differently written paths to one file go on to
    // the copy.
    if (source == target)
        return true;
    QFile in;
    // A link at the source is followed here, unlike in CopyFolder.
    return OpenRegularFile(source, true, in) && CopyOpenFile(in, target);
}

bool OpenRegularFileToRead(const QString& path, QFile& file) {
    // errno is cleared so that a zero afterwards shows the entry existed but was refused by the
    // regular-file check.
    errno = 0;
    if (OpenRegularFile(path, true, file))
        return true;
    if (errno == 0)
        errno = EINVAL; // there, but no regular file
    return false;
}

bool CopyIntoFolder(const QString& source, const QString& folder, QString& target, bool& copied) {
    copied = false;
    const QFileInfo from(source);
    if (source.isEmpty() || !from.isFile() || folder.isEmpty() || !CreateFolderIfMissing(folder))
        return false;
    const QDir dir(folder);
    // Folders are compared by canonical path, with links resolved. A file already in the folder is
    // used in place, and copied stays false.
    if (QFileInfo(from.absolutePath()).canonicalFilePath() ==
        QFileInfo(dir.absolutePath()).canonicalFilePath()) {
        target = dir.absoluteFilePath(from.fileName());
        return true;
    }
    QString name = from.fileName();
    // Picks the first free name. For example, when scan.png is taken, the copy becomes scan_1.png,
    // then scan_2.png. completeBaseName keeps all but the last suffix, so a.tar.gz becomes
    // a.tar_1.gz.
    for (int n = 1; QFileInfo::exists(dir.absoluteFilePath(name)); ++n)
        name = from.completeBaseName() + QStringLiteral("_%1").arg(n) +
               (from.suffix().isEmpty() ? QString() : QLatin1Char('.') + from.suffix());
    QFile in(source);
    if (!in.open(QIODevice::ReadOnly))
        return false;
    QSaveFile out(dir.absoluteFilePath(name));
    if (!out.open(QIODevice::WriteOnly))
        return false;
    while (!in.atEnd()) {
        const QByteArray chunk = in.read(1 << 16);
        // An empty chunk without an error writes nothing and the loop goes on.
        if (chunk.isEmpty() && in.error() != QFileDevice::NoError) {
            out.cancelWriting();
            return false;
        }
        if (out.write(chunk) != chunk.size()) {
            out.cancelWriting();
            return false;
        }
    }
    if (!out.commit())
        return false;
    target = dir.absoluteFilePath(name);
    QFile::setPermissions(target, kOwnFile);
    copied = true;
    return true;
}

void MakePathPrivate(const QString& path) {
    if (!path.isEmpty())
        ::nftw(QFile::encodeName(path).constData(), MakeEntryPrivate, 16, FTW_PHYS);
}

bool CreatePrivateFolderTree(const QString& folder) {
    if (folder.isEmpty())
        return false;
    const QString clean = CleanAbsolute(folder);
    if (QFileInfo(clean).isDir())
        return true;
    // The parent of "/" is "/", which ends the recursion.
    const QString parent = QFileInfo(clean).path();
    if (parent != clean && !CreatePrivateFolderTree(parent))
        return false;
    // Made meanwhile by someone else: there all the same.
    return QDir().mkdir(clean, kOwnFolder) || QFileInfo(clean).isDir();
}

bool CopyFolder(const QString& source, const QString& target) {
    // CreateFolder makes only the last level, so the target's parent must exist. Inside the
    // recursion, that parent was just made.
    if (!CreateFolder(target))
        return false;
    bool ok = true;
    const QFileInfoList entries =
        QDir(source).entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const QFileInfo& entry : entries) {
        const QString from = entry.absoluteFilePath();
        const QString to = target + QLatin1Char('/') + entry.fileName();
        switch (EntryKindOf(from)) {
        case FileEntryKind::Folder:
            // ok gathers every failure, and later entries are still copied after one fails.
            ok = CopyFolder(from, to) && ok;
            break;
        case FileEntryKind::File: {
            QFile in;
            // Links are not followed, so a link swapped in after EntryKindOf is refused by
            // O_NOFOLLOW.
            ok = OpenRegularFile(from, false, in) && CopyOpenFile(in, to) && ok;
            break;
        }
        case FileEntryKind::Missing:
            ok = false; // gone meanwhile
            break;
        case FileEntryKind::Other:
            break; // links are never followed; pipes, sockets and devices hold nothing to copy
        }
    }
    return ok;
}

FileEntryKind EntryKindOf(const QString& path) {
    struct stat st {};
    // lstat reports a link as itself, which then falls to Other.
    if (path.isEmpty() || ::lstat(QFile::encodeName(path).constData(), &st) != 0)
        return FileEntryKind::Missing;
    if (S_ISDIR(st.st_mode))
        return FileEntryKind::Folder;
    return S_ISREG(st.st_mode) ? FileEntryKind::File : FileEntryKind::Other;
}

bool FindFileInFolder(const QString& folder, const QString& name, QString& result) {
    const QFileInfoList entries =
        QDir(folder).entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const QFileInfo& entry : entries) {
        const QString path = folder + QLatin1Char('/') + entry.fileName();
        // A link to a folder is not entered; it is tested by its path like a file.
        if (entry.isDir() && !entry.isSymLink()) {
            if (FindFileInFolder(path, name, result))
                return true;
        } else if (path.contains(name)) {
            result = path;
            return true;
        }
    }
    return false;
}

QString SplitFileTitle(const QString& path, QString& extension) {
    // Backslash wins even when a "/" comes later. For example, "a\b/c.txt" gives the title "b/c"
    // and the extension "txt".
    int slash = path.lastIndexOf(QLatin1Char('\\'));
    if (slash < 0)
        slash = path.lastIndexOf(QLatin1Char('/'));
    const QString fileName = path.mid(slash + 1);
    // The last dot splits: "a.tar.gz" gives "a.tar" and "gz", and ".bashrc" gives an empty title
    // and "bashrc".
    const int dot = fileName.lastIndexOf(QLatin1Char('.'));
    if (dot < 0) {
        extension.clear();
        return fileName;
    }
    extension = fileName.mid(dot + 1);
    return fileName.left(dot);
}

bool IsStrictlyInside(const QString& path, const QString& root) {
    if (path.isEmpty() || root.isEmpty())
        return false;
    const QString p = CleanAbsolute(path);
    QString r = CleanAbsolute(root);
    // The slash keeps "/data/pat" from matching "/data/patient2". The size test refuses the root
    // itself.
    if (!r.endsWith(QLatin1Char('/')))
        r += QLatin1Char('/');
    return p.startsWith(r) && p.size() > r.size();
}

QString WithTrailingSlash(const QString& folder) {
    if (folder.isEmpty() || folder.endsWith(QLatin1Char('/')))
        return folder;
    return folder + QLatin1Char('/');
}

QString NearestExistingFolder(const QString& folder) {
    QString path = QDir::cleanPath(folder);
    // Climbs by parents: for "/a/b/c", where only "/a" exists, the result is "/a".
    while (!path.isEmpty() && !QFileInfo(path).isDir()) {
        const QString parent = QFileInfo(path).path();
        // A path that is its own parent (the top) ends the climb with an empty result.
        if (parent == path)
            return QString();
        path = parent;
    }
    return path;
}

bool PathExists(const QString& path) {
    const QFileInfo info(path);
    // exists() follows links, so a link whose target is gone counts only through isSymLink.
    return info.exists() || info.isSymLink();
}

bool RenamePath(const QString& from, const QString& to) {
    return std::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0;
}

bool ReadFileAt(QFile& file, uint64_t offset, qint64 size, QByteArray& bytes) {
    // An offset past the end is refused. An offset equal to the size reads nothing, so it fails
    // unless size is 0.
    if (offset > static_cast<uint64_t>(file.size()) || !file.seek(static_cast<qint64>(offset)))
        return false;
    bytes = file.read(size);
    return bytes.size() == size;
}

bool CommitSaveFile(QSaveFile& file) {
    if (!file.isOpen())
        return false;
    // flush pushes buffered bytes now, and error() also catches any earlier failed write.
    if (!file.flush() || file.error() != QFileDevice::NoError) {
        file.cancelWriting();
        file.commit(); // removes the temporary file
        return false;
    }
    // commit() puts the temporary file in place of the target.
    return file.commit();
}
