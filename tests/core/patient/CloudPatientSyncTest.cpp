// Whole patients between the local data and the test service over real HTTP: round trip, a
// failure at every file of either direction, cancel, a hostile service, and the upload decisions.
#include "core/patient/CloudPatientSync.h"

#include "core/app/PlovitanApp.h"
#include "core/base/DataNames.h"
#include "core/base/ImageFileCheck.h"
#include "core/base/ZipTestSupport.h"
#include "core/cloud/CloudFile.h"
#include "core/cloud/CloudRequest.h"
#include "core/cloud/CloudServiceFixture.h"
#include "core/database/DatabaseTestSupport.h"
#include "core/database/PatientDB.h"
#include "core/patient/ChangeJournal.h"
#include "core/patient/PackageTestSupport.h"
#include "support/TestSupport.h"

#include <QBuffer>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QImage>

#include <chrono>
#include <optional>
#include <random>

namespace {

// These progress names are used by every stored patient below. Each progress holds a picture and a
// point file, so a patient has six files, and the failure tests count them 1 to 6 in this order.
const QStringList kProgresses{QStringLiteral("Initial"), QStringLiteral("Progress I"),
                              QStringLiteral("Final")};

// The rows of the patient apart from its local numbers (ids and the age, which a download
// computes or leaves empty).
QString PatientContent(const QString& dbPath) {
    // The query's printed output is compared as text. Ordering by name makes two readings of the
    // same rows match.
    return SqliteCli(dbPath,
                     QStringLiteral("SELECT PatientName, PatientBirthday, PatientGender, PatientDate, "
                                    "PatientDoctor, PatientClinic, LastTime FROM PatientName "
                                    "ORDER BY PatientName;"));
}

// No id column is selected, so rows that a download renumbers still compare equal to the uploaded
// ones. Ordering by ProcessName keeps the text stable.
QString ProcessContent(const QString& dbPath) {
    return SqliteCli(dbPath, QStringLiteral("SELECT ProcessType, ProcessName, ImagePath, PtPath, DoctorName "
                                            "FROM PatientProcess ORDER BY ProcessName;"));
}

// Every file of the progresses, by path below the data folder.
QMap<QString, QByteArray> ProgressFiles(const CPatient& patient) {
    QMap<QString, QByteArray> files;
    for (const CPatientProcess& process : patient.Processes) {
        // Each progress adds two keys, its image and its point file. A file missing on disk still
        // leaves its key in the map.
        for (const QString& name : {process.ImagePath, process.PtPath}) {
            const QString relative =
                patient.PatientName + QLatin1Char('/') + process.ProcessName + QLatin1Char('/') + name;
            // Files are read through the app's current data folder, so the result depends on which
            // folder UseNewDataFolder or PatientsDir last set.
            files[relative] = ReadFileBytes(theApp.GetUserDataFolder() + relative);
        }
    }
    return files;
}

void DeleteLocally(const CPatient& patient) {
    // The rows are deleted straight through sqlite, not through CPatientDB. The progress rows go
    // before the patient row they refer to.
    SqliteCli(theApp.GetPatientDbPath(),
              QStringLiteral("DELETE FROM PatientProcess WHERE PatientID = %1; DELETE FROM PatientName WHERE "
                             "PatientID = %1;")
                  .arg(patient.PatientID));
    // The folder is removed too, so nothing local is left for a later download to find or keep.
    QDir(patient.GetPatientDir()).removeRecursively();
}

// The patient sent to the service, then taken off this computer, so that a download brings it.
void UploadAndDeleteLocally(const CPatient& patient) {
    {
        // The block ends this CPatientDB's lifetime before DeleteLocally writes to the same
        // database file.
        CPatientDB db;
        ASSERT_EQ(db.OpenPatientDB(theApp.GetPatientDbPath()), 0);
        QString error;
        // An ASSERT inside a void helper only returns from the helper. Callers wrap the call in
        // ASSERT_NO_FATAL_FAILURE so that the test stops as well.
        ASSERT_EQ(CloudUploadQuiet(db, patient, error), 0) << error.toStdString();
    }
    DeleteLocally(patient);
}

bool StagingLeft() {
    // Returns true when any entry in the data folder starts with the download staging prefix.
    // Hidden is included so that a staging entry whose name begins with a dot is still found.
    return !QDir(theApp.GetUserDataFolder())
                .entryList({QLatin1String(kDownloadStagingPrefix) + QLatin1Char('*')},
                           QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot)
                .isEmpty();
}

} // namespace

// Every test here runs against the test service that CCloudServiceTest provides. The transfer
// deadline is 10 s for these tests and is put back to ten minutes afterwards, so other tests are
// unaffected.
class CloudPatientSync : public CCloudServiceTest {
protected:
    void SetUp() override {
        CCloudServiceTest::SetUp();
        // The short deadline makes a stalled transfer fail the test quickly instead of hanging it.
        CloudSetTransferDeadline(10000);
    }
    void TearDown() override {
        // The deadline is restored before the base TearDown, which undoes SetUp in reverse order.
        CloudSetTransferDeadline(10 * 60 * 1000);
        CCloudServiceTest::TearDown();
    }

    // A signed-in account holding the uploaded patient; locally the patient is gone.
    CPatient UploadAndDelete(const QString& folder, QMap<QString, QByteArray>* files = nullptr) {
        UseNewDataFolder(folder);
        SignIn();
        // Seed 5 fixes the file bytes. The tests store older local copies with seed 77 to get
        // other bytes under the same names.
        const CPatient patient = StorePatient(QString::fromUtf8("张 三"), kProgresses, 5);
        // When asked for, the files are read before the upload and the deletion, so they hold the
        // bytes a download must give back.
        if (files)
            *files = ProgressFiles(patient);
        CPatientDB db;
        EXPECT_EQ(db.OpenPatientDB(theApp.GetPatientDbPath()), 0);
        QString error;
        // EXPECT, not ASSERT, because the method must return a patient. A failed upload marks the
        // test failed and the test carries on.
        EXPECT_EQ(CloudUploadQuiet(db, patient, error), 0) << error.toStdString();
        DeleteLocally(patient);
        return patient;
    }

    // Asks the service for rows filtered by this name and takes the first row of the reply. A
    // default-constructed row stands for no match, and an error fails the calling test.
    static cloud_patient_info CloudRow(const QString& name) {
        std::vector<cloud_patient_info> rows;
        int total = 0;
        QString error;
        cloud_patient_record filter;
        filter.PatientName = name;
        EXPECT_EQ(CloudQueryPatients(&filter, rows, total, 0, 1, error), 0) << error.toStdString();
        // The first row is taken as it is, so if the filter matched several names, the one the
        // service lists first is returned.
        return rows.empty() ? cloud_patient_info() : rows.front();
    }
};

