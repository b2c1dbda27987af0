// The norm sample editor's widgets; the sets, their names, storing and workbooks are SampleSets'.
#include "gui/report/SampleDataDlg.h"

#include "core/app/PlovitanApp.h"
#include "core/engine/CephEngine.h"
#include "core/platform/Format.h"
#include "core/report/SampleSets.h"
#include "gui/report/EditListCtrl.h"
#include "gui/report/NameInputForm.h"
#include "gui/shell/IMainWindow.h"
#include "gui/widgets/MyMFCButton.h"

#include <QComboBox>
#include <QFileDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Returns the Chinese or the English text, as theApp.LangText chooses; both arguments are read as
// UTF-8.
QString Text(const char* zh, const char* en) {
    return theApp.LangText(QString::fromUtf8(zh), QString::fromUtf8(en));
}

// The list columns that hold the norm and the standard deviation; FillList fills them from
// cells[2] and cells[3], and ListEdits reads them back.
constexpr int kNormListColumn = 3;
constexpr int kDeviationListColumn = 4;

} // namespace

// Delegates to the engine constructor with the main window's engine, so a main window must exist
// when this overload is used.
CSampleDataDlg::CSampleDataDlg(std::vector<sample_result_desc>* sets, const QString& name, bool mainMenu,
                               QWidget* parent)
    : CSampleDataDlg(MainWindow()->Engine(), sets, name, mainMenu, parent) {}

// BuildControls must run before OnInitDialog, because OnInitDialog sets up the buttons, list and
// folder edit that BuildControls creates.
CSampleDataDlg::CSampleDataDlg(CCephEngine& engine, std::vector<sample_result_desc>* sets,
                               const QString& name, bool mainMenu, QWidget* parent)
    : QDialog(parent), m_engine(engine), m_strCurrentName(name), m_pSets(sets), m_bMainMenu(mainMenu) {
    setWindowTitle(Text("样本操作", "Sample Operation Dialog"));
    BuildControls();
    OnInitDialog();
}

void CSampleDataDlg::BuildControls() {
    auto* outer = new QVBoxLayout(this);
    auto* top = new QHBoxLayout;
    top->addWidget(new QLabel(Text("样本列表：", "Sample list:"), this));
    m_sampleCombo = new QComboBox(this);
    m_sampleCombo->setMinimumContentsLength(20);
    top->addWidget(m_sampleCombo, 1);
    m_btnDelete = new CMyMFCButton(this);
    m_btnNew = new CMyMFCButton(this);
    m_btnImport = new CMyMFCButton(this);
    m_btnExport = new CMyMFCButton(this);
    for (CMyMFCButton* button : {m_btnDelete, m_btnNew, m_btnImport, m_btnExport})
        top->addWidget(button);
    outer->addLayout(top);

    m_list = new CEditListCtrl(this);
    m_list->setMinimumSize(560, 380);
    m_list->verticalHeader()->hide();
    outer->addWidget(m_list, 1);

    auto* bottom = new QHBoxLayout;
    bottom->addWidget(new QLabel(Text("Excel文件目录：", "Excel file directory:"), this));
    m_folderEdit = new QLineEdit(this);
    m_folderEdit->setReadOnly(true);
    bottom->addWidget(m_folderEdit, 1);
    m_btnOk = new QPushButton(Text("保存并退出", "Save && Exit"), this);
    m_btnCancel = new QPushButton(Text("取消", "Cancel"), this);
    bottom->addWidget(m_btnOk);
    bottom->addWidget(m_btnCancel);
    outer->addLayout(bottom);

    connect(m_sampleCombo, &QComboBox::activated, this, &CSampleDataDlg::OnCbnSelchangeSample);
    connect(m_btnOk, &QPushButton::clicked, this, &CSampleDataDlg::OnBnClickedOk);
    connect(m_btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_btnDelete, &QToolButton::clicked, this, &CSampleDataDlg::OnBnClickedDelete);
    connect(m_btnNew, &QToolButton::clicked, this, &CSampleDataDlg::OnBnClickedNewSample);
    connect(m_btnImport, &QToolButton::clicked, this, &CSampleDataDlg::OnBnClickedImportExcel);
    connect(m_btnExport, &QToolButton::clicked, this, &CSampleDataDlg::OnBnClickedExportExcel);

    // Returns the chosen path with an .xls suffix, or an empty string when cancelled; it starts in
    // the given folder with SampleResult as the file name.
    m_pickExportPath = [this](const QString& folder) {
        QFileDialog dialog(this, Text("样本数据另存为", "Sample data save as"), folder,
                           Text("Excel文件 (*.xls)", "Excel file (*.xls)"));
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setDefaultSuffix(QStringLiteral("xls"));
        dialog.selectFile(QStringLiteral("SampleResult"));
        dialog.setOption(QFileDialog::ReadOnly, false);
        return dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty()
                   ? dialog.selectedFiles().front()
                   : QString();
    };
    // Returns an empty string when cancelled; the caller then does nothing.
    m_pickImportPath = [this](const QString& folder) {
        return QFileDialog::getOpenFileName(this, QString(), folder,
                                            Text("Excel文件 (*.xls)", "Excel file (*.xls)"));
    };
    // Writes the typed name through the reference and returns true only when the name dialog is
    // accepted.
    m_askName = [this](QString& name) {
        CSampleDataNewInputDlg dialog(&name, this);
        return dialog.exec() == QDialog::Accepted;
    };
}

