// The names that patients and progresses may take in the data folder, where each becomes a folder,
// and the names the program and SQLite keep there for themselves.
#pragma once

#include <QString>

// The longest patient or progress name, in characters. A longer one is refused, never cut.
inline constexpr int kMaxDataNameChars = 128;

// The patient database of a data folder, at its top.
inline constexpr char kPatientDbFileName[] = "patients.db";
// The files SQLite keeps beside a database, named after it: its rollback journal and its
// write-ahead log with the log's index.
inline constexpr const char* kDatabaseSideSuffixes[] = {"-journal", "-wal", "-shm"};
// The lock a running program holds on its data folder, inside it.
inline constexpr char kDataFolderLockName[] = ".zevra-data.lock";
// Left in a data folder once what the program keeps there has been closed to other accounts, so
// that later starts need not look again.
inline constexpr char kDataFolderPrivateMarkName[] = ".zevra-data.private";
// How the staging folders (and their journals) of restores, package imports and cloud downloads
// begin; they lie inside the data folder, and every start clears or settles what it finds of them.
inline constexpr char kRestoreStagingPrefix[] = ".data-restore-";
inline constexpr char kImportStagingPrefix[] = ".package-import-";
inline constexpr char kDownloadStagingPrefix[] = ".cloud-download-";

// True for a name that begins like a staging folder, in any case.
bool IsStagingName(const QString& name);

// True for a name the program or SQLite gives its own entries beside patients and progresses (the
// work folder, the measurement folder, the database file and every file SQLite keeps beside it,
// the folder's lock and every file named after it, its private mark, the staging folders and their
// journals, a patient's superimposition and result comparison folders in both languages), in any
// case: no patient or progress may take one.
bool IsReservedDataName(const QString& name);

// A name that can be one level of a path of its own: not empty, not "." or "..", without "/",
// "\" or control characters.
bool IsOneFolderLevel(const QString& name);

// One folder level that is none of the program's own names and at most kMaxDataNameChars long:
// what the patient form takes, and all that a name from the service must be.
bool IsAcceptedDataName(const QString& name);
