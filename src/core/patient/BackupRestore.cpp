// Backup restore: unpack into a staging folder on the data folder's file system, check the result
// whole, then move it in with an undo journal, so a restore lands completely or not at all.
#include "core/patient/BackupRestore.h"

#include "core/base/AppPaths.h"
#include "core/base/DataNames.h"
#include "core/base/Lang.h"
#include "core/base/ZipHelper.h"
#include "core/patient/ChangeJournal.h"
#include "core/patient/JournaledChange.h"
#include "core/platform/FileHelpers.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

namespace {

constexpr char kArchiveSuffix[] = ".zip";
// Inside the staging folder: the unpacked archive, the files it replaces, and the database
// journals set aside.
constexpr char kUnpackedFolder[] = "archive";
constexpr char kSetAsideFolder[] = "set-aside";

// A journal left beside a database would be played back into the restored file on its next
// open and corrupt it, so it leaves together with the database it belongs to.
constexpr const char* kDatabases[] = {"patients.db", "measurement/measurements.db"};
constexpr const char* kJournalSuffixes[] = {"-journal", "-wal", "-shm"};

bool Fail(CRestoreError* error, CRestoreError reason) {
    if (error)
        *error = reason;
    return false;
}

CRestoreError FromZipError(CZipError error) {
    switch (error) {
    case CZipError::BadArgument:
        return CRestoreError::ArchiveMissing;
    case CZipError::UnsafeEntry:
        return CRestoreError::UnsafeEntry;
    case CZipError::TooLarge:
        return CRestoreError::TooLarge;
    case CZipError::TargetWrite:
        return CRestoreError::StagingWrite;
    default:
        return CRestoreError::ArchiveDamaged;
    }
}

QFileInfoList Entries(const QString& folder) {
    return QDir(folder).entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                                      QDir::Name);
}

// Moves the journals of each database the archive replaces out of the data folder, unless the
// archive brings its own.
bool SetAsideJournals(CJournaledChange& change, const QString& unpacked, const QString& target,
                      const QString& setAside) {
    int count = 0;
    for (const char* database : kDatabases) {
        const QString name = QString::fromLatin1(database);
        if (!QFileInfo(unpacked + QLatin1Char('/') + name).isFile())
            continue;
        for (const char* suffix : kJournalSuffixes) {
            const QString journal = name + QLatin1String(suffix);
            const QString old = target + QLatin1Char('/') + journal;
            if (!PathExists(old) || PathExists(unpacked + QLatin1Char('/') + journal))
                continue;
            if (!QDir().mkpath(setAside) ||
                !change.Move(old, setAside + QLatin1Char('/') + QString::number(count++)))
                return false;
        }
    }
    return true;
}

// What only the running program keeps in the data folder (its lock, the staging folders of its
// changes and their journals) is never taken from an archive: a journal placed so would be played
// back by the next start, with whatever paths it names. False when it could not be left out.
bool LeaveOutOwnEntries(const QString& unpacked) {
    for (const QFileInfo& entry : Entries(unpacked)) {
        if (!IsStagingName(entry.fileName()) && entry.fileName() != QLatin1String(kDataFolderLockName))
            continue;
        if (entry.isDir() && !entry.isSymLink() ? !DeleteFolder(entry.filePath(), unpacked)
                                                : !QFile::remove(entry.filePath()))
            return false;
    }
    return true;
}

} // namespace

