// The measurement result dialog's widgets: the header box and the report area paint through the
// result views, the choices go to the report model, the output section to the result writers.
#include "gui/report/ReportDlg.h"

#include "core/app/PlovitanApp.h"
#include "core/engine/CephEngine.h"
#include "core/platform/FileHelpers.h"
#include "core/platform/Format.h"
#include "core/report/PainterReportCanvas.h"
#include "core/report/PdfReport.h"
#include "core/report/ReportFontSize.h"
#include "core/report/ResultFiles.h"
#include "core/report/ResultViews.h"
#include "core/view/IPlovitanView.h"
#include "gui/report/SampleDataDlg.h"
#include "gui/shell/FrameLinks.h"
#include "gui/shell/IMainWindow.h"
#include "gui/shell/IPatientPane.h"
#include "gui/widgets/ScreenFit.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QVBoxLayout>
#include <QWheelEvent>

// The patient header box: a black frame painted by the dialog.
class CReportHeaderBox : public QFrame {
public:
    // The 96-pixel minimum height leaves room for the patient lines that PaintHeader draws inside
    // the box.
    explicit CReportHeaderBox(CReportDlg* dlg) : QFrame(dlg), m_dlg(dlg) {
        setFrameShape(QFrame::Box);
        setMinimumHeight(96);
    }

protected:
    void paintEvent(QPaintEvent* event) override {
        // The box border is painted first; the dialog then draws the patient information over the
        // same widget.
        QFrame::paintEvent(event);
        QPainter painter(this);
        m_dlg->PaintHeader(painter);
    }

private:
    CReportDlg* m_dlg;
};

// The report area: the table and graph on white.
class CReportArea : public QFrame {
public:
    // Strong focus lets the area take the focus from a click, and from the combo handlers and
    // HandleWheel, which give it the focus.
    explicit CReportArea(CReportDlg* dlg) : QFrame(dlg), m_dlg(dlg) {
        setFrameShape(QFrame::Box);
        setFocusPolicy(Qt::StrongFocus);
        setMinimumSize(480, 240);
    }

protected:
    // QFrame::paintEvent is not called. PaintReportArea fills the whole widget white and draws the
    // table and graph itself.
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        m_dlg->PaintReportArea(painter);
    }

private:
    CReportDlg* m_dlg;
};

namespace {

constexpr int kWheelNotch = 120;

// theApp.LangText chooses between the two wordings; both are decoded as UTF-8.
QString Text(const char* zh, const char* en) {
    return theApp.LangText(QString::fromUtf8(zh), QString::fromUtf8(en));
}

} // namespace

// Takes the engine and the patient pane's patient from the main window. Without a patient pane, a
// default-constructed CPatient is passed.
CReportDlg::CReportDlg(IPlovitanView* view, QWidget* parent)
    : CReportDlg(MainWindow()->Engine(), view,
                 MainWindow()->PatientPane() ? MainWindow()->PatientPane()->GetPatient() : CPatient(),
                 parent) {}

CReportDlg::CReportDlg(CCephEngine& engine, IPlovitanView* view, const CPatient& panePatient, QWidget* parent)
    : QDialog(parent) {
    // With a view, the model reports on that view and keeps the pane's patient by address; without
    // a view, it is built from the patient alone.
    m_model = view ? std::make_unique<CReportModel>(engine, view, &panePatient)
                   : std::make_unique<CReportModel>(engine, panePatient);
    setWindowTitle(Text("测量结果", "Measurement Result Dialog"));
    // The min/max buttons and the size grip make the dialog resizable; resizeEvent then has the
    // font sizes recomputed while auto sizing is on.
    setWindowFlags(windowFlags() | Qt::WindowMinMaxButtonsHint);
    setSizeGripEnabled(true);
    BuildControls();
    InitReport();
}

CReportDlg::~CReportDlg() = default;

