// Tracings: landmarks, point types, lookups, records and the three whole-tracing transforms.
#include "core/tracing/CurvedObjectInfo.h"

#include "core/tracing/Geometry.h"

#include <QFileInfo>

#include <algorithm>

namespace {

// Only these point types count when FindPoint searches landmarks and curve points; tooth template
// points are matched without this check.
bool IsLookupType(int type) {
    return type == PointAnchor || type == PointDriven || type == PointLandmark || type == PointRotation ||
           type == PointTranslation;
}

// Runs op on every landmark and curve point of every contour, then on every tooth template point.
template <typename Op> void ForEachPoint(std::list<CurvedObject>& objects, Op op) {
    for (CurvedObject& c : objects) {
        for (AnchorPoint& p : c.landmarks)
            op(p);
        for (AnchorPoint& p : c.points)
            op(p);
        for (CToothObj& t : c.teeth)
            for (AnchorPoint& p : t.points)
                op(p);
    }
}

// The first point of that type, landmarks before curve points, contours in list order.
AnchorPoint* FindFirstOfType(std::list<CurvedObject>& objects, int type) {
    for (CurvedObject& c : objects) {
        for (AnchorPoint& p : c.landmarks)
            if (p.type == type)
                return &p;
        for (AnchorPoint& p : c.points)
            if (p.type == type)
                return &p;
    }
    return nullptr;
}

// Moves the curve points with op and rebuilds the outline; a contour without curve points keeps
// its outline.
template <typename Op> void MoveCurvePoints(CurvedObject& c, Op op) {
    if (c.points.empty())
        return;
    for (AnchorPoint& p : c.points)
        op(p);
    c.RebuildPath();
}

// Searches contours in list order and, within each, landmarks, then curve points, then template
// points 7 to 9 of each tooth; the first match wins. The returned pointer points into a contour's
// vector and becomes invalid if that vector reallocates.
template <typename Match> AnchorPoint* FindPoint(std::list<CurvedObject>& objects, int mode, Match match) {
    for (CurvedObject& c : objects) {
        // The contour must hold every bit of mode: with modeMask 1 and mode 3, 1 & 3 is 1, not 3,
        // so the contour is skipped.
        if ((c.modeMask & mode) != mode)
            continue;
        for (AnchorPoint& p : c.landmarks)
            if (IsLookupType(p.type) && match(p))
                return &p;
        for (AnchorPoint& p : c.points)
            if (IsLookupType(p.type) && match(p))
                return &p;
        for (CToothObj& t : c.teeth)
            for (int i = 7; i <= 9; ++i)
                if (match(t.points[i]))
                    return &t.points[i];
    }
    return nullptr;
}

} // namespace

CurvedObjectInfo::CurvedObjectInfo() {
    InitSettings();
}

void CurvedObjectInfo::InitSettings() {
    // Four setting slots, each with a colour and the matching entry of widths; the setters clamp
    // the slot to 3.
    colors = {CColorRef(0x0000FF), CColorRef(0xF0F0F0), CColorRef(0x000000), CColorRef(0xFF0000)};
    widths = {3, 3, 4, 3};
    scale = 1.0;
    rulerLength = 20.0;
    rotateScale = 1.0;
}

void CurvedObjectInfo::AddLandmark(CZevraPoint position, int landmarkIndex, const QString& pointName,
                                   int groupBits) {
    // The contour is copied into the list. Its copy starts with empty drag state, which this new
    // contour has anyway.
    CurvedObject contour;
    contour.kind = ContourLandmark;
    contour.groupMask = groupBits;
    contour.modeMask = 1;
    contour.landmarkIndex = landmarkIndex;
    AnchorPoint p;
    p.Set(position, PointLandmark, 0, 0, landmarkIndex, pointName, 1.0);
    contour.landmarks.push_back(p);
    objects.push_back(contour);
}

// The first point with this landmark index wins, searching landmarks before curve points and
// contours in list order. A translation or rotation type also updates the tracing's handle of that
// kind to the point's position.
AnchorPoint* CurvedObjectInfo::SetPointType(int landmarkIndex, int pointType) {
    for (CurvedObject& c : objects) {
        for (auto* list : {&c.landmarks, &c.points}) {
            for (AnchorPoint& p : *list) {
                if (p.index != landmarkIndex)
                    continue;
                p.type = pointType;
                if (pointType == PointTranslation)
                    translationPoint = p.pt;
                else if (pointType == PointRotation)
                    rotationPoint = p.pt;
                return &p;
            }
        }
    }
    // When no point carries the index, the tracing is marked invisible and the caller gets null.
    visible = false;
    return nullptr;
}

// Each point of that type goes back to its default: PointLandmark in landmarks, PointAnchor in
// curve points.
void CurvedObjectInfo::ResetPointTypes(int pointType) {
    for (CurvedObject& c : objects) {
        for (AnchorPoint& p : c.landmarks)
            if (p.type == pointType)
                p.type = PointLandmark;
        for (AnchorPoint& p : c.points)
            if (p.type == pointType)
                p.type = PointAnchor;
    }
}

