// The head photo merge of the digitizing view: loading the photo, the two marks, the placement
// steps, the merge dialog, the cursor and prompts while the marks are edited, and the drawing.
#include "gui/view/PlovitanView.h"

#include "core/app/PlovitanApp.h"
#include "core/tracing/CurvedObjectInfo.h"
#include "gui/view/ThreeLayerOpsDlg.h"
#include "gui/widgets/ReportCtrl.h"

#include <QPainter>

namespace {

// These are the landmark indices that the photo's two marks are matched to on the tracing.
constexpr int kSoftTissueGlabella = kMergeGlabellaLandmark;
constexpr int kSoftTissueMenton = kMergeMentonLandmark;
// The placing slot is used while a mark is missing, and the move slot when the cursor is over a
// mark that is set.
constexpr int kPlacingCursor = 0;
constexpr int kMoveCursor = 2;

} // namespace

QSizeF CPlovitanView::HeadPhotoSize() const {
    // Without a photo the size is empty.
    return m_pHeadPhoto ? QSizeF(m_pHeadPhoto->size()) : QSizeF();
}

// On a read failure the reason is shown in both languages and the previous photo stays. On success
// the new photo is placed to fit, and m_photoZoom records the zoom it was placed at so
// FollowZoomWithHeadPhoto can rescale it later.
bool CPlovitanView::LoadHeadPhoto(const QString& path) {
    QString reasonEn, reasonCn;
    QImage photo = ReadHeadPhoto(path, &reasonEn, &reasonCn);
    if (photo.isNull()) {
        theApp.LangMessageBox(reasonCn, reasonEn);
        return false;
    }
    m_pHeadPhoto = std::make_unique<QImage>(std::move(photo));
    PlaceLoadedHeadPhoto(m_photo, HeadPhotoSize(), GetFitScale(m_pHeadPhoto.get()));
    m_photoZoom = m_zoom;
    return true;
}

bool CPlovitanView::CreateMergeDialog(QWidget* owner) {
    auto dialog = std::make_unique<CThreeLayerOpsDlg>();
    dialog->SetView(this);
    if (owner) {
        // Owned by the main window so that it floats over it, destroyed by the view.
        dialog->setParent(owner, dialog->windowFlags() | Qt::Tool);
    }
    // If initialisation fails, the unique_ptr deletes the dialog; only a dialog that initialised
    // is handed to m_pMergeDlg.
    if (!dialog->OnInitDialog())
        return false;
    m_pMergeDlg = dialog.release();
    return true;
}

void CPlovitanView::BeginMerge() {
    if (m_pMergeDlg) {
        m_pMergeDlg->show();
        m_pMergeDlg->raise();
    }
    m_nViewKind = 2;
    // PromptHeadPhotoPoint only prompts for marks while m_mergeEditing is 1.
    m_mergeEditing = 1;
    if (auto* dialog = qobject_cast<CThreeLayerOpsDlg*>(m_pMergeDlg)) {
        // A new photo edits from the top of the list again.
        CReportCtrl* list = dialog->MergeList();
        // With exactly two rows and row 1 holding data other than 1, row 0 is moved down, which
        // swaps the rows before they are renumbered.
        if (list->topLevelItemCount() == 2 && list->GetRowData(1) != 1) {
            list->MoveRowDown(0);
            dialog->RenumberMergeList();
        }
        // Marks of a cancelled merge are gone, and the tracing may have its landmarks by now.
        dialog->ShowPoints();
    }
    viewport()->update();
}

// Drops the photo and its marks, puts both opacities back to 0.5 and 1.0, and hides the dialog
// without destroying it.
void CPlovitanView::ResetMergeState() {
    m_pHeadPhoto.reset();
    m_mergeEditing = 0;
    m_photo.angle = 0.0;
    m_mergePrompt.clear();
    m_photo.glabella = kUnsetHeadPhotoMark;
    m_photo.menton = kUnsetHeadPhotoMark;
    m_nViewKind = 0;
    m_photoOpacity = 0.5;
    m_xrayOpacity = 1.0;
    m_draggedMark = 0;
    if (m_pMergeDlg)
        m_pMergeDlg->hide();
}