void CReportDlg::BuildControls() {
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(4, 4, 4, 4);

    // The upper part, pictured by the result image: header, choices and report area.
    m_upperPart = new QWidget(this);
    auto* upper = new QVBoxLayout(m_upperPart);
    upper->setContentsMargins(0, 0, 0, 0);
    auto* top = new QHBoxLayout;
    // The header box takes the top row's spare width (stretch 1). The font size and display mode
    // column stands to its right, then the method and sample box.
    m_headerBox = new CReportHeaderBox(this);
    top->addWidget(m_headerBox, 1);

    auto* middle = new QVBoxLayout;
    auto* fontRow = new QHBoxLayout;
    fontRow->addWidget(new QLabel(Text("字体大小 :", "Font Size :"), m_upperPart));
    m_fontSizeCombo = new QComboBox(m_upperPart);
    fontRow->addWidget(m_fontSizeCombo, 1);
    middle->addLayout(fontRow);
    m_displayGroup = new QGroupBox(Text("显示模式", "Display mode"), m_upperPart);
    auto* modes = new QHBoxLayout(m_displayGroup);
    m_standard = new QRadioButton(Text("标准", "Standard"), m_displayGroup);
    m_graph = new QRadioButton(Text("图形", "Graph"), m_displayGroup);
    m_both = new QRadioButton(Text("两者", "Both"), m_displayGroup);
    modes->addWidget(m_standard);
    modes->addWidget(m_graph);
    modes->addWidget(m_both);
    middle->addWidget(m_displayGroup);
    top->addLayout(middle);

    auto* choice = new QGroupBox(Text("测量方法和样本", "Ceph method and sample"), m_upperPart);
    auto* grid = new QGridLayout(choice);
    grid->addWidget(new QLabel(Text("测量方法:", "Ceph method:"), choice), 0, 0);
    m_methodCombo = new QComboBox(choice);
    m_methodCombo->setMinimumContentsLength(14);
    grid->addWidget(m_methodCombo, 0, 1);
    m_sampleCombo = new QComboBox(choice);
    m_sampleCombo->setMinimumContentsLength(12);
    grid->addWidget(m_sampleCombo, 1, 0);
    m_sampleSetting = new QPushButton(Text("样本设置", "Sample Setting"), choice);
    grid->addWidget(m_sampleSetting, 1, 1);
    top->addWidget(choice);
    upper->addLayout(top);

    // Created with the dialog as its CReportDlg, then moved under m_upperPart so that grabbing the
    // upper part includes the report area.
    m_reportArea = new CReportArea(this);
    m_reportArea->setParent(m_upperPart);
    upper->addWidget(m_reportArea, 1);
    outer->addWidget(m_upperPart, 1);

    // The output section.
    auto* output = new QGridLayout;
    // Lays out one output line: a check box, a path edit and a browse button in columns 0 to 2.
    // The reference parameters receive the new widgets.
    auto row = [&](int r, QCheckBox*& check, QLineEdit*& edit, QPushButton*& button, const QString& caption) {
        check = new QCheckBox(this);
        edit = new QLineEdit(this);
        edit->setMinimumWidth(420);
        button = new QPushButton(caption, this);
        output->addWidget(check, r, 0);
        output->addWidget(edit, r, 1);
        output->addWidget(button, r, 2);
    };
    row(0, m_imageCheck, m_imagePath, m_imageButton, Text("图像保存路径", "Image save path"));
    row(1, m_resultCheck, m_resultPath, m_resultButton, Text("结果保存路径", "Result save path"));
    row(2, m_pdfCheck, m_pdfPath, m_pdfButton, Text("PDF保存路径", "PDF save path"));
    // Column 1 takes the extra width, so the path edits grow with the dialog.
    output->setColumnStretch(1, 1);
    auto* buttons = new QVBoxLayout;
    m_saveButton = new QPushButton(Text("保存", "Save"), this);
    m_exitButton = new QPushButton(Text("退出", "Exit"), this);
    buttons->addWidget(m_saveButton);
    buttons->addWidget(m_exitButton);
    auto* bottom = new QHBoxLayout;
    bottom->addLayout(output, 1);
    bottom->addSpacing(24);
    bottom->addLayout(buttons);
    outer->addLayout(bottom);

    // Entries are the sizes as plain decimal text. SelectFontSizeEntry looks entries up by that
    // same text, and OnCbnSelchangeFontSize reads the size back with toInt.
    for (int size : kReportFontSizes)
        m_fontSizeCombo->addItem(FormatText(QStringLiteral("%d"), {Arg(size)}));

    connect(m_standard, &QRadioButton::clicked, this, &CReportDlg::OnBnClickedStandard);
    connect(m_graph, &QRadioButton::clicked, this, &CReportDlg::OnBnClickedGraph);
    connect(m_both, &QRadioButton::clicked, this, &CReportDlg::OnBnClickedBoth);
    // activated is emitted only for a user's choice, so the setCurrentIndex calls in InitReport
    // run none of these handlers.
    connect(m_methodCombo, &QComboBox::activated, this, &CReportDlg::OnCbnSelchangeMethod);
    connect(m_sampleCombo, &QComboBox::activated, this, &CReportDlg::OnCbnSelchangeSample);
    connect(m_fontSizeCombo, &QComboBox::activated, this, &CReportDlg::OnCbnSelchangeFontSize);
    connect(m_imageButton, &QPushButton::clicked, this, &CReportDlg::OnBnClickedImagePath);
    connect(m_resultButton, &QPushButton::clicked, this, &CReportDlg::OnBnClickedResultPath);
    connect(m_pdfButton, &QPushButton::clicked, this, &CReportDlg::OnBnClickedPdfPath);
    connect(m_saveButton, &QPushButton::clicked, this, &CReportDlg::OnBnClickedSave);
    connect(m_exitButton, &QPushButton::clicked, this, &QDialog::reject);
    // Every toggle recomputes which path edits and buttons are enabled.
    for (QCheckBox* check : {m_imageCheck, m_resultCheck, m_pdfCheck})
        connect(check, &QCheckBox::toggled, this, [this] { UpdateOutputControls(); });
    connect(m_sampleSetting, &QPushButton::clicked, this, &CReportDlg::OnBnClickedSampleSetting);
    // The default sample editor runs a modal CSampleDataDlg that fills `sets`; acceptance means
    // the sets are applied. OnBnClickedSampleSetting calls it through this member.
    m_runSampleEditor = [this](std::vector<sample_result_desc>& sets, const QString& sample) {
        CSampleDataDlg dlg(m_model->Engine(), &sets, sample, false, this);
        return dlg.exec() == QDialog::Accepted;
    };
    m_saveButton->setDefault(true);

    // Installed on the whole application, so every wheel event passes eventFilter first; only
    // those aimed at the report area are handled there.
    qApp->installEventFilter(this);
    resize(980, 640);
}

