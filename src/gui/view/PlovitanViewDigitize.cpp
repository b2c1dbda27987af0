// The view's side of digitizing: the setup dialog on its record, the tracing it digitizes, its
// landmark window with the list kept in step with the tracing, and the magnifier.
#include "gui/view/PlovitanView.h"

#include "core/database/PatientProcess.h"
#include "core/engine/CephEngine.h"
#include "core/tracing/CurvedObjectInfo.h"
#include "core/view/DigitizeLists.h"
#include "core/view/DigitizePictures.h"
#include "gui/view/DigitalDrawDlg.h"
#include "gui/view/DigitalInitDlg.h"
#include "gui/view/PictureFrame.h"

#include <algorithm>

// The setup dialog gets the address of the view's own setting record, so whatever it edits lands
// there. The return value only reports whether the user accepted.
bool CPlovitanView::RunDigitizeSetup() {
    CDigitalInitDlg dlg(&m_setting);
    return dlg.exec() == QDialog::Accepted;
}

// Makes sure there is a current tracing, then copies the setup's method name, ruler length,
// measure mode and picture size into it. Returns -1 only when there is no current tracing and no
// progress record to build one from; otherwise it returns 0.
int CPlovitanView::CreatePointSet() {
    CurvedObjectInfo* tracing = m_setting.pCurrentTracing;
    if (!tracing) {
        if (!m_pProgress)
            return -1;
        // A new tracing takes its file path, name, scale and progress from the progress record. It
        // is added to m_pointSets and also becomes the setting's current tracing, so later calls
        // reuse it instead of creating another.
        tracing = new CurvedObjectInfo;
        tracing->filePath = m_pProgress->GetPointFilePath();
        tracing->fileName = m_pProgress->PtPath;
        tracing->scale = m_zoom;
        tracing->progressIndex = m_pProgress->ProcessIndex;
        tracing->progressName = m_pProgress->ProcessName;
        // The tooth line colour follows the new tracing's fourth colour entry.
        m_lineToothColor = tracing->colors[3];
        m_pointSets.push_back(tracing);
        m_setting.pCurrentTracing = tracing;
    }
    tracing->name = m_setting.MethodName;
    tracing->rulerLength = m_setting.RulerLength;
    // spareWords keeps the picture's pixel width and height; without a document image the old
    // values stay.
    if (m_pDocImage)
        tracing->spareWords = {m_pDocImage->width(), m_pDocImage->height()};
    tracing->measureMode = m_setting.MeasureMode;
    return 0;
}

// If initialisation fails the window is deleted, so m_pDigitalDrawDlg is only set for a window
// that started. Filling runs last because FillOperationWindow finds the window through
// m_pDigitalDrawDlg.
bool CPlovitanView::CreateOperationWindow(QWidget* owner) {
    auto* dlg = new CDigitalDrawDlg(owner);
    if (!dlg->OnInitDialog()) {
        delete dlg;
        return false;
    }
    dlg->SetOwnerView(this);
    dlg->show();
    m_pDigitalDrawDlg = dlg;
    FillOperationWindow();
    return true;
}

void CPlovitanView::FillOperationWindow() {
    // qobject_cast yields null when no window is open or it is another class, and then nothing is
    // filled.
    auto* dlg = qobject_cast<CDigitalDrawDlg*>(m_pDigitalDrawDlg);
    if (!dlg)
        return;
    dlg->setWindowTitle(QStringLiteral("Edit Measurement Window - ") + m_setting.MethodName);
    NoteWindowOpened();
    dlg->FillPointList();
}

// Switches into digitizing: edit mode on with the edit tool, and measurement display, drag tool
// and hand mode off, then repaints.
void CPlovitanView::BeginDigitizing() {
    m_editMode = 1;
    m_measureDisplay = 0;
    m_dragButtonState = 0;
    m_editButtonState = 1;
    m_handMode = 0;
    Redraw(false);
}

// editFinished carries m_measureDisplay and mouseTool carries m_dragButtonState; SetEditState maps
// each field back to the same member, so a saved state restores exactly.
view_edit_state CPlovitanView::GetEditState() const {
    view_edit_state state;
    state.editMode = m_editMode;
    state.editFinished = m_measureDisplay;
    state.editTool = m_editButtonState;
    state.handMode = m_handMode;
    state.mouseTool = m_dragButtonState;
    state.showTracing = m_showContours;
    state.showAssistantPoints = m_showAssistantPoints;
    state.addPoint = m_addPointMode;
    state.referenceAxis = m_axisShown;
    return state;
}

