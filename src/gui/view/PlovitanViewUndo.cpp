// The digitizing view's undo: the records its edits leave and the restoring of each kind. Records
// name contours by address only; a contour is followed only after it was found among the view's
// own tracings, and records forget contours before the view frees them.
#include "gui/view/PlovitanView.h"

#include "core/database/PatientProcess.h"
#include "core/tracing/CurvedObjectInfo.h"
#include "core/view/DigitizeLists.h"
#include "gui/view/DigitalDrawDlg.h"

#include <algorithm>

void CPlovitanView::PushUndo(digital_draw_undo_def record) {
    m_undoList.push_back(std::move(record));
}

void CPlovitanView::UndoLastEdit() {
    if (m_nViewKind == 1 || !HasUndo())
        return;
    // Landmarks the window carried over since the user's last edit go first, newest first, so each
    // record finds the tracing as it left it; then that edit. An edit whose contours were
    // freed takes nothing back and is passed over.
    // Whether the window is to show the tracing again: landmarks came or went (a drag's undo
    // leaves it alone).
    bool placedChanged = false;
    bool userEdit = false;
    while (!userEdit && !m_undoList.empty()) {
        // Taken out first: the restore may replace contours and so edit the remaining records.
        digital_draw_undo_def record = std::move(m_undoList.back());
        m_undoList.pop_back();
        if (!record.carried && !TakesSomethingBack(record))
            continue;
        userEdit = !record.carried;
        placedChanged =
            placedChanged || record.kind == UndoLandmarkPlaced || record.kind == UndoPointsCleared;
        Undo(record);
    }
    std::vector<window_opening> opened; // the window's openings since the edit, in order
    while (!m_windowOpenings.empty() && m_windowOpenings.back().at > m_undoList.size()) {
        opened.insert(opened.begin(), std::move(m_windowOpenings.back()));
        m_windowOpenings.pop_back();
    }
    // The tracing is now as it was before the edit: each opening of the window since carries over
    // again, in its order, what its method lacks in its mode of the landmarks still placed, so
    // that every other landmark stays in every mode it was carried into (and a tooth fitted from
    // them stays). The window then shows the tracing, once.
    for (const window_opening& opening : opened)
        CarryOverInto(opening);
    if (placedChanged || !opened.empty())
        ResyncPointList();
    // The view now differs from what was saved, as after the edit itself.
    m_modified = 1;
    if (m_pProgress)
        m_pProgress->SetModified();
    viewport()->update();
}

void CPlovitanView::NoteWindowOpened() {
    m_windowOpenings.push_back(
        {m_undoList.size(), m_setting.MethodName, m_setting.methPoint, m_setting.MeasureMode});
}

void CPlovitanView::CarryOverInto(const window_opening& opening) {
    CurvedObjectInfo* tracing = m_setting.pCurrentTracing;
    if (!tracing || !m_pEngine)
        return;
    // The list, and the landmark's handler, place for the method and mode of the record they are
    // given: the opening's, whatever was opened since.
    const QString presentMethod = m_setting.MethodName;
    std::vector<ceph_method_point> presentPoints = m_setting.methPoint;
    const int presentMode = m_setting.MeasureMode;
    m_setting.MethodName = opening.method;
    m_setting.methPoint = opening.points;
    m_setting.MeasureMode = opening.mode == kSimpleMode ? kSimpleMode : kFullMode;
    NoteWindowOpened();
    const QStringList keys = DigitizeListKeys(*m_pEngine, m_setting);
    const auto replace = [&](const QString& key, CZevraPoint position) {
        PlaceLandmarkKept(position, key, true);
    };
    ScanPlacedLandmarks(*tracing, keys, 0, int(keys.size()), m_setting.MeasureMode, int(keys.size()),
                        replace);
    m_setting.MethodName = presentMethod;
    m_setting.methPoint = std::move(presentPoints);
    m_setting.MeasureMode = presentMode;
}

void CPlovitanView::Undo(digital_draw_undo_def& record) {
    // The tracing is re-placed for the record's zoom first, so its view points fit again.
    m_zoom = record.zoom;
    ApplyZoomScale();
    switch (record.kind) {
    case UndoLandmarkPlaced:
        UndoPlaceLandmark(record);
        break;
    case UndoPointsDragged:
        UndoPointEdit(record);
        break;
    case UndoPointInserted:
        UndoInsertPoint(record);
        break;
    case UndoPointsDeleted:
        UndoDeletePoint(record);
        break;
    case UndoPointsCleared:
        UndoClearPoints(record);
        break;
    default:
        break;
    }
}

CurvedObjectInfo* CPlovitanView::TracingOf(const CurvedObject* contour) const {
    if (!contour)
        return nullptr;
    for (CurvedObjectInfo* tracing : m_pointSets)
        if (tracing && TracingHolds(*tracing, contour))
            return tracing;
    return nullptr;
}

