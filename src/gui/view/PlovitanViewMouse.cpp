// The digitizing view's mouse: placing the next landmark by a click, the hover search and the
// cursor over the tracing, selecting and dragging its points and handles, inserting and deleting
// driven points, the free image rotation, the reference axis, panning in hand mode, and the
// cursor position in the status bar.
#include "gui/view/PlovitanView.h"

#include "core/app/PlovitanApp.h"
#include "core/database/PatientProcess.h"
#include "core/engine/CephEngine.h"
#include "core/platform/Format.h"
#include "core/tracing/CurvedObjectInfo.h"
#include "core/tracing/Geometry.h"
#include "core/tracing/RotationAngles.h"
#include "core/view/ViewZoom.h"
#include "gui/shell/IMainWindow.h"
#include "gui/view/DigitalDrawDlg.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QScrollBar>

#include <algorithm>
#include <cmath>

namespace {

// Landmarks whose contour wins when several contours are hit at one point: "T Point", "Gonion`".
constexpr int kTPoint = 61;
constexpr int kGonionPrime = 65;

// DragStep reads cursor slot 7 as moving the axis's x, 8 its y and 9 one of its handles; press and
// release use this test to tell an axis drag from a point edit or a placing.
bool IsAxisSlot(int slot) {
    return slot == 7 || slot == 8 || slot == 9;
}

// Used only when one press hits several contours, to narrow the selection in SelectPointAt.
bool IsPreferredLandmark(int index) {
    return index == kTPoint || index == kGonionPrime;
}

} // namespace

// --- Placing and selecting --------------------------------------------------------------------

int CPlovitanView::InputPoint(CZevraPoint p) {
    // Without the digitizing dialog there is no landmark list to place from, so nothing is placed
    // and 0 is returned, as for every other refusal below.
    auto* dlg = qobject_cast<CDigitalDrawDlg*>(m_pDigitalDrawDlg);
    if (!m_pEngine || !dlg)
        return 0;
    // The dialog's selected row names the landmark this click places; its key is what the engine's
    // handler dispatches on.
    const QStringList keys = dlg->ItemKeys();
    const int count = static_cast<int>(keys.size());
    const int item = dlg->SelectedItem();
    // An empty list or a selection outside it places nothing.
    if (count == 0 || item < 0 || item >= count)
        return 0;
    // Every landmark is placed.
    if (item == count - 1 && dlg->IsItemChecked(item))
        return 0;
    // The setting's own counter guards as well: once NextPointIndex reaches PointCount, or no
    // tracing is current, the click is ignored.
    if (m_setting.NextPointIndex >= m_setting.PointCount || !m_setting.pCurrentTracing)
        return 0;
    const QString key = keys[item];
    const int result = PlaceLandmarkKept(p, key, false);
    // Zero is reported as a failure whether or not the handler left an undo record for a partial
    // change, and the row stays unchecked.
    if (result == 0) {
        theApp.LangMessageBoxStr(
            QStringLiteral("绘制点 '%s' 失败！\n绘制函数无效！"),
            QStringLiteral("Drawing point '%s' failed!\nThe drawing fucntion is invalid!"), key);
        return 0;
    }
    // The point list is synced from the row after the placed one: placing row 3 of 20 calls it
    // with 4 and 20.
    dlg->SetItemChecked(item, true);
    SyncPointList(&m_setting, item + 1, count);
    return result;
}

