// Restore of backups: the archives listed, a backup of the program put back whole, and every
// refused or failed restore leaving the data folder exactly as it was, without a staging folder.
#include "core/patient/BackupRestore.h"

#include "PackageTestSupport.h"
#include "core/app/PlovitanApp.h"
#include "core/base/ZipHelper.h"
#include "core/base/ZipTestSupport.h"
#include "core/database/DatabaseTestSupport.h"
#include "core/database/PatientDB.h"
#include "core/patient/ChangeJournal.h"
#include "core/platform/Folders.h"

#include "core/base/AppPaths.h"
#include "core/platform/FileHelpers.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>

#include <gtest/gtest.h>

#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

const QDate kBackupDay(2018, 11, 13);

// A data folder "LocalUser" inside a test folder of its own, with the program's patient database,
// two patients with their files, and a measurement database holding one norm row.
QString MakeDataFolder(const QString& test) {
    const QString data = UseNewDataFolder(test + QStringLiteral("/LocalUser"));
    StorePatient(QStringLiteral("张三"), {QStringLiteral("Initial"), QStringLiteral("Final")}, 1);
    StorePatient(QStringLiteral("李 四"), {QStringLiteral("Initial")}, 7);
    QDir().mkpath(theApp.GetMeasurementFolder());
    CPatientDB db;
    EXPECT_EQ(db.OpenMeasureDB(theApp.GetMeasurementDbPath()), 0);
    db.CloseMeasureDB();
    SqliteCli(theApp.GetMeasurementDbPath(),
              QStringLiteral("INSERT INTO MeasureSample (SampleName, MeasureIdx, MeasureName, Value, Normal, "
                             "Standard) VALUES ('Clinic norms', 3, 'SNA', '', '82.0', '3.5');"));
    return data;
}

QString Parent(const QString& dataFolder) {
    return QFileInfo(QDir::cleanPath(dataFolder)).path();
}

// An archive of the data folder as the backup writes it.
QString ZipDataFolder(const QString& dataFolder, const QString& archive) {
    CZipHelper zip;
    EXPECT_TRUE(zip.ZipFolder(dataFolder, archive));
    return archive;
}

// The directory order of `folder`'s entries, as `ls -U` gives it.
QStringList DirectoryOrder(const QString& folder) {
    QString out;
    EXPECT_EQ(RunTool(QStringLiteral("ls"), {QStringLiteral("-U"), folder}, QString(), &out), 0);
    return out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

QString MeasurementRows(const QString& dbPath) {
    return SqliteCli(dbPath, QStringLiteral("SELECT SampleName FROM MeasureSample;"));
}

// Runs the restore in a child process that is killed at its `crashAt`-th crash point (0: never).
bool RestoreKilledAt(int crashAt, const QString& archive, const QString& data) {
    return ChangeKilledAt(crashAt, [&] { return RestoreBackup(archive, data); });
}

} // namespace

TEST(BackupRestore, PutsBackABackupOfTheProgram) {
    const QString data = MakeDataFolder(QStringLiteral("roundtrip"));
    QDir(ConfigRootFolder()).removeRecursively();
    ASSERT_TRUE(theApp.BackupUserData(true, kBackupDay));
    const QMap<QString, QByteArray> backedUp = Snapshot(data);
    const QString byTool = MakeTestFolder(QStringLiteral("roundtrip-unzip"));
    QString out;
    ASSERT_EQ(
        RunTool(QStringLiteral("unzip"),
                {QStringLiteral("-q"), theApp.GetBackupArchivePath(kBackupDay), QStringLiteral("-d"), byTool},
                QString(), &out),
        0)
        << out.toStdString();
    ASSERT_EQ(Snapshot(byTool + QStringLiteral("/LocalUser")), backedUp);
    const QString patients = PatientRows(theApp.GetPatientDbPath());
    const QString progresses = ProcessRows(theApp.GetPatientDbPath());

    // After the backup: a patient and a progress folder deleted, a patient added, a picture and
    // both databases changed, and a journal that belongs to the changed patient database.
    {
        CPatientDB db;
        ASSERT_EQ(db.OpenPatientDB(theApp.GetPatientDbPath()), 0);
        std::vector<CPatient> found;
        ASSERT_GE(db.FindPatientsByName(QStringLiteral("李 四"), &found), 0);
        ASSERT_EQ(found.size(), 1u);
        ASSERT_EQ(db.DeletePatient(&found.front()), 0);
    }
    QDir(data + QStringLiteral("李 四")).removeRecursively();
    WriteFileBytes(data + QStringLiteral("李 四"), "a file where the backup has a folder");
    QDir(data + QStringLiteral("张三/Final")).removeRecursively();
    WriteFileBytes(data + QStringLiteral("张三/Initial/ceph_0.jpg"), JpegLikeBytes(500, 99));
    WriteFileBytes(data + QStringLiteral("张三/Initial/since.txt"), "written since");
    StorePatient(QStringLiteral("王五"), {QStringLiteral("Initial")}, 20);
    SqliteCli(theApp.GetMeasurementDbPath(), QStringLiteral("DELETE FROM MeasureSample;"));
    ASSERT_NE(PatientRows(theApp.GetPatientDbPath()), patients);
    WriteFileBytes(data + QStringLiteral("patients.db-journal"), "stale journal");
    const QMap<QString, QByteArray> added = Snapshot(data + QStringLiteral("王五"));

    const QStringList listed = ListBackups(BackupFolder());
    ASSERT_EQ(listed, QStringList{QStringLiteral("2018-11-13")});
    CRestoreError error = CRestoreError::DataWrite;
    QString setAside;
    ASSERT_TRUE(RestoreBackup(BackupArchivePath(BackupFolder(), listed.front()), data, &error, &setAside));
    EXPECT_EQ(error, CRestoreError::None);

    // Every file and folder of the backup is back as it was, and nothing else: what was made since
    // (the patient, a file in a progress, the file in place of a patient folder) is kept aside
    // under its path, and the journal went with the database it belonged to.
    const QString kept = QStringLiteral("Not in backup 2018-11-13/");
    EXPECT_EQ(setAside, QFileInfo(data).canonicalFilePath() + QLatin1Char('/') + kept.chopped(1));
    QMap<QString, QByteArray> expected = backedUp;
    for (const char* folder : {"", "王五/", "张三/", "张三/Initial/"})
        expected.insert(kept + QString::fromUtf8(folder), QByteArray());
    for (auto it = added.begin(); it != added.end(); ++it)
        expected.insert(kept + QStringLiteral("王五/") + it.key(), it.value());
    expected.insert(kept + QStringLiteral("张三/Initial/since.txt"), "written since");
    expected.insert(kept + QStringLiteral("李 四"), "a file where the backup has a folder");
    EXPECT_EQ(Snapshot(data), expected);
    EXPECT_EQ(PatientRows(theApp.GetPatientDbPath()), patients);
    EXPECT_EQ(ProcessRows(theApp.GetPatientDbPath()), progresses);
    EXPECT_EQ(SqliteCli(theApp.GetPatientDbPath(), QStringLiteral("PRAGMA integrity_check;")), "ok");
    EXPECT_EQ(MeasurementRows(theApp.GetMeasurementDbPath()), "Clinic norms");
    EXPECT_EQ(QDir(Parent(data)).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              QStringList{QStringLiteral("LocalUser")});
}

