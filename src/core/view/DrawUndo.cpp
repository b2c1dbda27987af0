// Undo records of the digitizing view: snapshots of contours and the steps that restore them.
#include "core/view/DrawUndo.h"

#include <algorithm>
#include <unordered_map>

namespace {

// Landmark indexes of Sella (6) and PT Point (4), used to widen a Sella drag's snapshot.
constexpr int kSella = 6;
constexpr int kPtPoint = 4;

} // namespace

bool TracingHolds(const CurvedObjectInfo& tracing, const CurvedObject* contour) {
    if (!contour)
        return false;
    // Compares addresses only and never dereferences the contour, so it works on an address whose
    // contour was already freed.
    return std::any_of(tracing.objects.begin(), tracing.objects.end(),
                       [contour](const CurvedObject& c) { return &c == contour; });
}

// Order per contour is landmarks, then curve points, then each tooth's points; two lists taken
// before and after a drag match only when every point stayed put.
std::vector<CZevraPoint> TracingPlaces(const CurvedObjectInfo& tracing) {
    std::vector<CZevraPoint> places;
    for (const CurvedObject& c : tracing.objects) {
        for (const auto* points : {&c.landmarks, &c.points})
            for (const AnchorPoint& p : *points)
                places.push_back(p.pt);
        for (const CToothObj& t : c.teeth)
            for (const AnchorPoint& p : t.points)
                places.push_back(p.pt);
    }
    return places;
}

// Example: before is [A,B,C]; the placing removes A and C and appends D. D lands in added, A and C
// get places 0 and 2. A contour in takenOut that is not in before was appended by the placing
// itself and is destroyed by remove_if.
void KeepPlacing(digital_draw_undo_def& record, const std::vector<const CurvedObject*>& before,
                 std::list<CurvedObject>& takenOut, CurvedObjectInfo& tracing) {
    std::unordered_map<const CurvedObject*, int> places;
    for (size_t i = 0; i < before.size(); ++i)
        places.emplace(before[i], static_cast<int>(i));
    for (CurvedObject& c : tracing.objects)
        if (!places.count(&c))
            record.added.push_back(&c);
    takenOut.remove_if([&](const CurvedObject& c) { return !places.count(&c); });
    // Sorting by former place keeps removed_positions ascending, which TakeBackPlacing relies on.
    takenOut.sort([&](const CurvedObject& a, const CurvedObject& b) { return places[&a] < places[&b]; });
    for (const CurvedObject& c : takenOut)
        record.removed_positions.push_back(places[&c]);
    // Splice moves list nodes without copying, so the contours keep the addresses older records
    // hold.
    record.removed.splice(record.removed.end(), takenOut);
}

// Continuing the example: removing D leaves [B]; place 0 puts A before B, giving [A,B]; place 2
// walks to the end and appends C, giving [A,B,C].
void TakeBackPlacing(digital_draw_undo_def& record, CurvedObjectInfo& tracing) {
    const std::vector<CurvedObject*>& added = record.added;
    tracing.objects.remove_if(
        [&](const CurvedObject& c) { return std::find(added.begin(), added.end(), &c) != added.end(); });
    record.added.clear();
    // In ascending order of place, so each one finds the ones before it already back.
    for (const int position : record.removed_positions) {
        if (record.removed.empty())
            break;
        auto at = tracing.objects.begin();
        // If the tracing is shorter than the recorded place, the walk stops at the end and the
        // contour is appended there.
        for (int i = 0; i < position && at != tracing.objects.end(); ++i)
            ++at;
        tracing.objects.splice(at, record.removed, record.removed.begin());
    }
    record.removed.clear();
    record.removed_positions.clear();
}

// The outline is not copied; RestoreSnapshots rebuilds it from the points.
contour_snapshot TakeSnapshot(CurvedObject& contour) {
    contour_snapshot s;
    s.contour = &contour;
    s.kind = contour.kind;
    s.groupMask = contour.groupMask;
    s.modeMask = contour.modeMask;
    s.lineId = contour.lineId;
    s.landmarkIndex = contour.landmarkIndex;
    s.landmarks = contour.landmarks;
    s.points = contour.points;
    s.teeth = contour.teeth;
    s.extStart = contour.extStart;
    s.extEnd = contour.extEnd;
    return s;
}

void CapturePointSnapshot(digital_draw_undo_def& record, const std::vector<CurvedObject*>& selected,
                          CurvedObjectInfo& tracing, const CurvedObject* hovered) {
    for (CurvedObject* c : selected)
        if (c)
            record.snapshots.push_back(TakeSnapshot(*c));
    // Dragging Sella also moves landmarks 6 and 4, so their contours are saved too, even when they
    // are not selected.
    if (hovered && hovered->kind == ContourLandmark && hovered->landmarkIndex == kSella)
        for (CurvedObject& c : tracing.objects)
            if (c.landmarkIndex == kSella || c.landmarkIndex == kPtPoint)
                record.snapshots.push_back(TakeSnapshot(c));
}