// Places one landmark through the engine's handler and records the change for undo; carried marks
// a placing made by carrying landmarks over for a window opening rather than by a click. Returns
// the handler's result.
int CPlovitanView::PlaceLandmarkKept(CZevraPoint p, const QString& key, bool carried) {
    CurvedObjectInfo* tracing = m_setting.pCurrentTracing;
    if (!m_pEngine || !tracing)
        return 0;
    // The setting handed to the handler carries the view's current zoom.
    m_setting.Zoom = m_zoom;
    // What the handler takes out of the tracing is kept whole for the undo of this placing, so
    // that the older records naming those contours stay valid.
    std::vector<const CurvedObject*> before;
    // The contour addresses from before the handler runs go to KeepPlacing with the tracing
    // afterwards, and the record's added and removed lists come from them.
    for (const CurvedObject& c : tracing->objects)
        before.push_back(&c);
    std::list<CurvedObject> takenOut;
    // pTakenOut points at this local list only while the handler runs and is cleared right after,
    // so the setting never keeps the address of a list that has gone.
    m_setting.pTakenOut = &takenOut;
    const int result = m_pEngine->DispatchPointHandler(&m_setting, p, key);
    m_setting.pTakenOut = nullptr;
    digital_draw_undo_def record;
    record.kind = UndoLandmarkPlaced;
    record.point = p;
    record.zoom = m_zoom;
    record.landmark_name = key;
    record.carried = carried;
    KeepPlacing(record, before, takenOut, *tracing);
    // A handler that failed after changing the tracing still leaves a record, so that nothing it
    // took out is lost and its change can be taken back.
    if (result == 0 && record.added.empty() && record.removed.empty())
        return 0;
    // The view works on the tracing's contours only: it lets go of those the placing took out.
    LetGoOfContours([&record](const CurvedObject* c) {
        // Contours are matched by address: hover, handle and selection drop any pointer to a
        // contour now held in the record's removed list.
        return std::any_of(record.removed.begin(), record.removed.end(),
                           [c](const CurvedObject& r) { return &r == c; });
    });
    // The record is moved into the undo list, so it is not read after this line.
    PushUndo(std::move(record));
    return result;
}

// Hit-tests every contour of the hovered tracing at p and selects each one hit; a translation or
// rotation handle among them becomes the handle object, the last such hit winning.
void CPlovitanView::SelectPointAt(CZevraPoint p) {
    if (!m_pHoverTracing)
        return;
    m_selectedObjects.clear();
    m_pHandleObject = nullptr;
    for (CurvedObject& c : m_pHoverTracing->objects) {
        // dragType is overwritten on every contour, so a contour not hit is left at kHitNone and
        // later code reads it as untouched.
        c.dragType = c.HitTestPoints(p);
        if (c.dragType == kHitNone)
            continue;
        // The hit index and type are also kept as the selection; the drag's undo puts them back to
        // return a handle to its press point.
        c.selectedIndex = c.dragIndex;
        c.selectedType = c.dragType;
        m_selectedObjects.push_back(&c);
        if (c.dragType == PointTranslation || c.dragType == PointRotation)
            m_pHandleObject = &c;
    }
    // A single hit, or none, needs no choosing.
    if (m_selectedObjects.size() < 2)
        return;
    // Contours meeting at one point: those built on "T Point" or "Gonion`" are the ones meant.
    std::vector<CurvedObject*> preferred;
    for (CurvedObject* c : m_selectedObjects) {
        if (std::any_of(c->landmarks.begin(), c->landmarks.end(),
                        [](const AnchorPoint& a) { return IsPreferredLandmark(a.index); }))
            preferred.push_back(c);
        // A polyline also counts when the point it was hit at is itself one of the two landmarks;
        // dragIndex is bounds-checked before the points are indexed.
        if (c->kind == ContourPolyline && c->dragIndex >= 0 &&
            c->dragIndex < static_cast<int>(c->points.size()) &&
            IsPreferredLandmark(c->points[c->dragIndex].index))
            preferred.push_back(c);
    }
    // With no preferred hit every hit stays selected; three contours hit with one built on Gonion`
    // leave only that one.
    if (!preferred.empty())
        m_selectedObjects = preferred;
}

// Deletes the driven point of each selected open or closed curve hit on one and returns the curves
// that lost it; the right-button handler builds the undo record from that list.
std::vector<CurvedObject*> CPlovitanView::DeleteAssistantPoint() {
    bool asked = false;
    std::vector<CurvedObject*> deleted;
    for (CurvedObject* c : m_selectedObjects) {
        if (c->dragType != PointDriven || (c->kind != ContourOpenCurve && c->kind != ContourClosedCurve))
            continue;
        // One confirmation covers all selected curves; declining returns an empty list before
        // anything is deleted.
        if (!asked) {
            asked = true;
            if (!theApp.LangConfirm(QStringLiteral("删除这个辅助点吗？"),
                                    QStringLiteral("Delete this assistant point?")))
                return {};
        }
        // A failed deletion is reported for that curve and keeps it out of the returned list,
        // while the remaining curves are still tried.
        if (c->DeleteAnchorPoint()) {
            m_modified = 1;
            deleted.push_back(c);
        } else {
            theApp.LangMessageBox(QStringLiteral("这个辅助点无效或不能删除！"),
                                  QStringLiteral("This assistant point was invalid or can't be delete!"));
        }
    }
    // m_modified may still be set from an earlier edit, so the repaint can also happen when
    // nothing was deleted here.
    if (m_modified)
        viewport()->update();
    return deleted;
}

