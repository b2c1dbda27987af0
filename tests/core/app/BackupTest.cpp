/*
 * Tests the backup of the user data folder into one zip archive per day, kept in the configuration
 * root and named by the date. The backup period in the configuration decides which days get an
 * archive, and a forced backup makes one whatever the period. An archive that already exists for
 * the day is kept unless the backup is forced. A read that fails leaves the earlier archive as it
 * was and shows exactly one message. Each test first points theApp at a fresh data folder and
 * empties the configuration root, so that archive counts start from zero.
 */
#include "core/app/PlovitanApp.h"

#include "core/base/ZipHelper.h"
#include "core/base/ZipTestSupport.h"
#include "core/platform/Folders.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

namespace {

// Two days in a row: with period 2, only the second of them gets an archive in the cases below.
const QDate kThursday(2018, 3, 8);
const QDate kFriday(2018, 3, 9);

// A data folder named LocalUser with both databases, set as theApp's user data folder.
QString SetUpDataFolder(const QString& test) {
    // The folder is named LocalUser because archive entries are stored under that folder name, as
    // the entry list in OnceADayUnlessForced shows.
    const QString data = MakeTestFolder(test) + "/LocalUser";
    WriteFileBytes(data + "/patients.db", "patients v1");
    WriteFileBytes(data + "/measurement/measurements.db", "measurements");
    // Kept with a trailing slash, which the getters return unchanged.
    theApp.m_config.PatientsDir = data + "/";
    return data;
}

void ClearBackups() {
    // Removes the whole root, not just the zip files, so that an entry list of the root counts
    // only what the next backup makes.
    QDir(ConfigRootFolder()).removeRecursively();
    QDir().mkpath(ConfigRootFolder());
}

// The content of one entry of a backup archive, extracted with the zip helper.
QByteArray BackedUpFile(const QString& archive, const QString& entry) {
    const QString out = MakeTestFolder("backup-extract");
    CZipHelper zip;
    EXPECT_TRUE(zip.UnzipToFolder(archive, out));
    return ReadFileBytes(out + "/" + entry);
}

} // namespace

TEST(Backup, ScheduleFollowsPeriodAndWeekday) {
    SetUpDataFolder("schedule");
    struct Case {
        int period;
        QDate day;
        bool force;
        bool archive;
    };
    // Without force, period 1 archives on both days, period 2 only on kFriday, and 0, 3, 0x1001
    // and 0x1002 archive nothing; forced, even 0 and 0x1002 archive.
    const Case cases[] = {
        {1, kThursday, false, true}, {1, kFriday, false, true},         {2, kThursday, false, false},
        {2, kFriday, false, true},   {0x1001, kThursday, false, false}, {0x1002, kFriday, false, false},
        {0, kFriday, false, false},  {3, kFriday, false, false},        {0x1002, kThursday, true, true},
        {0, kThursday, true, true},
    };
    for (const Case& c : cases) {
        ClearBackups();
        Recorder().Clear();
        theApp.m_config.BackupPeriod = c.period;
        // A skipped day still returns true: only a failed or impossible backup returns false.
        EXPECT_TRUE(theApp.BackupUserData(c.force, c.day)) << c.period;
        const QString archive = ConfigRootFolder() + "/" + c.day.toString("yyyy-MM-dd") + ".zip";
        EXPECT_EQ(theApp.GetBackupArchivePath(c.day), archive);
        EXPECT_EQ(QFileInfo::exists(archive), c.archive) << c.period << " " << c.force;
        // Exactly one file or none, so a backup leaves nothing beside its archive.
        EXPECT_EQ(QDir(ConfigRootFolder()).entryList(QDir::Files).size(), c.archive ? 1 : 0);
        EXPECT_TRUE(Recorder().Messages().isEmpty());
    }
    // Month and day are zero-padded, so 3 November gives 2018-11-03.
    EXPECT_EQ(theApp.GetBackupArchivePath(QDate(2018, 11, 3)), ConfigRootFolder() + "/2018-11-03.zip");
}

TEST(Backup, OnceADayUnlessForced) {
    const QString data = SetUpDataFolder("once");
    ClearBackups();
    theApp.m_config.BackupPeriod = 1;
    const QString archive = theApp.GetBackupArchivePath(kThursday);

    ASSERT_TRUE(theApp.BackupUserData(false, kThursday));
    QStringList names = ZipInfoNames(archive);
    // Sorted so the comparison does not depend on the order of entries in the archive; the folder
    // itself has an entry of its own.
    names.sort();
    EXPECT_EQ(names, (QStringList{"LocalUser/measurement/", "LocalUser/measurement/measurements.db",
                                  "LocalUser/patients.db"}));

    WriteFileBytes(data + "/patients.db", "patients v2");
    // The data changed to v2, but the existing archive of the day still holds v1.
    ASSERT_TRUE(theApp.BackupUserData(false, kThursday)); // the day's archive exists: none made
    EXPECT_EQ(BackedUpFile(archive, "LocalUser/patients.db"), "patients v1");
    ASSERT_TRUE(theApp.BackupUserData(true, kThursday)); // "Backup now" replaces it
    EXPECT_EQ(BackedUpFile(archive, "LocalUser/patients.db"), "patients v2");
    // The next day gets an archive of its own, and the earlier one stays.
    ASSERT_TRUE(theApp.BackupUserData(false, kThursday.addDays(1)));
    EXPECT_EQ(QDir(ConfigRootFolder()).entryList(QDir::Files),
              (QStringList{"2018-03-08.zip", "2018-03-09.zip"}));
}

TEST(Backup, FailureIsReportedAndKeepsTheEarlierArchive) {
    const QString data = SetUpDataFolder("failure");
    ClearBackups();
    theApp.m_config.BackupPeriod = 1;
    const QString archive = theApp.GetBackupArchivePath(kFriday);
    ASSERT_TRUE(theApp.BackupUserData(false, kFriday));
    const QByteArray earlier = ReadFileBytes(archive);

    const QString locked = data + "/measurement/measurements.db";
    // No permissions at all, so the backup cannot read this file.
    QFile::setPermissions(locked, QFileDevice::Permissions());
    Recorder().Clear();
    {
        CFilePermissionsBind bind;
        EXPECT_FALSE(theApp.BackupUserData(true, kFriday));
    }
    // Read and write are given back right after the attempt, before the checks.
    QFile::setPermissions(locked, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    EXPECT_EQ(Recorder().Messages(), QStringList{"Backup failed, '" + locked + "' could not be read!"});
    // The forced backup failed, yet the earlier archive is byte for byte the same, and no other
    // file was left in the root.
    EXPECT_EQ(ReadFileBytes(archive), earlier);
    EXPECT_EQ(QDir(ConfigRootFolder()).entryList(QDir::Files), QStringList{"2018-03-09.zip"});

    // No data folder (start-up stopped early): nothing to back up, nothing shown.
    Recorder().Clear();
    theApp.m_config.PatientsDir = data + "/missing/";
    EXPECT_FALSE(theApp.BackupUserData(true, kFriday));
    EXPECT_TRUE(Recorder().Messages().isEmpty());
    EXPECT_EQ(ReadFileBytes(archive), earlier);
}