TEST(BackupRestore, EachRestoreKeepsAsideInAFolderOfItsOwn) {
    const QString data = MakeDataFolder(QStringLiteral("twice"));
    const QString archive = ZipDataFolder(data, MakeTestFolder(QStringLiteral("twice-archive")) +
                                                    QStringLiteral("/2018-11-13.zip"));
    const QMap<QString, QByteArray> backedUp = Snapshot(data);
    const QString canonical = QFileInfo(data).canonicalFilePath() + QLatin1Char('/');

    // Each restore of the same backup follows a patient added since.
    WriteFileBytes(data + QStringLiteral("王五/Initial/notes.txt"), "first");
    QString setAside;
    ASSERT_TRUE(RestoreBackup(archive, data, nullptr, &setAside));
    EXPECT_EQ(setAside, canonical + QStringLiteral("Not in backup 2018-11-13"));
    WriteFileBytes(data + QStringLiteral("赵六/notes.txt"), "second");
    ASSERT_TRUE(RestoreBackup(archive, data, nullptr, &setAside));
    EXPECT_EQ(setAside, canonical + QStringLiteral("Not in backup 2018-11-13 (2)"));

    // Side by side, neither inside the other.
    QMap<QString, QByteArray> expected = backedUp;
    for (const char* path : {"Not in backup 2018-11-13/", "Not in backup 2018-11-13/王五/",
                             "Not in backup 2018-11-13/王五/Initial/", "Not in backup 2018-11-13 (2)/",
                             "Not in backup 2018-11-13 (2)/赵六/"})
        expected.insert(QString::fromUtf8(path), QByteArray());
    expected.insert(QStringLiteral("Not in backup 2018-11-13/王五/Initial/notes.txt"), "first");
    expected.insert(QStringLiteral("Not in backup 2018-11-13 (2)/赵六/notes.txt"), "second");
    EXPECT_EQ(Snapshot(data), expected);

    // A third restore with nothing new leaves both where they are.
    ASSERT_TRUE(RestoreBackup(archive, data, nullptr, &setAside));
    EXPECT_EQ(setAside, QString());
    EXPECT_EQ(Snapshot(data), expected);
}

TEST(BackupRestore, ListsArchivesInDirectoryOrder) {
    const QString folder = MakeTestFolder(QStringLiteral("listing"));
    EXPECT_TRUE(ListBackups(folder + QStringLiteral("/missing")).isEmpty());
    EXPECT_TRUE(ListBackups(folder).isEmpty());

    const QString data = MakeDataFolder(QStringLiteral("listing-data"));
    ZipDataFolder(data, folder + QStringLiteral("/a.b.zip"));
    for (const char* name :
         {"2018-11-13.zip", "2018-11-12.zip", "notes.txt", "UPPER.ZIP", "2018-11-10.zip.bak"})
        WriteFileBytes(folder + QLatin1Char('/') + QLatin1String(name), "x");
    QDir().mkpath(folder + QStringLiteral("/2018-11-14.zip"));

    const QStringList listed = ListBackups(folder);
    QStringList expected;
    for (const QString& name : DirectoryOrder(folder)) {
        if (name.endsWith(QStringLiteral(".zip")) && QFileInfo(folder + QLatin1Char('/') + name).isFile())
            expected << name.chopped(4);
    }
    EXPECT_EQ(listed, expected);
    QStringList sorted = listed;
    sorted.sort();
    EXPECT_EQ(sorted, (QStringList{"2018-11-12", "2018-11-13", "a.b"}));

    // The row "a.b" restores a.b.zip.
    WriteFileBytes(data + QStringLiteral("patients.db"), "changed");
    EXPECT_EQ(BackupArchivePath(folder, QStringLiteral("a.b")), folder + QStringLiteral("/a.b.zip"));
    ASSERT_TRUE(RestoreBackup(BackupArchivePath(folder, QStringLiteral("a.b")), data));
    EXPECT_EQ(SqliteCli(data + QStringLiteral("patients.db"), QStringLiteral("PRAGMA integrity_check;")),
              "ok");
}

