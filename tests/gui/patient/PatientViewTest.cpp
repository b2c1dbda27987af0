#include "gui/patient/PatientView.h"

#include "core/app/PlovitanApp.h"
#include "core/base/CommandIds.h"
#include "core/base/ZipTestSupport.h"
#include "core/database/DatabaseTestSupport.h"
#include "core/database/PatientDB.h"
#include "core/patient/PatientInfoForm.h"
#include "core/patient/PatientTestSupport.h"
#include "core/platform/DesktopOpen.h"
#include "core/tracing/CurvedObjectInfo.h"
#include "core/view/DigitizeTestSupport.h"
#include "gui/patient/PatientInfoDlg.h"
#include "gui/patient/PatientSaveDlg.h"
#include "gui/patient/PatientSearchDlg.h"
#include "gui/shell/AppSettingOption.h"
#include "gui/shell/ChildFrame.h"
#include "gui/shell/FrameLinks.h"
#include "gui/shell/MainFrame.h"
#include "gui/shell/ShownMainFrame.h"
#include "gui/view/DigitalDrawDlg.h"
#include "gui/view/PlovitanView.h"
#include "support/TestSupport.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDateEdit>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPointer>
#include <QProcess>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

QString Fixture(const char* name) {
    return QStringLiteral(ZEVRA_FIXTURES_DIR "/") + QLatin1String(name);
}

QStringList Children(const QTreeWidgetItem* item) {
    QStringList texts;
    for (int i = 0; i < item->childCount(); ++i)
        texts << item->child(i)->text(0);
    return texts;
}

// Makes a folder refuse new files, also for root (immutable flag); false when it cannot be done.
bool LockFolder(const QString& folder, bool lock) {
    QFile::setPermissions(folder, lock ? QFile::ReadOwner | QFile::ExeOwner
                                       : QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    if (QProcess::execute(QStringLiteral("chattr"),
                          {lock ? QStringLiteral("+i") : QStringLiteral("-i"), folder}) != 0)
        return !lock;
    return true;
}

class PatientViewTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { ASSERT_TRUE(theApp.InitFoldersAndConfig()); }

    void SetUp() override {
        Recorder().Clear();
        m_data = UseFreshDataFolder();
        theApp.m_loginInfo = cloud_user_info();
        theApp.m_loginInfo.state = 3;
        FrameLinks() = CFrameLinks();
        RegisterDigitizingView();
        RegisterPatientPane();
        m_frame = ShowMainFrame(1200, 800);
        ASSERT_NE(m_frame, nullptr);
        m_pane = dynamic_cast<CPatientView*>(m_frame->m_pPatientPane);
        ASSERT_NE(m_pane, nullptr);
        m_pane->GetPatient() = StoredPatient();
        m_pane->FillPatientTree();
        Recorder().Clear();
    }

    void TearDown() override {
        TakeDownMainFrame(m_frame);
        FrameLinks() = CFrameLinks();
        theApp.m_loginInfo = cloud_user_info();
        Recorder().Clear();
    }

    patient_form_input Input(const QString& progress, const QString& image) const {
        patient_form_input input;
        input.name = QStringLiteral("Ann");
        input.birthday = QDate(2001, 5, 6);
        input.age = QStringLiteral("25");
        input.date = QDate(2026, 1, 2);
        input.processName = progress;
        input.doctorName = QStringLiteral("Dr Lin");
        input.clinic = QStringLiteral("North Clinic");
        input.imagePath = image;
        return input;
    }

    // "Ann" with "Initial" (ceph.jpg, with the fixture point file) and "Progress I" (second.jpg),
    // stored, and read back as the patient browser reads a patient.
    CPatient StoredPatient() {
        CPatient patient;
        patient.PatientBirthday = QStringLiteral("1993-03-19");
        patient.PatientGender = QStringLiteral("0");
        CPatientDB db;
        EXPECT_EQ(db.OpenPatientDB(Db()), 0);
        {
            CPatientInfoForm form(&patient, CPatientInfoForm::kNewPatient);
            EXPECT_TRUE(form.Accept(
                Input(QStringLiteral("Initial"), MakeSourceImage(QStringLiteral("ceph.jpg"), 0x808080)),
                nullptr));
            EXPECT_EQ(form.Store(db), 0);
        }
        {
            CPatientInfoForm form(&patient, CPatientInfoForm::kAddProgress);
            EXPECT_TRUE(form.Accept(
                Input(QStringLiteral("Progress I"), MakeSourceImage(QStringLiteral("second.jpg"), 0x404040)),
                nullptr));
            EXPECT_EQ(form.Store(db), 0);
        }
        EXPECT_TRUE(QFile::copy(Fixture("pt_v4_full.pt"), m_data + "Ann/Initial/ceph.pt"));
        EXPECT_EQ(SqliteCli(Db(), "UPDATE PatientProcess SET PtPath='ceph.pt' WHERE ProcessIndex=0;"), "");
        std::vector<CPatient> found;
        EXPECT_EQ(db.SearchPatients(QStringLiteral("Ann"), {}, {}, {}, &found), 1);
        CPatient stored = found.at(0);
        db.GetProcesses(stored.PatientID, &stored.Processes);
        db.ClosePatientDB();
        stored.DbPath = Db();
        for (CPatientProcess& process : stored.Processes)
            process.PatientName = stored.PatientName;
        return stored;
    }

    QString Db() const { return theApp.GetPatientDbPath(); }

    QTreeWidgetItem* PatientNode() const { return m_pane->GetRootNode()->child(0); }
    QTreeWidgetItem* ImageNode(int progress, int image = 0) const {
        return PatientNode()->child(progress)->child(image);
    }

    CPlovitanView* OpenFirstImage() {
        m_pane->GetTree()->setCurrentItem(ImageNode(0));
        m_pane->OnOpenImage();
        return dynamic_cast<CPlovitanView*>(m_frame->GetActiveView());
    }

    // Answers the save dialog with a save name and a shot date, or cancels it.
    void AnswerSave(const QString& name, QDate date, bool ok = true) {
        m_pane->m_runSaveDialog = [=](CPatientSaveDlg& dlg) {
            dlg.SaveNameEdit()->setText(name);
            dlg.ShotDatePicker()->setDate(date);
            if (ok)
                dlg.OnBnClickedOk();
            else
                dlg.reject();
            return dlg.result();
        };
    }

    QString m_data;
    std::unique_ptr<CMainFrame> m_frame;
    CPatientView* m_pane = nullptr;
};

TEST_F(PatientViewTest, TreeShowsPatientProgressesAndImages) {
    QTreeWidgetItem* root = m_pane->GetRootNode();
    EXPECT_EQ(root->text(0), "Patient");
    EXPECT_TRUE(root->font(0).bold());
    EXPECT_TRUE(m_pane->HasOpenPatient());
    EXPECT_EQ(Children(root), QStringList{"Ann"});
    EXPECT_EQ(Children(PatientNode()), (QStringList{"Initial", "Progress I"}));
    EXPECT_EQ(Children(PatientNode()->child(0)), QStringList{"ceph.jpg"});
    EXPECT_EQ(Children(PatientNode()->child(1)), QStringList{"second.jpg"});
    EXPECT_EQ(ImageNode(1)->data(0, Qt::UserRole).toInt(), 1);
    EXPECT_EQ(CPatientView::NodeDepth(ImageNode(1)), 3);

    // A second record of a name shares its node; a record without an image file adds no image,
    // one without a folder no progress, and names that leave the patient folder are dropped.
    CPatient& patient = m_pane->GetPatient();
    CPatientProcess more = patient.Processes.at(0);
    more.ProcessIndex = 7;
    more.ImagePath = QStringLiteral("other.jpg");
    QFile::copy(m_data + "Ann/Initial/ceph.jpg", m_data + "Ann/Initial/other.jpg");
    patient.Processes.push_back(more);
    more.ProcessIndex = 8;
    more.ImagePath = QStringLiteral("missing.jpg");
    patient.Processes.push_back(more);
    more.ProcessName = QStringLiteral("Final");
    patient.Processes.push_back(more);
    more.ProcessName = QStringLiteral("..");
    more.ImagePath = QStringLiteral("Ann/Initial/ceph.jpg");
    patient.Processes.push_back(more);
    m_pane->FillPatientTree();
    EXPECT_EQ(Children(PatientNode()), (QStringList{"Initial", "Progress I"}));
    EXPECT_EQ(Children(PatientNode()->child(0)), (QStringList{"ceph.jpg", "other.jpg"}));

    m_pane->OnClosePatient();
    EXPECT_FALSE(m_pane->HasOpenPatient());
    EXPECT_EQ(m_pane->GetPatient().PatientName, "Ann"); // only the tree is emptied
}

TEST_F(PatientViewTest, ContextMenusFollowTheNodeDepth) {
    struct Case {
        int depth;
        QStringList items;
    } cases[] = {
        {0, {"Open Patient", "Close Patient", "Import Patient"}},
        {1,
         {"Add Patient Progress", "Clear Superimposition Data", "", "Update Patient Infomation",
          "Open Patient Folder", "", "Export Patient Infomation", "Import Patient Progress"}},
        {2, {"Import Image", "", "Export Patient Progress", "Delete Patient Progress"}},
        {3, {"Open", "Save", "Delete", "Open Image Folder", "", "Import Point", "Clear Point"}},
    };
    for (const Case& c : cases) {
        std::unique_ptr<QMenu> menu(m_pane->MakeContextMenu(c.depth));
        ASSERT_TRUE(menu);
        QStringList texts;
        for (QAction* action : menu->actions())
            texts << action->text();
        EXPECT_EQ(texts, c.items);
    }
    EXPECT_EQ(m_pane->MakeContextMenu(4), nullptr);
    // Clearing superimposition data is offered only when there is a folder to clear.
    QDir(m_pane->GetPatient().GetSuperimposeDir()).removeRecursively();
    std::unique_ptr<QMenu> menu(m_pane->MakeContextMenu(1));
    EXPECT_FALSE(menu->actions().at(1)->isEnabled());
    QDir().mkpath(m_pane->GetPatient().GetSuperimposeDir());
    menu.reset(m_pane->MakeContextMenu(1));
    EXPECT_TRUE(menu->actions().at(1)->isEnabled());
}

