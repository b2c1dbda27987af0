// Folder trees to zip archives and back, over minizip. Writing goes to a temporary archive that is
// renamed into place when complete; reading checks the whole archive before anything is written.
#include "core/base/ZipHelper.h"

#include "core/base/ZipLayout.h"
#include "core/platform/Encoding.h"
#include "core/platform/FileHelpers.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QSet>
#include <QStringDecoder>

#include <minizip/unzip.h>
#include <minizip/zip.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <memory>
#include <utility>
#include <vector>

namespace {

constexpr uLong kUtf8NameFlag = 1u << 11;
constexpr uLong kEncryptedFlag = 1u << 0;
constexpr uLong kMadeByUnix = (3u << 8) | 20u; // host Unix, so the external attributes carry a mode
constexpr uLong kDosDirectory = 0x10;
constexpr uint32_t kUnixTypeMask = 0170000;
constexpr uint32_t kUnixLink = 0120000;
constexpr qint64 kChunk = 1 << 20;

// Limits beyond which an archive is taken for a hostile one. The ratio is the total size of the
// entries over the size of the archive file, so entries sharing compressed data are caught too;
// below the floor a highly compressible archive is harmless and allowed.
constexpr uint64_t kMaxTotalBytes = 1ull << 40;
constexpr uint64_t kRatioFloorBytes = 64ull << 20;
constexpr uint64_t kMaxRatio = 100;
// The longest file or folder name, in bytes, that the file systems here hold (NAME_MAX).
constexpr qsizetype kMaxNameBytes = 255;

struct CZipCloser {
    void operator()(void* zip) const { zipClose(zip, nullptr); }
};
struct CUnzipCloser {
    void operator()(void* unz) const { unzClose(unz); }
};
using CZipPtr = std::unique_ptr<void, CZipCloser>;
using CUnzipPtr = std::unique_ptr<void, CUnzipCloser>;

// Closes the entry opened for reading on every way out.
class CCurrentEntry {
public:
    explicit CCurrentEntry(void* unz) : m_unz(unz) {}
    ~CCurrentEntry() {
        if (m_unz)
            unzCloseCurrentFile(m_unz);
    }
    int Close() { return unzCloseCurrentFile(std::exchange(m_unz, nullptr)); }

private:
    void* m_unz;
};

QByteArray Native(const QString& path) {
    return QFile::encodeName(path);
}

// Files that deflate would only slow down: JPEG, PNG and zip archives (packages, nested backups).
bool IsCompressedFormat(const char* data, qint64 size) {
    const auto* b = reinterpret_cast<const unsigned char*>(data);
    if (size >= 3 && b[0] == 0xFF && b[1] == 0xD8 && b[2] == 0xFF)
        return true;
    if (size >= 4 && b[0] == 0x89 && b[1] == 'P' && b[2] == 'N' && b[3] == 'G')
        return true;
    return size >= 4 && b[0] == 'P' && b[1] == 'K' && (b[2] == 3 || b[2] == 5) && (b[3] == 4 || b[3] == 6);
}

zip_fileinfo MakeFileInfo(const struct stat& st, bool isDir) {
    zip_fileinfo zi{};
    QDateTime when = QDateTime::fromSecsSinceEpoch(st.st_mtim.tv_sec);
    if (when.date().year() < 1980) // the earliest time a zip entry can carry
        when = QDateTime(QDate(1980, 1, 1), QTime(0, 0));
    zi.tmz_date.tm_sec = when.time().second();
    zi.tmz_date.tm_min = when.time().minute();
    zi.tmz_date.tm_hour = when.time().hour();
    zi.tmz_date.tm_mday = when.date().day();
    zi.tmz_date.tm_mon = when.date().month() - 1;
    zi.tmz_date.tm_year = when.date().year();
    zi.external_fa = (static_cast<uLong>(st.st_mode) << 16) | (isDir ? kDosDirectory : 0);
    return zi;
}

// Temporary archive beside the target, so that the final rename never crosses file systems.
QString CreateTempBeside(const QString& target) {
    // A name near the longest a folder holds has no room for the suffix: a short hidden name then.
    const QFileInfo info(target);
    const QString base = QFile::encodeName(info.fileName()).size() + 13 > kMaxNameBytes
                             ? info.path() + QStringLiteral("/.zip")
                             : target;
    for (int attempt = 0; attempt < 100; ++attempt) {
        const QString name = base + QStringLiteral(".part%1").arg(QRandomGenerator::global()->generate(), 8,
                                                                  16, QLatin1Char('0'));
        const int fd = ::open(Native(name).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0) {
            ::close(fd);
            return name;
        }
        if (errno != EEXIST)
            break;
    }
    return {};
}

QString DecodeEntryName(const QByteArray& raw, uLong flag) {
    if (flag & kUtf8NameFlag)
        return QString::fromUtf8(raw);
    // Archives of other tools often hold UTF-8 without the flag; anything else is taken for the
    // ANSI code page.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8(raw);
    if (!utf8.hasError())
        return text;
    return AnsiToCString(raw.toStdString());
}

// Archives this program writes (made on Unix, names flagged UTF-8) separate with "/" only, so a
// "\" there is part of a file name, as Linux allows; older packages and archives of other tools
// may separate with "\".
bool BackslashSeparates(const unz_file_info64& info) {
    return (info.version >> 8) != 3 || !(info.flag & kUtf8NameFlag);
}

// The entry's path below the target folder, "/" separated, or false when it would leave the
// folder (absolute name, drive letter, ".."). An empty path with `isDir` is the folder itself.
bool SafeRelativePath(const QString& entryName, const unz_file_info64& info, QString& relative, bool& isDir) {
    QString name = entryName;
    if (BackslashSeparates(info))
        name.replace(QLatin1Char('\\'), QLatin1Char('/'));
    if (name.isEmpty() || name.startsWith(QLatin1Char('/')) || name.contains(QChar(0)))
        return false;
    if (name.size() >= 2 && name[1] == QLatin1Char(':') && name[0].isLetter())
        return false;
    isDir = name.endsWith(QLatin1Char('/'));
    QStringList parts;
    for (const QString& part : name.split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
        if (part == QStringLiteral(".."))
            return false;
        if (part != QStringLiteral("."))
            parts << part;
    }
    relative = parts.join(QLatin1Char('/'));
    return !relative.isEmpty() || isDir;
}

// A control character in a name would land in a file name no one can type or see.
bool HasControlCharacter(const QString& name) {
    return std::any_of(name.begin(), name.end(),
                       [](QChar c) { return c.category() == QChar::Other_Control; });
}
// An entry name no file system here takes, or a name that is both a file and a folder, can only
// come from a damaged or forged archive: found before anything is written.
class CEntryShapes {
public:
    bool Add(const QString& relative, bool isDir) {
        const QStringList parts = relative.split(QLatin1Char('/'), Qt::SkipEmptyParts);
        QString path;
        for (qsizetype i = 0; i < parts.size(); ++i) {
            if (QFile::encodeName(parts[i]).size() > kMaxNameBytes)
                return false;
            path += (i ? QStringLiteral("/") : QString()) + parts[i];
            const bool folder = isDir || i + 1 < parts.size();
            if ((folder ? m_files : m_folders).contains(path))
                return false;
            (folder ? m_folders : m_files).insert(path);
        }
        return true;
    }

private:
    QSet<QString> m_files;
    QSet<QString> m_folders;
};

// An archive without entries: only the end record, which the zip library refuses to open.
bool IsEmptyArchive(const QString& archive) {
    QFile file(archive);
    if (!file.open(QIODevice::ReadOnly) || file.size() < 22 || file.size() > 22 + 0xFFFF)
        return false;
    const QByteArray end = file.read(22);
    const auto commentLength = static_cast<unsigned char>(end[20]) | static_cast<unsigned char>(end[21]) << 8;
    return end.startsWith(QByteArray("PK\x05\x06", 4)) && end.mid(4, 16) == QByteArray(16, '\0') &&
           file.size() == 22 + commentLength;
}

bool IsLinkEntry(const unz_file_info64& info) {
    return (info.version >> 8) == 3 && ((info.external_fa >> 16) & kUnixTypeMask) == kUnixLink;
}

// Reads the current entry's description and its name.
int ReadEntry(void* unz, unz_file_info64& info, QString& name) {
    int result = unzGetCurrentFileInfo64(unz, &info, nullptr, 0, nullptr, 0, nullptr, 0);
    if (result != UNZ_OK)
        return result;
    QByteArray raw(static_cast<qsizetype>(info.size_filename), '\0');
    result = unzGetCurrentFileInfo64(unz, &info, raw.data(), static_cast<uLong>(raw.size()), nullptr, 0,
                                     nullptr, 0);
    if (result == UNZ_OK)
        name = DecodeEntryName(raw, info.flag);
    return result;
}

// True when an existing part of `relative` below `folder` is a symbolic link. `checked` holds the
// folders of earlier entries found to be real folders, which are not looked at again; the folders
// of this entry found so far are added.
bool HasLinkBelow(const QString& folder, const QString& relative, QSet<QString>& checked) {
    QString path = folder;
    const QStringList parts = relative.split(QLatin1Char('/'));
    for (qsizetype i = 0; i < parts.size(); ++i) {
        path += QLatin1Char('/') + parts[i];
        const bool last = i + 1 == parts.size();
        if (!last && checked.contains(path))
            continue;
        struct stat st {};
        if (::lstat(Native(path).constData(), &st) != 0)
            return false; // missing: nothing further down exists either
        if (S_ISLNK(st.st_mode))
            return true;
        if (!last && S_ISDIR(st.st_mode))
            checked.insert(path);
    }
    return false;
}

// Writes all `size` bytes, through interruptions and short writes.
bool WriteAll(int fd, const char* data, size_t size) {
    while (size > 0) {
        const ssize_t n = ::write(fd, data, size);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        data += n;
        size -= size_t(n);
    }
    return true;
}

// Writes out everything cached for the file system holding `folder`.
bool SyncFileSystem(const QString& folder) {
    const int fd = ::open(Native(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool ok = ::syncfs(fd) == 0;
    ::close(fd);
    return ok;
}

// Removes a temporary file on every way out unless released.
class CTempFileGuard {
public:
    explicit CTempFileGuard(QString path) : m_path(std::move(path)) {}
    ~CTempFileGuard() {
        if (!m_path.isEmpty())
            QFile::remove(m_path);
    }
    void Release() { m_path.clear(); }

private:
    QString m_path;
};

} // namespace

CZipHelper::CZipHelper() = default;
CZipHelper::~CZipHelper() = default;

bool CZipHelper::Fail(CZipError error, const QString& name) {
    m_error = error;
    m_failedName = name;
    return false;
}

bool CZipHelper::FolderExists(const QString& folder) {
    return !folder.isEmpty() && QFileInfo(folder).isDir();
}

bool CZipHelper::CreateFolderTree(const QString& folder) {
    return !folder.isEmpty() && QDir().mkpath(folder);
}

void CZipHelper::SkipPath(const QString& path) {
    m_excludedPaths << QDir::cleanPath(QFileInfo(path).absoluteFilePath());
}

QString CZipHelper::ToEntryName(const QString& path) const {
    return m_topName + path.mid(m_baseFolder.size());
}

bool CZipHelper::ZipFolder(const QString& folder, const QString& archive) {
    m_error = CZipError::None;
    m_failedName.clear();
    m_lastResult = ZIP_OK;
    if (folder.isEmpty() || archive.isEmpty() || !FolderExists(folder))
        return Fail(CZipError::BadArgument, folder);
    m_baseFolder = QDir::cleanPath(QFileInfo(folder).absoluteFilePath());
    m_topName = m_baseFolder.mid(m_baseFolder.lastIndexOf(QLatin1Char('/')) + 1);
    if (m_topName.isEmpty())
        return Fail(CZipError::BadArgument, folder);

    const QString target = QDir::cleanPath(QFileInfo(archive).absoluteFilePath());
    const QString parent = QFileInfo(target).path();
    if (!FolderExists(parent) && !CreateFolderTree(parent))
        return Fail(CZipError::ArchiveWrite, parent);
    const QString temp = CreateTempBeside(target);
    if (temp.isEmpty())
        return Fail(CZipError::ArchiveWrite, target);
    m_skipPaths = m_excludedPaths + QStringList{target, temp};
    m_entriesDone = 0;

    bool ok = false;
    if (CZipPtr zip{zipOpen64(Native(temp).constData(), APPEND_STATUS_CREATE)}) {
        ok = AddFolder(zip.get(), m_baseFolder);
        m_lastResult = zipClose(zip.release(), nullptr);
        // The count is known at the end: a last report with it tells a progress window it is done.
        if (ok)
            ReportProgress(m_entriesDone, m_entriesDone);
        if (ok && m_lastResult != ZIP_OK)
            ok = Fail(CZipError::ArchiveWrite, target);
    } else {
        Fail(CZipError::ArchiveWrite, target);
    }
    if (ok && std::rename(Native(temp).constData(), Native(target).constData()) != 0)
        ok = Fail(CZipError::ArchiveWrite, target);
    if (!ok)
        QFile::remove(temp);
    m_skipPaths.clear();
    return ok && QFileInfo::exists(target);
}

bool CZipHelper::AddFolder(void* zip, const QString& folder) {
    QDir dir(folder);
    if (!dir.isReadable())
        return Fail(CZipError::SourceUnreadable, folder);
    const QFileInfoList entries =
        dir.entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
    for (const QFileInfo& entry : entries) {
        const QString path = entry.absoluteFilePath();
        if (m_skipPaths.contains(path))
            continue;
        struct stat st {};
        if (::lstat(Native(path).constData(), &st) != 0)
            return Fail(CZipError::SourceUnreadable, path);
        // Links are not followed (they may lead out of the tree); sockets, pipes and devices hold
        // nothing to keep.
        if (S_ISDIR(st.st_mode)) {
            if (!AddFolderEntry(zip, path) || !AddFolder(zip, path))
                return false;
        } else if (S_ISREG(st.st_mode)) {
            if (!AddFile(zip, path))
                return false;
        } else {
            continue;
        }
        if (!ReportProgress(++m_entriesDone, 0))
            return Fail(CZipError::Cancelled, path);
    }
    return true;
}

bool CZipHelper::AddFolderEntry(void* zip, const QString& path) {
    struct stat st {};
    ::lstat(Native(path).constData(), &st);
    const zip_fileinfo zi = MakeFileInfo(st, true);
    const QByteArray name = (ToEntryName(path) + QLatin1Char('/')).toUtf8();
    m_lastResult = zipOpenNewFileInZip4_64(zip, name.constData(), &zi, nullptr, 0, nullptr, 0, nullptr, 0, 0,
                                           0, -MAX_WBITS, DEF_MEM_LEVEL, Z_DEFAULT_STRATEGY, nullptr, 0,
                                           kMadeByUnix, kUtf8NameFlag, 0);
    if (m_lastResult == ZIP_OK)
        m_lastResult = zipCloseFileInZip(zip);
    return m_lastResult == ZIP_OK || Fail(CZipError::ArchiveWrite, path);
}

bool CZipHelper::AddFile(void* zip, const QString& path) {
    QFile file(path);
    struct stat st {};
    if (!file.open(QIODevice::ReadOnly | QIODevice::Unbuffered) || ::fstat(file.handle(), &st) != 0)
        return Fail(CZipError::SourceUnreadable, path);
    std::vector<char> buffer(kChunk);
    qint64 count = file.read(buffer.data(), kChunk);
    if (count < 0)
        return Fail(CZipError::SourceUnreadable, path);

    const bool store = IsCompressedFormat(buffer.data(), count);
    const int zip64 = static_cast<uint64_t>(st.st_size) >= 0xFFFFFFFFull ? 1 : 0;
    const zip_fileinfo zi = MakeFileInfo(st, false);
    const QByteArray name = ToEntryName(path).toUtf8();
    m_lastResult = zipOpenNewFileInZip4_64(zip, name.constData(), &zi, nullptr, 0, nullptr, 0, nullptr,
                                           store ? 0 : Z_DEFLATED, store ? 0 : Z_DEFAULT_COMPRESSION, 0,
                                           -MAX_WBITS, DEF_MEM_LEVEL, Z_DEFAULT_STRATEGY, nullptr, 0,
                                           kMadeByUnix, kUtf8NameFlag, zip64);
    if (m_lastResult != ZIP_OK)
        return Fail(CZipError::ArchiveWrite, path);
    while (count > 0) {
        m_lastResult = zipWriteInFileInZip(zip, buffer.data(), static_cast<unsigned>(count));
        if (m_lastResult != ZIP_OK)
            return Fail(CZipError::ArchiveWrite, path);
        count = file.read(buffer.data(), kChunk);
    }
    if (count < 0)
        return Fail(CZipError::SourceUnreadable, path);
    m_lastResult = zipCloseFileInZip(zip);
    return m_lastResult == ZIP_OK || Fail(CZipError::ArchiveWrite, path);
}

bool CZipHelper::UnzipToFolder(const QString& archive, const QString& folder) {
    m_error = CZipError::None;
    m_failedName.clear();
    m_lastResult = UNZ_OK;
    if (archive.isEmpty() || folder.isEmpty() || !QFileInfo(archive).isFile())
        return Fail(CZipError::BadArgument, archive);
    CUnzipPtr unz{unzOpen64(Native(archive).constData())};
    if (!unz && IsEmptyArchive(archive))
        return CreatePrivateFolderTree(folder) || Fail(CZipError::TargetWrite, folder);
    if (!unz)
        return Fail(CZipError::ArchiveRead, archive);
    if (!CheckArchive(unz.get(), archive))
        return false;
    if (!CreatePrivateFolderTree(folder))
        return Fail(CZipError::TargetWrite, folder);
    return ExtractEntries(unz.get(), QDir::cleanPath(folder));
}

bool CZipHelper::CheckArchive(void* unz, const QString& archive) {
    unz_global_info64 global{};
    m_lastResult = unzGetGlobalInfo64(unz, &global);
    if (m_lastResult != UNZ_OK)
        return Fail(CZipError::ArchiveRead, archive);
    if (global.number_entry > m_maxEntries)
        return Fail(CZipError::TooLarge, archive);
    // The zip library trusts whatever directory it finds searching from the end; the layout must
    // hold together from the first byte to the last, and the library must see the same entries.
    std::vector<CZipLayoutEntry> layout;
    if (!ReadZipLayout(archive, m_maxEntries, layout) || layout.size() != global.number_entry)
        return Fail(CZipError::ArchiveRead, archive);

    uint64_t count = 0;
    uint64_t total = 0;
    QSet<QString> seen;
    CEntryShapes shapes;
    for (m_lastResult = unzGoToFirstFile(unz); m_lastResult == UNZ_OK; m_lastResult = unzGoToNextFile(unz)) {
        unz_file_info64 info{};
        QString name;
        m_lastResult = ReadEntry(unz, info, name);
        if (m_lastResult != UNZ_OK || count >= layout.size())
            return Fail(CZipError::ArchiveRead, archive);
        const CZipLayoutEntry& laid = layout[count];
        if (laid.name.size() != static_cast<qsizetype>(info.size_filename) || laid.crc != info.crc ||
            laid.compressedSize != info.compressed_size || laid.uncompressedSize != info.uncompressed_size)
            return Fail(CZipError::ArchiveRead, archive);
        QString relative;
        bool isDir = false;
        if (!SafeRelativePath(name, info, relative, isDir) || IsLinkEntry(info) || HasControlCharacter(name))
            return Fail(CZipError::UnsafeEntry, name);
        if ((info.flag & kEncryptedFlag) ||
            (info.compression_method != 0 && info.compression_method != Z_DEFLATED) ||
            !shapes.Add(relative, isDir))
            return Fail(CZipError::ArchiveRead, name);
        // Two entries for one path: which one lands depends on the order, so neither is trusted.
        if (seen.contains(relative))
            return Fail(CZipError::UnsafeEntry, name);
        seen.insert(relative);
        total += info.uncompressed_size;
        if (++count > m_maxEntries || total > kMaxTotalBytes)
            return Fail(CZipError::TooLarge, archive);
    }
    if (m_lastResult != UNZ_END_OF_LIST_OF_FILE)
        return Fail(CZipError::ArchiveRead, archive);
    const uint64_t archiveSize = static_cast<uint64_t>(std::max<qint64>(QFileInfo(archive).size(), 1));
    if (total > kRatioFloorBytes && total / archiveSize > kMaxRatio)
        return Fail(CZipError::TooLarge, archive);
    m_entryCount = count;
    m_lastResult = UNZ_OK;
    return true;
}

bool CZipHelper::MakeFolder(const QString& path) {
    if (m_madeFolders.contains(path))
        return true;
    if (!CreatePrivateFolderTree(path))
        return false;
    m_madeFolders.insert(path);
    return true;
}

bool CZipHelper::ExtractEntries(void* unz, const QString& folder) {
    m_madeFolders.clear();
    std::vector<char> buffer(kChunk);
    uint64_t done = 0;
    const uint64_t total = m_entryCount;
    for (m_lastResult = unzGoToFirstFile(unz); m_lastResult == UNZ_OK; m_lastResult = unzGoToNextFile(unz)) {
        unz_file_info64 info{};
        QString name;
        m_lastResult = ReadEntry(unz, info, name);
        QString relative;
        bool isDir = false;
        if (m_lastResult != UNZ_OK || !SafeRelativePath(name, info, relative, isDir))
            return Fail(CZipError::ArchiveRead, name);
        const QString target = relative.isEmpty() ? folder : folder + QLatin1Char('/') + relative;
        // A link already in the target (planted, or left by another program) is never followed.
        if (!relative.isEmpty() && HasLinkBelow(folder, relative, m_madeFolders))
            return Fail(CZipError::UnsafeEntry, target);
        if (isDir) {
            if (!MakeFolder(target))
                return Fail(CZipError::TargetWrite, target);
        } else if (!ExtractFile(unz, info.uncompressed_size, name, target, buffer)) {
            return false;
        }
        if (!ReportProgress(++done, total))
            return Fail(CZipError::Cancelled, name);
    }
    if (m_lastResult != UNZ_END_OF_LIST_OF_FILE)
        return Fail(CZipError::ArchiveRead, folder);
    m_lastResult = UNZ_OK;
    // One sync for the whole extraction rather than one per file: the files are not in use before
    // the caller has them all.
    if (!SyncFileSystem(folder))
        return Fail(CZipError::TargetWrite, folder);
    return true;
}

bool CZipHelper::ExtractFile(void* unz, uint64_t declaredSize, const QString& name, const QString& target,
                             std::vector<char>& buffer) {
    if (!MakeFolder(QFileInfo(target).path()))
        return Fail(CZipError::TargetWrite, target);
    m_lastResult = unzOpenCurrentFile(unz);
    if (m_lastResult != UNZ_OK)
        return Fail(CZipError::ArchiveRead, name);
    CCurrentEntry entry(unz);
    // A new file is written in place, and removed again unless it is complete and intact; an old
    // file is replaced only by a complete, checked copy written beside it and then renamed.
    // O_EXCL: a name that appeared meanwhile, or a link there, is never written through.
    // What lands is patient data: the user's alone from its first byte, whatever the umask.
    int fd = ::open(Native(target).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, S_IRUSR | S_IWUSR);
    QString written = target;
    if (fd < 0 && errno == EEXIST) {
        written = CreateTempBeside(target);
        if (!written.isEmpty())
            fd = ::open(Native(written).constData(), O_WRONLY | O_TRUNC | O_NOFOLLOW | O_CLOEXEC);
        if (fd >= 0 && ::fchmod(fd, S_IRUSR | S_IWUSR) != 0) {
            ::close(fd);
            fd = -1;
        }
    }
    // What this extraction created goes again on every way out but success.
    CTempFileGuard guard(fd >= 0 || written != target ? written : QString());
    if (fd < 0)
        return Fail(CZipError::TargetWrite, target);
    uint64_t total = 0;
    bool ok = true;
    for (;;) {
        const int count = unzReadCurrentFile(unz, buffer.data(), static_cast<unsigned>(buffer.size()));
        if (count < 0) {
            m_lastResult = count;
            ok = Fail(CZipError::ArchiveRead, name);
            break;
        }
        if (count == 0)
            break;
        total += static_cast<uint64_t>(count);
        // More data than the entry declares: the checked totals would no longer hold.
        if (total > declaredSize) {
            ok = Fail(CZipError::TooLarge, name);
            break;
        }
        if (!WriteAll(fd, buffer.data(), size_t(count))) {
            ok = Fail(CZipError::TargetWrite, target);
            break;
        }
    }
    const bool closed = ::close(fd) == 0;
    if (!ok)
        return false;
    m_lastResult = entry.Close(); // reports a CRC mismatch
    if (m_lastResult != UNZ_OK || total != declaredSize)
        return Fail(CZipError::ArchiveRead, name);
    if (!closed ||
        (written != target && std::rename(Native(written).constData(), Native(target).constData()) != 0))
        return Fail(CZipError::TargetWrite, target);
    guard.Release();
    return true;
}

bool CZipHelper::ReportProgress(uint64_t done, uint64_t total) {
    return !m_progress || m_progress(done, total);
}
