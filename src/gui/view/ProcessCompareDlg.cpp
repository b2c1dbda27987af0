// The superimposition dialog: thin over the view's layers and the alignment of SuperimposeAlign.
#include "gui/view/ProcessCompareDlg.h"

#include "core/app/PlovitanApp.h"
#include "core/database/Patient.h"
#include "core/engine/CephEngine.h"
#include "core/platform/FileHelpers.h"
#include "core/platform/Messages.h"
#include "core/tracing/CurvedObjectInfo.h"
#include "core/view/EditSetting.h"
#include "core/view/NamedColors.h"
#include "core/view/SuperimposeAlign.h"
#include "core/view/SuperimposeLayer.h"
#include "core/view/SuperimposeProgress.h"
#include "gui/view/PlovitanView.h"
#include "gui/widgets/ColorPickerCB.h"
#include "gui/widgets/MyMFCButton.h"
#include "gui/widgets/ReportCtrl.h"
#include "gui/widgets/ScreenFit.h"

#include <QAbstractItemView>
#include <QCheckBox>
#include <QComboBox>
#include <QCursor>
#include <QFocusEvent>
#include <QFontMetrics>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QStyle>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// The progress list's minimum height and the fixed width of its image path column, both in pixels.
constexpr int kListMinimumHeight = 170;
constexpr int kImageColumnWidth = 300;
// Room the header takes beside a title (its padding and sort arrow).
constexpr int kHeaderPadding = 16;

// The landmarks of the whole-tracing region for each plane choice.
constexpr alignment_pair kPlanePairs[2] = {kFHPlanePair, kSNPlanePair};

} // namespace

// The view is put into superimposition state before OnInitDialog runs. m_planeFlag indexes
// kPlanePairs: 0 is FH and 1 is SN, so it matches the SN radio button checked in BuildControls.
// m_hotRow -1 means no row is under the mouse.
CProcessCompareDLg::CProcessCompareDLg(CPatient& patient, CPlovitanView* view, QWidget* parent)
    : QDialog(parent), m_patient(patient), m_pView(view) {
    BuildControls();
    if (m_pView) {
        m_pView->m_shownGroups = 15; // the regions' groups; lines and curves (16) are not shown
        m_pView->m_editMode = 0;
        m_pView->m_zoomWhileRotating = true;
    }
    m_planeFlag = 1;
    m_hotRow = -1;
}

CProcessCompareDLg::~CProcessCompareDLg() = default;

