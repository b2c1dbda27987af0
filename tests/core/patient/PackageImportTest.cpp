// Import of packages: the name-clash choices, refused packages that leave everything as it was,
// archives written with Windows separators, and an import that fails half-way.
#include "PackageTestSupport.h"

#include "core/app/PlovitanApp.h"
#include "core/base/ZipTestSupport.h"
#include "core/database/DatabaseTestSupport.h"
#include "core/database/PatientDB.h"
#include "core/patient/PackageImport.h"
#include "core/patient/PatientPackage.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

namespace {

// Exercises the package import functions against scratch data folders. Each test first builds its
// archives, either by exporting a stored patient from a source data folder or by writing zip
// entries directly. It then switches to a fresh target data folder, answers the name-clash
// question through a scripted answer, and compares database rows, files, shown messages and a
// captured data state with what it expects. Any refused or cancelled import must leave the
// captured state exactly as it was and leave no package work folder behind. The suffix constant is
// what the auto-rename answers carry; the last check of the patient clash test pins it to
// ImportRenameSuffix for one fixed moment.
const QString kSuffix = QStringLiteral("-2018-11-13-101500");

// A package made in a data folder of its own, so that importing it meets only what a test puts
// in the target data folder.
QString MakePatientPackage(const QString& name, const QStringList& progresses, unsigned seed) {
    // Switches the current data folder to one named after the seed, so after this call the source
    // folder is current and a test must switch to its target folder itself. The seed keeps the
    // source folders and the output archives apart: seed 30 writes pkg-out-30/p.qmv.
    UseNewDataFolder(QStringLiteral("pkg-source-") + QString::number(seed));
    const CPatient patient = StorePatient(name, progresses, seed);
    const QString archive = MakeTestFolder(QStringLiteral("pkg-out-") + QString::number(seed)) + "/p.qmv";
    EXPECT_TRUE(ExportPatientPackage(patient, archive));
    // Exporting must clean up its own work folder, or later imports would find leftovers in it.
    EXPECT_FALSE(QFileInfo::exists(PackageWorkFolder()));
    return archive;
}

// Works like MakePatientPackage but exports the single named progress of a patient called "Source"
// into a .qmr archive. The progress files stay under Source/<progress> in the source folder, which
// the progress clash test snapshots before switching away.
QString MakeProgressPackage(const QString& progress, unsigned seed) {
    UseNewDataFolder(QStringLiteral("pkg-source-") + QString::number(seed));
    const CPatient patient = StorePatient(QStringLiteral("Source"), {progress}, seed);
    const QString archive = MakeTestFolder(QStringLiteral("pkg-out-") + QString::number(seed)) + "/p.qmr";
    EXPECT_TRUE(ExportProgressPackage(patient, progress, archive));
    return archive;
}

// Takes the age from years alone, the current year minus 2000, ignoring month and day. This is the
// PatientAge the rename and cover cases expect once the package's patient row is written.
QString Age2000() {
    return QString::number(QDate::currentDate().year() - 2000);
}

// Every call writes to the same built.zip and so overwrites the previous one; only the returned
// bytes survive. That is why each case entry can hold its own package.
QByteArray PackageBytes(const QList<CTestEntry>& entries) {
    const QString path = MakeTestFolder(QStringLiteral("pkg-built")) + "/built.zip";
    WriteTestArchive(path, entries);
    return ReadFileBytes(path);
}

// Wraps a literal so that + gives a QByteArray. kGoodPatient has no closing brace, so callers
// append "}" or a ",\"process\":[...]}" tail.
QByteArray Config(const char* json) {
    return QByteArray(json);
}

// Adds a row of another image to a progress, as importing a picture into it and saving its
// tracing does.
void AddImageRow(CPatient& patient, const QString& progress, const QString& image, unsigned seed) {
    CPatientProcess process;
    process.ProcessName = progress;
    process.ImagePath = image;
    // The point file name follows the image's base name: "b.jpg" gives "b.pt", which the cover
    // tests rely on to match the packaged point file.
    process.PtPath = QFileInfo(image).completeBaseName() + ".pt";
    process.PatientName = patient.PatientName;
    WriteFileBytes(process.GetImageFilePath(), JpegLikeBytes(2000, seed));
    WriteFileBytes(process.GetPointFilePath(), "points of " + image.toUtf8());
    CPatientDB db;
    ASSERT_EQ(db.OpenPatientDB(patient.DbPath), 0);
    ASSERT_EQ(db.InsertProcess(patient.PatientID, &process), 0);
    patient.Processes.push_back(process);
}

// Deletes one image as the patient pane does: its row, then the point and picture files it names.
void DeleteImageRow(const CPatient& patient, int processIndex) {
    CPatientDB db;
    std::vector<CPatientProcess> rows;
    ASSERT_EQ(db.OpenPatientDB(patient.DbPath), 0);
    ASSERT_GE(db.GetProcesses(patient.PatientID, &rows), 0);
    for (CPatientProcess& row : rows) {
        if (row.ProcessIndex != processIndex)
            continue;
        // Filled in from the patient before the row's file paths are taken, as AddImageRow also
        // does before building its paths.
        row.PatientName = patient.PatientName;
        EXPECT_GE(db.DeleteProcess(&row), 0);
        QFile::remove(row.GetPointFilePath());
        QFile::remove(row.GetImageFilePath());
    }
}

// Rows of one progress naming one file: each would delete the other's file.
QString RowsSharingAFile(const QString& dbPath) {
    // Stacks every image path and point path with UNION ALL and groups them per patient, progress
    // and file name. Output is empty when no file is named twice. Two "Initial" rows both naming
    // "a.pt" would print "Initial|a.pt|2".
    return SqliteCli(dbPath, "SELECT ProcessName, File, COUNT(*) FROM (SELECT PatientID, ProcessName, "
                             "ImagePath AS File FROM PatientProcess WHERE ImagePath <> '' UNION ALL "
                             "SELECT PatientID, ProcessName, PtPath FROM PatientProcess WHERE PtPath <> '') "
                             "GROUP BY PatientID, ProcessName, File HAVING COUNT(*) > 1;");
}

// The patient fields of a patient-package config, left unclosed. "type" 1 marks a patient package;
// the progress configs written later in this file use 0.
constexpr char kGoodPatient[] =
    R"({"type":1,"PatientName":"Eve","PatientBirthday":"2000-01-01","PatientAge":"1",)"
    R"("PatientGender":"0","PatientDate":"","PatientDoctor":"")";

} // namespace

