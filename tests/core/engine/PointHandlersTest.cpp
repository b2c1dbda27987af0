/*
 * Tests how landmarks and contours are written into a tracing. DefaultPointHandler places a
 * landmark as a one-point contour with a polar record, and AddAnchorPoint and the AddCurvePoint
 * pair decide where a point is stored and where it ends up. RemoveNamedContour takes a landmark
 * out by name and mode, and AddContourFromLandmarks and AddPolylineContour append finished
 * contours with their paths. The local helpers build input contours and flatten outputs (a painter
 * path into its element points, a contour into its landmark names joined by '+') so whole results
 * compare at once.
 */
#include "core/engine/PointHandlers.h"

#include "core/engine/CephEngine.h"
#include "core/engine/DigitalDrawSetting.h"
#include "core/tracing/CardinalSpline.h"
#include "core/tracing/CurvedObject.h"

#include "EngineTestSupport.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// Lists every path element, control points included: a move is one element, and each cubic segment
// is three, namely two control points and its end.
std::vector<QPointF> PathElements(const QPainterPath& path) {
    std::vector<QPointF> out;
    for (int i = 0; i < path.elementCount(); ++i)
        out.emplace_back(path.elementAt(i).x, path.elementAt(i).y);
    return out;
}

// Each position is added as an anchor-type curve point with no offset, so it stays where given.
CurvedObject ContourWithPoints(int kind, const std::vector<CZevraPoint>& positions) {
    CurvedObject contour;
    contour.kind = kind;
    for (const CZevraPoint& p : positions)
        AddCurvePoint(contour, p, PointAnchor, 0, 0, "c", 1.0);
    return contour;
}

// All the landmarks sit at (1, 1) and are told apart only by name, which is what the tests here
// compare.
CurvedObject LandmarkContour(const std::vector<QString>& names) {
    CurvedObject contour;
    contour.kind = ContourLandmark;
    for (const QString& name : names)
        AddAnchorPoint(contour, CZevraPoint(1, 1), PointLandmark, 0, name, 1.0);
    return contour;
}

QStringList Names(const std::list<CurvedObject>& objects) {
    QStringList out;
    for (const CurvedObject& c : objects) {
        QStringList names;
        for (const AnchorPoint& p : c.landmarks)
            names << p.Name();
        out << names.join('+');
    }
    return out;
}

} // namespace