void CPlovitanView::SetEditState(const view_edit_state& state) {
    m_editMode = state.editMode;
    m_measureDisplay = state.editFinished;
    m_editButtonState = state.editTool;
    m_handMode = state.handMode;
    m_dragButtonState = state.mouseTool;
    m_showContours = state.showTracing;
    m_showAssistantPoints = state.showAssistantPoints;
    m_addPointMode = state.addPoint;
    m_axisShown = state.referenceAxis;
}

// Brings the list's ticks, selection, description, pictures and cursor prompt in step with the
// landmarks the current tracing holds in the range up to end.
void CPlovitanView::SyncPointList(digital_draw_setting* setting, int first, int end) {
    auto* dlg = qobject_cast<CDigitalDrawDlg*>(m_pDigitalDrawDlg);
    CurvedObjectInfo* tracing = setting ? setting->pCurrentTracing : nullptr;
    // The record is always the view's own: the carrying over below places through it.
    if (!m_pEngine || setting != &m_setting || end == 0 || !dlg || !tracing)
        return;
    const QStringList keys = dlg->ItemKeys();
    // end is clamped to the number of list keys, so a point count larger than the list cannot
    // index past it: end 40 with 35 keys gives 35.
    end = std::min(end, static_cast<int>(keys.size()));
    if (end <= 0)
        return;
    // Items before first count as done without looking at the tracing.
    for (int i = 0; i < first && i < end; ++i)
        dlg->SetItemChecked(i, true);

    // Any measure mode other than the simple one is treated as full.
    const int mode = setting->MeasureMode == kSimpleMode ? kSimpleMode : kFullMode;
    // A landmark placed in the other mode only gets the present mode's contour at the same place.
    // The carrying over is recorded as a placing, so that what it takes out stays whole for the
    // records naming it, and it is taken back with the next undo.
    const auto replace = [&](const QString& key, CZevraPoint position) {
        // A non-zero result from PlaceLandmarkKept is taken as a change and repaints the viewport
        // at once.
        if (PlaceLandmarkKept(position, key, true) != 0)
            viewport()->repaint();
    };
    const landmark_scan scan =
        ScanPlacedLandmarks(*tracing, keys, first, end, mode, setting->PointCount, replace);
    for (int item : scan.ticked)
        dlg->SetItemChecked(item, true);
    setting->NextPointIndex = scan.nextIndex;

    const QString key = scan.lastKey;
    const QString description = m_pEngine->GetPointDescription(key);
    // When the scan ran past the last item, the next index becomes end (one past the list), the
    // last item is selected and the prompt is cleared, so the hover tip shows nothing. Otherwise
    // the next landmark is selected and the prompt reads its key, " - " and its display name.
    if (scan.reachedEnd) {
        setting->NextPointIndex = end;
        dlg->SelectItem(end - 1);
        m_nextPointPrompt.clear();
    } else {
        dlg->SelectItem(setting->NextPointIndex);
        m_nextPointPrompt = key + QStringLiteral(" - ") + m_pEngine->GetPointDisplayName(key);
    }
    dlg->SetDescription(description);
    dlg->ShowLandmarkPictures(key);
}

// Clearing every tick first and syncing from 0 lets items whose landmark was removed lose their
// tick.
void CPlovitanView::ResyncPointList() {
    auto* dlg = qobject_cast<CDigitalDrawDlg*>(m_pDigitalDrawDlg);
    if (!dlg)
        return;
    for (int i = 0; i < m_setting.PointCount; ++i)
        dlg->SetItemChecked(i, false);
    SyncPointList(&m_setting, 0, m_setting.PointCount);
}

// The mouse position is stored even when nothing can be drawn. The magnifier is a square as large
// as the frame's shorter side, so a 200 by 150 frame gets a 150 square.
void CPlovitanView::DrawMagnifier(int x, int y) {
    auto* dlg = qobject_cast<CDigitalDrawDlg*>(m_pDigitalDrawDlg);
    if (!dlg)
        return;
    dlg->m_lastMagnifierPos = QPoint(x, y);
    CPictureFrame* frame = dlg->PictureControl(CDigitalDrawDlg::kMagnifier);
    if (!m_pDocImage || !frame)
        return;
    const int side = std::min(frame->width(), frame->height());
    // grab captures the viewport as painted, so the magnifier shows tracings and markers as well
    // as the X-ray.
    const QImage client = viewport()->grab().toImage();
    // The system's cursor shapes have no picture to copy; the hot spot is shown as a cross-hair.
    const QCursor cursor = viewport()->cursor();
    QPoint hotSpot = cursor.hotSpot();
    QImage cursorPicture = cursor.pixmap().toImage();
    if (cursorPicture.isNull())
        cursorPicture = MagnifierCrossHair(&hotSpot);
    frame->SetPicture(
        RenderMagnifier(client, QPoint(x, y), side, dlg->m_magnifierFactor, cursorPicture, hotSpot));
}
