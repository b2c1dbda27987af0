/*
 * Tests the landmark handlers an engine runs when a landmark is placed. Each test builds a
 * tracing, wraps it in a digital_draw_setting, places landmarks by their test keys and inspects
 * the contours appended to the tracing. The fixture gives every test a fresh data folder and
 * engine, keys every point row with FixtureKey and clears the shared message recorder. The cases
 * cover contour kinds, groups, line ids, anchor order and paths per method and mode, replacement
 * on placing again, worked positions, degenerate input, a full set in table order, and the ends of
 * extended lines while an anchor is dragged.
 */
#include "core/engine/LandmarkHandlers.h"

#include "core/engine/CephEngine.h"
#include "core/engine/DigitalDrawSetting.h"
#include "core/engine/PointHandlers.h"
#include "core/tracing/CurvedObject.h"
#include "core/tracing/Geometry.h"

#include "EngineTestSupport.h"
#include "LandmarkFixture.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <iterator>
#include <limits>
#include <map>
#include <memory>
#include <set>

namespace {

// Short aliases keep the case tables readable: P is the group every fixture row carries, kLine the
// group of reference lines.
constexpr int P = kFixturePartType;
constexpr int kLine = GroupLines;

// What one contour built by a handler must be.
struct expected_contour {
    // A ContourXxx kind.
    int kind;
    // The expected groupMask.
    int group;
    // kNoLine for anything that is not a reference line.
    int lineId;
    // The total point count, including driven points and line extension ends.
    size_t points;
    std::vector<int> anchors; // landmark indexes of its anchors, in order
};

// Every element is copied, curve control data included, so a curve's path lists more points than
// its knots.
std::vector<QPointF> PathElements(const QPainterPath& path) {
    std::vector<QPointF> out;
    for (int i = 0; i < path.elementCount(); ++i)
        out.emplace_back(path.elementAt(i).x, path.elementAt(i).y);
    return out;
}

// Matches only a path element within 1e-3 in each coordinate, so a point lying between elements of
// a curve does not count.
bool PathPassesThrough(const QPainterPath& path, QPointF p) {
    for (const QPointF& e : PathElements(path))
        if (std::abs(e.x() - p.x()) < 1e-3 && std::abs(e.y() - p.y()) < 1e-3)
            return true;
    return false;
}

// How far each reference line reaches past its first and its last landmark, as a fraction of the
// segment between them; none when negative.
struct line_extension {
    double before;
    double beyond;
};
const std::map<int, line_extension> kExtensions = {
    {0, {0.2, 0.2}}, {2, {0.1, -1}},  {4, {-1, 0.1}}, {5, {-1, 0.1}},
    {6, {0.2, 1.0}}, {7, {0.2, 1.0}}, {8, {-1, 0.1}}, {10, {-1, 0.0}},
};

void ExpectNear(CZevraPoint got, CZevraPoint want, const char* what) {
    EXPECT_NEAR(got.x, want.x, 1e-9) << what;
    EXPECT_NEAR(got.y, want.y, 1e-9) << what;
}

// Requires exactly two anchors a and b. The stored fractions must equal the table's, clamped at
// zero. Each non-negative fraction adds one PointUnset named "Drive", placed along a to b. For
// example, with a = (100, 100), b = (200, 100) and before 0.2, the first point is at (80, 100).
void ExpectLineExtensions(const CurvedObject& line) {
    const auto found = kExtensions.find(line.lineId);
    const line_extension ext = found != kExtensions.end() ? found->second : line_extension{-1, -1};
    std::vector<CZevraPoint> anchors;
    for (const AnchorPoint& p : line.points)
        if (p.type == PointAnchor)
            anchors.push_back(p.pt);
    ASSERT_EQ(anchors.size(), 2u);
    const CZevraPoint a = anchors[0], b = anchors[1];
    EXPECT_EQ(line.extStart, std::max(ext.before, 0.0));
    EXPECT_EQ(line.extEnd, std::max(ext.beyond, 0.0));
    const size_t expectedPoints = 2 + (ext.before >= 0) + (ext.beyond >= 0);
    ASSERT_EQ(line.points.size(), expectedPoints);
    if (ext.before >= 0) {
        EXPECT_EQ(line.points.front().type, PointUnset);
        EXPECT_EQ(line.points.front().Name(), "Drive");
        ExpectNear(line.points.front().pt, {a.x + ext.before * (a.x - b.x), a.y + ext.before * (a.y - b.y)},
                   "before");
    }
    if (ext.beyond >= 0) {
        EXPECT_EQ(line.points.back().type, PointUnset);
        EXPECT_EQ(line.points.back().Name(), "Drive");
        ExpectNear(line.points.back().pt, {b.x + ext.beyond * (b.x - a.x), b.y + ext.beyond * (b.y - a.y)},
                   "beyond");
    }
}

class LandmarkHandlers : public testing::Test {
protected:
    // Order matters: the user data folder is set before the engine is constructed, and the rows
    // are keyed before any dispatch by key. Clearing last means a test starts with no recorded
    // messages, including any from building the engine.
    void SetUp() override {
        UseFreshDataFolder("landmark-handlers");
        engine = std::make_unique<CCephEngine>();
        KeyAllLandmarks(*engine);
        Recorder().Clear();
    }