TEST(PointHandlers, DefaultHandlerAppendsTheLandmarkAsOnePointContour) {
    UseFreshDataFolder("default-handler");
    CCephEngine engine;
    // The catalogue in which the handler looks up keys: "S" finds 6, "N" finds 7, and any other
    // key finds none.
    engine.m_points = {PointRow(6, "S", DefaultPointHandler, DefaultPointHandler), PointRow(7, "N")};
    struct Case {
        int mode;
        double zoom;
        double scale;
        QString key; // the row's key
        int partType;
        int landmarkIndex; // from the catalogue by key
        double polarDist;
    };
    // The polar distance is |(30, 40)| = 50 times scale / zoom: 50 × 1 / 2 = 25, 50 × 1 / 1 = 50
    // and 50 × 2 / 0.5 = 200; zoom 0 leaves 50 × 1.
    const Case cases[] = {
        {kFullMode, 2.0, 1.0, "S", 4, 6, 25.0}, // polar record at scale / zoom = 0.5
        {kSimpleMode, 1.0, 1.0, "S", 1, 6, 50.0},
        {kFullMode, 0.5, 2.0, "N", 16, 7, 200.0},
        {kFullMode, 1.0, 1.0, "unknown", 8, kNoPointIndex, 50.0}, // placed all the same
        {kFullMode, 0.0, 1.0, "S", 4, 6, 50.0},                   // no usable zoom: the tracing's scale
    };
    for (const Case& c : cases) {
        CurvedObjectInfo tracing;
        tracing.scale = c.scale;
        // A landmark placed before the handler runs, so the checks can show that the handler
        // appends after it and never removes it.
        tracing.AddLandmark(CZevraPoint(1, 1), 2, "Po", GroupAll);
        digital_draw_setting setting;
        setting.pCurrentTracing = &tracing;
        setting.MeasureMode = c.mode;
        setting.Zoom = c.zoom;
        // The row's index is 40 whatever its key, so the landmark point gets 40, while the
        // contour's landmarkIndex comes from the key, 6 for "S".
        ceph_point_def row = PointRow(40, c.key);
        row.part_type = c.partType;
        // Placing again replaces the earlier one-point contour; without a known key there is no
        // telling which one is its own, so the second placement is added.
        EXPECT_EQ(DefaultPointHandler(engine, &setting, CZevraPoint(5, 6), &row), 1);
        EXPECT_EQ(DefaultPointHandler(engine, &setting, CZevraPoint(30, 40), &row), 1);
        const bool known = c.landmarkIndex != kNoPointIndex;
        // A known key leaves Po plus one contour; an unknown key leaves Po plus both placements.
        ASSERT_EQ(tracing.objects.size(), known ? 2u : 3u);
        EXPECT_EQ(tracing.objects.front().landmarks[0].Name(), "Po");
        // Drops the first placement, at (5, 6), so the loop checks only the one at (30, 40).
        if (!known)
            tracing.objects.erase(std::next(tracing.objects.begin()));
        for (auto it = std::next(tracing.objects.begin()); it != tracing.objects.end(); ++it) {
            const CurvedObject& contour = *it;
            EXPECT_EQ(contour.kind, ContourLandmark);
            // The contour takes its group mask from the row's part_type and its mode mask from the
            // setting's measure mode.
            EXPECT_EQ(contour.groupMask, c.partType);
            EXPECT_EQ(contour.modeMask, c.mode);
            EXPECT_EQ(contour.landmarkIndex, c.landmarkIndex);
            EXPECT_TRUE(contour.points.empty() && contour.teeth.empty() && contour.path.isEmpty());
            ASSERT_EQ(contour.landmarks.size(), 1u);
            const AnchorPoint& p = contour.landmarks[0];
            EXPECT_EQ(p.Name(), c.key);
            EXPECT_EQ(p.index, 40); // the row's own index
            EXPECT_EQ(p.type, PointLandmark);
            EXPECT_EQ(p.pt, CZevraPoint(30, 40));
            EXPECT_DOUBLE_EQ(p.polarDist, c.polarDist) << c.key.toStdString() << " zoom " << c.zoom;
            EXPECT_NEAR(p.polarAngle, std::atan2(40.0, 30.0) * 180 / M_PI, 1e-9);
        }
    }
    // A default-constructed setting and a null setting both make the handler place nothing and
    // return 0.
    digital_draw_setting empty;
    ceph_point_def row = PointRow(6, "S");
    EXPECT_EQ(DefaultPointHandler(engine, &empty, CZevraPoint(), &row), 0);
    EXPECT_EQ(DefaultPointHandler(engine, nullptr, CZevraPoint(), &row), 0);
}