TEST_F(CloudPatientSync, UploadDeleteDownloadGivesBackTheSameFilesAndRows) {
    UseNewDataFolder(QStringLiteral("sync-roundtrip"));
    SignIn();
    const CPatient patient = StorePatient(QString::fromUtf8("张 三"), kProgresses, 5);
    const QString db = theApp.GetPatientDbPath();
    const QString patients = PatientContent(db);
    const QString processes = ProcessContent(db);
    const QMap<QString, QByteArray> files = ProgressFiles(patient);
    // Three progresses times a picture and a point file each.
    ASSERT_EQ(files.size(), 6);

    CPatientDB local;
    ASSERT_EQ(local.OpenPatientDB(db), 0);
    QString error;
    ASSERT_EQ(CloudUploadQuiet(local, patient, error), 0) << error.toStdString();
    // The handle is closed before the download, which opens the database itself by path.
    local.ClosePatientDB();
    // The service must keep each file under files/<user>/ at the same relative path as in the data
    // folder, byte for byte.
    for (auto it = files.begin(); it != files.end(); ++it)
        EXPECT_EQ(ReadFileBytes(ServiceFolder() + QStringLiteral("/files/") + QString::fromLatin1(kUser) +
                                QLatin1Char('/') + it.key()),
                  it.value())
            << it.key().toStdString();

    DeleteLocally(patient);
    // Checks that the deletion really emptied the patient table, so the download below has to
    // create the row itself.
    ASSERT_TRUE(PatientContent(db).isEmpty());
    // The row is fetched again from the service and turned back into a patient record. The nullptr
    // means no question can be asked.
    ASSERT_EQ(CloudDownloadPatient(db, CloudPatientOf(CloudRow(patient.PatientName)), nullptr), 0);
    EXPECT_EQ(PatientContent(db), patients);
    EXPECT_EQ(ProcessContent(db), processes);
    EXPECT_EQ(ProgressFiles(patient), files);
    // A finished download must leave no staging entry behind in the data folder.
    EXPECT_FALSE(StagingLeft());
    // A successful download must show the user no message at all.
    EXPECT_TRUE(Recorder().Messages().isEmpty())
        << Recorder().Messages().join(QLatin1Char('|')).toStdString();

    // Now the local copy is the same as the cloud's.
    CPatientDB again;
    ASSERT_EQ(again.OpenPatientDB(db), 0);
    // After the download the local time equals the cloud's backup time, so the status reads
    // "Sync".
    EXPECT_EQ(CloudLocalStatus(again, CloudRow(patient.PatientName)), QStringLiteral("Sync"));
}

TEST_F(CloudPatientSync, WhatADownloadBringsIsTheUsersAloneAsItLands) {
    // A mask that leaves new files readable by every account, as a process may have.
    CUmaskGuard mask(022);
    QMap<QString, QByteArray> files;
    const CPatient patient = UploadAndDelete(QStringLiteral("sync-private"), &files);
    ASSERT_EQ(CloudDownloadPatient(theApp.GetPatientDbPath(), CloudPatientOf(CloudRow(patient.PatientName)),
                                   nullptr),
              0);
    ASSERT_EQ(ProgressFiles(patient), files);
    // OpenEntries must report nothing below the patient's folder once the download has landed.
    EXPECT_EQ(OpenEntries(patient.GetPatientDir()), QStringList());
}

TEST_F(CloudPatientSync, AFailedUploadAtAnyFileIsReportedWithThePatientAndTheFile) {
    UseNewDataFolder(QStringLiteral("sync-upload-fail"));
    const CPatient patient = StorePatient(QStringLiteral("Wang"), kProgresses, 9);
    // This snapshot of the local data is compared after every failed upload, because an upload
    // must change nothing local.
    const CDataState before = CaptureDataState();
    QStringList fileOrder;
    // This is the order in which the upload is expected to send the files: each progress in turn,
    // its image first and then its point file.
    for (const CPatientProcess& process : patient.Processes)
        fileOrder << process.ProcessName + QLatin1Char('/') + process.ImagePath
                  << process.ProcessName + QLatin1Char('/') + process.PtPath;
    // failAt counts the service's transfers from 1, so each round fails at a different one of the
    // six files.
    for (int failAt = 1; failAt <= 6; ++failAt) {
        // The service is reset and signed into again, so each round starts with no files stored
        // from the previous one.
        Control("POST", "/control/reset");
        SignIn();
        // The test service is told to fail its failAt-th transfer in its "status" mode.
        Control("POST", "/control/transfer?mode=status&fail_at=" + std::to_string(failAt));
        CPatientDB db;
        ASSERT_EQ(db.OpenPatientDB(theApp.GetPatientDbPath()), 0);
        QString error;
        EXPECT_LT(CloudUploadQuiet(db, patient, error), 0) << failAt;
        EXPECT_TRUE(error.contains(QStringLiteral("'Wang'"))) << error.toStdString();
        EXPECT_TRUE(error.contains(fileOrder[failAt - 1])) << error.toStdString();
        db.ClosePatientDB();
        EXPECT_EQ(CaptureDataState(), before) << failAt;
        // The service holds exactly the files before the failing one.
        for (int i = 0; i < 6; ++i)
            EXPECT_EQ(QFileInfo::exists(ServiceFolder() + QStringLiteral("/files/") +
                                        QString::fromLatin1(kUser) + QStringLiteral("/Wang/") + fileOrder[i]),
                      i < failAt - 1)
                << failAt << " " << i;
    }
}

TEST_F(CloudPatientSync, AnUploadPassesByAPipeInPlaceOfAFileAsByAMissingFile) {
    // The point file of Initial and the picture of Progress I are pipes, or missing.
    struct Outcome {
        int result = 0;
        QString error;
        QStringList messages;
        QStringList stored; // below the patient's folder on the service
    };
    // Runs one upload in a fresh data folder. Two files are removed and, when pipes is true, named
    // pipes are put at their paths, and any opening of those pipes is watched.
    const auto upload = [this](bool pipes, bool asking) {
        Control("POST", "/control/reset");
        UseNewDataFolder(QStringLiteral("sync-upload-%1-%2")
                             .arg(QLatin1String(pipes ? "pipes" : "missing"))
                             .arg(QLatin1String(asking ? "asking" : "quiet")));
        SignIn();
        const CPatient patient = StorePatient(QStringLiteral("Wang"), kProgresses, 9);
        const QString points = patient.Processes[0].GetPointFilePath();
        const QString picture = patient.Processes[1].GetImageFilePath();
        // Both files are removed in either variant. The pipe variant then puts a pipe at the same
        // path.
        EXPECT_TRUE(QFile::remove(points));
        EXPECT_TRUE(QFile::remove(picture));
        std::optional<CFifoWatch> pointsPipe;
        std::optional<CFifoWatch> picturePipe;
        if (pipes) {
            pointsPipe.emplace(points);
            picturePipe.emplace(picture);
        }
        CPatientDB db;
        EXPECT_EQ(db.OpenPatientDB(theApp.GetPatientDbPath()), 0);
        Recorder().Clear();
        Outcome outcome;
        // The asking path gets an empty question callback. The quiet path reports its failure
        // through outcome.error.
        outcome.result =
            asking ? CloudUploadAsking(db, patient, {}) : CloudUploadQuiet(db, patient, outcome.error);
        outcome.messages = Recorder().Messages();
        const QString folder = ServiceFolder() + QStringLiteral("/files/") + QString::fromLatin1(kUser) +
                               QStringLiteral("/Wang/");
        // Stored paths are taken relative to the patient's folder on the service and sorted, so
        // the order of upload does not matter.
        for (QDirIterator it(folder, QDir::Files, QDirIterator::Subdirectories); it.hasNext();)
            outcome.stored << it.next().mid(folder.size());
        outcome.stored.sort();
        // This extra check runs only in the pipe, quiet round. It sends straight at a pipe path,
        // as if the pipe had appeared after the upload's earlier look at the file.
        if (pipes && !asking) {
            // A pipe put in the file's place after that look is not opened either: the send fails.
            Recorder().Clear();
            // Without an error out-parameter, CloudUploadFile reports the read failure as one user
            // message, with a capital letter.
            EXPECT_EQ(CloudUploadFile(patient.PatientName, patient.Processes[0].ProcessName,
                                      patient.Processes[0].PtPath, points),
                      -1);
            EXPECT_EQ(Recorder().Messages(), QStringList{QStringLiteral("The local file '") + points +
                                                         QStringLiteral("' could not be read.")});
            // The patient upload says so in its one message, never blaming the service.
            Recorder().Clear();
            QString localError;
            // With the out-parameter, the same text goes into localError in lower case and no
            // message is shown.
            EXPECT_EQ(CloudUploadFile(patient.PatientName, patient.Processes[0].ProcessName,
                                      patient.Processes[0].PtPath, points, &localError),
                      -1);
            EXPECT_TRUE(Recorder().Messages().isEmpty());
            EXPECT_EQ(localError,
                      QStringLiteral("the local file '") + points + QStringLiteral("' could not be read."));
        }
        // In every path neither pipe may have been opened. Opening a pipe for reading can block
        // until a writer appears.
        if (pipes) {
            EXPECT_FALSE(pointsPipe->WasOpened());
            EXPECT_FALSE(picturePipe->WasOpened());
        }
        return outcome;
    };
    // In each mode a pipe must give exactly the same outcome as a missing file.
    for (const bool asking : {false, true}) {
        SCOPED_TRACE(asking ? "Upload selected" : "Upload all");
        const Outcome missing = upload(false, asking);
        const Outcome pipes = upload(true, asking);
        // A missing or unreadable file does not fail the upload and raises no message.
        EXPECT_EQ(pipes.result, 0);
        EXPECT_EQ(pipes.error, QString());
        EXPECT_EQ(pipes.messages, QStringList());
        // Upload selected leaves out a progress without its picture, Upload all sends its point file.
        QStringList expected{QStringLiteral("Final/ceph_2.jpg"), QStringLiteral("Final/ceph_2.pt"),
                             QStringLiteral("Initial/ceph_0.jpg")};
        // Only the quiet upload sends the second progress's point file without its picture.
        if (!asking)
            expected << QStringLiteral("Progress I/ceph_1.pt");
        expected.sort();
        EXPECT_EQ(pipes.stored, expected);
        EXPECT_EQ(pipes.result, missing.result);
        EXPECT_EQ(pipes.error, missing.error);
        EXPECT_EQ(pipes.messages, missing.messages);
        EXPECT_EQ(pipes.stored, missing.stored);
    }
}

