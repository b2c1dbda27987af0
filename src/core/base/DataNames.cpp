// The rules for patient and progress names.
#include "core/base/DataNames.h"

namespace {

bool StartsWithAnyCase(const QString& name, const char* prefix) {
    return name.startsWith(QString::fromUtf8(prefix), Qt::CaseInsensitive);
}

} // namespace

bool IsStagingName(const QString& name) {
    return StartsWithAnyCase(name, kRestoreStagingPrefix) || StartsWithAnyCase(name, kImportStagingPrefix) ||
           StartsWithAnyCase(name, kDownloadStagingPrefix);
}

bool IsReservedDataName(const QString& name) {
    static const char* const kReserved[] = {
        "temp", "measurement", kDataFolderPrivateMarkName, "Superimposition", "ResultCompare",
        "叠加", "结果比较"};
    for (const char* reserved : kReserved) {
        if (name.compare(QString::fromUtf8(reserved), Qt::CaseInsensitive) == 0)
            return true;
    }
    // The database and whatever SQLite names after it: "-journal", "-wal", "-shm", "-mj...", and the
    // lock and whatever a start names after it beside it (its side files, the guards of stale
    // entries' removal), so no patient stands in its way.
    return StartsWithAnyCase(name, kPatientDbFileName) || StartsWithAnyCase(name, kDataFolderLockName) ||
           IsStagingName(name);
}

bool IsOneFolderLevel(const QString& name) {
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String(".."))
        return false;
    for (const QChar ch : name) {
        if (ch == QLatin1Char('/') || ch == QLatin1Char('\\') || ch.unicode() < 0x20 || ch.unicode() == 0x7F)
            return false;
    }
    return true;
}

bool IsAcceptedDataName(const QString& name) {
    return IsOneFolderLevel(name) && name.size() <= kMaxDataNameChars && !IsReservedDataName(name);
}