// --- Cursor and status bar --------------------------------------------------------------------

bool CPlovitanView::ChooseEditCursor(CZevraPoint p) {
    // Returns true when a cursor was set or the axis was hit, false when the chosen slot holds no
    // cursor, in which case the viewport's cursor is unset.
    int slot = kNoCursorSlot;
    // Hand mode overrides editing: slot 5 while panning, slot 6 otherwise.
    if (m_handMode != 0) {
        slot = m_panning ? 5 : 6;
    } else if (m_editMode != 0 && m_measureDisplay == 0) {
        // An axis hit returns at once, before any contour is tested, so the axis takes precedence
        // over a contour lying under it.
        if (m_axisShown && HitTestAxis(nullptr, p.ToPoint()))
            return true;
        if (CurvedObject* c = m_pHoverObject) {
            // The hit type is recomputed on each call and stored on the contour; press and release
            // read it later to choose between dragging, inserting and deleting.
            c->dragType = kHitNone;
            c->dragType = c->HitTestPoints(p);
            switch (c->dragType) {
            case 1:
            case 4:
            case 16:
            case 64:
            case 128:
            case 256:
            case 512:
                slot = 2;
                break;
            case 2:
                // Type 2 gets the same cursor as the point types above only while assistant points
                // are shown.
                slot = m_showAssistantPoints ? 2 : 1;
                break;
            case 8:
            case 32:
                slot = 3;
                break;
            default:
                // A miss on an open or closed curve becomes an outline hit in view kind 0 with
                // add-point mode on; the next left release then inserts a driven point there.
                if (m_nViewKind == 0 && m_addPointMode != 0 &&
                    (c->kind == ContourOpenCurve || c->kind == ContourClosedCurve)) {
                    c->dragType = kHitOutline;
                    slot = 4;
                } else {
                    slot = m_defaultCursorSlot;
                }
                break;
            }
        } else {
            // Off every contour, rotation mode 2 shows slot 3, the same cursor as hit types 8 and
            // 32.
            slot = m_rotationMode == 2 ? 3 : m_defaultCursorSlot;
        }
    }
    const QCursor* cursor = CursorInSlot(slot);
    if (!cursor) {
        viewport()->unsetCursor();
        return false;
    }
    viewport()->setCursor(*cursor);
    // The slot is remembered only when a cursor was actually set; press, release and DragStep read
    // it to recognise the axis slots.
    m_currentCursorSlot = slot;
    return true;
}

// Device (120, 45) with logical (600, 225) reads "Device Point: X-120,Y-45, Logic Point:
// X-600,Y-225"; the zoom goes to its own pane.
void CPlovitanView::WriteMousePosition(QPoint device, QPoint logical) {
    IMainWindow* main = MainWindow();
    if (!main)
        return;
    main->SetPaneText(kViewPositionPane,
                      FormatText(QStringLiteral("Device Point: X-%d,"), {Arg(device.x())}) +
                          FormatText(QStringLiteral("Y-%d, "), {Arg(device.y())}) +
                          FormatText(QStringLiteral("Logic Point: X-%d,"), {Arg(logical.x())}) +
                          FormatText(QStringLiteral("Y-%d"), {Arg(logical.y())}));
    main->SetPaneText(kViewZoomPane, ZoomStatusText(m_zoom));
}

// --- Dragging ---------------------------------------------------------------------------------

int CPlovitanView::BeginPointDrag(int kind) {
    // The state at the press is kept so DragStep can add the turn to the starting angle and
    // EndPointDrag can tell whether a point drag changed anything.
    m_dragStart.rotationAngle = m_rotationAngle;
    m_dragStart.photo = m_photo;
    // Only a point drag records the hovered tracing and its point places; the other kinds compare
    // nothing at the end.
    m_dragStart.tracing = kind == DragPoints ? m_pHoverTracing : nullptr;
    m_dragStart.places.clear();
    if (m_dragStart.tracing)
        m_dragStart.places = TracingPlaces(*m_dragStart.tracing);
    m_dragKind = kind;
    // DrivePoints is told on the first step that the drag has just begun.
    m_dragFirstStep = true;
    // Another widget holding the mouse would take the moves: the drag ends before it starts.
    QWidget* grabber = QWidget::mouseGrabber();
    // Returns 0 when the drag is open, otherwise EndPointDrag's result, -2.
    if (grabber && grabber != viewport() && grabber != this)
        return EndPointDrag(-2);
    return 0;
}

