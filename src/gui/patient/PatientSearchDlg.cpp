/*
 * Shows the patients of the database held in m_search, a CPatientSearch, as a paged table with
 * name, birthday, doctor and organization filters. Each filter change runs OnBnClickedSearch,
 * which builds a patient_filter, gets a page from m_search and hands it to ShowPage; the page
 * buttons go the same way through Move. Opening a row or creating a patient first asks the main
 * window to close its views, then puts the patient into the patient pane and accepts the dialog,
 * and deleting closes the views first when that patient is open. Uploads walk the selected rows,
 * or all patients, with a progress window and end in a summary. RegisterPatientBrowser puts
 * RunPatientBrowser into FrameLinks so the shell can open this dialog.
 */
#include "gui/patient/PatientSearchDlg.h"

#include "core/app/PlovitanApp.h"
#include "core/patient/CloudPatientSync.h"
#include "core/patient/ProgressFolderPass.h"
#include "core/platform/DesktopOpen.h"
#include "core/platform/Messages.h"
#include "gui/cloud/CloudTransferProgress.h"
#include "gui/patient/PatientInfoDlg.h"
#include "gui/shell/FrameLinks.h"
#include "gui/shell/IMainWindow.h"
#include "gui/shell/IPatientPane.h"
#include "gui/widgets/MyMFCButton.h"

#include <QComboBox>
#include <QCursor>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

// Header text in both languages, plus the column width used when the dialog is narrow and when it
// is wide.
struct column_def {
    const char* zh;
    const char* en;
    int narrow;
    int wide;
};

// One entry per table column in display order; the last one is the cloud status column, whose cell
// UploadSelectedPatients rewrites through kColumnCount - 1.
constexpr column_def kColumns[CPatientSearch::kColumnCount] = {
    {"患者ID", "Patient ID", 80, 80},      {"姓名", "Name", 80, 130},
    {"生日", "Birthday", 80, 180},         {"年龄", "Age", 50, 80},
    {"性别", "Gender", 50, 100},           {"日期", "Date", 80, 180},
    {"医生", "Doctor", 80, 130},           {"机构", "Orginization", 100, 180},
    {"最后更新", "Last Update", 180, 180}, {"云端状态", "Cloud Status", 180, 180},
};

// Above this client width the list takes its wide column set.
constexpr int kNarrowClientWidth = 1000;

// Converts both UTF-8 literals and lets theApp.LangText pick the one for the current language.
QString Lang(const char* zh, const char* en) {
    return theApp.LangText(QString::fromUtf8(zh), QString::fromUtf8(en));
}

// A null zh gives an empty caption, so the button shows only its bitmap and tooltip, and en is not
// read. The bitmap number is passed on unchanged.
CMyMFCButton* MakePictureButton(QWidget* parent, const char* name, unsigned int bitmap, const char* zh,
                                const char* en, const char* tipZh, const char* tipEn) {
    auto* button = new CMyMFCButton(parent);
    button->setObjectName(QString::fromLatin1(name));
    button->InitButton(bitmap, zh ? Lang(zh, en) : QString(), Lang(tipZh, tipEn), false);
    return button;
}

} // namespace

