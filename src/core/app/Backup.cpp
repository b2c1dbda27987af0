// The scheduled backup of the user data folder: at exit when due, and on demand from the backup
// dialog. One zip archive per day in the configuration root.
#include "core/app/PlovitanApp.h"

#include "core/base/AppPaths.h"
#include "core/base/DataNames.h"
#include "core/base/ZipHelper.h"
#include "core/platform/Format.h"

#include <QDir>
#include <QFileInfo>

namespace {

constexpr int kBackupDaily = 1;
constexpr int kBackupWeekly = 2;

} // namespace

bool CPlovitanApp::IsBackupDue(int backupPeriod, const QDate& today) {
    // Bit 0x1000 (automatic backup off) makes every value other than these two.
    if (backupPeriod == kBackupDaily)
        return true;
    return backupPeriod == kBackupWeekly && today.dayOfWeek() == Qt::Friday;
}

QString CPlovitanApp::GetBackupArchivePath(const QDate& day) const {
    return GetConfigRoot() + QLatin1Char('/') +
           FormatText(QStringLiteral("%04d-%02d-%02d.zip"),
                      {Arg(day.year()), Arg(day.month()), Arg(day.day())});
}

bool CPlovitanApp::BackupUserData(bool force) {
    return BackupUserData(force, QDate::currentDate());
}

bool CPlovitanApp::BackupUserData(bool force, const QDate& today) {
    if (!force && !IsBackupDue(m_config.BackupPeriod, today))
        return true;
    const QString archive = GetBackupArchivePath(today);
    if (!force && QFileInfo::exists(archive))
        return true;

    CZipHelper zip; // creates the configuration root when missing
    // The lock belongs to the running program: restored, it would name a process long gone; so do
    // the files of starts named after it beside it (a folder of a patient named so before such names
    // were kept is the user's). No new one comes while this program holds the lock. The private mark
    // speaks of this folder only.
    const QString folder = GetUserDataFolder();
    zip.SkipPath(folder + QLatin1String(kDataFolderLockName));
    for (const QFileInfo& entry :
         QDir(folder).entryInfoList({QLatin1String(kDataFolderLockName) + QLatin1Char('*')},
                                    QDir::Files | QDir::Hidden | QDir::System, QDir::NoSort)) {
        if (entry.fileName().startsWith(QLatin1String(kDataFolderLockName)))
            zip.SkipPath(entry.filePath());
    }
    zip.SkipPath(folder + QLatin1String(kDataFolderPrivateMarkName));
    if (zip.ZipFolder(GetUserDataFolder(), archive))
        return true;
    // A backup missing part of the data must not pass for a good one; the earlier archive stays.
    if (zip.LastError() == CZipError::SourceUnreadable)
        LangMessageBoxStr(QStringLiteral("备份失败，无法读取 '%s'！"),
                          QStringLiteral("Backup failed, '%s' could not be read!"), zip.FailedName());
    else if (zip.LastError() == CZipError::ArchiveWrite)
        LangMessageBoxStr(QStringLiteral("备份失败，无法写入 '%s'！"),
                          QStringLiteral("Backup failed, '%s' could not be written!"), archive);
    return false;
}