TEST_F(CloudPatientSync, AFailedDownloadAtAnyFileLeavesTheLocalPatientAsItWas) {
    // Two ways of failing, "status" and "cut", each tried at every one of the six files.
    for (const char* mode : {"status", "cut"}) {
        for (int failAt = 1; failAt <= 6; ++failAt) {
            Control("POST", "/control/reset");
            // Each round gets a fresh data folder with its own name, so no round sees another's
            // leftovers.
            const CPatient patient = UploadAndDelete(
                QStringLiteral("sync-download-fail-%1-%2").arg(QLatin1String(mode)).arg(failAt));
            const cloud_patient_info row = CloudRow(patient.PatientName);
            const CDataState before = CaptureDataState();
            Recorder().Clear();
            Control("POST",
                    "/control/transfer?mode=" + std::string(mode) + "&fail_at=" + std::to_string(failAt));
            EXPECT_EQ(CloudDownloadPatient(theApp.GetPatientDbPath(), CloudPatientOf(row), nullptr), -1)
                << mode << failAt;
            // The local data after the failure must equal the state before it: no partial patient,
            // rows or files.
            EXPECT_EQ(CaptureDataState(), before) << mode << failAt;
            EXPECT_FALSE(StagingLeft());
            // Exactly one message is shown, and it names the patient in quotes.
            ASSERT_EQ(Recorder().Messages().size(), 1);
            EXPECT_TRUE(Recorder().Messages().front().contains(QString::fromUtf8("'张 三'")))
                << Recorder().Messages().front().toStdString();
        }
    }
}

TEST_F(CloudPatientSync, ADownloadOntoAFullDiskSaysTheDiskIsFull) {
    // This is a 4 MiB disk that the test can fill, and the data folder is put on it. The macro
    // guards the test on whether the disk could be made.
    CFullDisk disk("sync-full-disk", 4 * 1024 * 1024);
    ZEVRA_REQUIRE_FULL_DISK(disk);
    // The trailing slash matches the form PatientsDir has elsewhere in these tests.
    theApp.m_config.PatientsDir = disk.Folder() + QLatin1Char('/');
    SignIn();
    const CPatient patient = StorePatient(QStringLiteral("Full"), kProgresses, 5);
    ASSERT_NO_FATAL_FAILURE(UploadAndDeleteLocally(patient));
    const CDataState before = CaptureDataState();
    // The disk is filled only after the upload and the deletion, so those steps had room and only
    // the download meets a full disk.
    disk.Fill();
    Recorder().Clear();
    EXPECT_EQ(CloudDownloadPatient(theApp.GetPatientDbPath(), CloudPatientOf(CloudRow(patient.PatientName)),
                                   nullptr),
              -1);
    ASSERT_EQ(Recorder().Messages().size(), 1);
    // The message must end with the disk-full reason rather than a generic failure text.
    EXPECT_TRUE(Recorder().Messages().front().endsWith(QStringLiteral(": the local disk is full.")))
        << Recorder().Messages().front().toStdString();
    // Space is freed before the state is compared, so the comparison does not run on a full disk.
    disk.Release();
    EXPECT_EQ(CaptureDataState(), before);
    EXPECT_FALSE(StagingLeft());
}

TEST_F(CloudPatientSync, AFailedDownloadOverAnOlderLocalCopyKeepsThatCopy) {
    QMap<QString, QByteArray> files;
    const CPatient patient = UploadAndDelete(QStringLiteral("sync-over-older"), &files);
    // An older local copy with other bytes in one file.
    CPatient older = StorePatient(patient.PatientName, kProgresses, 77);
    // An old local time makes the cloud copy newer, so a download replaces the local copy without
    // asking.
    SqliteCli(theApp.GetPatientDbPath(),
              QStringLiteral("UPDATE PatientName SET LastTime = '2018-11-01 10:00:00';"));
    const CDataState before = CaptureDataState();
    // The fourth transfer is cut, partway through the patient's files.
    Control("POST", "/control/transfer?mode=cut&fail_at=4");
    EXPECT_EQ(CloudDownloadPatient(theApp.GetPatientDbPath(), CloudPatientOf(CloudRow(patient.PatientName)),
                                   nullptr),
              -1);
    // The older copy must be kept whole, rows and files alike.
    EXPECT_EQ(CaptureDataState(), before);
    // Without the fault the cloud copy replaces it, rows and files.
    EXPECT_EQ(CloudDownloadPatient(theApp.GetPatientDbPath(), CloudPatientOf(CloudRow(patient.PatientName)),
                                   nullptr),
              0);
    // The same paths the older copy used now hold the cloud's bytes.
    EXPECT_EQ(ProgressFiles(older), files);
    // The local time becomes the cloud's backup time. The test service stamps an upload with this
    // time, as the CloudRow check after Upload all also shows.
    EXPECT_EQ(SqliteCli(theApp.GetPatientDbPath(), QStringLiteral("SELECT LastTime FROM PatientName;")),
              QStringLiteral("2018-11-13 10:00:00"));
}

