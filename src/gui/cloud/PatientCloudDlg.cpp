/*
 * Lists the cloud's patients a page at a time, filtered by name and doctor, and downloads the
 * selected rows, or everything through CloudDownloadAll, into the local patient database. Each
 * query fills m_rows with one page; m_offset and m_end place that page within the m_total matching
 * patients, and FillList turns m_rows into table rows with each patient's local status. Downloads
 * run under a transfer progress window; a download of the patient the patient pane holds first
 * closes the main window's views, and afterwards the pane's record is reloaded.
 */
#include "gui/cloud/PatientCloudDlg.h"

#include "core/app/PlovitanApp.h"
#include "core/cloud/CloudPatient.h"
#include "core/database/PatientDB.h"
#include "core/patient/CloudPatientSync.h"
#include "core/patient/PatientReload.h"
#include "core/platform/Format.h"
#include "core/platform/Messages.h"
#include "gui/cloud/CloudTransferProgress.h"
#include "gui/shell/IMainWindow.h"
#include "gui/shell/IPatientPane.h"

#include <QApplication>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

struct column_def {
    const char* zh;
    const char* en;
    int width;
};

// Header texts in both languages and pixel widths; FillList fills its cells in this same order,
// and kStatusColumn is the index of the last one, Status.
constexpr column_def kColumns[] = {
    {"姓名", "Name", 100},
    {"生日", "Birthday", 150},
    {"性别", "Gender", 80},
    {"创建时间", "Create Time", 150},
    {"医生", "Doctor", 100},
    {"诊所", "Clinic", 150},
    {"备份时间", "Backup Time", 200},
    {"状态", "Status", 160},
};
constexpr int kStatusColumn = 7;

QString Lang(const char* zh, const char* en) {
    return theApp.LangText(QString::fromUtf8(zh), QString::fromUtf8(en));
}

// None of the buttons is auto-default, so Enter in a search or page box presses no button and does
// not close the dialog.
QPushButton* Button(const char* zh, const char* en, const char* name, QWidget* parent) {
    auto* button = new QPushButton(Lang(zh, en), parent);
    button->setObjectName(QString::fromLatin1(name));
    button->setAutoDefault(false);
    return button;
}

// The patient pane when the patient it holds has that name: a download of that name replaces the
// files its views show and the rows its record mirrors.
IPatientPane* PaneHolding(const QString& patientName) {
    // Null when there is no main window, no pane, or the pane holds a patient of another name;
    // only the name is compared.
    IMainWindow* main = MainWindow();
    IPatientPane* pane = main ? main->PatientPane() : nullptr;
    return pane && pane->GetPatient().PatientName == patientName ? pane : nullptr;
}

} // namespace