void CPlovitanView::DragStep(QPoint device) {
    // Every drag kind works in logical coordinates; the device point is kept only for the status
    // bar and the magnifier.
    const QPoint logical = ClientToLogical(device);
    const CZevraPoint q(logical);
    CurvedObjectInfo* tracing = m_setting.pCurrentTracing;
    if (m_dragKind == DragAxis) {
        // The axis slot recorded at the press decides what moves: the vertical line's x, the
        // horizontal line's y, or the handle chosen by m_draggedAxisHandle.
        if (m_currentCursorSlot == 7)
            m_axisX = logical.x();
        else if (m_currentCursorSlot == 8)
            m_axisY = logical.y();
        else if (m_currentCursorSlot == 9 && m_draggedAxisHandle >= 0 &&
                 m_draggedAxisHandle < static_cast<int>(m_axisHandles.size()))
            m_axisHandles[m_draggedAxisHandle] = q;
    } else if (m_dragKind == DragRotation) {
        // The turn d is measured from the press point, not from the previous step: pressing at 0°
        // about the centre and moving to 30° gives d = -30, so the angle becomes the start angle
        // minus 30, normalised.
        const double d = VectorAngle(m_rotationCenter, m_lastClickPoint) - VectorAngle(m_rotationCenter, q);
        m_rotationAngle = NormalizeAngle360(m_dragStart.rotationAngle + d);
        if (tracing) {
            // The rotation point is set at the same distance r from the translation point, its
            // direction turned by d, and Rotate moves the tracing after it.
            const double r = Distance(tracing->translationPoint, tracing->rotationPoint);
            const double a = DirectionAngle(tracing->translationPoint, tracing->rotationPoint);
            tracing->Rotate(PolarPoint(tracing->translationPoint, NormalizeAngle360(a + d), r),
                            m_zoomWhileRotating);
        }
    } else if (m_dragKind == DragPhotoMark) {
        DragPhotoMarkTo(q);
    }
    // View kinds 0 and 2 show the position during a drag; the superimposition, kind 1, does not.
    if (m_nViewKind == 0 || m_nViewKind == 2)
        WriteMousePosition(device, logical);
    // A handle drives the whole tracing on its own; without one, every selected contour drives its
    // points to q.
    if (m_dragKind == DragPoints && !m_selectedObjects.empty()) {
        const auto drive = [&](CurvedObject* c) {
            c->DrivePoints(m_pHoverTracing, m_setting.MeasureMode, q, m_dragFirstStep, m_zoom,
                           m_zoomWhileRotating);
        };
        if (m_pHandleObject)
            drive(m_pHandleObject);
        else
            std::for_each(m_selectedObjects.begin(), m_selectedObjects.end(), drive);
        // Cleared after the first driven step, so later steps are told the drag is under way.
        m_dragFirstStep = false;
    }
    // The magnifier follows the device point on every step of every drag kind.
    DrawMagnifier(device.x(), device.y());
    viewport()->update();
}

// Closes whatever drag is open and returns result unchanged; m_dragKind is cleared first so
// nothing called from here sees the drag still open.
int CPlovitanView::EndPointDrag(int result) {
    const int kind = m_dragKind;
    m_dragKind = DragNone;
    CurvedObjectInfo* tracing = m_setting.pCurrentTracing;
    if (kind == DragPoints) {
        // A press and release that left every point where it lay (a click on a landmark) is no
        // edit: nothing to take back, nothing to save.
        const bool moved = !m_pHoverTracing || m_pHoverTracing != m_dragStart.tracing ||
                           TracingPlaces(*m_pHoverTracing) != m_dragStart.places;
        // Only the image view, kind 0, marks the progress modified, refreshes the point sets and
        // pushes the undo record captured at the press.
        if (moved) {
            m_modified = 1;
            if (m_nViewKind == 0) {
                if (m_pProgress)
                    m_pProgress->SetModified();
                RefreshPointSets();
                if (m_pendingDragUndo)
                    PushUndo(*m_pendingDragUndo);
            }
        }
        // The pending record is dropped in every case, so a later drag never pushes a stale one.
        m_pendingDragUndo.reset();
        m_dragStart.tracing = nullptr;
        m_dragStart.places.clear();
    } else if (kind == DragPhotoMark) {
        // Both marks are set when one of them could be dragged: nothing is left to place.
        PlaceMissingMark(m_lastClickPoint);
        // The photo-mark drag finishes like a placing click: panning off and the view marked
        // modified.
        m_panning = 0;
        m_modified = 1;
    } else if (kind == DragRotation) {
        if (tracing) {
            // After a free rotation the driven points are brought up to date and the tracing is
            // rescaled for the current zoom.
            tracing->UpdateDrive();
            tracing->SetScale(m_zoom);
        }
        m_modified = 1;
    }
    viewport()->update();
    return result;
}