void CProcessCompareDLg::BuildControls() {
    setWindowTitle(
        theApp.LangStr(QStringLiteral("进展重叠对话框"), QStringLiteral("Progress Superimposition Dialog")));
    // A tool window with a caption only: no system menu, no close button, no OK or Cancel.
    setWindowFlags(Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setModal(false);
    // The colour combo and the up/down buttons are children of the list's viewport and hidden at
    // first. They are laid over cells when needed, and their events are routed through
    // eventFilter.
    auto* layout = new QVBoxLayout(this);

    auto* listGroup =
        new QGroupBox(theApp.LangStr(QStringLiteral("进展列表"), QStringLiteral("Progress List")), this);
    auto* listLayout = new QVBoxLayout(listGroup);
    m_pList = new CReportCtrl(listGroup);
    m_pList->setObjectName(QStringLiteral("1139"));
    m_pList->setMinimumHeight(kListMinimumHeight);
    m_pList->setMouseTracking(true);
    m_pList->viewport()->setMouseTracking(true);
    m_pList->viewport()->installEventFilter(this);
    listLayout->addWidget(m_pList);
    layout->addWidget(listGroup, 1);

    // Parenting to the viewport lets the combo take a cell's visualRect directly, since that
    // rectangle is in viewport coordinates. The popup list is kept at least as wide as the combo
    // itself.
    m_pColorCombo = new CColorPickerCB(m_pList->viewport());
    m_pColorCombo->setObjectName(QStringLiteral("1149"));
    m_pColorCombo->view()->setMinimumWidth(m_pColorCombo->sizeHint().width());
    m_pColorCombo->hide();
    m_pColorCombo->installEventFilter(this);
    connect(m_pColorCombo, &QComboBox::activated, this, [this] { OnCbnSelchangeLayerColor(); });

    // These buttons are not connected to clicked: a left press reaches OnMoveUp or OnMoveDown
    // through eventFilter.
    m_pUp = new CMyMFCButton(m_pList->viewport());
    m_pDown = new CMyMFCButton(m_pList->viewport());
    m_pUp->setObjectName(QStringLiteral("1202"));
    m_pDown->setObjectName(QStringLiteral("1203"));
    for (CMyMFCButton* button : {m_pUp, m_pDown}) {
        button->hide();
        button->installEventFilter(this);
    }

    auto* options = new QGroupBox(
        theApp.LangStr(QStringLiteral("重叠选项"), QStringLiteral("Superimposition Option")), this);
    auto* grid = new QGridLayout(options);
    m_pFhPlane =
        new QRadioButton(theApp.LangStr(QStringLiteral("FH平面"), QStringLiteral("FH plane")), options);
    m_pSnPlane =
        new QRadioButton(theApp.LangStr(QStringLiteral("SN平面"), QStringLiteral("SN plane")), options);
    m_pFhPlane->setObjectName(QStringLiteral("1142"));
    m_pSnPlane->setObjectName(QStringLiteral("1143"));
    m_pSnPlane->setChecked(true);
    grid->addWidget(m_pFhPlane, 0, 0);
    grid->addWidget(m_pSnPlane, 0, 1);
    m_pTranslationEdit = new QLineEdit(options);
    m_pRotationEdit = new QLineEdit(options);
    m_pTranslationEdit->setObjectName(QStringLiteral("1147"));
    m_pRotationEdit->setObjectName(QStringLiteral("1148"));
    grid->addWidget(
        new QLabel(theApp.LangStr(QStringLiteral("平移点："), QStringLiteral("Translation Point:")), options),
        1, 0);
    grid->addWidget(m_pTranslationEdit, 1, 1);
    grid->addWidget(
        new QLabel(theApp.LangStr(QStringLiteral("旋转点："), QStringLiteral("Rotation Point:")), options), 2,
        0);
    grid->addWidget(m_pRotationEdit, 2, 1);
    // The two edits only display the landmark names that ShowLandmarkKeys writes into them.
    for (QLineEdit* edit : {m_pTranslationEdit, m_pRotationEdit}) {
        edit->setReadOnly(true);
        edit->setEnabled(false);
    }
    m_pRicketts5 = new QCheckBox(
        theApp.LangStr(QStringLiteral("Ricketts-5重叠"), QStringLiteral("Ricketts-5 Superimposition")),
        options);
    m_pRicketts5->setObjectName(QStringLiteral("1141"));
    grid->addWidget(m_pRicketts5, 3, 0, 1, 2);
    m_pLineWidthCombo = new QComboBox(options);
    m_pLineWidthCombo->setObjectName(QStringLiteral("1195"));
    grid->addWidget(
        new QLabel(theApp.LangStr(QStringLiteral("线宽："), QStringLiteral("Line width:")), options), 4, 0);
    grid->addWidget(m_pLineWidthCombo, 4, 1);
    m_pBaseCombo = new QComboBox(options);
    m_pBaseCombo->setObjectName(QStringLiteral("1194"));
    m_pBaseCombo->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    m_pBaseCombo->setMinimumContentsLength(16);
    grid->addWidget(
        new QLabel(theApp.LangStr(QStringLiteral("基准层："), QStringLiteral("Base layer:")), options), 5, 0);
    grid->addWidget(m_pBaseCombo, 5, 1);
    grid->setColumnStretch(1, 1);
    layout->addWidget(options);

    auto* edit =
        new QGroupBox(theApp.LangStr(QStringLiteral("编辑选项"), QStringLiteral("Edit Option")), this);
    auto* editLayout = new QVBoxLayout(edit);
    m_pEnableEdit = new QCheckBox(
        theApp.LangStr(QStringLiteral("允许编辑（仅旋转）"), QStringLiteral("Enable edit (Rotating only)")),
        edit);
    m_pZoomScale = new QCheckBox(
        theApp.LangStr(QStringLiteral("旋转时缩放"), QStringLiteral("Zoom scale while rotating")), edit);
    m_pEnableEdit->setObjectName(QStringLiteral("1150"));
    m_pZoomScale->setObjectName(QStringLiteral("1152"));
    editLayout->addWidget(m_pEnableEdit);
    editLayout->addWidget(m_pZoomScale);
    layout->addWidget(edit);

    connect(m_pFhPlane, &QRadioButton::clicked, this, [this] { OnBnClickedFhPlane(); });
    connect(m_pSnPlane, &QRadioButton::clicked, this, [this] { OnBnClickedSnPlane(); });
    connect(m_pRicketts5, &QCheckBox::clicked, this, [this] { OnBnClickedRicketts5(); });
    connect(m_pEnableEdit, &QCheckBox::clicked, this, [this] { OnBnClickedEnableEdit(); });
    connect(m_pZoomScale, &QCheckBox::clicked, this, [this] { OnBnClickedZoomScale(); });
    connect(m_pLineWidthCombo, &QComboBox::activated, this, [this] { OnCbnSelchangeLineWidth(); });
    connect(m_pBaseCombo, &QComboBox::activated, this, [this] { OnCbnSelchangeBaseLayer(); });
    connect(m_pList, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem* item, int column) {
        OnNMClickProgressList(m_pList->indexOfTopLevelItem(item), column);
    });
    // Rows sorted by a header click: the layers are drawn and aligned in the rows' new order.
    connect(m_pList, &CReportCtrl::ReportSorted, this, [this] { ReorderLayerSets(); });
    // Every change of a row's check box, by mouse or keyboard, shows or hides its progress.
    connect(m_pList, &QTreeWidget::itemChanged, this, [this](QTreeWidgetItem* item, int column) {
        // m_filling is true while AddProgressRows builds the rows. That method sets each row's
        // visibility itself, so the check boxes it sets do not reach the handler here.
        if (column == ColumnShown && !m_filling)
            OnProgressCheckChanged(m_pList->indexOfTopLevelItem(item));
    });
}