// One "Initial" progress package, seed 10, is imported into Bob, who already has an "Initial"
// progress. Each clash choice is tried in a fresh data folder, and the package's files must land
// only where that choice puts them.
TEST(PackageImport, ProgressNameClashChoices) {
    const QString archive = MakeProgressPackage(QStringLiteral("Initial"), 10);
    // Taken while the source folder from MakeProgressPackage is still current, before the loop
    // switches folders.
    const QMap<QString, QByteArray> packaged = Snapshot(theApp.GetUserDataFolder() + "Source/Initial");
    // Row format ProcessIndex|ProcessName|ImagePath|DoctorName, as produced by the query below.
    const QString stored = "0|Initial|old.jpg|Dr. Old";
    struct Case {
        int choice;
        QString newName;
        bool imported;
        QString landedIn;  // folder that holds the package's files afterwards
        QStringList shown; // messages
        QString rows;      // ProcessIndex|ProcessName|ImagePath|DoctorName stored afterwards
    } cases[] = {
        {kImportGiveUp, "", false, "", {}, stored},
        {kImportAutoRename,
         "Initial" + kSuffix,
         true,
         "Initial" + kSuffix,
         {"Initial" + kSuffix},
         stored + "\n1|Initial" + kSuffix + "|ceph_0.jpg|Dr. Li"},
        {kImportRename, "Second", true, "Second", {"Second"}, stored + "\n1|Second|ceph_0.jpg|Dr. Li"},
        // The package's files in the progress folder; the stored row of another image keeps its
        // row, the package's image gets one of its own.
        {kImportCover, "", true, "Initial", {}, stored + "\n1|Initial|ceph_0.jpg|Dr. Li"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.choice);
        const QString data = UseNewDataFolder(QStringLiteral("clash-progress"));
        CPatient open = StorePatient(QStringLiteral("Bob"), {QStringLiteral("Initial")}, 20);
        // Points Bob's stored row at another image than the package's ceph_0.jpg. This lets Cover
        // show that a row of a different image in the same progress is kept and the package's
        // image gets a new row.
        SqliteCli(
            data + "patients.db",
            "UPDATE PatientProcess SET ImagePath = 'old.jpg', PtPath = 'old.pt', DoctorName = 'Dr. Old';");
        // Mirrors the rewritten row in memory, so that checks on open.Processes see what the
        // database holds.
        open.Processes[0].ImagePath = "old.jpg";
        open.Processes[0].PtPath = "old.pt";
        open.Processes[0].DoctorName = "Dr. Old";
        // Only Cover lands in this folder, so only Cover must keep this file. It is taken out of
        // the snapshot before the snapshot is compared with the package.
        WriteFileBytes(data + "Bob/Initial/own.txt", "kept"); // a file the package does not have
        const CDataState before = CaptureDataState();
        // The scripted answer gives one {choice, name} reply. questions records each question as
        // "kind:name": "1:Initial" for a progress clash, and "2:张三" in the patient test.
        CScriptedAnswer answer{{c.choice, c.newName}, {}};
        Recorder().Clear();
        // ImportPatientProgress updates open in place; the checks below read its Processes
        // afterwards.
        EXPECT_EQ(ImportPatientProgress(open, archive, answer.Step()), c.imported);
        EXPECT_EQ(answer.questions, QStringList{"1:Initial"});
        EXPECT_EQ(Recorder().Messages(), c.shown);
        EXPECT_FALSE(QFileInfo::exists(PackageWorkFolder())); // nothing of the package left behind
        EXPECT_EQ(SqliteCli(data + "patients.db",
                            "SELECT ProcessIndex, ProcessName, ImagePath, DoctorName FROM "
                            "PatientProcess ORDER BY ProcessIndex;"),
                  c.rows);
        // After a give-up, the data state must match the capture and the open patient must still
        // hold only its one stored row.
        if (!c.imported) {
            EXPECT_TRUE(CaptureDataState() == before);
            EXPECT_EQ(open.Processes.size(), 1u);
            continue;
        }
        QMap<QString, QByteArray> landed = Snapshot(data + "Bob/" + c.landedIn);
        // Any choice other than Cover lands elsewhere, so Bob's own Initial/ceph_0.jpg must still
        // hold the bytes from his seed, 20.
        if (c.choice == kImportCover)
            EXPECT_EQ(landed.take("own.txt"), "kept");
        else
            EXPECT_EQ(ReadFileBytes(data + "Bob/Initial/ceph_0.jpg"), ProgressImageBytes(20));
        EXPECT_EQ(landed, packaged);
        ASSERT_EQ(open.Processes.size(), 2u);
        EXPECT_EQ(open.Processes.front().ImagePath, "old.jpg");
        // The new row takes the name of the folder the files landed in, and index 1, the next
        // after the stored row's 0.
        EXPECT_EQ(open.Processes.back().ProcessName, c.landedIn);
        EXPECT_EQ(open.Processes.back().ImagePath, "ceph_0.jpg");
        EXPECT_EQ(open.Processes.back().ProcessIndex, 1);
        EXPECT_EQ(open.Processes.back().PatientName, "Bob");
    }
}

