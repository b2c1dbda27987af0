// Helpers of the package tests.
#include "PackageTestSupport.h"

#include "core/app/PlovitanApp.h"
#include "core/base/ZipTestSupport.h"
#include "core/database/DatabaseTestSupport.h"
#include "core/database/PatientDB.h"
#include "core/patient/ChangeJournal.h"
#include "core/pointfile/PointFileWriter.h"
#include "core/tracing/CurvedObjectInfo.h"

#include <QBuffer>
#include <QDir>
#include <QFileInfo>
#include <QImage>

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <random>
#include <sys/wait.h>
#include <unistd.h>

// Points the app's patients directory at a new test folder and opens the patient database there,
// expecting success. The returned path ends with a slash, so callers can append file names
// directly.
QString UseNewDataFolder(const QString& name) {
    const QString folder = MakeTestFolder(name) + QLatin1Char('/');
    theApp.m_config.PatientsDir = folder;
    CPatientDB db;
    EXPECT_EQ(db.OpenPatientDB(theApp.GetPatientDbPath()), 0);
    return folder;
}

// Builds a 48x32 grayscale image of pseudo-random pixels and returns it encoded as JPEG at quality
// 90. The same seed gives the same bytes, so two runs build identical data folders, while
// different seeds give different files.
QByteArray ProgressImageBytes(unsigned seed) {
    QImage image(48, 32, QImage::Format_Grayscale8);
    std::mt19937 random(seed);
    for (int y = 0; y < image.height(); ++y) {
        uchar* line = image.scanLine(y);
        for (int x = 0; x < image.width(); ++x)
            line[x] = static_cast<uchar>(random());
    }
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    EXPECT_TRUE(image.save(&buffer, "JPEG", 90));
    return bytes;
}

// Encodes a point file holding one landmark whose position depends on the seed. For example, seed
// 100 gives x = 10 + 100 % 97 = 13 and y = 20 + 100 / 97 = 21, using unsigned integer division.
QByteArray ProgressPointBytes(unsigned seed) {
    CurvedObjectInfo tracing;
    tracing.AddLandmark(CZevraPoint(10.0 + seed % 97, 20.0 + seed / 97), 0, QStringLiteral("Ruler Point 1"),
                        GroupAll);
    QByteArray bytes;
    EXPECT_EQ(EncodePointFile({&tracing}, PointFileViewRecord(), 1.0, bytes), PointFileWritten);
    return bytes;
}

// Fills a patient with fixed fields and adds one process per progress name. Process i gets type i,
// files ceph_i.jpg and ceph_i.pt, and content from seed + i, written under <user
// data>/<name>/<progress name>/. The patient row is inserted only after every file is on disk.
CPatient StorePatient(const QString& name, const QStringList& progressNames, unsigned seed) {
    CPatient patient;
    patient.PatientName = name;
    patient.PatientBirthday = QStringLiteral("2000-05-06");
    patient.PatientAge = QStringLiteral("3"); // stale on purpose: exports compute it
    patient.PatientGender = QStringLiteral("1");
    patient.PatientDate = QStringLiteral("2018-11-13");
    patient.PatientDoctor = QStringLiteral("Dr. Wu");
    patient.PatientClinic = QStringLiteral("North clinic");
    patient.LastTime = QStringLiteral("2018-11-13 10:00:00");
    const QString dir = theApp.GetUserDataFolder() + name;
    for (int i = 0; i < progressNames.size(); ++i) {
        CPatientProcess process;
        process.ProcessName = progressNames[i];
        process.ProcessType = i;
        process.ImagePath = QStringLiteral("ceph_%1.jpg").arg(i);
        process.PtPath = QStringLiteral("ceph_%1.pt").arg(i);
        process.DoctorName = QStringLiteral("Dr. Li");
        process.PatientName = name;
        patient.Processes.push_back(process);
        const QString folder = dir + QLatin1Char('/') + process.ProcessName + QLatin1Char('/');
        WriteFileBytes(folder + process.ImagePath, ProgressImageBytes(seed + i));
        WriteFileBytes(folder + process.PtPath, ProgressPointBytes(seed + i));
    }
    // These three files sit outside any progress folder and no database row lists them, so they
    // test that whole-folder content travels along as well.
    WriteFileBytes(dir + QStringLiteral("/Superimposition/Initial_0_ceph_0/ceph_0_left.pt"),
                   QByteArray("region ") + QByteArray::number(seed));
    WriteFileBytes(dir + QStringLiteral("/ResultCompare/result_compare.xls"), JpegLikeBytes(100, seed + 50));
    WriteFileBytes(dir + QStringLiteral("/notes.txt"), QByteArray("notes ") + QByteArray::number(seed));
    CPatientDB db;
    EXPECT_EQ(db.OpenPatientDB(theApp.GetPatientDbPath()), 0);
    EXPECT_EQ(db.InsertPatient(&patient), 0);
    // DbPath is set only on the returned copy, after the insert.
    patient.DbPath = theApp.GetPatientDbPath();
    return patient;
}