bool CProcessCompareDLg::Create() {
    // Returns false if any step of the initialisation fails.
    return OnInitDialog();
}

bool CProcessCompareDLg::OnInitDialog() {
    // The line width entries are filled while the combo's signals are blocked, so
    // OnCbnSelchangeLineWidth does not run. Next the progresses are loaded into rows, every layer
    // gets its ruler, and every layer is superimposed on the SN plane. Any failing step returns
    // false.
    BeginReports();
    {
        const QSignalBlocker block(m_pLineWidthCombo);
        m_pLineWidthCombo->clear();
        for (const CLangText& text : kLineWidthTexts)
            m_pLineWidthCombo->addItem(theApp.LangStr(text));
        m_pLineWidthCombo->setCurrentIndex(kMiddleLineWidthEntry);
    }
    if (FillProgressList() != 0)
        return false;
    for (superimpose_layer_def& layer : m_pView->Layers())
        if (InitRuler(layer) != 0)
            return false;
    m_planeFlag = 1;
    for (superimpose_layer_def& layer : m_pView->Layers())
        if (Superimpose(layer) != 0)
            return false;
    m_pView->SetModified(false);
    RedrawView();

    adjustSize();
    // The dialog is at least 460 pixels wide.
    resize(std::max(width(), 460), height());
    if (QWidget* main = parentWidget()) {
        // The frame, title bar included, stands 10 pixels inside the main window's lower right
        // corner, and all of it on the screen.
        const QMargins frame = WindowFrameMargins(this);
        const QSize outer = size().grownBy(frame);
        const QRect client = main->rect();
        // For example, with a main window of 1200x800 and a dialog frame of 480x600, the corner is
        // (710, 190) in the main window. setGeometry excludes the frame, so the frame's left and
        // top margins are added back.
        const QPoint corner = main->mapToGlobal(
            QPoint(client.width() - outer.width() - 10, client.height() - outer.height() - 10));
        setGeometry(QRect(corner + QPoint(frame.left(), frame.top()), size()));
        FitWindowOnScreen(this);
    }
    m_pSnPlane->setChecked(true);
    ShowLandmarkKeys(kSNPlanePair.translation, kSNPlanePair.rotation);
    m_pEnableEdit->setChecked(m_pView->m_editMode == 1);
    // Superimpose has already cleared this flag and the box; they are set again here after the
    // dialog is placed.
    m_pView->m_zoomWhileRotating = false;
    UncheckZoomScale();
    return true;
}

int CProcessCompareDLg::FillProgressList() {
    // Returns -1 without a view. In that case no rows are added.
    if (!m_pView)
        return -1;
    m_pList->SetListExStyle(m_pList->GetListExStyle() | REPORT_EX_FULLROWSELECT | REPORT_EX_CHECKBOXES |
                            REPORT_EX_GRIDLINES);
    AddColumns();
    InitRowMoveButtons(m_pUp, m_pDown);
    AddProgressRows(true);
    RedrawView();
    return 0;
}

void CProcessCompareDLg::AddColumns() {
    // Each column is as wide as its title plus a quarter of the font height plus the header
    // padding. For example, a 16-pixel font and a 35-pixel title give 35 + 4 + 16 = 55. The image
    // column is always 300 pixels wide.
    const QFontMetrics metrics(m_pList->font());
    const int quarter = metrics.height() / 4;
    const QString titles[] = {
        QString(),
        theApp.LangStr(QStringLiteral("图层"), QStringLiteral("Layer")),
        theApp.LangStr(QStringLiteral("颜色"), QStringLiteral("Color")),
        theApp.LangStr(QStringLiteral("进展"), QStringLiteral("Progress")),
        theApp.LangStr(QStringLiteral("图像"), QStringLiteral("Image")),
    };
    // The check box column holds the box itself, whatever the width of a character.
    const int boxWidth = style()->pixelMetric(QStyle::PM_IndicatorWidth) + 2 * kHeaderPadding;
    for (int column = ColumnShown; column <= ColumnImage; ++column) {
        int width = metrics.horizontalAdvance(titles[column]) + quarter + kHeaderPadding;
        if (column == ColumnShown)
            width = std::max(metrics.horizontalAdvance(QStringLiteral("能")) + quarter, boxWidth);
        else if (column == ColumnImage)
            width = kImageColumnWidth;
        m_pList->AddColumn(column, titles[column], Qt::AlignLeft, width);
    }
}

