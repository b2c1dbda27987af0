// Export of patient and progress packages, judged by the unzip and sqlite3 programs, and the
// round trip through our own import into another data folder.
#include "PackageTestSupport.h"

#include "core/app/PlovitanApp.h"
#include "core/base/ZipTestSupport.h"
#include "core/database/DatabaseTestSupport.h"
#include "core/patient/PackageImport.h"
#include "core/patient/PatientPackage.h"

#include <json/reader.h>

#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <memory>

namespace {

// The bytes of one entry, as `unzip -p` prints them.
QByteArray UnzipEntry(const QString& archive, const QString& entry) {
    // The tool's printed output is captured as text and handed back as UTF-8 bytes. A nonzero exit
    // fails the test but does not stop it, so the caller still gets whatever was printed.
    QString out;
    EXPECT_EQ(RunTool(QStringLiteral("unzip"), {QStringLiteral("-p"), archive, entry}, QString(), &out), 0);
    return out.toUtf8();
}

// Returns the entry names of the archive. Only lines whose fourth column starts with "temp" are
// kept, which drops the header, separator and total lines of `unzip -l`. Names that contain
// spaces, such as "temp/Progress I/", are joined back together from the fourth cell onward.
QStringList UnzipListing(const QString& archive) {
    QString out;
    EXPECT_EQ(RunTool(QStringLiteral("unzip"), {QStringLiteral("-l"), archive}, QString(), &out), 0)
        << out.toStdString();
    QStringList names;
    for (const QString& line : out.split(QLatin1Char('\n'))) {
        // "  length  date  time   name": the name is the fourth column on.
        const QStringList cells = line.simplified().split(QLatin1Char(' '));
        if (cells.size() >= 4 && cells[3].startsWith(QLatin1String("temp")))
            names << cells.mid(3).join(QLatin1Char(' '));
    }
    // Sorting makes the expected lists independent of the order in which the export wrote its
    // entries.
    names.sort();
    return names;
}

Json::Value ParseConfig(const QByteArray& bytes) {
    Json::Value value;
    Json::CharReaderBuilder builder;
    const std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
    // Parse errors are not collected. Only the boolean result is checked, so a bad configuration
    // shows up as one failed expectation and an incomplete value.
    EXPECT_TRUE(reader->parse(bytes.constData(), bytes.constData() + bytes.size(), &value, nullptr));
    return value;
}

QString Age2000() {
    // Only the year difference counts here, so the expected age moves with the clock and ignores
    // the month and day of the stored birthday.
    return QString::number(QDate::currentDate().year() - 2000);
}

} // namespace