// Keeps the database bytes apart from the file tree. patients.db and everything under temp/ are
// dropped from the tree, so a scratch folder's contents never make two states differ.
CDataState CaptureDataState() {
    CDataState state;
    state.database = ReadFileBytes(theApp.GetPatientDbPath());
    const QMap<QString, QByteArray> all = Snapshot(theApp.GetUserDataFolder());
    for (auto it = all.begin(); it != all.end(); ++it) {
        if (!it.key().startsWith(QLatin1String("temp/")) && it.key() != QLatin1String("patients.db"))
            state.tree.insert(it.key(), it.value());
    }
    return state;
}

// The returned callable records each question as "kind:takenName" and always gives the same
// scripted answer. For example, kind 2 for the name "Ann" records "2:Ann". It captures this, so
// the CScriptedAnswer must outlive every use of the step.
ImportConfirmStep CScriptedAnswer::Step() {
    return [this](int kind, const CPatient&, const QString& takenName) {
        questions << QStringLiteral("%1:%2").arg(kind).arg(takenName);
        return answer;
    };
}

// Rows come out ordered by ID, so two databases with the same content give equal text.
QString PatientRows(const QString& dbPath) {
    return SqliteCli(dbPath, QStringLiteral("SELECT PatientID, PatientName, PatientBirthday, PatientAge, "
                                            "PatientGender, PatientDir, PatientDate, PatientDoctor, "
                                            "PatientClinic, LastTime FROM PatientName ORDER BY PatientID;"));
}

QString ProcessRows(const QString& dbPath) {
    return SqliteCli(dbPath,
                     QStringLiteral("SELECT PatientID, ProcessType, ProcessIndex, ProcessName, ImagePath, "
                                    "PtPath, DoctorName FROM PatientProcess ORDER BY ProcessIndex;"));
}

// Each joined row reads "name|progress|image|pt". Every file field from index 2 onward is checked
// at data/name/progress/file. For example, "Ann|Initial|ceph_0.jpg|ceph_0.pt" checks data +
// "Ann/Initial/ceph_0.jpg". Empty file fields are skipped. data must end with a slash.
QStringList MissingListedFiles(const QString& data) {
    QStringList missing;
    const QString rows =
        SqliteCli(data + QStringLiteral("patients.db"),
                  QStringLiteral("SELECT n.PatientName, p.ProcessName, p.ImagePath, p.PtPath "
                                 "FROM PatientProcess p JOIN PatientName n "
                                 "ON n.PatientID = p.PatientID;"));
    for (const QString& row : rows.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        const QStringList fields = row.split(QLatin1Char('|'));
        for (int i = 2; i < fields.size(); ++i) {
            const QString file =
                data + fields[0] + QLatin1Char('/') + fields[1] + QLatin1Char('/') + fields[i];
            if (!fields[i].isEmpty() && !QFileInfo(file).isFile())
                missing << file;
        }
    }
    return missing;
}

// Runs the change in a forked child with ZEVRA_CRASH_AT set to crashAt. The child leaves through
// _exit with 0 or 1 depending on the change's result. It returns true only if the child died by a
// signal, which must be SIGKILL. Otherwise the child must have exited with 0, and it returns
// false.
bool ChangeKilledAt(int crashAt, const std::function<bool()>& change) {
    const pid_t child = ::fork();
    if (child == 0) {
        ::setenv("ZEVRA_CRASH_AT", QByteArray::number(crashAt).constData(), 1);
        ::_exit(change() ? 0 : 1);
    }
    int status = 0;
    EXPECT_EQ(::waitpid(child, &status, 0), child);
    if (WIFSIGNALED(status)) {
        EXPECT_EQ(WTERMSIG(status), SIGKILL);
        return true;
    }
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    return false;
}