TEST_F(CloudPatientSync, AFileThatIsNotWhatItStandsForFailsTheDownloadAndChangesNothing) {
    QMap<QString, QByteArray> files;
    const CPatient patient = UploadAndDelete(QStringLiteral("sync-not-the-file"), &files);
    // An older local copy: the cloud copy would replace it.
    const CPatient older = StorePatient(patient.PatientName, kProgresses, 77);
    SqliteCli(theApp.GetPatientDbPath(),
              QStringLiteral("UPDATE PatientName SET LastTime = '2018-11-01 10:00:00';"));
    const CDataState before = CaptureDataState();
    // The file port answers 200, but with something else than the file.
    struct Case {
        const char* file;
        std::string body;
        const char* reason;
    } cases[] = {
        {"Progress I|ceph_1.jpg", "<html><body>Down for maintenance</body></html>",
         "The file is not an image of a known format."},
        {"Initial|ceph_0.jpg", "x", "The file is not an image of a known format."},
        {"Final|ceph_2.pt", "<html><body>Bad gateway</body></html>",
         "The file is not a point file that can be read."},
        {"Initial|ceph_0.pt", "x", "The file is not a point file that can be read."},
    };
    const std::string prefix = "/" + std::string(kUser) + "-" + patient.PatientName.toStdString() + "/";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        Fault(prefix + c.file, c.body, {}, 8092);
        Recorder().Clear();
        EXPECT_EQ(CloudDownloadPatient(theApp.GetPatientDbPath(),
                                       CloudPatientOf(CloudRow(patient.PatientName)), nullptr),
                  -1);
        // The content check must refuse the file before anything touches the older copy.
        EXPECT_EQ(CaptureDataState(), before);
        EXPECT_FALSE(StagingLeft());
        // In the message, the '|' of the service's name shows as '/'.
        const QString shown = QString::fromUtf8(c.file).replace(QLatin1Char('|'), QLatin1Char('/'));
        EXPECT_EQ(Recorder().Messages(),
                  QStringList{QStringLiteral("Download of patient '%1' failed at '%2': %3")
                                  .arg(patient.PatientName, shown, QString::fromUtf8(c.reason))});
    }
    // The real files replace the older copy.
    EXPECT_EQ(CloudDownloadPatient(theApp.GetPatientDbPath(), CloudPatientOf(CloudRow(patient.PatientName)),
                                   nullptr),
              0);
    EXPECT_EQ(ProgressFiles(older), files);
}

namespace {

// A grey X-ray in `format` (noise, so that every cut falls into picture data).
QByteArray PictureBytes(const char* format, unsigned seed) {
    // 120 by 90 grey pixels, each its column plus noise below 64. The noise keeps compression from
    // shrinking the data, so a cut lands in pixel data.
    QImage image(120, 90, QImage::Format_Grayscale8);
    // The generator is seeded, so a given seed always gives the same bytes.
    std::mt19937 random(seed);
    for (int y = 0; y < image.height(); ++y) {
        uchar* line = image.scanLine(y);
        for (int x = 0; x < image.width(); ++x)
            line[x] = static_cast<uchar>(x + random() % 64);
    }
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    // Qt chooses the encoder from the format string, for example "png" or "bmp".
    EXPECT_TRUE(image.save(&buffer, format));
    return bytes;
}

// A stored patient whose progresses hold pictures of three formats: the JPEG of StorePatient,
// then a PNG and a BMP.
CPatient StorePicturePatient(const QString& name, unsigned seed) {
    CPatient patient = StorePatient(name, kProgresses, seed);
    // The loop starts at 1, so the first progress keeps the JPEG that StorePatient wrote.
    const char* const formats[] = {"jpg", "png", "bmp"};
    for (int i = 1; i < 3; ++i) {
        CPatientProcess& process = patient.Processes[i];
        // The old JPEG is removed so the folder holds only the file the row names.
        QFile::remove(process.GetImageFilePath());
        // i = 1 gives "ceph_1.png" and i = 2 gives "ceph_2.bmp".
        process.ImagePath = QStringLiteral("ceph_%1.%2").arg(i).arg(QLatin1String(formats[i]));
        // seed + i gives the pictures of one patient different bytes.
        WriteFileBytes(process.GetImageFilePath(), PictureBytes(formats[i], seed + i));
        // The row is updated too, so the database and the disk agree on the new file name.
        SqliteCli(theApp.GetPatientDbPath(),
                  QStringLiteral("UPDATE PatientProcess SET ImagePath = '%1' WHERE PatientID = %2 AND "
                                 "ProcessName = '%3';")
                      .arg(process.ImagePath)
                      .arg(patient.PatientID)
                      .arg(process.ProcessName));
    }
    // The returned copy carries the new ImagePath values, so ProgressFiles reads the new files.
    return patient;
}

QByteArray Half(const QByteArray& bytes) {
    // An odd size is rounded down: 7 bytes give the first 3.
    return bytes.left(bytes.size() / 2);
}

// This is the one message a download must show for a picture that does not decode whole.
QString CutPictureText(const QString& patient, const QString& file) {
    return QStringLiteral("Download of patient '%1' failed at '%2': The image is damaged or incomplete.")
        .arg(patient, file);
}

// The entries of the data folder below the patient's folder.
QMap<QString, QByteArray> TreeOf(const CDataState& state, const QString& patient) {
    // Only keys starting with "<patient>/" are kept, so a patient whose name is a prefix of
    // another's does not take in the other's entries.
    QMap<QString, QByteArray> tree;
    for (auto it = state.tree.begin(); it != state.tree.end(); ++it)
        if (it.key().startsWith(patient + QLatin1Char('/')))
            tree.insert(it.key(), it.value());
    return tree;
}

QString RowsOf(const QString& patient) {
    // Both tables' full rows are read, ids included, so an unchanged result shows the rows were
    // not replaced.
    return SqliteCli(theApp.GetPatientDbPath(),
                     QStringLiteral("SELECT * FROM PatientName WHERE PatientName = '%1'; SELECT p.* FROM "
                                    "PatientProcess p JOIN PatientName n ON p.PatientID = n.PatientID WHERE "
                                    "n.PatientName = '%1' ORDER BY p.ProcessIndex;")
                         .arg(patient));
}

} // namespace