    // Dispatches by the landmark's test key and returns the handler's result; the tests treat 1 as
    // placed.
    int Place(digital_draw_setting& setting, int n, CZevraPoint at) {
        return engine->DispatchPointHandler(&setting, at, FixtureKey(n));
    }

    // The setting keeps a raw pointer to the tracing, so the tracing must outlive every use of the
    // setting. Zoom starts at 1.0, and WorkedPositions raises it to 3.
    static digital_draw_setting Setting(CurvedObjectInfo& tracing, int mode, const QString& method) {
        digital_draw_setting setting;
        setting.pCurrentTracing = &tracing;
        setting.MeasureMode = mode;
        setting.MethodName = method;
        setting.Zoom = 1.0;
        return setting;
    }

    std::unique_ptr<CCephEngine> engine;
};

} // namespace

// Each handler on the fixture face: the contours it appends after the landmark's own one-point
// contour, with their settings, points and paths; and placing the landmark again replaces them.
TEST_F(LandmarkHandlers, BuildTheirContoursAndReplaceThemWhenPlacedAgain) {
    struct Case {
        int landmark;
        int mode;
        QString method;
        std::vector<int> before; // landmarks placed through their handlers first
        std::vector<expected_contour> contours;
    };
    // An empty list for cases with no prerequisites.
    const std::vector<int> none;
    const Case cases[] = {
        {3,
         kFullMode,
         "Downs",
         none,
         {{ContourClosedCurve, P, kNoLine, 8, {2}},
          {ContourOpenCurve, P, kNoLine, 5, {3}},
          {ContourPolyline, kLine, 0, 4, {2, 3}}}},
        {3, kSimpleMode, "Downs", none, {{ContourLandmark, 0, kNoLine, 1, {}}}},
        {4,
         kFullMode,
         "Downs",
         {6},
         {{ContourOpenCurve, P, kNoLine, 11, {8}}, {ContourPolyline, kLine, 2, 3, {8, 7}}}},
        {42, kFullMode, "Downs", none, {{ContourClosedCurve, GroupSkull, kNoLine, 5, {5, 4}}}},
        {11,
         kFullMode,
         "Downs",
         none,
         {{ContourClosedCurve, P, kNoLine, 4, {7}}, {ContourOpenCurve, P, kNoLine, 3, {7}}}},
        {40, kFullMode, "Downs", none, {{ContourPolyline, kLine, 17, 2, {7, 40}}}},
        {26, kFullMode, "Downs", none, {{ContourPolyline, kLine, 4, 3, {7, 26}}}},
        {29,
         kFullMode,
         "Downs",
         none,
         {{ContourPolyline, kLine, 5, 3, {6, 27}},
          {ContourPolyline, kLine, 7, 4, {28, 61}},
          {ContourPolyline, kLine, 8, 3, {4, 27}}}},
        {29,
         kFullMode,
         "Steiner+Wits",
         none,
         {{ContourPolyline, kLine, 5, 3, {6, 27}},
          {ContourPolyline, kLine, 6, 4, {27, 29}},
          {ContourPolyline, kLine, 8, 3, {4, 27}}}},
        {29,
         kFullMode,
         "steiner+wits",
         none,
         {{ContourPolyline, kLine, 5, 3, {6, 27}},
          {ContourPolyline, kLine, 7, 4, {28, 61}},
          {ContourPolyline, kLine, 8, 3, {4, 27}}}},
        {29,
         kFullMode,
         "",
         none,
         {{ContourPolyline, kLine, 5, 3, {6, 27}},
          {ContourPolyline, kLine, 7, 4, {28, 61}},
          {ContourPolyline, kLine, 8, 3, {4, 27}}}},
        {65,
         kFullMode,
         "Tweed",
         none,
         {{ContourPolyline, kLine, 11, 2, {7, 28}},
          {ContourPolyline, kLine, 12, 2, {7, 65}},
          {ContourPolyline, kLine, 13, 2, {65, 28}},
          {ContourPolyline, kLine, 14, 2, {65, 6}},
          {ContourPolyline, kLine, 15, 2, {65, 35}},
          {ContourPolyline, kLine, 16, 2, {6, 35}}}},
        {65,
         kSimpleMode,
         "Tweed",
         none,
         {{ContourPolyline, kLine, 11, 2, {7, 28}},
          {ContourPolyline, kLine, 12, 2, {7, 65}},
          {ContourPolyline, kLine, 13, 2, {65, 28}},
          {ContourPolyline, kLine, 14, 2, {65, 6}},
          {ContourPolyline, kLine, 15, 2, {65, 35}},
          {ContourPolyline, kLine, 16, 2, {6, 35}}}},
        {35, kFullMode, "Downs", none, {{ContourOpenCurve, P, kNoLine, 8, {28, 29, 30, 35}}}},
        {36,
         kFullMode,
         "Downs",
         none,
         {{ContourOpenCurve, P, kNoLine, 11, {35, 36, 33, 31}},
          {ContourPolyline, kLine, 9, 2, {36, 40}},
          {ContourPolyline, kLine, 10, 3, {36, 26}}}},
        {54, kFullMode, "Downs", none, {{ContourOpenCurve, P, kNoLine, 10, {51, 25, 26, 27, 28, 54}}}},
        {23,
         kFullMode,
         "Downs",
         none,
         {{ContourOpenCurve, P, kNoLine, 15, {17, 18, 19, 20, 21, 22, 23}},
          {ContourPolyline, kLine, 3, 2, {12, 20}}}},
        {6,
         kFullMode,
         "Downs",
         none,
         {{ContourOpenCurve, P, kNoLine, 13, {}},
          {ContourOpenCurve, P, kNoLine, 3, {}},
          {ContourPolyline, kLine, 1, 2, {6, 7}}}},
        {6,
         kSimpleMode,
         "Downs",
         none,
         {{ContourLandmark, 0, kNoLine, 1, {}}, {ContourLandmark, 0, kNoLine, 1, {}}}},
        {60, kFullMode, "Downs", none, {{ContourOpenCurve, P, kNoLine, 17, {56, 40, 41, 42, 60}}}},
        {16, kFullMode, "Downs", none, {{ContourOpenCurve, P, kNoLine, 15, {9, 10, 11, 12, 13, 14, 15, 16}}}},
        {16,
         kFullMode,
         "Zevra",
         none,
         {{ContourOpenCurve, P, kNoLine, 15, {9, 10, 11, 12, 64, 13, 14, 15, 16}}}},
        {16,
         kFullMode,
         "Wuhan University",
         none,
         {{ContourOpenCurve, P, kNoLine, 15, {9, 10, 11, 12, 64, 13, 14, 15, 16}}}},
        {66, kFullMode, "Downs", none, {{ContourOpenCurve, P, kNoLine, 7, {66}}}},
    };
    // Each case starts from a fresh fixture tracing, so cases do not see each other's contours.
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "landmark " << c.landmark << " mode " << c.mode << " method "
                                        << c.method.toStdString());
        CurvedObjectInfo tracing = FixtureTracing(*engine, c.mode);
        digital_draw_setting setting = Setting(tracing, c.mode, c.method);
        // An ASSERT here ends the whole test, not just this case.
        for (int n : c.before)
            ASSERT_EQ(Place(setting, n, FixturePosition(n)), 1);
        // The baseline is taken after the prerequisites, so their contours are part of it.
        const size_t count = tracing.objects.size();
        // Placed somewhere new, so that the anchor of the placed landmark shows which point it took.
        const CZevraPoint at(FixturePosition(c.landmark).x + 3, FixturePosition(c.landmark).y - 4);

        // The second run must leave the same count as the first, which shows that the first run's
        // contours were replaced rather than added to.
        for (int run = 0; run < 2; ++run) {
            SCOPED_TRACE(run == 0 ? "first placement" : "placed again");
            Recorder().Clear();
            ASSERT_EQ(Place(setting, c.landmark, at), 1);
            // Joining the messages gives a readable failure text listing everything recorded.
            EXPECT_TRUE(Recorder().Messages().isEmpty()) << Recorder().Messages().join('\n').toStdString();
            // The fixture's (or the first run's) placement is gone: one landmark contour plus the
            // handler's contours at the end of the list.
            ASSERT_EQ(tracing.objects.size(), count + c.contours.size());
            // With three handler contours, the landmark's own contour is the fourth from the end.
            auto it = std::prev(tracing.objects.end(), static_cast<long>(c.contours.size()) + 1);
            ASSERT_EQ(it->landmarks.size(), 1u);
            EXPECT_EQ(it->landmarks[0].pt, at);
            EXPECT_EQ(it->landmarks[0].Name(), FixtureKey(c.landmark));
            // A lookup by key must return the new position, so no stale contour with the same key
            // is found.
            EXPECT_EQ(tracing.FindPointByName(FixtureKey(c.landmark))->pt, at);

            for (const expected_contour& want : c.contours) {
                // Pre-increment steps from the landmark contour through the handler contours in
                // order.
                const CurvedObject& got = *++it;
                EXPECT_EQ(got.kind, want.kind);
                EXPECT_EQ(got.groupMask, want.group);
                EXPECT_EQ(got.lineId, want.lineId);
                EXPECT_EQ(got.landmarkIndex, c.landmark);
                EXPECT_EQ(got.modeMask, c.mode); // the hidden holders also count in Simple mode only
                EXPECT_TRUE(got.landmarks.empty());
                ASSERT_EQ(got.points.size(), want.points);
                std::vector<int> anchors;
                for (const AnchorPoint& p : got.points) {
                    if (p.type == PointAnchor) {
                        anchors.push_back(p.index);
                        // The placed landmark's own anchor must sit at the new position; every
                        // other anchor stays at its fixture position.
                        const CZevraPoint expected = p.index == c.landmark ? at : FixturePosition(p.index);
                        EXPECT_EQ(p.pt, expected) << "anchor " << p.index;
                        // The one naming exception: when landmark 65 is placed, its own anchor is
                        // named "Go`" rather than "K65".
                        EXPECT_EQ(p.Name(),
                                  p.index == 65 && c.landmark == 65 ? QString("Go`") : FixtureKey(p.index));
                    } else {
                        // Points that are not anchors are driven, or unset only as the extension
                        // ends of a polyline, and they carry index 0.
                        EXPECT_TRUE(p.type == PointDriven ||
                                    (p.type == PointUnset && want.kind == ContourPolyline))
                            << p.type;
                        EXPECT_EQ(p.index, 0);
                    }
                }
                EXPECT_EQ(anchors, want.anchors);
                if (want.kind == ContourPolyline) {
                    ExpectLineExtensions(got);
                    // Straight through every point in order (a zero-length step leaves no element).
                    std::vector<QPointF> expected;
                    for (const AnchorPoint& p : got.points)
                        if (expected.empty() || expected.back() != p.pt.ToPointF())
                            expected.push_back(p.pt.ToPointF());
                    EXPECT_EQ(PathElements(got.path), expected);
                } else if (want.kind == ContourLandmark) {
                    // Hidden landmark contours are never drawn, so they carry no path.
                    EXPECT_TRUE(got.path.isEmpty());
                } else {
                    // For curves, every point, anchor or driven, must be a knot of the path.
                    for (const AnchorPoint& p : got.points)
                        EXPECT_TRUE(PathPassesThrough(got.path, p.pt.ToPointF())) << p.Name().toStdString();
                }
            }
            // The whole tracing is checked, including contours this placement did not touch.
            EXPECT_TRUE(AllFinite(tracing));
        }
    }
}