// Two progresses go out as a patient package. The archive is judged by unzip and the configuration
// by jsoncpp, and the package is then imported into a second data folder, whose rows and files
// must match the source.
TEST(PatientPackage, PatientExportHoldsConfigAndFolderAndImportsIntoAnotherDataFolder) {
    // The returned folder is joined directly with names like "张三" and "patients.db" below, so it
    // ends in its own separator.
    const QString source = UseNewDataFolder(QStringLiteral("export-source"));
    const CPatient patient =
        StorePatient(QStringLiteral("张三"), {QStringLiteral("Initial"), QStringLiteral("Progress I")}, 1);
    const QString archive = MakeTestFolder(QStringLiteral("export-out")) + QStringLiteral("/张三.qmv");
    // Clearing first means the message checks see only what this export recorded.
    Recorder().Clear();
    ASSERT_TRUE(ExportPatientPackage(patient, archive));
    EXPECT_EQ(Recorder().Messages(), QStringList{"Export success"});
    EXPECT_EQ(Recorder().Notices(), QStringList{"Export success"}); // an information box, not a warning

    // Every entry sits under temp/, and each directory appears as its own entry with a trailing
    // slash. Files beside the progress folders also travel: the notes, the comparison sheet and
    // the superimposition data.
    EXPECT_EQ(UnzipListing(archive),
              (QStringList{"temp/Initial/", "temp/Initial/ceph_0.jpg", "temp/Initial/ceph_0.pt",
                           "temp/Progress I/", "temp/Progress I/ceph_1.jpg", "temp/Progress I/ceph_1.pt",
                           "temp/ResultCompare/", "temp/ResultCompare/result_compare.xls",
                           "temp/Superimposition/", "temp/Superimposition/Initial_0_ceph_0/",
                           "temp/Superimposition/Initial_0_ceph_0/ceph_0_left.pt", "temp/config.conf",
                           "temp/notes.txt"}));
    const QByteArray configBytes = UnzipEntry(archive, QStringLiteral("temp/config.conf"));
    // The configuration is a single JSON line ending in a carriage return and line feed. The count
    // of one '\n' rules out pretty-printed output.
    EXPECT_TRUE(configBytes.endsWith("}\r\n"));
    EXPECT_EQ(configBytes.count('\n'), 1);
    const Json::Value config = ParseConfig(configBytes);
    // A patient package is marked 1, while the progress package in a later test is marked 0.
    EXPECT_EQ(config["type"], 1);
    EXPECT_EQ(config["PatientName"].asString(), "张三");
    EXPECT_EQ(config["PatientBirthday"].asString(), "2000-05-06");
    // The age is exported as text. It must match the one worked out from the birthday year, not a
    // stored value.
    EXPECT_EQ(config["PatientAge"].asString(), Age2000().toStdString());
    EXPECT_EQ(config["PatientGender"].asString(), "1");
    EXPECT_EQ(config["PatientDate"].asString(), "2018-11-13");
    EXPECT_EQ(config["PatientDoctor"].asString(), "Dr. Wu");
    EXPECT_EQ(config["PatientClinic"].asString(), "North clinic");
    ASSERT_EQ(config["process"].size(), 2u);
    const Json::Value& second = config["process"][1];
    EXPECT_EQ(second["ProcessName"].asString(), "Progress I");
    // Paths in the configuration are relative to the patient folder and joined with a backslash on
    // every platform.
    EXPECT_EQ(second["ImagePath"].asString(), "Progress I\\ceph_1.jpg");
    EXPECT_EQ(second["PtPath"].asString(), "Progress I\\ceph_1.pt");
    EXPECT_EQ(second["DoctorName"].asString(), "Dr. Li");
    // ProcessType must be a JSON integer, unlike the patient fields above, which are all strings.
    EXPECT_TRUE(second["ProcessType"].isInt());
    EXPECT_EQ(second["ProcessType"], 1);
    // The local database id and the last-change time stay out of the package.
    EXPECT_FALSE(config.isMember("PatientID") || config.isMember("LastTime"));

    const QString target = UseNewDataFolder(QStringLiteral("export-target"));
    CPatient imported;
    // The import runs in the target folder selected just above, with no scripted answers.
    ASSERT_TRUE(ImportPatient(archive, nullptr, imported));
    // The fresh target database gives the imported patient id 0, and the age is again derived from
    // the birthday year.
    EXPECT_EQ(PatientRows(target + "patients.db"),
              "0|张三|2000-05-06|" + Age2000() + "|1||2018-11-13|Dr. Wu|North clinic|");
    // Each row starts with the patient id, the process type and the process index. Image and point
    // names are stored bare, without the folder part the configuration carried.
    EXPECT_EQ(ProcessRows(target + "patients.db"),
              "0|0|0|Initial|ceph_0.jpg|ceph_0.pt|Dr. Li\n0|1|1|Progress I|ceph_1.jpg|ceph_1.pt|Dr. Li");
    // Snapshots of both patient folders must be equal, so the import rebuilds exactly what the
    // export packed.
    EXPECT_EQ(Snapshot(target + "张三"), Snapshot(source + "张三"));
    EXPECT_EQ(imported.DbPath, target + "patients.db");
    ASSERT_EQ(imported.Processes.size(), 2u);
    // The in-memory record points into the target data folder, with forward slashes rather than
    // the backslashes of the configuration.
    EXPECT_EQ(imported.Processes[1].GetImageFilePath(), target + "张三/Progress I/ceph_1.jpg");
}