namespace {

// What the next start finds in the data folder: recovery first, then the database opened as the
// start opens it (which settles a transaction the crash cut short). Left out: the package work
// folder, which only ever holds a copy of a package and which the next export or import empties,
// and a database journal that SQLite has not taken as hot (its header was never synced, so no
// page of the database had been written): SQLite ignores it and overwrites it on the next write.
QMap<QString, QByteArray> StateAfterNextStart(const QString& data) {
    // Recovery has to run before the database is opened, mirroring the order of a real start.
    EXPECT_TRUE(RecoverInterruptedChanges(data));
    {
        CPatientDB db;
        EXPECT_EQ(db.OpenPatientDB(data + QStringLiteral("patients.db")), 0);
    }
    // Snapshot keys are paths relative to data, so snapshots of different folders can be compared.
    QMap<QString, QByteArray> state = Snapshot(data);
    state.removeIf([](const auto& entry) {
        return entry.key().startsWith(QLatin1String("temp/")) ||
               entry.key() == QLatin1String("patients.db-journal");
    });
    return state;
}

// The entries in which two states differ, for the failure message.
std::string Differences(const QMap<QString, QByteArray>& a, const QMap<QString, QByteArray>& b) {
    // Collects keys missing from b or holding other bytes, then keys found only in b.
    QStringList keys;
    for (auto it = a.begin(); it != a.end(); ++it) {
        if (!b.contains(it.key()) || b.value(it.key()) != it.value())
            keys << it.key();
    }
    for (auto it = b.begin(); it != b.end(); ++it) {
        if (!a.contains(it.key()))
            keys << it.key();
    }
    return keys.join(QLatin1String(", ")).toStdString();
}

} // namespace

// fresh(name) must build the same content under each name, because every crashed run is compared
// with the states taken from the "finished" folder. The function returns the first crash point the
// change survived. For example, if the change is killed at points 1 to 3 and completes at 4, it
// returns 4.
int ExpectEveryCrashEndsWholly(const std::function<QString(const QString&)>& fresh,
                               const std::function<bool()>& change) {
    const QString finished = fresh(QStringLiteral("finished"));
    const QMap<QString, QByteArray> oldState = StateAfterNextStart(finished);
    // With 0 the change is expected to complete without being killed, which gives the new state to
    // compare against.
    EXPECT_FALSE(ChangeKilledAt(0, change));
    const QMap<QString, QByteArray> newState = StateAfterNextStart(finished);
    // If the change left the data unchanged, an interrupted run could not be told apart from a
    // finished one.
    EXPECT_NE(newState, oldState);
    int crashAt = 1;
    for (;; ++crashAt) {
        // The 10000 limit keeps a change that is killed at every point from looping forever.
        if (crashAt >= 10000) {
            ADD_FAILURE() << "the change never got through";
            break;
        }
        SCOPED_TRACE(crashAt);
        const QString data = fresh(QString::number(crashAt));
        const bool killed = ChangeKilledAt(crashAt, change);
        const QMap<QString, QByteArray> after = StateAfterNextStart(data);
        // Each run must land wholly on the old state or wholly on the new one, never on a mix of
        // the two.
        EXPECT_TRUE(after == oldState || after == newState)
            << "against the old state: " << Differences(after, oldState)
            << "\nagainst the new state: " << Differences(after, newState);
        EXPECT_TRUE(QFileInfo(data + QStringLiteral("patients.db")).isFile());
        EXPECT_EQ(MissingListedFiles(data), QStringList());
        // entryList looks only at the top level of data, so this catches stray dot entries there.
        const QStringList hidden = QDir(data).entryList(
            {QStringLiteral(".*")}, QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
        EXPECT_EQ(hidden, QStringList());
        // The first run that completes means every crash point before it has been checked.
        if (!killed)
            break;
    }
    return crashAt;
}
