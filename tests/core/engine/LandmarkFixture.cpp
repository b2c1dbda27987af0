/*
 * Supplies the fixed face the handler tests place landmarks on: a position map built once, test
 * keys of the form "K<n>", and tracings built from an engine's point table in table order.
 * KeyAllLandmarks must run on an engine before FixtureTracing or CompleteFace, because those copy
 * each row's point_name and part_type into the landmarks they add. AllFinite walks every anchor,
 * tooth point and path element of a tracing, so tests can check handler output for NaN or
 * infinity. LoadDefinitionsDocument parses a JSON file from the fixtures directory and hands it to
 * the engine.
 */
#include "LandmarkFixture.h"

#include "core/engine/CephEngine.h"

#include <QFile>

#include <gtest/gtest.h>
#include <json/reader.h>

#include <cmath>
#include <map>
#include <sstream>

namespace {

// The map is a function-local static built by an immediately invoked lambda, so it is filled on
// the first call only. It holds 73 entries. Indexes 24, 39, 49, 50, 57, 62 and 63 are absent.
const std::map<int, CZevraPoint>& Positions() {
    static const std::map<int, CZevraPoint> positions = [] {
        std::map<int, CZevraPoint> p = {
            {0, {50, 50}},    {1, {50, 150}},   {2, {200, 400}},  {3, {560, 420}},  {4, {400, 420}},
            {5, {420, 520}},  {6, {330, 330}},  {7, {640, 300}},  {8, {260, 560}},  {9, {700, 220}},
            {10, {690, 300}}, {11, {730, 380}}, {12, {790, 470}}, {13, {730, 560}}, {14, {725, 610}},
            {15, {740, 660}}, {16, {715, 700}}, {17, {715, 705}}, {18, {735, 750}}, {19, {705, 810}},
            {20, {715, 870}}, {21, {690, 920}}, {22, {650, 940}}, {23, {520, 960}}, {25, {630, 790}},
            {26, {635, 850}}, {27, {620, 880}}, {28, {600, 895}}, {29, {360, 800}}, {30, {340, 700}},
            {31, {400, 650}}, {32, {390, 600}}, {33, {390, 560}}, {34, {380, 750}}, {35, {310, 540}},
            {36, {320, 500}}, {37, {300, 510}}, {38, {330, 520}}, {40, {650, 600}}, {41, {660, 560}},
            {42, {440, 570}}, {43, {540, 700}}, {44, {540, 712}}, {45, {510, 690}}, {46, {570, 690}},
            {47, {510, 722}}, {48, {570, 722}}, {51, {640, 740}}, {52, {650, 695}}, {53, {600, 800}},
            {54, {610, 745}}, {55, {630, 830}}, {56, {655, 650}}, {58, {660, 700}}, {59, {620, 590}},
            {60, {625, 660}}, {61, {520, 880}}, {64, {760, 540}}, {65, {350, 820}}, {66, {520, 520}},
        };
        // Indexes 67 to 79 are laid along a line: 67 is at (250, 650) and 79 is at (286, 890),
        // stepping 3 in x and 20 in y.
        for (int n = 67; n <= 79; ++n)
            p[n] = CZevraPoint(250 + 3 * (n - 67), 650 + 20 * (n - 67));
        return p;
    }();
    return positions;
}

bool Finite(CZevraPoint p) {
    return std::isfinite(p.x) && std::isfinite(p.y);
}

} // namespace

// at() throws std::out_of_range for an index the map lacks, for example 24, rather than inventing
// a position.
CZevraPoint FixturePosition(int n) {
    return Positions().at(n);
}

// For example, 35 gives "K35", the key named in the recorder message the full-set test expects.
QString FixtureKey(int n) {
    return QStringLiteral("K%1").arg(n);
}

void KeyAllLandmarks(CCephEngine& engine) {
    // Rows are edited in place through the engine's public table, so every later dispatch by key
    // finds these names.
    for (ceph_point_def& row : engine.m_points) {
        row.point_name = FixtureKey(row.index);
        row.part_type = kFixturePartType;
    }
}

CurvedObjectInfo FixtureTracing(const CCephEngine& engine, int mode) {
    CurvedObjectInfo tracing;
    tracing.measureMode = mode;
    for (const ceph_point_def& row : engine.m_points) {
        tracing.AddLandmark(FixturePosition(row.index), row.index, row.point_name, row.part_type);
        // back() is the contour AddLandmark just appended. modeMask 3 makes that landmark count in
        // both modes whatever the tracing's mode.
        tracing.objects.back().modeMask = 3;
    }
    return tracing;
}

bool AllFinite(const CurvedObjectInfo& tracing) {
    for (const CurvedObject& c : tracing.objects) {
        // A braced list of pointers lets one loop body check landmarks and points alike, including
        // their polar fields.
        for (const auto* list : {&c.landmarks, &c.points})
            for (const AnchorPoint& p : *list)
                if (!Finite(p.pt) || !std::isfinite(p.polarDist) || !std::isfinite(p.polarAngle))
                    return false;
        // Tooth points have only their position checked.
        for (const CToothObj& t : c.teeth)
            for (const AnchorPoint& p : t.points)
                if (!Finite(p.pt))
                    return false;
        // Curve control elements are included, since elementAt covers every element of the path.
        for (int i = 0; i < c.path.elementCount(); ++i)
            if (!std::isfinite(c.path.elementAt(i).x) || !std::isfinite(c.path.elementAt(i).y))
                return false;
    }
    return true;
}

// C3 and C4 with concave lower borders, so that the cervical quotients have a denominator.
CurvedObjectInfo CompleteFace(const CCephEngine& engine) {
    // Only these indexes take the positions listed here; every other row keeps its
    // FixturePosition.
    const std::map<int, CZevraPoint> vertebrae{
        {67, {322, 398}}, {68, {300, 404}}, {69, {344, 402}}, {74, {300, 412}}, {75, {344, 410}},
        {70, {302, 446}}, {71, {346, 444}}, {76, {300, 452}}, {77, {344, 450}}, {72, {302, 486}},
        {73, {346, 484}}, {78, {324, 480}}, {79, {300, 470}},
    };
    CurvedObjectInfo tracing;
    tracing.measureMode = kFullMode;
    for (const ceph_point_def& row : engine.m_points) {
        const auto moved = vertebrae.find(row.index);
        tracing.AddLandmark(moved != vertebrae.end() ? moved->second : FixturePosition(row.index), row.index,
                            row.point_name, row.part_type);
        tracing.objects.back().modeMask = 3;
    }
    return tracing;
}

void LoadDefinitionsDocument(CCephEngine& engine) {
    // ZEVRA_FIXTURES_DIR is a string-literal macro joined to the file name at compile time.
    QFile file(QStringLiteral(ZEVRA_FIXTURES_DIR "/analysis_definitions.json"));
    // An ASSERT in this void helper returns only from the helper, so a caller that must stop has
    // to check for a fatal failure itself.
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    Json::Value value;
    Json::CharReaderBuilder builder;
    std::string errors;
    // The whole file is read into a std::string and wrapped in a stream, because jsoncpp's
    // parseFromStream takes an istream.
    std::istringstream in(file.readAll().toStdString());
    ASSERT_TRUE(Json::parseFromStream(builder, in, &value, &errors)) << errors;
    // A result of 0 is what this test takes as a successful load.
    ASSERT_EQ(engine.LoadServerDefinitions(value), 0);
}