void CProcessCompareDLg::AddProgressRows(bool setLineWidth) {
    // Rows are added only for progresses that load. A progress that fails to load leaves no row,
    // so row numbers can skip nothing but can be fewer than the patient's progresses. Only the
    // first kShownAtStart rows start checked and visible.
    m_filling = true;
    for (CPatientProcess& progress : m_patient.Processes) {
        if (LoadProgress(progress) != 0)
            continue;
        const int row = m_pList->InsertRow(m_pList->CountRowsInState(REPORT_ROW_ALL), QString());
        if (row < 0)
            continue;
        const int key = progress.ProcessIndex;
        m_pList->SetCellText(row, ColumnLayer, QString::number(row + 1));
        m_pList->SetCellText(row, ColumnColor, QString());
        m_pList->SetCellText(row, ColumnProgress, progress.ProcessName);
        m_pList->SetCellText(row, ColumnImage, progress.ImagePath);
        // The row data holds the progress index as the row's key. Sorting and moving change a
        // row's position but not its key, so RowKeys and RowOfKey link rows to tracings through
        // it.
        m_pList->SetRowData(row, static_cast<uint32_t>(key));
        // Only the first filling sets the middle line width. A refresh leaves line widths alone.
        if (setLineWidth)
            SetProgressLineWidth(key, LineWidthLevelAt(kMiddleLineWidthEntry));
        const bool shown = row < kShownAtStart;
        m_pList->SetRowCheck(row, shown);
        SetProgressVisible(key, shown);
    }
    // Colours once every row is known: names that are not stages take colours no row uses.
    const int rows = m_pList->CountRowsInState(REPORT_ROW_ALL);
    std::vector<QString> names;
    for (int row = 0; row < rows; ++row)
        names.push_back(m_pList->GetCellText(row, ColumnProgress));
    const std::vector<CColorRef> colours = DefaultLayerColors(names);
    for (int row = 0; row < rows; ++row) {
        m_pList->SetCellBackColor(row, ColumnColor, colours[static_cast<size_t>(row)], true);
        SetProgressColor(static_cast<int>(m_pList->GetRowData(row)), colours[static_cast<size_t>(row)]);
    }
    m_filling = false;
    // Names longer than their column title still show whole.
    const QFontMetrics metrics(m_pList->font());
    for (int column : {ColumnLayer, ColumnProgress}) {
        int width = m_pList->columnWidth(column);
        for (int row = 0; row < rows; ++row)
            width = std::max(width,
                             metrics.horizontalAdvance(m_pList->GetCellText(row, column)) + kHeaderPadding);
        m_pList->setColumnWidth(column, width);
    }
}

// Creates the patient's superimposition folder and then the stage subfolder inside it. If either
// fails, the message is shown and -1 is returned. Otherwise the progress records its folder, the
// view's layer files are pointed at a prefix built from that folder and the image path, and the
// layers are loaded.
int CProcessCompareDLg::LoadProgress(CPatientProcess& progress) {
    if (!m_pView)
        return -1;
    QString stageFolder;
    const QString folder = m_patient.GetSuperimposeDir();
    if (CreateFolderIfMissing(folder)) {
        stageFolder = progress.AppendStageFolder(folder);
        if (!CreateFolderIfMissing(stageFolder))
            stageFolder.clear();
    }
    // Without its own folder the layers would still point at the files of the progress before.
    if (stageFolder.isEmpty()) {
        theApp.LangMessageBox(QStringLiteral("重叠文件夹不能为空！"),
                              QStringLiteral("The superimposition folder can't be null!"));
        return -1;
    }
    progress.SuperimposeDir = stageFolder;
    m_pView->SetLayerFilePaths(RegionFilePrefix(stageFolder, progress.ImagePath));
    return m_pView->LoadSuperimposeLayers(progress) ? 0 : -1;
}