void CReportDlg::InitReport() {
    CReportModel& model = *m_model;
    // A comparison has no display modes, and its sample button is disabled and relabelled.
    if (model.IsCompare()) {
        m_displayGroup->hide();
        m_sampleSetting->setEnabled(false);
        m_sampleSetting->setText(Text("选择样本", "Select sample"));
    }
    // Whether Init reports the data as complete decides, outside a comparison, the default paths,
    // the Standard mode and automatic font sizing.
    const bool complete = model.Init();
    for (const report_name_count& m : model.Methods())
        m_methodCombo->addItem(m.name);
    for (const report_name_count& s : model.Samples())
        m_sampleCombo->addItem(s.name);
    m_methodCombo->setCurrentIndex(model.MethodSelection());
    m_sampleCombo->setCurrentIndex(model.SampleSelection());
    bool withPaths = complete;
    if (model.IsCompare()) {
        // A comparison needs its folder. If the folder cannot be created, image, result and Save
        // are disabled, and the paths stay empty and unchecked.
        if (!CreateFolderIfMissing(model.CompareFolder())) {
            theApp.LangMessageBox(QString::fromUtf8("创建结果比较文件夹失败！"),
                                  QStringLiteral("Result compare folder create failed!"));
            m_imageButton->setEnabled(false);
            m_resultButton->setEnabled(false);
            m_saveButton->setEnabled(false);
            withPaths = false;
        }
    } else if (complete) {
        m_standard->setChecked(true);
    }
    if (withPaths) {
        // The default paths are built by the model from the current time.
        const report_output_paths paths = model.DefaultPaths(QDateTime::currentDateTime());
        m_imagePath->setText(paths.image);
        m_resultPath->setText(paths.workbook);
        m_pdfPath->setText(paths.pdf);
        m_imageCheck->setChecked(true);
        m_resultCheck->setChecked(true);
        m_pdfCheck->setChecked(true);
    }
    // A comparison writes no PDF: its line promises nothing.
    if (model.IsCompare()) {
        m_pdfCheck->setChecked(false);
        m_pdfCheck->setEnabled(false);
    }
    // Also covers the case where no check box changed state, so no toggled signal ran
    // UpdateOutputControls.
    UpdateOutputControls();
    if (!complete && !model.IsCompare())
        return; // header and table font sizes keep their first values
    // A comparison whose folder could not be created also keeps its first font sizes and the 980 x
    // 640 size.
    if (model.IsCompare() && !withPaths)
        return;
    // The dialog takes the height of the screen's work area, its frame included; being shown, it
    // is placed inside it (showEvent).
    if (QScreen* screen = this->screen()) {
        const QMargins frame = WindowFrameMargins(this);
        // Height is the work area's height minus the frame's top and bottom margins; for example,
        // a 1040-pixel work area with 30 and 8 pixel margins gives 1002.
        resize(width(), screen->availableGeometry().height() - frame.top() - frame.bottom());
    }
    // From here on, resizeEvent resets both sizes to 0, which marks them to be computed at the
    // next paint.
    m_autoSizes = true;
    m_tableFontSize = 0; // computed at the first paint, when the area has its size
    m_headerFontSize = 0;
}

