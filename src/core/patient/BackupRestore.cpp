// Backup restore: unpack into a staging folder inside the data folder, check the result whole, then
// move it in with an undo journal, so a restore lands completely or not at all.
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
// What the data folder held beyond the backup, on its way to a folder of its own, named with
// this prefix in the data folder.
constexpr char kKeptFolder[] = "kept";
constexpr char kKeptFolderPrefix[] = "Not in backup ";

// A journal left beside a database would be played back into the restored file on its next
// open and corrupt it, so it leaves together with the database it belongs to.
constexpr const char* kDatabases[] = {"patients.db", "measurement/measurements.db"};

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
        for (const char* suffix : kDatabaseSideSuffixes) {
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

// Entries of the data folder that belong to the running program, never to a backup: its lock and
// the files of starts named after it (a folder named so is a patient's of old), its private mark and
// the staging folders and journals of changes (this restore's own among them).
bool BelongsToTheProgram(const QFileInfo& entry) {
    const QString name = entry.fileName();
    if (name.startsWith(QLatin1String(kDataFolderLockName)))
        return name == QLatin1String(kDataFolderLockName) || !entry.isDir() || entry.isSymLink();
    return name == QLatin1String(kDataFolderPrivateMarkName) || IsStagingName(name);
}

// These are never taken from an archive either: a journal placed so would be played back by the
// next start, with whatever paths it names, and a lock would stand for a program that is not
// running. False when one could not be left out.
bool LeaveOutOwnEntries(const QString& unpacked) {
    for (const QFileInfo& entry : Entries(unpacked)) {
        if (!BelongsToTheProgram(entry))
            continue;
        if (entry.isDir() && !entry.isSymLink() ? !DeleteFolder(entry.filePath(), unpacked)
                                                : !QFile::remove(entry.filePath()))
            return false;
    }
    return true;
}

// Moves what the data folder holds and the backup does not (or holds as a file where the backup
// has a folder, or the reverse) below `kept`, under the same path, so that the restored folder
// holds what the backup holds and nothing else is lost. `relative`: the folder being compared,
// empty for the data folder itself.
bool KeepAsideWhatTheBackupLacks(CJournaledChange& change, const QString& source, const QString& target,
                                 const QString& kept, const QString& relative, bool& keptAny) {
    const QString sub = relative.isEmpty() ? QString() : QLatin1Char('/') + relative;
    for (const QFileInfo& entry : Entries(target + sub)) {
        const QString name = entry.fileName();
        if (relative.isEmpty() && BelongsToTheProgram(entry))
            continue;
        const QString path = relative.isEmpty() ? name : relative + QLatin1Char('/') + name;
        const QFileInfo backedUp(source + QLatin1Char('/') + path);
        const bool folder = entry.isDir() && !entry.isSymLink();
        // What an earlier restore kept aside stays beside the new one, not inside it.
        if (relative.isEmpty() && folder && name.startsWith(QLatin1String(kKeptFolderPrefix)) &&
            !PathExists(backedUp.filePath()))
            continue;
        if (PathExists(backedUp.filePath()) && folder == (backedUp.isDir() && !backedUp.isSymLink())) {
            if (folder && !KeepAsideWhatTheBackupLacks(change, source, target, kept, path, keptAny))
                return false;
            continue;
        }
        const QString aside = kept + QLatin1Char('/') + path;
        if (!QDir().mkpath(QFileInfo(aside).path()) || !change.Move(entry.filePath(), aside))
            return false;
        keptAny = true;
    }
    return true;
}

// A name in the data folder, not taken, for what a restore of the backup `backupName` kept aside.
QString FreeKeptName(const QString& target, const QString& backupName) {
    const QString base = target + QLatin1Char('/') + QLatin1String(kKeptFolderPrefix) + backupName;
    QString name = base;
    for (int n = 2; PathExists(name); ++n)
        name = base + QStringLiteral(" (%1)").arg(n);
    return name;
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
        {CRestoreError::NoDatabase,
         {"备份文件中没有患者数据库（patients.db），数据保持原样。",
          "The backup file holds no patient database (patients.db); the data were left as they were."}},
        {CRestoreError::StagingWrite,
         {"无法在数据文件夹中解压备份（磁盘已满或没有写权限）。",
          "The backup could not be unpacked in the data folder (disk full or no write permission)."}},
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

bool RestoreBackup(const QString& archivePath, const QString& dataFolder, CRestoreError* error,
                   QString* setAside) {
    if (error)
        *error = CRestoreError::None;
    if (setAside)
        setAside->clear();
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

    // Inside the data folder, so every move below is a rename on one file system, even when the
    // data folder is a mount point of its own.
    if (!QDir().mkpath(target))
        return Fail(error, CRestoreError::StagingWrite);
    CJournaledChange change(target + QLatin1Char('/') + QLatin1String(kRestoreStagingPrefix));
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
    // What makes an archive a backup: without it, the restored folder would show no patients.
    const QFileInfo database(source + QLatin1Char('/') + QLatin1String(kPatientDbFileName));
    if (!database.isFile() || database.isSymLink())
        return Fail(error, CRestoreError::NoDatabase);
    if (!LeaveOutOwnEntries(source))
        return Fail(error, CRestoreError::StagingWrite);

    // From the first move on, a crash is finished or undone by the next start
    // (RecoverInterruptedChanges); in process, the change undoes every move when it ends
    // uncommitted.
    if (!change.Begin(QStringLiteral("restore"), target))
        return Fail(error, CRestoreError::StagingWrite);
    const QString kept = change.StagingPath(QLatin1String(kKeptFolder));
    bool keptAny = false;
    if (!SetAsideJournals(change, source, target, change.StagingPath(QLatin1String(kSetAsideFolder))) ||
        !KeepAsideWhatTheBackupLacks(change, source, target, kept, QString(), keptAny) ||
        !change.Move(source, target))
        return Fail(error, CRestoreError::DataWrite);
    QString keptFolder;
    if (keptAny) {
        keptFolder = FreeKeptName(target, QFileInfo(archivePath).completeBaseName());
        if (!change.Move(kept, keptFolder))
            return Fail(error, CRestoreError::DataWrite);
    }
    if (!change.Commit())
        return Fail(error, CRestoreError::DataWrite);
    if (setAside)
        *setAside = keptFolder;
    return true;
}
