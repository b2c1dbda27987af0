// The landmark window of a view being digitized.
#include "gui/view/DigitalDrawDlg.h"

#include "core/app/PlovitanApp.h"
#include "core/database/PatientProcess.h"
#include "core/engine/CephEngine.h"
#include "core/view/DigitizeLists.h"
#include "core/view/DigitizePictures.h"
#include "gui/shell/IMainWindow.h"
#include "gui/view/PictureFrame.h"
#include "gui/view/PlovitanView.h"
#include "gui/widgets/MyMFCButton.h"

#include <QApplication>
#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QMainWindow>
#include <QStyle>
#include <QTabBar>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// These are the resource numbers of the two reference pictures, passed to LoadResourceImage in
// ShowLandmarkPictures.
constexpr int kLeftBitmap = 381;
constexpr int kRightBitmap = 465;

// Returns a sunken horizontal line, used to divide the pictures, the list, the magnifier and the
// buttons.
QFrame* Rule() {
    auto* line = new QFrame;
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    return line;
}

} // namespace

// The window is a tool window with a title bar and no close button. The only ways out are the two
// buttons, both of which end the editing.
CDigitalDrawDlg::CDigitalDrawDlg(QWidget* owner)
    : QDialog(owner, Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint) {
    setWindowTitle(QStringLiteral("Operation Window"));
    setObjectName(QStringLiteral("OperationWindow"));

    m_leftPicture = new CPictureFrame;
    m_rightPicture = new CPictureFrame;
    m_leftPicture->setFixedSize(150, 136);
    m_rightPicture->setFixedSize(150, 149);
    m_pointList = new QListWidget;
    m_pointList->setObjectName(QStringLiteral("PointList"));
    // Only the program chooses the landmark to place: no click, key or other input of the user's
    // selects an item (SelectItem selects through the selection model), and the list takes no focus.
    m_pointList->setSelectionMode(QAbstractItemView::NoSelection);
    m_pointList->setFocusPolicy(Qt::NoFocus);
    // The filter goes on the viewport as well as on the list, because the rows' mouse events reach
    // the viewport and not the list itself.
    m_pointList->installEventFilter(this);
    m_pointList->viewport()->installEventFilter(this);
    m_pointList->setFixedWidth(130);
    m_description = new QLabel;
    m_description->setWordWrap(true);
    m_description->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    m_magnifier = new CPictureFrame;
    m_magnifier->setFixedSize(160, 160);
    m_zoomCombo = new QComboBox;
    m_okButton = new CMyMFCButton;
    m_exitButton = new CMyMFCButton;

    auto* pictures = new QHBoxLayout;
    pictures->addWidget(m_leftPicture, 0, Qt::AlignTop);
    pictures->addWidget(m_rightPicture, 0, Qt::AlignTop);

    auto* meaning = new QVBoxLayout;
    meaning->addWidget(new QLabel(QStringLiteral("Point Meaning:")));
    meaning->addWidget(m_description, 1);
    auto* middle = new QHBoxLayout;
    middle->addWidget(m_pointList);
    middle->addLayout(meaning, 1);

    auto* zoom = new QHBoxLayout;
    zoom->addWidget(new QLabel(QStringLiteral("Zoom scale:")));
    zoom->addWidget(m_zoomCombo);
    zoom->addStretch();

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_okButton);
    buttons->addWidget(m_exitButton);
    buttons->addStretch();

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(pictures);
    layout->addWidget(Rule());
    layout->addLayout(middle, 1);
    layout->addWidget(m_magnifier, 0, Qt::AlignHCenter);
    layout->addLayout(zoom);
    layout->addWidget(Rule());
    layout->addLayout(buttons);
    resize(330, 620);

    connect(m_zoomCombo, &QComboBox::currentIndexChanged, this, &CDigitalDrawDlg::OnSelchangeZoomScale);
    // OK and Exit both run the same finish, OnEditFinished.
    connect(m_okButton, &QToolButton::clicked, this, &CDigitalDrawDlg::OnEditFinished);
    connect(m_exitButton, &QToolButton::clicked, this, &CDigitalDrawDlg::OnEditFinished);
}