CPatientSearchDlg::CPatientSearchDlg(QWidget* parent, CPatientSearch::StatusQuery statusQuery)
    : QDialog(parent) {
    // Set before OnInitDialog, which is the first code to open and query m_search.
    m_search.SetStatusQuery(std::move(statusQuery));
    setWindowTitle(Lang("患者列表", "Patient List"));
    resize(1200, 640);

    m_editDbPath = new QLineEdit(this);
    m_editDbPath->setObjectName(QStringLiteral("DbPath"));
    m_editName = new QLineEdit(this);
    m_editName->setObjectName(QStringLiteral("NameFilter"));
    m_editBirthday = new QLineEdit(this);
    m_editBirthday->setObjectName(QStringLiteral("BirthdayFilter"));
    m_comboDoctor = new QComboBox(this);
    m_comboDoctor->setObjectName(QStringLiteral("DoctorFilter"));
    m_comboOrganization = new QComboBox(this);
    m_comboOrganization->setObjectName(QStringLiteral("OrganizationFilter"));
    for (QComboBox* combo : {m_comboDoctor, m_comboOrganization}) {
        combo->setEditable(true);
        // NoInsert keeps typed text in the edit line and never adds it as an entry;
        // OnBnClickedSearch relies on this to tell typed text from a chosen entry.
        combo->setInsertPolicy(QComboBox::NoInsert);
    }

    m_btnDatabase = MakePictureButton(this, "PatientDatabase", 472, "患者数据库", "Patient Database",
                                      "打开患者数据库文件", "Open patient database file");
    m_btnSearch =
        MakePictureButton(this, "Search", 397, "  搜索   ", "  Search   ", "搜索患者", "Search patient");
    m_btnNewPatient =
        MakePictureButton(this, "NewPatient", 396, "新建患者", "New Patient", "新建患者", "New patient");
    m_btnFirst = MakePictureButton(this, "First", 562, nullptr, nullptr, "首页", "Home Page");
    m_btnPrevious = MakePictureButton(this, "Previous", 563, nullptr, nullptr, "上一页", "Previous Page");
    m_btnNext = MakePictureButton(this, "Next", 564, nullptr, nullptr, "下一页", "Next Page");
    m_btnLast = MakePictureButton(this, "Last", 565, nullptr, nullptr, "末页", "Last Page");
    m_btnDatabase->hide(); // switching the database file is not offered

    m_listPatient = new QTableWidget(this);
    m_listPatient->setObjectName(QStringLiteral("PatientList"));
    // Several rows can be selected for UploadSelectedPatients; the context-menu actions use only
    // the first of them.
    m_listPatient->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_listPatient->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_listPatient->verticalHeader()->hide();
    // Right clicks reach OnNMRClickPatientList with the position in the table's coordinates.
    m_listPatient->setContextMenuPolicy(Qt::CustomContextMenu);

    m_labelPages = new QLabel(Lang("页", "pages"), this);
    m_labelPages->setObjectName(QStringLiteral("PageText"));
    m_btnUploadAll = new QPushButton(Lang("全部上传", "Upload all"), this);
    m_btnUploadAll->setObjectName(QStringLiteral("UploadAll"));
    m_btnUploadSelected = new QPushButton(Lang("上传所选", "Upload selected"), this);
    m_btnUploadSelected->setObjectName(QStringLiteral("UploadSelected"));
    m_btnOk = new QPushButton(Lang("确定", "OK"), this);
    m_btnOk->setObjectName(QStringLiteral("OK"));
    m_btnOk->setDefault(true);
    // OK stays hidden. The dialog is accepted by OpenPatient or OnBnClickedNewPatient and rejected
    // by Exit.
    m_btnOk->hide();
    m_btnExit = new QPushButton(Lang("退出", "Exit"), this);
    m_btnExit->setObjectName(QStringLiteral("Exit"));

    auto* filters = new QGridLayout;
    filters->addWidget(new QLabel(Lang("数据库：", "Database:"), this), 0, 0);
    filters->addWidget(m_editDbPath, 0, 1, 1, 5);
    filters->addWidget(m_btnDatabase, 0, 6);
    filters->addWidget(new QLabel(Lang("姓名：", "Name:"), this), 1, 0);
    filters->addWidget(m_editName, 1, 1);
    filters->addWidget(new QLabel(Lang("生日：", "Birthday:"), this), 1, 2);
    filters->addWidget(m_editBirthday, 1, 3);
    filters->addWidget(m_btnSearch, 1, 6);
    filters->addWidget(new QLabel(Lang("医生：", "Doctor:"), this), 2, 0);
    filters->addWidget(m_comboDoctor, 2, 1);
    filters->addWidget(new QLabel(Lang("机构：", "Organization:"), this), 2, 2);
    filters->addWidget(m_comboOrganization, 2, 3);
    filters->addWidget(m_btnNewPatient, 2, 6);

    auto* paging = new QHBoxLayout;
    for (QWidget* w :
         std::initializer_list<QWidget*>{m_btnFirst, m_btnPrevious, m_btnNext, m_btnLast, m_labelPages})
        paging->addWidget(w);
    paging->addStretch();
    for (QWidget* w :
         std::initializer_list<QWidget*>{m_btnUploadAll, m_btnUploadSelected, m_btnOk, m_btnExit})
        paging->addWidget(w);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(filters);
    layout->addWidget(m_listPatient, 1);
    layout->addLayout(paging);

    OnInitDialog();

    // Connected after the start values are in, so filling the filters searches nothing.
    connect(m_btnSearch, &QToolButton::clicked, this, &CPatientSearchDlg::OnBnClickedSearch);
    connect(m_editName, &QLineEdit::textChanged, this, &CPatientSearchDlg::OnEnChangeName);
    connect(m_editBirthday, &QLineEdit::textChanged, this, &CPatientSearchDlg::OnEnChangeBirthday);
    connect(m_comboDoctor, &QComboBox::currentIndexChanged, this, &CPatientSearchDlg::OnCbnSelchangeDoctor);
    connect(m_comboOrganization, &QComboBox::currentIndexChanged, this,
            &CPatientSearchDlg::OnCbnSelchangeOrganization);
    connect(m_listPatient, &QTableWidget::cellDoubleClicked, this, &CPatientSearchDlg::OnNMDblclkPatientList);
    connect(m_listPatient, &QWidget::customContextMenuRequested, this,
            &CPatientSearchDlg::OnNMRClickPatientList);
    connect(m_btnNewPatient, &QToolButton::clicked, this, &CPatientSearchDlg::OnBnClickedNewPatient);
    connect(m_btnFirst, &QToolButton::clicked, this, &CPatientSearchDlg::OnBnClickedFirst);
    connect(m_btnPrevious, &QToolButton::clicked, this, &CPatientSearchDlg::OnBnClickedPrevious);
    connect(m_btnNext, &QToolButton::clicked, this, &CPatientSearchDlg::OnBnClickedNext);
    connect(m_btnLast, &QToolButton::clicked, this, &CPatientSearchDlg::OnBnClickedLast);
    connect(m_btnOk, &QPushButton::clicked, this, &QDialog::accept);
    connect(m_btnExit, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_btnUploadSelected, &QPushButton::clicked, this, &CPatientSearchDlg::UploadSelectedPatients);
    connect(m_btnUploadAll, &QPushButton::clicked, this, &CPatientSearchDlg::OnBnClickedUploadAll);
}

