// Contours: copying, hit tests, and inserting and deleting curve points.
#include "core/tracing/CurvedObject.h"

#include "core/tracing/CardinalSpline.h"
#include "core/tracing/Geometry.h"
#include "core/tracing/LineMethodTable.h"

#include <QPainter>
#include <QPainterPathStroker>

#include <algorithm>

namespace {

// Flatness of the outline when a click is matched to a curve segment.
constexpr double kInsertFlatness = 0.1;
// Margin within which two chord scores count as equal when choosing where to insert.
constexpr double kTie = 1e-6;

QPen DefaultPen() {
    // Width 4 with flat caps and miter joins. HitTest strokes the path with this pen, so the width
    // sets how near a click must be.
    QPen pen(QColor::fromRgba(0xFF3CB371), 4);
    pen.setCapStyle(Qt::FlatCap);
    pen.setJoinStyle(Qt::MiterJoin);
    return pen;
}

bool IsBasionPoint(const AnchorPoint& p) {
    // A point under any of these names is refused by DeleteAnchorPoint.
    return p.HasName(QStringLiteral("Basion_0")) || p.HasName(QStringLiteral("Basion_1")) ||
           p.HasName(QStringLiteral("Basion_2"));
}

} // namespace

CurvedObject::CurvedObject() : pen(DefaultPen()) {}

CurvedObject::CurvedObject(const CurvedObject& other)
    : kind(other.kind), groupMask(other.groupMask), modeMask(other.modeMask), lineId(other.lineId),
      landmarkIndex(other.landmarkIndex), landmarks(other.landmarks), points(other.points),
      teeth(other.teeth), extStart(other.extStart), extEnd(other.extEnd), pen(other.pen), path(other.path),
      dragIndex(other.dragIndex), dragType(other.dragType), selectedIndex(other.selectedIndex),
      selectedType(other.selectedType), savedIndex(other.savedIndex), savedType(other.savedType) {}

CurvedObject& CurvedObject::operator=(const CurvedObject& other) {
    if (this != &other)
        *this = CurvedObject(other);
    return *this;
}

bool CurvedObject::ContainsIndex(const std::vector<int>& values, int value) {
    return std::find(values.begin(), values.end(), value) != values.end();
}

bool CurvedObject::HitTest(CZevraPoint click) {
    // The outline is tested as the area the pen would paint. A hit there returns true without
    // setting dragIndex; points are tried only on a miss.
    if (!path.isEmpty()) {
        QPainterPathStroker stroker(pen);
        if (stroker.createStroke(path).contains(click.ToPointF()))
            return true;
    }
    return HitTestPoints(click) != kHitNone;
}

int CurvedObject::HitTestPoints(CZevraPoint click) {
    // Landmarks win over curve points, and curve points over tooth points. dragIndex is set only
    // on a hit and indexes whichever list matched, so read it together with the returned type.
    int index = 0;
    int hit = HitTestLandmarks(click, index);
    if (hit == kHitNone)
        hit = HitTestCurvePoints(click, index);
    if (hit == kHitNone)
        hit = HitTestToothPoints(click, index);
    if (hit != kHitNone)
        dragIndex = index;
    return hit;
}

int CurvedObject::HitTestLandmarks(CZevraPoint click, int& index) {
    for (size_t i = 0; i < landmarks.size(); ++i) {
        const int hit = landmarks[i].HitTest(click);
        if (hit != kHitNone) {
            hitName = landmarks[i].Name();
            hitLandmark = landmarks[i].index;
            index = static_cast<int>(i);
            return hit;
        }
    }
    return kHitNone;
}

int CurvedObject::HitTestCurvePoints(CZevraPoint click, int& index) {
    for (size_t i = 0; i < points.size(); ++i) {
        const int hit = points[i].HitTest(click);
        if (hit != kHitNone) {
            hitName = points[i].Name();
            // Curve points carry no landmark, so hitLandmark is reset.
            hitLandmark = kNoLandmark;
            index = static_cast<int>(i);
            return hit;
        }
    }
    return kHitNone;
}

int CurvedObject::HitTestToothPoints(CZevraPoint click, int& index) {
    for (size_t t = 0; t < teeth.size(); ++t) {
        const CToothObj& tooth = teeth[t];
        int hit = kHitNone;
        // Template point 0 is tried first, then 6, then 7 to 9; the first match wins.
        if (IsPointAtClick(tooth.points[0].pt, click)) {
            hitName = QStringLiteral("Tooth Translation Point");
            hitLandmark = kNoLandmark;
            hit = PointToothTranslation;
        } else if (IsPointAtClick(tooth.points[6].pt, click)) {
            hitName = QStringLiteral("Tooth Rotation Point");
            hitLandmark = kNoLandmark;
            hit = PointToothRotation;
        } else {
            for (int k = 1; k <= 3 && hit == kHitNone; ++k) {
                if (IsPointAtClick(tooth.points[6 + k].pt, click)) {
                    tooth.GetTemplatePointNames(k, hitName, hitLandmark);
                    // For k = 2, 128 << 1 = 256, which is PointToothLandmark2.
                    hit = PointToothLandmark1 << (k - 1);
                }
            }
        }
        if (hit != kHitNone) {
            // index is the tooth's position in teeth, not a point index.
            index = static_cast<int>(t);
            return hit;
        }
    }
    return kHitNone;
}

bool CurvedObject::FindCurvePointAt(QPointF p, int& index) const {
    for (size_t i = 0; i < points.size(); ++i) {
        const QPointF q = points[i].pt.ToPointF();
        if (std::abs(q.x() - p.x()) < 0.1 && std::abs(q.y() - p.y()) < 0.1) {
            index = static_cast<int>(i);
            return true;
        }
    }
    return false;
}