void CurvedObjectInfo::SetFilePath(const QString& path) {
    filePath = path;
    fileName = QFileInfo(path).fileName();
}

void CurvedObjectInfo::Clear() {
    objects.clear();
}

// First refreshes both handles from the first points of their types. If no such point exists, the
// handle keeps its value. Then every point, tooth template points included, retakes its relative
// record against the translation point at scale 1.
void CurvedObjectInfo::UpdateDrive() {
    if (const AnchorPoint* p = FindFirstOfType(objects, PointTranslation))
        translationPoint = p->pt;
    if (const AnchorPoint* p = FindFirstOfType(objects, PointRotation))
        rotationPoint = p->pt;
    const CZevraPoint ref = translationPoint;
    ForEachPoint(objects, [&](AnchorPoint& p) { p.SetRelative(ref, 1.0); });
}

// Each point's polar record is retaken with scale divided by zoom. For example, scale 1 and zoom 2
// give 0.5. A zero zoom would divide by zero, so nothing changes.
void CurvedObjectInfo::SetScale(double zoom) {
    if (zoom == 0)
        return;
    const double factor = scale / zoom;
    ForEachPoint(objects, [&](AnchorPoint& p) { p.SetPolar(factor); });
}

QRect CurvedObjectInfo::GetBounds() const {
    // The bounds start inverted. If no contour counts, the result runs from (65535, 65535) to (0,
    // 0).
    double minX = 65535.0, minY = 65535.0, maxX = 0.0, maxY = 0.0;
    for (const CurvedObject& c : objects) {
        // Contours with landmarkIndex 0 or 1 and all polylines are left out. Contours with
        // kNoLandmark (0xFFFF) do count.
        if (c.landmarkIndex <= 1 || c.kind == ContourPolyline)
            continue;
        for (const auto* list : {&c.landmarks, &c.points}) {
            for (const AnchorPoint& p : *list) {
                minX = std::min(minX, p.pt.x);
                minY = std::min(minY, p.pt.y);
                maxX = std::max(maxX, p.pt.x);
                maxY = std::max(maxY, p.pt.y);
            }
        }
        // Of the teeth only the upper incisor counts, by the y of its tip.
        for (const CToothObj& t : c.teeth)
            if (t.kind == ToothUpperIncisor)
                maxY = std::max(maxY, t.points[8].pt.y);
    }
    return QRect(QPoint(TruncateToInt(minX), TruncateToInt(minY)),
                 QPoint(TruncateToInt(maxX), TruncateToInt(maxY)));
}

// Returns the first PointRotation point, landmarks before curve points, or null.
AnchorPoint* CurvedObjectInfo::FindFirstType8Point() {
    return FindFirstOfType(objects, PointRotation);
}

// Returns the first PointTranslation point, found the same way.
AnchorPoint* CurvedObjectInfo::FindFirstType16Point() {
    return FindFirstOfType(objects, PointTranslation);
}

// The first open curve whose landmarkIndex is 6. Dragging the landmark "S" moves this contour.
CurvedObject* CurvedObjectInfo::FindSellaContour() {
    for (CurvedObject& c : objects)
        if (c.kind == ContourOpenCurve && c.landmarkIndex == 6)
            return &c;
    return nullptr;
}

std::vector<sample_result_desc>* CurvedObjectInfo::FindMethodResults(const QString& methodName) {
    for (ceph_method_result& r : results)
        if (r.MethodName == methodName)
            return &r.Tables;
    return nullptr;
}

// Finds the table by its address, not by comparing contents. A null table, or one not held in
// results, leaves both indexes at -1, and CurrentTable then returns null.
void CurvedObjectInfo::SetCurrentTable(const sample_result_desc* table) {
    m_currentMethod = m_currentTable = -1;
    if (!table)
        return;
    for (size_t m = 0; m < results.size(); ++m) {
        const auto& tables = results[m].Tables;
        for (size_t t = 0; t < tables.size(); ++t) {
            if (&tables[t] == table) {
                m_currentMethod = static_cast<int>(m);
                m_currentTable = static_cast<int>(t);
                return;
            }
        }
    }
}

// Both stored indexes are checked against the current sizes, so a results list that has shrunk
// gives null instead of an out-of-range entry.
sample_result_desc* CurvedObjectInfo::CurrentTable() {
    if (m_currentMethod < 0 || m_currentMethod >= static_cast<int>(results.size()))
        return nullptr;
    auto& tables = results[m_currentMethod].Tables;
    if (m_currentTable < 0 || m_currentTable >= static_cast<int>(tables.size()))
        return nullptr;
    return &tables[m_currentTable];
}

// Every contour except skip is hit-tested at the click, so each tested contour's hit state is
// overwritten even when it holds no driven point there.
void CurvedObjectInfo::CollectDrivenPointsAt(CZevraPoint click, const CurvedObject* skip,
                                             std::vector<drive_point_link>& out) {
    for (CurvedObject& c : objects) {
        if (&c == skip)
            continue;
        if (c.HitTestPoints(click) == PointDriven) {
            // A contour with a driven point at the click is recorded by the index the hit test
            // left in dragIndex and is set up to be driven as a driven point.
            c.dragType = PointDriven;
            out.push_back({c.dragIndex, &c});
        }
    }
}