TEST_F(PatientViewTest, FolderCommandsOpenTheFolderOrSayWhichToOpenByHand) {
    QStringList opened;
    bool desktopOpens = true;
    SetDesktopOpener([&](const QString& folder) {
        opened << folder;
        return desktopOpens;
    });
    struct Case {
        QTreeWidgetItem* node;
        // A plain function, not a pointer to member: g++ 12's AddressSanitizer misreads a call
        // through one taken from a table on the stack.
        void (*command)(CPatientView&);
        QString folder;
    };
    const Case cases[] = {
        {PatientNode(), [](CPatientView& pane) { pane.OnOpenPatientFolder(); }, m_data + "Ann"},
        {ImageNode(1), [](CPatientView& pane) { pane.OnOpenImageFolder(); }, m_data + "Ann/Progress I"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.folder.toStdString());
        m_pane->GetTree()->setCurrentItem(c.node);
        opened.clear();
        Recorder().Clear();
        desktopOpens = true;
        c.command(*m_pane);
        EXPECT_EQ(opened.size(), 1);
        EXPECT_EQ(QDir::cleanPath(opened.value(0)), c.folder);
        EXPECT_TRUE(Recorder().Messages().isEmpty());

        desktopOpens = false;
        c.command(*m_pane);
        ASSERT_EQ(Recorder().Messages().size(), 1);
        EXPECT_TRUE(Recorder().Messages().front().contains(opened.value(1)));
        EXPECT_TRUE(Recorder().Messages().front().contains("folder"));
    }
    ResetDesktopOpener();
    Recorder().Clear();
}

TEST_F(PatientViewTest, OpeningAnImageLoadsItsPointFileOnce) {
    CPlovitanView* view = OpenFirstImage();
    ASSERT_NE(view, nullptr);
    EXPECT_TRUE(Recorder().Messages().isEmpty()) << Recorder().Messages().join("|").toStdString();
    // The point file's method follows the name.
    EXPECT_TRUE(m_frame->GetActiveFrame()->windowTitle().startsWith("Initial-ceph.jpg"));
    EXPECT_EQ(view->GetProgressIndex(), 0);
    EXPECT_EQ(view->GetProgress(), m_pane->FindProgressById(0));
    ASSERT_EQ(view->m_pointSets.size(), 1u);
    EXPECT_FALSE(view->m_pointSets.front()->objects.empty());

    // Opening it again brings the same view forward.
    m_pane->OnOpenImage();
    EXPECT_EQ(m_frame->m_viewList.size(), 1u);

    // A progress without a point file opens with no tracing.
    m_pane->GetTree()->setCurrentItem(ImageNode(1));
    m_pane->OnOpenImage();
    auto* second = dynamic_cast<CPlovitanView*>(m_frame->GetActiveView());
    ASSERT_NE(second, nullptr);
    EXPECT_NE(second, view);
    EXPECT_TRUE(second->m_pointSets.empty());
    EXPECT_EQ(m_frame->m_viewList.size(), 2u);
}

TEST_F(PatientViewTest, ClearPointAndImportPointActOnTheImagesOpenView) {
    CPlovitanView* view = OpenFirstImage();
    ASSERT_NE(view, nullptr);
    const auto imageMenu = [&] {
        m_pane->GetTree()->setCurrentItem(ImageNode(0));
        return std::unique_ptr<QMenu>(m_pane->MakeContextMenu(3));
    };
    std::unique_ptr<QMenu> menu = imageMenu();
    // "Import Point" and "Clear Point", after the separator: the view holds a point set.
    EXPECT_FALSE(menu->actions().at(5)->isEnabled());
    EXPECT_TRUE(menu->actions().at(6)->isEnabled());

    menu->actions().at(6)->trigger();
    EXPECT_TRUE(view->m_pointSets.front()->objects.empty());
    EXPECT_TRUE(view->IsModified());

    // Undo brings the points back.
    view->UndoLastEdit();
    EXPECT_FALSE(view->m_pointSets.front()->objects.empty());
    EXPECT_EQ(SqliteCli(Db(), "SELECT PtPath FROM PatientProcess WHERE ProcessIndex=0;"), "ceph.pt");

    // Cleared again, the emptied tracing is no point set: the file comes back through Import Point,
    // with the view still open, and the caption names its method once.
    const QString caption = CutModifiedMark(m_frame->GetActiveFrame()->windowTitle());
    imageMenu()->actions().at(6)->trigger();
    menu = imageMenu();
    EXPECT_TRUE(menu->actions().at(5)->isEnabled());
    EXPECT_FALSE(menu->actions().at(6)->isEnabled());
    const QString pointFile = m_pane->FindProgressById(0)->GetProcessDir() + QStringLiteral("/ceph.pt");
    view->m_pointFilePicker = [&](const QString&) { return pointFile; };
    menu->actions().at(5)->trigger();
    EXPECT_FALSE(view->m_pointSets.front()->objects.empty());
    EXPECT_EQ(SqliteCli(Db(), "SELECT PtPath FROM PatientProcess WHERE ProcessIndex=0;"), "ceph.pt");
    const QString title = m_frame->GetActiveFrame()->windowTitle();
    EXPECT_TRUE(title == caption || title == caption + " *") << title.toStdString();
    menu = imageMenu();
    EXPECT_FALSE(menu->actions().at(5)->isEnabled());
    EXPECT_TRUE(menu->actions().at(6)->isEnabled());

    // A second image without an open view: both are off.
    m_pane->GetTree()->setCurrentItem(ImageNode(1));
    menu.reset(m_pane->MakeContextMenu(3));
    EXPECT_FALSE(menu->actions().at(5)->isEnabled());
    EXPECT_FALSE(menu->actions().at(6)->isEnabled());
}

TEST_F(PatientViewTest, SavingWritesFilesRowsAndClearsTheMark) {
    CPlovitanView* view = OpenFirstImage();
    ASSERT_NE(view, nullptr);
    view->SetModified(true);
    m_frame->GetActiveFrame()->setWindowTitle(QStringLiteral("Initial-ceph.jpg *"));
    AnswerSave(QStringLiteral("copy"), QDate(2018, 11, 13));
    const QString before = QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));

    m_pane->GetTree()->setCurrentItem(ImageNode(0));
    m_pane->OnSaveImage();
    EXPECT_EQ(Recorder().Messages(), QStringList{"Save successful!"});

    const QString folder = m_data + "Ann/Initial/";
    QImageReader rendered(folder + "ceph_copy_2018_11_13.jpg");
    EXPECT_EQ(rendered.format(), "jpeg");
    EXPECT_EQ(rendered.size(), QSize(16, 12));
    // The written point file reads back into one tracing with the same contours.
    CPatientProcess reader;
    std::list<CurvedObjectInfo*> tracings;
    ASSERT_EQ(reader.LoadPointFile(tracings, folder + "ceph_copy_2018_11_13.pt", nullptr), 1);
    ASSERT_EQ(tracings.size(), 1u);
    EXPECT_EQ(tracings.front()->objects.size(), view->m_pointSets.front()->objects.size());
    delete tracings.front();
    EXPECT_EQ(ReadFileBytes(folder + "ceph.jpg"), ReadFileBytes(MakeSourceImage("ceph.jpg", 0x808080)));

    EXPECT_EQ(SqliteCli(Db(), "SELECT ImagePath, PtPath FROM PatientProcess WHERE ProcessIndex=0;"),
              "ceph.jpg|ceph_copy_2018_11_13.pt");
    const QString lastTime = SqliteCli(Db(), "SELECT LastTime FROM PatientName;");
    EXPECT_GE(lastTime, before);
    EXPECT_EQ(lastTime, m_pane->GetPatient().LastTime);
    EXPECT_EQ(m_pane->FindProgressById(0)->PtPath, "ceph_copy_2018_11_13.pt");
    EXPECT_FALSE(view->IsModified());
    EXPECT_EQ(m_frame->GetActiveFrame()->windowTitle(), "Initial-ceph.jpg"); // the mark goes whole
    EXPECT_EQ(QDateTime::fromSecsSinceEpoch(view->GetSaveTime()).date(), QDate(2018, 11, 13));
}