// Two of three progress folders are deleted before export. The export still succeeds, names both
// in progress-list order and records no notice, so the message is a warning.
TEST(PatientPackage, AProgressWithoutItsFolderIsNamedAfterTheExport) {
    UseNewDataFolder(QStringLiteral("export-missing-folder"));
    const CPatient patient =
        StorePatient(QStringLiteral("Bo"),
                     {QStringLiteral("Initial"), QStringLiteral("Progress I"), QStringLiteral("Final")}, 3);
    for (const char* progress : {"Progress I", "Final"})
        ASSERT_TRUE(
            QDir(patient.GetPatientDir() + QLatin1Char('/') + QLatin1String(progress)).removeRecursively());
    const QString archive = MakeTestFolder(QStringLiteral("export-missing-out")) + QStringLiteral("/bo.qmv");
    Recorder().Clear();
    ASSERT_TRUE(ExportPatientPackage(patient, archive));
    EXPECT_EQ(Recorder().Messages(),
              QStringList{"Export success, but the folders of these progresses are missing, so their images "
                          "are not in the package: Progress I, Final"});
    EXPECT_TRUE(Recorder().Notices().isEmpty()) << "something was left out: a warning";
    // The progress whose folder survived is still packed.
    EXPECT_TRUE(UnzipListing(archive).contains("temp/Initial/ceph_0.jpg"));
}

// Without progresses, the "process" key is left out of the configuration rather than written as an
// empty array. The patient folder's other files, such as the notes, are packed all the same.
TEST(PatientPackage, PatientWithoutProgressesHasNoProcessKey) {
    UseNewDataFolder(QStringLiteral("export-empty"));
    const CPatient patient = StorePatient(QStringLiteral("Ann"), {}, 2);
    const QString archive = MakeTestFolder(QStringLiteral("export-empty-out")) + QStringLiteral("/ann.qmv");
    ASSERT_TRUE(ExportPatientPackage(patient, archive));
    EXPECT_FALSE(ParseConfig(UnzipEntry(archive, QStringLiteral("temp/config.conf"))).isMember("process"));
    EXPECT_TRUE(UnzipListing(archive).contains("temp/notes.txt"));
}

TEST(PatientPackage, ProgressExportRoundTripsIntoAnotherPatient) {
    const QString source = UseNewDataFolder(QStringLiteral("progress-source"));
    CPatient patient =
        StorePatient(QStringLiteral("张三"), {QStringLiteral("初诊"), QStringLiteral("Final")}, 3);
    // A second record of the same name: its files travel too, the configuration names the first.
    WriteFileBytes(source + "张三/初诊/second.jpg", JpegLikeBytes(500, 9));
    // A copy of the first record whose image is second.jpg, sharing the name "初诊". The lookup by
    // name yields the first record for the configuration, while the folder copy also carries
    // second.jpg.
    CPatientProcess second = patient.Processes[0];
    second.ImagePath = QStringLiteral("second.jpg");
    patient.Processes.push_back(second);
    const QString archive = MakeTestFolder(QStringLiteral("progress-out")) + QStringLiteral("/p.qmr");
    Recorder().Clear();
    ASSERT_TRUE(ExportProgressPackage(patient, QStringLiteral("初诊"), archive));
    // A successful progress export records no message, unlike the patient export.
    EXPECT_TRUE(Recorder().Messages().isEmpty());
    // A name no record carries makes the export fail. The listing below still shows the archive
    // from the successful call.
    EXPECT_FALSE(ExportProgressPackage(patient, QStringLiteral("Missing"), archive));

    // A progress package holds only that progress folder and the configuration: no notes,
    // comparison sheet or superimposition data.
    EXPECT_EQ(UnzipListing(archive), (QStringList{"temp/config.conf", "temp/初诊/", "temp/初诊/ceph_0.jpg",
                                                  "temp/初诊/ceph_0.pt", "temp/初诊/second.jpg"}));
    const QByteArray configBytes = UnzipEntry(archive, QStringLiteral("temp/config.conf"));
    EXPECT_TRUE(configBytes.contains("\"ProcessName\":\"初诊\""))
        << configBytes.toStdString(); // UTF-8, unescaped
    const Json::Value config = ParseConfig(configBytes);
    // A progress package is marked 0 and keeps its progress fields at the top level, with bare
    // file names instead of folder-prefixed ones.
    EXPECT_EQ(config["type"], 0);
    EXPECT_EQ(config["PatientName"].asString(), "张三");
    EXPECT_EQ(config["ImagePath"].asString(), "ceph_0.jpg");
    EXPECT_EQ(config["PtPath"].asString(), "ceph_0.pt");
    EXPECT_EQ(config["DoctorName"].asString(), "Dr. Li");
    EXPECT_EQ(config["ProcessType"], 0);

    const QString target = UseNewDataFolder(QStringLiteral("progress-target"));
    // The receiving patient lives in a fresh data folder and already has one progress, "Initial".
    CPatient open = StorePatient(QStringLiteral("Bob"), {QStringLiteral("Initial")}, 4);
    ASSERT_TRUE(ImportPatientProgress(open, archive, nullptr));
    // The imported progress is appended under Bob's id 0 at the next index, 1. Its process type 0
    // and file names come from the package.
    EXPECT_EQ(ProcessRows(target + "patients.db"),
              "0|0|0|Initial|ceph_0.jpg|ceph_0.pt|Dr. Li\n0|0|1|初诊|ceph_0.jpg|ceph_0.pt|Dr. Li");
    EXPECT_EQ(Snapshot(target + "Bob/初诊"), Snapshot(source + "张三/初诊"));
    // The progress folder is copied as packed, but the configuration is not left behind in the
    // patient folder.
    EXPECT_FALSE(QFileInfo::exists(target + "Bob/config.conf"));
    ASSERT_EQ(open.Processes.size(), 2u);
    // The import also updates the in-memory record, so its new progress resolves into Bob's
    // folder.
    EXPECT_EQ(open.Processes[1].ProcessIndex, 1);
    EXPECT_EQ(open.Processes[1].GetImageFilePath(), target + "Bob/初诊/ceph_0.jpg");
}