TEST_F(LandmarkHandlers, OrbitaleBuildsTheEarCircleArcAndFrankfortLine) {
    for (int mode : {kFullMode, kSimpleMode}) {
        CurvedObjectInfo tracing;
        tracing.measureMode = mode;
        // Porion is the only landmark, so the handler builds everything from Porion and the placed
        // Orbitale alone.
        tracing.AddLandmark(CZevraPoint(100, 100), 2, FixtureKey(2), GroupAll);
        tracing.objects.back().modeMask = 3;
        digital_draw_setting setting = Setting(tracing, mode, "Downs");
        ASSERT_EQ(Place(setting, 3, CZevraPoint(340, 100)), 1);
        // Taken in both modes: the named point exists even when nothing is drawn.
        const CZevraPoint basion0 = tracing.FindPointByName("Basion_0")->pt;
        if (mode == kSimpleMode) {
            // In Simple mode there are three objects: Porion, the placed landmark and one hidden
            // holder.
            ASSERT_EQ(tracing.objects.size(), 3u);
            const CurvedObject& holder = tracing.objects.back();
            EXPECT_EQ(holder.groupMask, 0); // never drawn
            EXPECT_EQ(holder.modeMask, kSimpleMode);
            // The expected Basion_0 lies 15 from Porion: the square root of 7.5 squared plus
            // 12.990381 squared is 15.
            EXPECT_NEAR(basion0.x, 107.5, 1e-9);
            EXPECT_NEAR(basion0.y, 112.990381, 1e-6);
            continue;
        }
        // In Full mode there are five objects: the circle is the third, the Frankfort line the
        // fifth, and the fourth is not checked here.
        ASSERT_EQ(tracing.objects.size(), 5u);
        auto it = std::next(tracing.objects.begin(), 2);
        const CurvedObject& circle = *it;
        // d = 240: a circle of diameter 20 hanging from Porion.
        EXPECT_NEAR(circle.points[4].pt.x, 100, 1e-9);
        EXPECT_NEAR(circle.points[4].pt.y, 120, 1e-9);
        EXPECT_NEAR(basion0.x, 110, 1e-9);
        EXPECT_NEAR(basion0.y, 110, 1e-9);
        const CZevraPoint centre(100, 110);
        for (const AnchorPoint& p : circle.points)
            EXPECT_NEAR(Distance(p.pt, centre), 10, 1e-9);
        const CurvedObject& frankfort = *std::next(it, 2);
        const std::vector<QPointF> line = {{52, 100}, {100, 100}, {340, 100}, {388, 100}};
        EXPECT_EQ(PathElements(frankfort.path), line);
    }
}