CPatientSearchDlg::~CPatientSearchDlg() = default;

// If the database does not open, search and new patient are disabled, the path edit shows the
// error text, and the list, combos and headers stay empty. It returns true either way.
bool CPatientSearchDlg::OnInitDialog() {
    m_editDbPath->setEnabled(false);
    if (!m_search.Open()) {
        m_btnNewPatient->setEnabled(false);
        m_btnSearch->setEnabled(false);
        m_editDbPath->setText(theApp.LangFormatStr(QString::fromUtf8("无效的数据库文件：%s"),
                                                   QStringLiteral("Invalid database file: %s"),
                                                   m_search.GetDbPath()));
        return true;
    }
    m_editDbPath->setText(m_search.GetDbPath());

    m_listPatient->clear();
    m_listPatient->setColumnCount(CPatientSearch::kColumnCount);
    // Decided once here. After the constructor's resize, width() is 1200, which is above 1000, so
    // the wide widths apply (Name 130 rather than 80); later resizing keeps them.
    const bool narrow = width() <= kNarrowClientWidth;
    QStringList headers;
    for (int i = 0; i < CPatientSearch::kColumnCount; ++i) {
        headers << Lang(kColumns[i].zh, kColumns[i].en);
        m_listPatient->setColumnWidth(i, narrow ? kColumns[i].narrow : kColumns[i].wide);
    }
    m_listPatient->setHorizontalHeaderLabels(headers);
    m_listPatient->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_listPatient->setShowGrid(true);

    QStringList doctors, clinics;
    m_search.FilterNames(&doctors, &clinics);
    FillCombo(m_comboDoctor, doctors);
    FillCombo(m_comboOrganization, clinics);
    FillPatientList(m_search.CurrentPage());
    return true;
}

// Works on a sorted copy. The blocker stops currentIndexChanged from running a search while items
// go in. Index -1 and an empty edit text leave no filter applied. Items are added, not replaced,
// so this relies on running once per combo.
void CPatientSearchDlg::FillCombo(QComboBox* combo, const QStringList& names) {
    QStringList sorted = names;
    sorted.sort();
    const QSignalBlocker block(combo);
    combo->addItems(sorted);
    combo->setCurrentIndex(-1);
    combo->clearEditText();
}