void CReportDlg::UpdateOutputControls() {
    // Outside a comparison this is true; in a comparison it holds only while Save is enabled, that
    // is, when the compare folder exists.
    const bool saveable = m_saveButton->isEnabled() || !m_model->IsCompare();
    m_imagePath->setEnabled(m_imageCheck->isChecked());
    m_imageButton->setEnabled(m_imageCheck->isChecked() && saveable);
    m_resultPath->setEnabled(m_resultCheck->isChecked());
    m_resultButton->setEnabled(m_resultCheck->isChecked() && saveable);
    m_pdfPath->setEnabled(m_pdfCheck->isChecked());
    m_pdfButton->setEnabled(m_pdfCheck->isChecked());
}

void CReportDlg::PaintHeader(QPainter& painter) {
    CPainterReportCanvas canvas(painter);
    // Computed from the box width at the first paint after a reset. A result of 0 is tried again
    // at the next paint, and any non-positive result draws with 18.
    if (m_headerFontSize == 0)
        m_headerFontSize = CalcHeaderFontSize(canvas, m_headerBox->width());
    const int size = m_headerFontSize > 0 ? m_headerFontSize : 18;
    DrawPatientInfo(canvas, m_model->HeaderPatient(), m_model->ViewProgress(), size);
}

void CReportDlg::PaintReportArea(QPainter& painter) {
    painter.fillRect(m_reportArea->rect(), Qt::white);
    CPainterReportCanvas canvas(painter);
    if (m_tableFontSize == 0) {
        // After computing the size from the area's width, the combo shows it when it is one of the
        // listed sizes.
        m_tableFontSize = CalcFontSize(canvas, *m_model, m_reportArea->width());
        SelectFontSizeEntry();
    }
    DrawReportArea(canvas, *m_model, m_reportArea->width(), m_reportArea->height(), m_tableFontSize);
    // When the comparison has nothing to show, its reason is drawn at the area's top left in
    // 16-pixel black text, wrapped within a 10-pixel margin.
    if (const CLangText* reason = m_model->CompareEmptyReason()) {
        QFont font = painter.font();
        font.setPixelSize(16);
        painter.setFont(font);
        painter.setPen(Qt::black);
        painter.drawText(m_reportArea->rect().adjusted(10, 10, -10, -10), Qt::AlignLeft | Qt::TextWordWrap,
                         theApp.LangStr(*reason));
    }
}

