// "Digitize Setup": method, ruler length and measure mode of the view being digitized.
#include "gui/view/DigitalInitDlg.h"

#include "core/app/PlovitanApp.h"
#include "core/engine/CephEngine.h"
#include "core/engine/DigitalDrawSetting.h"
#include "core/platform/Format.h"
#include "core/tracing/CurvedObjectInfo.h"
#include "core/view/DigitizeLists.h"
#include "core/view/IPlovitanView.h"
#include "gui/shell/IMainWindow.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {

QStringList ListTexts(const QListWidget* list) {
    QStringList texts;
    for (int i = 0; i < list->count(); ++i)
        texts << list->item(i)->text();
    return texts;
}

QListWidget* MakeList(QAbstractItemView::SelectionMode mode, const char* name) {
    auto* list = new QListWidget;
    list->setSelectionMode(mode);
    list->setObjectName(QLatin1String(name));
    return list;
}

QGroupBox* Group(const QString& title, QWidget* content) {
    auto* box = new QGroupBox(title);
    auto* layout = new QVBoxLayout(box);
    layout->addWidget(content);
    return box;
}

// Selects the rows, the first of them once more so that it scrolls into view.
void SelectRows(QListWidget* list, const std::vector<int>& rows) {
    list->setUpdatesEnabled(false);
    list->clearSelection();
    // Each index in rows must be a row of the list, because item() of a row outside it gives no
    // item to select.
    for (int row : rows)
        list->item(row)->setSelected(true);
    // Only the first selected row is scrolled to. With no rows the list is left unselected and
    // unscrolled.
    if (!rows.empty())
        list->scrollToItem(list->item(rows.front()));
    list->setUpdatesEnabled(true);
}

// A radio button of an exclusive pair that can also be left unchecked.
void SetRadio(QRadioButton* button, bool on) {
    // An auto-exclusive button that is checked ignores being unchecked by code. Lifting
    // exclusivity around setChecked lets both mode buttons be left off, as happens for mode 0.
    button->setAutoExclusive(false);
    button->setChecked(on);
    button->setAutoExclusive(true);
}

} // namespace

CDigitalInitDlg::CDigitalInitDlg(digital_draw_setting* setting, QWidget* parent)
    : QDialog(parent), m_pSetting(setting) {
    // Without a main window the engine stays null, so OnInitDialog fails and exec returns Rejected
    // without showing the dialog.
    if (IMainWindow* main = MainWindow())
        m_pEngine = &main->Engine();
    setWindowTitle(QStringLiteral("Digitize Setup"));
    setObjectName(QStringLiteral("DigitizeSetup"));

    m_analysisList = MakeList(QAbstractItemView::SingleSelection, "AnalysisList");
    m_measureList = MakeList(QAbstractItemView::MultiSelection, "MeasureList");
    m_pointList = MakeList(QAbstractItemView::MultiSelection, "PointList");
    // The filters sit on the viewports because that is where the mouse presses of a list view
    // arrive.
    m_measureList->viewport()->installEventFilter(this);
    m_pointList->viewport()->installEventFilter(this);
    // Nor can the keyboard move their selection.
    m_measureList->setFocusPolicy(Qt::NoFocus);
    m_pointList->setFocusPolicy(Qt::NoFocus);

    m_rulerEdit = new QLineEdit;
    m_rulerEdit->setObjectName(QStringLiteral("RulerEdit"));
    auto* ruler = new QWidget;
    auto* rulerLine = new QHBoxLayout(ruler);
    rulerLine->setContentsMargins(0, 0, 0, 0);
    rulerLine->addWidget(new QLabel(QStringLiteral("Unit：")));
    rulerLine->addWidget(m_rulerEdit);
    rulerLine->addWidget(new QLabel(QStringLiteral("mm")));

    m_fullMode = new QRadioButton(QStringLiteral("Full mode"));
    m_simpleMode = new QRadioButton(QStringLiteral("Simple mode"));
    auto* modes = new QWidget;
    auto* modeColumn = new QVBoxLayout(modes);
    modeColumn->setContentsMargins(0, 0, 0, 0);
    modeColumn->addWidget(m_fullMode);
    modeColumn->addWidget(m_simpleMode);

    m_startButton = new QPushButton(QStringLiteral("Start"));
    // Start is the default button, so Enter in the ruler edit runs OnBnClickedOk.
    m_startButton->setDefault(true);
    m_cancelButton = new QPushButton(QStringLiteral("Cancel"));
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_startButton);
    buttons->addWidget(m_cancelButton);

    auto* right = new QVBoxLayout;
    right->addWidget(Group(QStringLiteral("4. Ruler Length"), ruler));
    right->addWidget(Group(QStringLiteral("5. Measure mode"), modes));
    right->addStretch();
    right->addLayout(buttons);

    auto* layout = new QHBoxLayout(this);
    // The stretch factors 2, 3, 2 and 2 make the measurement column the widest.
    layout->addWidget(Group(QStringLiteral("1. Ceph Analyses"), m_analysisList), 2);
    layout->addWidget(Group(QStringLiteral("2. Measurements"), m_measureList), 3);
    layout->addWidget(Group(QStringLiteral("3. Landmarks"), m_pointList), 2);
    layout->addLayout(right, 2);
    resize(750, 320);

    // Only the analysis list is connected: choosing a method refills the other two lists.
    connect(m_analysisList, &QListWidget::itemSelectionChanged, this, &CDigitalInitDlg::OnSelchangeAnalysis);
    connect(m_fullMode, &QRadioButton::clicked, this, &CDigitalInitDlg::OnBnClickedFullMode);
    connect(m_simpleMode, &QRadioButton::clicked, this, &CDigitalInitDlg::OnBnClickedSimpleMode);
    connect(m_startButton, &QPushButton::clicked, this, &CDigitalInitDlg::OnBnClickedOk);
    connect(m_cancelButton, &QPushButton::clicked, this, &QDialog::reject);
}