// Named pipes in the patient's and in a progress's folder: an export that opened one would wait for
// a writer for ever. They are passed by unopened; the regular files around them travel as usual.
TEST(PatientPackage, PipesInTheFoldersArePassedByUnopened) {
    const QString source = UseNewDataFolder(QStringLiteral("export-pipes"));
    const CPatient patient =
        StorePatient(QStringLiteral("Pip"), {QStringLiteral("Initial"), QStringLiteral("Progress I")}, 8);
    // A regular file in a subfolder makes the export walk below the progress folder, where a pipe
    // also waits.
    WriteFileBytes(source + "Pip/Initial/sub/kept.txt", "kept");
    // One pipe at each depth: the patient folder, a progress folder, and a subfolder of that
    // progress.
    const CFifoWatch inPatient(source + "Pip/pipe");
    const CFifoWatch inProgress(source + "Pip/Initial/pipe");
    const CFifoWatch deeper(source + "Pip/Initial/sub/pipe");
    const QString out = MakeTestFolder(QStringLiteral("export-pipes-out"));

    Recorder().Clear();
    ASSERT_TRUE(ExportPatientPackage(patient, out + "/pip.qmv"));
    ASSERT_TRUE(ExportProgressPackage(patient, QStringLiteral("Initial"), out + "/initial.qmr"));
    EXPECT_FALSE(inPatient.WasOpened());
    EXPECT_FALSE(inProgress.WasOpened());
    EXPECT_FALSE(deeper.WasOpened());
    // There is a single message because only the patient export reports success. The progress
    // export stays silent.
    EXPECT_EQ(Recorder().Messages(), QStringList{"Export success"});
    // No pipe shows up in either listing, while kept.txt beside the deeper one does.
    EXPECT_EQ(UnzipListing(out + "/pip.qmv"),
              (QStringList{"temp/Initial/", "temp/Initial/ceph_0.jpg", "temp/Initial/ceph_0.pt",
                           "temp/Initial/sub/", "temp/Initial/sub/kept.txt", "temp/Progress I/",
                           "temp/Progress I/ceph_1.jpg", "temp/Progress I/ceph_1.pt", "temp/ResultCompare/",
                           "temp/ResultCompare/result_compare.xls", "temp/Superimposition/",
                           "temp/Superimposition/Initial_0_ceph_0/",
                           "temp/Superimposition/Initial_0_ceph_0/ceph_0_left.pt", "temp/config.conf",
                           "temp/notes.txt"}));
    EXPECT_EQ(UnzipListing(out + "/initial.qmr"),
              (QStringList{"temp/Initial/", "temp/Initial/ceph_0.jpg", "temp/Initial/ceph_0.pt",
                           "temp/Initial/sub/", "temp/Initial/sub/kept.txt", "temp/config.conf"}));
}

