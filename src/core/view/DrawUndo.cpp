// Undo records of the digitizing view: snapshots of contours and the steps that restore them.
#include "core/view/DrawUndo.h"

#include <algorithm>

namespace {

constexpr int kSella = 6;
constexpr int kPtPoint = 4;

} // namespace

bool TracingHolds(const CurvedObjectInfo& tracing, const CurvedObject* contour) {
    if (!contour)
        return false;
    return std::any_of(tracing.objects.begin(), tracing.objects.end(),
                       [contour](const CurvedObject& c) { return &c == contour; });
}

std::vector<removed_contour> RemovedContours(const std::list<CurvedObject>& before,
                                             const std::vector<const CurvedObject*>& addresses,
                                             const CurvedObjectInfo& after) {
    std::vector<removed_contour> removed;
    int position = 0;
    auto copy = before.begin();
    for (const CurvedObject* address : addresses) {
        if (copy == before.end())
            break;
        if (!TracingHolds(after, address))
            removed.push_back({position, *copy});
        ++copy;
        ++position;
    }
    return removed;
}

void RestoreRemovedContours(const std::vector<removed_contour>& removed, CurvedObjectInfo& tracing) {
    for (const removed_contour& r : removed) {
        auto at = tracing.objects.begin();
        for (int i = 0; i < r.position && at != tracing.objects.end(); ++i)
            ++at;
        tracing.objects.insert(at, r.contour);
    }
}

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
    if (hovered && hovered->kind == ContourLandmark && hovered->landmarkIndex == kSella)
        for (CurvedObject& c : tracing.objects)
            if (c.landmarkIndex == kSella || c.landmarkIndex == kPtPoint)
                record.snapshots.push_back(TakeSnapshot(c));
}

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
    if (contour.path.isEmpty() || index < 0 || static_cast<int>(contour.points.size()) <= index)
        return false;
    contour.points.erase(contour.points.begin() + index);
    contour.RebuildPath();
    return true;
}

bool RestoreDeletedPoint(CurvedObject& contour, CZevraPoint at) {
    const int index = contour.selectedIndex;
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

void ForgetContours(std::vector<digital_draw_undo_def>& records,
                    const std::function<bool(const CurvedObject*)>& gone) {
    for (digital_draw_undo_def& r : records) {
        std::erase_if(r.snapshots, [&](const contour_snapshot& s) { return gone(s.contour); });
        if (r.handle_contour && gone(r.handle_contour))
            r.handle_contour = nullptr;
        if (r.insert_contour && gone(r.insert_contour))
            r.insert_contour = nullptr;
        std::erase_if(r.contours, [&](const CurvedObject* c) { return gone(c); });
    }
}

void ForgetTracingContours(std::vector<digital_draw_undo_def>& records, const CurvedObjectInfo& tracing) {
    ForgetContours(records, [&tracing](const CurvedObject* c) { return TracingHolds(tracing, c); });
}