// Each snapshot is matched by address against the tracing's contours, so a snapshot whose contour
// was freed finds no match and is never followed.
void RestoreSnapshots(const std::vector<contour_snapshot>& snapshots, CurvedObjectInfo& tracing) {
    for (const contour_snapshot& s : snapshots) {
        for (CurvedObject& c : tracing.objects) {
            if (&c != s.contour)
                continue;
            c.kind = s.kind;
            c.groupMask = s.groupMask;
            c.modeMask = s.modeMask;
            c.lineId = s.lineId;
            c.landmarkIndex = s.landmarkIndex;
            c.landmarks = s.landmarks;
            c.points = s.points;
            c.teeth = s.teeth;
            c.extStart = s.extStart;
            c.extEnd = s.extEnd;
            if (!c.points.empty())
                c.RebuildPath();
        }
    }
}

bool RemoveInsertedPoint(CurvedObject& contour, int index) {
    // Only a contour with an outline is touched, and the index must name an existing point.
    if (contour.path.isEmpty() || index < 0 || static_cast<int>(contour.points.size()) <= index)
        return false;
    contour.points.erase(contour.points.begin() + index);
    contour.RebuildPath();
    return true;
}

bool RestoreDeletedPoint(CurvedObject& contour, CZevraPoint at) {
    const int index = contour.selectedIndex;
    // The index may equal the point count, which appends the point at the end.
    if (contour.path.isEmpty() || index < 0 || index > static_cast<int>(contour.points.size()))
        return false;
    AnchorPoint drive;
    drive.SetName(QStringLiteral("Drive"));
    drive.type = PointDriven;
    drive.pt = at;
    contour.points.insert(contour.points.begin() + index, drive);
    contour.RebuildPath();
    return true;
}

// The caller must run this before the contours are freed, because records still name them by
// address.
void ForgetContours(std::vector<digital_draw_undo_def>& records,
                    const std::function<bool(const CurvedObject*)>& gone) {
    // Contours of retired placings, freed only once no record can name them any more.
    std::list<CurvedObject> retired;
    const auto isGone = [&](const CurvedObject* c) {
        return gone(c) ||
               std::any_of(retired.begin(), retired.end(), [c](const CurvedObject& r) { return &r == c; });
    };
    // Newest first: a retired placing's contours are named only by records older than it.
    for (auto r = records.rbegin(); r != records.rend(); ++r) {
        std::erase_if(r->snapshots, [&](const contour_snapshot& s) { return isGone(s.contour); });
        if (r->handle_contour && isGone(r->handle_contour))
            r->handle_contour = nullptr;
        if (r->insert_contour && isGone(r->insert_contour))
            r->insert_contour = nullptr;
        std::erase_if(r->contours, [&](const CurvedObject* c) { return isGone(c); });
        // Once a placing's appended contours are gone, the placing cannot be taken back. Its kept
        // contours move to retired, so older records visited later in the loop drop them as well.
        // They are freed when retired goes out of scope.
        if (std::any_of(r->added.begin(), r->added.end(), isGone)) {
            r->added.clear();
            retired.splice(retired.end(), r->removed);
            r->removed_positions.clear();
        }
    }
}

void ForgetTracingContours(std::vector<digital_draw_undo_def>& records, const CurvedObjectInfo& tracing) {
    // Drops every reference to the tracing's contours, for use before the tracing is freed or read
    // again.
    ForgetContours(records, [&tracing](const CurvedObject* c) { return TracingHolds(tracing, c); });
}

bool TakesSomethingBack(const digital_draw_undo_def& record) {
    switch (record.kind) {
    case UndoLandmarkPlaced:
        return !record.added.empty() || !record.removed.empty();
    case UndoPointsDragged:
        return record.handle_contour || !record.snapshots.empty();
    case UndoPointInserted:
        return record.insert_contour != nullptr;
    case UndoPointsDeleted:
        return !record.contours.empty();
    case UndoPointsCleared:
        return !record.saved_tracing.empty();
    // Kinds 4 and 5, and any unknown kind, take nothing back.
    default:
        return false;
    }
}

bool HoldsUserEdit(const std::vector<digital_draw_undo_def>& records) {
    // Carried records are skipped, so a list holding only carried-over landmarks reports no user
    // edit.
    return std::any_of(records.begin(), records.end(),
                       [](const digital_draw_undo_def& r) { return !r.carried && TakesSomethingBack(r); });
}