// Clearing the rows first empties the table even when the page is not shown. The label changes
// only when pageText is set. Cells past the table's column count are dropped, and painting is
// paused while the rows are filled.
void CPatientSearchDlg::FillPatientList(const patient_page& page) {
    m_listPatient->setRowCount(0);
    if (!page.pageText.isEmpty())
        m_labelPages->setText(page.pageText);
    if (!page.shown)
        return;
    m_listPatient->setUpdatesEnabled(false);
    m_listPatient->setRowCount(static_cast<int>(page.rows.size()));
    for (int r = 0; r < static_cast<int>(page.rows.size()); ++r)
        for (int c = 0; c < page.rows[r].size() && c < m_listPatient->columnCount(); ++c)
            m_listPatient->setItem(r, c, new QTableWidgetItem(page.rows[r][c]));
    m_listPatient->setUpdatesEnabled(true);
}

void CPatientSearchDlg::OnBnClickedSearch() {
    // An editable combo's text is its selected entry, or what was typed when none is selected. An
    // entry is a stored name, found as written; typed text keeps its wildcards.
    const auto chosen = [](const QComboBox* combo) {
        return combo->currentIndex() >= 0 && combo->currentText() == combo->itemText(combo->currentIndex());
    };
    patient_filter filter{m_editName->text(), m_editBirthday->text(), m_comboDoctor->currentText(),
                          m_comboOrganization->currentText()};
    filter.doctorChosen = chosen(m_comboDoctor);
    filter.clinicChosen = chosen(m_comboOrganization);
    paging_buttons buttons;
    const patient_page page = m_search.Search(filter, &buttons);
    ShowPage(page, buttons);
}

// Each keystroke in a filter edit runs a full search against the database.
void CPatientSearchDlg::OnEnChangeName() {
    OnBnClickedSearch();
}

void CPatientSearchDlg::OnEnChangeBirthday() {
    OnBnClickedSearch();
}

void CPatientSearchDlg::OnCbnSelchangeDoctor() {
    OnBnClickedSearch();
}

void CPatientSearchDlg::OnCbnSelchangeOrganization() {
    OnBnClickedSearch();
}

// Page moves go through the same ShowPage path as a search, so the list and the buttons stay in
// step.
void CPatientSearchDlg::Move(CPatientSearch::PageMove move) {
    paging_buttons buttons;
    const patient_page page = m_search.MovePage(move, &buttons);
    ShowPage(page, buttons);
}

void CPatientSearchDlg::ShowPage(const patient_page& page, const paging_buttons& buttons) {
    FillPatientList(page);
    if (page.pageText.isEmpty())
        return; // nothing was read, so the buttons keep their state
    // firstPrevious is optional: when unset, First and Previous keep their state, while Next and
    // Last are always set once a page was read.
    if (buttons.firstPrevious) {
        m_btnFirst->setEnabled(*buttons.firstPrevious);
        m_btnPrevious->setEnabled(*buttons.firstPrevious);
    }
    m_btnNext->setEnabled(buttons.nextLast);
    m_btnLast->setEnabled(buttons.nextLast);
}

void CPatientSearchDlg::OnBnClickedFirst() {
    Move(CPatientSearch::PageMove::First);
}

void CPatientSearchDlg::OnBnClickedPrevious() {
    Move(CPatientSearch::PageMove::Previous);
}

void CPatientSearchDlg::OnBnClickedNext() {
    Move(CPatientSearch::PageMove::Next);
}

void CPatientSearchDlg::OnBnClickedLast() {
    Move(CPatientSearch::PageMove::Last);
}

// selectedRows gives one index per fully selected row, and the lowest row wins: with rows 5 and 2
// selected it returns 2. With none selected it returns -1.
int CPatientSearchDlg::FirstSelectedRow() const {
    int first = -1;
    for (const QModelIndex& index : m_listPatient->selectionModel()->selectedRows())
        if (first < 0 || index.row() < first)
            first = index.row();
    return first;
}

// A missing cell gives an empty string, so the list always has columnCount entries and positions
// match kColumns (1 is the name).
QStringList CPatientSearchDlg::RowTexts(int row) const {
    QStringList texts;
    for (int c = 0; c < m_listPatient->columnCount(); ++c) {
        const QTableWidgetItem* item = m_listPatient->item(row, c);
        texts << (item ? item->text() : QString());
    }
    return texts;
}

// A double click opens the clicked row, whatever the selection is.
void CPatientSearchDlg::OnNMDblclkPatientList(int row, int /*column*/) {
    OpenPatient(row);
}