QString RestoreErrorText(CRestoreError error) {
    struct reason_text {
        CRestoreError error;
        CLangText text;
    };
    static constexpr reason_text kReasons[] = {
        {CRestoreError::NoDataFolder,
         {"数据文件夹不存在或不是文件夹。", "The data folder is missing or is not a folder."}},
        {CRestoreError::ArchiveMissing, {"备份文件不存在。", "The backup file does not exist."}},
        {CRestoreError::ArchiveDamaged,
         {"备份文件已损坏或无法读取。", "The backup file is damaged or cannot be read."}},
        {CRestoreError::UnsafeEntry,
         {"备份文件含有指向其文件夹之外的名称或链接。",
          "The backup file holds names that lead outside its folder, or links."}},
        {CRestoreError::TooLarge,
         {"备份文件的内容大得不合理。", "The backup file's content is unreasonably large."}},
        {CRestoreError::NotABackup,
         {"该文件不是此数据文件夹的备份。", "The file is not a backup of this data folder."}},
        {CRestoreError::StagingWrite,
         {"无法在数据文件夹旁解压备份（磁盘已满或没有写权限）。",
          "The backup could not be unpacked beside the data folder (disk full or no write permission)."}},
        {CRestoreError::DataWrite,
         {"数据文件夹中的文件无法替换，数据保持原样。",
          "A file of the data folder could not be replaced; the data were left as they were."}},
    };
    for (const reason_text& reason : kReasons)
        if (reason.error == error)
            return LangStr(reason.text);
    return QString();
}

QString BackupFolder() {
    return GetConfigRoot();
}

QStringList ListBackups(const QString& folder) {
    QStringList names;
    if (folder.isEmpty())
        return names;
    // Case-sensitive, so that every row names an archive that BackupArchivePath finds again.
    QDirIterator it(folder, {QLatin1Char('*') + QLatin1String(kArchiveSuffix)},
                    QDir::Files | QDir::Hidden | QDir::CaseSensitive);
    while (it.hasNext()) {
        const QString name = it.nextFileInfo().fileName();
        names << name.left(name.lastIndexOf(QLatin1Char('.')));
    }
    return names;
}

QString BackupArchivePath(const QString& folder, const QString& name) {
    return folder + QLatin1Char('/') + name + QLatin1String(kArchiveSuffix);
}

bool RestoreBackup(const QString& archivePath, const QString& dataFolder, CRestoreError* error) {
    if (error)
        *error = CRestoreError::None;
    if (dataFolder.isEmpty())
        return Fail(error, CRestoreError::NoDataFolder);
    // Backups name their top folder after the data folder as configured; the content goes into
    // the folder itself, so a data folder reached through a link keeps its link.
    const QFileInfo given(QDir::cleanPath(QFileInfo(dataFolder).absoluteFilePath()));
    const QString topName = given.fileName();
    if (topName.isEmpty() || (PathExists(given.filePath()) && !given.isDir()))
        return Fail(error, CRestoreError::NoDataFolder);
    const QString target = given.exists() ? given.canonicalFilePath() : given.filePath();
    if (!QFileInfo(archivePath).isFile())
        return Fail(error, CRestoreError::ArchiveMissing);

    // Beside the data folder, so every move below is a rename on one file system.
    CJournaledChange change(QFileInfo(target).path() + QLatin1Char('/') + RestoreStagingPrefix(topName));
    if (!change.IsValid())
        return Fail(error, CRestoreError::StagingWrite);
    const QString unpacked = change.StagingPath(QLatin1String(kUnpackedFolder));
    CZipHelper zip;
    if (!zip.UnzipToFolder(archivePath, unpacked))
        return Fail(error, FromZipError(zip.LastError()));
    const QFileInfoList top = Entries(unpacked);
    if (top.size() != 1 || !top.front().isDir() || top.front().isSymLink() ||
        top.front().fileName() != topName)
        return Fail(error, CRestoreError::NotABackup);
    const QString source = top.front().filePath();
    if (!LeaveOutOwnEntries(source))
        return Fail(error, CRestoreError::StagingWrite);

    // From the first move on, a crash is finished or undone by the next start
    // (RecoverInterruptedChanges); in process, the change undoes every move when it ends
    // uncommitted.
    if (!change.Begin(QStringLiteral("restore"), target))
        return Fail(error, CRestoreError::StagingWrite);
    if (!SetAsideJournals(change, source, target, change.StagingPath(QLatin1String(kSetAsideFolder))) ||
        !change.Move(source, target) || !change.Commit())
        return Fail(error, CRestoreError::DataWrite);
    return true;
}