TEST_F(CloudPatientSync, APictureThatDoesNotDecodeWholeFailsTheDownloadAndChangesNothing) {
    UseNewDataFolder(QStringLiteral("sync-cut-picture"));
    SignIn();
    const CPatient patient = StorePicturePatient(QStringLiteral("Ann"), 5);
    const QMap<QString, QByteArray> files = ProgressFiles(patient);
    ASSERT_NO_FATAL_FAILURE(UploadAndDeleteLocally(patient));
    // An older local copy with other pictures: the cloud copy would replace it.
    const CPatient older = StorePicturePatient(patient.PatientName, 77);
    SqliteCli(theApp.GetPatientDbPath(),
              QStringLiteral("UPDATE PatientName SET LastTime = '2018-11-01 10:00:00';"));
    const CDataState before = CaptureDataState();

    // These are the bytes as uploaded, looked up by the keys ProgressFiles builds.
    const QByteArray jpeg = files.value(QStringLiteral("Ann/Initial/ceph_0.jpg"));
    const QByteArray png = files.value(QStringLiteral("Ann/Progress I/ceph_1.png"));
    const QByteArray bmp = files.value(QStringLiteral("Ann/Final/ceph_2.bmp"));
    // The 700-byte cut below must fall inside the JPEG, not past its end.
    ASSERT_GT(jpeg.size(), 1400);
    QByteArray badChecksum = png;
    // indexOf finds the first IDAT chunk's type field, and its data starts 4 bytes later. XOR-ing
    // the byte at +8 damages the chunk data, so its stored CRC no longer matches while the header
    // still reads as a PNG.
    badChecksum[badChecksum.indexOf("IDAT") + 8] ^= 0x55;
    // The file port answers 200 with the picture, cut or damaged.
    struct Case {
        const char* file;
        QByteArray body;
    } cases[] = {
        {"Initial|ceph_0.jpg", Half(jpeg)},   {"Initial|ceph_0.jpg", jpeg.left(700)},
        {"Progress I|ceph_1.png", Half(png)}, {"Progress I|ceph_1.png", badChecksum},
        {"Final|ceph_2.bmp", Half(bmp)},
    };
    // A scratch file outside the data folder, used to check each body on its own.
    const QString probe = MakeTestFolder(QStringLiteral("sync-cut-probe")) + QStringLiteral("/probe");
    const std::string prefix = "/" + std::string(kUser) + "-Ann/";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        SCOPED_TRACE(c.body.size());
        // Each passes the header check alone.
        WriteFileBytes(probe, c.body);
        // Each body passes CheckImageHeader, so the download has to decode the whole picture to
        // refuse it.
        ASSERT_EQ(CheckImageHeader(probe).problem, CImageProblem::None);
        Fault(prefix + c.file, c.body.toStdString(), {}, 8092);
        Recorder().Clear();
        EXPECT_EQ(CloudDownloadPatient(theApp.GetPatientDbPath(),
                                       CloudPatientOf(CloudRow(patient.PatientName)), nullptr),
                  -1);
        EXPECT_EQ(CaptureDataState(), before);
        EXPECT_FALSE(StagingLeft());
        EXPECT_EQ(Recorder().Messages(),
                  QStringList{CutPictureText(patient.PatientName,
                                             QString::fromUtf8(c.file).replace(QLatin1Char('|'), '/'))});
    }
    // The whole pictures replace the older copy.
    EXPECT_EQ(CloudDownloadPatient(theApp.GetPatientDbPath(), CloudPatientOf(CloudRow(patient.PatientName)),
                                   nullptr),
              0);
    EXPECT_EQ(ProgressFiles(older), files);
}

TEST_F(CloudPatientSync, APictureWithItsRowsStoredTopDownIsDownloadedAndRefusedWhenCut) {
    UseNewDataFolder(QStringLiteral("sync-top-down"));
    SignIn();
    const CPatient patient = StorePicturePatient(QStringLiteral("Ann"), 5);
    const QString bmpPath = patient.Processes[2].GetImageFilePath();
    // The BMP is rewritten with its rows stored top down before the upload, so the service holds
    // that form.
    const QByteArray bmp = TopDownBmp(ReadFileBytes(bmpPath));
    WriteFileBytes(bmpPath, bmp);
    const QMap<QString, QByteArray> files = ProgressFiles(patient);
    ASSERT_NO_FATAL_FAILURE(UploadAndDeleteLocally(patient));
    const CDataState before = CaptureDataState();

    // The first half of the top-down BMP is served in place of the third progress's picture.
    Fault("/" + std::string(kUser) + "-Ann/Final|ceph_2.bmp", Half(bmp).toStdString(), {}, 8092);
    Recorder().Clear();
    EXPECT_EQ(CloudDownloadPatient(theApp.GetPatientDbPath(), CloudPatientOf(CloudRow(patient.PatientName)),
                                   nullptr),
              -1);
    EXPECT_EQ(CaptureDataState(), before);
    EXPECT_FALSE(StagingLeft());
    EXPECT_EQ(Recorder().Messages(), QStringList{CutPictureText(QStringLiteral("Ann"), "Final/ceph_2.bmp")});

    // Without the fault, the whole top-down BMP must be accepted with no message.
    Recorder().Clear();
    EXPECT_EQ(CloudDownloadPatient(theApp.GetPatientDbPath(), CloudPatientOf(CloudRow(patient.PatientName)),
                                   nullptr),
              0);
    EXPECT_TRUE(Recorder().Messages().isEmpty()) << Recorder().Messages().join('|').toStdString();
    EXPECT_EQ(ProgressFiles(patient), files);
}

TEST_F(CloudPatientSync, DownloadAllGoesOnPastAPatientWithACutPictureAndCountsItFailed) {
    UseNewDataFolder(QStringLiteral("sync-cut-all"));
    SignIn();
    // Ann's JPEG is served cut; Cy's BMP is stored cut in the cloud; Bo's pictures are whole.
    const QStringList names{QStringLiteral("Ann"), QStringLiteral("Bo"), QStringLiteral("Cy")};
    QMap<QString, QMap<QString, QByteArray>> cloudFiles;
    for (int i = 0; i < names.size(); ++i) {
        // Seeds 5, 15 and 25 give each patient its own bytes.
        const CPatient patient = StorePicturePatient(names[i], 5 + 10 * i);
        if (names[i] == QLatin1String("Cy")) {
            const QString bmp = patient.Processes[2].GetImageFilePath();
            // This picture is cut before upload, so the service stores it cut and every download
            // of it fails, not only a faulted one.
            WriteFileBytes(bmp, Half(ReadFileBytes(bmp)));
        }
        cloudFiles[names[i]] = ProgressFiles(patient);
        ASSERT_NO_FATAL_FAILURE(UploadAndDeleteLocally(patient));
    }
    // Older local copies of all three, with other pictures.
    std::vector<CPatient> local;
    for (int i = 0; i < names.size(); ++i)
        local.push_back(StorePicturePatient(names[i], 77 + 10 * i));
    SqliteCli(theApp.GetPatientDbPath(),
              QStringLiteral("UPDATE PatientName SET LastTime = '2018-11-01 10:00:00';"));
    // The state is captured after LastTime is set, so these are the rows and files that must
    // survive for the failed patients.
    const CDataState before = CaptureDataState();
    const QString annRows = RowsOf(QStringLiteral("Ann"));
    const QString cyRows = RowsOf(QStringLiteral("Cy"));
    const QByteArray jpeg = cloudFiles[QStringLiteral("Ann")].value(QStringLiteral("Ann/Initial/ceph_0.jpg"));
    Fault("/" + std::string(kUser) + "-Ann/Initial|ceph_0.jpg", jpeg.left(700).toStdString(), {}, 8092);

    cloud_transfer_count count;
    Recorder().Clear();
    // Download all returns 0 even though two patients fail. The failures show only in count and in
    // the messages.
    EXPECT_EQ(CloudDownloadAll(theApp.GetPatientDbPath(), count), 0);
    // Three patients are tried and only the one with whole pictures succeeds.
    EXPECT_EQ(CloudDownloadSummary(count), QStringLiteral("Total download 3, success 1"));
    QStringList shown = Recorder().Messages();
    // The messages are sorted so the comparison does not depend on which patient failed first.
    shown.sort();
    EXPECT_EQ(shown, (QStringList{CutPictureText(QStringLiteral("Ann"), QStringLiteral("Initial/ceph_0.jpg")),
                                  CutPictureText(QStringLiteral("Cy"), QStringLiteral("Final/ceph_2.bmp"))}));
    // Ann and Cy as they were, files and rows; Bo as the cloud holds it.
    const CDataState after = CaptureDataState();
    for (const QString& name : {QStringLiteral("Ann"), QStringLiteral("Cy")})
        EXPECT_EQ(TreeOf(after, name), TreeOf(before, name)) << name.toStdString();
    EXPECT_EQ(RowsOf(QStringLiteral("Ann")), annRows);
    EXPECT_EQ(RowsOf(QStringLiteral("Cy")), cyRows);
    // local[1] is the second patient, whose paths now hold the cloud's bytes.
    EXPECT_EQ(ProgressFiles(local[1]), cloudFiles[QStringLiteral("Bo")]);
    EXPECT_EQ(SqliteCli(theApp.GetPatientDbPath(),
                        QStringLiteral("SELECT LastTime FROM PatientName WHERE PatientName = 'Bo';")),
              QStringLiteral("2018-11-13 10:00:00"));
    EXPECT_FALSE(StagingLeft());
}