void CPatientSearchDlg::OnNMRClickPatientList(const QPoint& pos) {
    // rowAt returns -1 below the last row, so the menu opens only over a row; its actions then
    // work on the first selected row, not on pos.
    const int row = m_listPatient->rowAt(pos.y());
    if (m_listPatient->rowCount() == 0 || row < 0 || row >= m_listPatient->rowCount())
        return;
    QMenu menu(this);
    connect(menu.addAction(Lang("打开", "Open")), &QAction::triggered, this,
            &CPatientSearchDlg::OnPatientOpen);
    connect(menu.addAction(Lang("打开患者文件夹", "Open Patient Folder")), &QAction::triggered, this,
            &CPatientSearchDlg::OnPatientOpenFolder);
    menu.addSeparator();
    connect(menu.addAction(Lang("删除", "Delete")), &QAction::triggered, this,
            &CPatientSearchDlg::OnPatientDelete);
    // exec blocks until an action runs or the menu closes, so the menu on the stack outlives its
    // connections.
    menu.exec(QCursor::pos());
}

void CPatientSearchDlg::OnPatientOpen() {
    const int row = FirstSelectedRow();
    if (row >= 0)
        OpenPatient(row);
}

void CPatientSearchDlg::OnPatientOpenFolder() {
    const int row = FirstSelectedRow();
    if (row < 0)
        return;
    CPatient patient;
    // Only the name is filled, so the folder is what GetPatientDir gives for a patient with just
    // that name. An empty name or a missing folder opens nothing.
    patient.PatientName = RowTexts(row).value(1);
    const QString folder = patient.GetPatientDir();
    if (patient.PatientName.isEmpty() || !QFileInfo(folder).isDir())
        return;
    OpenWithDesktop(folder);
}

void CPatientSearchDlg::OnPatientDelete() {
    const int row = FirstSelectedRow();
    if (row < 0)
        return;
    // The patient is rebuilt from the row's texts and the database path; the confirmation shows
    // its name.
    const CPatient patient = CPatientSearch::PatientFromRow(RowTexts(row), m_search.GetDbPath());
    if (!theApp.LangConfirmStr(QString::fromUtf8("确定要删除患者“%s”吗？"),
                               QStringLiteral("Do you want to delete the patient '%s'?"),
                               patient.PatientName))
        return;
    // The patient's views close (and may save) before its files go, so nothing writes them back.
    IMainWindow* frame = MainWindow();
    IPatientPane* pane = frame ? frame->PatientPane() : nullptr;
    if (pane && pane->HasOpenPatient() && pane->GetPatient().PatientID == patient.PatientID) {
        // A view the user keeps open cancels the delete; after closing them the tree is refreshed
        // to drop the closed patient.
        if (!frame->CloseAllViews())
            return;
        pane->RefreshTree();
    }
    // A failed delete leaves the table as it was; only a successful one reloads the page.
    if (!m_search.DeletePatient(patient))
        return;
    paging_buttons buttons;
    const patient_page page = m_search.ReloadAfterDelete(&buttons);
    ShowPage(page, buttons);
}

// Without a main window there is no pane to take the patient, so nothing happens. The form writes
// into patient through the pointer passed to the dialog, and m_runPatientForm, when set, runs the
// form in place of exec.
void CPatientSearchDlg::OnBnClickedNewPatient() {
    IMainWindow* frame = MainWindow();
    if (!frame)
        return;
    CPatient patient;
    patient.PatientBirthday = QStringLiteral("1993-03-19");
    patient.PatientGender = QStringLiteral("0");
    CPatientInfoDlg dlg(&patient, CPatientInfoForm::kNewPatient, this);
    const bool accepted = m_runPatientForm ? m_runPatientForm(dlg) : dlg.exec() == QDialog::Accepted;
    if (!accepted)
        return;
    // A view kept open stops the new patient before it is stored, and what the form made on disk
    // goes with it: no folder is left without its row.
    if (!frame->CloseAllViews()) {
        dlg.GetForm().Revert();
        return;
    }
    // A patient that could not be stored is not opened; the form has put its folders back.
    if (dlg.GetForm().Store(m_search.GetDB()) != 0)
        return;
    // The database path is added after a successful Store, then the pane gets a copy of the
    // finished patient and rebuilds its tree.
    patient.DbPath = m_search.GetDbPath();
    if (IPatientPane* pane = frame->PatientPane()) {
        pane->GetPatient() = patient;
        pane->FillPatientTree();
    }
    accept();
}