// --- Frames -----------------------------------------------------------------------------------

QTransform CPlovitanView::XrayFrameTransform() const {
    // This is the same turn about m_rotationCenter that the X-ray is drawn with, so photo
    // placement and marks live in the unturned X-ray frame. It is the identity while rotation is
    // off.
    QTransform t;
    if (m_rotationMode != 0) {
        const QPointF centre = m_rotationCenter.ToPointF();
        t.translate(centre.x(), centre.y());
        t.rotate(m_rotationAngle);
        t.translate(-centre.x(), -centre.y());
    }
    return t;
}

CZevraPoint CPlovitanView::LogicalToXrayFrame(CZevraPoint p) const {
    // With a 90 degree turn about (100, 100), the logical point (100, 150) maps back to the frame
    // point (150, 100).
    const QPointF at = XrayFrameTransform().inverted().map(p.ToPointF());
    return CZevraPoint(at.x(), at.y());
}

// Scales the placement by the zoom ratio, so going from 1.0 to 1.5 scales it by 1.5. m_photoZoom
// is updated even without a photo, so a later photo starts from the current zoom.
void CPlovitanView::FollowZoomWithHeadPhoto() {
    if (m_pHeadPhoto && m_photoZoom > 0 && m_zoom != m_photoZoom)
        ScaleHeadPhotoPlacement(m_photo, HeadPhotoSize(), m_zoom / m_photoZoom);
    m_photoZoom = m_zoom;
}

// --- Placement --------------------------------------------------------------------------------

void CPlovitanView::SetHeadPhotoTranslation(CZevraPoint target) {
    ::SetHeadPhotoTranslation(m_photo, HeadPhotoSize(), LogicalToXrayFrame(target));
}

void CPlovitanView::SetHeadPhotoRotation(CZevraPoint target) {
    ::SetHeadPhotoRotation(m_photo, HeadPhotoSize(), LogicalToXrayFrame(target));
}

// Each step restarts from the placement at the drag's start and measures from m_lastClickPoint, so
// movement is not added up step by step. Mark 1 moves the whole photo, mark 2 turns it, and any
// other value leaves the starting placement.
void CPlovitanView::DragPhotoMarkTo(CZevraPoint q) {
    const CZevraPoint at = LogicalToXrayFrame(q);
    m_photo = m_dragStart.photo;
    if (m_draggedMark == 1) {
        // The glabella mark carries the photo and the menton mark along.
        const CZevraPoint from = LogicalToXrayFrame(m_lastClickPoint);
        MoveHeadPhoto(m_photo, HeadPhotoSize(), at.x - from.x, at.y - from.y);
    } else if (m_draggedMark == 2) {
        ::SetHeadPhotoRotation(m_photo, HeadPhotoSize(), at);
    }
}

// The first click sets the glabella mark and the second the menton mark, after which the photo is
// moved onto the tracing's landmarks where they exist. Once both marks are set, further clicks do
// nothing.
void CPlovitanView::PlaceMissingMark(CZevraPoint p) {
    const CZevraPoint at = LogicalToXrayFrame(p);
    if (!IsHeadPhotoMarkSet(m_photo.glabella)) {
        m_photo.glabella = at;
    } else if (!IsHeadPhotoMarkSet(m_photo.menton)) {
        m_photo.menton = at;
        CurvedObjectInfo* tracing = m_setting.pCurrentTracing;
        const AnchorPoint* glabella = tracing ? tracing->FindPointByIndex(kSoftTissueGlabella) : nullptr;
        const AnchorPoint* menton = tracing ? tracing->FindPointByIndex(kSoftTissueMenton) : nullptr;
        if (glabella)
            SetHeadPhotoTranslation(glabella->pt);
        if (menton)
            SetHeadPhotoRotation(menton->pt);
    } else {
        return;
    }
    // The prompt beside the cursor asks for what is left at once, not at the next mouse move.
    PromptHeadPhotoPoint(p);
    viewport()->update();
    // Without both landmarks the photo stays where it was clicked: say what the merge waits for.
    if (IsHeadPhotoMarkSet(m_photo.menton))
        if (const QString missing = MissingMergeLandmarks(m_setting.pCurrentTracing); !missing.isEmpty())
            theApp.LangMessageBoxStr(kMergeNeedsLandmarks, missing);
}