namespace {

// Makes the stored patient's progresses name other files than the cloud copy does: its point
// files (and the first image) renamed with an "old_" prefix.
void NameOtherFiles(const CPatient& patient) {
    for (const CPatientProcess& process : patient.Processes) {
        const QString folder =
            patient.GetPatientDir() + QLatin1Char('/') + process.ProcessName + QLatin1Char('/');
        // Each progress's point file gains the "old_" prefix on disk.
        QFile::rename(folder + process.PtPath, folder + QStringLiteral("old_") + process.PtPath);
    }
    const QString first = patient.GetPatientDir() + QLatin1Char('/') + patient.Processes[0].ProcessName +
                          QLatin1Char('/') + patient.Processes[0].ImagePath;
    // section(..., 0, -2) drops the last path part, leaving the progress folder.
    QFile::rename(first, first.section(QLatin1Char('/'), 0, -2) + QStringLiteral("/old_") +
                             patient.Processes[0].ImagePath);
    // The rows take the same prefixes through SQL's || concatenation.
    SqliteCli(
        theApp.GetPatientDbPath(),
        QStringLiteral("UPDATE PatientProcess SET PtPath = 'old_' || PtPath;"
                       "UPDATE PatientProcess SET ImagePath = 'old_' || ImagePath WHERE ProcessType = 0;"));
}

} // namespace

TEST_F(CloudPatientSync, ADownloadLeavesTheProgressRowsNamingTheFilesItBrought) {
    // A question callback that always agrees, for the cases that download only on request.
    const std::function<bool()> yes = [] { return true; };
    struct Case {
        const char* what;
        std::function<void(const CPatient& local)> prepare;
        const char* localTime;
        const std::function<bool()>* ask;
    };
    // The second case leaves rows naming a "gone.pt" that does not exist. The last two have an
    // equal or newer local time, so they download only because the answer is yes.
    const Case cases[] = {
        {"cloud newer, other file names", NameOtherFiles, "2018-11-01 10:00:00", nullptr},
        {"cloud newer, the named point files missing",
         [](const CPatient& local) {
             for (const CPatientProcess& process : local.Processes)
                 QFile::remove(local.GetPatientDir() + QLatin1Char('/') + process.ProcessName +
                               QLatin1Char('/') + process.PtPath);
             SqliteCli(theApp.GetPatientDbPath(),
                       QStringLiteral("UPDATE PatientProcess SET PtPath = 'gone.pt';"));
         },
         "2018-11-01 10:00:00", nullptr},
        {"as new, downloaded on request", NameOtherFiles, "2018-11-13 10:00:00", &yes},
        {"local newer, downloaded on request", NameOtherFiles, "2030-01-01 10:00:00", &yes},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Control("POST", "/control/reset");
        QMap<QString, QByteArray> files;
        // n gives each case a data folder of its own.
        const CPatient patient = UploadAndDelete(QStringLiteral("sync-file-names-%1").arg(++n), &files);
        const QString db = theApp.GetPatientDbPath();
        const CPatient local = StorePatient(patient.PatientName, kProgresses, 77);
        // Read before prepare changes anything, these rows equal the cloud copy's, since the local
        // copy was stored with the same progress names.
        const QString cloudRows = ProcessContent(db);
        c.prepare(local);
        SqliteCli(db,
                  QStringLiteral("UPDATE PatientName SET LastTime = '%1';").arg(QLatin1String(c.localTime)));
        // prepare must really change the rows, or the case would prove nothing.
        ASSERT_NE(ProcessContent(db), cloudRows);
        Recorder().Clear();

        EXPECT_EQ(CloudDownloadPatient(db, CloudPatientOf(CloudRow(patient.PatientName)), c.ask), 0);
        EXPECT_TRUE(Recorder().Messages().isEmpty()) << Recorder().Messages().join('|').toStdString();
        // The rows name what came, and what they name is there with the cloud's bytes.
        EXPECT_EQ(ProcessContent(db), cloudRows);
        EXPECT_EQ(ProgressFiles(local), files);
        // Every file that a row names must exist.
        EXPECT_EQ(MissingListedFiles(theApp.GetUserDataFolder()), QStringList());
        EXPECT_FALSE(StagingLeft());
    }
}

TEST_F(CloudPatientSync, CrashAtAnyPointOfADownloadEndsWhollyOldOrWhollyNewAfterTheNextStart) {
    const CPatient patient = UploadAndDelete(QStringLiteral("sync-crash-model"));
    // The folder left by UploadAndDelete is the model that each crash run copies.
    const QString model = theApp.GetUserDataFolder();
    const CPatient record = CloudPatientOf(CloudRow(patient.PatientName));
    // copies(label) gives a function that, given a copy name, clones the model with cp -a into a
    // fresh folder, points the app at it and returns that folder.
    const auto copies = [&model](const QString& label) {
        return [&model, label](const QString& copy) {
            const QString data = MakeTestFolder(label + copy) + QStringLiteral("/data");
            // cleanPath drops the data folder's trailing slash before the copy.
            EXPECT_EQ(RunTool(QStringLiteral("cp"), {QStringLiteral("-a"), QDir::cleanPath(model), data}), 0);
            theApp.m_config.PatientsDir = data + QLatin1Char('/');
            return theApp.m_config.PatientsDir;
        };
    };
    // A run counts as a success when the call returns 0. record is fixed up front, so every run
    // asks for the same patient.
    const auto download = [&record] {
        return CloudDownloadPatient(theApp.GetPatientDbPath(), record, nullptr) == 0;
    };
    // Not here locally: the patient arrives whole or not at all.
    EXPECT_GT(ExpectEveryCrashEndsWholly(copies(QStringLiteral("sync-crash-new/")), download), 3);
    // Here in an older copy with other bytes in every file: the local copy is kept or replaced
    // whole, never left in part in the staging folder.
    theApp.m_config.PatientsDir = model;
    StorePatient(patient.PatientName, kProgresses, 77);
    SqliteCli(theApp.GetPatientDbPath(),
              QStringLiteral("UPDATE PatientName SET LastTime = '2018-11-01 10:00:00';"));
    EXPECT_GT(ExpectEveryCrashEndsWholly(copies(QStringLiteral("sync-crash-over/")), download), 10);
    // The same with rows that name other files: the rows take the new names with the files.
    theApp.m_config.PatientsDir = model;
    // The renaming is applied to the older copy stored above, in the model folder.
    NameOtherFiles(patient);
    EXPECT_GT(ExpectEveryCrashEndsWholly(copies(QStringLiteral("sync-crash-renamed/")), download), 10);
}