// Out-of-range rows are ignored. With no main window, no views are closed and no pane is filled,
// but the dialog is still accepted.
void CPatientSearchDlg::OpenPatient(int row) {
    if (row < 0 || row >= m_listPatient->rowCount())
        return;
    // A view kept open keeps the open patient.
    IMainWindow* frame = MainWindow();
    if (frame && !frame->CloseAllViews())
        return;
    CPatient patient = CPatientSearch::PatientFromRow(RowTexts(row), m_search.GetDbPath());
    QString summary;
    // The pass returns the patient's progresses and may write a summary, which is shown before the
    // check below; with no progresses the user decides whether to open anyway.
    patient.Processes = CProgressFolderPass::Run(m_search.GetDB(), patient, &summary);
    if (!summary.isEmpty())
        ShowMessage(summary);
    if (patient.Processes.empty() &&
        !theApp.LangConfirm(QString::fromUtf8("患者信息无效，是否继续打开？"),
                            QStringLiteral("Patient infomation was invalid, continue open?")))
        return;
    if (IPatientPane* pane = frame ? frame->PatientPane() : nullptr) {
        pane->GetPatient() = patient;
        pane->FillPatientTree();
    }
    accept();
}

// After this, the shell runs the browser through FrameLinks().runPatientBrowser.
void RegisterPatientBrowser() {
    FrameLinks().runPatientBrowser = RunPatientBrowser;
}

// The dialog is parented to the main window when there is one and runs modally; its result is not
// used.
void RunPatientBrowser() {
    CPatientSearchDlg dlg(MainWindow() ? MainWindow()->Window() : nullptr);
    dlg.exec();
}

void CPatientSearchDlg::UploadSelectedPatients() {
    cloud_transfer_count count;
    {
        const QList<QTableWidgetSelectionRange> ranges = m_listPatient->selectedRanges();
        int selected = 0;
        // The progress total is the sum of the rows in every selected range.
        for (const QTableWidgetSelectionRange& range : ranges)
            selected += range.rowCount();
        CCloudTransferProgress progress(
            this, theApp.LangText(QString::fromUtf8("正在上传..."), QStringLiteral("Uploading...")),
            selected);
        for (int row = 0; row < m_listPatient->rowCount(); ++row) {
            // A row counts as selected when its first cell exists and is selected; rows without
            // that cell are skipped.
            if (!m_listPatient->item(row, 0) || !m_listPatient->item(row, 0)->isSelected())
                continue;
            const CPatient patient = CPatientSearch::PatientFromRow(RowTexts(row), m_search.GetDbPath());
            // A false Step ends the loop, so the rows after it are neither counted nor uploaded.
            if (!progress.Step(patient.PatientName))
                break;
            ++count.attempts;
            const int result = CloudUploadAsking(m_search.GetDB(), patient, [] {
                return theApp.LangConfirm(
                    QString::fromUtf8("服务器上的信息比本地新，是否强制更新"),
                    QStringLiteral("Information in server is newer than local, force to update"));
            });
            // Only a result of 0 counts as a success and changes that row's status cell; other
            // results are only counted as attempts.
            if (result == 0) {
                ++count.successes;
                if (QTableWidgetItem* status = m_listPatient->item(row, CPatientSearch::kColumnCount - 1))
                    status->setText(theApp.LangText(QString::fromUtf8("同步"), QStringLiteral("Sync")));
            }
        }
    }
    ShowCloudUploadSummary(count, false);
}

void CPatientSearchDlg::OnBnClickedUploadAll() {
    cloud_transfer_count count;
    {
        const std::vector<CPatient> patients = m_search.AllPatients();
        // The progress starts with a total of 0 and is handed no patients here.
        CCloudTransferProgress progress(
            this, theApp.LangText(QString::fromUtf8("正在上传..."), QStringLiteral("Uploading...")), 0);
        if (CloudUploadAll(m_search.GetDB(), patients, count) < 0 && !progress.Cancelled())
            return; // the failed status query was shown: no summary, no refresh
    }
    // Searching again reloads the page so the status column shows the new states before the
    // summary appears.
    OnBnClickedSearch();
    ShowCloudUploadSummary(count, true);
}