// --- Events -----------------------------------------------------------------------------------

bool CPlovitanView::viewportEvent(QEvent* event) {
    // Leaving the viewport clears the hover only when no drag is open, so a drag carried outside
    // keeps its contour.
    if (event->type() == QEvent::Leave && m_dragKind == DragNone) {
        m_mouseOutside = true;
        m_pHoverObject = nullptr;
        viewport()->update();
    }
    return QAbstractScrollArea::viewportEvent(event);
}

void CPlovitanView::mouseMoveEvent(QMouseEvent* event) {
    m_mouseOutside = false;
    const QPoint device = event->position().toPoint();
    const QPoint logical = ClientToLogical(device);
    if (m_dragKind != DragNone) {
        // A message box or another window took the drag's release: the drag ends where it is
        // instead of following a mouse whose button is up, and this move is an ordinary one.
        if (QGuiApplication::mouseButtons().testFlag(Qt::LeftButton)) {
            DragStep(device);
            return;
        }
        // The stale drag is closed with -1, as a normal release would close it, and the move then
        // runs as an ordinary hover.
        EndPointDrag(-1);
    }
    const CZevraPoint p(logical);
    // The hover search runs only in edit mode, outside measure display and outside merge editing.
    if (m_handMode == 0) {
        if (m_editMode != 0 && m_measureDisplay == 0 && m_mergeEditing == 0) {
            DrawMagnifier(device.x(), device.y());
            // The superimposition searches the tracings of the pane under the mouse; outside every
            // pane the hover stays as it was.
            std::list<CurvedObjectInfo*>* tracings = m_nViewKind == 1 ? LayerAtPoint(logical) : &m_pointSets;
            if (tracings) {
                // A hit stops the loop, so candidate is the tracing of found; with no hit,
                // candidate ends as the last visible tracing reached. The mode test needs every
                // bit of the measure mode: mode 2 passes mask 3 and fails mask 1.
                CurvedObject* found = nullptr;
                CurvedObjectInfo* candidate = nullptr;
                const int mode = m_setting.MeasureMode;
                for (CurvedObjectInfo* tracing : *tracings) {
                    if (!tracing)
                        continue;
                    // An unchecked progress is not on the screen to be caught.
                    if (m_nViewKind == 1 && !tracing->visible)
                        continue;
                    candidate = tracing;
                    // The base progress of a superimposition stays where it is.
                    if (tracing->selected)
                        continue;
                    for (CurvedObject& c : tracing->objects) {
                        if ((c.modeMask & mode) == mode && c.HitTest(p)) {
                            found = &c;
                            break;
                        }
                    }
                    if (found)
                        break;
                }
                // Both are written even on a miss: the hover clears and the hovered tracing
                // becomes the candidate, null when the list had none to search.
                m_pHoverObject = found;
                m_pHoverTracing = candidate;
            }
        }
        // Repainted only while the digitizing dialog exists.
        if (m_pDigitalDrawDlg)
            viewport()->update();
    } else if (m_panning) {
        if (const QCursor* cursor = CursorInSlot(5))
            viewport()->setCursor(*cursor);
        // The scroll runs opposite to the mouse: moving right by 10 device pixels lowers the
        // horizontal value by 10, and the anchor follows so each move scrolls only its own delta.
        const QPoint by = m_panAnchor - device;
        horizontalScrollBar()->setValue(horizontalScrollBar()->value() + by.x());
        verticalScrollBar()->setValue(verticalScrollBar()->value() + by.y());
        m_panAnchor = device;
    }
    // The last positions are kept in every mode, hand mode included.
    m_lastLogicalPoint = logical;
    m_lastMousePoint = device;
    WriteMousePosition(device, logical);
    PromptHeadPhotoPoint(p);
}