TEST(PatientPackage, TextWiderThanTheFormatRefusesTheExport) {
    UseNewDataFolder(QStringLiteral("export-wide"));
    const QString longName(32, QLatin1Char('P')); // 32 bytes and the zero do not fit 32
    CPatient patient = StorePatient(QStringLiteral("Wide"), {longName}, 5);
    const QString archive = MakeTestFolder(QStringLiteral("export-wide-out")) + QStringLiteral("/w.qmv");
    Recorder().Clear();
    // Both kinds of export refuse the same name and record the same message once each.
    EXPECT_FALSE(ExportPatientPackage(patient, archive));
    EXPECT_FALSE(ExportProgressPackage(patient, longName, archive));
    EXPECT_EQ(Recorder().Messages(), (QStringList{"'" + longName + "' is too long, export failed",
                                                  "'" + longName + "' is too long, export failed"}));
    // Nothing is left at the archive path after the refusals.
    EXPECT_FALSE(QFileInfo::exists(archive));

    // 31 bytes fit; a two-byte character at the edge does not.
    EXPECT_TRUE(FindOverlongPackageText(BuildProgressPackageConfig("x",
                                                                   [] {
                                                                       // A record with only its name set, enough for the
                                                                       // configuration builder.
                                                                       CPatientProcess p;
                                                                       p.ProcessName =
                                                                           QString(31, QLatin1Char('a'));
                                                                       return p;
                                                                   }()))
                    .isEmpty());
    // Here 30 single-byte characters plus the two-byte "é" make 32 bytes, and with the zero that
    // needs 33. The check hands back the text that does not fit instead of an empty string.
    EXPECT_EQ(FindOverlongPackageText(BuildProgressPackageConfig("x",
                                                                 [] {
                                                                     CPatientProcess p;
                                                                     p.ProcessName =
                                                                         QString(30, QLatin1Char('a')) +
                                                                         QStringLiteral("é");
                                                                     return p;
                                                                 }())),
              QString(30, QLatin1Char('a')) + QStringLiteral("é"));
}