TEST_F(LandmarkHandlers, WorkedPositions) {
    // The chin of the lower incisor fans from Menton towards the placed point.
    CurvedObjectInfo tracing;
    // Only Menton is placed, so the chin fan depends on Menton and the placed point alone.
    tracing.AddLandmark(CZevraPoint(200, 300), 28, FixtureKey(28), GroupAll);
    digital_draw_setting setting = Setting(tracing, kFullMode, "Downs");
    ASSERT_EQ(Place(setting, 54, CZevraPoint(200, 200)), 1);
    const CurvedObject& chin = tracing.objects.back();
    ASSERT_EQ(chin.points.size(), 10u);
    // The four fan points are checked to within 0.01, the precision at which the expected values
    // are written.
    const CZevraPoint fan[] = {{188.53, 283.62}, {183.10, 263.75}, {184.47, 242.04}, {193.03, 220.30}};
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_NEAR(chin.points[5 + i].pt.x, fan[i].x, 0.01) << i;
        EXPECT_NEAR(chin.points[5 + i].pt.y, fan[i].y, 0.01) << i;
    }

    // PT Point's curve starts and ends at the named points of the Sella outline, and its turn at
    // Basion keeps 9 and 10 pixels whatever the zoom.
    CurvedObjectInfo face = FixtureTracing(*engine, kFullMode);
    digital_draw_setting full = Setting(face, kFullMode, "Downs");
    // A zoom of 3 tests that the turn at Basion keeps fixed pixel distances rather than scaling
    // with the zoom.
    full.Zoom = 3.0;
    // Sella's handler must run first, because it creates the Basion_1 and Basion_2 points the
    // clivus curve starts and ends at.
    ASSERT_EQ(Place(full, 6, FixturePosition(6)), 1);
    const CZevraPoint b1 = face.FindPointByName("Basion_1")->pt;
    const CZevraPoint b2 = face.FindPointByName("Basion_2")->pt;
    ASSERT_EQ(Place(full, 4, FixturePosition(4)), 1);
    const CurvedObject& clivus = *std::prev(face.objects.end(), 2);
    ASSERT_EQ(clivus.points.size(), 11u);
    EXPECT_EQ(clivus.points[0].pt, b2);
    EXPECT_EQ(clivus.points[9].pt, b1);
    EXPECT_NEAR(Distance(clivus.points[3].pt, FixturePosition(8)), 9.0, 1e-9);
    EXPECT_NEAR(Distance(clivus.points[5].pt, FixturePosition(8)), 10.0, 1e-9);
    // Points take their polar records at the tracing's scale over the zoom.
    EXPECT_NEAR(clivus.points[4].polarDist, std::hypot(260.0, 560.0) / 3.0, 1e-9);
}