CDigitalInitDlg::~CDigitalInitDlg() = default;

// The controls are filled before the dialog opens. If there is no engine or no record, the dialog
// never appears and the caller gets Rejected.
int CDigitalInitDlg::exec() {
    if (!OnInitDialog())
        return QDialog::Rejected;
    return QDialog::exec();
}

bool CDigitalInitDlg::OnInitDialog() {
    if (!m_pEngine || !m_pSetting)
        return false;
    // The blocker keeps clear and setCurrentRow from running OnSelchangeAnalysis while the lists
    // are half built. The lists are filled once, further down, instead.
    const QSignalBlocker blockAnalyses(m_analysisList);
    m_analysisList->clear();
    m_pointList->clear();
    m_measureList->clear();

    for (const ceph_method_def& method : m_pEngine->m_methods)
        m_analysisList->addItem(method.MethodName);
    const int row = FindListString(ListTexts(m_analysisList), m_pSetting->MethodName);
    // A method that isn't in the engine's list falls back to Downs. An empty name falls back
    // silently, without the message. The fallback also writes Full mode, 1, into the record.
    if (row < 0) {
        if (!m_pSetting->MethodName.isEmpty())
            theApp.LangMessageBoxStr(
                QStringLiteral("不支持测量方法'%s'，默认使用'Downs'！"),
                QStringLiteral("The Ceph method '%s' isn't supported, using 'Downs' defaultly!"),
                m_pSetting->MethodName);
        setFocus();
        const QString downs = QStringLiteral("Downs");
        // If the engine has no Downs method, no row gets selected, but the name used and saved is
        // still Downs.
        const int downsRow = FindListString(ListTexts(m_analysisList), downs);
        if (downsRow >= 0)
            m_analysisList->setCurrentRow(downsRow);
        m_methodName = downs;
        m_pSetting->MethodName = downs;
        m_pSetting->MeasureMode = 1;
    } else {
        m_analysisList->setCurrentRow(row);
        m_methodName = m_pSetting->MethodName;
    }
    // The mode is read after the fallback, so an unknown method always starts in mode 1.
    m_mode = m_pSetting->MeasureMode;

    for (const ceph_point_def& point : m_pEngine->m_points)
        m_pointList->addItem(point.point_name);
    m_measureList->addItems(CatalogueMeasureNames(*m_pEngine));

    // The mode is tested bit by bit: mode 1 checks Full, mode 2 checks Simple, and mode 0 leaves
    // both unchecked.
    SetModeButtons(m_mode);
    FillLandmarkList();
    FillMeasurementList();

    // A ruler length of zero counts as unset and becomes 20 mm.
    if (m_pSetting->RulerLength == 0.0)
        m_pSetting->RulerLength = 20.0;
    // The opening text is kept so OnBnClickedOk can tell whether the ruler was edited. The
    // comparison is by text, so typing "20" over "20.0" counts as a change.
    m_openingRuler = FormatText(QStringLiteral("%3.1f"), {m_pSetting->RulerLength});
    m_rulerEdit->setText(m_openingRuler);
    return true;
}

void CDigitalInitDlg::FillLandmarkList() {
    // The old selection is cleared first, so an engine or method that can't be found leaves no
    // landmark selected.
    m_pointList->clearSelection();
    if (!m_pEngine)
        return;
    const setup_list_selection found =
        SelectMethodLandmarks(*m_pEngine, m_methodName, m_mode, ListTexts(m_pointList));
    if (!found.hasMethod)
        return;
    // Each key reported missing gets its own message box, one after another, before the rows that
    // were found are selected.
    for (const QString& key : found.missing)
        theApp.LangMessageBoxStr(QStringLiteral("%s"), QStringLiteral("%s"),
                                 theApp.LangFormatStr(QStringLiteral("测量方法'%s'，"),
                                                      QStringLiteral("Ceph method '%s', "), m_methodName) +
                                     theApp.LangFormatStr(QStringLiteral("没有找到点'%s'！"),
                                                          QStringLiteral("point '%s' wasn't found!"), key));
    SelectRows(m_pointList, found.rows);
}