void CReportDlg::SelectFontSizeEntry() {
    // A computed size that is not in kReportFontSizes finds no entry and leaves the combo's
    // current entry unchanged.
    const int index = m_fontSizeCombo->findText(FormatText(QStringLiteral("%d"), {Arg(m_tableFontSize)}));
    if (index >= 0)
        m_fontSizeCombo->setCurrentIndex(index);
}

void CReportDlg::SetDisplayMode(int mode) {
    // The table size is reset only when the model reports that the mode took effect; the area
    // repaints either way.
    if (m_model->SetDisplayMode(mode))
        m_tableFontSize = 0;
    m_reportArea->update();
}

void CReportDlg::OnBnClickedStandard() {
    SetDisplayMode(kReportStandard);
}

void CReportDlg::OnBnClickedGraph() {
    SetDisplayMode(kReportGraph);
}

void CReportDlg::OnBnClickedBoth() {
    SetDisplayMode(kReportBoth);
}

void CReportDlg::OnCbnSelchangeMethod() {
    const QString method = m_methodCombo->currentText();
    const QString sample = m_sampleCombo->currentText();
    // A combo with no current entry passes null; the repaint follows only when the model reports a
    // change.
    if (m_model->UpdateSelection(m_methodCombo->currentIndex() >= 0 ? &method : nullptr,
                                 m_sampleCombo->currentIndex() >= 0 ? &sample : nullptr)) {
        m_reportArea->update();
    }
    // A method change also scrolls back to the first row and repaints regardless; a sample change
    // keeps the current row.
    m_model->SetFirstRow(0);
    m_reportArea->update();
    // The focus moves from the combo back to the report area.
    m_reportArea->setFocus();
}

void CReportDlg::OnCbnSelchangeSample() {
    const QString method = m_methodCombo->currentText();
    const QString sample = m_sampleCombo->currentText();
    if (m_model->UpdateSelection(m_methodCombo->currentIndex() >= 0 ? &method : nullptr,
                                 m_sampleCombo->currentIndex() >= 0 ? &sample : nullptr))
        m_reportArea->update();
    m_reportArea->setFocus();
}

void CReportDlg::OnBnClickedSampleSetting() {
    std::vector<sample_result_desc> sets;
    // `sets` starts empty and is filled by the editor. With no editor, or after a cancel, nothing
    // changes; the sets reach only the model's view, when it has one.
    if (!m_runSampleEditor || !m_runSampleEditor(sets, m_model->CurrentSample()))
        return;
    if (IPlovitanView* view = m_model->View())
        view->ApplySampleNorms(sets);
    m_reportArea->update();
}

void CReportDlg::OnCbnSelchangeFontSize() {
    if (m_fontSizeCombo->currentIndex() < 0)
        return;
    // The chosen size replaces the computed one until a resize with auto sizing makes it be
    // computed again.
    m_tableFontSize = m_fontSizeCombo->currentText().toInt();
    m_reportArea->update();
}

void CReportDlg::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Placed over its owner, a dialog of the work area's height would hang below the screen by its
    // title bar; its Save and Exit buttons are at the bottom.
    FitWindowOnScreen(this);
}

void CReportDlg::resizeEvent(QResizeEvent* event) {
    QDialog::resizeEvent(event);
    // A new size makes the header and table sizes be computed again at the next paint.
    if (m_autoSizes) {
        // A size the user picked in the combo is dropped here too.
        m_tableFontSize = 0;
        m_headerFontSize = 0;
    }
}

bool CReportDlg::HandleWheel(QWheelEvent* event) {
    m_reportArea->setFocus();
    const QPoint global = event->globalPosition().toPoint();
    // The area's rectangle in global coordinates. A wheel turn outside it returns false, so the
    // event goes on as usual.
    const QRect area(m_reportArea->mapToGlobal(QPoint(0, 0)), m_reportArea->size());
    if (!area.contains(global))
        return false;
    // Falls back to 20 before the first paint has computed a size. The event is consumed even when
    // the model does not scroll.
    const int size = m_tableFontSize > 0 ? m_tableFontSize : 20;
    if (m_model->OnWheel(event->angleDelta().y(), m_reportArea->height(), size))
        m_reportArea->update();
    return true;
}