// A 张三 package with "Initial" and "Final", seed 30, meets a stored 张三 with "Initial" and "Second",
// seed 40. Auto-rename keeps patient 0 and adds suffixed progresses, Rename creates patient 1, and
// Cover merges into patient 0.
TEST(PackageImport, PatientNameClashChoices) {
    const QString archive =
        MakePatientPackage(QStringLiteral("张三"), {QStringLiteral("Initial"), QStringLiteral("Final")}, 30);
    // Kept before the loop switches folders, so the package's "Final" can be compared with its
    // source.
    const QString source = theApp.GetUserDataFolder();
    struct Case {
        int choice;
        QString newName;
        bool imported;
        QString patients;  // PatientID|PatientName|PatientAge rows afterwards
        QString processes; // PatientID|ProcessName rows afterwards
    } cases[] = {
        {kImportGiveUp, "", false, "0|张三|3", "0|Initial\n0|Second"},
        {kImportAutoRename, kSuffix, true, "0|张三|3",
         "0|Initial\n0|Second\n0|Initial" + kSuffix + "\n0|Final" + kSuffix},
        {kImportRename, "王五", true, "0|张三|3\n1|王五|" + Age2000(),
         "0|Initial\n0|Second\n1|Initial\n1|Final"},
        // One patient under its own id: its row and its "Initial" rewritten, "Final" added, and
        // its own "Second" kept.
        {kImportCover, "", true, "0|张三|" + Age2000(), "0|Initial\n0|Second\n0|Final"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.choice);
        const QString data = UseNewDataFolder(QStringLiteral("clash-patient"));
        // The expectations read the second stored progress's image from seed 41, one past the seed
        // passed here.
        StorePatient(QStringLiteral("张三"), {QStringLiteral("Initial"), QStringLiteral("Second")}, 40);
        const CDataState before = CaptureDataState();
        CScriptedAnswer answer{{c.choice, c.newName}, {}};
        Recorder().Clear();
        CPatient imported;
        EXPECT_EQ(ImportPatient(archive, answer.Step(), imported), c.imported);
        EXPECT_EQ(answer.questions, QStringList{"2:张三"});
        // No case shows a message here, give-up included, unlike the progress clash where each
        // rename is reported.
        EXPECT_TRUE(Recorder().Messages().isEmpty()) << Recorder().Messages().join("\n").toStdString();
        EXPECT_FALSE(QFileInfo::exists(PackageWorkFolder()));
        EXPECT_EQ(
            SqliteCli(data + "patients.db", "SELECT PatientID, PatientName, PatientAge FROM PatientName;"),
            c.patients);
        EXPECT_EQ(SqliteCli(data + "patients.db",
                            "SELECT PatientID, ProcessName FROM PatientProcess ORDER BY ProcessIndex;"),
                  c.processes);
        if (!c.imported) {
            EXPECT_TRUE(CaptureDataState() == before);
            continue;
        }
        // Rename lands under the new name; auto-rename and Cover both land in the existing 张三
        // folder.
        const QString folder = data + (c.choice == kImportRename ? c.newName : QStringLiteral("张三")) + "/";
        const QString renamed = c.choice == kImportAutoRename ? kSuffix : QString();
        EXPECT_EQ(Snapshot(folder + "Final" + renamed), Snapshot(source + "张三/Final"));
        // Patient-level files such as notes.txt are carried over, but the package's config.conf
        // must not be left in the patient folder.
        EXPECT_EQ(ReadFileBytes(folder + "notes.txt"), "notes 30");
        EXPECT_FALSE(QFileInfo::exists(folder + "config.conf"));
        // Auto-rename keeps the stored "Initial" untouched, while Cover and Rename put the
        // package's image there.
        if (c.choice == kImportAutoRename) {
            EXPECT_EQ(ReadFileBytes(folder + "Initial/ceph_0.jpg"),
                      ProgressImageBytes(40)); // the stored one
            EXPECT_EQ(imported.PatientID, 0);
            ASSERT_EQ(imported.Processes.size(), 4u);
            EXPECT_EQ(imported.Processes[0].ProcessName, "Initial");
            EXPECT_EQ(imported.Processes[3].ProcessName, "Final" + kSuffix);
        } else if (c.choice == kImportCover) {
            EXPECT_EQ(ReadFileBytes(folder + "Initial/ceph_0.jpg"), ProgressImageBytes(30)); // the package's
            // Cover keeps a stored progress the package does not list, with its own files.
            EXPECT_EQ(ReadFileBytes(folder + "Second/ceph_1.jpg"), ProgressImageBytes(41));  // its own
            EXPECT_EQ(imported.PatientID, 0);
            ASSERT_EQ(imported.Processes.size(), 3u);
            EXPECT_EQ(imported.Processes[0].ProcessIndex, 0);
            EXPECT_EQ(imported.Processes[2].ProcessName, "Final");
            EXPECT_EQ(imported.Processes[2].ProcessIndex, 2);
        } else {
            EXPECT_EQ(ReadFileBytes(folder + "Initial/ceph_0.jpg"), ProgressImageBytes(30)); // the package's
            EXPECT_EQ(imported.PatientID, 1);
            EXPECT_EQ(imported.Processes.size(), 2u);
        }
    }
    // Pins the suffix format to kSuffix for one fixed moment, so the scripted auto-rename answers
    // above use the same text the program would build.
    EXPECT_EQ(ImportRenameSuffix(QDateTime(QDate(2018, 11, 13), QTime(10, 15, 0))), kSuffix);
}

