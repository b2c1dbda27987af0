// The restore dialog: the archives it lists, Cancel, a double click on a row (restore, message,
// close) and one on empty space (nothing at all).
#include "gui/patient/RestoreDlg.h"

#include "core/base/ZipHelper.h"
#include "core/base/ZipTestSupport.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

// The patient added since the backup is kept aside, and the message says where.
QString SucceededKeptIn(const QString& folder) {
    return "Restore successfule! What the data folder held beyond the backup was kept in '" + folder +
           "'. Zevra will exit, please restart Zevra.";
}
QString Failed(const char* reason) {
    return QStringLiteral("Restore failed! %1\nZevra will exit, please restart Zevra.")
        .arg(QString::fromUtf8(reason));
}

// A data folder "LocalUser" and beside it a backup folder with a backup of an earlier state, a
// damaged archive and a folder named like an archive. The dialog is built on them with a release
// step that records what the data folder held when it ran.
struct CRestoreFixture {
    // `addBackups` may lay further archives into the backup folder before the dialog lists it.
    explicit CRestoreFixture(const QString& test,
                             const std::function<void(const QString& backups)>& addBackups = {}) {
        const QString root = MakeTestFolder(test);
        backups = root + QStringLiteral("/backups");
        data = root + QStringLiteral("/LocalUser/");
        WriteFileBytes(data + QStringLiteral("patients.db"), "patients of the 12th");
        WriteFileBytes(data + QStringLiteral("张三/Initial/ceph_0.pt"), "points of the 12th");
        CZipHelper zip;
        EXPECT_TRUE(zip.ZipFolder(data, backups + QStringLiteral("/2018-11-12.zip")));
        backedUp = Snapshot(data);
        WriteFileBytes(backups + QStringLiteral("/2018-11-13.zip"), "not an archive");
        QDir().mkpath(backups + QStringLiteral("/2018-11-14.zip"));

        WriteFileBytes(data + QStringLiteral("patients.db"), "patients of today");
        WriteFileBytes(data + QStringLiteral("张三/Initial/ceph_0.pt"), "points of today");
        WriteFileBytes(data + QStringLiteral("王五/notes.txt"), "added today");
        current = Snapshot(data);
        if (addBackups)
            addBackups(backups);

        dlg = std::make_unique<CRestoreDlg>(backups, data, [this] {
            ++releases;
            atRelease = Snapshot(data);
            return true;
        });
        dlg->resize(400, 300);
        dlg->show();
        list = dlg->findChild<QTreeWidget*>(QStringLiteral("RestoreList"));
        Recorder().Clear();
    }

    QStringList Rows() const {
        QStringList rows;
        for (int i = 0; i < list->topLevelItemCount(); ++i)
            rows << list->topLevelItem(i)->text(0);
        return rows;
    }
    // What a window system delivers: press, release, double click, release.
    void DoubleClick(QPoint at) {
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, at);
        QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, at);
        QTest::mouseRelease(list->viewport(), Qt::LeftButton, {}, at);
    }
    void DoubleClickRow(const QString& name) {
        const QList<QTreeWidgetItem*> found = list->findItems(name, Qt::MatchExactly);
        ASSERT_EQ(found.size(), 1);
        DoubleClick(list->visualItemRect(found.front()).center());
    }
    // The dialog still open, nothing released, shown or changed.
    void ExpectUntouched() const {
        EXPECT_TRUE(dlg->isVisible());
        EXPECT_FALSE(dlg->Restored());
        EXPECT_EQ(releases, 0);
        EXPECT_TRUE(Recorder().Messages().isEmpty());
        EXPECT_EQ(Snapshot(data), current);
    }

    QString backups;
    QString data;
    QMap<QString, QByteArray> backedUp;
    QMap<QString, QByteArray> current;
    QMap<QString, QByteArray> atRelease;
    int releases = 0;
    std::unique_ptr<CRestoreDlg> dlg;
    QTreeWidget* list = nullptr;
};

} // namespace

