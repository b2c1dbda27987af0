// The merge dialog: thin over the view's merge state.
#include "gui/view/ThreeLayerOpsDlg.h"

#include "core/app/PlovitanApp.h"
#include "core/tracing/CurvedObjectInfo.h"
#include "core/view/HeadPhotoPlacement.h"
#include "gui/view/PlovitanView.h"
#include "gui/widgets/MyMFCButton.h"
#include "gui/widgets/ReportCtrl.h"

#include <QCheckBox>
#include <QEvent>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QMainWindow>
#include <QMouseEvent>
#include <QSlider>
#include <QVBoxLayout>

namespace {

// The columns UpdatePointText writes into: the glabella text (which 0) and the menton text (which
// 1).
constexpr int kGlabellaColumn = 3;
constexpr int kMentonColumn = 4;
// Row data of the two pictures.
constexpr int kXrayRow = 0;
constexpr int kPhotoRow = 1;

// Each coordinate is cast to int and padded to four characters, so the point (12, 300) reads "(
// 12, 300)".
QString PointText(CZevraPoint p) {
    return QString::asprintf("(%4d,%4d)", static_cast<int>(p.x), static_cast<int>(p.y));
}

// Shows a slider position as it stands, e.g. 50 gives "50%"; the slider measures transparency, not
// opacity.
QString PercentText(int position) {
    return QString::asprintf("%d%%", position);
}

} // namespace

// m_pView is still null here, so only the controls are built; the list and the sliders get their
// contents in OnInitDialog, which needs SetView first.
CThreeLayerOpsDlg::CThreeLayerOpsDlg() : QDialog(nullptr) {
    setWindowTitle(
        theApp.LangStr(QStringLiteral("合成操作对话框"), QStringLiteral("Merge Operation Dialog")));
    setModal(false);
    auto* layout = new QVBoxLayout(this);

    auto* listGroup = new QGroupBox(
        theApp.LangStr(QStringLiteral("合成图片列表"), QStringLiteral("Merge Picture List")), this);
    auto* listLayout = new QVBoxLayout(listGroup);
    m_pList = new CReportCtrl(listGroup);
    // The object name is the text of kMergeList.
    m_pList->setObjectName(QStringLiteral("1276"));
    // Tracking on both the list and its viewport lets MouseMove reach the event filter with no
    // button held, which drives the hovered row and the move buttons.
    m_pList->setMouseTracking(true);
    m_pList->viewport()->setMouseTracking(true);
    m_pList->viewport()->installEventFilter(this);
    listLayout->addWidget(m_pList);
    layout->addWidget(listGroup);

    m_pHideLine =
        new QCheckBox(theApp.LangStr(QStringLiteral("隐藏描迹线"), QStringLiteral("Hide line")), this);
    layout->addWidget(m_pHideLine);
    connect(m_pHideLine, &QCheckBox::clicked, this, [this] { OnBnClickedHideLine(); });

    auto* sliders =
        new QGroupBox(theApp.LangStr(QStringLiteral("透明度"), QStringLiteral("Transparent")), this);
    auto* grid = new QVBoxLayout(sliders);
    // Each slider spans 0 to 100 percent transparency with a tick every 10; its id is captured by
    // value so the shared OnHScroll knows which picture to change.
    const auto addSlider = [&](const QString& cn, const QString& en, QSlider*& slider, QLabel*& tip, int id) {
        auto* row = new QHBoxLayout;
        row->addWidget(new QLabel(theApp.LangStr(cn, en), sliders));
        slider = new QSlider(Qt::Horizontal, sliders);
        slider->setRange(0, 100);
        slider->setTickInterval(10);
        slider->setTickPosition(QSlider::TicksBelow);
        row->addWidget(slider, 1);
        // The tip starts as "100%" and keeps that text's width as its minimum, the widest value
        // the slider can show, so the row does not shift as the value changes.
        tip = new QLabel(QStringLiteral("100%"), sliders);
        tip->setMinimumWidth(tip->sizeHint().width());
        row->addWidget(tip);
        grid->addLayout(row);
        connect(slider, &QSlider::valueChanged, this, [this, id](int position) { OnHScroll(id, position); });
    };
    addSlider(QStringLiteral("X光片透明度："), QStringLiteral("X-Ray picture transparent:"), m_pXraySlider,
              m_pXrayTip, kXraySlider);
    addSlider(QStringLiteral("头像透明度："), QStringLiteral("Head picture transparent:"), m_pPhotoSlider,
              m_pPhotoTip, kPhotoSlider);
    layout->addWidget(sliders);

    // The buttons are children of the list's viewport so ShowRowMoveButtons can place them in
    // viewport coordinates beside the hovered row; they stay hidden until a row is hovered, and
    // the filter sees their presses.
    m_pUp = new CMyMFCButton(m_pList->viewport());
    m_pDown = new CMyMFCButton(m_pList->viewport());
    InitRowMoveButtons(m_pUp, m_pDown);
    for (CMyMFCButton* button : {m_pUp, m_pDown}) {
        button->hide();
        button->installEventFilter(this);
    }
    resize(560, 330);
}