// Each malformed package is imported into a fresh folder holding Eve. Cover is pre-answered, but
// no question may be asked: refusal must come before any clash question, with exactly one message
// and no change.
TEST(PackageImport, BadPackagesAreRefusedAndChangeNothing) {
    const QString good = MakePatientPackage(QStringLiteral("Good"), {QStringLiteral("Initial")}, 50);
    const QByteArray goodBytes = ReadFileBytes(good);
    const QString progress = MakeProgressPackage(QStringLiteral("Initial"), 51);
    const QString noConfig = QStringLiteral("Can't find configuration file, import failed");
    const QString fileError = QStringLiteral("Import file error, import failed");
    const QString configError = QStringLiteral("Configuration file error, import failed");
    const QByteArray jpeg = JpegLikeBytes(100, 1);
    // A package carrying the given config plus one small image entry, so that only the config
    // decides the outcome.
    auto withConfig = [](const QByteArray& config) {
        return PackageBytes({{"temp/config.conf", config}, {"temp/Initial/ceph_0.jpg", "jpeg"}});
    };
    struct Case {
        const char* what;
        QByteArray package;
        bool asProgress;
        QString message;
    } cases[] = {
        {"not a zip", "this is no archive", false, fileError},
        {"100 MiB of zeros in a few KiB",
         PackageBytes({{"temp/config.conf", Config(kGoodPatient) + "}"},
                       {"temp/Initial/zeros.bin", QByteArray(100 << 20, '\0')}}),
         false, QStringLiteral("Import file is too large, import failed")},
        {"truncated", goodBytes.left(goodBytes.size() / 2), false, fileError},
        {"no config.conf", PackageBytes({{"temp/Initial/ceph_0.jpg", jpeg}}), false, noConfig},
        {"config.conf below a progress", PackageBytes({{"temp/Initial/config.conf", kGoodPatient}}), false,
         noConfig},
        {"entry outside temp",
         PackageBytes({{"temp/config.conf", Config(kGoodPatient) + "}"}, {"Eve/x", "x"}}), false, fileError},
        {"entry climbing out",
         PackageBytes({{"temp/config.conf", Config(kGoodPatient) + "}"}, {"temp/../../x", "x"}}), false,
         fileError},
        {"not JSON", withConfig("{\"type\":1,"), false, fileError},
        {"not an object", withConfig("[1,2]"), false, configError},
        {"birthday missing",
         withConfig(
             R"({"PatientName":"Eve","PatientAge":"1","PatientGender":"0","PatientDate":"","PatientDoctor":""})"),
         false, configError},
        {"name null",
         withConfig(
             R"({"PatientName":null,"PatientBirthday":"","PatientAge":"1","PatientGender":"0","PatientDate":"","PatientDoctor":""})"),
         false, configError},
        {"name a number",
         withConfig(
             R"({"PatientName":5,"PatientBirthday":"","PatientAge":"1","PatientGender":"0","PatientDate":"","PatientDoctor":""})"),
         false, configError},
        {"name ..",
         withConfig(
             R"({"PatientName":"..","PatientBirthday":"","PatientAge":"1","PatientGender":"0","PatientDate":"","PatientDoctor":""})"),
         false, configError},
        {"name with /",
         withConfig(
             R"({"PatientName":"a/b","PatientBirthday":"","PatientAge":"1","PatientGender":"0","PatientDate":"","PatientDoctor":""})"),
         false, configError},
        {"name of the work folder",
         withConfig(
             R"({"PatientName":"Temp","PatientBirthday":"","PatientAge":"1","PatientGender":"0","PatientDate":"","PatientDoctor":""})"),
         false, configError},
        // Names the program or SQLite keeps in the data folder: a staging name would be deleted at
        // the next start, a database journal's name keep the program from starting.
        {"name of the database's log",
         withConfig(
             R"({"PatientName":"patients.db-wal","PatientBirthday":"","PatientAge":"1","PatientGender":"0","PatientDate":"","PatientDoctor":""})"),
         false, configError},
        {"name of the folder's lock",
         withConfig(
             R"({"PatientName":".zevra-data.lock","PatientBirthday":"","PatientAge":"1","PatientGender":"0","PatientDate":"","PatientDoctor":""})"),
         false, configError},
        {"name of the lock's side file",
         withConfig(
             R"({"PatientName":".Zevra-Data.Lock.rmlock","PatientBirthday":"","PatientAge":"1","PatientGender":"0","PatientDate":"","PatientDoctor":""})"),
         false, configError},
        {"name of an import's staging folder",
         withConfig(
             R"({"PatientName":".package-import-Qx81","PatientBirthday":"","PatientAge":"1","PatientGender":"0","PatientDate":"","PatientDoctor":""})"),
         false, configError},
        {"progress named like a download's staging folder",
         withConfig(
             R"({"PatientName":"x","ProcessName":".cloud-download-7","ImagePath":"","PtPath":"","DoctorName":"","ProcessType":0})"),
         true, configError},
        {"name too long",
         withConfig(
             Config(
                 R"({"PatientBirthday":"","PatientAge":"1","PatientGender":"0","PatientDate":"","PatientDoctor":"","PatientName":")") +
             QByteArray(300, 'n') + "\"}"),
         false, configError},
        {"process not an array",
         withConfig(Config(kGoodPatient) + R"(,"process":{"ProcessName":"Initial"}})"), false, configError},
        {"progress name climbing out",
         withConfig(Config(kGoodPatient) + R"(,"process":[{"ProcessName":"../Initial"}]})"), false,
         configError},
        {"progress type a text",
         withConfig(Config(kGoodPatient) + R"(,"process":[{"ProcessName":"Initial","ProcessType":"1"}]})"),
         false, configError},
        {"progress type out of range",
         withConfig(Config(kGoodPatient) + R"(,"process":[{"ProcessName":"Initial","ProcessType":9}]})"),
         false, configError},
        {"file name ..",
         withConfig(Config(kGoodPatient) +
                    R"(,"process":[{"ProcessName":"Initial","ImagePath":"Initial\\.."}]})"),
         false, configError},
        {"progress package as patient", ReadFileBytes(progress), false, configError},
        {"patient package as progress", goodBytes, true, configError},
        {"progress name empty",
         withConfig(
             R"({"PatientName":"x","ProcessName":"","ImagePath":"","PtPath":"","DoctorName":"","ProcessType":0})"),
         true, configError},
        {"a zero character in a text",
         withConfig(
             R"({"PatientName":"Eve","PatientBirthday":"","PatientAge":"1\u0000","PatientGender":"0","PatientDate":"","PatientDoctor":""})"),
         false, configError},
        {"progress named like a patient's own folder",
         withConfig(Config(kGoodPatient) + R"(,"process":[{"ProcessName":"Superimposition"}]})"), false,
         configError},
        {"a listed picture not carried",
         withConfig(Config(kGoodPatient) +
                    R"(,"process":[{"ProcessName":"Initial","ImagePath":"Initial\\gone.jpg","PtPath":""}]})"),
         false, fileError},
        {"a listed point file not carried",
         withConfig(
             R"({"PatientName":"x","ProcessName":"Initial","ImagePath":"ceph_0.jpg","PtPath":"gone.pt","DoctorName":"","ProcessType":0})"),
         true, fileError},
        {"a listed picture that is a folder",
         PackageBytes(
             {{"temp/config.conf",
               R"({"PatientName":"x","ProcessName":"P","ImagePath":"a.jpg","PtPath":"","DoctorName":"","ProcessType":0})"},
              {"temp/P/a.jpg/b", "x"}}),
         true, fileError},
        {"progress type a float",
         withConfig(
             R"({"PatientName":"x","ProcessName":"P","ImagePath":"","PtPath":"","DoctorName":"","ProcessType":1.5})"),
         true, configError},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QString data = UseNewDataFolder(QStringLiteral("bad"));
        CPatient open = StorePatient(QStringLiteral("Eve"), {QStringLiteral("Initial")}, 60);
        // Written to the same bad.qmv path whether it is imported as a patient or a progress
        // package; the function chosen below decides which.
        const QString path = MakeTestFolder(QStringLiteral("bad-pkg")) + "/bad.qmv";
        WriteFileBytes(path, c.package);
        const CDataState before = CaptureDataState();
        CScriptedAnswer answer{{kImportCover, ""}, {}};
        Recorder().Clear();
        CPatient imported;
        // asProgress picks the progress import against the stored Eve; otherwise a whole-patient
        // import is tried.
        const bool ok = c.asProgress ? ImportPatientProgress(open, path, answer.Step())
                                     : ImportPatient(path, answer.Step(), imported);
        EXPECT_FALSE(ok);
        EXPECT_EQ(Recorder().Messages(), QStringList{c.message});
        // No clash question was asked, which means the package was refused before names were
        // compared.
        EXPECT_TRUE(answer.questions.isEmpty());
        EXPECT_TRUE(CaptureDataState() == before);
        EXPECT_EQ(open.Processes.size(), 1u);
        // Several configs name the patient "x", and every entry starts under "temp"; neither may
        // appear in the data folder after a refusal.
        EXPECT_FALSE(QFileInfo::exists(data + "x"));
        EXPECT_FALSE(QFileInfo::exists(data + "temp"));
    }
}