void CPlovitanView::LetGoOfContours(const std::function<bool(const CurvedObject*)>& gone) {
    if (m_pHoverObject && gone(m_pHoverObject))
        m_pHoverObject = nullptr;
    if (m_pHandleObject && gone(m_pHandleObject))
        m_pHandleObject = nullptr;
    std::erase_if(m_selectedObjects, gone);
}

void CPlovitanView::UndoPlaceLandmark(digital_draw_undo_def& record) {
    CurvedObjectInfo* tracing = m_setting.pCurrentTracing;
    if (!tracing)
        return;
    // The placing worked on the tracing holding what it appended.
    if (!record.added.empty())
        tracing = TracingOf(record.added.front());
    if (!tracing)
        return;
    // Exactly what the placing appended goes, whatever mode or landmark other contours carry; what
    // it took out comes back where it was. The view and the other records let go of the contours
    // before they are freed.
    const std::vector<CurvedObject*>& added = record.added;
    const auto held = [&](const CurvedObject* c) {
        return c && TracingHolds(*tracing, c) && std::find(added.begin(), added.end(), c) != added.end();
    };
    ForgetContours(m_undoList, held);
    LetGoOfContours(held);
    TakeBackPlacing(record, *tracing);
    viewport()->update();
}

void CPlovitanView::CapturePointSnapshot(digital_draw_undo_def& record,
                                         const std::vector<CurvedObject*>& selected,
                                         CurvedObjectInfo* tracing) {
    if (tracing)
        ::CapturePointSnapshot(record, selected, *tracing, m_pHoverObject);
}

void CPlovitanView::RestorePointSnapshot(digital_draw_undo_def& record, CurvedObjectInfo* tracing) {
    if (!tracing || std::find(m_pointSets.begin(), m_pointSets.end(), tracing) == m_pointSets.end())
        return;
    if (CurvedObject* handle = record.handle_contour) {
        if (!TracingHolds(*tracing, handle))
            return;
        // The handle goes back to the press point and carries the whole tracing with it.
        const int index = handle->dragIndex;
        const int type = handle->dragType;
        handle->dragIndex = handle->selectedIndex;
        handle->dragType = handle->selectedType;
        handle->DrivePoints(tracing, record.measure_mode, record.point, true, record.zoom, true);
        handle->dragIndex = index;
        handle->dragType = type;
        return;
    }
    RestoreSnapshots(record.snapshots, *tracing);
}

void CPlovitanView::UndoPointEdit(digital_draw_undo_def& record) {
    // The drag worked on the tracing holding its contours, whatever is hovered now.
    CurvedObjectInfo* tracing = TracingOf(record.handle_contour);
    for (size_t i = 0; !tracing && i < record.snapshots.size(); ++i)
        tracing = TracingOf(record.snapshots[i].contour);
    RestorePointSnapshot(record, tracing);
    UpdateDrivenPoints(m_pointSets);
    SetPointSetsScale(m_pointSets, m_zoom);
    record.snapshots.clear();
    viewport()->update();
}

void CPlovitanView::UndoInsertPoint(digital_draw_undo_def& record) {
    CurvedObject* contour = record.insert_contour;
    if (!TracingOf(contour))
        return;
    if (RemoveInsertedPoint(*contour, record.insert_index))
        viewport()->update();
}

void CPlovitanView::UndoDeletePoint(digital_draw_undo_def& record) {
    for (CurvedObject* contour : record.contours)
        if (TracingOf(contour))
            RestoreDeletedPoint(*contour, record.point);
    record.contours.clear();
    viewport()->update();
}

void CPlovitanView::UndoClearPoints(digital_draw_undo_def& record) {
    if (record.saved_tracing.empty())
        return;
    CurvedObjectInfo& saved = record.saved_tracing.front();
    CurvedObjectInfo* tracing = m_pHoverTracing;
    if (!m_pProgress || !tracing ||
        std::find(m_pointSets.begin(), m_pointSets.end(), tracing) == m_pointSets.end()) {
        // The cleared contours go with the record: the older records naming them let go first.
        ForgetTracingContours(m_undoList, saved);
        return;
    }
    // The clearing stored nothing, so neither does its undo: the progress goes on naming what the
    // last save stored.
    m_measureDisplay = record.finished_flag;
    m_relativeZoom = record.relative_zoom;
    saved.SetFilePath(record.point_file_path);
    // The tracing's present contours go: nothing may keep pointing at them.
    ForgetTracingContours(m_undoList, *tracing);
    LetGoOfContours([tracing](const CurvedObject* c) { return TracingHolds(*tracing, c); });
    // The cleared contours come back themselves, where the older records find them.
    std::list<CurvedObject> cleared;
    cleared.splice(cleared.end(), saved.objects);
    *tracing = saved;
    tracing->objects.splice(tracing->objects.end(), cleared);
    viewport()->update();
}