TEST_F(CloudPatientSync, CancelStopsTheDownloadAndChangesNothing) {
    const CPatient patient = UploadAndDelete(QStringLiteral("sync-cancel"));
    const CDataState before = CaptureDataState();
    int asked = 0;
    // The callback returns true for the first two checks and false from the third on, so the
    // transfer is stopped partway.
    CCloudTransferWatch watch([&asked] { return ++asked < 3; });
    EXPECT_EQ(CloudDownloadPatient(theApp.GetPatientDbPath(), CloudPatientOf(CloudRow(patient.PatientName)),
                                   nullptr),
              -1);
    EXPECT_TRUE(watch.Stopped());
    EXPECT_EQ(CaptureDataState(), before);
    EXPECT_FALSE(StagingLeft());
}

TEST_F(CloudPatientSync, AHostileServiceIsRefusedWithinTheDeadline) {
    const CPatient patient = UploadAndDelete(QStringLiteral("sync-hostile"));
    const CDataState before = CaptureDataState();

    // Names that would leave the data folder, or take one of the program's own entries in it (a
    // patient "measurement" would be deleted with the norm samples, one named like a staging folder
    // at the next start, one named like a database journal would keep the program from starting),
    // never reach the disk or the database; nor does a name the form would not take as it stands,
    // or one too long to be sent back in a request.
    cloud_patient_info evil = CloudRow(patient.PatientName);
    // tooLong is one character past the limit. tooLongToSend is exactly at the limit and is
    // refused as too long to send back.
    const QString tooLong(kMaxDataNameChars + 1, QLatin1Char('n'));
    const QString tooLongToSend(kMaxDataNameChars, QLatin1Char('n'));
    for (const QString& name :
         {QStringLiteral("../evil"), QStringLiteral("a/b"), QStringLiteral(".."), QStringLiteral("x\\y"),
          QStringLiteral("measurement"), QStringLiteral("TEMP"), QStringLiteral("patients.db"),
          QStringLiteral("Superimposition"), tooLong, tooLongToSend, QStringLiteral("patients.db-wal"),
          QStringLiteral("patients.db-shm"), QStringLiteral(".zevra-data.lock"),
          QStringLiteral(".zevra-data.lock.rmlock"), QStringLiteral(".ZEVRA-DATA.LOCK.RMLOCK"),
          QStringLiteral(".package-import-x"), QStringLiteral(".Cloud-Download-y"), QStringLiteral(" "),
          QStringLiteral("x ")}) {
        // Only the name changes; the rest of the row is the real patient's.
        evil.name = name;
        Recorder().Clear();
        EXPECT_EQ(CloudDownloadPatient(theApp.GetPatientDbPath(), CloudPatientOf(evil), nullptr), -1)
            << name.toStdString();
        // Each refusal shows exactly one message.
        EXPECT_EQ(Recorder().Messages().size(), 1) << name.toStdString();
    }
    // Only the file tree is compared, not the whole captured state.
    EXPECT_EQ(CaptureDataState().tree, before.tree);
    // Nor does the patient list offer them.
    Fault(
        "/base/patient",
        R"({"ret":0,"total_count":3,"list_size":3,"patient_list":[)"
        R"({"name":"measurement","birth":"","patient_date":"","gender":"0","doctor":"","clinic":"","backup_time":""},)"
        R"({"name":"temp","birth":"","patient_date":"","gender":"0","doctor":"","clinic":"","backup_time":""},)"
        R"({"name":"Bo","birth":"","patient_date":"","gender":"0","doctor":"","clinic":"","backup_time":""}]})");
    {
        std::vector<cloud_patient_info> rows;
        int total = 0;
        QString error;
        Recorder().Clear();
        CloudQueryPatients(nullptr, rows, total, 0, 10, error);
        // Only the ordinary name is offered, and each of the two dropped rows gives one message.
        ASSERT_EQ(rows.size(), 1u);
        EXPECT_EQ(rows.front().name, QStringLiteral("Bo"));
        EXPECT_EQ(Recorder().Messages().size(), 2);
    }
    // The progress list holds an image path that climbs out, a progress name that climbs out, and
    // a progress named "ResultCompare". The download drops all three.
    Fault(
        "/base/process",
        R"({"ret":0,"total_count":2,"list_size":2,"process_list":[)"
        R"({"index":1,"type":0,"image_file":"../../x.jpg","pt_file":"","doctor":"","process_name":"Initial"},)"
        R"({"index":2,"type":0,"image_file":"a.jpg","pt_file":"","doctor":"","process_name":"../up"},)"
        R"({"index":3,"type":0,"image_file":"b.jpg","pt_file":"","doctor":"","process_name":"ResultCompare"}]})");
    EXPECT_EQ(CloudDownloadPatient(theApp.GetPatientDbPath(), CloudPatientOf(CloudRow(patient.PatientName)),
                                   nullptr),
              0); // every progress left out: the patient lands without them
    // The patient row and folder that landed are removed, so the tree can be compared with the one
    // before.
    SqliteCli(theApp.GetPatientDbPath(), QStringLiteral("DELETE FROM PatientName;"));
    QDir(patient.GetPatientDir()).removeRecursively();
    EXPECT_EQ(CaptureDataState().tree, before.tree);
    // The climbing "../../x.jpg" must have written nothing just outside the data folder.
    EXPECT_FALSE(QFileInfo::exists(theApp.GetUserDataFolder() + QStringLiteral("../x.jpg")));

    // A file that trickles in one byte a second is given up at the deadline, not at the stall time.
    CloudSetTimeouts(CCloudTimeouts{1000, 1000, 5000});
    // A 2.5 s deadline for the whole transfer.
    CloudSetTransferDeadline(2500);
    Control("POST", "/control/transfer?mode=trickle&fail_at=1");
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(CloudDownloadPatient(theApp.GetPatientDbPath(), CloudPatientOf(CloudRow(patient.PatientName)),
                                   nullptr),
              -1);
    // The bound of 6 s is well above the 2.5 s deadline. A trickle that kept the transfer alive
    // until some later limit would exceed it.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(6000));
    EXPECT_EQ(CaptureDataState().tree, before.tree);
    // No patient row may have landed.
    EXPECT_TRUE(PatientContent(theApp.GetPatientDbPath()).isEmpty());
}

TEST_F(CloudPatientSync, TheServiceKeepsFilesOfItsOwnRecordsOnly) {
    const CPatient patient = UploadAndDelete(QStringLiteral("sync-ownership"));
    const QString folder = MakeTestFolder(QStringLiteral("sync-ownership-files"));
    const QString source = folder + QStringLiteral("/source");
    WriteFileBytes(source, "bytes");
    const QString name = patient.PatientName;
    // Another account's patient, a progress or file the record doesn't name: refused both ways.
    EXPECT_EQ(CloudUploadFile(QStringLiteral("Nobody"), QStringLiteral("Initial"),
                              QStringLiteral("ceph_0.jpg"), source),
              -1);
    // A progress the record does not name is refused.
    EXPECT_EQ(CloudUploadFile(name, QStringLiteral("Other"), QStringLiteral("ceph_0.jpg"), source), -1);
    EXPECT_EQ(CloudUploadFile(name, QStringLiteral("Initial"), QStringLiteral("other.jpg"), source), -1);
    // Patient, progress and file names that match the record are accepted.
    EXPECT_EQ(CloudUploadFile(name, QStringLiteral("Initial"), QStringLiteral("ceph_0.jpg"), source), 0);
    AddAccount(QStringLiteral("13900000000"), QStringLiteral("pw"));
    // Setting user_name makes the calls below run as the second account: its download is expected
    // to succeed and its upload to be refused.
    theApp.m_loginInfo.user_name = QStringLiteral("13900000000");
    EXPECT_EQ(CloudDownloadFile(name, QStringLiteral("Initial"), QStringLiteral("ceph_0.jpg"),
                                folder + QStringLiteral("/t")),
              0);
    EXPECT_EQ(CloudUploadFile(name, QStringLiteral("Initial"), QStringLiteral("ceph_0.jpg"), source), -1);
}

