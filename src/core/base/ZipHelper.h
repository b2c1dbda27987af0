// Zips a folder tree into one archive and extracts an archive into a folder. Backups, patient and
// progress packages and the restore of a backup all go through it.
#pragma once

#include <QSet>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <vector>

// Why the last operation of a CZipHelper failed.
enum class CZipError {
    None,
    BadArgument,      // empty path, missing folder or archive, a folder without a name of its own
    SourceUnreadable, // a file or folder of the tree could not be read
    ArchiveWrite,     // the archive could not be created, written or moved into place
    ArchiveRead,      // the archive is damaged, encrypted or uses an unknown compression method, or
                      // holds a name too long for a file or a name that is both a file and a folder
    UnsafeEntry,      // an entry would land outside the target folder, or is a link
    TooLarge,         // entry count, total size or compression ratio beyond reason
    TargetWrite,      // a folder or file of the target could not be written
    Cancelled,        // the progress handler asked to stop
};

// The default largest entry count of an archive to extract.
inline constexpr uint64_t kZipMaxEntries = 1'000'000;

class CZipHelper {
public:
    CZipHelper();
    ~CZipHelper();

    // Writes every file and sub-folder below `folder` into a new `archive`. Entry names are the
    // folder's own last component, "/" and the path below it (UTF-8, flagged as such); folders end
    // in "/". JPEG, PNG and zip files are stored, the rest deflated. Links and special files are
    // left out. The archive is written under a temporary name and renamed into place only when
    // complete, so a failure keeps an earlier archive of that name. FALSE on any failure,
    // including a file that cannot be read.
    bool ZipFolder(const QString& folder, const QString& archive);

    // Extracts every entry of `archive` below `folder` (created when missing), creating
    // sub-folders and replacing existing files; what it creates is the user's alone (files 0600,
    // folders 0700), whatever the archive or the umask says. Entry names may use "/" or "\" as separator,
    // except in archives written by ZipFolder, where "\" belongs to the name. The whole archive is checked
    // before anything is written: an entry with an absolute name, a drive letter, "..",
    // a control character or the path of an earlier entry, a link, an encrypted entry, a name longer
    // than a file name may be or both a file and a folder, an absurd entry count, total size or
    // compression ratio refuses it, and so does a layout that does not hold together (a truncated
    // archive, local headers that disagree with the directory). A file being extracted replaces the
    // old one only when complete and intact; a symbolic link already in the target's path is never
    // followed (UnsafeEntry). The file system is synced once, after the last entry. FALSE at the
    // first error; entries extracted before it stay.
    bool UnzipToFolder(const QString& archive, const QString& folder);

    // Called after each entry written or extracted with the count done and the total (0 while
    // unknown); false cancels the operation (CZipError::Cancelled), as any other failure would.
    using Progress = std::function<bool(uint64_t done, uint64_t total)>;
    void SetProgress(Progress progress) { m_progress = std::move(progress); }
    // Leaves this file or folder out of the archives ZipFolder writes.
    void SkipPath(const QString& path);
    // Archives with more entries than this are refused as too large.
    void SetEntryLimit(uint64_t entries) { m_maxEntries = entries; }

    // The entry name of a path below the folder being zipped.
    QString ToEntryName(const QString& path) const;

    static bool FolderExists(const QString& folder);
    // Creates every missing level of the path; TRUE when the folder exists afterwards.
    static bool CreateFolderTree(const QString& folder);

    CZipError LastError() const { return m_error; }
    // The file, folder or entry name that the last failure concerns (may be empty).
    QString FailedName() const { return m_failedName; }
    // The zip library's code of its last call.
    int LastResult() const { return m_lastResult; }

private:
    bool Fail(CZipError error, const QString& name);
    bool AddFolder(void* zip, const QString& folder);
    bool AddFile(void* zip, const QString& path);
    bool AddFolderEntry(void* zip, const QString& path);
    bool CheckArchive(void* unz, const QString& archive);
    bool ExtractEntries(void* unz, const QString& folder);
    bool ExtractFile(void* unz, uint64_t declaredSize, const QString& name, const QString& target,
                     std::vector<char>& buffer);
    bool ReportProgress(uint64_t done, uint64_t total);
    // mkpath once per folder of the extraction.
    bool MakeFolder(const QString& path);

    int m_lastResult = 0;
    QString m_baseFolder;        // folder being zipped, absolute, without a trailing "/"
    QString m_topName;           // last component of m_baseFolder: first component of every entry name
    QStringList m_excludedPaths; // left out at the caller's wish
    QStringList m_skipPaths;     // those, the archive and its temporary file, never added to themselves
    CZipError m_error = CZipError::None;
    QString m_failedName;
    Progress m_progress;
    uint64_t m_maxEntries = kZipMaxEntries;
    uint64_t m_entryCount = 0;   // of the archive being extracted
    uint64_t m_entriesDone = 0;  // of the archive being written
    QSet<QString> m_madeFolders; // of the extraction: made by it or checked to be real folders
};
