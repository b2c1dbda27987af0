// Closing a data folder that an earlier version (or a copy) left open, without touching what
// others keep beside the program's own files.
#include "core/app/DataFolderPrivacy.h"

#include "core/base/DataNames.h"
#include "core/database/DataBaseHelper.h"
#include "core/database/SqliteHandles.h"
#include "core/platform/FileHelpers.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>

#include <algorithm>
#include <iterator>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The names of the patient folders the rows of the database at `path` name. False when the file
// could not be read as a database; a database without the patient table names none.
bool ReadPatientFolderNames(const QString& path, QSet<QString>& names) {
    sqlite3* handle = nullptr;
    const int opened = sqlite3_open_v2(path.toUtf8().constData(), &handle, SQLITE_OPEN_READONLY, nullptr);
    SqliteConnection db(handle);
    if (opened != SQLITE_OK)
        return false;
    sqlite3_busy_timeout(db.get(), kBusyTimeoutMs);
    const auto prepare = [&db](const char* sql) {
        sqlite3_stmt* statement = nullptr;
        sqlite3_prepare_v2(db.get(), sql, -1, &statement, nullptr);
        return SqliteStatement(statement);
    };
    SqliteStatement table =
        prepare("SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = 'PatientName'");
    if (!table)
        return false;
    const int found = sqlite3_step(table.get());
    if (found == SQLITE_DONE)
        return true;
    if (found != SQLITE_ROW)
        return false;
    SqliteStatement rows = prepare("SELECT PatientName FROM PatientName");
    if (!rows)
        return false;
    int step = SQLITE_ROW;
    while ((step = sqlite3_step(rows.get())) == SQLITE_ROW) {
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(rows.get(), 0));
        const QString name = text ? QString::fromUtf8(text) : QString();
        // Only a name that is one level below the folder: a row never leads the walk elsewhere.
        if (IsOneFolderLevel(name))
            names.insert(name);
    }
    return step == SQLITE_DONE;
}

// The database and the files SQLite keeps beside it, by their exact names: a user's
// "patients.db.csv" or "patients.db backups" is not the program's.
bool IsPatientDbFile(const QString& name) {
    const QLatin1String database(kPatientDbFileName);
    if (name == database)
        return true;
    return std::any_of(std::begin(kDatabaseSideSuffixes), std::end(kDatabaseSideSuffixes),
                       [&](const char* suffix) { return name == database + QLatin1String(suffix); });
}

bool IsProgramEntry(const QString& name, const QSet<QString>& patientFolders) {
    return IsPatientDbFile(name) || name == QLatin1String(kDataFolderLockName) ||
           name == QLatin1String(kDataFolderPrivateMarkName) || name == QLatin1String("measurement") ||
           IsStagingName(name) || patientFolders.contains(name);
}

} // namespace

void MakeDataFolderPrivateOnce(const QString& folder) {
    const QDir dir(folder);
    const QString mark = dir.filePath(QLatin1String(kDataFolderPrivateMarkName));
    if (folder.isEmpty() || PathExists(mark))
        return;
    QSet<QString> patientFolders;
    const QString database = dir.filePath(QLatin1String(kPatientDbFileName));
    if (QFileInfo(database).isFile() && !ReadPatientFolderNames(database, patientFolders))
        return;

    bool onlyOwn = true;
    const QStringList entries =
        dir.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const QString& name : entries) {
        if (IsProgramEntry(name, patientFolders))
            MakePathPrivate(dir.filePath(name));
        else
            onlyOwn = false;
    }
    // A folder holding others' files (a shared or team folder) keeps its mode: they may need it.
    struct stat st {};
    const QByteArray path = QFile::encodeName(folder);
    if (onlyOwn && ::stat(path.constData(), &st) == 0 && (st.st_mode & (S_IRWXG | S_IRWXO)))
        ::chmod(path.constData(), st.st_mode & 07700);

    const int fd = ::open(QFile::encodeName(mark).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC,
                          S_IRUSR | S_IWUSR);
    if (fd >= 0)
        ::close(fd);
}