// Entry names use backslashes, folders appear as their own entries ending in a backslash, and the
// config ends with a CRLF. The import must still succeed.
TEST(PackageImport, WindowsSeparatorsImport) {
    const QString data = UseNewDataFolder(QStringLiteral("windows"));
    const QByteArray config =
        Config(kGoodPatient) +
        R"(,"PatientClinic":"C","process":[{"ProcessName":"Initial","ImagePath":"Initial\\a.jpg","PtPath":"Initial\\a.pt","DoctorName":"D","ProcessType":2}]})"
        "\r\n";
    const QString path = MakeTestFolder(QStringLiteral("windows-pkg")) + "/w.qmv";
    WriteTestArchive(path, {{"temp\\", ""},
                            {"temp\\config.conf", config},
                            {"temp\\Initial\\", ""},
                            {"temp\\Initial\\a.jpg", "image"},
                            {"temp\\Initial\\a.pt", "points"}});
    CPatient imported;
    Recorder().Clear();
    // A null answer step is passed because the data folder is empty, so no clash question can
    // arise.
    ASSERT_TRUE(ImportPatient(path, nullptr, imported));
    EXPECT_TRUE(Recorder().Messages().isEmpty());
    // The "Initial\\" prefixes in the config are dropped from the stored ImagePath and PtPath,
    // leaving bare names inside the progress.
    EXPECT_EQ(ProcessRows(data + "patients.db"), "0|2|0|Initial|a.jpg|a.pt|D");
    EXPECT_EQ(ReadFileBytes(data + "Eve/Initial/a.jpg"), "image");
    EXPECT_EQ(ReadFileBytes(data + "Eve/Initial/a.pt"), "points");
}

// Imports a patient and then a progress into it, under a permissive umask. OpenEntries must report
// nothing under the patient folder for either import.
TEST(PackageImport, WhatArrivesIsTheUsersAloneAsItLands) {
    // A mask that leaves new files readable by every account, as a process may have.
    CUmaskGuard mask(022);
    const QString patientArchive = MakePatientPackage(QStringLiteral("Eve"), {QStringLiteral("Initial")}, 41);
    const QString progressArchive = MakeProgressPackage(QStringLiteral("Second"), 42);
    const QString data = UseNewDataFolder(QStringLiteral("private-landing"));
    CPatient imported;
    Recorder().Clear();
    ASSERT_TRUE(ImportPatient(patientArchive, nullptr, imported));
    // Adds "Second" beside the imported "Initial", using the patient just returned by the first
    // import.
    ASSERT_TRUE(ImportPatientProgress(imported, progressArchive, nullptr));
    EXPECT_TRUE(Recorder().Messages().isEmpty());
    ASSERT_TRUE(QFileInfo(data + "Eve/Second/ceph_0.jpg").isFile());
    EXPECT_EQ(OpenEntries(data + "Eve"), QStringList());
}

