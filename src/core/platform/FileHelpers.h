// File and folder helpers shared by every subsystem. Paths are QStrings with "/" separators.
#pragma once

#include <QString>

#include <cstdint>

class QFile;

class QSaveFile;

// TRUE when the folder exists afterwards; only the last level is created, the user's alone (0700).
// On failure shows "Folder '%s' was created failed！" and returns false.
bool CreateFolderIfMissing(const QString& folder);
bool CreateFolder(const QString& folder);

// Deletes a file; nothing for an empty path or a missing file. A file that cannot be deleted for
// lack of rights is reported ("'%s' was opened，delete failed! ..."); other failures are silent.
void DeleteFileChecked(const QString& path);

// Deletes a folder with everything in it, but only when it lies strictly inside `allowedRoot`
// (an empty or hostile path can never remove a parent). Links are removed, never followed.
// Returns false when the folder was refused or something stayed.
bool DeleteFolder(const QString& folder, const QString& allowedRoot);

// Copies a file, replacing the target only once the whole copy is written (a failure keeps the
// old target); the copy is the user's alone (0600), whatever the source allowed others. FALSE for
// an empty path and for a source that is not a regular file (a link is followed), which is never
// opened; TRUE without copying when both paths are the same text.
bool CopyFileChecked(const QString& source, const QString& target);

// Opens a regular file for reading (a link is followed), and nothing else: the open never waits,
// as that of a pipe without a writer would for ever, and what was opened is judged again. False
// otherwise, with errno telling why (EINVAL for an entry that is not a regular file).
bool OpenRegularFileToRead(const QString& path, QFile& file);

// Brings a file into the folder: `target` becomes the path inside the folder. A file already there
// is used as it is; otherwise it is copied through a temporary file under its own name, or under
// "name_N.ext" when a different file of that name is there (that one is never replaced), and
// `copied` is set; a copy is the user's alone (0600). False when the folder or the copy failed.
bool CopyIntoFolder(const QString& source, const QString& folder, QString& target, bool& copied);

// Takes every right of the group and of other accounts from the entry at `path` and, for a folder,
// from everything below it. Links are neither followed nor changed (a link at `path` included),
// and a file with other hard links keeps its mode (it lives elsewhere too).
void MakePathPrivate(const QString& path);

// Creates every missing level of `folder`, each the user's alone (0700); levels already there keep
// their modes. TRUE when the folder exists afterwards.
bool CreatePrivateFolderTree(const QString& folder);

// Copies the folders and regular files of a folder tree into `target` (created when missing),
// replacing existing files. Links, pipes, sockets and devices are passed by without being opened,
// as the backup passes them by. FALSE when the target folder cannot be made or an entry fails.
bool CopyFolder(const QString& source, const QString& target);

// What stands at a path, a link not followed (a link is Other): only folders and regular files are
// ever copied.
enum class FileEntryKind { Missing, Folder, File, Other };
FileEntryKind EntryKindOf(const QString& path);

// Depth-first search for a file whose full path contains `name` (case-sensitive); the path found
// goes to `result`.
bool FindFileInFolder(const QString& folder, const QString& name, QString& result);

// Splits a path into its file title and extension (without the dot). The file name follows the
// last "\" or, when there is none, the last "/"; a name without a dot has an empty extension.
QString SplitFileTitle(const QString& path, QString& extension);

// True when `path` lies strictly inside `root` (after making both absolute and clean).
bool IsStrictlyInside(const QString& path, const QString& root);

// Appends "/" unless the text is empty or already ends in one.
QString WithTrailingSlash(const QString& folder);

// The folder itself when it exists, else its nearest ancestor that does (empty when none does): a
// file dialog opened on a missing folder would take its last name for the file name.
QString NearestExistingFolder(const QString& folder);

// Whether anything stands at the path, a link whose target is gone included.
bool PathExists(const QString& path);
// rename(2): atomic on one file system, replacing a file at the target; false when it failed.
bool RenamePath(const QString& from, const QString& to);

// Exactly `size` bytes of `file` from `offset` into `bytes`; false when the file holds fewer.
bool ReadFileAt(QFile& file, uint64_t offset, qint64 size, QByteArray& bytes);

// Commits a QSaveFile after flushing its buffer and checking every write: commit() alone takes a
// failed last flush (a full disk) for success and puts a cut file in place of the old one. On
// failure the temporary file is dropped and the old file stays.
bool CommitSaveFile(QSaveFile& file);