// Coincident landmarks, landmarks far outside the image and a tracing without any of the
// landmarks a handler reads: every handler still places its landmark and yields finite numbers; a
// position that is not a number is refused and leaves the tracing as it was.
TEST_F(LandmarkHandlers, DegenerateInputNeverYieldsNaN) {
    struct Layout {
        const char* name;
        bool empty;         // no other landmark placed
        CZevraPoint others; // where every other landmark lies
        CZevraPoint placed;
    };
    const Layout layouts[] = {
        {"coincident", false, {300, 300}, {300, 300}},
        {"outside", false, {-5000, -7000}, {1e7, -1e7}},
        {"missing", true, {}, {400, 400}},
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // Every non-default handler is run in each mode against each layout, and each handler is
    // called directly rather than through dispatch.
    for (const ceph_point_def& row : engine->m_points) {
        for (int mode : {kFullMode, kSimpleMode}) {
            const PointHandlerFn handler = mode == kFullMode ? row.fullHandler : row.simpleHandler;
            if (handler == DefaultPointHandler)
                continue;
            for (const Layout& layout : layouts) {
                SCOPED_TRACE(testing::Message()
                             << "landmark " << row.index << " mode " << mode << " " << layout.name);
                CurvedObjectInfo tracing;
                tracing.measureMode = mode;
                // In the "missing" layout the tracing stays empty, so every landmark a handler
                // reads is absent.
                if (!layout.empty)
                    for (const ceph_point_def& other : engine->m_points) {
                        tracing.AddLandmark(layout.others, other.index, other.point_name, GroupAll);
                        tracing.objects.back().modeMask = 3;
                    }
                digital_draw_setting setting = Setting(tracing, mode, "Steiner+Wits");
                // Each handler must still report the landmark as placed.
                EXPECT_EQ(handler(*engine, &setting, layout.placed, &row), 1);
                EXPECT_TRUE(AllFinite(tracing));
                // Stand-ins for missing landmarks do not take their keys, which later reads would find.
                for (const CurvedObject& contour : tracing.objects)
                    for (const AnchorPoint& p : contour.points)
                        if (layout.empty && p.type == PointAnchor) {
                            EXPECT_EQ(p.index, row.index);
                        }
                const size_t count = tracing.objects.size();
                // A NaN coordinate must be refused with 0 and must add no contour.
                EXPECT_EQ(handler(*engine, &setting, CZevraPoint(nan, 1), &row), 0);
                EXPECT_EQ(tracing.objects.size(), count);
                // A null setting or a null row must also be refused with 0.
                EXPECT_EQ(handler(*engine, nullptr, layout.placed, &row), 0);
                EXPECT_EQ(handler(*engine, &setting, layout.placed, nullptr), 0);
            }
        }
    }
}

// Every landmark of the table placed in table order on an empty tracing builds the whole face.
TEST_F(LandmarkHandlers, PlacingAFullSetBuildsEveryContour) {
    struct Case {
        int mode;
        QString method;
        std::map<int, int> lines; // lineId -> count
        int curves;
        int teeth;
        int holders;
    };
    std::map<int, int> fullLines;
    for (int id = 0; id <= 17; ++id)
        if (id != 6)
            fullLines[id] = 1;
    std::map<int, int> simpleLines;
    // Tweed's six lines, 11 to 16, are the only lines built in Simple mode.
    for (int id = 11; id <= 16; ++id)
        simpleLines[id] = 1;
    const Case cases[] = {
        {kFullMode, "Downs", fullLines, 15, 4, 0},
        {kSimpleMode, "Tweed", simpleLines, 0, 0, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "mode " << c.mode);
        CurvedObjectInfo tracing;
        tracing.measureMode = c.mode;
        digital_draw_setting setting = Setting(tracing, c.mode, c.method);
        Recorder().Clear();
        for (const ceph_point_def& row : engine->m_points)
            ASSERT_EQ(Place(setting, row.index, FixturePosition(row.index)), 1) << row.index;
        // Gonion prime is listed before Articulare, whose lines it draws from the origin until
        // then; Articulare, once placed, is still found where it was put.
        EXPECT_EQ(Recorder().Messages(), QStringList{"Get point 'K35' failed! Return origianl point."});

        std::map<int, int> lines;
        int curves = 0, teeth = 0, holders = 0, landmarks = 0;
        std::set<int> toothKinds;
        for (const CurvedObject& contour : tracing.objects) {
            switch (contour.kind) {
            case ContourPolyline:
                ++lines[contour.lineId];
                break;
            case ContourOpenCurve:
            case ContourClosedCurve:
                ++curves;
                break;
            case ContourTooth:
                ++teeth;
                // at(0) throws on a tooth contour without teeth. Collecting the kinds in a set and
                // comparing its size with the tooth count requires every tooth contour to have a
                // different kind.
                toothKinds.insert(contour.teeth.at(0).kind);
                break;
            default:
                (contour.landmarks.empty() ? holders : landmarks)++;
            }
        }
        EXPECT_EQ(lines, c.lines);
        EXPECT_EQ(curves, c.curves);
        EXPECT_EQ(teeth, c.teeth);
        EXPECT_EQ(toothKinds.size(), static_cast<size_t>(c.teeth));
        EXPECT_EQ(holders, c.holders);
        // The twelve tooth landmarks live in their templates.
        EXPECT_EQ(landmarks, c.teeth ? 73 - 12 : 73);
        for (const ceph_point_def& row : engine->m_points) {
            // Every row must be findable by its key at its fixture position, even the ones whose
            // handlers ran while other landmarks were still missing.
            const AnchorPoint* p = tracing.FindPointByName(row.point_name);
            ASSERT_NE(p, nullptr) << row.index;
            EXPECT_EQ(p->pt, FixturePosition(row.index)) << row.index;
        }
        // The three named Basion points must exist in both modes.
        for (const char* named : {"Basion_0", "Basion_1", "Basion_2"})
            EXPECT_NE(tracing.FindPointByName(named), nullptr) << named;
        EXPECT_TRUE(AllFinite(tracing));
    }
}

// Where some driven points hang, by their distance and direction from the point they hang from.
TEST_F(LandmarkHandlers, DrivenPointsHangWhereTheyBelong) {
    struct Case {
        int landmark;
        size_t contour; // among the contours the handler appends
        size_t point;
        int from;           // landmark the point hangs from; -1 the placed point, -2 mid Sella-Nasion
        bool ofSellaNasion; // the distance is a part of Sella-Nasion, else of `from` to the placed point
        double part;
        double direction; // absolute direction; NaN when not checked
    };
    const double any = std::numeric_limits<double>::quiet_NaN();
    const Case cases[] = {
        // The back of the palate fans out from PNS along the way to the placed point.
        {60, 0, 12, 42, false, 1.0 / 16, any},
        {60, 0, 13, 42, false, 4.0 / 16, any},
        {60, 0, 14, 42, false, 10.0 / 16, any},
        {60, 0, 15, 42, false, 14.0 / 16, any},
        // The sella's named points and the second curve's middle on Sella-Nasion.
        {6, 0, 12, -1, true, 0.2, 125},
        {6, 1, 1, -2, true, 0.0, any},
        // The crest starts on Sella-Nasion a fifth of its length from the middle towards Nasion.
        {66, 0, 0, -2, true, 0.2, any},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "landmark " << c.landmark << " point " << c.point);
        CurvedObjectInfo tracing = FixtureTracing(*engine, kFullMode);
        digital_draw_setting setting = Setting(tracing, kFullMode, "Downs");
        const size_t before = tracing.objects.size();
        const CZevraPoint at = FixturePosition(c.landmark);
        ASSERT_EQ(Place(setting, c.landmark, at), 1);
        // Counted from the baseline, so c.contour indexes only the contours this placement
        // appended.
        const CurvedObject& contour =
            *std::next(tracing.objects.begin(), static_cast<long>(before + c.contour));
        const CZevraPoint p = contour.points.at(c.point).pt;
        const CZevraPoint sella = FixturePosition(6), nasion = FixturePosition(7);
        CZevraPoint origin = c.from == -1   ? at
                             : c.from == -2 ? MidPoint(sella, nasion)
                                            : FixturePosition(c.from);
        // For landmark 6, Sella-Nasion runs from (330, 330) to (640, 300), about 311.45 long, so
        // point 12 must lie about 62.29 from the placed point. For landmark 60, PNS at (440, 570)
        // to (625, 660) is about 205.73, so point 12 lies about 12.86 from PNS.
        const double whole = c.ofSellaNasion ? Distance(sella, nasion) : Distance(origin, at);
        // A NaN part would skip the distance check, just as a NaN direction does.
        if (!std::isnan(c.part)) {
            EXPECT_NEAR(Distance(origin, p), c.part * whole, 1e-9);
        }
        if (!std::isnan(c.direction)) {
            EXPECT_NEAR(DirectionAngle(origin, p), c.direction, 1e-9);
        }
        if (c.landmark == 66) { // towards Nasion
            // The distance check cannot tell which side of the middle the point is on, so this
            // settles it.
            EXPECT_LT(Distance(p, nasion), Distance(p, sella));
        }
    }
}