// Kim is stored with "Final", and a plain file named "Initial" sits where the package's "Initial"
// folder must go. Cover then fails on that path, and the data must end exactly as captured.
TEST(PackageImport, FailureWhilePlacingFilesLeavesDataAsItWas) {
    const QString archive =
        MakePatientPackage(QStringLiteral("Kim"), {QStringLiteral("Initial"), QStringLiteral("Final")}, 70);
    const QString data = UseNewDataFolder(QStringLiteral("half-way"));
    StorePatient(QStringLiteral("Kim"), {QStringLiteral("Final")}, 80);
    // The package's "Initial" folder meets a file of that name: found only after "Final" would
    // already have replaced files, were the moves not checked first and undone after a failure.
    WriteFileBytes(data + "Kim/Initial", "a file, not a folder");
    const CDataState before = CaptureDataState();
    CScriptedAnswer answer{{kImportCover, ""}, {}};
    Recorder().Clear();
    CPatient imported;
    EXPECT_FALSE(ImportPatient(archive, answer.Step(), imported));
    // The message names the full path that could not be written.
    EXPECT_EQ(Recorder().Messages(), QStringList{"Failed to write '" + data + "Kim/Initial', import failed"});
    EXPECT_TRUE(CaptureDataState() == before);
}

// Builds one archive holding exactly kMaxPackageEntries entries, config included, and a second
// with one entry more.
TEST(PackageImport, AsManyEntriesAsAPatientHoldsImportAndOneMoreIsRefused) {
    const QByteArray config = Config(kGoodPatient) + "}";
    QList<CTestEntry> entries{{"temp/config.conf", config}};
    // Filler files are added until the count, config.conf included, reaches the limit.
    while (entries.size() < int(kMaxPackageEntries))
        entries.append({"temp/Initial/f" + QByteArray::number(entries.size()) + ".txt", "x", false, false});
    const QString folder = MakeTestFolder(QStringLiteral("many-entries"));
    WriteTestArchive(folder + "/most.qmv", entries);
    entries.append({"temp/Initial/one-more.txt", "x", false, false});
    WriteTestArchive(folder + "/over.qmv", entries);

    const QString data = UseNewDataFolder(QStringLiteral("many-entries-data"));
    CScriptedAnswer answer{{kImportCover, ""}, {}};
    CPatient imported;
    const CDataState before = CaptureDataState();
    Recorder().Clear();
    // One entry over the limit is refused as too large, without a question and without a change.
    EXPECT_FALSE(ImportPatient(folder + "/over.qmv", answer.Step(), imported));
    EXPECT_EQ(Recorder().Messages(), QStringList{"Import file is too large, import failed"});
    EXPECT_TRUE(CaptureDataState() == before);

    // Followed entry by entry; a cancel ends the import without a word and changes nothing.
    uint64_t seen = 0;
    Recorder().Clear();
    {
        // The callback sees total equal to the entry limit and returns false once done reaches
        // 100. The import then ends unsuccessfully with no message and no change, and seen stays
        // at 100, so no later progress call arrived.
        CPackageProgressScope progress([&](uint64_t done, uint64_t total) {
            EXPECT_EQ(total, kMaxPackageEntries);
            seen = done;
            return done < 100;
        });
        EXPECT_FALSE(ImportPatient(folder + "/most.qmv", answer.Step(), imported));
    }
    EXPECT_EQ(seen, 100u);
    EXPECT_TRUE(Recorder().Messages().isEmpty());
    EXPECT_TRUE(CaptureDataState() == before);

    ASSERT_TRUE(ImportPatient(folder + "/most.qmv", answer.Step(), imported));
    // One fewer file than entries, because config.conf is not placed in the progress folder.
    EXPECT_EQ(QDir(data + "Eve/Initial").entryList(QDir::Files).size(), int(kMaxPackageEntries) - 1);
}

// A stored patient named "temp" shares its folder with the package work folder. Neither export nor
// import may touch that folder's contents, and each must fail with its one message.
TEST(PackageImport, APatientNamedLikeTheWorkFolderIsNeverEmptied) {
    // An older data folder may hold a patient "temp": its folder is the package work folder.
    const QString archive = MakePatientPackage(QStringLiteral("Lee"), {QStringLiteral("Initial")}, 90);
    UseNewDataFolder(QStringLiteral("temp-patient"));
    const CPatient temp = StorePatient(QStringLiteral("temp"), {QStringLiteral("Initial")}, 91);
    const CDataState before = CaptureDataState();
    const QMap<QString, QByteArray> files = Snapshot(temp.GetPatientDir());
    // Checks that the snapshot lists folders too, so a folder emptied by either call would show in
    // the comparison.
    ASSERT_TRUE(files.contains("Initial/"));
    Recorder().Clear();
    EXPECT_FALSE(ExportPatientPackage(temp, MakeTestFolder(QStringLiteral("temp-patient-out")) + "/t.qmv"));
    EXPECT_EQ(Recorder().Messages(), QStringList{"Export failed"});
    EXPECT_TRUE(CaptureDataState() == before);
    EXPECT_EQ(Snapshot(temp.GetPatientDir()), files);

    CScriptedAnswer answer{{kImportCover, ""}, {}};
    CPatient imported;
    Recorder().Clear();
    EXPECT_FALSE(ImportPatient(archive, answer.Step(), imported));
    EXPECT_EQ(Recorder().Messages(), QStringList{"Import file error, import failed"});
    EXPECT_TRUE(CaptureDataState() == before);
    EXPECT_EQ(Snapshot(temp.GetPatientDir()), files);
}