// Single files and one whole progress folder are removed. The patient and progress exports both
// succeed without them, and their configurations and the import cope with the gaps.
TEST(PatientPackage, FilesMissingOnDiskAreLeftOutNamedAndTheImportTakesThePackage) {
    const QString source = UseNewDataFolder(QStringLiteral("export-missing-files"));
    const CPatient patient =
        StorePatient(QStringLiteral("Bo"),
                     {QStringLiteral("Initial"), QStringLiteral("Progress I"), QStringLiteral("Final")}, 6);
    ASSERT_TRUE(QFile::remove(source + "Bo/Initial/ceph_0.pt"));
    ASSERT_TRUE(QFile::remove(source + "Bo/Final/ceph_2.jpg"));
    ASSERT_TRUE(QDir(source + "Bo/Progress I").removeRecursively());
    const QString out = MakeTestFolder(QStringLiteral("export-missing-files-out"));

    Recorder().Clear();
    ASSERT_TRUE(ExportPatientPackage(patient, out + "/bo.qmv"));
    EXPECT_EQ(
        Recorder().Messages(),
        QStringList{"Export success, but these files are missing, so they are not in the package: "
                    "Initial/ceph_0.pt, Progress I/ceph_1.jpg, Progress I/ceph_1.pt, Final/ceph_2.jpg"});
    EXPECT_TRUE(Recorder().Notices().isEmpty());
    EXPECT_EQ(UnzipListing(out + "/bo.qmv"),
              (QStringList{"temp/Final/", "temp/Final/ceph_2.pt", "temp/Initial/", "temp/Initial/ceph_0.jpg",
                           "temp/ResultCompare/", "temp/ResultCompare/result_compare.xls",
                           "temp/Superimposition/", "temp/Superimposition/Initial_0_ceph_0/",
                           "temp/Superimposition/Initial_0_ceph_0/ceph_0_left.pt", "temp/config.conf",
                           "temp/notes.txt"}));
    const Json::Value config = ParseConfig(UnzipEntry(out + "/bo.qmv", QStringLiteral("temp/config.conf")));
    ASSERT_EQ(config["process"].size(), 3u);
    const char* listed[][2] = {{"Initial\\ceph_0.jpg", "Initial\\"},
                               {"Progress I\\", "Progress I\\"},
                               {"Final\\", "Final\\ceph_2.pt"}};
    for (Json::ArrayIndex i = 0; i < 3; ++i) {
        EXPECT_EQ(config["process"][i]["ImagePath"].asString(), listed[i][0]);
        EXPECT_EQ(config["process"][i]["PtPath"].asString(), listed[i][1]);
    }

    Recorder().Clear();
    ASSERT_TRUE(ExportProgressPackage(patient, QStringLiteral("Initial"), out + "/initial.qmr"));
    EXPECT_EQ(Recorder().Messages(),
              QStringList{"Export success, but these files are missing, so they are not in the package: "
                          "Initial/ceph_0.pt"});
    EXPECT_EQ(UnzipListing(out + "/initial.qmr"),
              (QStringList{"temp/Initial/", "temp/Initial/ceph_0.jpg", "temp/config.conf"}));
    const Json::Value progressConfig =
        ParseConfig(UnzipEntry(out + "/initial.qmr", QStringLiteral("temp/config.conf")));
    EXPECT_EQ(progressConfig["ImagePath"].asString(), "ceph_0.jpg");
    // In the progress package, a missing file leaves an empty path, since there is no folder
    // prefix to keep.
    EXPECT_EQ(progressConfig["PtPath"].asString(), "");

    // Both packages import into a fresh data folder, with the pictures they carry.
    const QString target = UseNewDataFolder(QStringLiteral("export-missing-files-target"));
    Recorder().Clear();
    CPatient imported;
    ASSERT_TRUE(ImportPatient(out + "/bo.qmv", nullptr, imported));
    // The progress package brings the name "Initial", which the imported patient already holds.
    // The rename question is answered with "Second", and the recorder is expected to hold exactly
    // that one entry.
    CScriptedAnswer rename{{kImportRename, QStringLiteral("Second")}, {}};
    ASSERT_TRUE(ImportPatientProgress(imported, out + "/initial.qmr", rename.Step()));
    EXPECT_TRUE(Recorder().Messages() == QStringList{"Second"})
        << Recorder().Messages().join("\n").toStdString();
    // Missing files are stored as empty names. The renamed progress is appended at index 3 with
    // process type 0.
    EXPECT_EQ(ProcessRows(target + "patients.db"), "0|0|0|Initial|ceph_0.jpg||Dr. Li\n"
                                                   "0|1|1|Progress I|||Dr. Li\n"
                                                   "0|2|2|Final||ceph_2.pt|Dr. Li\n"
                                                   "0|0|3|Second|ceph_0.jpg||Dr. Li");
    EXPECT_EQ(ReadFileBytes(target + "Bo/Initial/ceph_0.jpg"), ProgressImageBytes(6));
    // The renamed progress gets its own folder, holding the same picture bytes as the original.
    EXPECT_EQ(ReadFileBytes(target + "Bo/Second/ceph_0.jpg"), ProgressImageBytes(6));
    // Every file the stored rows still name exists in the target folder.
    EXPECT_EQ(MissingListedFiles(target), QStringList());
}

// A long list of what is missing names the first ten, so the message stays on the screen.
TEST(PatientPackage, ALongListOfMissingFilesNamesTheFirstTen) {
    const QString source = UseNewDataFolder(QStringLiteral("export-many-missing"));
    QStringList names;
    // Zero-padded names P00 to P11 keep the progresses and the listing in step.
    for (int i = 0; i < 12; ++i)
        names << QStringLiteral("P%1").arg(i, 2, 10, QLatin1Char('0'));
    const CPatient patient = StorePatient(QStringLiteral("Cy"), names, 7);
    QStringList missing;
    // Each progress loses its point file, which makes twelve missing files, in progress order.
    for (int i = 0; i < 12; ++i) {
        const QString file = names[i] + QStringLiteral("/ceph_%1.pt").arg(i);
        ASSERT_TRUE(QFile::remove(source + "Cy/" + file));
        missing << file;
    }
    const QString out = MakeTestFolder(QStringLiteral("export-many-missing-out"));

    Recorder().Clear();
    ASSERT_TRUE(ExportPatientPackage(patient, out + "/cy.qmv"));
    // Ten names are followed by a count of the rest: 12 − 10 gives ", and 2 more".
    EXPECT_EQ(Recorder().Messages(),
              QStringList{"Export success, but these files are missing, so they are not in the package: " +
                          missing.first(10).join(", ") + ", and 2 more"});
}