bool CProcessCompareDLg::RefreshLayerList() {
    // Rebuilds everything. The overlays are hidden, the remembered rows are reset, all rows are
    // deleted, the layers are cleared and then reloaded, their rulers are set, and each layer is
    // superimposed again on the plane checked now.
    if (!m_pView)
        return false;
    BeginReports();
    m_pColorCombo->hide();
    m_pUp->hide();
    m_pDown->hide();
    m_hotRow = -1;
    m_lastRow = m_lastColumn = -1;
    m_pList->DeleteRows(REPORT_ROW_ALL);
    // Loading adds to the layers: whatever they still hold would be there twice.
    m_pView->ClearLayerPointSets();
    m_pView->m_zoomWhileRotating = true;
    AddProgressRows(false);
    for (superimpose_layer_def& layer : m_pView->Layers())
        if (InitRuler(layer) != 0)
            return false;
    std::vector<superimpose_layer_def>& layers = m_pView->Layers();
    if (!layers.empty()) {
        // The plane choice changes only the first layer's landmarks: FH checked gives index 0,
        // anything else index 1.
        m_planeFlag = m_pFhPlane->isChecked() ? 0 : 1;
        layers.front().region.translationLandmark = kPlanePairs[m_planeFlag].translation;
        layers.front().region.rotationLandmark = kPlanePairs[m_planeFlag].rotation;
    }
    for (superimpose_layer_def& layer : layers)
        if (Superimpose(layer) != 0)
            return false;
    m_pView->SetModified(false);
    // Each Superimpose call above has unchecked the box, so this reads false.
    m_pView->m_zoomWhileRotating = m_pZoomScale->isChecked();
    return true;
}

// --- Alignment ------------------------------------------------------------------------------

int CProcessCompareDLg::InitRuler(superimpose_layer_def& layer) {
    // Scales the layer's tracings to a common ruler. Each tracing left out is reported once, as
    // either a zero-length ruler or missing ruler points, and its row is unchecked. A base layer
    // is set only when the status is Ok or TooFewTracings and there is a reference. The base combo
    // then gets each aligned row's label, with no duplicates, and selects the first. Once a view
    // exists, this returns 0 in every case.
    if (!m_pView)
        return -1;
    const superimpose_step_result result = ScaleLayerToCommonRuler(layer, RowKeys(), m_pView->m_zoom);
    const auto reportNoLength = [this](const CurvedObjectInfo& t) {
        ReportOnce(theApp.LangFormatStr(
            QStringLiteral("进展'%s'的标尺长度为零，无法重叠！"),
            QStringLiteral("The ruler of progress '%s' has no length, it can't be superimposed!"),
            t.progressName));
    };
    const QString key0 =
        m_pView->m_pEngine ? m_pView->m_pEngine->GetPointNameByIndex(kRulerPoint1) : QString();
    const QString key1 =
        m_pView->m_pEngine ? m_pView->m_pEngine->GetPointNameByIndex(kRulerPoint2) : QString();
    for (const CurvedObjectInfo* t : result.leftOut) {
        if (FindLandmarkPoint(*t, kRulerPoint1) && FindLandmarkPoint(*t, kRulerPoint2))
            reportNoLength(*t);
        else
            ReportOnce(
                theApp.LangFormatStr(QStringLiteral("重叠标尺初始化，标尺点'%s'/"),
                                     QStringLiteral("Superimposition ruler initialize, ruler points '%s'/"),
                                     key0) +
                theApp.LangFormatStr(QStringLiteral("'%s'在进展"), QStringLiteral("'%s' in progress"), key1) +
                theApp.LangFormatStr(QStringLiteral("'%s'中未找到！"), QStringLiteral("'%s' not be found!"),
                                     t->progressName));
        // The step hid it: its row follows.
        const int row = RowOfKey(t->progressIndex);
        if (row >= 0) {
            // Blocked so that itemChanged does not reach OnProgressCheckChanged, which would set
            // the visibility and colour again.
            const QSignalBlocker block(m_pList);
            m_pList->SetRowCheck(row, false);
        }
    }
    if (result.status == superimpose_status::DegenerateReference && result.reference)
        reportNoLength(*result.reference);
    const bool based =
        result.status == superimpose_status::Ok || result.status == superimpose_status::TooFewTracings;
    if (!based || !result.reference)
        return 0;
    m_baseKey = result.reference->progressIndex;
    for (const CurvedObjectInfo* t : result.aligned) {
        const QString label = RowLabel(RowOfKey(t->progressIndex));
        if (!label.isEmpty() && m_pBaseCombo->findText(label, Qt::MatchExactly) < 0)
            m_pBaseCombo->addItem(label);
    }
    if (m_pBaseCombo->count() > 0)
        m_pBaseCombo->setCurrentIndex(0);
    return 0;
}

