// The restore of a backup archive over the user data folder: the archives on offer, and a restore
// that either puts the archive's content into the data folder completely or leaves it as it was.
#pragma once

#include <QString>
#include <QStringList>

// Why a restore failed.
enum class CRestoreError {
    None,
    NoDataFolder,   // no data folder path, a path without a name of its own, or a file
    ArchiveMissing, // no archive file at that path
    ArchiveDamaged, // truncated or damaged, encrypted, of an unknown compression method, or with
                    // names no folder can hold (too long, or both a file and a folder)
    UnsafeEntry,    // an entry whose name leaves the folder, or a link
    TooLarge,       // entry count, total size or compression ratio beyond reason
    NotABackup,     // the archive does not hold exactly one top folder named like the data folder
    NoDatabase,     // its top folder holds no patient database
    StagingWrite,   // the staging folder could not be made or filled
    DataWrite,      // a file or folder of the data folder could not be replaced
};

// Why a restore failed, in the user's language, for the message that ends the program.
QString RestoreErrorText(CRestoreError error);

// The folder the backups lie in: the configuration root.
QString BackupFolder();

// The backups in `folder`: every file (not folder) named "*.zip", as its name without the
// extension (everything before the last "."), in the order the directory lists them.
QStringList ListBackups(const QString& folder);

// The archive a listed name stands for.
QString BackupArchivePath(const QString& folder, const QString& name);

// Puts a backup made of `dataFolder` back into it. The archive is unpacked and checked (entry
// names confined, no links, sane sizes, one top folder named like the data folder and holding the
// patient database) in a staging folder inside the data folder; only then does its content move
// in by rename: files of the same name (the databases among them) are replaced whole and folders
// merged. What the data folder holds beyond the backup (patients and progresses made since, other
// files) is moved, under the same paths, into a folder of its own in the data folder, "Not in
// backup " and the archive's name (with " (2)", " (3)"... when taken), whose path `setAside`
// receives (empty when there was nothing); such folders of earlier restores stay where they are.
// What only a running program keeps there (its lock, staging folders, change journals) is never
// taken from the archive, and the folder's own lock stays as it is. The journal files of a
// replaced database go with the old database. On failure the data folder is left as it was. The
// staging folder is removed in every case.
bool RestoreBackup(const QString& archivePath, const QString& dataFolder, CRestoreError* error = nullptr,
                   QString* setAside = nullptr);
