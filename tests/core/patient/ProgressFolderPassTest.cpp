/*
 * Tests the pass run when a patient is opened. CProgressFolderPass::Run rebuilds the patient's
 * progress list from the database and checks each progress folder under the data folder. The
 * expectations show several things: progresses come back in row order; folders under the two old
 * names are copied to stage names, with the rows rewritten and one summary line per copy; a
 * missing folder or a clashing copy leaves its progress out; and CopyWithoutOverwrite never
 * overwrites or follows what a target already holds. The fixture gives every test a fresh data
 * folder and database, and an empty message recorder.
 */
#include "core/patient/ProgressFolderPass.h"

#include "BrowserTestSupport.h"
#include "PatientTestSupport.h"
#include "core/app/PlovitanApp.h"
#include "core/database/DatabaseTestSupport.h"
#include "core/database/PatientDB.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFileInfo>

#include <gtest/gtest.h>

namespace {

// Folder names in the old naming. The tests expect kBefore1 to be copied to "Initial" and kDuring2
// to "Progress III".
const QString kBefore1 = QString::fromUtf8("治疗前1");
const QString kDuring2 = QString::fromUtf8("治疗中2");

class ProgressFolderPassTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_data = UseFreshDataFolder();
        // Cleared so that the message checks see only what this test's pass recorded.
        Recorder().Clear();
        // ASSERT ends the test at once if the database can't be opened, because every later step
        // reads or writes it.
        ASSERT_EQ(m_db.OpenPatientDB(theApp.GetPatientDbPath()), 0);
    }
    void TearDown() override {
        m_db.ClosePatientDB();
        Recorder().Clear();
    }

    // Processes is emptied so the pass must build the list from the database rows, not reuse what
    // AddPatientOnDisk left in the record.
    std::vector<CPatientProcess> Run(const CPatient& patient, QString* summary) {
        CPatient fromRow = patient;
        fromRow.Processes.clear();
        return CProgressFolderPass::Run(m_db, fromRow, summary);
    }
    static QStringList NamesOf(const std::vector<CPatientProcess>& processes) {
        QStringList names;
        for (const CPatientProcess& process : processes)
            names << process.ProcessName;
        return names;
    }
    // The rows as sqlite prints them, one progress per line in ProcessIndex order, with fields
    // joined by "|". This shows whether the pass rewrote names and paths.
    QString Rows() const {
        return SqliteCli(theApp.GetPatientDbPath(),
                         "SELECT ProcessName, ImagePath, PtPath FROM PatientProcess ORDER BY ProcessIndex;");
    }

    QString m_data;
    CPatientDB m_db;
};

} // namespace

TEST_F(ProgressFolderPassTest, EnglishFoldersOpenInOrderWithoutMessages) {
    const CPatient patient = AddPatientOnDisk(m_db, "Ann", {{"Initial"}, {"Progress I"}, {"Final"}});
    QString summary;
    const std::vector<CPatientProcess> kept = Run(patient, &summary);
    EXPECT_EQ(NamesOf(kept), QStringList({"Initial", "Progress I", "Final"}));
    for (const CPatientProcess& process : kept) {
        EXPECT_EQ(process.PatientName, "Ann");
        EXPECT_EQ(process.PatientID, patient.PatientID);
        // Progresses whose folders already have stage names come back unmodified, so nothing is
        // written back for them.
        EXPECT_FALSE(process.IsModified());
    }
    EXPECT_TRUE(summary.isEmpty());
    EXPECT_TRUE(Recorder().Messages().isEmpty());
}