void CPlovitanView::mousePressEvent(QMouseEvent* event) {
    const QPoint device = event->position().toPoint();
    const CZevraPoint p(ClientToLogical(device));
    // The right button deletes an assistant point only with no drag open, outside hand mode, in
    // edit mode, and with the hovered contour hit on a point, not its outline, that is not a
    // hidden driven point.
    if (event->button() == Qt::RightButton) {
        CurvedObject* c = m_pHoverObject;
        if (m_dragKind == DragNone && m_handMode == 0 && m_editMode != 0 && c && c->dragType != kHitNone &&
            c->dragType != kHitOutline && !(c->dragType == PointDriven && !m_showAssistantPoints)) {
            SelectPointAt(p);
            // Only curves that lost a point go into the record; declining or failing everywhere
            // leaves no record.
            std::vector<CurvedObject*> deleted = DeleteAssistantPoint();
            if (!deleted.empty()) {
                digital_draw_undo_def record;
                record.kind = UndoPointsDeleted;
                record.point = p;
                record.zoom = m_zoom;
                record.contours = std::move(deleted);
                PushUndo(record);
            }
        }
        // The right press still reaches the base class in every case.
        QAbstractScrollArea::mousePressEvent(event);
        return;
    }
    if (event->button() != Qt::LeftButton) {
        QAbstractScrollArea::mousePressEvent(event);
        return;
    }
    // A new press while a drag is open: its release went to a message box or another window, so
    // the drag ends where it is and this press is a click of its own.
    if (m_dragKind != DragNone)
        EndPointDrag(-1);
    // Cleared on each left press, so only a press that itself shows a message, or a drag ended by
    // Escape or focus loss, swallows its release.
    m_swallowRelease = false;
    // Hand mode 1 starts panning from this device point; mouseMoveEvent scrolls by the deltas from
    // here.
    if (m_handMode == 1) {
        if (const QCursor* cursor = CursorInSlot(5))
            viewport()->setCursor(*cursor);
        m_panning = 1;
        m_panAnchor = device;
    } else if (m_mergeCommand != 0 && m_mergeEditing != 0) {
        // Merge editing: a press near the glabella mark drags it (1), near the menton mark drags
        // that (2); anywhere else it places the missing mark at once.
        m_selectedObjects.clear();
        m_pHandleObject = nullptr;
        m_lastClickPoint = p;
        // The marks live in the X-ray's frame, which turns with the view.
        const QPoint onXray = LogicalToXrayFrame(p).ToPoint();
        // Glabella is tested first, so a press near both marks drags glabella.
        if (m_photo.glabella.IsNear(onXray))
            m_draggedMark = 1;
        else if (m_photo.menton.IsNear(onXray))
            m_draggedMark = 2;
        else
            m_draggedMark = 0;
        if (m_draggedMark != 0) {
            BeginPointDrag(DragPhotoMark);
        } else {
            PlaceMissingMark(p);
            m_panning = 0;
            m_modified = 1;
        }
    } else if (m_editMode != 0) {
        CurvedObject* c = m_pHoverObject;
        // The axis is tested before any contour, using the cursor slot last recorded.
        if (m_axisShown && IsAxisSlot(m_currentCursorSlot)) {
            m_selectedObjects.clear();
            m_pHandleObject = nullptr;
            BeginPointDrag(DragAxis);
        } else if (c && c->dragType != kHitNone && c->dragType != kHitOutline) {
            // After FH/SN alignment (rotation mode 1) a press on a handle only shows the message
            // and starts no drag.
            if (m_rotationMode == 1 && (c->dragType == PointTranslation || c->dragType == PointRotation)) {
                theApp.LangMessageBox(
                    QStringLiteral("FH/SN平面对齐后不支持平移/旋转！\n请先取消FH/SN平面对齐。"),
                    QStringLiteral("Translating/Rotating isn't supported after FH/SN plane aligned!\n"
                                   "Please cancel FH/SN plane alignment firstly."));
                // The message took the click: its release places nothing.
                m_swallowRelease = true;
            } else if (!(c->dragType == PointDriven && !m_showAssistantPoints)) {
                // The selection is made at the press, and the undo record snapshots the points
                // before any step moves them.
                SelectPointAt(p);
                // Any record left by an earlier press is dropped; other view kinds make none here,
                // so EndPointDrag has nothing to push for them.
                m_pendingDragUndo.reset();
                // Only the image view's drags can be taken back.
                if (m_nViewKind == 0) {
                    digital_draw_undo_def record;
                    record.kind = UndoPointsDragged;
                    record.point = p;
                    record.zoom = m_zoom;
                    // The snapshot is taken from the hovered tracing, the one DragStep drives.
                    CapturePointSnapshot(record, m_selectedObjects, m_pHoverTracing);
                    record.handle_contour = m_pHandleObject;
                    record.measure_mode = m_setting.MeasureMode;
                    m_pendingDragUndo = std::move(record);
                }
                BeginPointDrag(DragPoints);
            }
        } else if (m_rotationMode == 2) {
            // Rotation mode 2: a press off every contour turns the current tracing about the image
            // rect's centre, starting from the press point.
            m_selectedObjects.clear();
            m_pHandleObject = nullptr;
            // The centre is half the image rect's size: 1600 by 1200 gives (800, 600).
            m_rotationCenter = CZevraPoint(m_imageRect.width() / 2, m_imageRect.height() / 2);
            m_lastClickPoint = p;
            if (CurvedObjectInfo* tracing = m_setting.pCurrentTracing) {
                // Existing translation and rotation point types are reset before the centre and
                // the press point become the tracing's transform points.
                tracing->ResetPointTypes(PointTranslation);
                tracing->ResetPointTypes(PointRotation);
                tracing->SetTransformPoints(m_rotationCenter, m_lastClickPoint);
                tracing->UpdateDrive();
            }
            BeginPointDrag(DragRotation);
        }
    }
    QAbstractScrollArea::mousePressEvent(event);
}