// Clears the view's pointer only while it still points to this window, so that a newer window the
// view holds is left alone.
CDigitalDrawDlg::~CDigitalDrawDlg() {
    if (m_pOwnerView && m_pOwnerView->m_pDigitalDrawDlg == this)
        m_pOwnerView->m_pDigitalDrawDlg = nullptr;
}

bool CDigitalDrawDlg::OnInitDialog() {
    m_pointList->setEnabled(true);
    m_okButton->InitButton(413, theApp.LangText(QStringLiteral(" 确定 "), QStringLiteral(" OK ")),
                           theApp.LangText(QStringLiteral("编辑完成"), QStringLiteral("Edit finished")),
                           true);
    m_exitButton->InitButton(
        414, theApp.LangText(QStringLiteral("退出"), QStringLiteral("Exit")),
        theApp.LangText(QStringLiteral("退出编辑模式"), QStringLiteral("Exit edit mode")), true);

    {
        const QSignalBlocker block(m_zoomCombo);
        m_zoomCombo->clear();
        // The combo is filled with x1 to x6 while its signals are blocked, so that filling it does
        // not call OnSelchangeZoomScale. A stored text of "x3" is found at index 2 and gives a
        // factor of 3. A text that is not found leaves the factor unchanged.
        for (int i = 1; i <= 6; ++i)
            m_zoomCombo->addItem(QStringLiteral("x%1").arg(i));
        const int found = m_zoomCombo->findText(m_zoomText);
        if (found >= 0) {
            m_zoomCombo->setCurrentIndex(found);
            m_magnifierFactor = found + 1;
        }
    }

    // Every key press and every press on the list stops here, whichever control has the focus.
    installEventFilter(this);
    // Only the children that exist at this point get the filter, so this must run after the
    // constructor has built every control.
    for (QWidget* child : findChildren<QWidget*>())
        child->installEventFilter(this);

    IMainWindow* main = MainWindow();
    if (main) {
        QWidget* window = main->Window();
        // Starts from the title bar's height, and is pushed down by the ribbon and by any visible
        // document tab row.
        int top = style()->pixelMetric(QStyle::PM_TitleBarHeight);
        // At the right edge lie the ribbon's tab row and last panels, then the document tabs'
        // close button and document list: the window starts below them all so that it hides none.
        if (auto* frame = qobject_cast<QMainWindow*>(window)) {
            if (frame->menuWidget())
                top = std::max(top, frame->menuWidget()->geometry().bottom() + 1);
            if (QWidget* documents = frame->centralWidget())
                for (QTabBar* tabs : documents->findChildren<QTabBar*>(QString(), Qt::FindDirectChildrenOnly))
                    if (tabs->isVisible())
                        top = std::max(top, tabs->mapTo(window, QPoint(0, tabs->height())).y() + 1);
        }
        // The window is placed 10 pixels in from the main window's right edge. For example, a main
        // window 1600 wide and a dialog 330 wide give x = 1260, in the main window's own
        // coordinates, which are then mapped to screen coordinates.
        move(window->mapToGlobal(QPoint(window->width() - width() - 10, top)));
        // Without a main window no engine is set, and FillPointList and OnPaint then do nothing.
        m_pEngine = &main->Engine();
    }
    return true;
}

CPlovitanView* CDigitalDrawDlg::ActiveView() const {
    IMainWindow* main = MainWindow();
    // Returns null when there is no main window, or when the active view is not a CPlovitanView.
    return main ? dynamic_cast<CPlovitanView*>(main->GetActiveView()) : nullptr;
}

// Rebuilds the list from the engine's keys for the view's settings. It selects the first row and
// resets the view's point count and next index, then has the view sync the whole range from 0 to
// the count.
void CDigitalDrawDlg::FillPointList() {
    m_pointList->clear();
    SetDescription(QString());
    CPlovitanView* view = ActiveView();
    if (!view || !m_pEngine)
        return;
    const QStringList keys = DigitizeListKeys(*m_pEngine, view->m_setting);
    for (const QString& key : keys) {
        auto* item = new QListWidgetItem(key, m_pointList);
        // Ticked by the code only.
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
        item->setCheckState(Qt::Unchecked);
    }
    // With no keys, the view's count and next index keep their old values.
    if (keys.isEmpty())
        return;
    SelectItem(0);
    view->m_setting.PointCount = static_cast<int>(keys.size());
    view->m_setting.NextPointIndex = 0;
    view->SyncPointList(&view->m_setting, 0, static_cast<int>(keys.size()));
}