TEST_F(PatientViewTest, FailedOrCancelledSaveKeepsOldFilesAndMark) {
    CPlovitanView* view = OpenFirstImage();
    ASSERT_NE(view, nullptr);
    AnswerSave(QString(), QDate(2020, 2, 3));
    view->SetModified(true);
    ASSERT_EQ(m_pane->SaveImageView(view), 1);
    const QString folder = m_data + "Ann/Initial/";
    const QByteArray oldImage = ReadFileBytes(folder + "ceph_2020_02_03.jpg");
    const QByteArray oldPoints = ReadFileBytes(folder + "ceph_2020_02_03.pt");
    SqliteCli(Db(), "UPDATE PatientName SET LastTime='old';");

    // Cancel: nothing written, the mark stays.
    view->SetModified(true);
    m_frame->GetActiveFrame()->setWindowTitle(QStringLiteral("Initial-ceph.jpg *"));
    AnswerSave(QStringLiteral("other"), QDate(2020, 2, 3), false);
    EXPECT_EQ(m_pane->SaveImageView(view), 0);
    EXPECT_FALSE(QFileInfo::exists(folder + "ceph_other_2020_02_03.pt"));

    // A save name that climbs out of the patient folder is refused in the dialog: nothing is saved.
    AnswerSave(QStringLiteral("/../../../escaped"), QDate(2020, 2, 3));
    EXPECT_EQ(m_pane->SaveImageView(view), 0);
    EXPECT_EQ(
        Recorder().Messages(),
        QStringList{"The save name '/../../../escaped' can't contain '/', '\\' or control characters!"});
    EXPECT_TRUE(TreeOf(m_data).filter("escaped").isEmpty());

    // A folder that takes no files: the failure is shown, nothing is replaced or stored.
    Recorder().Clear();
    AnswerSave(QString(), QDate(2020, 2, 3));
    if (!LockFolder(folder, true))
        GTEST_SKIP() << "the folder cannot be made unwritable here";
    const int result = m_pane->SaveImageView(view);
    LockFolder(folder, false);
    EXPECT_EQ(result, -1);
    EXPECT_EQ(Recorder().Messages(),
              QStringList{"Failed to save image in '" + folder + "ceph_2020_02_03.jpg' file!"});
    EXPECT_EQ(ReadFileBytes(folder + "ceph_2020_02_03.jpg"), oldImage);
    EXPECT_EQ(ReadFileBytes(folder + "ceph_2020_02_03.pt"), oldPoints);
    EXPECT_EQ(SqliteCli(Db(), "SELECT LastTime FROM PatientName;"), "old");
    EXPECT_TRUE(view->IsModified());
    EXPECT_EQ(m_frame->GetActiveFrame()->windowTitle(), "Initial-ceph.jpg *");

    // The pane's Save reports no success after a failure.
    Recorder().Clear();
    m_pane->GetTree()->setCurrentItem(ImageNode(0));
    ASSERT_TRUE(LockFolder(folder, true));
    m_pane->OnSaveImage();
    LockFolder(folder, false);
    EXPECT_FALSE(Recorder().Messages().contains("Save successful!"));
}

TEST_F(PatientViewTest, SaveDialogBuildsPathsFromItsChoices) {
    const QString folder = QStringLiteral("/d/Ann/Initial");
    const int64_t shot = QDateTime(QDate(2018, 11, 13), QTime(9, 30)).toSecsSinceEpoch();
    CPatientSaveDlg dlg(folder, folder + "/ceph.jpg", shot, QStringLiteral("copy"));
    EXPECT_EQ(dlg.ImageSavePathEdit()->text(), folder + "/ceph_copy_2018_11_13.jpg");
    EXPECT_EQ(dlg.PointSavePathEdit()->text(), folder + "/ceph_copy_2018_11_13.pt");
    EXPECT_FALSE(dlg.ImageSavePathEdit()->isEnabled());
    EXPECT_TRUE(dlg.SaveNameEdit()->isEnabled());

    // A name with a folder separator or a control character is refused, saying which characters
    // are not allowed; the dialog stays open. Other characters are fine in a file name here.
    dlg.show();
    for (const QString& name :
         {QStringLiteral("T1/bad:name?*"), QStringLiteral("a\\b"), QStringLiteral("tab\t")}) {
        Recorder().Clear();
        dlg.SaveNameEdit()->setText(name);
        dlg.OnBnClickedOk();
        EXPECT_EQ(Recorder().Messages(),
                  QStringList{"The save name '" + name + "' can't contain '/', '\\' or control characters!"});
        EXPECT_TRUE(dlg.isVisible());
        EXPECT_NE(dlg.result(), QDialog::Accepted);
    }
    dlg.SaveNameEdit()->setText(QStringLiteral("bad:name?*"));
    EXPECT_EQ(dlg.ImageSavePathEdit()->text(), folder + "/ceph_bad:name?*_2018_11_13.jpg");

    // Name and date changes rebuild both paths at once; the time of day is kept.
    Recorder().Clear();
    dlg.SaveNameEdit()->setText(QString());
    dlg.ShotDatePicker()->setDate(QDate(2019, 1, 5));
    EXPECT_EQ(dlg.ImageSavePathEdit()->text(), folder + "/ceph_2019_01_05.jpg");
    EXPECT_EQ(dlg.PointSavePathEdit()->text(), folder + "/ceph_2019_01_05.pt");
    dlg.OnBnClickedOk();
    EXPECT_EQ(dlg.result(), QDialog::Accepted);
    EXPECT_EQ(dlg.m_strPointSavePath, folder + "/ceph_2019_01_05.pt");
    EXPECT_EQ(dlg.m_shotTime, QDateTime(QDate(2019, 1, 5), QTime(9, 30)).toSecsSinceEpoch());

    // No shot time: today.
    CPatientSaveDlg today(folder, folder + "/ceph.jpg", 0, QString());
    EXPECT_EQ(today.ShotDatePicker()->date(), QDate::currentDate());
    EXPECT_EQ(today.PointSavePathEdit()->text(),
              folder + "/ceph_" + QDate::currentDate().toString("yyyy_MM_dd") + ".pt");
}

TEST_F(PatientViewTest, DeletingAnImageAndAProgressRemovesRowsFilesAndViews) {
    ASSERT_NE(OpenFirstImage(), nullptr);
    // Deleting the image: its view closes, row and files go, its progress node stays.
    Recorder().QueueAnswer(true);
    m_pane->GetTree()->setCurrentItem(ImageNode(0));
    m_pane->OnDeleteImage();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(m_frame->m_viewList.empty());
    EXPECT_EQ(SqliteCli(Db(), "SELECT ProcessIndex FROM PatientProcess;"), "1");
    EXPECT_EQ(TreeOf(m_data + "Ann/Initial"), QStringList{});
    EXPECT_EQ(Children(PatientNode()), (QStringList{"Initial", "Progress I"}));
    EXPECT_EQ(m_pane->FindProgressById(0), nullptr);

    // Deleting a progress: No keeps everything, Yes removes its rows and folder.
    m_pane->GetTree()->setCurrentItem(PatientNode()->child(1));
    m_pane->OnDeletePatientProgress();
    EXPECT_EQ(SqliteCli(Db(), "SELECT count(*) FROM PatientProcess;"), "1");
    Recorder().QueueAnswer(true);
    m_pane->GetTree()->setCurrentItem(PatientNode()->child(1));
    m_pane->OnDeletePatientProgress();
    EXPECT_EQ(Recorder().Questions().last(), "Are you sure delete patient progress Progress I?");
    EXPECT_EQ(SqliteCli(Db(), "SELECT count(*) FROM PatientProcess;"), "0");
    EXPECT_FALSE(QFileInfo::exists(m_data + "Ann/Progress I"));
    EXPECT_TRUE(m_pane->GetPatient().Processes.empty());
    // Progress nodes come from records: "Initial" has none left, although its folder stays.
    EXPECT_EQ(Children(PatientNode()), QStringList{});
    EXPECT_TRUE(QFileInfo(m_data + "Ann/Initial").isDir());
}

TEST_F(PatientViewTest, ImportingAnImageAddsARecordAndOpensIt) {
    const QString chosen = MakeSourceImage(QStringLiteral("lateral.jpg"), 0x202020);
    QString startFolder;
    m_pane->m_imagePicker = [&](const QString& folder) {
        startFolder = folder;
        return chosen;
    };
    m_pane->GetTree()->setCurrentItem(PatientNode()->child(1));
    m_pane->OnImportImage();
    EXPECT_TRUE(Recorder().Messages().isEmpty()) << Recorder().Messages().join("|").toStdString();
    EXPECT_EQ(startFolder, m_data + "Ann");
    EXPECT_EQ(ReadFileBytes(m_data + "Ann/Progress I/lateral.jpg"), ReadFileBytes(chosen));
    EXPECT_EQ(
        SqliteCli(Db(),
                  "SELECT ProcessIndex, ProcessName, ImagePath FROM PatientProcess WHERE ProcessIndex=2;"),
        "2|Progress I|lateral.jpg");
    EXPECT_EQ(Children(PatientNode()->child(1)), (QStringList{"second.jpg", "lateral.jpg"}));
    EXPECT_EQ(m_frame->GetActiveFrame()->windowTitle(), "Progress I-lateral.jpg");
    IPlovitanView* view = m_frame->GetActiveView();
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->GetProgressIndex(), 2);
    EXPECT_EQ(view->GetProgress(), m_pane->FindProgressById(2));

    // The same image again: its view comes forward, no second record.
    Recorder().Clear();
    m_pane->GetTree()->setCurrentItem(PatientNode()->child(1));
    m_pane->OnImportImage();
    EXPECT_EQ(Recorder().Messages(), QStringList{"Patient's image has beed opened!"});
    EXPECT_EQ(SqliteCli(Db(), "SELECT count(*) FROM PatientProcess;"), "3");
    EXPECT_EQ(m_frame->m_viewList.size(), 1u);
}

TEST_F(PatientViewTest, OpenPatientRunsTheBrowserOnlyWhenSignedIn) {
    int runs = 0;
    FrameLinks().runPatientBrowser = [&] { ++runs; };
    m_frame->OnCommand(32871); // the main window's "New Open"
    EXPECT_EQ(runs, 1);
    m_pane->GetTree()->setCurrentItem(m_pane->GetRootNode());
    emit m_pane->GetTree()->itemDoubleClicked(m_pane->GetRootNode(), 0);
    EXPECT_EQ(runs, 2);
    theApp.m_loginInfo.state = 2;
    m_pane->OnOpenPatient();
    EXPECT_EQ(runs, 2);
}

} // namespace