TEST(PointHandlers, PointsAreAddedWhereTheyBelong) {
    CurvedObject contour;
    AddAnchorPoint(contour, CZevraPoint(3, 4), PointLandmark, 12, "A", 0.5);
    // The expectations show the offset: 5.5 at 90 degrees moves (10, 20) to (10, 25.5), and 7 at
    // 180 degrees on the next line moves it to (3, 20).
    AddCurvePoint(contour, CZevraPoint(10, 20), PointDriven, 90, 5.5, "Drive", 2.0);
    // Only this form stores an index, 26; the plain AddCurvePoint calls leave 0.
    AddCurvePointEx(contour, CZevraPoint(10, 20), PointAnchor, 180, 7, 26, "Pog", 1.0);
    AddCurvePoint(contour, CZevraPoint(-1, -1), 0, 0, 0, "Drive", 1.0);

    ASSERT_EQ(contour.landmarks.size(), 1u);
    const AnchorPoint& a = contour.landmarks[0];
    EXPECT_EQ(a.pt, CZevraPoint(3, 4));
    EXPECT_EQ(a.index, 12);
    EXPECT_EQ(a.type, PointLandmark);
    EXPECT_EQ(a.Name(), "A");
    // The polar distance is |(3, 4)| = 5 times the last argument, 0.5; the curve points scale in
    // the same way, for example hypot(10, 25.5) × 2.0.
    EXPECT_DOUBLE_EQ(a.polarDist, 2.5);

    struct Expected {
        double x, y;
        int type, index;
        const char* name;
        double polarDist;
    };
    const Expected expected[] = {
        {10, 25.5, PointDriven, 0, "Drive", std::hypot(10, 25.5) * 2.0},
        {3, 20, PointAnchor, 26, "Pog", std::hypot(3, 20)},
        {-1, -1, 0, 0, "Drive", std::sqrt(2.0)},
    };
    ASSERT_EQ(contour.points.size(), std::size(expected));
    for (size_t i = 0; i < std::size(expected); ++i) {
        const AnchorPoint& p = contour.points[i];
        EXPECT_NEAR(p.pt.x, expected[i].x, 1e-12) << i;
        EXPECT_NEAR(p.pt.y, expected[i].y, 1e-12) << i;
        EXPECT_EQ(p.type, expected[i].type) << i;
        EXPECT_EQ(p.index, expected[i].index) << i;
        EXPECT_EQ(p.Name(), expected[i].name) << i;
        EXPECT_NEAR(p.polarDist, expected[i].polarDist, 1e-9) << i;
    }
}

TEST(PointHandlers, RemoveNamedContourTakesTheFirstLandmarkOfTheName) {
    struct Case {
        const char* name;
        QStringList after;
    };
    // Names shows only landmarks, so the curve appears as its anchor "x". The first "B" contour
    // goes whole, "C" leaves "A" behind in its contour, and a curve-point name, a different case
    // or the empty name change nothing.
    const Case cases[] = {
        {"B", {"A", "A+C", "B", "x"}},      // a one-point contour goes whole
        {"C", {"A", "B", "A", "B", "x"}},   // only the point, the contour stays
        {"A", {"B", "A+C", "B", "x"}},      // the first of several
        {"D", {"A", "B", "A+C", "B", "x"}}, // a curve point's name is not searched
        {"a", {"A", "B", "A+C", "B", "x"}}, // exact comparison
        {"", {"A", "B", "A+C", "B", "x"}},
    };
    for (const Case& c : cases) {
        std::list<CurvedObject> objects = {
            LandmarkContour({"A"}), LandmarkContour({"B"}), LandmarkContour({"A", "C"}),
            LandmarkContour({"B"}),
            ContourWithPoints(ContourOpenCurve, {CZevraPoint(1, 2), CZevraPoint(3, 4)})};
        // Names the curve's first point "D", to show that curve-point names are never matched.
        objects.back().points[0].SetName("D");
        // An anchor named "x" makes the curve visible in Names.
        AddAnchorPoint(objects.back(), CZevraPoint(), PointAnchor, 0, "x", 1.0);
        RemoveNamedContour(objects, c.name);
        EXPECT_EQ(Names(objects), c.after) << c.name;
    }

    // Given a mode, the other mode's placement stays and is never taken instead.
    for (const int mode : {1, 2}) {
        std::list<CurvedObject> objects = {LandmarkContour({"A"}), LandmarkContour({"A", "C"}),
                                           LandmarkContour({"A"})};
        auto contour = objects.begin();
        // Modes are 2, 2 and 1: for mode 1 only the last "A" qualifies, for mode 2 the first does,
        // and "A+C" is left whole in both.
        contour->modeMask = 2;
        (++contour)->modeMask = 2;
        (++contour)->modeMask = 1;
        std::list<CurvedObject> takenOut;
        // The taken contour is handed back through takenOut, carrying its mode mask.
        RemoveNamedContour(objects, "A", &takenOut, mode);
        EXPECT_EQ(Names(objects), mode == 1 ? QStringList({"A", "A+C"}) : QStringList({"A+C", "A"})) << mode;
        ASSERT_EQ(takenOut.size(), 1u) << mode;
        EXPECT_EQ(takenOut.front().modeMask, mode);
    }
}