int CProcessCompareDLg::Superimpose(superimpose_layer_def& layer) {
    // Turns off zoom-while-rotating and its box. The layer is then aligned with the rows' keys in
    // row order, the layout size, the pane row count and the zoom. A reference with coincident
    // landmarks is reported once. Once a view exists, this returns 0 in every case.
    if (!m_pView)
        return -1;
    m_pView->m_zoomWhileRotating = false;
    UncheckZoomScale();
    const superimpose_region_def& region = layer.region;
    const superimpose_layer_result result = SuperimposeLayer(layer, RowKeys(), m_pView->LayoutRect().size(),
                                                             m_pView->PaneRowCount(), m_pView->m_zoom);
    if (result.alignment.status == superimpose_status::DegenerateReference && result.alignment.reference)
        ReportOnce(theApp.LangFormatStr(QStringLiteral(" 重叠平面'%s' "),
                                        QStringLiteral(" Superimposition plane '%s' "), region.name) +
                   theApp.LangFormatStr(QStringLiteral("在进展'%s'中的两个标志点重合！"),
                                        QStringLiteral("in progress '%s' has coincident landmarks!"),
                                        result.alignment.reference->progressName));
    RedrawView();
    ShowLandmarkKeys(region.translationLandmark, region.rotationLandmark);
    return 0;
}

// --- Rows and progresses ----------------------------------------------------------------------

CColorRef CProcessCompareDLg::GetStageColor(const QString& processName) {
    return StageColor(processName);
}

QString CProcessCompareDLg::GetCellColorName(int row, int column) const {
    // A cell with no colour reads as CColorRef(0).
    return NamedColorName(m_pList->GetCellBackColor(row, column).value_or(CColorRef(0)));
}

void CProcessCompareDLg::SetCellColorByName(int row, int column, const QString& name) {
    m_pList->SetCellBackColor(row, column, NamedColorValue(name), true);
}

// The colour goes to every layer's point sets with this key, and to their teeth.
void CProcessCompareDLg::SetProgressColor(int key, CColorRef colour) {
    if (!m_pView)
        return;
    for (superimpose_layer_def& layer : m_pView->Layers()) {
        CPlovitanView::SetPointSetColor(layer.pointSets, key, colour);
        m_pView->SetToothColor(layer.pointSets, key, colour, 0);
    }
}

void CProcessCompareDLg::SetProgressLineWidth(int key, int level) {
    if (!m_pView)
        return;
    for (superimpose_layer_def& layer : m_pView->Layers())
        CPlovitanView::SetPointSetLineWidth(layer.pointSets, key, level);
}

void CProcessCompareDLg::SetProgressVisible(int key, bool visible) {
    if (!m_pView)
        return;
    for (superimpose_layer_def& layer : m_pView->Layers())
        CPlovitanView::SetPointSetVisible(layer.pointSets, key, visible);
}

void CProcessCompareDLg::SetProgressBaseLayer(int key, bool base) {
    if (!m_pView)
        return;
    for (superimpose_layer_def& layer : m_pView->Layers())
        CPlovitanView::SetPointSetBaseLayer(layer.pointSets, key, base);
}

// Keys in the current row order. SuperimposeLayer, ScaleLayerToCommonRuler and
// ReorderLayerTracings take this order.
std::vector<int> CProcessCompareDLg::RowKeys() const {
    std::vector<int> keys;
    const int rows = m_pList->CountRowsInState(REPORT_ROW_ALL);
    for (int row = 0; row < rows; ++row)
        keys.push_back(static_cast<int>(m_pList->GetRowData(row)));
    return keys;
}

// A linear search that returns the first matching row, or -1 if no row has the key.
int CProcessCompareDLg::RowOfKey(int key) const {
    const std::vector<int> keys = RowKeys();
    for (size_t row = 0; row < keys.size(); ++row)
        if (keys[row] == key)
            return static_cast<int>(row);
    return -1;
}

// Progress name and image path joined by " - ", so "Stage 2" with "x.bmp" gives "Stage 2 - x.bmp".
// An index out of range gives an empty string. The base combo's items are matched against this
// text.
QString CProcessCompareDLg::RowLabel(int row) const {
    if (row < 0 || row >= m_pList->CountRowsInState(REPORT_ROW_ALL))
        return QString();
    return m_pList->GetCellText(row, ColumnProgress) + QStringLiteral(" - ") +
           m_pList->GetCellText(row, ColumnImage);
}

void CProcessCompareDLg::OnMoveUp() {
    // Moves the row under the mouse, not the selected row.
    if (!m_pView || m_hotRow < 0)
        return;
    m_pList->MoveRowUp(m_hotRow, 1);
    ReorderLayerSets();
}

void CProcessCompareDLg::OnMoveDown() {
    if (!m_pView || m_hotRow < 0)
        return;
    m_pList->MoveRowDown(m_hotRow, 1);
    ReorderLayerSets();
}

