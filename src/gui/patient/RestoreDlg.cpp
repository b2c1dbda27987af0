// The restore dialog: widgets built in code; listing and restoring are the core's
// (ListBackups, RestoreBackup), the dialog only picks the archive and reports.
#include "gui/patient/RestoreDlg.h"

#include "core/app/PlovitanApp.h"
#include "core/engine/CephEngine.h"
#include "core/patient/BackupRestore.h"
#include "gui/shell/IMainWindow.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <utility>

namespace {

// Width in pixels of the list's single column. The list's minimum width is derived from it in
// OnInitDialog.
constexpr int kBackupTimeWidth = 300;

// Each text pair holds the Chinese and the English wording. This notice is used when the restore
// succeeded and reported nothing set aside.
constexpr CLangText kRestoreSucceeded{"恢复成功！Zevra将退出，请重新启动Zevra。",
                                      "Restore successfule! Zevra will exit, please restart Zevra."};
// Used instead when the restore reported a set-aside location; '%s' receives that path.
constexpr CLangText kRestoreSucceededSetAside{
    "恢复成功！备份中没有的数据已保存在'%s'。Zevra将退出，请重新启动Zevra。",
    "Restore successfule! What the data folder held beyond the backup was kept in '%s'. Zevra will exit, "
    "please restart Zevra."};
// '%s' receives the text RestoreErrorText gives for the error code.
constexpr CLangText kRestoreFailed{"恢复失败！%s\nZevra将退出，请重新启动Zevra。",
                                   "Restore failed! %s\nZevra will exit, please restart Zevra."};

// A report list with grid lines under and between its cells.
class CGridList : public QTreeWidget {
public:
    using QTreeWidget::QTreeWidget;

protected:
    // Draws the row as usual, then draws a line along its bottom edge and one at the right edge of
    // each column, in the palette's mid colour.
    void drawRow(QPainter* painter, const QStyleOptionViewItem& option,
                 const QModelIndex& index) const override {
        QTreeWidget::drawRow(painter, option, index);
        // save/restore keeps the pen change from reaching the painting that follows this row.
        painter->save();
        painter->setPen(palette().color(QPalette::Mid));
        const QRect r = option.rect;
        painter->drawLine(r.left(), r.bottom(), r.right(), r.bottom());
        for (int column = 0; column < columnCount(); ++column) {
            // The -1 puts the line on the column's own last pixel; for example, a column at 0 with
            // width 300 gets its line at x = 299.
            const int x = columnViewportPosition(column) + columnWidth(column) - 1;
            painter->drawLine(x, r.top(), x, r.bottom());
        }
        painter->restore();
    }
};

// Closes what holds the data folder's files open: the views (each may ask to save) and the
// engine's measurement database, which stays closed until the program starts again. False, with
// the database still open, when a view stayed open.
bool ReleaseApplicationData() {
    IMainWindow* main = MainWindow();
    if (!main)
        return true;
    // With no views open, there is nothing to refuse, so CloseAllViews is asked only when views
    // exist.
    if (!main->Views().empty() && !main->CloseAllViews())
        return false;
    // Reached only once every view has closed, so a false return always leaves the database open.
    main->Engine().m_db.CloseMeasureDB();
    return true;
}

} // namespace

// Delegates to the full constructor with the application's backup folder, its user data folder and
// ReleaseApplicationData.
CRestoreDlg::CRestoreDlg()
    : CRestoreDlg(BackupFolder(), theApp.GetUserDataFolder(), ReleaseApplicationData) {}

CRestoreDlg::CRestoreDlg(QString backupFolder, QString dataFolder, std::function<bool()> releaseData)
    : QDialog(nullptr), m_strBackupFolder(std::move(backupFolder)), m_strDataFolder(std::move(dataFolder)),
      m_releaseData(std::move(releaseData)) {
    setWindowTitle(QStringLiteral("Restore Dialog"));
    setModal(true);

    m_label = new QLabel(QStringLiteral("Restore content list, double click to restore:"), this);
    m_listRestore = new CGridList(this);
    m_listRestore->setObjectName(QStringLiteral("RestoreList"));
    m_listRestore->setRootIsDecorated(false);
    m_listRestore->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_listRestore->setAllColumnsShowFocus(true);
    m_listRestore->header()->setStretchLastSection(false);
    m_btnCancel = new QPushButton(QStringLiteral("Cancel"), this);
    m_btnCancel->setObjectName(QStringLiteral("Cancel"));

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(m_btnCancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_label);
    layout->addWidget(m_listRestore, 1);
    layout->addLayout(buttons);

    connect(m_btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_listRestore, &QTreeWidget::itemDoubleClicked, this,
            [this](QTreeWidgetItem* item, int) { OnNMDblclkRestoreList(item); });
    // The list is filled during construction, before exec shows the dialog.
    OnInitDialog();
}

bool CRestoreDlg::OnInitDialog() {
    m_listRestore->clear();
    m_listRestore->setColumnCount(1);
    m_listRestore->setHeaderLabels({QStringLiteral("Backup Time")});
    m_listRestore->headerItem()->setTextAlignment(0, Qt::AlignLeft | Qt::AlignVCenter);
    // The minimum width is the column plus both frame edges plus 4 pixels; for example, a frame
    // width of 1 gives 300 + 2 + 4 = 306.
    m_listRestore->setColumnWidth(0, kBackupTimeWidth);
    // The whole column shows without a scroll bar.
    m_listRestore->setMinimumSize(kBackupTimeWidth + 2 * m_listRestore->frameWidth() + 4, 200);
    // Adds one row per name ListBackups returns, in its order. With no backups, the list stays
    // empty and only Cancel does anything.
    for (const QString& name : ListBackups(m_strBackupFolder))
        new QTreeWidgetItem(m_listRestore, QStringList(name));
    return true;
}

void CRestoreDlg::OnNMDblclkRestoreList(QTreeWidgetItem* item) {
    if (!item)
        return;
    // The row's text is the backup's name; BackupArchivePath turns it into the archive's path.
    const QString name = item->text(0);
    // A view kept open keeps its files and the dialog.
    if (m_releaseData && !m_releaseData())
        return;
    // These start defined, so a RestoreBackup call that sets neither still leaves a known error
    // code and an empty set-aside path.
    CRestoreError error = CRestoreError::None;
    QString setAside;
    m_bSucceeded =
        RestoreBackup(BackupArchivePath(m_strBackupFolder, name), m_strDataFolder, &error, &setAside);
    // Set whatever the outcome, because once RestoreBackup has run the data folder's files may
    // have been replaced; RunRestoreDialog then ends the program.
    m_bRestored = true;
    if (m_bSucceeded && !setAside.isEmpty())
        theApp.LangNoticeStr(kRestoreSucceededSetAside, setAside);
    else if (m_bSucceeded)
        theApp.LangNotice(kRestoreSucceeded);
    else
        theApp.LangMessageBoxStr(kRestoreFailed, RestoreErrorText(error));
    // The dialog is accepted even after a failure. Callers go by Restored and RestoreSucceeded,
    // not by the dialog's result code.
    accept();
}

void RunRestoreDialog() {
    CRestoreDlg dlg;
    dlg.exec();
    // After a Cancel, or a double click whose release step refused, Restored is false and the
    // program keeps running.
    if (dlg.Restored() && MainWindow())
        MainWindow()->OnClose();
}