QStringList CDigitalDrawDlg::ItemKeys() const {
    QStringList keys;
    for (int i = 0; i < m_pointList->count(); ++i)
        keys << m_pointList->item(i)->text();
    return keys;
}

void CDigitalDrawDlg::SetItemChecked(int item, bool checked) {
    if (QListWidgetItem* row = m_pointList->item(item))
        row->setCheckState(checked ? Qt::Checked : Qt::Unchecked);
}

bool CDigitalDrawDlg::IsItemChecked(int item) const {
    const QListWidgetItem* row = m_pointList->item(item);
    return row && row->checkState() == Qt::Checked;
}

void CDigitalDrawDlg::SelectItem(int item) {
    QListWidgetItem* row = m_pointList->item(item);
    // A row number outside the list is ignored.
    if (!row)
        return;
    // Only a new selection brings its row into sight: a refresh that keeps it leaves the list where
    // the user scrolled it.
    if (m_pointList->currentItem() == row && row->isSelected())
        return;
    m_pointList->setCurrentItem(row, QItemSelectionModel::ClearAndSelect);
    m_pointList->scrollToItem(row);
}

int CDigitalDrawDlg::SelectedItem() const {
    const QList<QListWidgetItem*> selected = m_pointList->selectedItems();
    // Returns the first selected row, or -1 when no row is selected.
    return selected.isEmpty() ? -1 : m_pointList->row(selected.front());
}

void CDigitalDrawDlg::SetDescription(const QString& text) {
    // Every refresh passes the description again, so only a changed text is set on the label.
    if (m_description->text() != text)
        m_description->setText(text);
}

QString CDigitalDrawDlg::Description() const {
    return m_description->text();
}

CPictureFrame* CDigitalDrawDlg::PictureControl(int controlId) const {
    switch (controlId) {
    // The description and any unknown number get null, so drawing and clearing skip them.
    case kLeftPicture:
        return m_leftPicture;
    case kRightPicture:
        return m_rightPicture;
    case kMagnifier:
        return m_magnifier;
    default:
        return nullptr;
    }
}

void CDigitalDrawDlg::DrawReferencePicture(int controlId, int bitmapId, CZevraPoint marker, bool hasMarker) {
    CPictureFrame* frame = PictureControl(controlId);
    if (!frame)
        return;
    // Each picture is decoded once: the window redraws them on every refresh.
    QImage& bitmap = m_bitmaps[bitmapId];
    // A picture is cached under its bitmap number. A failed load leaves the cached image null, so
    // the next refresh tries the load again.
    if (bitmap.isNull() && !theApp.LoadResourceImage(bitmapId, QStringLiteral("PNG"), bitmap))
        return;
    frame->SetPicture(RenderReferencePicture(frame->size(), bitmap, marker, hasMarker));
}

void CDigitalDrawDlg::ClearControlArea(int controlId) {
    if (CPictureFrame* frame = PictureControl(controlId)) {
        // The size is raised to at least 1 by 1, so that a frame with no size still gets a valid
        // image to show.
        QImage grey(frame->size().expandedTo(QSize(1, 1)), QImage::Format_ARGB32);
        grey.fill(kPictureFrameGrey);
        frame->SetPicture(grey);
    }
    // The description has no picture: it keeps its text on the window's own background.
}

void CDigitalDrawDlg::paintEvent(QPaintEvent* event) {
    QDialog::paintEvent(event);
    // The refresh ticks, selects and scrolls the list: done inside a paint, while the list is
    // scrolling by the wheel, it fought the scroll and left the rows garbled. It runs right after.
    if (!m_refreshPending) {
        // The flag merges any number of paints into a single refresh, which runs once control
        // returns to the event loop.
        m_refreshPending = true;
        QTimer::singleShot(0, this, [this] {
            m_refreshPending = false;
            OnPaint();
        });
    }
}