TEST_F(PatientViewTest, PackageCommandsExportAndImportThroughThePane) {
    const QString folder = MakeTestFolder("pane-packages");
    m_pane->m_packagePicker = [&](bool save, const QString& extension) {
        return folder + (save ? "/out." : "/out.") + extension;
    };
    int asked = 0;
    m_pane->m_importConfirm = [&](int, const CPatient&, const QString&) {
        ++asked;
        import_confirm_answer answer;
        answer.choice = kImportRename;
        answer.newName = QStringLiteral("Ann copy");
        return answer;
    };

    // The progress package of "Progress I", imported back under a new name.
    m_pane->GetTree()->setCurrentItem(PatientNode()->child(1));
    m_pane->OnExportPatientProgress();
    ASSERT_TRUE(QFileInfo::exists(folder + "/out.qmr"));
    m_pane->OnExportPatient();
    ASSERT_TRUE(QFileInfo::exists(folder + "/out.qmv"));
    EXPECT_EQ(Recorder().Messages(), QStringList{"Export success"});

    m_pane->OnImportPatientProgress();
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(Children(PatientNode()), (QStringList{"Initial", "Progress I", "Ann copy"}));
    EXPECT_EQ(SqliteCli(Db(), "SELECT count(*) FROM PatientProcess WHERE ProcessName='Ann copy';"), "1");

    // The patient package: "Ann" is taken, so it is stored as "Ann copy" and becomes the open patient.
    m_pane->OnImportPatient();
    EXPECT_EQ(asked, 2);
    EXPECT_EQ(m_pane->GetPatient().PatientName, "Ann copy");
    EXPECT_EQ(Children(m_pane->GetRootNode()), QStringList{"Ann copy"});
    EXPECT_EQ(SqliteCli(Db(), "SELECT count(*) FROM PatientName;"), "2");
    EXPECT_TRUE(QFileInfo::exists(m_data + "Ann copy/Initial/ceph.jpg"));

    // A patient package opened as a progress package is refused as a configuration error.
    Recorder().Clear();
    m_pane->m_packagePicker = [&](bool, const QString&) { return folder + "/out.qmv"; };
    m_pane->OnImportPatientProgress();
    EXPECT_EQ(Recorder().Messages(), QStringList{"Configuration file error, import failed"});
    EXPECT_EQ(asked, 2);

    // A cancelled file dialog imports nothing.
    m_pane->m_packagePicker = [](bool, const QString&) { return QString(); };
    m_pane->OnImportPatient();
    EXPECT_EQ(SqliteCli(Db(), "SELECT count(*) FROM PatientName;"), "2");
}

namespace {

// The tracing of a view, the patient's files, the database and the tree, as the close tests
// compare them.
struct CWorkSnapshot {
    QStringList files;
    QByteArray points;
    QByteArray database;
    size_t objects = 0;
    QStringList tree;
    bool operator==(const CWorkSnapshot&) const = default;
};

} // namespace

class PatientViewCloseTest : public PatientViewTest {
protected:
    CWorkSnapshot Snapshot(const CPlovitanView* view) const {
        CWorkSnapshot snapshot;
        snapshot.files = TreeOf(m_data + "Ann");
        snapshot.points = ReadFileBytes(m_data + "Ann/Initial/ceph.pt");
        snapshot.database = ReadFileBytes(Db());
        snapshot.objects = view->m_pointSets.empty() ? 0 : view->m_pointSets.front()->objects.size();
        for (QTreeWidgetItemIterator it(m_pane->GetTree()); *it; ++it)
            snapshot.tree << (*it)->text(0);
        return snapshot;
    }

    // The view is still open in its window with its unsaved work.
    void ExpectStillOpen(CPlovitanView* view, const CWorkSnapshot& before, const char* what) {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_EQ(m_frame->m_viewList, std::vector<IPlovitanView*>{view}) << what;
        ASSERT_NE(m_frame->FindFrame(view), nullptr) << what;
        EXPECT_TRUE(m_frame->FindFrame(view)->isVisible()) << what;
        EXPECT_TRUE(view->IsModified()) << what;
        EXPECT_EQ(Snapshot(view), before) << what;
        EXPECT_EQ(Children(m_pane->GetRootNode()), QStringList{"Ann"}) << what;
    }

    // The point file the stored row of "Initial" names.
    QString StoredPoints() const {
        return SqliteCli(Db(), "SELECT PtPath FROM PatientProcess WHERE ProcessIndex=0;");
    }
    // The contours of the view's tracing.
    static size_t Contours(const CPlovitanView* view) {
        return view->m_pointSets.empty() ? size_t(0) : view->m_pointSets.front()->objects.size();
    }

    // A modified view of "Initial" whose tracing is loaded.
    CPlovitanView* OpenModifiedImage() {
        CPlovitanView* view = OpenFirstImage();
        if (view) {
            EXPECT_FALSE(view->m_pointSets.empty());
            view->SetModified(true);
        }
        Recorder().Clear();
        return view;
    }
};

TEST_F(PatientViewCloseTest, ClosingAViewStaysOpenUnlessItsWorkIsSavedOrDiscarded) {
    CPlovitanView* view = OpenModifiedImage();
    ASSERT_NE(view, nullptr);
    const CWorkSnapshot before = Snapshot(view);
    struct Case {
        const char* what;
        CYesNoCancel answer;
        QString saveName;
        bool saveOk;
        bool refused; // the save dialog's name is refused with a message
    } cases[] = {
        {"Cancel (or Escape) in the question", CYesNoCancel::Cancel, QString(), true, false},
        {"Yes, then Cancel in the save dialog", CYesNoCancel::Yes, QString(), false, false},
        {"Yes with a refused save name", CYesNoCancel::Yes, QStringLiteral("/../../../escaped"), true, true},
    };
    for (const Case& c : cases) {
        Recorder().Clear();
        Recorder().QueueAnswer(c.answer);
        AnswerSave(c.saveName, QDate(2020, 2, 3), c.saveOk);
        EXPECT_FALSE(m_frame->FindFrame(view)->close()) << c.what;
        EXPECT_EQ(Recorder().Questions().size(), 1) << c.what;
        EXPECT_TRUE(Recorder().Questions().value(0).startsWith("Save window 'Initial-ceph.jpg")) << c.what;
        EXPECT_EQ(Recorder().Messages().size(), c.refused ? 1 : 0) << c.what;
        if (c.refused) {
            EXPECT_TRUE(Recorder().Messages().value(0).startsWith("The save name '")) << c.what;
        }
        ExpectStillOpen(view, before, c.what);
    }

    // Yes with a save that happens writes the new files and closes.
    Recorder().Clear();
    Recorder().QueueAnswer(CYesNoCancel::Yes);
    AnswerSave(QString(), QDate(2020, 2, 3));
    EXPECT_TRUE(m_frame->FindFrame(view)->close());
    EXPECT_TRUE(m_frame->m_viewList.empty());
    EXPECT_TRUE(QFileInfo::exists(m_data + "Ann/Initial/ceph_2020_02_03.pt"));
    EXPECT_EQ(ReadFileBytes(m_data + "Ann/Initial/ceph.pt"), before.points);
}

TEST_F(PatientViewCloseTest, CancelInTheSaveQuestionStopsEveryCloseOfAllViews) {
    CPatientSearchDlg browser(
        nullptr, [](const std::vector<QString>&, std::vector<cloud_patient_info>&) { return -1; });
    CPlovitanView* view = OpenModifiedImage();
    ASSERT_NE(view, nullptr);
    const CWorkSnapshot before = Snapshot(view);
    theApp.StartKeepAliveTimer();
    struct Case {
        const char* what;
        std::function<void()> act;
    } cases[] = {
        {"closing the main window", [&] { EXPECT_FALSE(m_frame->close()); }},
        {"switching the account", [&] { EXPECT_EQ(m_frame->OnSwitchAccount(), -1); }},
        {"Close Patient", [&] { m_pane->OnClosePatient(); }},
        {"opening a patient from the browser", [&] { browser.OpenPatient(0); }},
    };
    for (const Case& c : cases) {
        Recorder().Clear();
        Recorder().QueueAnswer(CYesNoCancel::Cancel);
        c.act();
        EXPECT_EQ(Recorder().Questions().size(), 1) << c.what;
        ExpectStillOpen(view, before, c.what);
        EXPECT_TRUE(m_frame->isVisible()) << c.what;
        EXPECT_TRUE(theApp.m_bKeepAliveRunning) << c.what;
        EXPECT_NE(browser.result(), QDialog::Accepted) << c.what;
    }
    theApp.StopKeepAliveTimer();

    // No discards the edits and lets the main window close.
    Recorder().Clear();
    EXPECT_TRUE(m_frame->close());
    EXPECT_TRUE(m_frame->m_viewList.empty());
    EXPECT_EQ(ReadFileBytes(m_data + "Ann/Initial/ceph.pt"), before.points);
}