// Builds the widgets only: OnInitDialog must run before exec to set m_dbPath and list the first
// page.
CPatientCloud::CPatientCloud(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("PatientCloud"));
    setWindowTitle(QStringLiteral("User Cloud Information Dialog"));

    auto* search = new QGroupBox(Lang("搜索", "Search Dialog"), this);
    m_editName = new QLineEdit(search);
    m_editName->setObjectName(QStringLiteral("Name"));
    m_editBirthday = new QLineEdit(search);
    m_editDoctor = new QLineEdit(search);
    m_editDoctor->setObjectName(QStringLiteral("Doctor"));
    QPushButton* btnSearch = Button("搜索", "Search", "Search", search);
    auto* searchRow = new QHBoxLayout(search);
    searchRow->addWidget(new QLabel(Lang("姓名：", "Name:"), search));
    searchRow->addWidget(m_editName);
    searchRow->addWidget(new QLabel(Lang("生日：", "Birthday:"), search));
    searchRow->addWidget(m_editBirthday);
    searchRow->addWidget(new QLabel(Lang("医生：", "Doctor:"), search));
    searchRow->addWidget(m_editDoctor);
    searchRow->addWidget(btnSearch);

    m_listPatient = new QTableWidget(0, static_cast<int>(std::size(kColumns)), this);
    m_listPatient->setObjectName(QStringLiteral("CloudPatientList"));
    m_listPatient->setSelectionBehavior(QAbstractItemView::SelectRows);
    // Several rows can be selected for Download selected; cells stay read-only because
    // DownloadListItem reads the patient back from them.
    m_listPatient->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_listPatient->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_listPatient->setShowGrid(true);
    m_listPatient->verticalHeader()->hide();
    for (int c = 0; c < static_cast<int>(std::size(kColumns)); ++c) {
        m_listPatient->setHorizontalHeaderItem(c, new QTableWidgetItem(Lang(kColumns[c].zh, kColumns[c].en)));
        m_listPatient->setColumnWidth(c, kColumns[c].width);
    }
    m_listPatient->horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);

    QPushButton* btnFirst = Button("首页", "First", "First", this);
    m_btnPrev = Button("上一页", "Pre", "Pre", this);
    m_btnNext = Button("下一页", "Next", "Next", this);
    m_btnLast = Button("末页", "Last", "Last", this);
    QPushButton* btnGoto = Button("跳转", "Goto", "Goto", this);
    m_editPage = new QLineEdit(this);
    m_editPage->setObjectName(QStringLiteral("Page"));
    m_editPage->setMaximumWidth(60);
    m_labelInfo = new QLabel(Lang("患者信息", "Patient Information"), this);
    m_labelInfo->setObjectName(QStringLiteral("Information"));
    QPushButton* btnSelected = Button("下载所选", "Download selected", "DownloadSelected", this);
    QPushButton* btnAll = Button("全部下载", "Download all", "DownloadAll", this);
    QPushButton* btnOk = Button("确定", "OK", "OK", this);
    QPushButton* btnCancel = Button("取消", "Cancel", "Cancel", this);

    auto* paging = new QHBoxLayout;
    for (QWidget* w : std::initializer_list<QWidget*>{btnFirst, m_btnPrev, m_btnNext, m_btnLast})
        paging->addWidget(w);
    paging->addWidget(new QLabel(Lang("页", "Page"), this));
    paging->addWidget(m_editPage);
    paging->addWidget(btnGoto);
    paging->addSpacing(16);
    paging->addWidget(m_labelInfo, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(btnSelected);
    buttons->addWidget(btnAll);
    buttons->addStretch(1);
    buttons->addWidget(btnOk);
    buttons->addWidget(btnCancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(search);
    layout->addWidget(m_listPatient, 1);
    layout->addLayout(paging);
    layout->addLayout(buttons);
    resize(1130, 560);

    connect(btnSearch, &QPushButton::clicked, this, &CPatientCloud::OnSearch);
    connect(btnFirst, &QPushButton::clicked, this, &CPatientCloud::OnFirstPage);
    connect(m_btnPrev, &QPushButton::clicked, this, &CPatientCloud::OnPrevPage);
    connect(m_btnNext, &QPushButton::clicked, this, &CPatientCloud::OnNextPage);
    connect(m_btnLast, &QPushButton::clicked, this, &CPatientCloud::OnLastPage);
    connect(btnGoto, &QPushButton::clicked, this, &CPatientCloud::OnGotoPage);
    connect(btnSelected, &QPushButton::clicked, this, &CPatientCloud::OnDownloadSelected);
    connect(btnAll, &QPushButton::clicked, this, &CPatientCloud::OnDownloadAll);
    connect(btnOk, &QPushButton::clicked, this, &QDialog::accept);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
}

bool CPatientCloud::OnInitDialog() {
    m_dbPath = theApp.GetPatientDbPath();
    OnSearch();
    return true;
}

int CPatientCloud::QueryPage(int skip) {
    // The table and m_rows are emptied first, so a failed query leaves an empty page. Only the
    // name and doctor boxes filter; the result is the total count, 0 for nothing found, or -1
    // after the error is shown.
    m_listPatient->setRowCount(0);
    m_rows.clear();
    cloud_patient_record filter;
    filter.PatientName = m_editName->text();
    filter.PatientDoctor = m_editDoctor->text();
    QApplication::setOverrideCursor(Qt::WaitCursor);
    int total = 0;
    QString error;
    const int result = CloudQueryPatients(&filter, m_rows, total, skip, kCloudPageSize, error);
    // The wait cursor is restored before any message box appears.
    QApplication::restoreOverrideCursor();
    // The service's "nothing found" is an answer: no patient matches, and the labels must say so
    // rather than keep the count of the last search.
    if (result == kCloudNothingFound) {
        m_rows.clear();
        m_total = 0;
        return 0;
    }
    // An empty list must not pass for a cloud without patients: say why there is none.
    if (result < 0) {
        ShowMessage(error);
        return -1;
    }
    m_total = total;
    return total;
}

// Next and Last are always switched together; First and Goto stay enabled.
void CPatientCloud::SetPaging(bool previous, bool nextLast) {
    m_btnPrev->setEnabled(previous);
    m_btnNext->setEnabled(nextLast);
    m_btnLast->setEnabled(nextLast);
}

void CPatientCloud::FirstPageSetup() {
    m_offset = 0;
    // m_end is one past the page's last patient in the whole result: with m_total one more than
    // kCloudPageSize, m_end is kCloudPageSize and Next and Last are enabled; with fewer patients
    // it is the count returned.
    m_end = m_total <= kCloudPageSize ? static_cast<int>(m_rows.size()) : kCloudPageSize;
    SetPaging(false, m_total > kCloudPageSize);
    FillList();
}

void CPatientCloud::OnSearch() {
    if (QueryPage(0) >= 0)
        FirstPageSetup();
}

// Queries again, so text changed in the search boxes applies.
void CPatientCloud::OnFirstPage() {
    if (QueryPage(0) >= 0)
        FirstPageSetup();
}

void CPatientCloud::OnPrevPage() {
    // On the first page nothing happens; a failed query keeps m_offset but leaves the table empty.
    if (m_offset < kCloudPageSize || QueryPage(m_offset - kCloudPageSize) < 0)
        return;
    m_offset -= kCloudPageSize;
    // Every page before the last is full, so the previous page ends a whole page on.
    m_end = m_offset + kCloudPageSize;
    SetPaging(true, true);
    FillList();
    if (m_offset == 0)
        m_btnPrev->setEnabled(false);
}

void CPatientCloud::OnNextPage() {
    if (QueryPage(m_offset + kCloudPageSize) < 0)
        return;
    m_offset += kCloudPageSize;
    // A full page keeps Next and Last on; a short one is the last page.
    m_end = m_offset + static_cast<int>(std::min<size_t>(m_rows.size(), kCloudPageSize));
    const bool full = m_rows.size() >= static_cast<size_t>(kCloudPageSize);
    SetPaging(true, full);
    FillList();
}

void CPatientCloud::OnLastPage() {
    // m_offset comes from CloudLastPageOffset before the query; the last page ends at m_total.
    m_offset = CloudLastPageOffset(m_total);
    if (QueryPage(m_offset) < 0)
        return;
    m_end = m_total;
    SetPaging(true, false);
    // Last stays clickable on the last page while Next is off.
    m_btnLast->setEnabled(true);
    FillList();
}

void CPatientCloud::OnGotoPage() {
    if (m_rows.empty())
        return;
    bool ok = false;
    // Text that is not a number counts as 0 and is refused by the range check.
    int number = m_editPage->text().trimmed().toInt(&ok);
    if (!ok)
        number = 0;
    if (m_listPatient->rowCount() == 0 && number != 1)
        --number;
    const int pages = CloudPageCount(m_total);
    // Valid pages run from 1 to CloudPageCount(m_total); page 3 starts at offset 2 x
    // kCloudPageSize.
    if (number < 1 || number > pages) {
        theApp.LangMessageBoxInt(QString::fromUtf8("无效页码，有效范围：1 - %d。"),
                                 QStringLiteral("Invalid page, valid page range: 1 - %d."), pages);
        return;
    }
    m_offset = (number - 1) * kCloudPageSize;
    if (QueryPage(m_offset) < 0)
        return;
    // A page ending before m_total is full and has a next one; otherwise it is the last and ends
    // at m_total.
    if (m_offset + kCloudPageSize < m_total) {
        m_end = m_offset + kCloudPageSize;
        // The first page has nothing before it.
        SetPaging(m_offset != 0, true);
    } else {
        m_end = m_total;
        SetPaging(m_offset != 0, false);
    }
    FillList();
}

void CPatientCloud::FillList() {
    m_listPatient->setRowCount(0);
    // The local database is opened once per fill so CloudLocalStatus can compare every row with
    // it, and closed after the loop.
    CPatientDB db;
    db.OpenPatientDB(m_dbPath);
    // m_rows holds only this page, so i indexes it from 0 while m_offset + i stays below m_end;
    // the second bound guards a page shorter than expected.
    for (int i = 0; m_offset + i < m_end && i < static_cast<int>(m_rows.size()); ++i) {
        const cloud_patient_info& row = m_rows[static_cast<size_t>(i)];
        m_listPatient->insertRow(i);
        const QString cells[] = {row.name,
                                 row.birth,
                                 theApp.GenderCodeToText(row.gender),
                                 row.patient_date,
                                 row.doctor,
                                 row.clinic,
                                 CloudBackupTimeText(row),
                                 CloudLocalStatus(db, row)};
        for (int c = 0; c < static_cast<int>(std::size(cells)); ++c)
            m_listPatient->setItem(i, c, new QTableWidgetItem(cells[c]));
    }
    db.ClosePatientDB();
    // An offset of 2 x kCloudPageSize is page 3; the page box is refilled with that number.
    const int page = m_offset / kCloudPageSize + 1;
    m_labelInfo->setText(
        FormatText(theApp.LangStr(QString::fromUtf8("共%d个患者，"), QStringLiteral("Total Patients %d, ")),
                   {Arg(m_total)}) +
        FormatText(theApp.LangStr(QString::fromUtf8("第%d/"), QStringLiteral("Page %d/")), {Arg(page)}) +
        FormatText(theApp.LangStr(QString::fromUtf8("共%d页"), QStringLiteral("Total %d Pages")),
                   {Arg(CloudPageCount(m_total))}));
    m_editPage->setText(QString::number(page));
}

int CPatientCloud::DownloadListItem(int row) {
    // -1 for a row outside the table; otherwise the patient is rebuilt from the row's cells, the
    // age from the birthday and the gender text turned back into its code.
    if (row < 0 || row >= m_listPatient->rowCount())
        return -1;
    auto cell = [&](int c) {
        const QTableWidgetItem* item = m_listPatient->item(row, c);
        return item ? item->text() : QString();
    };
    CPatient record;
    record.PatientName = cell(0);
    record.PatientBirthday = cell(1);
    record.PatientAge = CPatient::GetAgeFromBirthday(record.PatientBirthday);
    record.PatientGender = theApp.GenderTextToCode(cell(2));
    record.PatientDate = cell(3);
    record.PatientDoctor = cell(4);
    record.PatientClinic = cell(5);
    // The time as the service gave it: the cell leaves the stand-in of a missing time empty.
    record.LastTime =
        row < static_cast<int>(m_rows.size()) ? m_rows[static_cast<size_t>(row)].backup_time : cell(6);
    // Captures record by reference; the question names that patient, and the result of
    // CloudDownloadPatient is handed back unchanged.
    const std::function<bool()> ask = [&record] {
        return theApp.LangConfirmStr(QString::fromUtf8("本地的“%s”比云端的更新，确定下载吗？"),
                                     QStringLiteral("The local copy of '%s' is newer than the cloud copy, "
                                                    "download it anyway?"),
                                     record.PatientName);
    };
    return CloudDownloadPatient(m_dbPath, record, &ask,
                                [this](const QString& name) { return CloseViewsOf(name); });
}

bool CPatientCloud::CloseViewsOf(const QString& patientName) {
    // A patient not in the pane needs nothing closed.
    if (!PaneHolding(patientName))
        return true;
    // Every open view is of the pane's patient; each modified one asks to save, and a Cancel
    // keeps the patient as it is.
    if (!MainWindow()->CloseAllViews())
        return false;
    // Marked so FollowDownloadsInPane reloads the pane once the transfers end.
    m_paneReplaced = true;
    return true;
}

void CPatientCloud::FollowDownloadsInPane() {
    // Runs once per marked batch: the flag is cleared first, the pane's record reloaded, and the
    // tree refilled only when the reload worked and a patient is open.
    if (!m_paneReplaced)
        return;
    m_paneReplaced = false;
    IPatientPane* pane = MainWindow() ? MainWindow()->PatientPane() : nullptr;
    if (!pane || !ReloadPatientRecord(pane->GetPatient()) || !pane->HasOpenPatient())
        return;
    pane->FillPatientTree();
}

void CPatientCloud::OnDownloadSelected() {
    cloud_transfer_count count;
    {
        // Rows are gathered before the progress window opens, with selection read from the name
        // column.
        std::vector<int> rows;
        for (int row = 0; row < m_listPatient->rowCount(); ++row) {
            if (m_listPatient->item(row, 0) && m_listPatient->item(row, 0)->isSelected())
                rows.push_back(row);
        }
        // The block ends the progress window before the pane is followed and the summary shown, so
        // its held warnings and the summary appear after it has closed.
        CCloudTransferProgress progress(this, Lang("正在下载...", "Downloading..."),
                                        static_cast<int>(rows.size()));
        for (int row : rows) {
            // A cancel stops before this row.
            if (!progress.Step(m_listPatient->item(row, 0)->text()))
                break;
            // Only a download that CloudCountDownload counts as done marks the row's status as
            // synced.
            if (CloudCountDownload(count, DownloadListItem(row))) {
                if (QTableWidgetItem* status = m_listPatient->item(row, kStatusColumn))
                    status->setText(Lang("同步", "Sync"));
            }
        }
    }
    FollowDownloadsInPane();
    ShowCloudDownloadSummary(count);
}

void CPatientCloud::OnDownloadAll() {
    m_rows.clear();
    cloud_transfer_count count;
    int listed = 0;
    {
        // No steps: a range of 0 to 0 gives a bar without a count.
        CCloudTransferProgress progress(this, Lang("正在下载...", "Downloading..."), 0);
        listed =
            CloudDownloadAll(m_dbPath, count, [this](const QString& name) { return CloseViewsOf(name); });
    }
    FollowDownloadsInPane();
    // A list that could not be had was explained; a count of nothing would only mislead, and
    // asking again would say the same twice.
    if (listed < 0 && count.attempts == 0)
        return;
    ShowCloudDownloadSummary(count);
    // The first page is listed again so the Status column shows the new local copies.
    if (QueryPage(0) >= 0)
        FirstPageSetup();
}

void RunPatientCloudDialog(QWidget* parent) {
    CPatientCloud dialog(parent);
    // OnInitDialog sets the database path and runs the first search before the dialog is shown
    // modally.
    dialog.OnInitDialog();
    dialog.exec();
}