TEST(CloudUploadDecision, FollowsTheTable) {
    struct Case {
        int lookup;
        const char* cloud;
        const char* local;
        CloudUploadStep asking;
    };
    // Asking upload: Ask only when the cloud time is later than the local one or cannot be read as
    // a time. Equal or older cloud times, an empty cloud time, or an empty local time give Upload.
    // Times use unpadded months and days.
    const Case cases[] = {
        {kCloudNothingFound, "", "2019-1-1 10:00:00", CloudUploadStep::Upload},
        {0, "2019-1-1 10:00:00", "2019-1-1 10:00:00", CloudUploadStep::Upload},
        {0, "2019-1-1 10:00:01", "2019-1-1 10:00:00", CloudUploadStep::Ask},
        {0, "2019-1-1 09:59:59", "2019-1-1 10:00:00", CloudUploadStep::Upload},
        {0, "", "", CloudUploadStep::Upload},
        {0, "2018-10-1 10:00:00", "", CloudUploadStep::Upload},
        {0, "garbage", "2019-1-1 10:00:00", CloudUploadStep::Ask},
    };
    for (const Case& c : cases)
        EXPECT_EQ(
            CloudDecideAskingUpload(c.lookup, QString::fromLatin1(c.cloud), QString::fromLatin1(c.local)),
            c.asking)
            << c.cloud << " / " << c.local;

    cloud_patient_info status;
    // Quiet upload: no status, or status 0, gives Upload. With status 1, only a local time later
    // than backup_time uploads; an equal, earlier or unreadable local time gives Skip.
    EXPECT_EQ(CloudDecideQuietUpload(nullptr, QString()), CloudUploadStep::Upload);
    EXPECT_EQ(CloudDecideQuietUpload(&status, QString()), CloudUploadStep::Upload); // status 0: not there
    status.status = 1;
    status.backup_time = QStringLiteral("2019-1-1 10:00:00");
    EXPECT_EQ(CloudDecideQuietUpload(&status, QStringLiteral("2019-1-1 10:00:00")), CloudUploadStep::Skip);
    EXPECT_EQ(CloudDecideQuietUpload(&status, QStringLiteral("2019-1-1 10:00:01")), CloudUploadStep::Upload);
    EXPECT_EQ(CloudDecideQuietUpload(&status, QStringLiteral("2018-1-1 10:00:00")), CloudUploadStep::Skip);
    EXPECT_EQ(CloudDecideQuietUpload(&status, QStringLiteral("garbage")), CloudUploadStep::Skip);

    // The numbers fit pages of 30 rows: 45 and 60 rows both make 2 pages with the last at offset
    // 30, and 0 rows still make one page at offset 0.
    EXPECT_EQ(CloudPageCount(0), 1);
    EXPECT_EQ(CloudPageCount(45), 2);
    EXPECT_EQ(CloudPageCount(60), 2);
    EXPECT_EQ(CloudLastPageOffset(60), 30);
    EXPECT_EQ(CloudLastPageOffset(45), 30);
    EXPECT_EQ(CloudLastPageOffset(0), 0);
}

TEST(CloudLocalStatus, ComparesWithTheLocalPatientOfExactlyThatName) {
    const QString path = MakeTestFolder(QStringLiteral("sync-status")) + QStringLiteral("/patients.db");
    CPatientDB db;
    ASSERT_EQ(db.OpenPatientDB(path), 0);
    // Names that a search term would take as patterns.
    for (const char* name : {"a1", "a[1]", "ab"}) {
        CPatient patient;
        patient.PatientName = QString::fromLatin1(name);
        patient.LastTime = QStringLiteral("2021-02-02 10:00:00");
        ASSERT_EQ(db.InsertPatient(&patient), 0);
    }
    struct Case {
        const char* name;
        const char* expected;
    };
    // Only the exact "a[1]" matches. "a*", "a?" and "[a]1" would match stored names as patterns
    // but must find no local patient.
    const Case cases[] = {{"a[1]", "Sync"},
                          {"a*", "Local don't exist"},
                          {"a?", "Local don't exist"},
                          {"[a]1", "Local don't exist"}};
    for (const Case& c : cases) {
        cloud_patient_info row;
        row.name = QString::fromLatin1(c.name);
        row.backup_time = QStringLiteral("2021-02-02 10:00:00");
        EXPECT_EQ(CloudLocalStatus(db, row), QString::fromLatin1(c.expected)) << c.name;
    }
}

TEST_F(CloudPatientSync, UploadAllAsksInPairsAndUploadsOnlyMissingOrOlderCopies) {
    UseNewDataFolder(QStringLiteral("sync-upload-all"));
    SignIn();
    std::vector<CPatient> patients;
    for (const char* name : {"A", "B", "C", "D", "E"})
        patients.push_back(StorePatient(QString::fromLatin1(name), {QStringLiteral("Initial")}, 3));
    CPatientDB db;
    ASSERT_EQ(db.OpenPatientDB(theApp.GetPatientDbPath()), 0);
    QString error;
    // The second patient is uploaded first, so the service already holds it at the same time and
    // Upload all skips it, leaving 4 attempts.
    ASSERT_EQ(CloudUploadQuiet(db, patients[1], error), 0); // B: the same time on the service
    cloud_transfer_count count;
    // The requests so far are counted, so that only those CloudUploadAll makes are examined.
    const size_t before = Requests().size();
    ASSERT_EQ(CloudUploadAll(db, patients, count), 0);
    EXPECT_EQ(count.attempts, 4);
    EXPECT_EQ(count.successes, 4);
    int statusQueries = 0;
    const Json::Value requests = Requests();
    for (Json::ArrayIndex i = before; i < requests.size(); ++i)
        statusQueries += requests[i]["path"].asString() == "/base/patients";
    // Three status queries for five patients means one per pair: ceil(5 / 2) = 3.
    EXPECT_EQ(statusQueries, 3);

    // "Upload selected" of a patient whose cloud copy is newer asks; No uploads nothing.
    SqliteCli(theApp.GetPatientDbPath(),
              QStringLiteral("UPDATE PatientName SET LastTime = '2018-1-1 10:00:00';"));
    CPatient older = patients[0];
    older.LastTime = QStringLiteral("2018-1-1 10:00:00");
    bool asked = false;
    // The comma expression records that the question came and answers No, so kCloudUploadDeclined
    // is returned.
    EXPECT_EQ(CloudUploadAsking(db, older, [&asked] { return asked = true, false; }), kCloudUploadDeclined);
    EXPECT_TRUE(asked);
    // After No, the cloud keeps the time the service stamped at upload.
    EXPECT_EQ(CloudRow(QStringLiteral("A")).backup_time, QStringLiteral("2018-11-13 10:00:00"));
    EXPECT_EQ(CloudUploadAsking(db, older, [] { return true; }), 0);
    // After Yes, the cloud takes the older local time.
    EXPECT_EQ(CloudRow(QStringLiteral("A")).backup_time, QStringLiteral("2018-1-1 10:00:00"));
}