// Unknown ids give nullptr, in Slider and Tip alike.
QSlider* CThreeLayerOpsDlg::Slider(int id) const {
    return id == kXraySlider ? m_pXraySlider : id == kPhotoSlider ? m_pPhotoSlider : nullptr;
}

QLabel* CThreeLayerOpsDlg::Tip(int sliderId) const {
    return sliderId == kXraySlider ? m_pXrayTip : sliderId == kPhotoSlider ? m_pPhotoTip : nullptr;
}

// Returns false and changes nothing when no view was set.
bool CThreeLayerOpsDlg::OnInitDialog() {
    if (!m_pView)
        return false;
    // Only a QMainWindow owner places the window: 10 pixels in from the owner's right edge and
    // centred vertically, mapped to screen coordinates.
    if (auto* owner = qobject_cast<QMainWindow*>(parentWidget())) {
        const QRect client = owner->rect();
        move(owner->mapToGlobal(QPoint(client.width() - width() - 10, (client.height() - height()) / 2)));
    }
    FillMergeList();
    m_pHideLine->setChecked(m_pView->m_showTracingLines == 0);
    {
        // Signals are blocked so setting the positions does not run OnHScroll, which would redraw
        // and mark the document modified; the tips and the view's opacities are set by hand
        // instead: transparency 0 gives X-ray opacity 1.0, 50 gives photo opacity 0.5.
        const QSignalBlocker blockX(m_pXraySlider), blockPhoto(m_pPhotoSlider);
        m_pXraySlider->setValue(0);
        m_pPhotoSlider->setValue(50);
    }
    m_pXrayTip->setText(PercentText(0));
    m_pPhotoTip->setText(PercentText(50));
    m_pView->m_xrayOpacity = 1.0;
    m_pView->m_photoOpacity = 0.5;
    return true;
}

void CThreeLayerOpsDlg::FillMergeList() {
    m_pList->SetListExStyle(m_pList->GetListExStyle() | 0x20 /* full row */ | 0x01 /* grid */);
    const QFontMetrics metrics(m_pList->font());
    // Example: a 16-pixel font gives quarter 4, so column 0 is 4 pixels wide and columns 1 to 3
    // fit their heading plus 20 pixels; column 4 is a fixed 300.
    const int quarter = metrics.height() / 4;
    const QString headings[] = {
        QString(),
        theApp.LangStr(QStringLiteral("图层"), QStringLiteral("Layer")),
        theApp.LangStr(QStringLiteral("图片名称"), QStringLiteral("Picture Name")),
        theApp.LangStr(QStringLiteral("软组织眉间点"), QStringLiteral("Soft Tissue Glabella Point")),
        theApp.LangStr(QStringLiteral("软组织颏下点"), QStringLiteral("Soft Tissue Menton Point")),
    };
    for (int column = 0; column < 5; ++column) {
        const int width = column == 0   ? quarter
                          : column == 4 ? 300
                                        : metrics.horizontalAdvance(headings[column]) + quarter + 16;
        m_pList->AddColumn(column, headings[column], Qt::AlignLeft, width);
    }
    // From here on each picture is identified by its row data, not by its position, because rows
    // can be reordered.
    m_pList->InsertRow(0, QString());
    m_pList->SetCellText(0, 1, QStringLiteral("1"));
    m_pList->SetCellText(0, 2, theApp.LangStr(QStringLiteral("X光片"), QStringLiteral("X-Ray Picture")));
    m_pList->SetRowData(0, kXrayRow);
    m_pList->InsertRow(1, QString());
    m_pList->SetCellText(1, 1, QStringLiteral("2"));
    m_pList->SetCellText(1, 2, theApp.LangStr(QStringLiteral("头像"), QStringLiteral("Head Picture")));
    m_pList->SetRowData(1, kPhotoRow);
    ShowPoints();
}

void CThreeLayerOpsDlg::UpdatePointText(int row, int which, CZevraPoint point) {
    // Rows move: a picture's row is found by its data.
    for (int r = 0; r < m_pList->topLevelItemCount(); ++r) {
        if (static_cast<int>(m_pList->GetRowData(r)) == row) {
            m_pList->SetCellText(r, which == 0 ? kGlabellaColumn : kMentonColumn,
                                 IsHeadPhotoMarkSet(point) ? PointText(point) : QString());
            return;
        }
    }
}