// The delete, new and import buttons show only when the dialog was opened from the main menu;
// export stays visible in both modes.
void CSampleDataDlg::OnInitDialog() {
    m_btnDelete->InitButton(474, Text("删除", "Delete"), Text("删除样本数据", "Delete sample data"), false);
    m_btnNew->InitButton(473, Text("新建样本", "New Sample"), Text("新建样本数据", "New sample data"), false);
    m_btnImport->InitButton(477, Text("导入Excel", "Import Excel"),
                            Text("从Excel文件导入样本数据", "Import sample data from Excel file"), false);
    m_btnExport->InitButton(477, Text("导出Excel", "Export Excel"),
                            Text("导出样本数据到Excel文件", "Export sample data to Excel file"), false);
    LoadSampleSets();
    FillList();
    m_btnDelete->setVisible(m_bMainMenu);
    m_btnNew->setVisible(m_bMainMenu);
    m_btnImport->setVisible(m_bMainMenu);
    m_folderEdit->setText(theApp.GetMeasurementFolder());
    m_folderEdit->setEnabled(false);
    // The whole folder shows, also in the narrower reduced mode.
    m_folderEdit->setMinimumWidth(m_folderEdit->fontMetrics().horizontalAdvance(m_folderEdit->text()) + 16);
    m_folderEdit->setCursorPosition(0);
    m_btnOk->setDefault(true);
}

// Exact name match on m_strCurrentName; null when there is no vector or no set has that name. The
// pointer is into *m_pSets, so any push_back or erase on the vector invalidates it.
sample_result_desc* CSampleDataDlg::FindCurrentSet() {
    const int index = m_pSets ? FindSampleSet(*m_pSets, m_strCurrentName) : -1;
    return index >= 0 ? &(*m_pSets)[size_t(index)] : nullptr;
}

// The stored sets are appended to *m_pSets and their names to the combo in the same order. The
// current set is then matched case-insensitively and falls back to the first set when no name
// matches, so m_strCurrentName takes the stored spelling: "default" becomes whatever the stored
// set is called.
void CSampleDataDlg::LoadSampleSets() {
    m_sampleCombo->clear();
    if (!m_pSets)
        return;
    for (sample_result_desc& set : ::LoadSampleSets(m_engine)) {
        m_sampleCombo->addItem(set.Name);
        m_pSets->push_back(std::move(set));
    }
    if (m_pSets->empty())
        return;
    const int index = std::max(0, FindSampleSetNoCase(*m_pSets, m_strCurrentName));
    m_sampleCombo->setCurrentIndex(index);
    m_strCurrentName = (*m_pSets)[size_t(index)].Name;
}

// Rebuilds the combo from the vector and always selects the first set, so combo index equals
// vector index afterwards; with no sets the current name is cleared and FindCurrentSet returns
// null.
void CSampleDataDlg::FillSampleCombo() {
    m_sampleCombo->clear();
    for (const sample_result_desc& set : *m_pSets)
        m_sampleCombo->addItem(set.Name);
    if (m_pSets->empty()) {
        m_strCurrentName.clear();
        return;
    }
    m_sampleCombo->setCurrentIndex(0);
    m_strCurrentName = m_pSets->front().Name;
}

// Old rows are always removed; if no set is current, the old columns stay. Columns are dropped and
// rebuilt only when the set has rows, so an empty set shows no header.
void CSampleDataDlg::FillList() {
    m_list->DeleteAllItems();
    const sample_result_desc* set = FindCurrentSet();
    if (!set)
        return;
    m_list->setColumnCount(0);
    if (!set->Rows.empty()) {
        m_list->InsertColumn(0, QStringLiteral("#"), 40);
        m_list->InsertColumn(1, Text("测量项目", "Measurement"), 200);
        m_list->InsertColumn(2, Text("测量值", "Value"), 100);
        m_list->InsertColumn(3, Text("正常值", "Norm"), 100);
        m_list->InsertColumn(4, Text("标准差", "Std Dev"), 100);
        m_list->setShowGrid(true);
    }
    for (size_t i = 0; i < set->Rows.size(); ++i) {
        const sample_result_format& row = set->Rows[i];
        // Row numbers start at 0 and are padded to two characters, e.g. the fourth row shows " 3".
        const int item = m_list->InsertItem(int(i), FormatText(QStringLiteral("%2d"), {Arg(int(i))}));
        // Missing cells become empty text; the value column (2) is left blank.
        m_list->SetItemText(item, 1, row.cells.size() > 0 ? row.cells[0] : QString());
        m_list->SetItemText(item, kNormListColumn, row.cells.size() > 2 ? row.cells[2] : QString());
        m_list->SetItemText(item, kDeviationListColumn, row.cells.size() > 3 ? row.cells[3] : QString());
    }
}