TEST_F(PatientViewCloseTest, TakingAnotherDataFolderInOptionClosesWhatBelongsToTheOldOne) {
    CPlovitanView* view = OpenModifiedImage();
    ASSERT_NE(view, nullptr);
    const CWorkSnapshot before = Snapshot(view);
    const QString old = theApp.GetUserDataFolder();
    const QString other = MakeTestFolder("option-other-folder");
    // Option, a folder typed, OK; true when OK left the dialog open (which is then closed).
    const auto takeOtherFolder = [&] {
        bool stayedOpen = false;
        QTimer::singleShot(0, [&] {
            auto* dlg = qobject_cast<CAppSettingOption*>(QApplication::activeModalWidget());
            ASSERT_NE(dlg, nullptr);
            dlg->findChild<QLineEdit*>("PatientFolder")->setText(other);
            dlg->OnBnClickedOk();
            stayedOpen = dlg->isVisible();
            dlg->reject();
        });
        m_frame->OnCommand(ID_BUTTON_SYSTEM_SETTING);
        return stayedOpen;
    };

    // A view kept open keeps the program, its patient and the engine on the old folder.
    Recorder().QueueAnswer(CYesNoCancel::Cancel);
    EXPECT_TRUE(takeOtherFolder());
    EXPECT_EQ(Recorder().Questions().size(), 1);
    EXPECT_EQ(theApp.GetUserDataFolder(), old);
    ExpectStillOpen(view, before, "Cancel in the save question");
    EXPECT_FALSE(QFileInfo::exists(other + "/patients.db"));

    // Discarded, the view closes; the patient of the old folder is no longer open, so nothing
    // writes its rows into one folder and its pictures into the other.
    Recorder().Clear();
    Recorder().QueueAnswer(CYesNoCancel::No);
    const QPointer<CPlovitanView> closed(view);
    EXPECT_FALSE(takeOtherFolder());
    // The closed view waits to be deleted after the old patient's records went: it holds none.
    EXPECT_TRUE(!closed || closed->GetProgress() == nullptr);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(theApp.GetUserDataFolder(), other + "/");
    EXPECT_TRUE(m_frame->m_viewList.empty());
    EXPECT_FALSE(m_pane->HasOpenPatient());
    EXPECT_TRUE(m_pane->GetPatient().PatientName.isEmpty());
    EXPECT_TRUE(m_pane->GetPatient().Processes.empty());
    EXPECT_TRUE(m_pane->GetPatient().DbPath.isEmpty());
    // The engine's norm samples now live in the new folder.
    EXPECT_TRUE(QFileInfo(other + "/measurement/measurements.db").isFile());
    EXPECT_EQ(ReadFileBytes(old + "patients.db"), before.database);
    EXPECT_EQ(TreeOf(old + "Ann"), before.files);
}