TEST_F(ProgressFolderPassTest, OldPhaseFoldersAreCopiedToStageNamesOnce) {
    const CPatient patient = AddPatientOnDisk(m_db, "Bo", {{kBefore1}, {"Custom"}, {kDuring2}});
    QFile::remove(m_data + "Bo/" + kDuring2 + "/head.pt"); // this one has no point file
    WriteFileBytes(m_data + "Bo/" + kBefore1 + "/sub/extra.txt", "extra");
    QString summary;
    const std::vector<CPatientProcess> kept = Run(patient, &summary);
    // The two old names are replaced in place, and "Custom" keeps its name and position between
    // them.
    EXPECT_EQ(NamesOf(kept), QStringList({"Initial", "Custom", "Progress III"}));
    // The point path is left empty because the old folder no longer holds head.pt.
    EXPECT_EQ(kept[2].PtPath, "");
    EXPECT_EQ(kept[0].PtPath, "head.pt");

    // Copies under the new names; the old folders stay.
    EXPECT_EQ(TreeOf(m_data + "Bo"),
              QStringList({"Custom", "Custom/head.png", "Custom/head.pt", "Initial", "Initial/head.png",
                           "Initial/head.pt", "Initial/sub", "Initial/sub/extra.txt", "Progress III",
                           "Progress III/head.png", kDuring2, kDuring2 + "/head.png", kBefore1,
                           kBefore1 + "/head.png", kBefore1 + "/head.pt", kBefore1 + "/sub",
                           kBefore1 + "/sub/extra.txt"}));
    EXPECT_EQ(ReadFileBytes(m_data + "Bo/Initial/head.png"), "image of " + kBefore1.toUtf8());
    // The rows carry the new names. The third row has an empty PtPath, matching the file that was
    // removed.
    EXPECT_EQ(Rows(), "Initial|head.png|head.pt\nCustom|head.png|head.pt\nProgress III|head.png|");
    EXPECT_EQ(summary, "Progress '" + m_data + "Bo/" + kBefore1 + "' data has been updated to folder '" +
                           m_data + "Bo/Initial'.\nProgress '" + m_data + "Bo/" + kDuring2 +
                           "' data has been updated to folder '" + m_data + "Bo/Progress III'.\n");
    EXPECT_TRUE(Recorder().Messages().isEmpty());

    // A second opening finds only English names: nothing moves.
    summary.clear();
    // Run again on the same record: the rows now hold only stage names, so no copy is made and the
    // summary stays empty.
    EXPECT_EQ(NamesOf(Run(patient, &summary)), QStringList({"Initial", "Custom", "Progress III"}));
    EXPECT_TRUE(summary.isEmpty());
}

// A named pipe in an old folder: opening the patient copies the folder without opening the pipe
// (which would wait for a writer for ever), and a file of the pipe's name already in the new folder
// is no clash, since nothing replaces it.
TEST_F(ProgressFolderPassTest, PipesInAnOldFolderArePassedByUnopened) {
    const CPatient patient = AddPatientOnDisk(m_db, "Ed", {{kBefore1}, {kDuring2}});
    WriteFileBytes(m_data + "Ed/" + kBefore1 + "/sub/extra.txt", "extra");
    // An empty regular file named "pipe" already waits in the new folder, so the copy meets an
    // existing entry of the pipe's name.
    WriteFileBytes(m_data + "Ed/Progress III/pipe", "");
    const CFifoWatch top(m_data + "Ed/" + kBefore1 + "/pipe");
    const CFifoWatch deeper(m_data + "Ed/" + kBefore1 + "/sub/pipe");
    const CFifoWatch besideEmpty(m_data + "Ed/" + kDuring2 + "/pipe");
    QString summary;
    EXPECT_EQ(NamesOf(Run(patient, &summary)), QStringList({"Initial", "Progress III"}));
    EXPECT_FALSE(top.WasOpened());
    EXPECT_FALSE(deeper.WasOpened());
    EXPECT_FALSE(besideEmpty.WasOpened());
    EXPECT_TRUE(Recorder().Messages().isEmpty()) << Recorder().Messages().join("\n").toStdString();
    EXPECT_EQ(TreeOf(m_data + "Ed/Initial"), QStringList({"head.png", "head.pt", "sub", "sub/extra.txt"}));
    // "pipe" here is the file written above. The named pipe from the old folder was not copied
    // over it.
    EXPECT_EQ(TreeOf(m_data + "Ed/Progress III"), QStringList({"head.png", "head.pt", "pipe"}));
    EXPECT_TRUE(QFileInfo(m_data + "Ed/Progress III/pipe").isFile());
    EXPECT_EQ(ReadFileBytes(m_data + "Ed/Initial/head.png"), "image of " + kBefore1.toUtf8());
    EXPECT_EQ(Rows(), "Initial|head.png|head.pt\nProgress III|head.png|head.pt");
}

TEST_F(ProgressFolderPassTest, MissingFoldersAreReportedAndMissingImagesDroppedQuietly) {
    // By the test's name, "Initial" has no folder on disk and "Progress I" has no image, while
    // "Final" is complete.
    const CPatient patient =
        AddPatientOnDisk(m_db, "Cy", {{"Initial", false}, {"Progress I", true, false}, {"Final"}});
    QString summary;
    EXPECT_EQ(NamesOf(Run(patient, &summary)), QStringList({"Final"}));
    // Only the missing folder is reported; the progress without its image is dropped without a
    // message. The text, including its doubled space, is compared exactly, so any change to the
    // wording breaks this test.
    EXPECT_EQ(Recorder().Messages(),
              QStringList({"Patient progress '" + m_data +
                           "Cy/Initial' folder  is not exist, please check the patient data is valid."}));
    // Rows of dropped progresses stay.
    EXPECT_EQ(Rows(), "Initial|head.png|head.pt\nProgress I|head.png|head.pt\nFinal|head.png|head.pt");
}

