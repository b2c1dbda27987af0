// One contour of a tracing: a landmark, a reference line, an open or closed curve or a tooth,
// with its named points, its outline path, and the hit and drag state of the view's editing.
#pragma once

#include "core/tracing/AnchorPoint.h"
#include "core/tracing/DrivePointMove.h"
#include "core/tracing/ToothObj.h"
#include "core/tracing/ZevraPoint.h"

#include <QPainterPath>
#include <QPen>
#include <QPointF>
#include <QString>

#include <vector>

class CurvedObjectInfo;
class QPainter;

enum ContourKind : int {
    ContourLandmark = 0,    // one placed point, no path
    ContourPolyline = 1,    // reference line: straight lines through its points
    ContourOpenCurve = 2,   // cardinal spline through its curve points
    ContourClosedCurve = 3, // closed cardinal spline
    ContourTooth = 4,       // holds tooth templates, no path
    ContourUnset = 5,
};

// Results of the contour hit tests: the point types of AnchorPointType, and a curve grabbed by
// its outline (written by the view).
inline constexpr int kHitNone = 0;
inline constexpr int kHitOutline = 1024;

// Bits of groupMask and of the view's display filters.
enum TracingGroup : int {
    GroupUpperJaw = 1,
    GroupLowerJaw = 2,
    GroupSoftTissue = 4,
    GroupSkull = 8,
    GroupLines = 16,
    GroupAll = 31,
};

inline constexpr int kNoLandmark = 0xFFFF;
inline constexpr int kNoLine = 0x7FFFFF;

class CurvedObject {
public:
    CurvedObject();
    // A copy takes the contour's shape, points, pen, path and hit indexes, but starts with an
    // empty drag state and hit result: links and saved positions belong to the original's drag.
    CurvedObject(const CurvedObject& other);
    CurvedObject& operator=(const CurvedObject& other);
    CurvedObject(CurvedObject&&) = default;
    CurvedObject& operator=(CurvedObject&&) = default;

    static bool ContainsIndex(const std::vector<int>& values, int value);

    // True when the click lies on the outline stroked with the contour's pen, or on a point.
    bool HitTest(CZevraPoint click);
    // Landmarks, then curve points, then tooth handles; the first hit wins and sets dragIndex.
    int HitTestPoints(CZevraPoint click);
    int HitTestLandmarks(CZevraPoint click, int& index);
    int HitTestCurvePoints(CZevraPoint click, int& index);
    // Template points [0], [6], [7], [8], [9] of each tooth; index receives the tooth's index.
    int HitTestToothPoints(CZevraPoint click, int& index);

    // The first curve point whose single-precision position is within 0.1 of p in x and in y.
    bool FindCurvePointAt(QPointF p, int& index) const;
    // Whether the curve point at dragIndex may go: a curve keeps its end anchors and two points.
    bool CanDeleteCurvePoint() const;
    // Deletes the curve point at dragIndex and rebuilds the outline; the Basion points stay.
    bool DeleteAnchorPoint();
    // Inserts a driven point "Drive" at the click into the curve segment under it; index receives
    // its position. The caller rebuilds the outline.
    bool InsertDrivePoint(CZevraPoint click, int& index);

    // The curve points in single precision, as the outline passes through them.
    std::vector<QPointF> CurvePointsF() const;
    // Empties the outline and builds it again from the curve points by kind.
    void RebuildPath();

    // Every contour but a polyline is shown; a polyline needs a row of the line table with its
    // lineId whose mask shares a bit with the method's type.
    bool IsShownForMethod(int methodType) const;
    // Strokes the outline with the pen.
    void DrawPath(QPainter& g, const QPen& pen) const;

    // One mouse step of dragging what dragType and dragIndex designate to p: a curve anchor with
    // the driven points between its neighbouring anchors (and the driven points of other contours
    // lying on them), a driven point alone, an anchor of a straight line with its extensions, a
    // tooth handle, the tracing's translation or rotation point, or a landmark ("S" carries the
    // Sella contour along). The first step records the drag; later steps compute from that record.
    void DrivePoints(CurvedObjectInfo* tracing, int mode, CZevraPoint p, bool firstStep, double zoom,
                     bool withScale);
    // Writes the straight line through the two anchors, with its extensions before the first and
    // beyond the second, into `points` from index 0 and into `out`; returns how many were written
    // (never more than `points` holds).
    int SetExtendedLine(CZevraPoint first, CZevraPoint second, std::vector<QPointF>& out);

    int kind = ContourUnset;
    int groupMask = GroupAll;
    int modeMask = 1; // MeasureMode bits in which the contour counts: 1 Full, 2 Simple
    int lineId = kNoLine;
    int landmarkIndex = kNoLandmark;
    std::vector<AnchorPoint> landmarks; // landmarks, handles and curve anchors; never in the path
    std::vector<AnchorPoint> points;    // the curve points the outline passes through
    std::vector<CToothObj> teeth;
    double extStart = 0; // fraction by which a straight contour extends before its first point
    double extEnd = 0;   // and beyond its last point
    QPen pen;
    QPainterPath path;

    // Drag state (set on the first step of a drag, read by the later steps).
    CZevraPoint movedOrigin;
    CZevraPoint prevAnchor;
    CZevraPoint nextAnchor;
    std::vector<drive_point_move> beforeMoves;
    std::vector<drive_point_move> afterMoves;
    std::vector<int> refreshList;
    CZevraPoint dragStart;
    CurvedObject* linkedContour = nullptr; // not owned
    std::vector<drive_point_move> linkedMoves;
    CZevraPoint toothRefPoint;
    CZevraPoint toothRefBorder;

    // Hit state: the last hit test's index (point index, or tooth index) and the view's hit kind.
    int dragIndex = 0;
    int dragType = kHitNone;
    // Copies of dragIndex and dragType the view keeps for its selection, and the pair it keeps
    // aside while an undo drives the contour.
    int selectedIndex = 0;
    int selectedType = kHitNone;
    int savedIndex = 0;
    int savedType = kHitNone;
    // Name and landmark index of the point found by the last hit test (for the hover tip).
    QString hitName;
    int hitLandmark = kNoLandmark;
};