// --- Cursor -----------------------------------------------------------------------------------

bool CPlovitanView::PromptHeadPhotoPoint(CZevraPoint p) {
    // The ordinary edit cursor is used in hand mode, outside a merge command, or when the marks
    // are not being edited.
    if (m_handMode != 0 || m_mergeCommand == 0 || m_mergeEditing != 1)
        return ChooseEditCursor(p);
    // Sets the slot's cursor if it has one, the prompt in the current language and the current
    // slot, then repaints. The result tells whether the slot had a cursor.
    const auto use = [this](int slot, const QString& cn, const QString& en) {
        if (const QCursor* cursor = CursorInSlot(slot))
            viewport()->setCursor(*cursor);
        m_mergePrompt = theApp.LangStr(cn, en);
        m_currentCursorSlot = slot;
        viewport()->update();
        return CursorInSlot(slot) != nullptr;
    };
    if (!IsHeadPhotoMarkSet(m_photo.glabella))
        return use(
            kPlacingCursor, QStringLiteral("请点击鼠标左键输入头像的平移点：'软组织眉间点'"),
            QStringLiteral("Please click mouse left button to input translation point of head picture: "
                           "'Soft Tissue Glabella'"));
    if (!IsHeadPhotoMarkSet(m_photo.menton))
        return use(kPlacingCursor, QStringLiteral("请点击鼠标左键输入头像的旋转点：'软组织颏下点'"),
                   QStringLiteral("Please click mouse left button to input rotation point of head picture: "
                                  "'Soft Tissue Menton'"));
    // Nearness is tested in the X-ray frame where the marks are stored. The glabella mark is
    // checked first, so it wins when both are near.
    const QPoint at = LogicalToXrayFrame(p).ToPoint();
    if (m_photo.glabella.IsNear(at))
        return use(kMoveCursor, QStringLiteral("平移点：'软组织眉间点'"),
                   QStringLiteral("Translation Point: 'Soft Tissue Glabella'"));
    if (m_photo.menton.IsNear(at))
        return use(kMoveCursor, QStringLiteral("旋转点：'软组织颏下点'"),
                   QStringLiteral("Rotation Point: 'Soft Tissue Menton'"));
    // Away from the marks, the prompt is cleared once and the view repaints only when something
    // changed.
    if (!m_mergePrompt.isEmpty()) {
        m_mergePrompt.clear();
        viewport()->update();
    }
    return ChooseEditCursor(p);
}

// --- Drawing ----------------------------------------------------------------------------------

void CPlovitanView::DrawHeadPhoto(QPainter& dc) {
    if (m_mergeCommand == 0 || !m_pHeadPhoto)
        return;
    dc.save();
    // The photo lies on the X-ray and turns with it.
    dc.setTransform(XrayFrameTransform(), true);
    dc.setRenderHint(QPainter::SmoothPixmapTransform);
    dc.setRenderHint(QPainter::Antialiasing);
    dc.save();
    // The photo's own transform is nested inside the X-ray frame. The inner restore undoes it and
    // the opacity, so the 8 pixel black marks are drawn opaque in the X-ray frame.
    dc.setTransform(HeadPhotoTransform(m_photo, HeadPhotoSize()), true);
    dc.setOpacity(m_photoOpacity);
    dc.drawImage(QPointF(0, 0), *m_pHeadPhoto);
    dc.restore();
    for (const CZevraPoint mark : {m_photo.glabella, m_photo.menton}) {
        if (!IsHeadPhotoMarkSet(mark))
            continue;
        dc.setPen(Qt::NoPen);
        dc.setBrush(Qt::black);
        dc.drawEllipse(QRectF(mark.x - 4, mark.y - 4, 8, 8));
    }
    dc.restore();
    // The dialog's point list is refreshed on every paint that shows the photo.
    if (auto* dialog = qobject_cast<CThreeLayerOpsDlg*>(m_pMergeDlg))
        dialog->ShowPoints();
}