TEST(RestoreDlg, ListsTheBackupsAndCancelChangesNothing) {
    CRestoreFixture f(QStringLiteral("restore-list"));
    EXPECT_EQ(f.dlg->parentWidget(), nullptr);
    EXPECT_TRUE(f.dlg->isModal());
    EXPECT_NE(f.dlg->findChild<QLabel*>()->text().indexOf("Restore content list, double click to restore:"),
              -1);
    ASSERT_NE(f.list, nullptr);
    EXPECT_EQ(f.list->columnCount(), 1);
    EXPECT_EQ(f.list->headerItem()->text(0), "Backup Time");
    EXPECT_EQ(f.list->headerItem()->textAlignment(0) & Qt::AlignHorizontal_Mask, Qt::AlignLeft);
    EXPECT_EQ(f.list->columnWidth(0), 300);
    EXPECT_EQ(f.list->selectionBehavior(), QAbstractItemView::SelectRows);
    QStringList rows = f.Rows();
    rows.sort();
    EXPECT_EQ(rows, (QStringList{"2018-11-12", "2018-11-13"}));

    f.dlg->findChild<QPushButton*>(QStringLiteral("Cancel"))->click();
    EXPECT_FALSE(f.dlg->isVisible());
    EXPECT_EQ(f.dlg->result(), QDialog::Rejected);
    EXPECT_FALSE(f.dlg->Restored());
    EXPECT_EQ(f.releases, 0);
    EXPECT_TRUE(Recorder().Messages().isEmpty());
    EXPECT_EQ(Snapshot(f.data), f.current);
}

TEST(RestoreDlg, DoubleClickRestoresAndReports) {
    struct Case {
        const char* row;
        bool removeArchive;   // the archive disappears after the list was filled
        bool withoutDatabase; // the row is an archive of the data folder's name without patients
        const char* reason;   // null: the restore succeeds
    };
    const Case cases[] = {
        {"2018-11-12", false, false, nullptr},
        {"2018-11-13", false, false, "The backup file is damaged or cannot be read."},
        {"2018-11-12", true, false, "The backup file does not exist."},
        {"2018-11-15", false, true,
         "The backup file holds no patient database (patients.db); the data were left as they were."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.row) + (c.removeArchive ? " removed" : ""));
        // An archive of a folder named like the data folder, without the patient database.
        const auto withoutDatabase = [&c](const QString& backups) {
            const QString other = MakeTestFolder(QStringLiteral("restore-dblclk-other")) + "/LocalUser";
            WriteFileBytes(other + "/张三/Initial/ceph_0.pt", "points");
            CZipHelper zip;
            ASSERT_TRUE(zip.ZipFolder(other, backups + "/" + c.row + ".zip"));
        };
        CRestoreFixture f(QStringLiteral("restore-dblclk"),
                          c.withoutDatabase ? std::function<void(const QString&)>(withoutDatabase) : nullptr);
        if (c.removeArchive)
            QFile::remove(f.backups + "/" + c.row + ".zip");
        f.DoubleClickRow(c.row);

        EXPECT_EQ(f.releases, 1);
        EXPECT_EQ(f.atRelease, f.current); // views and database closed before any file changed
        const bool succeeds = !c.reason;
        const QString kept = QFileInfo(f.data).canonicalFilePath() + "/Not in backup 2018-11-12";
        const QString succeeded = SucceededKeptIn(kept);
        EXPECT_EQ(Recorder().Messages(), QStringList{succeeds ? succeeded : Failed(c.reason)});
        EXPECT_EQ(Recorder().Notices(), succeeds ? QStringList{succeeded} : QStringList{});
        EXPECT_FALSE(f.dlg->isVisible());
        EXPECT_EQ(f.dlg->result(), QDialog::Accepted);
        EXPECT_TRUE(f.dlg->Restored()); // the program ends either way
        EXPECT_EQ(f.dlg->RestoreSucceeded(), succeeds);
        QMap<QString, QByteArray> expected = succeeds ? f.backedUp : f.current;
        if (succeeds) { // what the backup does not hold is kept aside
            expected.insert("Not in backup 2018-11-12/", {});
            expected.insert("Not in backup 2018-11-12/王五/", {});
            expected.insert("Not in backup 2018-11-12/王五/notes.txt", "added today");
        }
        EXPECT_EQ(Snapshot(f.data), expected);
    }
}

TEST(RestoreDlg, DoubleClickOnEmptySpaceDoesNothing) {
    CRestoreFixture f(QStringLiteral("restore-empty-space"));
    const QPoint below(10, f.list->viewport()->height() - 5);
    ASSERT_EQ(f.list->itemAt(below), nullptr);
    f.DoubleClick(below);
    f.ExpectUntouched();
    f.dlg->OnNMDblclkRestoreList(nullptr);
    f.ExpectUntouched();
}