// Closes an open cell editor first so the text being typed is part of the result; one
// norm/deviation pair per list row, in row order.
std::vector<sample_norm_edit> CSampleDataDlg::ListEdits() {
    if (m_list->IsEditing())
        m_list->EndLabelEdit(false);
    std::vector<sample_norm_edit> edits;
    for (int i = 0; i < m_list->GetItemCount(); ++i)
        edits.push_back(
            {m_list->GetItemText(i, kNormListColumn), m_list->GetItemText(i, kDeviationListColumn)});
    return edits;
}

// Looks the set up by m_strCurrentName but stores under `name`, so callers must call it before
// m_strCurrentName moves to another set.
void CSampleDataDlg::SaveEdits(const QString& name) {
    sample_result_desc* set = FindCurrentSet();
    if (!set)
        return;
    SaveSampleEdits(m_engine, *set, name, ListEdits());
}

// Choosing the set already shown does nothing. Pending edits are stored under the set being left
// before the current name changes, otherwise SaveEdits would find the new set.
void CSampleDataDlg::OnCbnSelchangeSample() {
    const int index = m_sampleCombo->currentIndex();
    if (index < 0 || m_sampleCombo->itemText(index) == m_strCurrentName)
        return;
    const QString left = m_strCurrentName;
    if (m_list->m_bEdited) {
        SaveEdits(left);
        m_list->m_bEdited = false;
    }
    m_strCurrentName = m_sampleCombo->itemText(index);
    FillList();
}

// Pending list edits are stored before the dialog closes with accept.
void CSampleDataDlg::OnBnClickedOk() {
    if (m_list->m_bEdited) {
        SaveEdits(m_strCurrentName);
        m_list->m_bEdited = false;
    }
    accept();
}

// A cancelled prompt or a name that AcceptNewSampleName rejects leaves everything unchanged.
void CSampleDataDlg::OnBnClickedNewSample() {
    QString name;
    if (!m_askName || !m_askName(name))
        return;
    if (!AcceptNewSampleName(name, *m_pSets))
        return;
    // The shown set's edits are kept before its rows are copied.
    if (m_list->m_bEdited) {
        SaveEdits(m_strCurrentName);
        m_list->m_bEdited = false;
    }
    const sample_result_desc* current = FindCurrentSet();
    // Without a shown set the new one starts from the built-in norms.
    const int base = current ? FindSampleSet(*m_pSets, m_strCurrentName)
                             : FindSampleSet(*m_pSets, QLatin1String(kDefaultSampleName));
    sample_result_desc set;
    if (base >= 0)
        set = CopySampleSet((*m_pSets)[size_t(base)], name);
    set.Name = name;
    set.ColumnCount = kSampleSetColumns;
    // The row count follows the copied rows, e.g. 0 when the set started empty.
    set.RowCount = int(set.Rows.size());
    // The name is appended to the combo and the set to the vector, so both end with the new set at
    // the same index.
    m_sampleCombo->addItem(name);
    m_sampleCombo->setCurrentIndex(m_sampleCombo->count() - 1);
    m_pSets->push_back(std::move(set));
    m_strCurrentName = name;
    FillList();
    // The copied values equal their source's, and the message asks the user to change them.
    theApp.LangMessageBox(
        QString::fromUtf8("要使样本数据有效，请将样本数据修改为不同的值！"),
        QStringLiteral("To make sample data be valid, please modify sample data to a different value!"));
}

// The default set is refused before any confirmation is asked.
void CSampleDataDlg::OnBnClickedDelete() {
    const int index = m_sampleCombo->currentIndex();
    if (index < 0)
        return;
    const QString name = m_sampleCombo->itemText(index);
    if (name == QLatin1String(kDefaultSampleName)) {
        theApp.LangMessageBox(QString::fromUtf8("默认样本数据不能删除！"),
                              QStringLiteral("Default sample data can't be deleted!"));
        return;
    }
    if (!theApp.LangConfirmStr(QString::fromUtf8("确定要删除样本数据'%s'吗？"),
                               QStringLiteral("Are you sure to delete sample data '%s' ?"), name))
        return;
    // The set is removed from both the vector and the engine; the combo is then rebuilt and shows
    // the first remaining set.
    const int set = FindSampleSet(*m_pSets, name);
    if (set >= 0)
        m_pSets->erase(m_pSets->begin() + set);
    m_engine.DeleteSample(name);
    FillSampleCombo();
    FillList();
    // The list is marked edited, so OK stores the newly shown set's values from the list.
    m_list->m_bEdited = true;
}

