// Start-up in its order and the shut-down after it, for every place where start-up can stop:
// which steps ran, and whether the exit wrote the configuration file and made the backup.
#include "core/app/AppStartup.h"
#include "core/app/PlovitanApp.h"
#include "core/base/ImageFileCheck.h"
#include "core/base/ZipTestSupport.h"
#include "core/cloud/CloudRequest.h"
#include "core/database/PatientDB.h"
#include "core/database/SqlTransaction.h"
#include "core/patient/ChangeJournal.h"
#include "core/platform/LockFiles.h"
#include "core/platform/Settings.h"
#include "support/TestSupport.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QSysInfo>

#include <gtest/gtest.h>

#include <sqlite3.h>
#include <sys/stat.h>

#include <fcntl.h>
#include <sched.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <functional>
#include <optional>
#include <random>
#include <thread>
#include <utility>

namespace {

// A configuration file that names an existing data folder, as a good earlier run leaves it.
QString WriteGoodConfig(const QString& home) {
    const QString data = home + "/patients/";
    QDir().mkpath(data + "measurement");
    CPlovitanApp writer;
    writer.m_config.PatientsDir = data;
    writer.m_config.usrName = QStringLiteral("13800000000");
    QDir().mkpath(writer.GetLoginFolder());
    EXPECT_TRUE(writer.WriteUserConfig(writer.GetNetUserIniPath()));
    return data;
}

// The lock of the data folder `data`, or the instance lock of the configuration root.
QString LockPath(const QString& data, bool dataFolder) {
    return dataFolder ? data + kDataFolderLockName : theApp.GetConfigRoot() + "/zevra.lock";
}

// A patient row naming `name`, as the program stores one, in the folder's database.
void StorePatientRow(const QString& data, const QString& name) {
    CPatientDB db;
    ASSERT_EQ(db.OpenPatientDB(data + "patients.db"), 0);
    CPatient patient;
    patient.PatientName = name;
    patient.PatientDir = name;
    ASSERT_EQ(db.InsertPatient(&patient), 0);
}

mode_t Mode(const QString& path) {
    struct stat st {};
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_mode & 07777 : 0;
}

TEST(Startup, StepsInOrderAndWhatTheExitWrites) {
    struct Case {
        const char* what;
        std::function<void(const QString& home, const QString& data)> prepare;
        bool makeWindow;
        bool hasSignIn;
        bool signIn;
        CStartupStep reached;
        QStringList calls;
        bool written; // configuration file and backup at exit
        QString message;
    };
    const QStringList all = {"window", "show", "sign-in", "browser"};
    const auto none = [](const QString&, const QString&) {};
    const Case cases[] = {
        {"runs to the message loop", none, true, true, true, CStartupStep::Running, all, true, {}},
        {"no sign-in dialog yet",
         none,
         true,
         false,
         true,
         CStartupStep::Running,
         {"window", "show", "browser"},
         true,
         {}},
        {"sign-in cancelled",
         none,
         true,
         true,
         false,
         CStartupStep::SignIn,
         {"window", "show", "sign-in"},
         true,
         {}},
        {"main window fails",
         none,
         false,
         true,
         true,
         CStartupStep::MainWindow,
         {"window"},
         true,
         "Failed to create main frame of Zevra!"},
        {"patient database fails",
         [](const QString&, const QString& data) { QDir().mkpath(data + "patients.db"); },
         true,
         true,
         true,
         CStartupStep::PatientDatabase,
         {},
         true,
         "*"},
        {"configuration stops: the data folder's measurement folder can't be made",
         [](const QString&, const QString& data) {
             QDir(data).removeRecursively();
             QDir().mkpath(data);
             QFile f(data + "measurement");
             ASSERT_TRUE(f.open(QIODevice::WriteOnly));
         },
         true,
         true,
         true,
         CStartupStep::FoldersAndConfig,
         {},
         false,
         "*"},
        {"another instance runs",
         none,
         true,
         true,
         true,
         CStartupStep::InstanceGuard,
         {},
         false,
         "There is already a Zevra instance running!"},
    };
    int n = 0;
    for (const Case& c : cases) {
        const QString home = MakeTestFolder(QStringLiteral("startup-%1").arg(++n));
        CHomeGuard guard(home);
        const QString data = WriteGoodConfig(home);
        c.prepare(home, data);
        const QString ini = theApp.GetNetUserIniPath();
        const QByteArray before = ReadFileBytes(ini);
        CPlovitanApp first; // the instance already running, for the guard's case
        if (c.reached == CStartupStep::InstanceGuard) {
            ASSERT_FALSE(first.CheckSingleInstance()) << c.what;
        }
        Recorder().Clear();

        QStringList calls;
        CStartupHooks hooks;
        hooks.createMainWindow = [&] { return calls << "window", c.makeWindow; };
        hooks.showMainWindow = [&] { calls << "show"; };
        if (c.hasSignIn)
            hooks.signIn = [&] { return calls << "sign-in", c.signIn; };
        hooks.browsePatients = [&] { calls << "browser"; };
        EXPECT_EQ(theApp.InitInstance(hooks), c.reached == CStartupStep::Running) << c.what;
        EXPECT_EQ(theApp.GetStartupStep(), c.reached) << c.what;
        EXPECT_EQ(calls, c.calls) << c.what;
        if (c.message == "*")
            EXPECT_FALSE(Recorder().Messages().isEmpty()) << c.what;
        else
            EXPECT_EQ(Recorder().Messages(), c.message.isEmpty() ? QStringList() : QStringList{c.message})
                << c.what;

        // Whatever the record holds now is what an exit would write.
        theApp.m_config.usrName = QStringLiteral("13900000000");
        theApp.m_config.BackupPeriod = 1;
        EXPECT_EQ(theApp.ExitInstance(), 0);
        const QByteArray after = ReadFileBytes(ini);
        EXPECT_EQ(after.contains("usrName:13900000000"), c.written) << c.what;
        if (!c.written) {
            EXPECT_EQ(after, before) << c.what;
        }
        EXPECT_EQ(QFileInfo::exists(theApp.GetBackupArchivePath(QDate::currentDate())), c.written) << c.what;
    }
}

TEST(Startup, TheDataFolderIsTheUsersAloneAndOneProcessAtATime) {
    const QString home = MakeTestFolder(QStringLiteral("data-folder-lock"));
    CHomeGuard guard(home);
    const QString data = WriteGoodConfig(home);
    const auto mode = [](const QString& path) { return QFileInfo(path).permissions() & 0x7777; };
    // Left open to every account, as an earlier version made it, with what is in it.
    const auto open = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner |
                      QFileDevice::ReadOther | QFileDevice::ExeOther;
    StorePatientRow(data, "Ann");
    WriteFileBytes(data + "Ann/Initial/ceph.jpg", "picture");
    for (const QString& path : {data, data + "Ann", data + "Ann/Initial", data + "Ann/Initial/ceph.jpg"})
        ASSERT_TRUE(QFile::setPermissions(path, open));
    CStartupHooks hooks;
    hooks.createMainWindow = [] { return true; };

    // Another process (here under another profile) works in the folder: this start stops, says
    // who has it, and writes nothing at exit.
    const QByteArray iniBefore = ReadFileBytes(theApp.GetNetUserIniPath());
    {
        CPlovitanApp other;
        other.m_config.PatientsDir = data;
        ASSERT_TRUE(other.LockDataFolder());
        Recorder().Clear();
        EXPECT_FALSE(theApp.InitInstance(hooks));
        EXPECT_EQ(theApp.GetStartupStep(), CStartupStep::FoldersAndConfig);
        ASSERT_EQ(Recorder().Messages().size(), 1);
        const QString message = Recorder().Messages().front();
        EXPECT_TRUE(message.contains(data)) << message.toStdString();
        EXPECT_TRUE(message.contains(QStringLiteral("process %1").arg(QCoreApplication::applicationPid())))
            << message.toStdString();
        EXPECT_TRUE(message.contains(QFileInfo(data).owner())) << message.toStdString();
        theApp.ExitInstance();
        EXPECT_EQ(ReadFileBytes(theApp.GetNetUserIniPath()), iniBefore);
    }

    // Once it is gone the program starts; the folder is closed to other accounts and what the
    // program makes in it is the user's alone.
    Recorder().Clear();
    EXPECT_TRUE(theApp.InitInstance(hooks));
    EXPECT_TRUE(Recorder().Messages().isEmpty());
    EXPECT_EQ(mode(data), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner |
                              QFileDevice::ReadUser | QFileDevice::WriteUser | QFileDevice::ExeUser);
    EXPECT_EQ(mode(data + "patients.db"), QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                              QFileDevice::ReadUser | QFileDevice::WriteUser);
    for (const QString& path : {data + "Ann", data + "Ann/Initial", data + "Ann/Initial/ceph.jpg"})
        EXPECT_EQ(mode(path), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner |
                                  QFileDevice::ReadUser | QFileDevice::WriteUser | QFileDevice::ExeUser)
            << path.toStdString();
    {
        CPlovitanApp other;
        other.m_config.PatientsDir = data;
        EXPECT_FALSE(other.LockDataFolder()) << "the running program holds the folder";
    }
    theApp.m_config.BackupPeriod = 1;
    EXPECT_EQ(theApp.ExitInstance(), 0);
    const QString backup = theApp.GetBackupArchivePath(QDate::currentDate());
    ASSERT_TRUE(QFileInfo::exists(backup));
    EXPECT_EQ(mode(backup), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadUser |
                                QFileDevice::WriteUser);
}

TEST(Startup, AnOpenFolderIsClosedAtTheFirstStartOnly) {
    const QString home = MakeTestFolder(QStringLiteral("data-folder-closed-once"));
    CHomeGuard guard(home);
    const QString data = WriteGoodConfig(home);
    StorePatientRow(data, "Ann");
    WriteFileBytes(data + "Ann/Initial/ceph.jpg", "picture");
    ASSERT_EQ(::chmod(QFile::encodeName(data + "Ann").constData(), 0755), 0);
    ASSERT_EQ(::chmod(QFile::encodeName(data + "Ann/Initial/ceph.jpg").constData(), 0644), 0);
    CStartupHooks hooks;
    hooks.createMainWindow = [] { return true; };

    Recorder().Clear();
    ASSERT_TRUE(theApp.InitInstance(hooks));
    EXPECT_EQ(Mode(data + "Ann"), 0700u);
    EXPECT_EQ(Mode(data + "Ann/Initial/ceph.jpg"), 0600u);
    theApp.ExitInstance();

    // Opened again by hand: a later start does not look through the folder again.
    ASSERT_EQ(::chmod(QFile::encodeName(data + "Ann/Initial/ceph.jpg").constData(), 0644), 0);
    ASSERT_TRUE(theApp.InitInstance(hooks));
    EXPECT_TRUE(Recorder().Messages().isEmpty());
    EXPECT_EQ(Mode(data + "Ann/Initial/ceph.jpg"), 0644u);
    theApp.ExitInstance();
}

// The staging folder of the download that WriteDownloadCutShort leaves.
QString CutShortStaging(const QString& data) {
    return data + kDownloadStagingPrefix + "x1y2z3";
}

// A download into `data` that had placed its new point file when the program died, before or after
// its database commit (the counter in its journal then differs from the file's). `placedAt`, when
// given, is where the journal says the file went. Returns the file placed.
QString WriteDownloadCutShort(const QString& data, bool committed, const QString& placedAt = QString()) {
    {
        CPatientDB db;
        EXPECT_EQ(db.OpenPatientDB(data + "patients.db"), 0);
    }
    uint32_t counter = 0;
    EXPECT_TRUE(ReadChangeCounter(QFile::encodeName(data + "patients.db").constData(), counter));
    const QString staging = CutShortStaging(data);
    const QString placed = data + "Ann/Initial/a.pt";
    WriteFileBytes(placed, "new points");
    WriteFileBytes(staging + "/replaced/0", "old points");
    CChangeJournal journal;
    change_journal_head head;
    head.kind = "download";
    head.staging = staging;
    head.replaced = staging + "/replaced";
    head.target = data + "Ann";
    head.database = data + "patients.db";
    head.counter = committed ? counter - 1 : counter;
    EXPECT_TRUE(journal.Begin(ChangeJournalPath(staging), head));
    EXPECT_TRUE(journal.RecordMove(staging + "/content/Ann/Initial/a.pt",
                                   placedAt.isEmpty() ? placed : placedAt, staging + "/replaced/0"));
    journal.Keep(); // as the crash left it
    return placed;
}

TEST(Startup, AChangeACrashCutShortIsSettledBeforeTheDatabaseOpens) {
    // A download that had replaced one point file when the program died: before the database's
    // commit it is undone, after it the new file stays; either way nothing is left staged.
    struct Case {
        const char* what;
        bool committed;
        QByteArray kept;
        bool start; // found by the start, or by taking the folder later (sign-in, Option)
    } cases[] = {{"before the commit", false, "old points", true},
                 {"after the commit", true, "new points", true},
                 {"before the commit, folder taken later", false, "old points", false},
                 {"after the commit, folder taken later", true, "new points", false}};
    int n = 0;
    for (const Case& c : cases) {
        const QString home = MakeTestFolder(QStringLiteral("startup-recovery-%1").arg(++n));
        CHomeGuard guard(home);
        const QString data = WriteGoodConfig(home);
        const QString placed = WriteDownloadCutShort(data, c.committed);
        if (!c.start) {
            CPlovitanApp taking;
            taking.m_config.PatientsDir = data;
            ASSERT_TRUE(taking.LockDataFolder()) << c.what;
            EXPECT_EQ(ReadFileBytes(placed), c.kept) << c.what;
            EXPECT_EQ(QDir(data).entryList({".*"}, QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                      (QStringList{".zevra-data.lock", ".zevra-data.private"}))
                << c.what;
            continue;
        }
        CStartupHooks hooks;
        hooks.createMainWindow = [] { return true; };
        Recorder().Clear();
        ASSERT_TRUE(theApp.InitInstance(hooks)) << c.what;
        EXPECT_EQ(ReadFileBytes(placed), c.kept) << c.what;
        EXPECT_EQ(QDir(data).entryList({".*"}, QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                  (QStringList{".zevra-data.lock", ".zevra-data.private"}))
            << c.what;
        theApp.ExitInstance();
    }
}

TEST(Startup, AnExitThatCannotWriteTheConfigurationNamesTheFile) {
    const QString home = MakeTestFolder(QStringLiteral("startup-exit-unwritable"));
    CHomeGuard guard(home);
    WriteGoodConfig(home);
    CStartupHooks hooks;
    hooks.createMainWindow = [] { return true; };
    ASSERT_TRUE(theApp.InitInstance(hooks));
    const QString ini = theApp.GetNetUserIniPath();
    // A folder in the file's place: no file can be written there, whatever rights the test has.
    ASSERT_TRUE(QFile::remove(ini));
    ASSERT_TRUE(QDir().mkpath(ini));
    Recorder().Clear();
    EXPECT_EQ(theApp.ExitInstance(), 0);
    EXPECT_EQ(Recorder().Messages(), QStringList{"Failed to write the configuration file '" + ini + "'!"});
}

TEST(Startup, GuardPassesOnceTheOtherInstanceIsGone) {
    CHomeGuard guard(MakeTestFolder(QStringLiteral("guard")));
    Recorder().Clear();
    {
        CPlovitanApp first;
        ASSERT_FALSE(first.CheckSingleInstance());
        CPlovitanApp second;
        EXPECT_TRUE(second.CheckSingleInstance());
        EXPECT_FALSE(first.CheckSingleInstance()) << "the first instance keeps running";
    }
    CPlovitanApp next;
    EXPECT_FALSE(next.CheckSingleInstance());
    EXPECT_EQ(Recorder().Messages(), QStringList{"There is already a Zevra instance running!"});
}

TEST(Startup, AppliesTheProfilesImageLimitAndCloudDeadlines) {
    const QString home = MakeTestFolder(QStringLiteral("image-limit"));
    CHomeGuard guard(home);
    WriteGoodConfig(home);
    const int before = QImageReader::allocationLimit();
    const CCloudTimeouts timeoutsBefore = CloudGetTimeouts();
    OpenProfile()->setValue(QLatin1String(kImageAllocationLimitKey), 300);
    OpenProfile()->setValue(QLatin1String(kCloudRequestDeadlineKey), 2500);
    OpenProfile()->setValue(QLatin1String(kCloudTransferDeadlineKey), "not a number");
    OpenProfile()->setValue(QLatin1String(kCloudTransferRateKey), -5);
    CStartupHooks hooks; // no main window: start-up stops after the profile and the folders
    EXPECT_FALSE(theApp.InitInstance(hooks));
    EXPECT_EQ(theApp.GetStartupStep(), CStartupStep::MainWindow);
    EXPECT_EQ(QImageReader::allocationLimit(), 300);
    // A value that is no positive number keeps the default.
    EXPECT_EQ(CloudGetTimeouts().requestDeadlineMs, 2500);
    EXPECT_EQ(CloudGetTimeouts().transferDeadlineMs, CCloudTimeouts().transferDeadlineMs);
    EXPECT_EQ(CloudGetTimeouts().transferBytesPerSecond, CCloudTimeouts().transferBytesPerSecond);
    theApp.ExitInstance();
    for (const char* key : {kImageAllocationLimitKey, kCloudRequestDeadlineKey, kCloudTransferDeadlineKey,
                            kCloudTransferRateKey})
        OpenProfile()->remove(QLatin1String(key));
    QImageReader::setAllocationLimit(before);
    CloudSetTimeouts(timeoutsBefore);
    Recorder().Clear();
}

// Another program holding the patient database exclusively, until `releaseAfterMs` have passed
// (0: until it is destroyed).
class CDatabaseHolder {
public:
    CDatabaseHolder(const QString& path, int releaseAfterMs) {
        EXPECT_EQ(sqlite3_open(QFile::encodeName(path).constData(), &m_db), SQLITE_OK);
        EXPECT_EQ(sqlite3_exec(m_db, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);
        if (releaseAfterMs > 0)
            m_release = std::thread([this, releaseAfterMs] {
                std::this_thread::sleep_for(std::chrono::milliseconds(releaseAfterMs));
                Release();
            });
    }
    ~CDatabaseHolder() {
        if (m_release.joinable())
            m_release.join();
        else
            Release();
        sqlite3_close(m_db);
    }

private:
    void Release() { sqlite3_exec(m_db, "COMMIT", nullptr, nullptr, nullptr); }

    sqlite3* m_db = nullptr;
    std::thread m_release;
};

TEST(Startup, ADatabaseLockedForAMomentIsWaitedFor) {
    // Another program reads the database just as the program starts: the recovery waits for it
    // and still undoes the change that never committed.
    const QString home = MakeTestFolder(QStringLiteral("startup-briefly-locked"));
    CHomeGuard guard(home);
    const QString data = WriteGoodConfig(home);
    const QString placed = WriteDownloadCutShort(data, false);
    CStartupHooks hooks;
    hooks.createMainWindow = [] { return true; };
    Recorder().Clear();
    {
        CDatabaseHolder other(data + "patients.db", 300);
        EXPECT_TRUE(theApp.InitInstance(hooks));
    }
    EXPECT_TRUE(Recorder().Messages().isEmpty()) << Recorder().Messages().join('|').toStdString();
    EXPECT_EQ(ReadFileBytes(placed), "old points");
    EXPECT_FALSE(QFileInfo::exists(ChangeJournalPath(CutShortStaging(data))));
    theApp.ExitInstance();
}

TEST(Startup, AFolderWhoseInterruptedChangeCannotBeSettledStaysClosed) {
    struct Case {
        const char* what;
        std::function<void(const QString& home, const QString& data)> prepare;
        QString reason; // in the message
    };
    const Case cases[] = {
        {"its database is no database",
         [](const QString&, const QString& data) {
             WriteDownloadCutShort(data, false);
             WriteFileBytes(data + "patients.db", QByteArray(4096, 'x'));
         },
         "cannot be read"},
        {"its journal names a place outside the folder",
         [](const QString& home, const QString& data) {
             WriteFileBytes(home + "/elsewhere/a.pt", "the user's own file");
             WriteDownloadCutShort(data, false, home + "/elsewhere/a.pt");
         },
         "outside this folder"},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QString home = MakeTestFolder(QStringLiteral("startup-unsettled-%1").arg(++n));
        CHomeGuard guard(home);
        const QString data = WriteGoodConfig(home);
        c.prepare(home, data);
        const QByteArray iniBefore = ReadFileBytes(theApp.GetNetUserIniPath());
        const QMap<QString, QByteArray> before = Snapshot(home + "/patients");
        const QByteArray elsewhere = ReadFileBytes(home + "/elsewhere/a.pt");
        CStartupHooks hooks;
        hooks.createMainWindow = [] { return true; };
        Recorder().Clear();
        EXPECT_FALSE(theApp.InitInstance(hooks));
        EXPECT_EQ(theApp.GetStartupStep(), CStartupStep::FoldersAndConfig);
        ASSERT_EQ(Recorder().Messages().size(), 1);
        const QString message = Recorder().Messages().front();
        EXPECT_TRUE(message.contains(c.reason)) << message.toStdString();
        EXPECT_TRUE(message.contains(ChangeJournalPath(CutShortStaging(data)))) << message.toStdString();
        // Nothing of the change was deleted or moved; the exit writes nothing and backs nothing up.
        theApp.m_config.BackupPeriod = 1;
        theApp.ExitInstance();
        QMap<QString, QByteArray> after = Snapshot(home + "/patients");
        after.remove(kDataFolderLockName);
        EXPECT_EQ(after, before);
        EXPECT_EQ(ReadFileBytes(home + "/elsewhere/a.pt"), elsewhere);
        EXPECT_EQ(ReadFileBytes(theApp.GetNetUserIniPath()), iniBefore);
        EXPECT_FALSE(QFileInfo::exists(theApp.GetBackupArchivePath(QDate::currentDate())));
    }
}

TEST(Startup, ADatabaseLockedByAnotherProgramIsSaidToBe) {
    const QString home = MakeTestFolder(QStringLiteral("startup-locked"));
    CHomeGuard guard(home);
    const QString data = WriteGoodConfig(home);
    {
        CPatientDB db;
        ASSERT_EQ(db.OpenPatientDB(data + "patients.db"), 0);
    }
    CStartupHooks hooks;
    hooks.createMainWindow = [] { return true; };
    Recorder().Clear();
    {
        CDatabaseHolder other(data + "patients.db", 0);
        EXPECT_FALSE(theApp.InitInstance(hooks));
    }
    EXPECT_EQ(theApp.GetStartupStep(), CStartupStep::PatientDatabase);
    EXPECT_EQ(Recorder().Messages(), (QStringList{"The database '" + data +
                                                      "patients.db' is locked by another program: close that "
                                                      "program and try again!",
                                                  "Failed to setup patient data base!"}));
    theApp.ExitInstance();
}

TEST(Startup, ALockThatNoLiveProcessHoldsIsStale) {
    // A crash between creating a lock file and writing it leaves it empty.
    struct Case {
        const char* what;
        bool dataFolder; // the data folder's lock, or the instance lock
        bool live;       // a live holder whose file was emptied
    } cases[] = {
        {"empty instance lock", false, false},
        {"empty data folder lock", true, false},
        {"emptied instance lock of a live holder", false, true},
        {"emptied data folder lock of a live holder", true, true},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QString home = MakeTestFolder(QStringLiteral("startup-stale-lock-%1").arg(++n));
        CHomeGuard guard(home);
        const QString data = WriteGoodConfig(home);
        const QString lock = LockPath(data, c.dataFolder);
        CPlovitanApp holder;
        holder.m_config.PatientsDir = data;
        if (c.live) {
            ASSERT_TRUE(c.dataFolder ? holder.LockDataFolder() : !holder.CheckSingleInstance());
        }
        WriteFileBytes(lock, QByteArray());
        CStartupHooks hooks;
        hooks.createMainWindow = [] { return true; };
        Recorder().Clear();
        EXPECT_EQ(theApp.InitInstance(hooks), !c.live);
        EXPECT_EQ(Recorder().Messages().size(), c.live ? 1 : 0)
            << Recorder().Messages().join('|').toStdString();
        if (c.live && c.dataFolder) {
            // The emptied file no longer says which process holds it: the message names none.
            EXPECT_EQ(Recorder().Messages(),
                      QStringList{"The data folder '" + data + "' is in use by another Zevra (user " +
                                  QFileInfo(lock).owner() + ")!\nClose it there first."});
        }
        theApp.ExitInstance();
    }
}

// Another process that holds the advisory lock on a file for as long as this object lives, as a
// running program holds its lock file.
class CLockHolderProcess {
public:
    explicit CLockHolderProcess(const QString& path) {
        const QByteArray name = QFile::encodeName(path);
        int ready[2];
        int release[2];
        if (::pipe2(ready, O_CLOEXEC) != 0 || ::pipe2(release, O_CLOEXEC) != 0)
            return;
        m_child = ::fork();
        if (m_child == 0) {
            // Only system calls from here on: the parent may have threads.
            ::close(ready[0]);
            ::close(release[1]);
            const int fd = ::open(name.constData(), O_RDONLY);
            const char status = fd >= 0 && ::flock(fd, LOCK_EX | LOCK_NB) == 0 ? 'y' : 'n';
            (void)!::write(ready[1], &status, 1);
            char byte = 0;
            (void)!::read(release[0], &byte, 1); // returns once the parent lets go
            ::_exit(0);
        }
        ::close(ready[1]);
        ::close(release[0]);
        m_release = release[1];
        char status = 'n';
        m_holding = m_child > 0 && ::read(ready[0], &status, 1) == 1 && status == 'y';
        ::close(ready[0]);
    }
    ~CLockHolderProcess() {
        if (m_release >= 0)
            ::close(m_release);
        if (m_child > 0)
            ::waitpid(m_child, nullptr, 0);
    }
    CLockHolderProcess(const CLockHolderProcess&) = delete;
    CLockHolderProcess& operator=(const CLockHolderProcess&) = delete;

    bool Holding() const { return m_holding; }

private:
    pid_t m_child = -1;
    int m_release = -1;
    bool m_holding = false;
};

// The id of a process that has ended.
qint64 EndedProcessId() {
    const pid_t child = ::fork();
    if (child == 0)
        ::_exit(0);
    ::waitpid(child, nullptr, 0);
    return child;
}

TEST(Startup, ALockNoProcessHoldsIsTakenWhateverItNamesAndAHeldOneNever) {
    const QByteArray otherHost = "4242\nzevra\nworkstation-7\n";
    const QByteArray endedHere =
        QByteArray::number(EndedProcessId()) + "\nzevra\n" + QSysInfo::machineHostName().toUtf8() + "\n";
    struct Case {
        const char* what;
        bool dataFolder; // the data folder's lock, or the instance lock
        QByteArray line;
        bool held;             // by another process, through the advisory lock
        const char* sideEntry; // an entry named after the lock, beside it
    } cases[] = {
        {"data folder lock naming another host", true, otherHost, false, nullptr},
        {"instance lock naming another host", false, otherHost, false, nullptr},
        {"held data folder lock naming another host", true, otherHost, true, nullptr},
        {"held instance lock naming another host", false, otherHost, true, nullptr},
        // A patient folder made before such names were kept, where the stale removal of the lock
        // library puts its side file.
        {"data folder lock of an ended process beside a patient named after its side file", true, endedHere,
         false, ".zevra-data.lock.rmlock"},
        {"data folder lock naming another host beside a patient named after its side file", true, otherHost,
         false, ".zevra-data.lock.rmlock"},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QString home = MakeTestFolder(QStringLiteral("startup-foreign-lock-%1").arg(++n));
        CHomeGuard guard(home);
        const QString data = WriteGoodConfig(home);
        const QString lock = LockPath(data, c.dataFolder);
        WriteFileBytes(lock, c.line);
        if (c.sideEntry) {
            WriteFileBytes(data + c.sideEntry + "/Initial/ceph.jpg", "picture");
        }
        std::unique_ptr<CLockHolderProcess> holder;
        if (c.held) {
            holder = std::make_unique<CLockHolderProcess>(lock);
            ASSERT_TRUE(holder->Holding());
        }
        const QByteArray iniBefore = ReadFileBytes(theApp.GetNetUserIniPath());
        CStartupHooks hooks;
        hooks.createMainWindow = [] { return true; };
        Recorder().Clear();
        EXPECT_EQ(theApp.InitInstance(hooks), !c.held);
        if (c.held) {
            const QString expected =
                c.dataFolder
                    ? "The data folder '" + data + "' is in use by another Zevra (user " +
                          QFileInfo(lock).owner() + ", process 4242 on workstation-7)!\nClose it there first."
                    : QStringLiteral("There is already a Zevra instance running!");
            EXPECT_EQ(Recorder().Messages(), QStringList{expected});
            EXPECT_EQ(theApp.GetStartupStep(),
                      c.dataFolder ? CStartupStep::FoldersAndConfig : CStartupStep::InstanceGuard);
            EXPECT_EQ(ReadFileBytes(lock), c.line) << "a held lock is left as it is";
        } else {
            EXPECT_TRUE(Recorder().Messages().isEmpty()) << Recorder().Messages().join('|').toStdString();
            EXPECT_EQ(theApp.GetStartupStep(), CStartupStep::Running);
            EXPECT_TRUE(
                ReadFileBytes(lock).startsWith(QByteArray::number(QCoreApplication::applicationPid()) + '\n'))
                << "the lock now names this process";
        }
        if (c.sideEntry) {
            EXPECT_EQ(ReadFileBytes(data + c.sideEntry + "/Initial/ceph.jpg"), "picture");
        }
        theApp.ExitInstance();
        if (c.held) {
            EXPECT_EQ(ReadFileBytes(theApp.GetNetUserIniPath()), iniBefore)
                << "a refused start writes nothing";
        }
    }
}

TEST(Startup, AnEntryAtALocksPlaceThatIsNoLockFileIsLeftAloneAndNamed) {
    enum Kind { Fifo, Folder, LinkToAFile, DanglingLink };
    struct Case {
        const char* what;
        bool dataFolder; // the data folder's lock, or the instance lock
        Kind kind;
    } cases[] = {
        {"FIFO as the instance lock", false, Fifo},
        {"FIFO as the data folder lock", true, Fifo},
        {"folder as the instance lock", false, Folder},
        {"folder as the data folder lock", true, Folder},
        {"link to a file as the data folder lock", true, LinkToAFile},
        {"dangling link as the instance lock", false, DanglingLink},
        {"dangling link as the data folder lock", true, DanglingLink},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QString home = MakeTestFolder(QStringLiteral("startup-no-lock-file-%1").arg(++n));
        CHomeGuard guard(home);
        const QString data = WriteGoodConfig(home);
        const QString lock = LockPath(data, c.dataFolder);
        const QByteArray path = QFile::encodeName(lock);
        const QString target = home + "/elsewhere.txt";
        switch (c.kind) {
        case Fifo:
            ASSERT_EQ(::mkfifo(path.constData(), 0600), 0);
            break;
        case Folder:
            ASSERT_TRUE(QDir().mkpath(lock));
            break;
        case LinkToAFile:
            WriteFileBytes(target, "not a lock");
            ASSERT_TRUE(QFile::link(target, lock));
            break;
        case DanglingLink:
            ASSERT_TRUE(QFile::link(home + "/nowhere", lock));
            break;
        }
        const QByteArray iniBefore = ReadFileBytes(theApp.GetNetUserIniPath());
        CStartupHooks hooks;
        hooks.createMainWindow = [] { return true; };
        Recorder().Clear();
        // A start that opened the FIFO would wait here for a writer that never comes.
        const bool started = theApp.InitInstance(hooks);
        struct stat st {};
        ASSERT_EQ(::lstat(path.constData(), &st), 0);
        if (c.kind == DanglingLink) {
            // A stale entry: removed, and the start takes the lock.
            EXPECT_TRUE(started);
            EXPECT_TRUE(Recorder().Messages().isEmpty()) << Recorder().Messages().join('|').toStdString();
            EXPECT_TRUE(S_ISREG(st.st_mode));
            EXPECT_TRUE(ReadFileBytes(lock).startsWith(
                QByteArray::number(QCoreApplication::applicationPid()) + '\n'));
            theApp.ExitInstance();
            continue;
        }
        EXPECT_FALSE(started);
        EXPECT_EQ(Recorder().Messages(),
                  QStringList{"'" + lock +
                              "' stands where Zevra keeps its lock file, but it is not a lock file.\nMove it "
                              "away, then try again."});
        EXPECT_EQ(theApp.GetStartupStep(),
                  c.dataFolder ? CStartupStep::FoldersAndConfig : CStartupStep::InstanceGuard);
        // Left as it was.
        const bool kept = c.kind == Fifo     ? S_ISFIFO(st.st_mode)
                          : c.kind == Folder ? S_ISDIR(st.st_mode)
                                             : S_ISLNK(st.st_mode);
        EXPECT_TRUE(kept);
        if (c.kind == LinkToAFile) {
            EXPECT_EQ(ReadFileBytes(target), "not a lock");
        }
        theApp.ExitInstance();
        EXPECT_EQ(ReadFileBytes(theApp.GetNetUserIniPath()), iniBefore) << "a refused start writes nothing";
    }
}

// A start in another process, held right after it opened the lock file it found (or made its own
// whole, not yet put in place) and before it locks it, until the test lets it go on; it then keeps
// what it got until it is killed. It starts either the program's way (the data folder's lock or the
// instance lock), or as lock files were taken before: made exclusively at the lock's place, then
// locked without looking at the place again. Held at a stale link (or a stale lock file), the
// program's start is held once it found it and before it removes it.
class CHeldStart {
public:
    enum Kind { ProgramsOwn, ProgramsOwnAtStaleLink, ProgramsOwnAtStaleFile, MadeExclusively };

    CHeldStart(const QString& data, bool dataFolder, Kind kind) {
        const QByteArray name = QFile::encodeName(LockPath(data, dataFolder));
        int opened[2];
        int go[2];
        int result[2];
        if (::pipe2(opened, O_CLOEXEC) != 0 || ::pipe2(go, O_CLOEXEC) != 0 || ::pipe2(result, O_CLOEXEC) != 0)
            return;
        m_child = ::fork();
        if (m_child == 0) {
            ::close(opened[0]);
            ::close(go[1]);
            ::close(result[0]);
            char begin = 0;
            if (::read(go[0], &begin, 1) != 1)
                ::_exit(1);
            bool paused = false;
            const auto pause = [&] {
                if (std::exchange(paused, true))
                    return; // only at the first file: one made after a holder let go is locked at once
                (void)!::write(opened[1], "o", 1);
                char byte = 0;
                (void)!::read(go[0], &byte, 1);
            };
            bool took = false;
            CPlovitanApp start; // holds what it takes until the process ends
            if (kind != MadeExclusively) {
                const CLockStep at = kind == ProgramsOwn              ? CLockStep::Opened
                                     : kind == ProgramsOwnAtStaleLink ? CLockStep::StaleLinkFound
                                                                      : CLockStep::StaleFileFound;
                SetLockFileStepHook([&](CLockStep step) {
                    if (step == at || (kind == ProgramsOwn && step == CLockStep::SideWritten))
                        pause();
                });
                start.m_config.PatientsDir = data;
                took = dataFolder ? start.LockDataFolder() : !start.CheckSingleInstance();
            } else {
                const QByteArray line = "4242\nzevra\nearlier-host\n";
                const int fd = ::open(name.constData(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
                if (fd >= 0) {
                    pause();
                    took = ::flock(fd, LOCK_EX | LOCK_NB) == 0 &&
                           ::write(fd, line.constData(), line.size()) == line.size();
                }
            }
            ::close(opened[1]); // a start that never paused is not waited for
            (void)!::write(result[1], took ? "y" : "n", 1);
            char byte = 0;
            (void)!::read(go[0], &byte, 1); // until killed
            ::_exit(0);
        }
        ::close(opened[1]);
        ::close(go[0]);
        ::close(result[1]);
        m_go = go[1];
        m_result = result[0];
        m_opened = opened[0];
    }
    ~CHeldStart() {
        Kill();
        if (m_go >= 0)
            ::close(m_go);
        if (m_result >= 0)
            ::close(m_result);
        if (m_opened >= 0)
            ::close(m_opened);
    }
    CHeldStart(const CHeldStart&) = delete;
    CHeldStart& operator=(const CHeldStart&) = delete;

    // Starts it, and returns once it has its lock file open and waits before locking it (true) or
    // has ended its start without (false). Forked earlier, so that it shares no open file of this
    // process's: a lock file this process held then would stay locked by the child.
    bool Start() {
        char byte = 'b';
        const bool opened = m_child > 0 && ::write(m_go, &byte, 1) == 1 && ::read(m_opened, &byte, 1) == 1;
        ::close(m_opened);
        m_opened = -1;
        return opened;
    }
    qint64 Pid() const { return m_child; }
    // Lets it lock; true when it took the lock.
    bool GoOn() {
        char byte = 'g';
        if (m_go < 0 || ::write(m_go, &byte, 1) != 1)
            return false;
        return ::read(m_result, &byte, 1) == 1 && byte == 'y';
    }
    // Ends it as a crash does: nothing it made is removed.
    void Kill() {
        if (m_child <= 0)
            return;
        ::kill(m_child, SIGKILL);
        ::waitpid(m_child, nullptr, 0);
        m_child = -1;
    }

private:
    pid_t m_child = -1;
    int m_go = -1;
    int m_result = -1;
    int m_opened = -1;
};

TEST(Startup, ALockIsNeverSharedWithAStartHeldBetweenMakingAndLockingItsFile) {
    // The held start made the lock file; another start comes meanwhile. However long the first is
    // held, the lock has one holder: the one that locked the file first.
    struct Case {
        const char* what;
        bool dataFolder; // the data folder's lock, or the instance lock
        CHeldStart::Kind kind;
    } cases[] = {
        {"instance lock, the program's start held", false, CHeldStart::ProgramsOwn},
        {"data folder lock, the program's start held", true, CHeldStart::ProgramsOwn},
        {"instance lock, a start that makes its file exclusively held", false, CHeldStart::MadeExclusively},
        {"data folder lock, a start that makes its file exclusively held", true, CHeldStart::MadeExclusively},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QString home = MakeTestFolder(QStringLiteral("startup-held-maker-%1").arg(++n));
        CHomeGuard guard(home);
        const QString data = WriteGoodConfig(home);
        const QString lock = LockPath(data, c.dataFolder);
        CHeldStart held(data, c.dataFolder, c.kind);
        ASSERT_TRUE(held.Start());
        // The program's own start puts its file in place only whole, once it holds it.
        ASSERT_EQ(QFileInfo(lock).isFile(), c.kind == CHeldStart::MadeExclusively);
        CStartupHooks hooks;
        hooks.createMainWindow = [] { return true; };
        Recorder().Clear();
        // Nobody holds a file at the lock's place yet: this start takes the lock.
        EXPECT_TRUE(theApp.InitInstance(hooks));
        EXPECT_TRUE(Recorder().Messages().isEmpty()) << Recorder().Messages().join('|').toStdString();
        EXPECT_FALSE(held.GoOn()) << "the held start must not lock the file this one holds";
        EXPECT_TRUE(
            ReadFileBytes(lock).startsWith(QByteArray::number(QCoreApplication::applicationPid()) + '\n'));
        theApp.ExitInstance();
        EXPECT_FALSE(QFileInfo::exists(lock));
    }
}

TEST(Startup, AStartHeldAtAStaleLinkNeverRemovesTheLockFileMadeMeanwhile) {
    // Both starts find a link that leads nowhere at the lock's place. The held one is let go only
    // after the other has removed the link and locked a file of its own there: that file stays.
    for (const bool dataFolder : {false, true}) {
        SCOPED_TRACE(dataFolder ? "data folder lock" : "instance lock");
        const QString home =
            MakeTestFolder(QStringLiteral("startup-held-at-link-%1").arg(dataFolder ? "data" : "instance"));
        CHomeGuard guard(home);
        const QString data = WriteGoodConfig(home);
        const QString lock = LockPath(data, dataFolder);
        QDir().mkpath(QFileInfo(lock).absolutePath());
        ASSERT_EQ(
            ::symlink(QFile::encodeName(home + "/nowhere").constData(), QFile::encodeName(lock).constData()),
            0);
        CHeldStart held(data, dataFolder, CHeldStart::ProgramsOwnAtStaleLink);
        ASSERT_TRUE(held.Start());
        CStartupHooks hooks;
        hooks.createMainWindow = [] { return true; };
        Recorder().Clear();
        EXPECT_TRUE(theApp.InitInstance(hooks));
        EXPECT_TRUE(Recorder().Messages().isEmpty()) << Recorder().Messages().join('|').toStdString();
        EXPECT_FALSE(held.GoOn()) << "the held start must not take the lock this one holds";
        EXPECT_TRUE(QFileInfo(lock).isFile());
        EXPECT_TRUE(
            ReadFileBytes(lock).startsWith(QByteArray::number(QCoreApplication::applicationPid()) + '\n'));
        theApp.ExitInstance();
        EXPECT_FALSE(QFileInfo::exists(lock));
    }
}

TEST(Startup, AStartHeldOnTheFileOfAHolderThatLetsGoTakesAFileOfItsOwn) {
    // The held start opened the running program's lock file; the program ends meanwhile, and the
    // held start then locks a file that is gone. It must take the lock on a file of its own, so
    // that the next start sees it held; once it is killed, its lock is free at once.
    for (const bool dataFolder : {false, true}) {
        SCOPED_TRACE(dataFolder ? "data folder lock" : "instance lock");
        const QString home =
            MakeTestFolder(QStringLiteral("startup-held-opener-%1").arg(dataFolder ? "data" : "instance"));
        CHomeGuard guard(home);
        const QString data = WriteGoodConfig(home);
        const QString lock = LockPath(data, dataFolder);
        CStartupHooks hooks;
        hooks.createMainWindow = [] { return true; };
        CHeldStart held(data, dataFolder, CHeldStart::ProgramsOwn);
        Recorder().Clear();
        ASSERT_TRUE(theApp.InitInstance(hooks));
        ASSERT_TRUE(held.Start());
        theApp.ExitInstance();
        EXPECT_TRUE(held.GoOn());
        EXPECT_TRUE(ReadFileBytes(lock).startsWith(QByteArray::number(held.Pid()) + '\n'));

        const QByteArray iniBefore = ReadFileBytes(theApp.GetNetUserIniPath());
        Recorder().Clear();
        EXPECT_FALSE(theApp.InitInstance(hooks));
        const QString expected =
            dataFolder
                ? QStringLiteral("The data folder '%1' is in use by another Zevra (user %2, process %3 on "
                                 "%4)!\nClose it there first.")
                      .arg(data, QFileInfo(lock).owner(), QString::number(held.Pid()),
                           QSysInfo::machineHostName())
                : QStringLiteral("There is already a Zevra instance running!");
        EXPECT_EQ(Recorder().Messages(), QStringList{expected});
        theApp.ExitInstance();
        EXPECT_EQ(ReadFileBytes(theApp.GetNetUserIniPath()), iniBefore) << "a refused start writes nothing";

        held.Kill();
        Recorder().Clear();
        EXPECT_TRUE(theApp.InitInstance(hooks));
        EXPECT_TRUE(Recorder().Messages().isEmpty()) << Recorder().Messages().join('|').toStdString();
        EXPECT_TRUE(
            ReadFileBytes(lock).startsWith(QByteArray::number(QCoreApplication::applicationPid()) + '\n'));
        theApp.ExitInstance();
    }
}

// Acts out a file system that refuses advisory locks (a network share whose lock service is not
// running): every lock the program asks for is answered with `error` while this object lives, in
// this process and in those it forks meanwhile.
class CLocksRefused {
public:
    explicit CLocksRefused(int error) {
        SetLockFileFlockHook([error](int, int) {
            errno = error;
            return -1;
        });
    }
    ~CLocksRefused() { SetLockFileFlockHook(nullptr); }
    CLocksRefused(const CLocksRefused&) = delete;
    CLocksRefused& operator=(const CLocksRefused&) = delete;
};

// What a drive answers the calls that put a file in place: 0 where it makes them. FAT and exFAT
// make no links (EPERM); some file systems cannot rename without replacing either (EINVAL).
struct place_answers {
    int link = 0;
    int rename = 0;
};

int AnswerPlaceCall(const place_answers& answers, CLockCall call, const char* from, const char* to) {
    const int error = call == CLockCall::Link ? answers.link : answers.rename;
    if (error != 0) {
        errno = error;
        return -1;
    }
    return call == CLockCall::Link ? ::link(from, to)
                                   : ::renameat2(AT_FDCWD, from, AT_FDCWD, to, RENAME_NOREPLACE);
}

// Acts out such a drive for this process and those it forks while this object lives.
class CPlaceRefused {
public:
    explicit CPlaceRefused(place_answers answers) {
        SetLockFilePlaceHook([answers](CLockCall call, const char* from, const char* to) {
            return AnswerPlaceCall(answers, call, from, to);
        });
    }
    ~CPlaceRefused() { SetLockFilePlaceHook(nullptr); }
    CPlaceRefused(const CPlaceRefused&) = delete;
    CPlaceRefused& operator=(const CPlaceRefused&) = delete;
};

// The entries of the lock's folder named after the lock: the lock file, and whatever a start left
// beside it.
QStringList EntriesNamedAfter(const QString& lock) {
    const QFileInfo info(lock);
    return QDir(info.absolutePath())
        .entryList({info.fileName() + "*"},
                   QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
}

TEST(Startup, WhereLocksAreRefusedTheLockFileAloneKeepsOneHolder) {
    struct Case {
        const char* what;
        bool dataFolder; // the data folder's lock, or the instance lock
        int error;       // what the file system answers a lock
    } cases[] = {
        {"instance lock, no lock service", false, ENOLCK},
        {"data folder lock, no lock service", true, ENOLCK},
        {"instance lock, no advisory locks", false, EOPNOTSUPP},
        {"data folder lock, no advisory locks", true, EOPNOTSUPP},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QString home = MakeTestFolder(QStringLiteral("startup-locks-refused-%1").arg(++n));
        CHomeGuard guard(home);
        const QString data = WriteGoodConfig(home);
        const QString lock = LockPath(data, c.dataFolder);
        const QStringList lockOnly{QFileInfo(lock).fileName()};
        const QByteArray ownLine = QByteArray::number(QCoreApplication::applicationPid()) + '\n';
        const auto inUse = [&](qint64 pid) {
            return c.dataFolder ? QStringLiteral("The data folder '%1' is in use by another Zevra (user %2, "
                                                 "process %3 on %4)!\nClose it there first.")
                                      .arg(data, QFileInfo(lock).owner(), QString::number(pid),
                                           QSysInfo::machineHostName())
                                : QStringLiteral("There is already a Zevra instance running!");
        };
        CLocksRefused refused(c.error);
        // Forked before this process holds anything.
        CHeldStart maker(data, c.dataFolder, CHeldStart::ProgramsOwn);
        CHeldStart holder(data, c.dataFolder, CHeldStart::ProgramsOwn);
        CHeldStart judge(data, c.dataFolder, CHeldStart::ProgramsOwnAtStaleFile);
        CStartupHooks hooks;
        hooks.createMainWindow = [] { return true; };

        // A start has made its file to try the lock and stalls before putting it in place, where
        // nothing stands meanwhile; the first start to finish its own gets in, and the stalled one,
        // let go on, is refused.
        ASSERT_TRUE(maker.Start());
        ASSERT_FALSE(QFileInfo::exists(lock));
        Recorder().Clear();
        EXPECT_TRUE(theApp.InitInstance(hooks));
        EXPECT_TRUE(Recorder().Messages().isEmpty()) << Recorder().Messages().join('|').toStdString();
        EXPECT_FALSE(maker.GoOn()) << "the stalled start must not share the lock";
        EXPECT_TRUE(ReadFileBytes(lock).startsWith(ownLine));
        EXPECT_EQ(EntriesNamedAfter(lock), lockOnly) << "a refused start leaves nothing behind";
        {
            CPlovitanApp other;
            other.m_config.PatientsDir = data;
            Recorder().Clear();
            EXPECT_FALSE(c.dataFolder ? other.LockDataFolder() : !other.CheckSingleInstance())
                << "this process holds it already";
            EXPECT_EQ(Recorder().Messages(), QStringList{inUse(QCoreApplication::applicationPid())});
        }
        theApp.ExitInstance();
        EXPECT_TRUE(EntriesNamedAfter(lock).isEmpty()) << "the holder removes its file as it ends";

        // A start after it ended gets in, and refuses the next one, which names it.
        ASSERT_TRUE(holder.Start());
        EXPECT_TRUE(holder.GoOn());
        const QByteArray held = ReadFileBytes(lock);
        EXPECT_TRUE(held.startsWith(QByteArray::number(holder.Pid()) + '\n'));
        const QByteArray iniBefore = ReadFileBytes(theApp.GetNetUserIniPath());
        Recorder().Clear();
        EXPECT_FALSE(theApp.InitInstance(hooks));
        EXPECT_EQ(Recorder().Messages(), QStringList{inUse(holder.Pid())});
        theApp.ExitInstance();
        EXPECT_EQ(ReadFileBytes(lock), held);
        EXPECT_EQ(EntriesNamedAfter(lock), lockOnly);
        EXPECT_EQ(ReadFileBytes(theApp.GetNetUserIniPath()), iniBefore) << "a refused start writes nothing";

        // Killed, it leaves its file behind, which two starts find stale at once: the one that
        // finishes first takes it, and the other, let go on, must not remove its lock.
        holder.Kill();
        ASSERT_TRUE(judge.Start());
        Recorder().Clear();
        EXPECT_TRUE(theApp.InitInstance(hooks));
        EXPECT_TRUE(Recorder().Messages().isEmpty()) << Recorder().Messages().join('|').toStdString();
        EXPECT_FALSE(judge.GoOn()) << "the other start must not take the lock this one holds";
        EXPECT_TRUE(ReadFileBytes(lock).startsWith(ownLine));
        EXPECT_EQ(EntriesNamedAfter(lock), lockOnly);
        theApp.ExitInstance();
        EXPECT_TRUE(EntriesNamedAfter(lock).isEmpty());
    }
}

TEST(Startup, WhereLocksAreRefusedALockFileIsJudgedByTheHolderItNames) {
    const QByteArray host = QSysInfo::machineHostName().toUtf8();
    const auto here = [&](qint64 pid) { return QByteArray::number(pid) + "\nzevra\n" + host + '\n'; };
    const qint64 running = ::getppid();
    struct Case {
        const char* what;
        bool dataFolder; // the data folder's lock, or the instance lock
        QByteArray lines;
        bool held; // or stale, and taken
    } cases[] = {
        // Left by an earlier version, whose attempt stopped where the lock was refused.
        {"empty instance lock", false, "", false},
        {"empty data folder lock", true, "", false},
        {"data folder lock of a process here that has ended", true, here(EndedProcessId()), false},
        {"instance lock naming this very process, which holds no lock", false,
         here(QCoreApplication::applicationPid()), false},
        {"data folder lock of a process here from before the host last started", true,
         here(running) + QSysInfo::machineUniqueId() + "\nan-earlier-boot\n", false},
        {"data folder lock of a process running here", true, here(running), true},
        {"instance lock of a process running here", false, here(running), true},
        {"data folder lock of a process on another host", true, "4242\nzevra\nworkstation-7\n", true},
        // The machine is told by its id: its name may have changed since. (A machine without an id
        // is told by its name alone.)
        {"instance lock of a process here that has ended, written under the machine's earlier name", false,
         QByteArray::number(EndedProcessId()) + "\nzevra\nold-name\n" + QSysInfo::machineUniqueId() + '\n',
         QSysInfo::machineUniqueId().isEmpty()},
        {"data folder lock of a process running here, written under the machine's earlier name", true,
         QByteArray::number(running) + "\nzevra\nold-name\n" + QSysInfo::machineUniqueId() + '\n', true},
        {"data folder lock of an ended process on another machine of this host's name", true,
         here(EndedProcessId()) + "another-machine\n", true},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QString home = MakeTestFolder(QStringLiteral("startup-refused-judged-%1").arg(++n));
        CHomeGuard guard(home);
        const QString data = WriteGoodConfig(home);
        const QString lock = LockPath(data, c.dataFolder);
        WriteFileBytes(lock, c.lines);
        CLocksRefused refused(ENOLCK);
        CStartupHooks hooks;
        hooks.createMainWindow = [] { return true; };
        Recorder().Clear();
        EXPECT_EQ(theApp.InitInstance(hooks), !c.held);
        if (c.held) {
            const QList<QByteArray> named = c.lines.split('\n');
            const QString expected =
                c.dataFolder ? QStringLiteral("The data folder '%1' is in use by another Zevra (user %2, "
                                              "process %3 on %4)!\nClose it there first.")
                                   .arg(data, QFileInfo(lock).owner(), QString::fromUtf8(named.value(0)),
                                        QString::fromUtf8(named.value(2)))
                             : QStringLiteral("There is already a Zevra instance running!");
            EXPECT_EQ(Recorder().Messages(), QStringList{expected});
            EXPECT_EQ(ReadFileBytes(lock), c.lines) << "a held lock is left as it is";
        } else {
            EXPECT_TRUE(Recorder().Messages().isEmpty()) << Recorder().Messages().join('|').toStdString();
            const QByteArray taken = ReadFileBytes(lock);
            EXPECT_NE(taken, c.lines);
            EXPECT_TRUE(taken.startsWith(QByteArray::number(QCoreApplication::applicationPid()) + '\n'));
        }
        EXPECT_EQ(EntriesNamedAfter(lock), QStringList{QFileInfo(lock).fileName()});
        theApp.ExitInstance();
    }
}

TEST(Startup, WhereLocksWorkALockFileIsJudgedByHowItWasTakenAndNeverWritten) {
    const QByteArray host = QSysInfo::machineHostName().toUtf8();
    const QByteArray machine = QSysInfo::machineUniqueId();
    // Lines as the program writes them, for a holder that took the lock as `how` says.
    const auto lines = [&](qint64 pid, const QByteArray& hostName, const QByteArray& machineId,
                           const QByteArray& how) {
        return QByteArray::number(pid) + "\nzevra\n" + hostName + '\n' + machineId + '\n' +
               QSysInfo::bootUniqueId() + '\n' + how + "\n5eed\n";
    };
    const qint64 running = ::getppid();
    enum Verdict { Held, Taken, NotALock };
    struct Case {
        const char* what;
        bool dataFolder; // the data folder's lock, or the instance lock
        bool refused;    // the file system refuses advisory locks
        QByteArray lines;
        bool linkedToDatabase; // the lock file is another name of the patient database
        Verdict verdict;
    } cases[] = {
        // The folder opened from here and, by a process running here too, over a share that
        // refuses advisory locks.
        {"data folder lock taken without an advisory lock by a process running here", true, false,
         lines(running, host, machine, "file"), false, Held},
        {"instance lock taken without an advisory lock by a process running here", false, false,
         lines(running, host, machine, "file"), false, Held},
        {"data folder lock taken without an advisory lock on another machine", true, false,
         lines(4242, "workstation-7", "another-machine", "file"), false, Held},
        {"data folder lock taken without an advisory lock by a process here that has ended", true, false,
         lines(EndedProcessId(), host, machine, "file"), false, Taken},
        {"data folder lock taken without an advisory lock by a process here that has ended, under the "
         "machine's earlier name",
         true, false, lines(EndedProcessId(), "old-name", machine, "file"), false,
         machine.isEmpty() ? Held : Taken}, // a machine without an id is told by its name alone
        // Its advisory lock tells, whichever process it names.
        {"data folder lock taken with an advisory lock nobody holds, naming a process running here", true,
         false, lines(running, host, machine, "flock"), false, Taken},
        {"data folder lock that is the patient database too", true, false, {}, true, NotALock},
        {"data folder lock that is the patient database too, locks refused", true, true, {}, true, NotALock},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QString home = MakeTestFolder(QStringLiteral("startup-locks-work-judged-%1").arg(++n));
        CHomeGuard guard(home);
        const QString data = WriteGoodConfig(home);
        const QString lock = LockPath(data, c.dataFolder);
        QByteArray before = c.lines;
        if (c.linkedToDatabase) {
            StorePatientRow(data, "Ann");
            before = ReadFileBytes(data + "patients.db");
            ASSERT_EQ(::link(QFile::encodeName(data + "patients.db").constData(),
                             QFile::encodeName(lock).constData()),
                      0);
        } else {
            WriteFileBytes(lock, c.lines);
        }
        std::optional<CLocksRefused> refused;
        if (c.refused)
            refused.emplace(ENOLCK);
        CStartupHooks hooks;
        hooks.createMainWindow = [] { return true; };
        Recorder().Clear();
        const bool started = theApp.InitInstance(hooks);
        EXPECT_EQ(started, c.verdict == Taken);
        switch (c.verdict) {
        case Held: {
            const QList<QByteArray> named = c.lines.split('\n');
            const QString expected =
                c.dataFolder ? QStringLiteral("The data folder '%1' is in use by another Zevra (user %2, "
                                              "process %3 on %4)!\nClose it there first.")
                                   .arg(data, QFileInfo(lock).owner(), QString::fromUtf8(named.value(0)),
                                        QString::fromUtf8(named.value(2)))
                             : QStringLiteral("There is already a Zevra instance running!");
            EXPECT_EQ(Recorder().Messages(), QStringList{expected});
            EXPECT_EQ(ReadFileBytes(lock), before) << "a held lock is left as it is";
            break;
        }
        case Taken:
            EXPECT_TRUE(Recorder().Messages().isEmpty()) << Recorder().Messages().join('|').toStdString();
            EXPECT_TRUE(ReadFileBytes(lock).startsWith(
                QByteArray::number(QCoreApplication::applicationPid()) + '\n'));
            break;
        case NotALock:
            EXPECT_EQ(
                Recorder().Messages(),
                QStringList{"'" + lock +
                            "' stands where Zevra keeps its lock file, but it is not a lock file.\nMove "
                            "it away, then try again."});
            EXPECT_EQ(ReadFileBytes(data + "patients.db"), before) << "the database is never written over";
            EXPECT_EQ(ReadFileBytes(lock), before) << "nor is its other name removed";
            break;
        }
        EXPECT_EQ(EntriesNamedAfter(lock), QStringList{QFileInfo(lock).fileName()});
        theApp.ExitInstance();
    }
}

TEST(Startup, WhatStartsLeftBesideALockGoesOnceTheirProcessHasEnded) {
    // Side files are named "<lock>.<machine tag>-<process>.XXXXXX", the tag the first eight hex digits
    // of the SHA-1 of the machine's id (of its name where it has none); guards "<lock>.rm-<key>".
    const QByteArray machine = QSysInfo::machineUniqueId();
    const QByteArray tag =
        QCryptographicHash::hash(machine.isEmpty() ? QSysInfo::machineHostName().toUtf8() : machine,
                                 QCryptographicHash::Sha1)
            .toHex()
            .left(8);
    const QByteArray otherTag = tag == "0badc0de" ? "0badcafe" : "0badc0de";
    const qint64 ended = EndedProcessId();
    const qint64 running = ::getppid();
    const auto lines = [](qint64 pid, const QByteArray& machineId, const char* how) {
        return QByteArray::number(pid) + "\nzevra\n" + QSysInfo::machineHostName().toUtf8() + '\n' +
               machineId + '\n' + QSysInfo::bootUniqueId() + '\n' + how + "\n5eed\n";
    };
    struct Case {
        const char* what;
        QString suffix; // after the lock's name
        QByteArray bytes;
        bool gone;
    } cases[] = {
        {"side file of an ended start here, cut short before its lines",
         "." + tag + '-' + QByteArray::number(ended) + ".Ab12Cd",
         {},
         true},
        {"side file of a running start here, before its lines",
         "." + tag + '-' + QByteArray::number(running) + ".Ab12Cd",
         {},
         false},
        {"side file of another machine's start, before its lines",
         "." + otherTag + '-' + QByteArray::number(ended) + ".Ab12Cd",
         {},
         false},
        {"side file of an ended start here that took no advisory lock",
         "." + tag + '-' + QByteArray::number(ended) + ".Ef34Gh", lines(ended, machine, "file"), true},
        {"side file of another machine's start that took no advisory lock",
         "." + otherTag + '-' + QByteArray::number(ended) + ".Ef34Gh",
         lines(ended, "another-machine", "file"), false},
        {"side file of another machine's start that locked it and has ended",
         "." + otherTag + '-' + QByteArray::number(ended) + ".Ij56Kl",
         lines(ended, "another-machine", "flock"), true},
        {"side file of an earlier version, of an ended start here", ".Mn78Op",
         QByteArray::number(ended) + "\nzevra\n" + QSysInfo::machineHostName().toUtf8() + '\n', true},
        {"side file of an earlier version, empty", ".Qr90St", {}, false},
        {"guard of an ended start here", ".rm-2f0a", lines(ended, machine, "file"), true},
        {"guard of a running start here that took no advisory lock", ".rm-2f0b",
         lines(running, machine, "file"), false},
    };
    for (const bool dataFolder : {false, true}) {
        SCOPED_TRACE(dataFolder ? "data folder lock" : "instance lock");
        const QString home =
            MakeTestFolder(QStringLiteral("startup-left-beside-%1").arg(dataFolder ? "data" : "instance"));
        CHomeGuard guard(home);
        const QString data = WriteGoodConfig(home);
        const QString lock = LockPath(data, dataFolder);
        for (const Case& c : cases)
            WriteFileBytes(lock + c.suffix, c.bytes);
        // A patient's folder named so before such names were kept.
        WriteFileBytes(lock + ".Uv12Wx/Initial/ceph.jpg", "picture");
        CStartupHooks hooks;
        hooks.createMainWindow = [] { return true; };
        Recorder().Clear();
        EXPECT_TRUE(theApp.InitInstance(hooks));
        EXPECT_TRUE(Recorder().Messages().isEmpty()) << Recorder().Messages().join('|').toStdString();
        theApp.ExitInstance();
        for (const Case& c : cases) {
            EXPECT_EQ(QFileInfo::exists(lock + c.suffix), !c.gone) << c.what;
            if (!c.gone) {
                EXPECT_EQ(ReadFileBytes(lock + c.suffix), c.bytes) << c.what;
            }
        }
        EXPECT_EQ(ReadFileBytes(lock + ".Uv12Wx/Initial/ceph.jpg"), "picture");
    }
}

// Takes the lock the program's way (the data folder's lock or the instance lock) with `start`: true
// when it got in.
bool TakeTheProgramsWay(CPlovitanApp& start, const QString& data, bool dataFolder) {
    start.m_config.PatientsDir = data;
    return dataFolder ? start.LockDataFolder() : !start.CheckSingleInstance();
}

// Sleeps 0-20 ms, about a round trip to a file server; each process draws its own.
void NetworkDelay() {
    static pid_t seededFor = 0;
    static std::mt19937 random;
    if (seededFor != ::getpid()) {
        seededFor = ::getpid();
        random.seed(std::random_device{}() ^ static_cast<unsigned>(seededFor));
    }
    ::usleep(std::uniform_int_distribution<useconds_t>(0, 20000)(random));
}

// Acts out lock files on a file server a round trip away: every lock call, every call that puts a
// file in place, and every step of taking or letting go of a lock, waits 0-20 ms first; a non-zero
// `refused` answers every lock with it, and `places` the calls that put a file in place. For this
// process and those it forks while this object lives.
class CSlowLocks {
public:
    explicit CSlowLocks(int refused, place_answers places = {}) {
        SetLockFileFlockHook([refused](int fd, int operation) {
            NetworkDelay();
            if (refused == 0)
                return ::flock(fd, operation);
            errno = refused;
            return -1;
        });
        SetLockFilePlaceHook([places](CLockCall call, const char* from, const char* to) {
            NetworkDelay();
            return AnswerPlaceCall(places, call, from, to);
        });
        SetLockFileStepHook([](CLockStep) { NetworkDelay(); });
    }
    ~CSlowLocks() {
        SetLockFileFlockHook(nullptr);
        SetLockFilePlaceHook(nullptr);
        SetLockFileStepHook(nullptr);
    }
    CSlowLocks(const CSlowLocks&) = delete;
    CSlowLocks& operator=(const CSlowLocks&) = delete;
};

// What a start that ended leaves at the lock's place.
enum class CLeftAtPlace { Nothing, StaleFile, DanglingLink };

void LeaveAtPlace(const QString& lock, CLeftAtPlace left, bool refused) {
    QDir().mkpath(QFileInfo(lock).absolutePath());
    if (left == CLeftAtPlace::StaleFile) {
        WriteFileBytes(lock, QByteArray::number(EndedProcessId()) + "\nzevra\n" +
                                 QSysInfo::machineHostName().toUtf8() + '\n' + QSysInfo::machineUniqueId() +
                                 '\n' + QSysInfo::bootUniqueId() + '\n' + (refused ? "file" : "flock") +
                                 "\n5eed\n");
    } else if (left == CLeftAtPlace::DanglingLink) {
        ASSERT_TRUE(QFile::link(QFileInfo(lock).absolutePath() + "/nowhere", lock));
    }
}

// The grounds the tests of many starts take a lock on: which lock, and what the file system answers.
struct lock_ground {
    const char* what;
    bool dataFolder;      // the data folder's lock, or the instance lock
    int refused;          // what the file system answers a lock; 0: it takes it
    place_answers places; // and the calls that put a file in place
};
constexpr lock_ground kLockGrounds[] = {
    {"instance lock, advisory locks taken", false, 0, {}},
    {"data folder lock, advisory locks taken", true, 0, {}},
    {"instance lock, no lock service", false, ENOLCK, {}},
    {"data folder lock, no lock service", true, ENOLCK, {}},
    {"data folder lock, no advisory locks", true, EOPNOTSUPP, {}},
    // A drive that makes no links (exFAT), and one that cannot rename without replacing either.
    {"data folder lock, no links, advisory locks taken", true, 0, {EPERM, 0}},
    {"instance lock, no links, no lock service", false, ENOLCK, {EPERM, 0}},
    {"data folder lock, no links nor renames that never replace, advisory locks taken",
     true,
     0,
     {EPERM, EINVAL}},
};

struct starts_at_once {
    int answered = 0;
    int took = 0;
};

// Starts `count` processes at once (each waits at a pipe that closes for all of them), each taking
// the lock the program's way and holding what it took until every one has answered; then they all
// let go and end.
starts_at_once StartAtOnce(const QString& data, bool dataFolder, int count) {
    starts_at_once result;
    int gate[2];
    int answers[2];
    int release[2];
    if (::pipe(gate) != 0 || ::pipe(answers) != 0 || ::pipe(release) != 0)
        return result;
    std::vector<pid_t> children;
    for (int i = 0; i < count; ++i) {
        const pid_t child = ::fork();
        if (child == 0) {
            ::close(gate[1]);
            ::close(answers[0]);
            ::close(release[1]);
            char byte = 0;
            (void)!::read(gate[0], &byte, 1);
            CPlovitanApp start;
            const char took = TakeTheProgramsWay(start, data, dataFolder) ? 'y' : 'n';
            (void)!::write(answers[1], &took, 1);
            (void)!::read(release[0], &byte, 1);
            start.ExitInstance();
            ::_exit(0);
        }
        if (child > 0)
            children.push_back(child);
    }
    ::close(gate[0]);
    ::close(answers[1]);
    ::close(release[0]);
    ::close(gate[1]);
    char answer = 0;
    while (result.answered < count && ::read(answers[0], &answer, 1) == 1) {
        ++result.answered;
        result.took += answer == 'y';
    }
    ::close(release[1]);
    ::close(answers[0]);
    for (const pid_t child : children)
        ::waitpid(child, nullptr, 0);
    return result;
}

TEST(Startup, StartsAtOnceOverASlowFileServerLeaveOneHolder) {
    // Rounds of three and of ten starts at once, after a holder that let go, after one that left its
    // lock file, and after a link that leads nowhere.
    const struct {
        int starts;
        int rounds;
    } bursts[] = {{3, 30}, {10, 15}};
    const CLeftAtPlace lefts[] = {CLeftAtPlace::Nothing, CLeftAtPlace::StaleFile, CLeftAtPlace::DanglingLink};
    int n = 0;
    for (const lock_ground& c : kLockGrounds) {
        SCOPED_TRACE(c.what);
        const QString home = MakeTestFolder(QStringLiteral("startup-at-once-%1").arg(++n));
        CHomeGuard guard(home);
        const QString data = WriteGoodConfig(home);
        const QString lock = LockPath(data, c.dataFolder);
        const CSlowLocks slow(c.refused, c.places);
        for (const auto& burst : bursts) {
            for (int round = 0; round < burst.rounds; ++round) {
                SCOPED_TRACE(
                    QStringLiteral("%1 starts, round %2").arg(burst.starts).arg(round).toStdString());
                LeaveAtPlace(lock, lefts[round % std::size(lefts)], c.refused != 0);
                const starts_at_once started = StartAtOnce(data, c.dataFolder, burst.starts);
                ASSERT_EQ(started.answered, burst.starts);
                EXPECT_EQ(started.took, 1) << "exactly one start in each round";
                EXPECT_TRUE(EntriesNamedAfter(lock).isEmpty())
                    << EntriesNamedAfter(lock).join(' ').toStdString();
            }
        }
    }
}

// Takes the lock the program's way in a forked process, and lets it go, unless it is killed (as a
// crash would end it) the `occurrence`th time it reaches `step`. True when it was killed.
bool StartKilledAt(const QString& data, bool dataFolder, CLockStep step, int occurrence) {
    const pid_t child = ::fork();
    if (child == 0) {
        int reached = 0;
        SetLockFileStepHook([&](CLockStep at) {
            if (at == step && ++reached == occurrence)
                ::raise(SIGKILL);
        });
        CPlovitanApp start;
        TakeTheProgramsWay(start, data, dataFolder);
        start.ExitInstance();
        ::_exit(0);
    }
    int status = 0;
    return child > 0 && ::waitpid(child, &status, 0) == child && WIFSIGNALED(status) &&
           WTERMSIG(status) == SIGKILL;
}

// Whether a start in a forked process gets in; it lets go at once.
bool ForkedStartTakes(const QString& data, bool dataFolder) {
    const pid_t child = ::fork();
    if (child == 0) {
        CPlovitanApp start;
        const bool took = TakeTheProgramsWay(start, data, dataFolder);
        start.ExitInstance();
        ::_exit(took ? 0 : 1);
    }
    int status = 0;
    return child > 0 && ::waitpid(child, &status, 0) == child && WIFEXITED(status) &&
           WEXITSTATUS(status) == 0;
}

TEST(Startup, AStartKilledAtAnyStepOfALockLeavesOneHolderAndNothingBeside) {
    const struct {
        CLockStep step;
        const char* name;
    } steps[] = {
        {CLockStep::StaleLinkFound, "stale link found"},
        {CLockStep::Opened, "opened"},
        {CLockStep::StaleFileFound, "stale file found"},
        {CLockStep::SideMade, "side file made"},
        {CLockStep::SideWritten, "side file written"},
        {CLockStep::Linked, "linked"},
        {CLockStep::Created, "made at its place"},
        {CLockStep::GuardTaken, "guard taken"},
        {CLockStep::StaleRemoved, "stale entry removed"},
        {CLockStep::LettingGo, "letting go"},
        {CLockStep::LetGo, "let go"},
    };
    const struct {
        CLeftAtPlace left;
        const char* name;
    } lefts[] = {{CLeftAtPlace::Nothing, "nothing at the place"},
                 {CLeftAtPlace::StaleFile, "a stale lock file at the place"},
                 {CLeftAtPlace::DanglingLink, "a link that leads nowhere at the place"}};
    int n = 0;
    for (const lock_ground& c : kLockGrounds) {
        SCOPED_TRACE(c.what);
        const QString home = MakeTestFolder(QStringLiteral("startup-killed-at-a-step-%1").arg(++n));
        CHomeGuard guard(home);
        const QString data = WriteGoodConfig(home);
        const QString lock = LockPath(data, c.dataFolder);
        const QStringList lockOnly{QFileInfo(lock).fileName()};
        std::optional<CLocksRefused> refused;
        if (c.refused != 0)
            refused.emplace(c.refused);
        const CPlaceRefused places(c.places);
        for (const auto& left : lefts) {
            for (const auto& at : steps) {
                // Killed the first time it reaches the step, then the second, and so on while it
                // reaches it again; two starts are killed there in a row, the second amid what the
                // first left.
                for (int occurrence = 1;; ++occurrence) {
                    SCOPED_TRACE(QStringLiteral("%1, killed at '%2' (%3)")
                                     .arg(left.name, at.name)
                                     .arg(occurrence)
                                     .toStdString());
                    ASSERT_LT(occurrence, 8);
                    LeaveAtPlace(lock, left.left, c.refused != 0);
                    const bool killed = StartKilledAt(data, c.dataFolder, at.step, occurrence);
                    StartKilledAt(data, c.dataFolder, at.step, occurrence);
                    {
                        CPlovitanApp next;
                        EXPECT_TRUE(TakeTheProgramsWay(next, data, c.dataFolder)) << "never locked out";
                        EXPECT_EQ(EntriesNamedAfter(lock), lockOnly) << "nothing is left beside the lock";
                        EXPECT_FALSE(ForkedStartTakes(data, c.dataFolder)) << "never two holders";
                        next.ExitInstance();
                    }
                    EXPECT_TRUE(EntriesNamedAfter(lock).isEmpty());
                    if (!killed)
                        break;
                }
            }
        }
    }
}

// What a start-up run in another process reported.
struct CStartInChild {
    bool skipped = false; // the folder could not be made read-only there
    bool started = false;
    CStartupStep step = CStartupStep::NotStarted;
    QStringList messages;
};

// Starts the program, and shuts it down again, in a child process that sees `folder` read-only:
// for root, whom no folder mode stops, through a read-only mount of its own (a private mount
// namespace, so nothing changes for anyone else); otherwise by the folder's mode, given back after.
CStartInChild StartWithFolderReadOnly(const QString& folder) {
    const QByteArray path = QFile::encodeName(folder);
    const bool root = ::geteuid() == 0;
    if (!root) {
        EXPECT_TRUE(QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::ExeOwner));
    }
    int report[2];
    EXPECT_EQ(::pipe2(report, O_CLOEXEC), 0);
    const pid_t child = ::fork();
    if (child == 0) {
        // The child has this thread alone, so it may take a mount namespace of its own.
        ::close(report[0]);
        if (root &&
            (::unshare(CLONE_NEWNS) != 0 ||
             ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
             ::mount(path.constData(), path.constData(), nullptr, MS_BIND, nullptr) != 0 ||
             ::mount(nullptr, path.constData(), nullptr, MS_REMOUNT | MS_BIND | MS_RDONLY, nullptr) != 0))
            ::_exit(2);
        CStartupHooks hooks;
        hooks.createMainWindow = [] { return true; };
        Recorder().Clear();
        const bool started = theApp.InitInstance(hooks);
        const int step = static_cast<int>(theApp.GetStartupStep());
        const QStringList messages = Recorder().Messages();
        theApp.m_config.BackupPeriod = 1;
        theApp.ExitInstance();
        const QByteArray bytes = QByteArray::number(step) + '\x1e' + messages.join(QChar(0x1f)).toUtf8();
        (void)!::write(report[1], bytes.constData(), bytes.size());
        ::_exit(started ? 0 : 1);
    }
    ::close(report[1]);
    QByteArray bytes;
    char buffer[4096];
    for (ssize_t got; (got = ::read(report[0], buffer, sizeof buffer)) > 0;)
        bytes.append(buffer, got);
    ::close(report[0]);
    int status = 0;
    EXPECT_EQ(::waitpid(child, &status, 0), child);
    if (!root)
        QFile::setPermissions(folder,
                              QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    CStartInChild result;
    EXPECT_TRUE(WIFEXITED(status)) << status;
    result.skipped = WIFEXITED(status) && WEXITSTATUS(status) == 2;
    result.started = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    const qsizetype cut = bytes.indexOf('\x1e');
    result.step = static_cast<CStartupStep>(bytes.left(cut).toInt());
    const QString messages = QString::fromUtf8(bytes.mid(cut + 1));
    if (!messages.isEmpty())
        result.messages = messages.split(QChar(0x1f));
    return result;
}

TEST(Startup, AFolderThatCannotBeWrittenIsNotOpenedWithAChangeCutShort) {
    struct Case {
        const char* what;
        bool cutShort; // a download had replaced the point file when the program died, before its commit
    } cases[] = {{"a change cut short", true}, {"nothing pending", false}};
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QString home = MakeTestFolder(QStringLiteral("startup-read-only-%1").arg(++n));
        CHomeGuard guard(home);
        const QString data = WriteGoodConfig(home);
        const QString placed = c.cutShort ? WriteDownloadCutShort(data, false) : QString();
        if (!c.cutShort) {
            CPatientDB db;
            ASSERT_EQ(db.OpenPatientDB(data + "patients.db"), 0);
        }
        const QMap<QString, QByteArray> before = Snapshot(data);
        const QByteArray iniBefore = ReadFileBytes(theApp.GetNetUserIniPath());
        const CStartInChild start = StartWithFolderReadOnly(data);
        if (start.skipped)
            GTEST_SKIP() << "the data folder could not be mounted read-only in a private mount namespace";
        EXPECT_EQ(Snapshot(data), before);
        if (!c.cutShort) {
            // Opened as ever: what cannot be written there is said when it is written.
            EXPECT_TRUE(start.started);
            EXPECT_EQ(start.step, CStartupStep::Running);
            continue;
        }
        EXPECT_FALSE(start.started);
        EXPECT_EQ(start.step, CStartupStep::FoldersAndConfig);
        EXPECT_EQ(
            start.messages,
            QStringList{"The data folder '" + data +
                        "' cannot be written, and a change to it that was cut short is still to be "
                        "settled.\nZevra does not open this folder until it can be written and the change "
                        "is settled."});
        EXPECT_EQ(ReadFileBytes(placed), "new points") << "the change is still as the crash left it";
        EXPECT_EQ(ReadFileBytes(theApp.GetNetUserIniPath()), iniBefore) << "a refused start writes nothing";
        EXPECT_FALSE(QFileInfo::exists(theApp.GetBackupArchivePath(QDate::currentDate())));
    }
}

TEST(Startup, WhereNoLinksAreMadeTheLockIsStillTakenWholeAndKeepsOneHolder) {
    struct Case {
        const char* what;
        bool dataFolder;      // the data folder's lock, or the instance lock
        int refused;          // what the file system answers a lock; 0: it takes it
        place_answers places; // and the calls that put a file in place
        QString refusal;      // the message of a start that cannot lock at all (%2: the system's
                              // words for `reason`); empty: it locks
        int reason = 0;
    } cases[] = {
        {"data folder lock on exFAT", true, 0, {EPERM, 0}, {}},
        {"instance lock on exFAT", false, 0, {EPERM, 0}, {}},
        {"data folder lock, no links, no lock service", true, ENOLCK, {EPERM, 0}, {}},
        {"data folder lock, no links nor renames that never replace", true, 0, {EPERM, EINVAL}, {}},
        {"instance lock, no links nor renames that never replace", false, 0, {ENOSYS, ENOSYS}, {}},
        {"data folder lock, no links, renames or locks",
         true,
         ENOLCK,
         {EPERM, EINVAL},
         "The data folder '%1' cannot be locked (%2), so Zevra cannot keep another "
         "Zevra from changing it meanwhile.\nIts drive offers none of the ways Zevra locks a folder "
         "(links, renames that never replace, file locks): keep the data on another drive.",
         EOPNOTSUPP},
        {"instance lock, no links, renames or locks",
         false,
         EOPNOTSUPP,
         {EPERM, EINVAL},
         "'%1' cannot be made (%2), so Zevra cannot make sure that it runs only "
         "once.\nIts drive offers none of the ways Zevra locks a folder (links, renames that never "
         "replace, file locks): keep the data on another drive.",
         EOPNOTSUPP},
        {"data folder without room for the lock",
         true,
         0,
         {ENOSPC, 0},
         "The data folder '%1' cannot be locked (%2), so Zevra cannot keep another "
         "Zevra from changing it meanwhile.\nFree some room on its drive, then try again.",
         ENOSPC},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QString home = MakeTestFolder(QStringLiteral("startup-no-links-%1").arg(++n));
        CHomeGuard guard(home);
        const QString data = WriteGoodConfig(home);
        const QString lock = LockPath(data, c.dataFolder);
        std::optional<CLocksRefused> refused;
        if (c.refused != 0)
            refused.emplace(c.refused);
        const CPlaceRefused places(c.places);
        CPlovitanApp first;
        Recorder().Clear();
        const bool took = TakeTheProgramsWay(first, data, c.dataFolder);
        if (!c.refusal.isEmpty()) {
            EXPECT_FALSE(took) << "a folder that can be written never opens without its lock";
            // The system's words for the reason follow the locale the program runs in.
            EXPECT_EQ(Recorder().Messages(),
                      QStringList{c.refusal.arg(c.dataFolder ? data : lock,
                                                QString::fromLocal8Bit(std::strerror(c.reason)))});
            EXPECT_TRUE(EntriesNamedAfter(lock).isEmpty()) << EntriesNamedAfter(lock).join(' ').toStdString();
            first.ExitInstance();
            continue;
        }
        ASSERT_TRUE(took) << Recorder().Messages().join('|').toStdString();
        EXPECT_TRUE(Recorder().Messages().isEmpty()) << Recorder().Messages().join('|').toStdString();
        const QList<QByteArray> lines = ReadFileBytes(lock).split('\n');
        EXPECT_EQ(lines.value(0), QByteArray::number(QCoreApplication::applicationPid()));
        EXPECT_EQ(lines.value(5), c.refused != 0 ? "file" : "flock");
        EXPECT_EQ(lines.size(), 10) << "the holder's lines stand whole";
        EXPECT_EQ(EntriesNamedAfter(lock), QStringList{QFileInfo(lock).fileName()});
        EXPECT_FALSE(ForkedStartTakes(data, c.dataFolder)) << "never two holders";
        {
            CPlovitanApp second;
            Recorder().Clear();
            EXPECT_FALSE(TakeTheProgramsWay(second, data, c.dataFolder));
            const QString inUse =
                c.dataFolder
                    ? QStringLiteral("The data folder '%1' is in use by another Zevra (user %2, process "
                                     "%3 on %4)!\nClose it there first.")
                          .arg(data, QFileInfo(lock).owner(),
                               QString::number(QCoreApplication::applicationPid()),
                               QSysInfo::machineHostName())
                    : QStringLiteral("There is already a Zevra instance running!");
            EXPECT_EQ(Recorder().Messages(), QStringList{inUse});
        }
        first.ExitInstance();
        EXPECT_TRUE(EntriesNamedAfter(lock).isEmpty());
        EXPECT_TRUE(ForkedStartTakes(data, c.dataFolder)) << "free again once its holder let go";
    }
}

// The start of process `pid` in clock ticks since the boot, as /proc tells it.
QByteArray StartTicksOf(qint64 pid) {
    const QByteArray stat = ReadFileBytes(QStringLiteral("/proc/%1/stat").arg(pid));
    return stat.mid(stat.lastIndexOf(')') + 2).split(' ').value(19);
}

// Lines as the program writes them where locks are refused, for a holder in the process-id namespace
// `ns` that started at `started`.
QByteArray FileHolderLines(qint64 pid, const QByteArray& ns, const QByteArray& started,
                           const QByteArray& host = QSysInfo::machineHostName().toUtf8(),
                           const QByteArray& machine = QSysInfo::machineUniqueId(),
                           const QByteArray& boot = QSysInfo::bootUniqueId()) {
    return QByteArray::number(pid) + "\nzevra\n" + host + '\n' + machine + '\n' + boot + "\nfile\n5eed\n" +
           ns + '\n' + started + '\n';
}

// Adjusts what this process knows of itself while it lives.
class CIdentity {
public:
    explicit CIdentity(std::function<void(lock_identity&)> adjust) { SetLockIdentityHook(std::move(adjust)); }
    ~CIdentity() { SetLockIdentityHook(nullptr); }
    CIdentity(const CIdentity&) = delete;
    CIdentity& operator=(const CIdentity&) = delete;
};

TEST(Startup, WhereLocksAreRefusedAHolderIsJudgedInItsOwnProcessNamespace) {
    const QByteArray ownNamespace = ThisProcess().pidNamespace;
    ASSERT_FALSE(ownNamespace.isEmpty());
    const qint64 parent = ::getppid();
    const qint64 self = QCoreApplication::applicationPid();
    struct Case {
        const char* what;
        QByteArray startNamespace; // this start's, as a sandbox's would be; empty: its own
        bool seesAll;              // this start sees every process of the machine
        QByteArray lines;
        bool held; // or stale, and taken
    } cases[] = {
        // Processes of the namespace named run: this very test's.
        {"a holder outside, seen from a sandbox", "pid:[4026530002]", true,
         FileHolderLines(1, ownNamespace, "1"), true},
        {"a holder of a namespace where nothing runs, seen from where everything is seen",
         {},
         true,
         FileHolderLines(7, "pid:[4026530003]", "1"),
         false},
        {"a holder of a namespace where nothing is seen to run, from a sandbox", "pid:[4026530004]", false,
         FileHolderLines(7, "pid:[4026530003]", "1"), true},
        {"two sandboxes, the holder's process bearing this start's number", "pid:[4026530004]", false,
         FileHolderLines(self, "pid:[4026530005]", "1"), true},
        {"this namespace, the holder still running",
         {},
         true,
         FileHolderLines(parent, ownNamespace, StartTicksOf(parent)),
         true},
        {"this namespace, the holder's number taken since by a process that started later",
         {},
         true,
         FileHolderLines(parent, ownNamespace, QByteArray::number(StartTicksOf(parent).toLongLong() + 1)),
         false},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QString home = MakeTestFolder(QStringLiteral("startup-namespaces-%1").arg(++n));
        CHomeGuard guard(home);
        const QString data = WriteGoodConfig(home);
        const QString lock = LockPath(data, true);
        WriteFileBytes(lock, c.lines);
        CLocksRefused refused(ENOLCK);
        const CIdentity identity([&](lock_identity& self) {
            if (!c.startNamespace.isEmpty()) {
                self.pidNamespace = c.startNamespace;
                self.procIsOwn = false;
            }
            self.seesAll = c.seesAll;
        });
        CPlovitanApp start;
        Recorder().Clear();
        EXPECT_EQ(TakeTheProgramsWay(start, data, true), !c.held);
        if (c.held) {
            const QList<QByteArray> named = c.lines.split('\n');
            EXPECT_EQ(Recorder().Messages(),
                      QStringList{
                          QStringLiteral("The data folder '%1' is in use by another Zevra (user %2, process "
                                         "%3 on %4)!\nClose it there first.")
                              .arg(data, QFileInfo(lock).owner(), QString::fromUtf8(named.value(0)),
                                   QSysInfo::machineHostName())});
            EXPECT_EQ(ReadFileBytes(lock), c.lines);
        } else {
            EXPECT_TRUE(Recorder().Messages().isEmpty()) << Recorder().Messages().join('|').toStdString();
            EXPECT_TRUE(ReadFileBytes(lock).startsWith(QByteArray::number(self) + '\n'));
        }
        start.ExitInstance();
    }
}

// Runs `body` in a forked process (as the account `uid` where it is not -1) and returns whether it
// answered true, and the messages it showed.
struct child_report {
    bool ran = false;
    bool answer = false;
    QStringList messages;
};

child_report InChild(const std::function<bool()>& body, uid_t uid = uid_t(-1)) {
    int report[2];
    child_report result;
    if (::pipe2(report, O_CLOEXEC) != 0)
        return result;
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(report[0]);
        if (uid != uid_t(-1) && (::setgid(uid) != 0 || ::setuid(uid) != 0))
            ::_exit(3);
        Recorder().Clear();
        const bool answer = body();
        const QByteArray bytes =
            QByteArray(answer ? "y" : "n") + Recorder().Messages().join(QChar(0x1f)).toUtf8();
        (void)!::write(report[1], bytes.constData(), bytes.size());
        ::_exit(0);
    }
    ::close(report[1]);
    QByteArray bytes;
    char buffer[4096];
    for (ssize_t got; (got = ::read(report[0], buffer, sizeof buffer)) > 0;)
        bytes.append(buffer, got);
    ::close(report[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    result.ran = WIFEXITED(status) && WEXITSTATUS(status) == 0 && !bytes.isEmpty();
    result.answer = bytes.startsWith('y');
    const QString messages = QString::fromUtf8(bytes.mid(1));
    if (!messages.isEmpty())
        result.messages = messages.split(QChar(0x1f));
    return result;
}

TEST(Startup, AnEntryThisAccountCannotReadOrRemoveKeepsTheStartOutAndIsNamed) {
    // As root, the start runs as another account ("nobody"); otherwise the entry is made unreadable
    // to this one. The folder is shared, as two accounts of one group share theirs.
    const bool root = ::geteuid() == 0;
    const uid_t other = root ? 65534 : uid_t(-1);
    enum Entry { LockFile, Guard, StaleInStickyFolder };
    struct Case {
        const char* what;
        Entry entry;
        int refused; // what the file system answers a lock; 0: it takes it
    } cases[] = {
        {"another account's lock file", LockFile, 0},
        {"another account's lock file, locks refused", LockFile, ENOLCK},
        {"another account's guard beside a stale lock", Guard, 0},
        {"another account's guard beside a stale lock, locks refused", Guard, ENOLCK},
        {"another account's stale lock in a folder where only owners remove", StaleInStickyFolder, 0},
    };
    const QString shared = QDir::tempPath() + QStringLiteral("/zevra-shared-%1").arg(::getpid());
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.entry == StaleInStickyFolder && !root)
            continue; // only another account's file shows it
        const QString data = shared + QStringLiteral("/%1/").arg(++n);
        QDir(data).removeRecursively();
        ASSERT_TRUE(QDir().mkpath(data));
        ::chmod(QFile::encodeName(shared).constData(), 0777);
        ::chmod(QFile::encodeName(data).constData(), c.entry == StaleInStickyFolder ? 01777 : 0777);
        const QString lock = data + kDataFolderLockName;
        const QByteArray staleLines = FileHolderLines(EndedProcessId(), ThisProcess().pidNamespace, "1");
        QString named = lock;
        if (c.entry == LockFile) {
            WriteFileBytes(
                lock, FileHolderLines(::getppid(), ThisProcess().pidNamespace, StartTicksOf(::getppid())));
        } else {
            WriteFileBytes(lock, staleLines);
            ::chmod(QFile::encodeName(lock).constData(), 0644);
        }
        if (c.entry == Guard) {
            struct stat st {};
            ASSERT_EQ(::stat(QFile::encodeName(lock).constData(), &st), 0);
            named = lock + ".rm-" + QString::number(qulonglong(st.st_ino), 16);
            WriteFileBytes(
                named, FileHolderLines(::getppid(), ThisProcess().pidNamespace, StartTicksOf(::getppid())));
        }
        ::chmod(QFile::encodeName(named).constData(), root && c.entry != StaleInStickyFolder ? 0600 : 0644);
        if (!root)
            ::chmod(QFile::encodeName(named).constData(), 0);
        const QByteArray before = root ? ReadFileBytes(named) : QByteArray();
        const QStringList entriesBefore = EntriesNamedAfter(lock);
        std::optional<CLocksRefused> refused;
        if (c.refused != 0)
            refused.emplace(c.refused);
        const child_report start = InChild(
            [&] {
                CPlovitanApp app;
                return TakeTheProgramsWay(app, data, true);
            },
            other);
        ASSERT_TRUE(start.ran);
        EXPECT_FALSE(start.answer) << "never opened beside what it cannot judge";
        const QString owner = QFileInfo(named).owner();
        const QString expected =
            c.entry == StaleInStickyFolder
                ? QStringLiteral(
                      "'%1' was left by a Zevra of user %2 that has ended, and this account cannot "
                      "remove it.\nAsk user %2 or an administrator to remove it, then try again.")
                      .arg(named, owner)
                : QStringLiteral(
                      "'%1' is a lock file of user %2 that this account cannot read, so Zevra cannot "
                      "tell whether the Zevra that made it still runs.\nClose the Zevra of user %2; if "
                      "none runs, remove '%1', then try again.")
                      .arg(named, owner);
        EXPECT_EQ(start.messages, QStringList{expected});
        if (root) {
            EXPECT_EQ(ReadFileBytes(named), before) << "left as it was";
        }
        EXPECT_EQ(EntriesNamedAfter(lock), entriesBefore) << "nothing left beside it";
        ::chmod(QFile::encodeName(named).constData(), 0644);
    }
    QDir(shared).removeRecursively();
}

TEST(Startup, WhatKeepsEveryStartOutIsNamedWithWhatToRemove) {
    const qint64 parent = ::getppid();
    enum Verdict { Held, NotALock, Taken };
    enum AtGuard { GuardFile, Fifo, Folder };
    struct Case {
        const char* what;
        int refused; // what the file system answers a lock; 0: it takes it
        AtGuard atGuard;
        QByteArray guardLines;
        int ageSeconds; // of the guard
        Verdict verdict;
    } cases[] = {
        {"another machine's guard, locks refused", ENOLCK, GuardFile,
         FileHolderLines(4242, "pid:[4026531836]", "1", "workstation-7", "another-machine", "another-boot"),
         0, Held},
        {"a guard of a process running here, an instant old, locks refused", ENOLCK, GuardFile,
         FileHolderLines(parent, ThisProcess().pidNamespace, StartTicksOf(parent)), 0, Held},
        {"a guard of a process running here, days old, locks refused", ENOLCK, GuardFile,
         FileHolderLines(parent, ThisProcess().pidNamespace, StartTicksOf(parent)), 3 * 86400, Taken},
        {"a guard written by an earlier version for a process running here, days old", ENOLCK, GuardFile,
         QByteArray::number(parent) + "\nzevra\n" + QSysInfo::machineHostName().toUtf8() + '\n' +
             QSysInfo::machineUniqueId() + '\n' + QSysInfo::bootUniqueId() + "\nfile\n5eed\n",
         3 * 86400, Taken},
        {"a FIFO in the guard's place", 0, Fifo, {}, 0, NotALock},
        {"a folder in the guard's place, locks refused", ENOLCK, Folder, {}, 0, NotALock},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QString home = MakeTestFolder(QStringLiteral("startup-kept-out-%1").arg(++n));
        CHomeGuard guard(home);
        const QString data = WriteGoodConfig(home);
        const QString lock = LockPath(data, true);
        WriteFileBytes(lock, FileHolderLines(EndedProcessId(), ThisProcess().pidNamespace, "1"));
        struct stat st {};
        ASSERT_EQ(::stat(QFile::encodeName(lock).constData(), &st), 0);
        const QString guardPath = lock + ".rm-" + QString::number(qulonglong(st.st_ino), 16);
        const QByteArray guardName = QFile::encodeName(guardPath);
        if (c.atGuard == GuardFile) {
            WriteFileBytes(guardPath, c.guardLines);
            const struct timespec times[2] = {{std::time(nullptr) - c.ageSeconds, 0},
                                              {std::time(nullptr) - c.ageSeconds, 0}};
            ASSERT_EQ(::utimensat(AT_FDCWD, guardName.constData(), times, 0), 0);
        } else if (c.atGuard == Fifo) {
            ASSERT_EQ(::mkfifo(guardName.constData(), 0600), 0);
        } else {
            ASSERT_TRUE(QDir().mkpath(guardPath));
        }
        std::optional<CLocksRefused> refused;
        if (c.refused != 0)
            refused.emplace(c.refused);
        CPlovitanApp start;
        Recorder().Clear();
        EXPECT_EQ(TakeTheProgramsWay(start, data, true), c.verdict == Taken);
        const QList<QByteArray> named = c.guardLines.split('\n');
        switch (c.verdict) {
        case Held:
            EXPECT_EQ(Recorder().Messages(),
                      QStringList{
                          QStringLiteral("'%1' shows that another Zevra (user %2, process %3 on %4) is "
                                         "freeing the lock '%5' and has not finished.\nIf that Zevra no "
                                         "longer runs, remove '%1', then try again.")
                              .arg(guardPath, QFileInfo(guardPath).owner(), QString::fromUtf8(named.value(0)),
                                   QString::fromUtf8(named.value(2)), lock)});
            EXPECT_EQ(ReadFileBytes(guardPath), c.guardLines);
            break;
        case NotALock:
            EXPECT_EQ(
                Recorder().Messages(),
                QStringList{"'" + guardPath +
                            "' stands where Zevra keeps its lock file, but it is not a lock file.\nMove "
                            "it away, then try again."});
            EXPECT_TRUE(QFileInfo::exists(guardPath)) << "left as it is";
            break;
        case Taken:
            EXPECT_TRUE(Recorder().Messages().isEmpty()) << Recorder().Messages().join('|').toStdString();
            EXPECT_EQ(EntriesNamedAfter(lock), QStringList{QFileInfo(lock).fileName()});
            break;
        }
        start.ExitInstance();
        if (c.atGuard == Folder)
            QDir(guardPath).removeRecursively();
    }
}

TEST(Startup, WhereTheMachinesIdCannotBeReadItsOwnLockFilesAreStillKnown) {
    const QByteArray host = QSysInfo::machineHostName().toUtf8();
    const QByteArray ns = ThisProcess().pidNamespace;
    const qint64 parent = ::getppid();
    struct Case {
        const char* what;
        QByteArray lines;
        bool held;
    } cases[] = {
        {"an ended process of this boot, written with the machine's id",
         FileHolderLines(EndedProcessId(), ns, "1"), false},
        {"a process of an earlier boot, written with the machine's id",
         FileHolderLines(parent, ns, StartTicksOf(parent), host, "a1b2c3", "an-earlier-boot"), false},
        {"a process of this boot still running", FileHolderLines(parent, ns, StartTicksOf(parent)), true},
        {"a process of another host",
         FileHolderLines(4242, ns, "1", "workstation-7", "another-machine", "its-boot"), true},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QString home = MakeTestFolder(QStringLiteral("startup-no-machine-id-%1").arg(++n));
        CHomeGuard guard(home);
        const QString data = WriteGoodConfig(home);
        const QString lock = LockPath(data, true);
        WriteFileBytes(lock, c.lines);
        CLocksRefused refused(ENOLCK);
        const CIdentity identity([](lock_identity& self) { self.machine.clear(); });
        CPlovitanApp start;
        Recorder().Clear();
        EXPECT_EQ(TakeTheProgramsWay(start, data, true), !c.held)
            << Recorder().Messages().join('|').toStdString();
        if (c.held) {
            EXPECT_EQ(ReadFileBytes(lock), c.lines);
        }
        start.ExitInstance();
    }
}

TEST(Startup, ALockFileWhoseSideNameGoesWhileItIsJudgedIsStillALockFile) {
    // A start killed between putting its file in place and removing the side name left both; while
    // this start judges the lock file, another sweeps that name away.
    for (const bool dataFolder : {true, false}) {
        SCOPED_TRACE(dataFolder ? "data folder lock" : "instance lock");
        const QString home = MakeTestFolder(QStringLiteral("startup-side-name-goes-%1").arg(dataFolder));
        CHomeGuard guard(home);
        const QString data = WriteGoodConfig(home);
        const QString lock = LockPath(data, dataFolder);
        QDir().mkpath(QFileInfo(lock).absolutePath());
        const qint64 ended = EndedProcessId();
        WriteFileBytes(lock, QByteArray::number(ended) + "\nzevra\n" + QSysInfo::machineHostName().toUtf8() +
                                 '\n' + QSysInfo::machineUniqueId() + '\n' + QSysInfo::bootUniqueId() +
                                 "\nflock\n5eed\n");
        const QByteArray machine =
            ThisProcess().machine.isEmpty() ? ThisProcess().host : ThisProcess().machine;
        const QString side = lock + '.' +
                             QCryptographicHash::hash(machine, QCryptographicHash::Sha1).toHex().left(8) +
                             '-' + QString::number(ended) + ".Ab12Cd";
        ASSERT_EQ(::link(QFile::encodeName(lock).constData(), QFile::encodeName(side).constData()), 0);
        // The sweep of this start finds the side name's file locked, as a live maker's would be.
        int flocks = 0;
        SetLockFileFlockHook([&](int fd, int operation) {
            if (++flocks == 1) {
                errno = EWOULDBLOCK;
                return -1;
            }
            return ::flock(fd, operation);
        });
        SetLockFileStepHook([&](CLockStep step) {
            if (step == CLockStep::Opened)
                ::unlink(QFile::encodeName(side).constData());
        });
        CPlovitanApp start;
        Recorder().Clear();
        EXPECT_TRUE(TakeTheProgramsWay(start, data, dataFolder))
            << Recorder().Messages().join('|').toStdString();
        SetLockFileStepHook(nullptr);
        SetLockFileFlockHook(nullptr);
        EXPECT_EQ(EntriesNamedAfter(lock), QStringList{QFileInfo(lock).fileName()});
        start.ExitInstance();
    }
}

// A start in a process-id namespace of its own (a sandbox): it holds what it takes until told to let
// go. Where namespaces cannot be made here, Made() is false.
class CSandboxedStart {
public:
    CSandboxedStart(const QString& data, bool dataFolder) {
        int answer[2];
        int release[2];
        int first[2];
        if (::pipe2(answer, O_CLOEXEC) != 0 || ::pipe2(release, O_CLOEXEC) != 0 ||
            ::pipe2(first, O_CLOEXEC) != 0)
            return;
        m_child = ::fork();
        if (m_child == 0) {
            ::close(answer[0]);
            ::close(release[1]);
            ::close(first[0]);
            if (::unshare(CLONE_NEWPID) != 0) {
                (void)!::write(answer[1], "x", 1);
                ::_exit(0);
            }
            // The first process of the new namespace, its number 1 there.
            const pid_t inside = ::fork();
            if (inside == 0) {
                CPlovitanApp start;
                const char took = TakeTheProgramsWay(start, data, dataFolder) ? 'y' : 'n';
                (void)!::write(answer[1], &took, 1);
                char byte = 0;
                (void)!::read(release[0], &byte, 1);
                start.ExitInstance();
                ::_exit(0);
            }
            (void)!::write(first[1], &inside, sizeof inside);
            ::waitpid(inside, nullptr, 0);
            ::_exit(0);
        }
        ::close(answer[1]);
        ::close(release[0]);
        ::close(first[1]);
        m_release = release[1];
        char byte = 'n';
        if (m_child > 0 && ::read(answer[0], &byte, 1) == 1) {
            m_made = byte != 'x';
            m_took = byte == 'y';
        }
        if (m_made && ::read(first[0], &m_first, sizeof m_first) != sizeof m_first)
            m_first = -1;
        ::close(answer[0]);
        ::close(first[0]);
    }
    ~CSandboxedStart() { End(); }
    CSandboxedStart(const CSandboxedStart&) = delete;
    CSandboxedStart& operator=(const CSandboxedStart&) = delete;

    bool Made() const { return m_made; }
    bool Took() const { return m_took; }
    // Ends it as a crash ends a sandbox: its first process killed, and everything in it with it.
    void Kill() {
        if (m_first > 0)
            ::kill(m_first, SIGKILL);
        End();
    }

private:
    void End() {
        if (m_release >= 0)
            ::close(std::exchange(m_release, -1));
        if (m_child > 0)
            ::waitpid(std::exchange(m_child, -1), nullptr, 0);
    }

    pid_t m_child = -1;
    pid_t m_first = -1; // the sandbox's first process, as numbered here
    int m_release = -1;
    bool m_made = false;
    bool m_took = false;
};

TEST(Startup, StartsInSandboxesOfTheirOwnNeverShareALock) {
    for (const bool dataFolder : {true, false}) {
        SCOPED_TRACE(dataFolder ? "data folder lock" : "instance lock");
        const QString home = MakeTestFolder(QStringLiteral("startup-sandboxes-%1").arg(dataFolder));
        CHomeGuard guard(home);
        const QString data = WriteGoodConfig(home);
        const QString lock = LockPath(data, dataFolder);
        CLocksRefused refused(ENOLCK);
        // Outside first, then inside.
        {
            CPlovitanApp outside;
            ASSERT_TRUE(TakeTheProgramsWay(outside, data, dataFolder));
            CSandboxedStart inside(data, dataFolder);
            if (!inside.Made())
                GTEST_SKIP() << "no process-id namespace can be made here";
            EXPECT_FALSE(inside.Took()) << "a sandbox's start never runs beside one outside";
            outside.ExitInstance();
        }
        // Inside first: neither a start outside nor one in another sandbox (both are process 1) gets in.
        CSandboxedStart first(data, dataFolder);
        ASSERT_TRUE(first.Took());
        EXPECT_FALSE(ForkedStartTakes(data, dataFolder));
        {
            CSandboxedStart second(data, dataFolder);
            EXPECT_FALSE(second.Took());
        }
        // Killed with its sandbox, its lock goes as soon as nothing of the sandbox runs, where every
        // process can be seen.
        first.Kill();
        if (ThisProcess().seesAll) {
            EXPECT_TRUE(ForkedStartTakes(data, dataFolder));
        }
        CPlovitanApp after;
        if (TakeTheProgramsWay(after, data, dataFolder))
            after.ExitInstance();
        EXPECT_TRUE(EntriesNamedAfter(lock).isEmpty() || !ThisProcess().seesAll);
    }
}

} // namespace