bool CurvedObject::CanDeleteCurvePoint() const {
    const int n = static_cast<int>(points.size());
    const int i = dragIndex;
    if (n == 0 || i < 0 || i >= n)
        return false;
    // An all-driven curve keeps at least two points: n = 3 allows a deletion, n = 2 does not.
    // Otherwise an end point may go only when its neighbour is driven, and an interior point
    // always may.
    const bool allDriven =
        std::all_of(points.begin(), points.end(), [](const AnchorPoint& p) { return p.type == PointDriven; });
    if (allDriven)
        return n > 2;
    if (n > 1 && i == 0)
        return points[1].type == PointDriven;
    if (n > 1 && i == n - 1)
        return points[n - 2].type == PointDriven;
    return true;
}

bool CurvedObject::DeleteAnchorPoint() {
    const int i = dragIndex;
    if (i < 0 || i >= static_cast<int>(points.size()))
        return false;
    if (IsBasionPoint(points[i]) || !CanDeleteCurvePoint())
        return false;
    points.erase(points.begin() + i);
    // Rebuilds the outline at once, so drawing and hit tests stop showing the deleted point.
    path = QPainterPath();
    AddCardinalCurve(path, CurvePointsF(), kind == ContourClosedCurve);
    return true;
}

bool CurvedObject::InsertDrivePoint(CZevraPoint click, int& index) {
    if ((kind != ContourOpenCurve && kind != ContourClosedCurve) || path.isEmpty())
        return false;
    // Segment ends appear exactly in the flattened list, so each curve point lands on a flattened
    // point that FindCurvePointAt can match.
    const std::vector<QPointF> f = FlattenPath(path, kInsertFlatness);
    const QPointF c = click.ToPointF();

    // One record per flattened point: a vertex (on a curve point), a candidate segment, or plain.
    struct record {
        bool vertex = false;
        bool candidate = false;
        int curveIndex = -1;
        double sum = 0;
        double line = 0;
    };
    std::vector<record> records(f.size());
    bool haveBest = false;
    double bestSum = 0, bestLine = 0;
    for (size_t j = 0; j < f.size(); ++j) {
        record& r = records[j];
        // A flattened point on a curve point marks a vertex, and the chord starting at it is not
        // scored.
        if (FindCurvePointAt(f[j], r.curveIndex)) {
            r.vertex = true;
            continue;
        }
        if (j + 1 >= f.size())
            break;
        // Only chords whose perpendicular foot from the click lies on them are scored, so a click
        // beyond a chord's ends does not claim it.
        const QPointF foot = PerpendicularFootF(c, f[j], f[j + 1]);
        if (!IsPointOnSegmentF(foot, f[j], f[j + 1]))
            continue;
        r.sum = DistanceF(c, f[j]) + DistanceF(c, f[j + 1]);
        r.line = PointToLineDistanceF(c, f[j], f[j + 1]);
        // A chord replaces the best only if it is no worse on both scores within kTie. Every
        // replacement is flagged, so earlier flagged chords may not hold the final best.
        if (!haveBest || (r.line < bestLine + kTie && r.sum < bestSum + kTie)) {
            haveBest = true;
            bestSum = r.sum;
            bestLine = r.line;
            r.candidate = true;
        }
    }
    if (!haveBest)
        return false;

    // The second pass runs in path order, with k as the last curve point passed. The first flagged
    // chord exactly equal to the final best gets the new point between k and k + 1.
    int k = -1;
    for (const record& r : records) {
        if (r.vertex) {
            k = r.curveIndex;
        } else if (r.candidate && r.sum == bestSum && r.line == bestLine) {
            // The segment closing a closed curve lies after its last point: nothing to insert into.
            if (k < 0 || k >= static_cast<int>(points.size()) - 1)
                return false;
            AnchorPoint drive;
            drive.SetName(QStringLiteral("Drive"));
            drive.type = PointDriven;
            drive.pt = click;
            // The driven point sits at the click itself, not on the curve, and index returns its
            // position.
            points.insert(points.begin() + k + 1, drive);
            index = k + 1;
            return true;
        }
    }
    return false;
}

std::vector<QPointF> CurvedObject::CurvePointsF() const {
    std::vector<QPointF> out;
    out.reserve(points.size());
    for (const AnchorPoint& p : points)
        out.push_back(p.pt.ToPointF());
    return out;
}

void CurvedObject::RebuildPath() {
    // Polylines get straight segments, open and closed curves the cardinal spline. Any other kind
    // leaves the path empty.
    path = QPainterPath();
    switch (kind) {
    case ContourPolyline:
        AddPolyline(path, CurvePointsF());
        break;
    case ContourOpenCurve:
        AddCardinalCurve(path, CurvePointsF(), false);
        break;
    case ContourClosedCurve:
        AddCardinalCurve(path, CurvePointsF(), true);
        break;
    default:
        break;
    }
}

bool CurvedObject::IsShownForMethod(int methodType) const {
    // Only polylines are filtered. One is shown when some row with its lineId shares a bit with
    // methodType.
    if (kind != ContourPolyline)
        return true;
    return std::any_of(kLineMethodTable.begin(), kLineMethodTable.end(), [&](const line_method_row& row) {
        return row.lineId == lineId && (row.methodMask & methodType) != 0;
    });
}

void CurvedObject::DrawPath(QPainter& g, const QPen& linePen) const {
    if (path.isEmpty())
        return;
    // Strokes with the given pen, not the member pen used by HitTest.
    g.strokePath(path, linePen);
}