TEST(PointHandlers, ContoursAreFinishedIntoTheTracing) {
    const std::vector<CZevraPoint> four = {CZevraPoint(0, 0), CZevraPoint(30, 0), CZevraPoint(30, 30),
                                           CZevraPoint(0, 30)};
    CurvedObjectInfo tracing;
    tracing.AddLandmark(CZevraPoint(1, 1), 2, "Po", GroupAll);

    // Open curve: a cardinal spline of tension 0.5 through the four points in order, one cubic
    // segment between neighbours, end tangents from the end points themselves.
    CurvedObject open = ContourWithPoints(ContourOpenCurve, four);
    AddContourFromLandmarks(&tracing, open);
    // Traced: (5, 0) = (0, 0) + 0.5 × ((30, 0) − (0, 0)) / 3 and (25, −5) = (30, 0) − 0.5 × ((30,
    // 30) − (0, 0)) / 3; a move plus three cubic segments make ten elements.
    const std::vector<QPointF> openPath = {{0, 0},   {5, 0},   {25, -5}, {30, 0}, {35, 5},
                                           {35, 25}, {30, 30}, {25, 35}, {5, 30}, {0, 30}};
    EXPECT_EQ(PathElements(tracing.objects.back().path), openPath);

    // Closed curve: wraps around and returns to the first point.
    CurvedObject closed = ContourWithPoints(ContourClosedCurve, four);
    AddContourFromLandmarks(&tracing, closed);
    const std::vector<QPointF> closedPath = PathElements(tracing.objects.back().path);
    // A move plus four segments make thirteen elements; (5, −5) uses the wrapped neighbour (0,
    // 30): (0, 0) + 0.5 × ((30, 0) − (0, 30)) / 3.
    ASSERT_EQ(closedPath.size(), 13u);
    EXPECT_EQ(closedPath[1], QPointF(5, -5));
    EXPECT_EQ(closedPath[12], QPointF(0, 0));

    // A polyline kind still gets the spline; a single point gives no path, the contour is kept.
    CurvedObject single = ContourWithPoints(ContourPolyline, {CZevraPoint(4, 4)});
    AddContourFromLandmarks(&tracing, single);
    EXPECT_TRUE(tracing.objects.back().path.isEmpty());
    EXPECT_EQ(tracing.objects.back().points.size(), 1u);

    struct Case {
        int count;
        std::vector<QPointF> path;
    };
    // The fourth point is a default CZevraPoint, which the count-4 case shows as (0, 0); a count
    // of 1 gives no path.
    const Case cases[] = {
        {2, {{1, 2}, {3, 4}}},
        {3, {{1, 2}, {3, 4}, {5, 6.5}}},
        {4, {{1, 2}, {3, 4}, {5, 6.5}, {0, 0}}},
        {1, {}},
    };
    for (const Case& c : cases) {
        CurvedObject line;
        line.kind = ContourPolyline;
        line.lineId = 4;
        AddPolylineContour(&tracing, line, CZevraPoint(1, 2), CZevraPoint(3, 4), CZevraPoint(5, 6.5),
                           CZevraPoint(), c.count);
        EXPECT_EQ(PathElements(tracing.objects.back().path), c.path) << c.count;
        EXPECT_EQ(tracing.objects.back().lineId, 4);
        for (int i = 1; i < tracing.objects.back().path.elementCount(); ++i)
            EXPECT_TRUE(tracing.objects.back().path.elementAt(i).isLineTo());
    }

    // Copies are appended at the end; the handler's own contour stays its own.
    ASSERT_EQ(tracing.objects.size(), 8u);
    // Po, then the open, closed and single contours, then the four polylines.
    EXPECT_EQ(tracing.objects.front().landmarks.at(0).Name(), "Po");
    // Clearing the caller's contour afterwards leaves the stored open curve with its four points.
    open.points.clear();
    EXPECT_EQ(std::next(tracing.objects.begin())->points.size(), 4u);
}