AnchorPoint* CurvedObjectInfo::FindPointByIndex(int landmarkIndex, int mode) {
    // A mode of 0 means the tracing's current measureMode.
    return FindPoint(objects, mode != 0 ? mode : measureMode,
                     [&](const AnchorPoint& p) { return p.index == landmarkIndex; });
}

AnchorPoint* CurvedObjectInfo::FindPointByName(const QString& pointName, int mode) {
    return FindPoint(objects, mode != 0 ? mode : measureMode,
                     [&](const AnchorPoint& p) { return p.HasName(pointName); });
}

void CurvedObjectInfo::SetTransformPoints(CZevraPoint translation, CZevraPoint rotation) {
    translationPoint = translation;
    rotationPoint = rotation;
}

// Moves every point by the offset from the old translation point to p. The rotation point shifts
// by the same offset, so both handles keep their spacing. For example, translation (10,10) to p
// (15,8) gives dx 5 and dy -2, so a rotation point at (40,10) becomes (45,8).
void CurvedObjectInfo::Translate(CZevraPoint p) {
    const double dx = p.x - translationPoint.x;
    const double dy = p.y - translationPoint.y;
    auto move = [&](AnchorPoint& a) { a.pt = CZevraPoint(a.pt.x + dx, a.pt.y + dy); };
    for (CurvedObject& c : objects) {
        std::for_each(c.landmarks.begin(), c.landmarks.end(), move);
        MoveCurvePoints(c, move);
        for (CToothObj& t : c.teeth)
            std::for_each(t.points.begin(), t.points.end(), move);
    }
    translationPoint = p;
    rotationPoint = CZevraPoint(rotationPoint.x + dx, rotationPoint.y + dy);
}

// Turns every point about the translation point by the change in direction from the rotation point
// to q. With withScale it also scales by the distance ratio: translation (0,0), rotation (10,0)
// and q (0,20) give d0 10, d1 20 and s 2. rotateScale keeps s for the drag refreshes.
void CurvedObjectInfo::Rotate(CZevraPoint q, bool withScale) {
    const double d0 = Distance(translationPoint, rotationPoint);
    const double d1 = Distance(translationPoint, q);
    // Coinciding handles give no ratio to scale by; the rotation then keeps the size.
    const double s = withScale && d0 != 0 ? d1 / d0 : 1.0;
    rotateScale = s;
    const double delta =
        DirectionAngle(translationPoint, q) - DirectionAngle(translationPoint, rotationPoint);
    const CZevraPoint centre = translationPoint;
    auto turn = [&](AnchorPoint& a) { a.ApplyRelative(centre, delta, s); };
    for (CurvedObject& c : objects) {
        std::for_each(c.landmarks.begin(), c.landmarks.end(), turn);
        MoveCurvePoints(c, turn);
        for (CToothObj& t : c.teeth) {
            // Only template points 7 to 9 of each tooth are turned. Refit then rebuilds the tooth
            // from those three points.
            for (int i = 7; i <= 9; ++i)
                turn(t.points[i]);
            t.Refit(t.points[7].pt, t.points[8].pt, t.points[9].pt);
        }
    }
}

// Re-places every point from its polar record by zoom divided by scale. For example, scale 1 and
// zoom 2 give f 2. The handles follow only landmarks of their types.
void CurvedObjectInfo::Zoom(double zoom) {
    // A zero scale cannot be divided by; the records then count as taken at zoom 1.
    const double f = scale != 0 ? zoom / scale : zoom;
    auto place = [&](AnchorPoint& a) { a.ApplyPolar(f); };
    for (CurvedObject& c : objects) {
        for (AnchorPoint& a : c.landmarks) {
            place(a);
            if (a.type == PointTranslation)
                translationPoint = a.pt;
            else if (a.type == PointRotation)
                rotationPoint = a.pt;
        }
        MoveCurvePoints(c, place);
        for (CToothObj& t : c.teeth) {
            std::for_each(t.points.begin(), t.points.end(), place);
            // Once its points are placed, each tooth updates its size.
            t.UpdateSize();
        }
    }
}

void CurvedObjectInfo::SetColorSetting(unsigned slot, CColorRef colour) {
    // Slots above 3 write slot 3; for example, slot 7 sets the fourth colour.
    colors[std::min(slot, 3u)] = colour;
}

void CurvedObjectInfo::GetColorSetting(unsigned slot, QColor& colour, int& width) const {
    const unsigned s = std::min(slot, 3u);
    colour = colors[s].ToQColor();
    width = widths[s];
}

// The slot is ignored. Level 2 gives widths {2, 2, 3, 2}. A level outside 1 to 3, such as 5, gives
// {3, 3, 4, 5}: defaults with the level in the last slot.
void CurvedObjectInfo::SetLineWidthLevel(int /*slot*/, int level) {
    if (level >= 1 && level <= 3)
        widths = {level, level, level + 1, level};
    else
        widths = {3, 3, 4, level};
}