// Nothing happens when the save dialog is cancelled or no picker is set.
void CSampleDataDlg::OnBnClickedExportExcel() {
    const QString path = m_pickExportPath ? m_pickExportPath(m_folderEdit->text()) : QString();
    if (path.isEmpty())
        return;
    // The workbook holds what the list shows, edits not yet saved included.
    std::vector<sample_result_desc> shown = *m_pSets;
    const int current = FindSampleSet(shown, m_strCurrentName);
    if (current >= 0)
        shown[size_t(current)] = ApplySampleEdits(shown[size_t(current)], m_strCurrentName, ListEdits());
    // The success notice appears only when ExportSampleWorkbook reports success.
    if (ExportSampleWorkbook(shown, path))
        theApp.LangNotice(CLangText{"导出Excel文件成功！", "Export Excel file successful!"});
}

void CSampleDataDlg::OnBnClickedImportExcel() {
    const QString path = m_pickImportPath ? m_pickImportPath(theApp.GetMeasurementFolder()) : QString();
    if (path.isEmpty())
        return;
    // Called for each sheet whose name matches an existing set; true means the sheet replaces that
    // set.
    const auto askReplace = [](const QString& name) {
        return theApp.LangConfirmStr(
            QString::fromUtf8("样本数据'%s'已存在，要用Excel文件中的同名工作表替换它吗？"),
            QStringLiteral("Sample data '%s' already exists. Replace it with the "
                           "sheet of the same name in the Excel file?"),
            name);
    };
    sample_import_report report;
    const int imported = ImportSampleWorkbook(m_engine, path, *m_pSets, &report, askReplace);
    // A positive count lists the imported names; the "nothing imported" notice shows only for a
    // zero count with kept sets. A negative count shows neither notice.
    if (imported > 0)
        theApp.LangNoticeStr(CLangText{"已导入样本数据：%s", "Sample data imported: %s"},
                             report.imported.join(QStringLiteral(", ")));
    else if (imported == 0 && !report.kept.isEmpty())
        theApp.LangNotice(CLangText{"没有导入任何样本数据。", "No sample data was imported."});
    if (imported > 0) {
        // An imported set moves to the end of the vector: the combo follows it, keeping the
        // shown set.
        const QString current = m_strCurrentName;
        // When the previously shown set no longer exists, the first set from FillSampleCombo stays
        // selected.
        FillSampleCombo();
        const int shown = FindSampleSet(*m_pSets, current);
        if (shown >= 0) {
            m_sampleCombo->setCurrentIndex(shown);
            m_strCurrentName = current;
        }
        m_list->m_bEdited = false; // the list is refilled from what was stored
    }
    // Runs on every completed import, so the list always shows the current set's stored rows.
    FillList();
}

// The typed name is written through `name`, which must outlive the dialog; BuildNameInputForm's
// confirm callback runs OnBnClickedOk.
CSampleDataNewInputDlg::CSampleDataNewInputDlg(QString* name, QWidget* parent)
    : QDialog(parent), m_pName(name) {
    setWindowTitle(Text("样本名称输入", "Sample Name Input Dialog"));
    m_edit = BuildNameInputForm(this, Text("输入样本名称：", "Input sample name:"), QString(),
                                [this] { OnBnClickedOk(); });
}

void CSampleDataNewInputDlg::OnBnClickedOk() {
    *m_pName = m_edit->text().trimmed();
    // An empty name keeps the dialog open with a cleared edit instead of accepting.
    if (m_pName->isEmpty()) {
        theApp.LangMessageBox(QString::fromUtf8("新样本名称不能为空！"),
                              QStringLiteral("New sample name can't be null!"));
        m_edit->clear();
        return;
    }
    accept();
}

// Does nothing without a main window.
void RunSampleDataDialog() {
    IMainWindow* main = MainWindow();
    if (!main)
        return;
    // The sets start empty and are filled by the dialog's LoadSampleSets; they are dropped when
    // this function returns, so only what was stored through the engine remains.
    std::vector<sample_result_desc> sets;
    // Opened in main-menu mode, so all buttons show, with the default sample shown first.
    CSampleDataDlg dlg(main->Engine(), &sets, QLatin1String(kDefaultSampleName), true, main->Window());
    dlg.exec();
}