// Each case is run with an interruption at each point ExpectEveryCrashEndsWholly tries, on a fresh
// copy of the model folder. After the next start the data must be wholly old or wholly new, and
// more than eight points must be tried.
TEST(PackageImport, CrashAtAnyPointEndsWhollyOldOrWhollyNewAfterTheNextStart) {
    const QString patientPackage =
        MakePatientPackage(QStringLiteral("Kim"), {QStringLiteral("Initial"), QStringLiteral("Final")}, 90);
    const QString progressPackage = MakeProgressPackage(QStringLiteral("Final"), 91);
    // What both imports meet: Kim, whose "Final" holds other bytes than the packages'.
    const QString model = UseNewDataFolder(QStringLiteral("crash-import-model"));
    CPatient kim = StorePatient(QStringLiteral("Kim"), {QStringLiteral("Final")}, 92);
    struct Case {
        const char* what;
        std::function<bool()> change;
    } cases[] = {
        {"patient package over the patient (Cover)",
         [&] {
             CScriptedAnswer answer{{kImportCover, ""}, {}};
             CPatient imported;
             return ImportPatient(patientPackage, answer.Step(), imported);
         }},
        {"patient package as a new patient",
         [&] {
             CScriptedAnswer answer{{kImportRename, QStringLiteral("Lee")}, {}};
             CPatient imported;
             return ImportPatient(patientPackage, answer.Step(), imported);
         }},
        {"progress package over the progress (Cover)",
         [&] {
             CScriptedAnswer answer{{kImportCover, ""}, {}};
             // kim's DbPath points into the model folder, so the copy is redirected to the
             // database of the fresh copy now in use.
             CPatient open = kim;
             open.DbPath = theApp.GetPatientDbPath();
             return ImportPatientProgress(open, progressPackage, answer.Step());
         }},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QString label = QStringLiteral("crash-import-%1/").arg(++n);
        const auto fresh = [&](const QString& copy) {
            const QString data = MakeTestFolder(label + copy) + QStringLiteral("/data");
            // cleanPath drops the model's trailing slash, so cp -a copies the folder itself to the
            // new "data" path.
            EXPECT_EQ(RunTool(QStringLiteral("cp"), {QStringLiteral("-a"), QDir::cleanPath(model), data}), 0);
            // Points the app at the copy, keeping the trailing slash that the data paths in this
            // file expect.
            theApp.m_config.PatientsDir = data + QLatin1Char('/');
            return theApp.m_config.PatientsDir;
        };
        // Journal, moves, the database's commit and the clean-up: many points, not one.
        EXPECT_GT(ExpectEveryCrashEndsWholly(fresh, c.change), 8);
    }
}

// Kim's "Initial" holds ceph_0.jpg from StorePatient and b.jpg from AddImageRow. Cover from either
// package must rewrite only the b.jpg row and leave the ceph_0.jpg row and its file untouched.
TEST(PackageImport, CoverMatchesStoredRowsByTheirImageWithinTheProgress) {
    // Kim's "Initial" holds two images; both packages list only "b.jpg" of it.
    const QByteArray packagedB = JpegLikeBytes(2500, 7);
    const QString folder = MakeTestFolder(QStringLiteral("cover-image-pkg"));
    const QString patientPackage = folder + "/kim.qmv";
    // The patient config names files with an "Initial\\" prefix, while the progress config below
    // uses bare names; both forms must match the stored "b.jpg".
    WriteTestArchive(
        patientPackage,
        {{"temp/config.conf",
          R"({"type":1,"PatientName":"Kim","PatientBirthday":"2000-01-01","PatientAge":"1","PatientGender":"0",)"
          R"("PatientDate":"","PatientDoctor":"","process":[{"ProcessName":"Initial","ImagePath":"Initial\\b.jpg",)"
          R"("PtPath":"Initial\\b.pt","DoctorName":"Dr. New","ProcessType":0}]})"},
         {"temp/Initial/b.jpg", packagedB},
         {"temp/Initial/b.pt", "packaged points"}});
    const QString progressPackage = folder + "/initial.qmr";
    WriteTestArchive(progressPackage,
                     {{"temp/config.conf", R"({"type":0,"PatientName":"Kim","ProcessName":"Initial",)"
                                           R"("ImagePath":"b.jpg","PtPath":"b.pt","DoctorName":"Dr. New",)"
                                           R"("ProcessType":0})"},
                      {"temp/Initial/b.jpg", packagedB},
                      {"temp/Initial/b.pt", "packaged points"}});
    for (const bool asProgress : {false, true}) {
        SCOPED_TRACE(asProgress ? "progress package" : "patient package");
        const QString data = UseNewDataFolder(QStringLiteral("cover-image"));
        CPatient kim = StorePatient(QStringLiteral("Kim"), {QStringLiteral("Initial")}, 100);
        AddImageRow(kim, QStringLiteral("Initial"), QStringLiteral("b.jpg"), 101);
        const QByteArray ownImage = ReadFileBytes(data + "Kim/Initial/ceph_0.jpg");
        CScriptedAnswer answer{{kImportCover, ""}, {}};
        Recorder().Clear();
        CPatient result;
        const bool imported = asProgress ? ImportPatientProgress(kim, progressPackage, answer.Step())
                                         : ImportPatient(patientPackage, answer.Step(), result);
        ASSERT_TRUE(imported) << Recorder().Messages().join("\n").toStdString();
        EXPECT_TRUE(Recorder().Messages().isEmpty()) << Recorder().Messages().join("\n").toStdString();
        // The progress import updates kim in place, so its result is copied into result for the
        // shared checks.
        if (asProgress)
            result = kim;
        // One row per image: "b.jpg" rewritten under its own index, "ceph_0.jpg" kept with its file.
        EXPECT_EQ(SqliteCli(data + "patients.db", "SELECT ProcessIndex, ProcessName, ImagePath, PtPath, "
                                                  "DoctorName FROM PatientProcess ORDER BY ProcessIndex;"),
                  "0|Initial|ceph_0.jpg|ceph_0.pt|Dr. Li\n1|Initial|b.jpg|b.pt|Dr. New");
        // No file may be named by two rows, or deleting one image would remove the other's files.
        EXPECT_EQ(RowsSharingAFile(data + "patients.db"), "");
        EXPECT_EQ(ReadFileBytes(data + "Kim/Initial/ceph_0.jpg"), ownImage);
        EXPECT_EQ(ReadFileBytes(data + "Kim/Initial/b.jpg"), packagedB);
        ASSERT_EQ(result.Processes.size(), 2u);
        EXPECT_EQ(result.Processes[0].ImagePath, "ceph_0.jpg");
        EXPECT_EQ(result.Processes[1].ImagePath, "b.jpg");
        EXPECT_EQ(result.Processes[1].ProcessIndex, 1);

        // Deleting one image leaves the other's files in place.
        DeleteImageRow(kim, 0);
        EXPECT_EQ(MissingListedFiles(data), QStringList());
        EXPECT_EQ(ReadFileBytes(data + "Kim/Initial/b.jpg"), packagedB);
        EXPECT_EQ(SqliteCli(data + "patients.db", "SELECT ImagePath FROM PatientProcess;"), "b.jpg");
    }
}