void CDigitalInitDlg::FillMeasurementList() {
    // This works like FillLandmarkList, but the measurements don't depend on the measure mode.
    m_measureList->clearSelection();
    if (!m_pEngine)
        return;
    const setup_list_selection found =
        SelectMethodMeasures(*m_pEngine, m_methodName, ListTexts(m_measureList));
    if (!found.hasMethod)
        return;
    for (const QString& name : found.missing)
        theApp.LangMessageBoxStr(
            QStringLiteral("%s"), QStringLiteral("%s"),
            theApp.LangFormatStr(QStringLiteral("测量方法'%s'，"), QStringLiteral("Ceph method '%s', "),
                                 m_methodName) +
                theApp.LangFormatStr(QStringLiteral("没有找到测量项'%s'！"),
                                     QStringLiteral("measurement item '%s' wasn't found!"), name));
    SelectRows(m_measureList, found.rows);
}

// When neither button is checked, m_mode keeps its previous value.
void CDigitalInitDlg::ReadModeButtons() {
    if (m_fullMode->isChecked())
        m_mode = 1;
    else if (m_simpleMode->isChecked())
        m_mode = 2;
}

void CDigitalInitDlg::SetModeButtons(int mode) {
    SetRadio(m_fullMode, (mode & 1) != 0);
    SetRadio(m_simpleMode, (mode & 2) != 0);
}

void CDigitalInitDlg::OnSelchangeAnalysis() {
    const QList<QListWidgetItem*> selected = m_analysisList->selectedItems();
    if (selected.isEmpty())
        return;
    m_methodName = selected.front()->text();
    // The mode is read from the buttons again before refilling, so the landmark list follows
    // whichever mode is checked now.
    ReadModeButtons();
    FillLandmarkList();
    FillMeasurementList();
}

void CDigitalInitDlg::OnBnClickedFullMode() {
    // Clicking the mode that is already chosen does nothing. Only the landmark list depends on the
    // mode, so the measurement list is left as it is.
    if (m_mode != 1) {
        m_mode = 1;
        FillLandmarkList();
    }
}

void CDigitalInitDlg::OnBnClickedSimpleMode() {
    if (m_mode != 2) {
        m_mode = 2;
        FillLandmarkList();
    }
}

void CDigitalInitDlg::OnBnClickedOk() {
    IPlovitanView* view = MainWindow() ? MainWindow()->GetActiveView() : nullptr;
    // Without an active view the click is ignored and the dialog stays open.
    if (!view || !m_pSetting || !m_pEngine)
        return;
    const QList<QListWidgetItem*> selected = m_analysisList->selectedItems();
    if (selected.isEmpty())
        return;
    // The choices change what a save writes only once the tracing holds something: before the
    // first landmark there is nothing to lose, and the view is not marked.
    const bool holdsTracing = m_pSetting->pCurrentTracing && !m_pSetting->pCurrentTracing->objects.empty();
    const auto changed = [&] {
        if (holdsTracing)
            view->SetModified(true);
    };
    // Another method only chooses which landmarks are asked for next; the tracing and its values
    // stay as they are until something is placed, which marks the view then.
    const QString method = selected.front()->text();
    m_pSetting->MethodName = method;
    const QString ruler = m_rulerEdit->text();
    // The method name and the ruler length are written into the record before the mode is checked.
    // A missing mode therefore returns with these two already saved.
    m_pSetting->RulerLength = ParseRulerLength(ruler);
    if (ruler != m_openingRuler)
        changed();

    int mode = 0;
    if (m_fullMode->isChecked())
        mode = 1;
    else if (m_simpleMode->isChecked())
        mode = 2;
    // With neither mode checked the user is told to choose one, and the dialog stays open.
    if (mode == 0) {
        theApp.LangMessageBox(QStringLiteral("请选择模式：完整/简单"),
                              QStringLiteral("Please choose mode: Full / Simple"));
        return;
    }
    if (m_pSetting->MeasureMode != mode) {
        m_pSetting->MeasureMode = mode;
        changed();
    }

    // The record receives its own copy of the method's landmark list. An unknown method leaves the
    // list empty and PointCount at 0.
    if (const std::vector<ceph_method_point>* points = m_pEngine->GetMethodPoints(method))
        m_pSetting->methPoint = *points;
    else
        m_pSetting->methPoint.clear();
    m_pSetting->PointCount = static_cast<int>(m_pSetting->methPoint.size());
    // Placing starts again at the method's first landmark.
    m_pSetting->NextPointIndex = 0;
    // Earlier results are dropped so that nothing computed for the previous choices remains in the
    // tracing.
    if (m_pSetting->pCurrentTracing)
        m_pSetting->pCurrentTracing->results.clear();
    accept();
}

bool CDigitalInitDlg::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_pointList->viewport() || watched == m_measureList->viewport()) {
        switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick:
            // Only left and right presses and double-clicks are swallowed. Middle-button clicks,
            // releases and wheel scrolling still reach the list.
            if (const auto* mouse = static_cast<QMouseEvent*>(event);
                mouse->button() == Qt::LeftButton || mouse->button() == Qt::RightButton)
                return true;
            break;
        default:
            break;
        }
    }
    return QDialog::eventFilter(watched, event);
}