void CThreeLayerOpsDlg::ShowPoints() {
    if (!m_pView)
        return;
    // With no current tracing, or without the landmark, the lambda yields kUnsetHeadPhotoMark,
    // which UpdatePointText shows as an empty cell.
    CurvedObjectInfo* tracing = m_pView->m_setting.pCurrentTracing;
    const auto landmark = [tracing](int index) {
        const AnchorPoint* point = tracing ? tracing->FindPointByIndex(index) : nullptr;
        return point ? point->pt : kUnsetHeadPhotoMark;
    };
    UpdatePointText(kXrayRow, 0, landmark(kMergeGlabellaLandmark));
    UpdatePointText(kXrayRow, 1, landmark(kMergeMentonLandmark));
    UpdatePointText(kPhotoRow, 0, m_pView->m_photo.glabella);
    UpdatePointText(kPhotoRow, 1, m_pView->m_photo.menton);
}

void CThreeLayerOpsDlg::RenumberMergeList() {
    if (!m_pView)
        return;
    // Column 1 shows 1-based positions after every move; the editing flag follows the picture in
    // the last row: 1 when its data is the photo's (1), otherwise 0.
    const int rows = m_pList->topLevelItemCount();
    for (int i = 0; i < rows; ++i)
        m_pList->SetCellText(i, 1, QString::number(i + 1));
    if (rows > 0)
        m_pView->m_mergeEditing = m_pList->GetRowData(rows - 1) == 1 ? 1 : 0;
    m_pView->Redraw();
}

void CThreeLayerOpsDlg::MoveCurrentRowUp() {
    // m_currentRow is the last hovered row, -1 until the mouse has been over a row; hiding the
    // buttons does not reset it.
    if (!m_pView || m_currentRow < 0)
        return;
    m_pList->MoveRowUp(m_currentRow);
    RenumberMergeList();
}

void CThreeLayerOpsDlg::MoveCurrentRowDown() {
    if (!m_pView || m_currentRow < 0)
        return;
    m_pList->MoveRowDown(m_currentRow);
    RenumberMergeList();
}

void CThreeLayerOpsDlg::OnHScroll(int sliderId, int position) {
    if (!m_pView)
        return;
    // The position is transparency, so opacity is (100 - position) / 100: 30 gives 0.7 and 100
    // gives 0.0.
    const double opacity = static_cast<float>((100 - position) / 100.0);
    if (sliderId == kXraySlider)
        m_pView->m_xrayOpacity = opacity;
    else if (sliderId == kPhotoSlider)
        m_pView->m_photoOpacity = opacity;
    else
        return;
    // Unknown slider ids have already returned, so Tip is never null here.
    Tip(sliderId)->setText(PercentText(position));
    m_pView->Redraw();
    m_pView->SetModified(true);
}

void CThreeLayerOpsDlg::OnHotTrackMergeList(int row) {
    if (row < 0) {
        m_pUp->hide();
        m_pDown->hide();
        return;
    }
    m_currentRow = row;
    // The buttons are placed against the row's column-1 cell, the one holding the layer number.
    ShowRowMoveButtons(m_pUp, m_pDown, m_pList->visualRect(m_pList->model()->index(row, 1)));
}

void CThreeLayerOpsDlg::OnBnClickedHideLine() {
    if (!m_pView)
        return;
    // Checked means hidden, so m_showTracingLines becomes 0.
    m_pView->m_showTracingLines = m_pHideLine->isChecked() ? 0 : 1;
    m_pView->Redraw();
    m_pView->SetModified(true);
}

void CThreeLayerOpsDlg::OnBnClickedOk() {
    // Hidden, not destroyed: the window stays with its view for the next "Merge".
    accept();
}

void CThreeLayerOpsDlg::keyPressEvent(QKeyEvent* event) {
    // Keypad Enter arrives with KeypadModifier, so both Enter keys with no other modifier hide the
    // window; every other key, Esc included, goes to QDialog.
    if (event->modifiers() == Qt::NoModifier || event->modifiers() == Qt::KeypadModifier) {
        if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
            OnBnClickedOk();
            return;
        }
    }
    QDialog::keyPressEvent(event);
}

bool CThreeLayerOpsDlg::eventFilter(QObject* watched, QEvent* event) {
    // A left press on either button moves the hovered row; the event still goes on to
    // QDialog::eventFilter, so the button receives it as well.
    if (event->type() == QEvent::MouseButtonPress &&
        static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
        if (watched == m_pUp)
            MoveCurrentRowUp();
        else if (watched == m_pDown)
            MoveCurrentRowDown();
    } else if (watched == m_pList->viewport()) {
        if (event->type() == QEvent::MouseMove) {
            // A position over no row gives -1, which hides the buttons.
            const QPoint at = static_cast<QMouseEvent*>(event)->position().toPoint();
            const QModelIndex index = m_pList->indexAt(at);
            OnHotTrackMergeList(index.isValid() ? index.row() : -1);
        } else if (event->type() == QEvent::Leave) {
            // Leaving for one of the buttons keeps them.
            if (!m_pUp->underMouse() && !m_pDown->underMouse())
                OnHotTrackMergeList(-1);
        }
    }
    return QDialog::eventFilter(watched, event);
}