// Repeated or overlapping process entries in one config. The same image listed twice becomes one
// row, while two images naming one point file are refused.
TEST(PackageImport, ARecordListedTwiceMakesOneRow) {
    const QString folder = MakeTestFolder(QStringLiteral("listed-twice-pkg"));
    const QByteArray head =
        R"({"type":1,"PatientName":"Kim","PatientBirthday":"2000-01-01","PatientAge":"1","PatientGender":"0",)"
        R"("PatientDate":"","PatientDoctor":"","process":[)";
    // One "Initial" entry with "Initial\\"-prefixed paths; an empty point name gives PtPath
    // "Initial\\".
    auto item = [](const char* image, const char* point) {
        return QByteArray(R"({"ProcessName":"Initial","ImagePath":"Initial\\)") + image +
               R"(","PtPath":"Initial\\)" + point + R"(","DoctorName":"D","ProcessType":0})";
    };
    // Every archive carries the same three files; c.jpg has no point file of its own.
    auto package = [&](const QString& name, const QByteArrayList& items) {
        const QString path = folder + "/" + name + ".qmv";
        WriteTestArchive(path, {{"temp/config.conf", head + items.join(',') + "]}"},
                                {"temp/Initial/a.jpg", JpegLikeBytes(900, 3)},
                                {"temp/Initial/a.pt", "points a"},
                                {"temp/Initial/c.jpg", JpegLikeBytes(900, 4)}});
        return path;
    };
    const QString twice = package("twice", {item("a.jpg", "a.pt"), item("a.jpg", "a.pt")});
    // The first entry has no point file and the second has one; the single row that results keeps
    // "a.pt".
    const QString secondHasPoints = package("second-has-points", {item("a.jpg", ""), item("a.jpg", "a.pt")});
    const QString sharedPoints = package("shared-points", {item("a.jpg", "a.pt"), item("c.jpg", "a.pt")});
    const QString fileError = QStringLiteral("Import file error, import failed");
    struct Case {
        const char* what;
        QString package;
        // With a stored Kim, the Cover answer applies, and the "a.jpg" row is matched by its
        // image.
        bool storedKim; // Kim is stored with "Initial" rows of "ceph_0.jpg" and "a.jpg"
        bool imported;
        QString rows; // ProcessIndex|ImagePath|PtPath of "Initial" afterwards
    } cases[] = {
        {"listed twice, new patient", twice, false, true, "0|a.jpg|a.pt"},
        {"listed twice, Cover", twice, true, true, "0|ceph_0.jpg|ceph_0.pt\n1|a.jpg|a.pt"},
        {"the second lists the point file", secondHasPoints, false, true, "0|a.jpg|a.pt"},
        {"two images naming one point file", sharedPoints, false, false, ""},
        {"two images naming one point file, Cover", sharedPoints, true, false,
         "0|ceph_0.jpg|ceph_0.pt\n1|a.jpg|a.pt"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QString data = UseNewDataFolder(QStringLiteral("listed-twice"));
        // Kim's "Initial" gets rows for ceph_0.jpg and a.jpg before the import.
        if (c.storedKim) {
            CPatient kim = StorePatient(QStringLiteral("Kim"), {QStringLiteral("Initial")}, 110);
            AddImageRow(kim, QStringLiteral("Initial"), QStringLiteral("a.jpg"), 111);
        }
        const CDataState before = CaptureDataState();
        CScriptedAnswer answer{{kImportCover, ""}, {}};
        Recorder().Clear();
        CPatient imported;
        EXPECT_EQ(ImportPatient(c.package, answer.Step(), imported), c.imported);
        EXPECT_EQ(Recorder().Messages(), c.imported ? QStringList() : QStringList{fileError});
        EXPECT_EQ(SqliteCli(data + "patients.db",
                            "SELECT ProcessIndex, ImagePath, PtPath FROM PatientProcess "
                            "WHERE ProcessName = 'Initial' ORDER BY ProcessIndex;"),
                  c.rows);
        EXPECT_EQ(RowsSharingAFile(data + "patients.db"), "");
        EXPECT_EQ(MissingListedFiles(data), QStringList());
        if (!c.imported) {
            EXPECT_TRUE(CaptureDataState() == before);
            continue;
        }
        // The row count follows the expected text: "0|...\n1|..." holds one newline and so two
        // rows.
        EXPECT_EQ(int(imported.Processes.size()), c.rows.count('\n') + 1);
    }

    // A progress package naming a point file that another image's row of that progress names.
    const QString data = UseNewDataFolder(QStringLiteral("listed-twice-progress"));
    CPatient kim = StorePatient(QStringLiteral("Kim"), {QStringLiteral("Initial")}, 120);
    const QString progress = folder + "/shared.qmr";
    WriteTestArchive(progress,
                     {{"temp/config.conf", R"({"type":0,"PatientName":"Kim","ProcessName":"Initial",)"
                                           R"("ImagePath":"c.jpg","PtPath":"ceph_0.pt",)"
                                           R"("DoctorName":"D","ProcessType":0})"},
                      {"temp/Initial/c.jpg", JpegLikeBytes(900, 5)},
                      {"temp/Initial/ceph_0.pt", "other points"}});
    const CDataState before = CaptureDataState();
    CScriptedAnswer answer{{kImportCover, ""}, {}};
    Recorder().Clear();
    EXPECT_FALSE(ImportPatientProgress(kim, progress, answer.Step()));
    EXPECT_EQ(Recorder().Messages(), QStringList{fileError});
    EXPECT_TRUE(CaptureDataState() == before);
    // A refused progress import leaves the open patient's rows as they were.
    EXPECT_EQ(kim.Processes.size(), 1u);
}