// Each refresh first greys every picture. It draws again only when the active view is in edit mode
// 1 and an engine is set.
void CDigitalDrawDlg::OnPaint() {
    for (int id : {kLeftPicture, kRightPicture, kDescription, kMagnifier})
        ClearControlArea(id);
    IMainWindow* main = MainWindow();
    CPlovitanView* view = ActiveView();
    if (!main || main->Views().empty() || !view || view->m_editMode != 1 || !m_pEngine)
        return;
    const QStringList keys = ItemKeys();
    CurvedObjectInfo* tracing = view->m_setting.pCurrentTracing;
    const int count = static_cast<int>(keys.size());
    if (count == 0)
        return;
    // With no tracing, the scan starts at index 0 with the first key and has not reached the end.
    const landmark_scan scan = tracing ? ScanPlacedLandmarks(*tracing, keys, 0, count, 0, count)
                                       : landmark_scan{{}, 0, false, keys[0]};
    for (int item : tracing ? PlacedLandmarkItems(*tracing, keys) : std::vector<int>())
        SetItemChecked(item, true);
    // With 5 keys and a next index of 2, row 2 is selected and keys[2]'s description and pictures
    // are shown. Once every landmark is placed, the last key's pictures stay on screen, and the
    // selection and description are not changed.
    const QString key = scan.reachedEnd ? keys.back() : keys[scan.nextIndex];
    if (!scan.reachedEnd) {
        SelectItem(scan.nextIndex);
        SetDescription(m_pEngine->GetPointDescription(key));
    }
    ShowLandmarkPictures(key);
}

void CDigitalDrawDlg::ShowLandmarkPictures(const QString& key) {
    if (!m_pEngine)
        return;
    // Both reference pictures are drawn with a marker at the engine's position for this key.
    DrawReferencePicture(kLeftPicture, kLeftBitmap, m_pEngine->GetPointLeftPos(key), true);
    DrawReferencePicture(kRightPicture, kRightBitmap, m_pEngine->GetPointRightPos(key), true);
}

void CDigitalDrawDlg::OnSelchangeZoomScale() {
    CPlovitanView* view = ActiveView();
    const int selected = m_zoomCombo->currentIndex();
    if (!view || selected < 0)
        return;
    // Combo index 0 gives factor 1. The magnifier is then redrawn at the last position it showed.
    m_magnifierFactor = selected + 1;
    view->DrawMagnifier(m_lastMagnifierPos.x(), m_lastMagnifierPos.y());
}

void CDigitalDrawDlg::OnEditFinished() {
    CPlovitanView* view = ActiveView();
    // Nothing happens unless the view has progress and an engine.
    if (!view || !view->GetProgress() || !view->m_pEngine)
        return;
    // The order matters: edit mode is left and the measurements are switched on before the results
    // are prepared and the view is redrawn.
    view->m_editMode = 0;
    view->m_measureDisplay = 1;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    CPatientProcess::PrepareMethodResults(*view->m_pEngine, view->m_pointSets, &view->m_setting);
    QApplication::restoreOverrideCursor();
    view->Redraw();
    hide();
    if (view->m_pDigitalDrawDlg == this)
        view->m_pDigitalDrawDlg = nullptr;
    // The window is destroyed later, not at once, because this runs inside a click signal of its
    // own button.
    deleteLater();
}

bool CDigitalDrawDlg::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
    case QEvent::KeyPress:
        // Key presses are swallowed for the dialog and for every child that got the filter, so the
        // keyboard does nothing anywhere in this window.
        return true;
    // Every button, pressed, released, double-clicked or dragged, and typed text: the list would
    // move its current row. Its scroll bars and the wheel still scroll it.
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
    case QEvent::InputMethod:
        // Mouse and text input are blocked only on the list and its viewport. The scroll bars are
        // separate widgets, so they keep working, and so do the wheel and the other controls.
        if (watched == m_pointList->viewport() || watched == m_pointList)
            return true;
        break;
    default:
        break;
    }
    return QDialog::eventFilter(watched, event);
}