bool CReportDlg::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::Wheel) {
        auto* widget = qobject_cast<QWidget*>(watched);
        // Only widgets inside this dialog's own window count; a combo's popup is a window of its
        // own. A wheel turn over any widget other than the area passes through unchanged.
        if (widget && (widget == this || isAncestorOf(widget)) && widget->window() == this) {
            // Wheel turns over the report area scroll its rows; a combo box keeps its own.
            if (widget == m_reportArea)
                return HandleWheel(static_cast<QWheelEvent*>(event));
        }
    }
    return QDialog::eventFilter(watched, event);
}

void CReportDlg::PickPath(QLineEdit* edit, const QString& filter, const QString& extension) {
    QString path;
    // When set, m_pickSavePath replaces the file dialog.
    if (m_pickSavePath) {
        path = m_pickSavePath(filter, extension);
    } else {
        QFileDialog dialog(this, Text("保存", "Save"), QString(), filter);
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setDefaultSuffix(extension);
        if (dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty())
            path = dialog.selectedFiles().front();
    }
    // A cancelled or empty choice keeps the path already in the edit.
    if (!path.isEmpty())
        edit->setText(path);
}

void CReportDlg::OnBnClickedImagePath() {
    PickPath(m_imagePath, QStringLiteral("BMP File(*.bmp)"), QStringLiteral("bmp"));
}

void CReportDlg::OnBnClickedResultPath() {
    PickPath(m_resultPath, QStringLiteral("Excel File(*.xls)"), QStringLiteral("xls"));
}

void CReportDlg::OnBnClickedPdfPath() {
    PickPath(m_pdfPath, QStringLiteral("PDF File(*.pdf)"), QStringLiteral("pdf"));
}

QImage CReportDlg::GrabResultPicture() {
    // The upper part is grabbed as it shows and converted to 32-bit RGB before SaveResultImage
    // writes it.
    return m_upperPart->grab().toImage().convertToFormat(QImage::Format_RGB32);
}

void CReportDlg::OnBnClickedSave() {
    // Without a table the picture would be blank and the workbook empty: say why and write nothing.
    if (const CLangText* reason = m_model->CompareEmptyReason()) {
        theApp.LangMessageBox(*reason);
        return;
    }
    // Every checked output is written even after an earlier one failed. A nonzero result from any
    // writer counts as a failure and only suppresses the success notice.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    bool failed = false;
    if (m_imageCheck->isChecked() && SaveResultImage(GrabResultPicture(), m_imagePath->text()) != 0)
        failed = true;
    if (m_resultCheck->isChecked()) {
        const int result = m_model->IsCompare() ? SaveCompareWorkbook(*m_model, m_resultPath->text())
                                                : SaveResultWorkbook(*m_model, m_resultPath->text());
        if (result != 0)
            failed = true;
    }
    // A comparison never writes a PDF, even if the box were checked.
    if (m_pdfCheck->isChecked() && !m_model->IsCompare() && SaveResultPdf(*m_model, m_pdfPath->text()) != 0)
        failed = true;
    QApplication::restoreOverrideCursor();
    if (!failed)
        theApp.LangNotice({"保存成功！", "Save successful!"});
}

void RegisterResultDialog() {
    // Registers the runner in FrameLinks; without a main window it does nothing.
    FrameLinks().runResultDialog = [](IPlovitanView* view) {
        IMainWindow* main = MainWindow();
        if (!main)
            return;
        // Comparison reads and computes every progress before the dialog shows.
        QApplication::setOverrideCursor(Qt::WaitCursor);
        // Constructing the dialog runs the model's Init under the wait cursor. The cursor is
        // restored before exec, so the dialog is used with the normal cursor.
        CReportDlg dlg(view, main->Window());
        QApplication::restoreOverrideCursor();
        dlg.exec();
    };
}