TEST_F(ProgressFolderPassTest, AClashWithDifferentFilesIsRefusedAndNothingIsLost) {
    // Both the old folder and an "Initial" folder exist, each holding a head.png with different
    // bytes.
    const CPatient patient = AddPatientOnDisk(m_db, "Di", {{kBefore1}, {"Initial"}});
    // "Initial" already holds a different head.png: the old folder can't move there.
    const QByteArray initialImage = ReadFileBytes(m_data + "Di/Initial/head.png");
    const QStringList before = TreeOf(m_data + "Di");
    QString summary;
    EXPECT_EQ(NamesOf(Run(patient, &summary)), QStringList({"Initial"}));
    EXPECT_TRUE(summary.isEmpty());
    EXPECT_EQ(
        Recorder().Messages(),
        QStringList({"Folder '" + m_data +
                     "Di/Initial' already holds other files of the same names! This progress will not be "
                     "loaded!"}));
    // A refused copy leaves no part of itself behind: the whole tree is as it was before Run.
    EXPECT_EQ(TreeOf(m_data + "Di"), before);
    EXPECT_EQ(ReadFileBytes(m_data + "Di/Initial/head.png"), initialImage);
    EXPECT_EQ(ReadFileBytes(m_data + "Di/" + kBefore1 + "/head.png"), "image of " + kBefore1.toUtf8());
    // The old row keeps its old name, so nothing points at a folder that didn't receive the data.
    EXPECT_EQ(Rows(), kBefore1 + "|head.png|head.pt\nInitial|head.png|head.pt");
}

// Each case prepares a different target and checks the CopyResult. Copied is expected only when
// the target is missing or holds equal files beside files of its own. A differing file, a folder
// where a file goes, a file where a folder goes, a target that is a file, and a target that is a
// link all give Clash.
TEST_F(ProgressFolderPassTest, CopyLeavesEqualFilesAndRefusesEveryOtherObstacle) {
    const QString root = MakeTestFolder("copy");
    WriteFileBytes(root + "/src/a.png", "A");
    WriteFileBytes(root + "/src/deep/b.pt", "B");
    struct Case {
        const char* name;
        std::function<void(const QString& target)> prepare;
        CProgressFolderPass::CopyResult result;
    };
    const Case cases[] = {
        {"missing target", [](const QString&) {}, CProgressFolderPass::CopyResult::Copied},
        {"equal files and others",
         [](const QString& t) {
             WriteFileBytes(t + "/a.png", "A");
             WriteFileBytes(t + "/own.txt", "mine");
         },
         CProgressFolderPass::CopyResult::Copied},
        {"different deep file", [](const QString& t) { WriteFileBytes(t + "/deep/b.pt", "other"); },
         CProgressFolderPass::CopyResult::Clash},
        {"folder where a file goes", [](const QString& t) { QDir().mkpath(t + "/a.png"); },
         CProgressFolderPass::CopyResult::Clash},
        {"file where a folder goes", [](const QString& t) { WriteFileBytes(t + "/deep", "x"); },
         CProgressFolderPass::CopyResult::Clash},
        {"target is a file", [](const QString& t) { WriteFileBytes(t, "x"); },
         CProgressFolderPass::CopyResult::Clash},
        {"target is a link",
         [root](const QString& t) {
             QDir().mkpath(root + "/elsewhere");
             QFile::link(root + "/elsewhere", t);
         },
         CProgressFolderPass::CopyResult::Clash},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Every case gets its own target, t0 to t6 in the order of the array, so cases never share
        // leftovers.
        const QString target = root + QString("/t%1").arg(n++);
        c.prepare(target);
        const QStringList before = TreeOf(target);
        const auto result = CProgressFolderPass::CopyWithoutOverwrite(root + "/src", target);
        EXPECT_EQ(result, c.result);
        // On Copied both source files must be present with their bytes. On any other result the
        // target tree must be exactly what the case prepared.
        if (result == CProgressFolderPass::CopyResult::Copied) {
            EXPECT_EQ(ReadFileBytes(target + "/a.png"), "A");
            EXPECT_EQ(ReadFileBytes(target + "/deep/b.pt"), "B");
        } else {
            EXPECT_EQ(TreeOf(target), before);
        }
    }
    // The link case must not have copied through the link into the folder it points at.
    EXPECT_TRUE(TreeOf(root + "/elsewhere").isEmpty());
    // A missing source gives Failed, which is kept apart from Clash.
    EXPECT_EQ(CProgressFolderPass::CopyWithoutOverwrite(root + "/none", root + "/t99"),
              CProgressFolderPass::CopyResult::Failed);
}