TEST(BackupRestore, RefusesHostileAndDamagedArchives) {
    struct Case {
        const char* label;
        CRestoreError error;
        QList<CTestEntry> entries; // empty: `make` writes the archive
        std::function<void(const QString& data, const QString& archive)> make;
    };
    const QByteArray newDb = "SQLite format 3 from the archive";
    const auto truncated = [](const QString& data, const QString& archive) {
        ZipDataFolder(data, archive);
        const QByteArray bytes = ReadFileBytes(archive);
        WriteFileBytes(archive, bytes.left(bytes.size() / 2));
    };
    // The last entry is an older backup, stored as it is; cut right before the directory, the
    // archive ends in that backup's complete end record.
    const auto cutBeforeDirectory = [](const QString& data, const QString& archive) {
        const QString older = Parent(data) + QStringLiteral("/older/LocalUser");
        WriteFileBytes(older + QStringLiteral("/patients.db"), "SQLite format 3 of an older backup");
        ZipDataFolder(older, data + QStringLiteral("/齐/older.zip"));
        QDir(Parent(older)).removeRecursively();
        ZipDataFolder(data, archive);
        ASSERT_TRUE(ZipInfoNames(archive).last().endsWith(QStringLiteral("older.zip")));
        const QByteArray bytes = ReadFileBytes(archive);
        const qsizetype end = bytes.size() - 22;
        ASSERT_TRUE(bytes.mid(end).startsWith(QByteArray("PK\x05\x06", 4)));
        qsizetype directory = 0;
        for (int i = 3; i >= 0; --i)
            directory = directory << 8 | static_cast<unsigned char>(bytes[end + 16 + i]);
        WriteFileBytes(archive, bytes.left(directory));
    };
    // Patients first, then a picture whose stored data no longer matches its checksum: the
    // failure comes after other entries were unpacked.
    const auto corrupt = [newDb](const QString&, const QString& archive) {
        WriteTestArchive(archive,
                         {{"LocalUser/patients.db", newDb},
                          {"LocalUser/张三/Initial/ceph_0.jpg", "stored picture bytes", false, false}});
        QByteArray bytes = ReadFileBytes(archive);
        bytes.replace("stored picture bytes", "stored PICTURE bytes");
        WriteFileBytes(archive, bytes);
    };
    // A real one-entry archive whose end records (zip64, so the count may exceed 65535) claim two
    // million entries.
    const auto crowded = [newDb](const QString&, const QString& archive) {
        WriteTestArchive(archive, {{"LocalUser/patients.db", newDb}});
        QByteArray bytes = ReadFileBytes(archive);
        const qsizetype end = bytes.lastIndexOf(QByteArray("PK\x05\x06", 4));
        ASSERT_GT(end, 0);
        const auto get = [&bytes](qsizetype at) {
            quint32 value = 0;
            for (int i = 3; i >= 0; --i)
                value = value << 8 | static_cast<unsigned char>(bytes[at + i]);
            return value;
        };
        const quint32 directorySize = get(end + 12);
        const quint32 directoryOffset = get(end + 16);
        bytes.truncate(end);
        const auto put = [&bytes](quint64 value, int size) {
            for (int i = 0; i < size; ++i)
                bytes.append(static_cast<char>((value >> (8 * i)) & 0xFF));
        };
        put(0x06064b50, 4), put(44, 8), put(45, 2), put(45, 2), put(0, 4), put(0, 4);
        put(2'000'000, 8), put(2'000'000, 8), put(directorySize, 8), put(directoryOffset, 8);
        put(0x07064b50, 4), put(0, 4), put(end, 8), put(1, 4);
        put(0x06054b50, 4), put(0xFFFF, 2), put(0xFFFF, 2), put(0xFFFF, 2), put(0xFFFF, 2);
        put(0xFFFFFFFF, 4), put(0xFFFFFFFF, 4), put(0, 2);
        WriteFileBytes(archive, bytes);
    };
    const auto empty = [](const QString& data, const QString& archive) {
        const QString folder = Parent(data) + QStringLiteral("/empty/LocalUser");
        QDir().mkpath(folder);
        ZipDataFolder(folder, archive);
        QDir(Parent(folder)).removeRecursively();
    };
    const auto missing = [](const QString&, const QString&) {};
    const auto folderArchive = [](const QString&, const QString& archive) { QDir().mkpath(archive); };

    const QString outside = MakeTestFolder(QStringLiteral("hostile-outside"));
    const Case cases[] = {
        {"climbing", CRestoreError::UnsafeEntry, {{"LocalUser/patients.db", newDb}, {"../x", "x"}}, {}},
        {"climbing inside",
         CRestoreError::UnsafeEntry,
         {{"LocalUser/patients.db", newDb}, {"LocalUser/../../x", "x"}},
         {}},
        {"backslash climbing",
         CRestoreError::UnsafeEntry,
         {{"LocalUser/patients.db", newDb}, {"LocalUser\\..\\..\\x", "x"}},
         {}},
        {"absolute",
         CRestoreError::UnsafeEntry,
         {{"LocalUser/patients.db", newDb}, {(outside + "/abs.txt").toUtf8(), "x"}},
         {}},
        {"drive letter", CRestoreError::UnsafeEntry, {{"LocalUser/patients.db", newDb}, {"C:\\x", "x"}}, {}},
        {"symlink",
         CRestoreError::UnsafeEntry,
         {{"LocalUser/patients.db", newDb}, {"LocalUser/张三", outside.toUtf8(), true}},
         {}},
        {"zip bomb",
         CRestoreError::TooLarge,
         {{"LocalUser/patients.db", newDb}, {"LocalUser/zeros.bin", QByteArray(100 << 20, '\0')}},
         {}},
        {"too many entries", CRestoreError::TooLarge, {}, crowded},
        {"truncated", CRestoreError::ArchiveDamaged, {}, truncated},
        {"cut before its directory", CRestoreError::ArchiveDamaged, {}, cutBeforeDirectory},
        {"corrupt entry", CRestoreError::ArchiveDamaged, {}, corrupt},
        {"file then folder of one name",
         CRestoreError::ArchiveDamaged,
         {{"LocalUser/patients.db", newDb}, {"LocalUser/x", "x"}, {"LocalUser/x/y.jpg", "y"}},
         {}},
        {"folder then file of one name",
         CRestoreError::ArchiveDamaged,
         {{"LocalUser/patients.db", newDb}, {"LocalUser/x/", ""}, {"LocalUser/x", "x"}},
         {}},
        {"300-character name",
         CRestoreError::ArchiveDamaged,
         {{"LocalUser/patients.db", newDb}, {"LocalUser/" + QByteArray(300, 'n'), "x"}},
         {}},
        {"two top folders",
         CRestoreError::NotABackup,
         {{"LocalUser/patients.db", newDb}, {"Other/patients.db", newDb}},
         {}},
        {"another folder's backup", CRestoreError::NotABackup, {{"Other/patients.db", newDb}}, {}},
        {"other case", CRestoreError::NotABackup, {{"localuser/patients.db", newDb}}, {}},
        {"loose file",
         CRestoreError::NotABackup,
         {{"LocalUser/patients.db", newDb}, {"patients.db", newDb}},
         {}},
        {"top is a file", CRestoreError::NotABackup, {{"LocalUser", newDb}}, {}},
        // Restored, the folder would show no patients at all.
        {"no patient database",
         CRestoreError::NoDatabase,
         {{"LocalUser/张三/Initial/ceph_0.jpg", "x"}, {"LocalUser/measurement/measurements.db", newDb}},
         {}},
        {"patient database is a folder",
         CRestoreError::NoDatabase,
         {{"LocalUser/patients.db/", ""}, {"LocalUser/patients.db/x", newDb}},
         {}},
        {"patient database deeper down",
         CRestoreError::NoDatabase,
         {{"LocalUser/张三/patients.db", newDb}},
         {}},
        {"no entries", CRestoreError::NotABackup, {}, empty},
        {"missing archive", CRestoreError::ArchiveMissing, {}, missing},
        {"folder as archive", CRestoreError::ArchiveMissing, {}, folderArchive},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        const QString data = MakeDataFolder(QStringLiteral("hostile/") + QLatin1String(c.label));
        WriteFileBytes(data + QStringLiteral("patients.db-journal"), "journal");
        const QString archive = Parent(data) + QStringLiteral("/2018-11-13.zip");
        if (c.make)
            c.make(data, archive);
        else
            WriteTestArchive(archive, c.entries);
        const QMap<QString, QByteArray> before = Snapshot(Parent(data));

        CRestoreError error = CRestoreError::None;
        EXPECT_FALSE(RestoreBackup(archive, data, &error));
        EXPECT_EQ(error, c.error);
        EXPECT_EQ(Snapshot(Parent(data)), before);
        EXPECT_TRUE(Snapshot(outside).isEmpty());
    }
}