TEST_F(PatientViewCloseTest, AClosedViewLetsGoOfItsRecordBeforeTheRecordGoes) {
    // Each command closes the image's view, which is deleted only later, and then removes or
    // replaces the record the view showed.
    CPatientSearchDlg browser(
        nullptr, [](const std::vector<QString>&, std::vector<cloud_patient_info>&) { return -1; });
    struct Case {
        const char* what;
        int progress; // whose image is open
        std::function<void()> act;
    } cases[] = {
        {"opening the patient again from the browser", 0, [&] { browser.OpenPatient(0); }},
        {"Delete Patient Progress", 1,
         [&] {
             Recorder().QueueAnswer(true);
             m_pane->GetTree()->setCurrentItem(PatientNode()->child(1));
             m_pane->OnDeletePatientProgress();
         }},
        {"Delete on the image", 0,
         [&] {
             Recorder().QueueAnswer(true);
             m_pane->GetTree()->setCurrentItem(ImageNode(0));
             m_pane->OnDeleteImage();
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        m_pane->GetTree()->setCurrentItem(ImageNode(c.progress));
        m_pane->OnOpenImage();
        const QPointer<CPlovitanView> view(dynamic_cast<CPlovitanView*>(m_frame->GetActiveView()));
        ASSERT_FALSE(view.isNull());
        ASSERT_NE(view->GetProgress(), nullptr);
        c.act();
        EXPECT_TRUE(m_frame->m_viewList.empty());
        EXPECT_TRUE(!view || view->GetProgress() == nullptr);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_TRUE(view.isNull());
    }
}

TEST_F(PatientViewCloseTest, ImportPatientChangesNothingUntilAPackageIsChosenCheckedAndViewsClosed) {
    const QString folder = MakeTestFolder("import-close");
    QString package;
    m_pane->m_packagePicker = [&](bool save, const QString& extension) {
        return save ? folder + "/out." + extension : package;
    };
    int asked = 0;
    m_pane->m_importConfirm = [&](int, const CPatient&, const QString&) {
        ++asked;
        import_confirm_answer answer;
        answer.choice = kImportRename;
        answer.newName = QStringLiteral("Ann copy");
        return answer;
    };
    m_pane->OnExportPatient();
    ASSERT_TRUE(QFileInfo::exists(folder + "/out.qmv"));
    const QString broken = folder + "/broken.qmv";
    WriteFileBytes(broken, "not a package");

    CPlovitanView* view = OpenModifiedImage();
    ASSERT_NE(view, nullptr);
    const CWorkSnapshot before = Snapshot(view);
    struct Case {
        const char* what;
        QString package;
        bool asked; // the save question comes only for a package that passed its checks
    } cases[] = {
        {"a cancelled file dialog", QString(), false},
        {"a package that fails its checks", broken, false},
        {"Cancel in the save question", folder + "/out.qmv", true},
    };
    for (const Case& c : cases) {
        Recorder().Clear();
        package = c.package;
        Recorder().QueueAnswer(CYesNoCancel::Cancel);
        m_pane->OnImportPatient();
        EXPECT_EQ(Recorder().Questions().size(), c.asked ? 1 : 0) << c.what;
        ExpectStillOpen(view, before, c.what);
        EXPECT_EQ(m_pane->GetPatient().PatientName, "Ann") << c.what;
        EXPECT_EQ(SqliteCli(Db(), "SELECT count(*) FROM PatientName;"), "1") << c.what;
        EXPECT_EQ(asked, 0) << c.what;
    }

    // No discards the edits; the views close and the imported patient opens.
    Recorder().Clear();
    package = folder + "/out.qmv";
    m_pane->OnImportPatient();
    EXPECT_EQ(Recorder().Questions().size(), 1);
    EXPECT_EQ(asked, 1);
    EXPECT_TRUE(m_frame->m_viewList.empty());
    EXPECT_EQ(Children(m_pane->GetRootNode()), QStringList{"Ann copy"});
    EXPECT_EQ(ReadFileBytes(m_data + "Ann/Initial/ceph.pt"), before.points);
}

TEST_F(PatientViewCloseTest, ExportAsksAboutUnsavedLandmarksFirst) {
    const QString folder = MakeTestFolder("export-unsaved");
    int picked = 0;
    m_pane->m_packagePicker = [&](bool, const QString& extension) {
        ++picked;
        return folder + "/out." + extension;
    };
    CPlovitanView* view = OpenModifiedImage();
    ASSERT_NE(view, nullptr);
    const CWorkSnapshot before = Snapshot(view);
    const QString package = folder + "/out.qmv";
    const QString saved = "temp/Initial/ceph_2020_02_03.pt"; // as zipinfo lists it

    // Cancel: no package, the work stays unsaved.
    Recorder().QueueAnswer(CYesNoCancel::Cancel);
    m_pane->OnExportPatient();
    EXPECT_EQ(Recorder().Questions().size(), 1);
    EXPECT_TRUE(Recorder().Questions().value(0).startsWith("Save window 'Initial-ceph.jpg"));
    EXPECT_EQ(picked, 0);
    EXPECT_FALSE(QFileInfo::exists(package));
    ExpectStillOpen(view, before, "Cancel");

    // No: what is saved goes into the package; the view keeps its edits.
    Recorder().Clear();
    Recorder().QueueAnswer(CYesNoCancel::No);
    m_pane->OnExportPatient();
    EXPECT_EQ(Recorder().Messages(), QStringList{"Export success"});
    EXPECT_TRUE(ZipInfoNames(package).contains("temp/Initial/ceph.pt"))
        << ZipInfoNames(package).join(' ').toStdString();
    EXPECT_FALSE(ZipInfoNames(package).contains(saved));
    ExpectStillOpen(view, before, "No");

    // Exporting another progress does not ask about this view.
    Recorder().Clear();
    m_pane->GetTree()->setCurrentItem(PatientNode()->child(1));
    m_pane->OnExportPatientProgress();
    EXPECT_TRUE(Recorder().Questions().isEmpty());
    EXPECT_TRUE(QFileInfo::exists(folder + "/out.qmr"));

    // Yes: the save runs first, and the package holds the new point file.
    Recorder().Clear();
    Recorder().QueueAnswer(CYesNoCancel::Yes);
    AnswerSave(QString(), QDate(2020, 2, 3));
    QFile::remove(package);
    m_pane->OnExportPatient();
    EXPECT_EQ(Recorder().Questions().size(), 1);
    EXPECT_FALSE(view->IsModified());
    EXPECT_TRUE(ZipInfoNames(package).contains(saved));
    EXPECT_TRUE(Recorder().Messages().contains("Export success"));

    // Nothing unsaved: no question.
    Recorder().Clear();
    m_pane->OnExportPatient();
    EXPECT_TRUE(Recorder().Questions().isEmpty());
}

TEST_F(PatientViewCloseTest, ProgressCoverNeverLandsUnderAnOpenViewOfThatProgress) {
    // The package of "Initial" holds the full tracing; the stored "Initial" then goes back to a
    // tracing without contours.
    const QString folder = MakeTestFolder("cover-under-view");
    m_pane->m_packagePicker = [&](bool, const QString& extension) { return folder + "/out." + extension; };
    m_pane->GetTree()->setCurrentItem(PatientNode()->child(0));
    m_pane->OnExportPatientProgress();
    ASSERT_TRUE(QFileInfo::exists(folder + "/out.qmr"));
    const QByteArray packaged = ReadFileBytes(Fixture("pt_v4_full.pt"));
    QStringList asked;
    m_pane->m_importConfirm = [&](int, const CPatient&, const QString& name) {
        asked << name;
        import_confirm_answer answer;
        answer.choice = kImportCover;
        return answer;
    };

    struct Case {
        const char* what;
        bool modified;
        CYesNoCancel answer;
        bool covers;
    } cases[] = {
        {"an unmodified view", false, CYesNoCancel::No, true},
        {"a modified view whose edits are discarded", true, CYesNoCancel::No, true},
        {"a modified view kept open", true, CYesNoCancel::Cancel, false},
    };
    for (const Case& c : cases) {
        WriteFileBytes(m_data + "Ann/Initial/ceph.pt", ReadFileBytes(Fixture("pt_v4_empty_tracing.pt")));
        CPlovitanView* view = OpenFirstImage();
        ASSERT_NE(view, nullptr) << c.what;
        ASSERT_EQ(Contours(view), 0u) << c.what;
        view->SetModified(c.modified);
        AnswerSave(QString(), QDate(2020, 2, 3));
        const CWorkSnapshot before = Snapshot(view);
        Recorder().Clear();
        Recorder().QueueAnswer(c.answer);
        asked.clear();
        m_pane->OnImportPatientProgress();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_EQ(asked, QStringList{"Initial"}) << c.what;
        EXPECT_EQ(Recorder().Questions().size(), c.modified ? 1 : 0) << c.what;
        if (c.modified) {
            EXPECT_TRUE(Recorder().Questions().value(0).startsWith("Save window 'Initial-ceph.jpg"))
                << c.what;
        }
        if (!c.covers) {
            ExpectStillOpen(view, before, c.what);
            Recorder().Clear();
            ASSERT_TRUE(m_frame->CloseAllViews()) << c.what;
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            continue;
        }
        // Whatever view is still open, its next save must not put the old landmarks back.
        const std::vector<IPlovitanView*> open = m_frame->m_viewList;
        for (IPlovitanView* still : open)
            m_frame->SaveView(still);
        EXPECT_TRUE(open.empty()) << c.what;
        EXPECT_EQ(
            SqliteCli(Db(), "SELECT ImagePath, PtPath FROM PatientProcess WHERE ProcessName='Initial';"),
            "ceph.jpg|ceph.pt")
            << c.what;
        EXPECT_EQ(ReadFileBytes(m_data + "Ann/Initial/ceph.pt"), packaged) << c.what;
        // Opened again from the pane, the picture shows the package's tracing.
        CPlovitanView* reopened = OpenFirstImage();
        ASSERT_NE(reopened, nullptr) << c.what;
        EXPECT_GT(Contours(reopened), 0u) << c.what;
        Recorder().Clear();
        ASSERT_TRUE(m_frame->CloseAllViews()) << c.what;
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

TEST_F(PatientViewCloseTest, ClearedPointsAreStoredOnlyWhenTheViewIsSaved) {
    const QString folder = m_data + "Ann/Initial/";
    const QByteArray points = ReadFileBytes(folder + "ceph.pt");
    struct Case {
        const char* what;
        bool undo;           // the clearing is taken back before the view closes
        CYesNoCancel answer; // to "Save window '%s' data?"
        QString stored;      // the progress's point file afterwards
        bool landmarks;      // the view opened again shows them
    } cases[] = {
        {"cleared, closed without saving", false, CYesNoCancel::No, "ceph.pt", true},
        {"cleared, taken back, closed without saving", true, CYesNoCancel::No, "ceph.pt", true},
        {"cleared and saved", false, CYesNoCancel::Yes, "ceph_2020_02_03.pt", false},
    };
    for (const Case& c : cases) {
        // Each case starts from the stored tracing.
        SqliteCli(Db(), "UPDATE PatientProcess SET PtPath='ceph.pt' WHERE ProcessIndex=0;");
        m_pane->FindProgressById(0)->PtPath = QStringLiteral("ceph.pt");
        CPlovitanView* view = OpenFirstImage();
        ASSERT_NE(view, nullptr) << c.what;
        ASSERT_GT(Contours(view), 0u) << c.what;
        m_pane->GetTree()->setCurrentItem(ImageNode(0));
        m_pane->OnClearPoint();
        EXPECT_EQ(Contours(view), 0u) << c.what;
        EXPECT_TRUE(view->IsModified()) << c.what;
        // Until the view is saved the progress names the file it was last saved to.
        EXPECT_EQ(StoredPoints(), "ceph.pt") << c.what;
        EXPECT_EQ(m_pane->FindProgressById(0)->PtPath, "ceph.pt") << c.what;
        if (c.undo) {
            view->UndoLastEdit();
            EXPECT_GT(Contours(view), 0u) << c.what;
            EXPECT_EQ(StoredPoints(), "ceph.pt") << c.what;
        }

        Recorder().Clear();
        Recorder().QueueAnswer(c.answer);
        AnswerSave(QString(), QDate(2020, 2, 3));
        EXPECT_TRUE(m_frame->FindFrame(view)->close()) << c.what;
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_EQ(Recorder().Questions().size(), 1) << c.what;
        EXPECT_TRUE(m_frame->m_viewList.empty()) << c.what;
        EXPECT_EQ(StoredPoints(), c.stored) << c.what;
        EXPECT_EQ(m_pane->FindProgressById(0)->PtPath, c.stored) << c.what;
        // The file that was there stays as it was, whatever the answer.
        EXPECT_EQ(ReadFileBytes(folder + "ceph.pt"), points) << c.what;

        CPlovitanView* reopened = OpenFirstImage();
        ASSERT_NE(reopened, nullptr) << c.what;
        EXPECT_EQ(Contours(reopened) > 0, c.landmarks) << c.what;
        EXPECT_FALSE(reopened->IsModified()) << c.what;
        Recorder().Clear();
        ASSERT_TRUE(m_frame->CloseAllViews()) << c.what;
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    // The saved clearing is a point file without contours.
    CPatientProcess reader;
    std::list<CurvedObjectInfo*> tracings;
    ASSERT_EQ(reader.LoadPointFile(tracings, folder + "ceph_2020_02_03.pt", nullptr), 1);
    ASSERT_EQ(tracings.size(), 1u);
    EXPECT_TRUE(tracings.front()->objects.empty());
    delete tracings.front();
}

// A save, then Clear Point and its Undo, then the view closed without saving: the progress names
// the file the save wrote and shows its landmarks again, whether or not it had a point file before
// that save. A clearing saved before its undo is what the last save stored, and the view, changed
// again by the undo, asks before it closes.
TEST_F(PatientViewCloseTest, UndoOfAClearingAfterASaveLeavesTheSavedFileNamed) {
    const QString folder = m_data + "Ann/Initial/";
    struct Case {
        const char* what;
        bool pointFileBefore; // the progress names a point file when the view opens
        bool clearingSaved;   // the clearing is saved before it is taken back
        QString stored;       // the progress's point file afterwards
        bool landmarks;       // the view opened again shows them
    } cases[] = {
        {"a progress with a point file", true, false, "ceph_2021_04_05.pt", true},
        {"a new progress", false, false, "ceph_2021_04_05.pt", true},
        {"the clearing saved, then taken back", true, true, "ceph_2021_04_06.pt", false},
    };
    for (const Case& c : cases) {
        const QString named = c.pointFileBefore ? QStringLiteral("ceph.pt") : QString();
        SqliteCli(Db(), "UPDATE PatientProcess SET PtPath='" + named + "' WHERE ProcessIndex=0;");
        m_pane->FindProgressById(0)->PtPath = named;
        CPlovitanView* view = OpenFirstImage();
        ASSERT_NE(view, nullptr) << c.what;
        if (!c.pointFileBefore) {
            // Landmarks placed on a progress that has no point file yet.
            ASSERT_EQ(Contours(view), 0u) << c.what;
            view->m_setting.MethodName = QStringLiteral("Downs");
            view->m_setting.MeasureMode = 1;
            ASSERT_EQ(view->CreatePointSet(), 0) << c.what;
            CurvedObjectInfo& tracing = *view->m_setting.pCurrentTracing;
            tracing.AddLandmark(CZevraPoint(120, 80), 6, QStringLiteral("S"), GroupAll);
            tracing.AddLandmark(CZevraPoint(300, 90), 7, QStringLiteral("N"), GroupAll);
        }
        view->SetModified(true);
        const size_t placed = Contours(view);
        ASSERT_GT(placed, 0u) << c.what;

        AnswerSave(QString(), QDate(2021, 4, 5));
        m_frame->SaveView(view);
        ASSERT_EQ(StoredPoints(), "ceph_2021_04_05.pt") << c.what;
        m_pane->GetTree()->setCurrentItem(ImageNode(0));
        m_pane->OnClearPoint();
        ASSERT_EQ(Contours(view), 0u) << c.what;
        if (c.clearingSaved) {
            AnswerSave(QString(), QDate(2021, 4, 6));
            m_frame->SaveView(view);
            ASSERT_EQ(StoredPoints(), "ceph_2021_04_06.pt") << c.what;
        }
        view->m_editMode = 1;
        m_frame->UpdateCommandUI();
        m_frame->OnCommand(ID_BUTTON_PATIENT_DIGITAL_EDIT_UNDO);
        EXPECT_EQ(Contours(view), placed) << c.what;
        // The undo stores nothing.
        EXPECT_EQ(StoredPoints(), c.clearingSaved ? "ceph_2021_04_06.pt" : "ceph_2021_04_05.pt") << c.what;
        EXPECT_TRUE(view->IsModified()) << c.what;

        Recorder().Clear();
        Recorder().QueueAnswer(CYesNoCancel::No);
        EXPECT_TRUE(m_frame->FindFrame(view)->close()) << c.what;
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_EQ(Recorder().Questions().size(), 1) << c.what;
        EXPECT_EQ(StoredPoints(), c.stored) << c.what;
        EXPECT_EQ(m_pane->FindProgressById(0)->PtPath, c.stored) << c.what;
        EXPECT_TRUE(QFileInfo::exists(folder + c.stored)) << c.what;

        CPlovitanView* reopened = OpenFirstImage();
        ASSERT_NE(reopened, nullptr) << c.what;
        EXPECT_EQ(Contours(reopened), c.landmarks ? placed : 0u) << c.what;
        Recorder().Clear();
        ASSERT_TRUE(m_frame->CloseAllViews()) << c.what;
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QFile::remove(folder + "ceph_2021_04_05.pt");
        QFile::remove(folder + "ceph_2021_04_06.pt");
    }
}

namespace {

// The mouse on the view's picture, as the user moves, drags and clicks it.
void MouseMove(CPlovitanView* view, QPoint pos, Qt::MouseButtons buttons = Qt::NoButton) {
    QWidget* target = view->viewport();
    QMouseEvent event(QEvent::MouseMove, QPointF(pos), QPointF(target->mapToGlobal(pos)), Qt::NoButton,
                      buttons, Qt::NoModifier);
    QApplication::sendEvent(target, &event);
}

void MouseClick(CPlovitanView* view, QPoint pos) {
    MouseMove(view, pos);
    QTest::mousePress(view->viewport(), Qt::LeftButton, Qt::NoModifier, pos);
    QTest::mouseRelease(view->viewport(), Qt::LeftButton, Qt::NoModifier, pos);
}

void MouseDrag(CPlovitanView* view, QPoint from, QPoint to) {
    MouseMove(view, from);
    QTest::mousePress(view->viewport(), Qt::LeftButton, Qt::NoModifier, from);
    MouseMove(view, (from + to) / 2, Qt::LeftButton);
    QTest::mouseRelease(view->viewport(), Qt::LeftButton, Qt::NoModifier, to);
}

// The view digitizing Downs in Full mode, with its landmark window, as "Ceph" leaves it.
bool StartDigitizing(CPlovitanView* view, CMainFrame* owner) {
    view->m_setting.MethodName = QStringLiteral("Downs");
    if (!owner->m_cephEngine.GetMethodPoints(view->m_setting.MethodName) &&
        !LoadCanonicalDefinitions(owner->m_cephEngine))
        return false;
    const std::vector<ceph_method_point>* points =
        owner->m_cephEngine.GetMethodPoints(view->m_setting.MethodName);
    if (!points)
        return false;
    view->m_setting.methPoint = *points;
    view->m_setting.MeasureMode = kFullMode;
    if (view->CreatePointSet() != 0 || !view->CreateOperationWindow(owner))
        return false;
    view->BeginDigitizing();
    return true;
}

} // namespace

// A save, then Undo of what the save stored (a drag; a drag and a placing): each press changes the
// view again as the edit did (the caption's mark, Save enabled) and closing asks; No leaves the
// saved file and the row as the save left them.
TEST_F(PatientViewCloseTest, AnUndoAfterASaveIsAChangeThatClosingAsksAbout) {
    const QString folder = m_data + "Ann/Initial/";
    const auto saveEnabled = [this] {
        m_frame->UpdateCommandUI();
        return m_frame->FindCommand(ID_BUTTON_PATIENT_SAVE_ONE)->isEnabled();
    };
    struct Case {
        const char* what;
        int undos;
    } cases[] = {{"the drag taken back", 1}, {"the drag and a placing taken back", 2}};
    for (const Case& c : cases) {
        SqliteCli(Db(), "UPDATE PatientProcess SET PtPath='' WHERE ProcessIndex=0;");
        m_pane->FindProgressById(0)->PtPath.clear();
        CPlovitanView* view = OpenFirstImage();
        ASSERT_NE(view, nullptr) << c.what;
        ASSERT_TRUE(StartDigitizing(view, m_frame.get())) << c.what;
        MouseClick(view, QPoint(60, 60));
        MouseClick(view, QPoint(160, 90));
        MouseDrag(view, QPoint(160, 90), QPoint(190, 120));
        ASSERT_EQ(view->m_undoList.size(), 3u) << c.what;
        ASSERT_EQ(view->m_undoList.back().kind, UndoPointsDragged) << c.what;
        const size_t saved = Contours(view);

        AnswerSave(QString(), QDate(2021, 4, 5));
        m_frame->SaveView(view);
        const QString stored = StoredPoints();
        ASSERT_EQ(stored, "ceph_2021_04_05.pt") << c.what;
        const QByteArray bytes = ReadFileBytes(folder + stored);
        QWidget* frame = m_frame->FindFrame(view);
        view->viewport()->grab();
        EXPECT_FALSE(view->IsModified()) << c.what;
        EXPECT_FALSE(frame->windowTitle().contains('*')) << c.what;
        EXPECT_FALSE(saveEnabled()) << c.what;

        for (int i = 0; i < c.undos; ++i) {
            m_frame->UpdateCommandUI();
            m_frame->OnCommand(ID_BUTTON_PATIENT_DIGITAL_EDIT_UNDO);
            view->viewport()->grab(); // painted, as the window shows it
            EXPECT_TRUE(view->IsModified()) << c.what << " " << i;
            EXPECT_TRUE(frame->windowTitle().endsWith(" *")) << frame->windowTitle().toStdString();
            EXPECT_TRUE(saveEnabled()) << c.what << " " << i;
        }
        EXPECT_EQ(view->m_undoList.size(), size_t(3 - c.undos)) << c.what;

        Recorder().Clear();
        Recorder().QueueAnswer(CYesNoCancel::No);
        EXPECT_TRUE(frame->close()) << c.what;
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_EQ(Recorder().Questions().size(), 1) << c.what;
        EXPECT_EQ(StoredPoints(), stored) << c.what;
        EXPECT_EQ(ReadFileBytes(folder + stored), bytes) << c.what;
        CPlovitanView* reopened = OpenFirstImage();
        ASSERT_NE(reopened, nullptr) << c.what;
        EXPECT_EQ(Contours(reopened), saved) << c.what;
        Recorder().Clear();
        ASSERT_TRUE(m_frame->CloseAllViews()) << c.what;
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QFile::remove(folder + stored);
    }
}

// Two landmarks placed and saved; then presses on a landmark: one that leaves every point where it
// lay is no edit (no Undo to take, the view still as saved), one beside the landmark moves it there.
TEST_F(PatientViewCloseTest, AClickOnALandmarkThatMovesNothingIsNoEdit) {
    const auto saveEnabled = [this] {
        m_frame->UpdateCommandUI();
        return m_frame->FindCommand(ID_BUTTON_PATIENT_SAVE_ONE)->isEnabled();
    };
    SqliteCli(Db(), "UPDATE PatientProcess SET PtPath='' WHERE ProcessIndex=0;");
    m_pane->FindProgressById(0)->PtPath.clear();
    CPlovitanView* view = OpenFirstImage();
    ASSERT_NE(view, nullptr);
    ASSERT_TRUE(StartDigitizing(view, m_frame.get()));
    MouseClick(view, QPoint(60, 60));
    MouseClick(view, QPoint(160, 90));
    ASSERT_EQ(view->m_undoList.size(), 2u);
    AnswerSave(QString(), QDate(2021, 4, 5));
    m_frame->SaveView(view);
    QWidget* frame = m_frame->FindFrame(view);
    view->viewport()->grab();
    ASSERT_FALSE(view->IsModified());

    struct Case {
        const char* what;
        QPoint press;
        QPoint via; // a move with the button held; none when null
        QPoint release;
        bool edit;
    } cases[] = {
        {"a click on the landmark", {160, 90}, {}, {160, 90}, false},
        {"a drag back to where it began", {160, 90}, {190, 110}, {160, 90}, false},
        {"a click beside the landmark", {162, 91}, {}, {162, 91}, true},
    };
    CurvedObjectInfo* tracing = view->m_setting.pCurrentTracing;
    ASSERT_NE(tracing, nullptr);
    for (const Case& c : cases) {
        const size_t records = view->m_undoList.size();
        MouseMove(view, c.press);
        QTest::mousePress(view->viewport(), Qt::LeftButton, Qt::NoModifier, c.press);
        if (!c.via.isNull())
            MouseMove(view, c.via, Qt::LeftButton);
        QTest::mouseRelease(view->viewport(), Qt::LeftButton, Qt::NoModifier, c.release);
        view->viewport()->grab(); // painted, as the window shows it
        EXPECT_EQ(view->IsModified(), c.edit) << c.what;
        EXPECT_EQ(frame->windowTitle().endsWith(" *"), c.edit) << frame->windowTitle().toStdString();
        EXPECT_EQ(saveEnabled(), c.edit) << c.what;
        EXPECT_EQ(view->m_undoList.size(), records + (c.edit ? 1 : 0)) << c.what;
    }
    // The click beside moved the landmark, and Undo takes it back to where it was saved.
    const QStringList keys = qobject_cast<CDigitalDrawDlg*>(view->m_pDigitalDrawDlg)->ItemKeys();
    ASSERT_GT(keys.size(), 1);
    ASSERT_NE(tracing->FindPointByName(keys[1], kFullMode), nullptr);
    EXPECT_EQ(tracing->FindPointByName(keys[1], kFullMode)->pt, CZevraPoint(162, 91));
    m_frame->UpdateCommandUI();
    m_frame->OnCommand(ID_BUTTON_PATIENT_DIGITAL_EDIT_UNDO);
    EXPECT_EQ(tracing->FindPointByName(keys[1], kFullMode)->pt, CZevraPoint(160, 90));
    Recorder().Clear();
    Recorder().QueueAnswer(CYesNoCancel::No);
    EXPECT_TRUE(frame->close());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// Two landmarks placed and one dragged, saved; then Clear All Points and its Undo: the cleared
// landmarks themselves come back, so the next Undo takes back the drag before the clearing. Cleared
// again and the saved file imported from elsewhere: the landmark window shows the imported tracing,
// and no Undo brings back one from before the import, so the view and the row name the same file.
TEST_F(PatientViewCloseTest, AClearingTakenBackLeavesTheEditsBeforeItAndAnImportNothingOlderToUndo) {
    const auto undoEnabled = [this] {
        m_frame->UpdateCommandUI();
        return m_frame->FindCommand(ID_BUTTON_PATIENT_DIGITAL_EDIT_UNDO)->isEnabled();
    };
    const auto undo = [this] {
        m_frame->UpdateCommandUI();
        m_frame->OnCommand(ID_BUTTON_PATIENT_DIGITAL_EDIT_UNDO);
    };
    const auto clear = [this] {
        m_pane->GetTree()->setCurrentItem(ImageNode(0));
        m_pane->OnClearPoint();
    };
    SqliteCli(Db(), "UPDATE PatientProcess SET PtPath='' WHERE ProcessIndex=0;");
    m_pane->FindProgressById(0)->PtPath.clear();
    CPlovitanView* view = OpenFirstImage();
    ASSERT_NE(view, nullptr);
    ASSERT_TRUE(StartDigitizing(view, m_frame.get()));
    MouseClick(view, QPoint(60, 60));
    MouseClick(view, QPoint(160, 90));
    MouseDrag(view, QPoint(160, 90), QPoint(190, 120));
    ASSERT_EQ(view->m_undoList.size(), 3u);
    const size_t contours = Contours(view);
    AnswerSave(QString(), QDate(2021, 4, 5));
    m_frame->SaveView(view);
    const QString saved = m_data + "Ann/Initial/" + StoredPoints();
    const QString elsewhere = MakeTestFolder(QStringLiteral("elsewhere")) + QStringLiteral("/downs.pt");
    ASSERT_TRUE(QFile::copy(saved, elsewhere));

    clear();
    ASSERT_EQ(Contours(view), 0u);
    EXPECT_TRUE(undoEnabled());
    undo();
    EXPECT_EQ(Contours(view), contours);
    CurvedObjectInfo* cleared = view->m_setting.pCurrentTracing;
    ASSERT_NE(cleared, nullptr);
    const QStringList keys = qobject_cast<CDigitalDrawDlg*>(view->m_pDigitalDrawDlg)->ItemKeys();
    ASSERT_GT(keys.size(), 1);
    ASSERT_NE(cleared->FindPointByName(keys[1], kFullMode), nullptr);
    EXPECT_EQ(cleared->FindPointByName(keys[1], kFullMode)->pt, CZevraPoint(190, 120));
    ASSERT_TRUE(undoEnabled());
    undo();
    ASSERT_NE(cleared->FindPointByName(keys[1], kFullMode), nullptr);
    EXPECT_EQ(cleared->FindPointByName(keys[1], kFullMode)->pt, CZevraPoint(160, 90));
    EXPECT_EQ(Contours(view), contours);
    EXPECT_TRUE(undoEnabled());

    clear();
    ASSERT_EQ(Contours(view), 0u);
    ASSERT_TRUE(undoEnabled());
    view->m_pointFilePicker = [&](const QString&) { return elsewhere; };
    m_pane->GetTree()->setCurrentItem(ImageNode(0));
    m_pane->OnImportPoint();
    ASSERT_EQ(StoredPoints(), "downs.pt");
    CurvedObjectInfo* tracing = view->m_setting.pCurrentTracing;
    ASSERT_NE(tracing, nullptr);
    ASSERT_EQ(Contours(view), contours);

    // The window ticks the two landmarks the imported tracing holds and asks for the next one.
    auto* dlg = qobject_cast<CDigitalDrawDlg*>(view->m_pDigitalDrawDlg);
    ASSERT_NE(dlg, nullptr);
    EXPECT_EQ(dlg->windowTitle(), "Edit Measurement Window - Downs");
    const QStringList items = dlg->ItemKeys();
    ASSERT_GT(items.size(), 3);
    for (int i = 0; i < items.size(); ++i)
        EXPECT_EQ(dlg->IsItemChecked(i), i < 2) << items[i].toStdString();
    EXPECT_EQ(dlg->SelectedItem(), 2);

    EXPECT_FALSE(undoEnabled());
    undo();
    EXPECT_EQ(Contours(view), contours);
    EXPECT_EQ(view->m_setting.pCurrentTracing, tracing);
    EXPECT_EQ(tracing->fileName, "downs.pt");
    EXPECT_EQ(StoredPoints(), "downs.pt");
    // A landmark placed now is the one edit to take back.
    MouseClick(view, QPoint(260, 140));
    EXPECT_TRUE(dlg->IsItemChecked(2));
    EXPECT_TRUE(undoEnabled());
    undo();
    EXPECT_EQ(Contours(view), contours);
    EXPECT_FALSE(dlg->IsItemChecked(2));
    EXPECT_FALSE(undoEnabled());
    Recorder().Clear();
    Recorder().QueueAnswer(CYesNoCancel::No);
    ASSERT_TRUE(m_frame->CloseAllViews());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

namespace {

// Passes every message on to the sink it replaces, noting a window's caption as each is shown.
class CCaptionAtMessage : public IMessageSink {
public:
    explicit CCaptionAtMessage(const QWidget* window) : m_window(window), m_next(GetMessageSink()) {
        SetMessageSink(this);
    }
    ~CCaptionAtMessage() override { SetMessageSink(m_next); }
    CCaptionAtMessage(const CCaptionAtMessage&) = delete;
    CCaptionAtMessage& operator=(const CCaptionAtMessage&) = delete;

    void Show(const QString& text) override {
        m_captions << m_window->windowTitle();
        m_next->Show(text);
    }
    bool Confirm(const QString& text) override {
        m_captions << m_window->windowTitle();
        return m_next->Confirm(text);
    }
    CYesNoCancel AskYesNoCancel(const QString& text) override {
        m_captions << m_window->windowTitle();
        return m_next->AskYesNoCancel(text);
    }
    QStringList Captions() const { return m_captions; }

private:
    const QWidget* m_window;
    IMessageSink* m_next;
    QStringList m_captions;
};

} // namespace

TEST_F(PatientViewTest, FailedImportPointShowsItsMessagesUnderTheCaptionAsItWas) {
    CPlovitanView* view = OpenFirstImage();
    ASSERT_NE(view, nullptr);
    m_pane->GetTree()->setCurrentItem(ImageNode(0));
    m_pane->OnClearPoint();
    QWidget* frame = m_frame->FindFrame(view);
    ASSERT_NE(frame, nullptr);
    // The cleared view is modified (its next drawing marks the caption), and its caption still
    // names the cleared points' method.
    ASSERT_TRUE(view->IsModified());
    frame->setWindowTitle(frame->windowTitle() + " *");
    const QString caption = frame->windowTitle();
    ASSERT_TRUE(caption.startsWith("Initial-ceph.jpg-(")) << caption.toStdString();

    struct Case {
        const char* what;
        QByteArray bytes;
    } cases[] = {
        {"a file of another kind", QByteArray(16 + 152, '\x12')},
        {"a point file cut short", ReadFileBytes(Fixture("pt_v4_full.pt")).left(400)},
    };
    const QString outside = MakeTestFolder("failed-import");
    for (const Case& c : cases) {
        const QString chosen = outside + "/bad.pt";
        WriteFileBytes(chosen, c.bytes);
        view->m_pointFilePicker = [&](const QString&) { return chosen; };
        Recorder().Clear();
        CCaptionAtMessage captions(frame);
        m_pane->OnImportPoint();
        // The reader's own message, then the import's.
        ASSERT_EQ(Recorder().Messages().size(), 2) << c.what << Recorder().Messages().join('|').toStdString();
        EXPECT_EQ(Recorder().Messages().value(1), "Load patient point file '" + chosen + "' failed!")
            << c.what;
        EXPECT_EQ(captions.Captions(), QStringList(2, caption)) << c.what;
        EXPECT_EQ(frame->windowTitle(), caption) << c.what;
        EXPECT_TRUE(view->m_pointSets.front()->objects.empty()) << c.what;
        EXPECT_FALSE(QFileInfo::exists(m_data + "Ann/Initial/bad.pt")) << c.what;
    }
    Recorder().Clear();
}

TEST_F(PatientViewTest, PatientCoverKeepsTheChangeTimeAndThePaneFollowsTheStoredRows) {
    const QString folder = MakeTestFolder("cover-change-time");
    m_pane->m_packagePicker = [&](bool, const QString& extension) { return folder + "/out." + extension; };
    m_pane->OnExportPatient();
    ASSERT_TRUE(QFileInfo::exists(folder + "/out.qmv"));
    // Saved from a view in 2019, then backed up: the cloud's copy has that time too.
    SqliteCli(Db(), "UPDATE PatientName SET LastTime='2019-01-01 10:00:00';");
    m_pane->GetPatient().LastTime = QStringLiteral("2019-01-01 10:00:00");
    m_pane->m_importConfirm = [](int, const CPatient&, const QString&) {
        import_confirm_answer answer;
        answer.choice = kImportCover;
        return answer;
    };
    m_pane->OnImportPatient();
    EXPECT_EQ(SqliteCli(Db(), "SELECT PatientName, LastTime FROM PatientName;"), "Ann|2019-01-01 10:00:00");

    // Update Patient Information, the gender alone changed, writes back what is stored.
    const QString progresses = SqliteCli(Db(), "SELECT * FROM PatientProcess ORDER BY ProcessIndex;");
    m_pane->m_runInfoDialog = [](CPatientInfoDlg& dlg) {
        dlg.OnBnClickedFemale();
        dlg.OnBnClickedOk();
        return dlg.result();
    };
    m_pane->OnUpdatePatientInfo();
    EXPECT_EQ(SqliteCli(Db(), "SELECT PatientGender, LastTime FROM PatientName;"), "1|2019-01-01 10:00:00");
    EXPECT_EQ(SqliteCli(Db(), "SELECT * FROM PatientProcess ORDER BY ProcessIndex;"), progresses);
}