// Renumbers the Layer column from 1 in the new row order, then puts each layer's tracings into
// that same order.
void CProcessCompareDLg::ReorderLayerSets() {
    if (!m_pView)
        return;
    const std::vector<int> keys = RowKeys();
    for (size_t row = 0; row < keys.size(); ++row)
        m_pList->SetCellText(static_cast<int>(row), ColumnLayer, QString::number(row + 1));
    for (superimpose_layer_def& layer : m_pView->Layers())
        ReorderLayerTracings(layer, keys);
    RedrawView();
}

// --- Handlers ---------------------------------------------------------------------------------

void CProcessCompareDLg::OnProgressCheckChanged(int row) {
    // The colour is taken from the cell again, along with the visibility.
    if (!m_pView || row < 0 || row >= m_pList->CountRowsInState(REPORT_ROW_ALL))
        return;
    const int key = static_cast<int>(m_pList->GetRowData(row));
    SetProgressVisible(key, m_pList->GetRowCheck(row));
    SetProgressColor(key, m_pList->GetCellBackColor(row, ColumnColor).value_or(CColorRef(0)));
    RedrawView();
}

void CProcessCompareDLg::OnNMClickProgressList(int row, int column) {
    // Remembers the clicked cell for the colour handlers. In the colour column, the combo is laid
    // over the cell and preselected to the cell's colour name without firing activated, then shown
    // and focused. findText returns -1 for a name the combo lacks, which leaves it with no
    // selection.
    if (row < 0 || row >= m_pList->CountRowsInState(REPORT_ROW_ALL))
        return;
    m_lastRow = row;
    m_lastColumn = column;
    if (column == ColumnColor) {
        const QRect cell = m_pList->visualRect(m_pList->model()->index(row, column));
        m_pColorCombo->setGeometry(cell);
        {
            const QSignalBlocker block(m_pColorCombo);
            m_pColorCombo->setCurrentIndex(m_pColorCombo->findText(GetCellColorName(row, column)));
        }
        m_pColorCombo->show();
        m_pColorCombo->raise();
        m_pColorCombo->setFocus();
    }
    RedrawView();
}

void CProcessCompareDLg::OnLvnHotTrackProgressList(int row, int column) {
    // The buttons hide away from rows and over the colour column, where the combo opens. Otherwise
    // they sit beside the hovered row's Layer cell.
    if (row < 0 || column == ColumnColor) {
        m_pUp->hide();
        m_pDown->hide();
        return;
    }
    m_hotRow = row;
    ShowRowMoveButtons(m_pUp, m_pDown, m_pList->visualRect(m_pList->model()->index(row, ColumnLayer)));
}

void CProcessCompareDLg::OnCbnSelchangeLayerColor() {
    // The cell is set first and then read back, so the tracings take exactly the colour the cell
    // stored.
    SetCellColorByName(m_lastRow, m_lastColumn, m_pColorCombo->currentText());
    if (m_lastRow >= 0 && m_lastRow < m_pList->CountRowsInState(REPORT_ROW_ALL)) {
        SetProgressColor(static_cast<int>(m_pList->GetRowData(m_lastRow)),
                         m_pList->GetCellBackColor(m_lastRow, ColumnColor).value_or(CColorRef(0)));
        RedrawView();
    }
}

void CProcessCompareDLg::OnCbnKillfocusLayerColor() {
    const QRect cell = m_pList->visualRect(m_pList->model()->index(m_lastRow, m_lastColumn));
    // A focus loss while the cursor is still over the edited cell keeps the combo open. Otherwise
    // the choice is written to the cell and the combo is hidden.
    if (cell.contains(m_pList->viewport()->mapFromGlobal(QCursor::pos())))
        return;
    SetCellColorByName(m_lastRow, m_lastColumn, m_pColorCombo->currentText());
    m_pColorCombo->hide();
}

void CProcessCompareDLg::OnBnClickedEnableEdit() {
    if (!m_pView)
        return;
    // The view has no edit lock of its own: edit mode alone lets tracings be rotated.
    m_pView->m_editMode = m_pEnableEdit->isChecked() ? 1 : 0;
    RedrawView();
}

void CProcessCompareDLg::OnBnClickedFhPlane() {
    SelectPlane(0);
}

void CProcessCompareDLg::OnBnClickedSnPlane() {
    SelectPlane(1);
}

void CProcessCompareDLg::SelectPlane(int planeFlag) {
    // Nothing happens for the plane already chosen or when there are no layers. Only the first
    // layer's landmarks are changed, and only that layer is superimposed again.
    if (!m_pView || m_planeFlag == planeFlag || m_pView->Layers().empty())
        return;
    BeginReports();
    superimpose_layer_def& layer = m_pView->Layers().front();
    layer.region.translationLandmark = kPlanePairs[planeFlag].translation;
    layer.region.rotationLandmark = kPlanePairs[planeFlag].rotation;
    m_planeFlag = planeFlag;
    Superimpose(layer);
}