TEST(BackupRestore, FailureWhileReplacingLeavesTheDataFolderAsItWas) {
    struct Case {
        const char* label;
        CRestoreError error;
        // Prepares the data folder; returns what to undo once the snapshot after the restore is
        // taken (a permission, a link).
        std::function<std::function<void()>(const QString& data)> prepare;
        bool bindPermissions;
    };
    const auto readOnly = [](const QString& folder) {
        QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::ExeOwner);
        return std::function<void()>([folder] {
            QFile::setPermissions(folder,
                                  QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        });
    };
    const Case cases[] = {
        // Refused after the journal and what the backup lacks were set aside, and the patient
        // database was replaced.
        {"measurement folder refuses files", CRestoreError::DataWrite,
         [&](const QString& data) { return readOnly(data + QStringLiteral("measurement")); }, true},

        // Patients are moved in after both databases: a patient folder that cannot take files
        // fails once the databases were already replaced.
        {"patient folder refuses files", CRestoreError::DataWrite,
         [&](const QString& data) { return readOnly(data + QStringLiteral("张三/Initial")); }, true},
        // No room for the staging folder inside the data folder.
        {"data folder refuses the staging folder", CRestoreError::StagingWrite,
         [&](const QString& data) { return readOnly(QDir::cleanPath(data)); }, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        const QString data = MakeDataFolder(QStringLiteral("midway/") + QLatin1String(c.label));
        const QString archive = MakeTestFolder(QStringLiteral("midway-archives/") + QLatin1String(c.label)) +
                                QStringLiteral("/2018-11-13.zip");
        ZipDataFolder(data, archive);
        // Since the backup: new contents everywhere, and a journal beside the patient database.
        SqliteCli(theApp.GetPatientDbPath(), QStringLiteral("DELETE FROM PatientProcess;"));
        SqliteCli(theApp.GetMeasurementDbPath(), QStringLiteral("DELETE FROM MeasureSample;"));
        WriteFileBytes(data + QStringLiteral("张三/Initial/ceph_0.pt"), "edited points");
        WriteFileBytes(data + QStringLiteral("patients.db-journal"), "journal");
        WriteFileBytes(data + QStringLiteral("新病人/notes.txt"),
                       "made since"); // kept aside before the failure
        const std::function<void()> undo = c.prepare(data);
        const QMap<QString, QByteArray> before = Snapshot(Parent(data));

        CRestoreError error = CRestoreError::None;
        bool restored = true;
        if (c.bindPermissions) {
            CFilePermissionsBind bind;
            restored = RestoreBackup(archive, data, &error);
        } else {
            restored = RestoreBackup(archive, data, &error);
        }
        const QMap<QString, QByteArray> after = Snapshot(Parent(data));
        undo();
        EXPECT_FALSE(restored);
        EXPECT_EQ(error, c.error);
        EXPECT_EQ(after, before);
    }

    // No usable data folder: nothing is touched.
    const QString folder = MakeTestFolder(QStringLiteral("no-data"));
    WriteFileBytes(folder + QStringLiteral("/file"), "a file");
    const QString archive = ZipDataFolder(MakeDataFolder(QStringLiteral("no-data-source")),
                                          folder + QStringLiteral("/2018-11-13.zip"));
    const QMap<QString, QByteArray> before = Snapshot(folder);
    for (const QString& dataFolder : {QString(), QStringLiteral("/"), folder + QStringLiteral("/file")}) {
        CRestoreError error = CRestoreError::None;
        EXPECT_FALSE(RestoreBackup(archive, dataFolder, &error)) << dataFolder.toStdString();
        EXPECT_EQ(error, CRestoreError::NoDataFolder) << dataFolder.toStdString();
    }
    EXPECT_EQ(Snapshot(folder), before);
}

TEST(BackupRestore, RestoresIntoAMissingOrLinkedDataFolder) {
    const QString source = MakeDataFolder(QStringLiteral("elsewhere-source"));
    const QMap<QString, QByteArray> backedUp = Snapshot(source);

    // A data folder that is gone is made again from the backup.
    const QString missing =
        MakeTestFolder(QStringLiteral("elsewhere-missing")) + QStringLiteral("/LocalUser/");
    const QString archive = ZipDataFolder(source, Parent(missing) + QStringLiteral("/backup.zip"));
    ASSERT_TRUE(RestoreBackup(archive, missing));
    EXPECT_EQ(Snapshot(missing), backedUp);

    // A data folder reached through a link keeps the link; the content lands in the real folder,
    // and what the backup lacks is kept aside there.
    const QString linked = MakeTestFolder(QStringLiteral("elsewhere-linked"));
    WriteFileBytes(linked + QStringLiteral("/real/patients.db"), "old");
    WriteFileBytes(linked + QStringLiteral("/real/kept.txt"), "kept");
    ASSERT_TRUE(QFile::link(linked + QStringLiteral("/real"), linked + QStringLiteral("/LocalUser")));
    ASSERT_TRUE(RestoreBackup(archive, linked + QStringLiteral("/LocalUser/")));
    EXPECT_TRUE(QFileInfo(linked + QStringLiteral("/LocalUser")).isSymLink());
    QMap<QString, QByteArray> expected = backedUp;
    expected.insert(QStringLiteral("Not in backup backup/"), {});
    expected.insert(QStringLiteral("Not in backup backup/kept.txt"), "kept");
    EXPECT_EQ(Snapshot(linked + QStringLiteral("/real")), expected);
    EXPECT_EQ(QDir(linked).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              (QStringList{"LocalUser", "real"}));
}

TEST(BackupRestore, TheFoldersLockIsNeitherBackedUpNorReplaced) {
    const QString data = MakeDataFolder(QStringLiteral("lock"));
    const QString lockPath = data + QLatin1String(kDataFolderLockName);
    QLockFile held(lockPath);
    ASSERT_TRUE(held.tryLock(0));
    const QByteArray live = ReadFileBytes(lockPath);
    // Files a start left beside the lock, named after it (its side file, the guard of a stale lock's
    // removal), belong to it too; a patient's folder named so before such names were kept does not.
    const QStringList besideLock = {QStringLiteral(".1a2b3c4d-4242.Ab12Cd"), QStringLiteral(".rm-2f0a")};
    for (const QString& beside : besideLock)
        WriteFileBytes(lockPath + beside, "4242\nzevra\nelsewhere\n");
    const QString oldPatient = lockPath + QStringLiteral(".rmlock/Initial/ceph.jpg");
    WriteFileBytes(oldPatient, "picture");
    // The mark that this folder was closed to other accounts speaks of this folder alone too.
    const QString markPath = data + QLatin1String(kDataFolderPrivateMarkName);
    WriteFileBytes(markPath, "");
    QDir(ConfigRootFolder()).removeRecursively();
    ASSERT_TRUE(theApp.BackupUserData(true, kBackupDay));
    const QString backup = theApp.GetBackupArchivePath(kBackupDay);
    const QStringList names = ZipInfoNames(backup);
    EXPECT_TRUE(names.contains(QStringLiteral("LocalUser/patients.db")));
    EXPECT_FALSE(names.contains(QStringLiteral("LocalUser/") + QLatin1String(kDataFolderLockName)));
    for (const QString& beside : besideLock)
        EXPECT_FALSE(
            names.contains(QStringLiteral("LocalUser/") + QLatin1String(kDataFolderLockName) + beside))
            << beside.toStdString();
    EXPECT_TRUE(names.contains(QStringLiteral("LocalUser/") + QLatin1String(kDataFolderLockName) +
                               QStringLiteral(".rmlock/Initial/ceph.jpg")));
    EXPECT_FALSE(names.contains(QStringLiteral("LocalUser/") + QLatin1String(kDataFolderPrivateMarkName)));

    // Backups of earlier versions carry the lock of the program that made them; a copy of another
    // folder may carry its mark.
    const QString older = MakeTestFolder(QStringLiteral("lock-older")) + QStringLiteral("/LocalUser");
    ASSERT_EQ(RunTool(QStringLiteral("cp"), {QStringLiteral("-a"), QDir::cleanPath(data), older}), 0);
    WriteFileBytes(older + QLatin1Char('/') + QLatin1String(kDataFolderLockName),
                   "4194303\nzevra\nelsewhere\n");
    const QString olderArchive = ZipDataFolder(older, Parent(older) + QStringLiteral("/older.zip"));
    ASSERT_TRUE(ZipInfoNames(olderArchive)
                    .contains(QStringLiteral("LocalUser/") + QLatin1String(kDataFolderPrivateMarkName)));

    for (const QString& archive : {backup, olderArchive}) {
        SCOPED_TRACE(archive.toStdString());
        QString setAside = QStringLiteral("unset");
        ASSERT_TRUE(RestoreBackup(archive, data, nullptr, &setAside));
        EXPECT_EQ(setAside, QString()); // neither lock nor mark is something to keep aside
        EXPECT_EQ(ReadFileBytes(lockPath), live);
        for (const QString& beside : besideLock)
            EXPECT_EQ(ReadFileBytes(lockPath + beside), "4242\nzevra\nelsewhere\n") << beside.toStdString();
        EXPECT_EQ(ReadFileBytes(oldPatient), "picture");
        EXPECT_TRUE(QFileInfo(markPath).isFile());
        QLockFile second(lockPath);
        second.setStaleLockTime(0);
        EXPECT_FALSE(second.tryLock(0)); // still held
    }
}

namespace {

// Restores into a data folder on a file system of its own (a tmpfs mounted on it in a private
// mount namespace of a child process) and tells how it went: 0 restored as expected, 1 refused, 3
// restored otherwise, 77 no mount could be made here.
int RestoreOntoAMountPoint(const QString& model, const QString& archive, const QString& data,
                           const QMap<QString, QByteArray>& expected) {
    const pid_t child = ::fork();
    if (child == 0) {
        const QByteArray target = QFile::encodeName(QDir::cleanPath(data));
        if (::unshare(CLONE_NEWNS) != 0 ||
            ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
            ::mount("tmpfs", target.constData(), "tmpfs", 0, "size=64m") != 0)
            ::_exit(77);
        struct stat inside {
        }, beside{};
        if (::stat(target.constData(), &inside) != 0 ||
            ::stat(QFile::encodeName(Parent(data)).constData(), &beside) != 0 ||
            inside.st_dev == beside.st_dev || !CopyFolder(model, data))
            ::_exit(2);
        QString setAside;
        const bool restored = RestoreBackup(archive, data, nullptr, &setAside);
        if (!restored)
            ::_exit(1);
        ::_exit(!setAside.isEmpty() && Snapshot(data) == expected ? 0 : 3);
    }
    int status = 0;
    EXPECT_EQ(::waitpid(child, &status, 0), child);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

} // namespace

TEST(BackupRestore, RestoresIntoADataFolderWhoseParentTakesNoStagingFolder) {
    const QString model = MakeDataFolder(QStringLiteral("mounted-model"));
    const QString archive = ZipDataFolder(model, MakeTestFolder(QStringLiteral("mounted-archive")) +
                                                     QStringLiteral("/2018-11-13.zip"));
    QMap<QString, QByteArray> expected = Snapshot(model);
    WriteFileBytes(model + QStringLiteral("王五/notes.txt"), "made since");
    expected.insert(QStringLiteral("Not in backup 2018-11-13/"), {});
    expected.insert(QStringLiteral("Not in backup 2018-11-13/王五/"), {});
    expected.insert(QStringLiteral("Not in backup 2018-11-13/王五/notes.txt"), "made since");

    // A parent that refuses new entries, as the folder above a mount point often does.
    const QString data = MakeTestFolder(QStringLiteral("read-only-parent")) + QStringLiteral("/LocalUser/");
    ASSERT_TRUE(CopyFolder(model, data));
    QFile::setPermissions(Parent(data), QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    bool restored = false;
    {
        CFilePermissionsBind bind;
        restored = RestoreBackup(archive, data);
    }
    QFile::setPermissions(Parent(data),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    EXPECT_TRUE(restored);
    EXPECT_EQ(Snapshot(data), expected);

    // A mount point: a rename between the data folder and its parent fails across file systems.
    const QString mounted = MakeTestFolder(QStringLiteral("mount-point")) + QStringLiteral("/LocalUser/");
    QDir().mkpath(mounted);
    const int outcome = RestoreOntoAMountPoint(model, archive, mounted, expected);
    if (outcome == 77)
        GTEST_SKIP() << "no file system could be mounted in a private mount namespace here";
    EXPECT_EQ(outcome, 0);
}

TEST(BackupRestore, CrashAtAnyPointEndsWhollyOldOrWhollyNewAfterTheNextStart) {
    // Since the backup: a picture changed, a patient added, the norms emptied.
    const QString model = MakeDataFolder(QStringLiteral("crash-model"));
    const QString archive = ZipDataFolder(model, MakeTestFolder(QStringLiteral("crash-archive")) +
                                                     QStringLiteral("/2018-11-13.zip"));
    WriteFileBytes(model + QStringLiteral("张三/Initial/ceph_0.jpg"), JpegLikeBytes(500, 99));
    StorePatient(QStringLiteral("王五"), {QStringLiteral("Initial")}, 20);
    SqliteCli(theApp.GetMeasurementDbPath(), QStringLiteral("DELETE FROM MeasureSample;"));

    // A fresh copy of the changed data folder, alone in a folder of its own.
    const auto copyOfModel = [&model](const QString& label) {
        const QString parent = MakeTestFolder(QStringLiteral("crash/") + label);
        EXPECT_EQ(RunTool(QStringLiteral("cp"), {QStringLiteral("-a"), QDir::cleanPath(model),
                                                 parent + QStringLiteral("/LocalUser")}),
                  0);
        return parent + QStringLiteral("/LocalUser/");
    };
    const QString finished = copyOfModel(QStringLiteral("finished"));
    const QMap<QString, QByteArray> oldState = Snapshot(Parent(finished));
    ASSERT_FALSE(RestoreKilledAt(0, archive, finished));
    const QMap<QString, QByteArray> newState = Snapshot(Parent(finished));
    ASSERT_NE(newState, oldState);

    // Every crash point in turn, until the restore gets through without meeting it.
    int crashAt = 1;
    for (;; ++crashAt) {
        ASSERT_LT(crashAt, 10000);
        SCOPED_TRACE(crashAt);
        const QString data = copyOfModel(QString::number(crashAt));
        ASSERT_EQ(Snapshot(Parent(data)), oldState);
        const bool killed = RestoreKilledAt(crashAt, archive, data);
        EXPECT_TRUE(RecoverInterruptedChanges(data));
        const QMap<QString, QByteArray> after = Snapshot(Parent(data));
        EXPECT_TRUE(after == oldState || after == newState);
        EXPECT_TRUE(QFileInfo(data + QStringLiteral("patients.db")).isFile());
        EXPECT_EQ(MissingListedFiles(data), QStringList());
        EXPECT_EQ(QDir(Parent(data)).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                  QStringList{QStringLiteral("LocalUser")});
        if (!killed)
            break;
    }
    // Moves, journal writes and clean-up steps: many points, not one.
    EXPECT_GT(crashAt, 10);
}

TEST(BackupRestore, TheProgramsOwnEntriesNeverComeFromAnArchive) {
    // An archive that carries what only a running program keeps in its data folder: a download's
    // journal that names the user's files outside, its staging folder, an import's staging folder
    // and a lock naming another process.
    const QString target = MakeDataFolder(QStringLiteral("own-entries/target"));
    const QString outside = MakeTestFolder(QStringLiteral("own-entries/outside"));
    WriteFileBytes(outside + QStringLiteral("/victim/letter.txt"), "letter");
    const QString source = MakeDataFolder(QStringLiteral("own-entries/source"));
    const QString evil = QLatin1String(kDownloadStagingPrefix) + QStringLiteral("evil");
    {
        CChangeJournal journal;
        change_journal_head head;
        head.kind = QStringLiteral("download");
        head.staging = target + evil;
        head.replaced = target + evil + QStringLiteral("/replaced");
        head.target = target;
        ASSERT_TRUE(journal.Begin(source + evil + QStringLiteral(".journal"), head));
        ASSERT_TRUE(journal.RecordMove(target + evil + QStringLiteral("/x"),
                                       outside + QStringLiteral("/victim"), QString()));
        journal.Keep();
    }
    WriteFileBytes(source + evil + QStringLiteral("/kept.txt"), "staged");
    WriteFileBytes(source + QLatin1String(kImportStagingPrefix) + QStringLiteral("q/x.jpg"), "staged");
    WriteFileBytes(source + QLatin1String(kDataFolderLockName), "4242\nzevra\nelsewhere\n");
    // And the side file a start of it left beside that lock.
    const QString side = QLatin1String(kDataFolderLockName) + QStringLiteral(".1a2b3c4d-4242.Ab12Cd");
    WriteFileBytes(source + side, "4242\nzevra\nelsewhere\n");
    const QString archive = ZipDataFolder(source, Parent(source) + QStringLiteral("/2018-11-13.zip"));
    const QMap<QString, QByteArray> outsideBefore = Snapshot(outside);
    WriteFileBytes(target + QLatin1String(kDataFolderLockName), "the running program's lock");
    // A start of the running program's own, caught midway beside its lock.
    const QString ownSide = QLatin1String(kDataFolderLockName) + QStringLiteral(".rm-2f0a");
    WriteFileBytes(target + ownSide, "a guard of the running program's");

    ASSERT_TRUE(RestoreBackup(archive, target));
    EXPECT_EQ(QDir(target).entryList({QStringLiteral(".*")},
                                     QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              (QStringList{QLatin1String(kDataFolderLockName), ownSide}));
    EXPECT_EQ(ReadFileBytes(target + QLatin1String(kDataFolderLockName)), "the running program's lock");
    EXPECT_EQ(ReadFileBytes(target + ownSide), "a guard of the running program's");
    EXPECT_TRUE(QFileInfo(target + QStringLiteral("张三/Initial/ceph_0.jpg")).isFile());
    // The next start finds nothing to play back.
    EXPECT_TRUE(RecoverInterruptedChanges(target));
    EXPECT_EQ(Snapshot(outside), outsideBefore);
}

TEST(BackupRestore, ARestoreCutShortInAFolderMovedSinceIsKeptUntilItCanBePlaced) {
    const QString model = MakeDataFolder(QStringLiteral("moved-model"));
    const QString archive = ZipDataFolder(model, MakeTestFolder(QStringLiteral("moved-archive")) +
                                                     QStringLiteral("/2018-11-13.zip"));
    WriteFileBytes(model + QStringLiteral("张三/Initial/ceph_0.jpg"), JpegLikeBytes(500, 99));
    SqliteCli(theApp.GetMeasurementDbPath(), QStringLiteral("DELETE FROM MeasureSample;"));
    const QString journalFilter = QStringLiteral("*.journal");
    // The journal a killed restore left, wherever it lies in `parent`, and how many moves it holds.
    const auto journalIn = [&](const QString& parent) {
        QDirIterator it(parent, {journalFilter}, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
        return it.hasNext() ? it.next() : QString();
    };

    // Killed once some of the archive had moved in: the data folder holds part of each.
    for (int crashAt = 1;; ++crashAt) {
        ASSERT_LT(crashAt, 200);
        const QString home = MakeTestFolder(QStringLiteral("moved/%1").arg(crashAt));
        const QString parent = home + QStringLiteral("/clinic");
        ASSERT_TRUE(QDir().mkpath(parent));
        ASSERT_EQ(RunTool(QStringLiteral("cp"), {QStringLiteral("-a"), QDir::cleanPath(model),
                                                 parent + QStringLiteral("/LocalUser")}),
                  0);
        const QString data = parent + QStringLiteral("/LocalUser/");
        const QMap<QString, QByteArray> oldState = Snapshot(parent);
        ASSERT_TRUE(RestoreKilledAt(crashAt, archive, data));
        const QString journal = journalIn(parent);
        if (journal.isEmpty() || ReadFileBytes(journal).count("\"move\"") < 2)
            continue;
        SCOPED_TRACE(crashAt);

        // The clinic's folder is renamed (or mounted elsewhere) before the next start.
        const QString moved = home + QStringLiteral("/clinic-moved");
        ASSERT_TRUE(QDir().rename(parent, moved));
        const QMap<QString, QByteArray> cutShort = Snapshot(moved);
        change_recovery_failure failure;
        EXPECT_FALSE(RecoverInterruptedChanges(moved + QStringLiteral("/LocalUser/"), &failure));
        EXPECT_EQ(failure.problem, CRecoveryProblem::Unplaceable);
        EXPECT_EQ(failure.journal, journalIn(moved));
        EXPECT_EQ(Snapshot(moved), cutShort) << "nothing deleted, nothing moved";
        const QString text = UnsettledChangeText(moved + QStringLiteral("/LocalUser/"), failure);
        EXPECT_TRUE(text.contains(failure.journal)) << text.toStdString();
        EXPECT_TRUE(text.contains(QStringLiteral("Move it back there"))) << text.toStdString();

        // Back where it was, the change is undone whole.
        ASSERT_TRUE(QDir().rename(moved, parent));
        EXPECT_TRUE(RecoverInterruptedChanges(data));
        EXPECT_EQ(Snapshot(parent), oldState);
        break;
    }
}