// Dragging a landmark's anchor of an extended line keeps the line's end points beyond its ends.
TEST_F(LandmarkHandlers, ExtendedLinesKeepTheirEndsWhenAnAnchorIsDragged) {
    CurvedObjectInfo tracing = FixtureTracing(*engine, kFullMode);
    digital_draw_setting setting = Setting(tracing, kFullMode, "Downs");
    ASSERT_EQ(Place(setting, 29, FixturePosition(29)), 1);
    CurvedObject& mandibular = *std::prev(tracing.objects.end(), 2); // line 7: E1, Menton, T Point, E2
    ASSERT_EQ(mandibular.lineId, 7);
    // T Point is at (520, 880), and the dragged Menton moves from (600, 895) to (610, 905).
    const CZevraPoint menton(610, 905), tPoint = FixturePosition(61);
    // The drag index and type must be set before DrivePoints, because they pick which anchor the
    // new position is applied to.
    mandibular.dragIndex = 1;
    mandibular.dragType = PointAnchor;
    mandibular.DrivePoints(&tracing, kFullMode, menton, true, 1.0, false);
    ASSERT_EQ(mandibular.points.size(), 4u);
    ExpectNear(mandibular.points[1].pt, menton, "Menton");
    ExpectNear(mandibular.points[2].pt, tPoint, "T Point");
    // The abs values equal the signed difference here because Menton's x and y are both larger
    // than T Point's. This gives (628, 910) for the point before Menton and (430, 855) for the
    // point beyond T Point.
    ExpectNear(
        mandibular.points[0].pt,
        {menton.x + 0.2 * std::abs(menton.x - tPoint.x), menton.y + 0.2 * std::abs(menton.y - tPoint.y)},
        "before Menton");
    ExpectNear(
        mandibular.points[3].pt,
        {tPoint.x - 1.0 * std::abs(menton.x - tPoint.x), tPoint.y - 1.0 * std::abs(menton.y - tPoint.y)},
        "beyond T Point");
}
