// The digitizing view's undo records and the steps that put a tracing back from them. Records
// refer to contours by address without owning them; every restore first checks that the contour
// is still one of the tracing's, so a record never reaches a contour that was freed.
#pragma once

#include "core/tracing/AnchorPoint.h"
#include "core/tracing/CurvedObject.h"
#include "core/tracing/CurvedObjectInfo.h"
#include "core/tracing/ToothObj.h"
#include "core/tracing/ZevraPoint.h"

#include <QString>

#include <functional>
#include <list>
#include <type_traits>
#include <vector>

// Kinds of undo records.
enum DrawUndoKind : int {
    UndoLandmarkPlaced = 0,
    UndoPointsDragged = 1,
    UndoPointInserted = 2,
    UndoPointsDeleted = 3,
    UndoPointsCleared = 6,
};

// One contour as it was before a drag, matched back to the contour by its address.
struct contour_snapshot {
    CurvedObject* contour = nullptr; // not owned
    int kind = ContourUnset;
    int groupMask = GroupAll;
    int modeMask = 1;
    int lineId = kNoLine;
    int landmarkIndex = kNoLandmark;
    std::vector<AnchorPoint> landmarks;
    std::vector<AnchorPoint> points;
    std::vector<CToothObj> teeth;
    double extStart = 0;
    double extEnd = 0;
};

struct digital_draw_undo_def {
    int kind = UndoLandmarkPlaced;
    CZevraPoint point;     // view point of the click or press that made the record
    double zoom = 0;       // the view's zoom then
    QString landmark_name; // kind 0
    // Kind 0: made by the landmark window carrying a landmark over into the other mode rather
    // than by the user; it is taken back together with the user's edit beneath it.
    bool carried = false;
    std::vector<CurvedObject*> added; // kind 0: contours the placing appended, not owned
    // Kind 0: the contours the placing took out of the tracing, kept whole, so that the older
    // records naming them stay valid; their places in the list before it, in ascending order.
    // A record holding them is moved, never copied: a copy's contours would have other addresses.
    std::list<CurvedObject> removed;
    std::vector<int> removed_positions;
    std::vector<contour_snapshot> snapshots;   // kind 1
    CurvedObject* handle_contour = nullptr;    // kind 1, not owned
    int measure_mode = 0;                      // kind 1
    int insert_index = 0;                      // kind 2
    CurvedObject* insert_contour = nullptr;    // kind 2, not owned
    std::vector<CurvedObject*> contours;       // kind 3, not owned
    QString point_file_path;                   // kind 6
    int finished_flag = 0;                     // kind 6
    double relative_zoom = 0;                  // kind 6
    std::list<CurvedObjectInfo> saved_tracing; // kind 6: the tracing, holding its contours
};
// The undo list grows by moving its records, which keeps the contours they hold where they are.
static_assert(std::is_nothrow_move_constructible_v<digital_draw_undo_def>);

// Completes a placing's record once its handler ran: the contours of the tracing that were not
// among `before` (its contours just before) were appended by it; `takenOut` holds those it took
// out, which move into the record with their places in `before`. A contour the placing itself
// appended and took out again is freed.
void KeepPlacing(digital_draw_undo_def& record, const std::vector<const CurvedObject*>& before,
                 std::list<CurvedObject>& takenOut, CurvedObjectInfo& tracing);
// Takes a placing back: the contours it appended go, those it took out return to their places.
void TakeBackPlacing(digital_draw_undo_def& record, CurvedObjectInfo& tracing);

// Whether the address is one of the tracing's contours (compared, never followed).
bool TracingHolds(const CurvedObjectInfo& tracing, const CurvedObject* contour);
// Where every point of the tracing's contours and teeth lies, in order: a drag that leaves them
// all where they were changed nothing.
std::vector<CZevraPoint> TracingPlaces(const CurvedObjectInfo& tracing);

contour_snapshot TakeSnapshot(CurvedObject& contour);
// The selected contours in order; when the hovered contour is the Sella landmark, also every
// contour of landmark 6 or 4 ("PT Point"), since dragging Sella carries them along.
void CapturePointSnapshot(digital_draw_undo_def& record, const std::vector<CurvedObject*>& selected,
                          CurvedObjectInfo& tracing, const CurvedObject* hovered);
// Copies each snapshot back into the contour of the tracing it names and rebuilds its outline;
// snapshots of contours the tracing no longer holds are passed over.
void RestoreSnapshots(const std::vector<contour_snapshot>& snapshots, CurvedObjectInfo& tracing);
// Removes the curve point at the index and rebuilds the outline; false when it is not there.
bool RemoveInsertedPoint(CurvedObject& contour, int index);
// Puts a driven point "Drive" back at the contour's selected hit index; false when it cannot go
// there.
bool RestoreDeletedPoint(CurvedObject& contour, CZevraPoint at);
// Removes every reference to contours for which `gone` holds, before those contours are freed;
// the records themselves stay (they still restore their zoom). A placing whose appended contours
// go can no longer be taken back: the contours it kept go with them, and older records forget
// those too.
void ForgetContours(std::vector<digital_draw_undo_def>& records,
                    const std::function<bool(const CurvedObject*)>& gone);
// ForgetContours for every contour of the tracing.
void ForgetTracingContours(std::vector<digital_draw_undo_def>& records, const CurvedObjectInfo& tracing);
// Whether taking the record back would change the tracing: a record whose contours were all
// forgotten (their tracing was freed or read again) takes nothing back.
bool TakesSomethingBack(const digital_draw_undo_def& record);
// Whether the list holds an edit of the user's that takes something back: carried-over landmarks
// alone give nothing to undo.
bool HoldsUserEdit(const std::vector<digital_draw_undo_def>& records);