void CPlovitanView::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        QAbstractScrollArea::mouseReleaseEvent(event);
        return;
    }
    const QPoint device = event->position().toPoint();
    if (m_dragKind != DragNone) {
        // The release is the drag's last step; nothing else follows from it.
        DragStep(device);
        EndPointDrag(-1);
        return;
    }
    // A release whose press showed a message, or that follows a drag ended by Escape or focus
    // loss, does nothing more.
    if (m_swallowRelease) {
        m_swallowRelease = false;
        return;
    }
    const CZevraPoint p(ClientToLogical(device));
    // The superimposition view places and inserts nothing on release.
    if (m_nViewKind != 1) {
        if (m_handMode == 1) {
            m_panning = 0;
        } else if (m_editMode != 0 && !(m_axisShown && IsAxisSlot(m_currentCursorSlot)) &&
                   m_rotationMode != 2) {
            // An outline hit inserts a driven point at p; any other release in edit mode tries to
            // place the dialog's selected landmark.
            CurvedObject* c = m_pHoverObject;
            if (c && c->dragType == kHitOutline) {
                int index = 0;
                // InsertDrivePoint returns the new point's index, which the record keeps so its
                // undo removes exactly that point.
                if (c->InsertDrivePoint(p, index)) {
                    c->RebuildPath();
                    m_modified = 1;
                    digital_draw_undo_def record;
                    record.kind = UndoPointInserted;
                    record.point = p;
                    record.zoom = m_zoom;
                    record.insert_index = index;
                    record.insert_contour = c;
                    PushUndo(record);
                    RefreshPointSets();
                }
            } else if (InputPoint(p) != 0) {
                m_modified = 1;
                if (m_pProgress)
                    m_pProgress->SetModified();
                RefreshPointSets();
            }
            // repaint draws the view before the handler returns, unlike the update used elsewhere.
            viewport()->repaint();
        }
    }
    QAbstractScrollArea::mouseReleaseEvent(event);
}

void CPlovitanView::keyPressEvent(QKeyEvent* event) {
    if (m_dragKind == DragNone) {
        QAbstractScrollArea::keyPressEvent(event);
        return;
    }
    // Keys do nothing during a drag but Escape, which ends it where it is.
    if (event->key() == Qt::Key_Escape) {
        EndPointDrag(-1);
        // The button may still be down after Escape, so its release is swallowed rather than
        // placing a landmark.
        m_swallowRelease = true;
    }
    event->accept();
}

void CPlovitanView::focusOutEvent(QFocusEvent* event) {
    // Losing focus ends a drag with -2, as BeginPointDrag does when another widget holds the
    // mouse, and swallows the release that may follow.
    if (m_dragKind != DragNone) {
        EndPointDrag(-2);
        m_swallowRelease = true;
    }
    QAbstractScrollArea::focusOutEvent(event);
}