void CProcessCompareDLg::OnCbnSelchangeBaseLayer() {
    // The first row whose label matches and whose key is not the current base becomes the base.
    // The old base's flag is cleared before the new one is set. Choosing the current base's own
    // label changes nothing.
    if (m_pBaseCombo->currentIndex() < 0)
        return;
    const QString label = m_pBaseCombo->currentText();
    const std::vector<int> keys = RowKeys();
    for (size_t row = 0; row < keys.size(); ++row) {
        if (RowLabel(static_cast<int>(row)) == label && keys[row] != m_baseKey) {
            SetProgressBaseLayer(m_baseKey, false);
            SetProgressBaseLayer(keys[row], true);
            m_baseKey = keys[row];
            break;
        }
    }
    RedrawView();
}

void CProcessCompareDLg::OnBnClickedZoomScale() {
    // Toggles the view's flag instead of reading the box.
    if (m_pView)
        m_pView->m_zoomWhileRotating = !m_pView->m_zoomWhileRotating;
}

void CProcessCompareDLg::OnCbnSelchangeLineWidth() {
    // The chosen level goes to every row's progress, shown or not.
    const int level = LineWidthLevelAt(m_pLineWidthCombo->currentIndex());
    for (int key : RowKeys())
        SetProgressLineWidth(key, level);
    RedrawView();
}

void CProcessCompareDLg::OnBnClickedRicketts5() {
    if (!m_pView)
        return;
    BeginReports();
    // The click has already toggled the box, and setChecked then makes it match the view's flag.
    // After the view applies its plane, every layer is superimposed again.
    m_pView->m_ricketts5 = !m_pView->m_ricketts5;
    m_pRicketts5->setChecked(m_pView->m_ricketts5);
    m_pView->ApplySuperimposePlane();
    for (superimpose_layer_def& layer : m_pView->Layers())
        Superimpose(layer);
}

// --- Helpers and events -----------------------------------------------------------------------

void CProcessCompareDLg::ShowLandmarkKeys(int translationLandmark, int rotationLandmark) {
    if (!m_pView || !m_pView->m_pEngine)
        return;
    m_pTranslationEdit->setText(m_pView->m_pEngine->GetPointNameByIndex(translationLandmark));
    m_pRotationEdit->setText(m_pView->m_pEngine->GetPointNameByIndex(rotationLandmark));
}

void CProcessCompareDLg::UncheckZoomScale() {
    const QSignalBlocker block(m_pZoomScale);
    m_pZoomScale->setChecked(false);
}

void CProcessCompareDLg::ReportOnce(const QString& text) {
    // m_reported keeps every text already shown, so the same message raised by several layers or
    // tracings appears only once.
    if (m_reported.contains(text))
        return;
    m_reported.insert(text);
    ShowMessage(text);
}

void CProcessCompareDLg::RedrawView() {
    if (m_pView)
        m_pView->Redraw(false);
}

void CProcessCompareDLg::keyPressEvent(QKeyEvent* event) {
    // QDialog would reject the dialog on Escape. It is swallowed, so this tool window has no way
    // of closing from the keyboard.
    if (event->key() == Qt::Key_Escape) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

bool CProcessCompareDLg::eventFilter(QObject* watched, QEvent* event) {
    // A left press on a row button moves the hovered row. Focus leaving the colour combo commits
    // its choice. Mouse moves and leaves over the list drive the buttons. Every event is still
    // passed on to QDialog.
    if (event->type() == QEvent::MouseButtonPress &&
        static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
        if (watched == m_pUp)
            OnMoveUp();
        else if (watched == m_pDown)
            OnMoveDown();
    } else if (watched == m_pColorCombo && event->type() == QEvent::FocusOut) {
        // Opening its own list takes the focus away only for a moment.
        if (static_cast<QFocusEvent*>(event)->reason() != Qt::PopupFocusReason)
            OnCbnKillfocusLayerColor();
    } else if (watched == m_pList->viewport()) {
        // Mouse tracking, set on the viewport in BuildControls, delivers these moves with no
        // button held.
        if (event->type() == QEvent::MouseMove) {
            const QModelIndex index =
                m_pList->indexAt(static_cast<QMouseEvent*>(event)->position().toPoint());
            OnLvnHotTrackProgressList(index.isValid() ? index.row() : -1,
                                      index.isValid() ? index.column() : -1);
        } else if (event->type() == QEvent::Leave) {
            // Leaving for one of the buttons keeps them.
            if (!m_pUp->underMouse() && !m_pDown->underMouse())
                OnLvnHotTrackProgressList(-1, -1);
        }
    }
    return QDialog::eventFilter(watched, event);
}
