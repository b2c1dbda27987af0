// The built-in measurements against values worked out apart from this code: the script
// tests/core/engine/measure_expected.py computes every measurement of the fixture tracings from the
// measurement definitions, and each computed row must agree with it to 1e-9.
#include "core/engine/CephEngine.h"

#include "core/engine/BuiltinMeasureTable.h"
#include "core/platform/Format.h"
#include "core/tracing/Geometry.h"

#include "EngineTestSupport.h"
#include "core/database/DatabaseTestSupport.h"
#include "support/TestSupport.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <set>

namespace {

constexpr double kTolerance = 1e-9;

// Builds the landmark key for an index, e.g. 7 gives "P7". SetUp gives the engine's point rows
// these same keys, so tracings built here match the engine's point table by index.
QString Key(int index) {
    return QStringLiteral("P%1").arg(index);
}

// Any parse error is recorded as a non-fatal failure carrying Qt's error text. The test then goes
// on with whatever object the document holds, an empty one when the bytes are not a JSON object.
QJsonObject ReadJson(const QByteArray& bytes) {
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &error);
    EXPECT_EQ(error.error, QJsonParseError::NoError) << error.errorString().toStdString();
    return document.object();
}

// Reads the same fixture file the script is given. A failed open is recorded but reading still
// goes on, so ReadJson then also reports a parse error on the empty bytes.
QJsonObject Fixture() {
    QFile file(QStringLiteral(ZEVRA_FIXTURES_DIR "/measure-tracings.json"));
    EXPECT_TRUE(file.open(QIODevice::ReadOnly));
    return ReadJson(file.readAll());
}

// The script's values: tracing name -> MeasureIndex -> value, null for "no value".
QJsonObject ExpectedValues() {
    // Runs the script on the fixture file and waits up to 60 seconds. A nonzero exit code fails
    // with the script's stderr attached, and stdout is parsed as the expected-values object.
    QProcess script;
    script.start(QStringLiteral("/usr/bin/python3"),
                 {QStringLiteral(ZEVRA_TESTS_DIR "/core/engine/measure_expected.py"),
                  QStringLiteral(ZEVRA_FIXTURES_DIR "/measure-tracings.json")});
    EXPECT_TRUE(script.waitForFinished(60000));
    EXPECT_EQ(script.exitCode(), 0) << script.readAllStandardError().toStdString();
    return ReadJson(script.readAllStandardOutput());
}

// Looks up the landmark under the tracing's "points" object, keyed by the index as a decimal
// string, and reads its [x, y] array. Qt's default conversions turn an absent entry into (0, 0).
CZevraPoint FixturePoint(const QJsonObject& entry, int index) {
    const QJsonArray xy = entry.value("points").toObject().value(QString::number(index)).toArray();
    return CZevraPoint(xy.at(0).toDouble(), xy.at(1).toDouble());
}

// A tracing of the fixture with every landmark, the ruler's included, moved by `place`; its
// landmarks stored under the keys of Key().
CurvedObjectInfo PlacedTracing(const QJsonObject& entry,
                               const std::function<CZevraPoint(CZevraPoint)>& place) {
    // Holds pairs of (index, (key, placed position)), the shape TracingWith takes.
    std::vector<std::pair<int, std::pair<QString, CZevraPoint>>> landmarks;
    const QJsonObject points = entry.value("points").toObject();
    // Each key of "points" is parsed to an int, and that point is passed through place. The ruler
    // length is copied unchanged from "rulerLength", so when the ruler's own landmarks are scaled,
    // the pixels per millimetre scale with them.
    for (auto it = points.begin(); it != points.end(); ++it)
        landmarks.push_back(
            {it.key().toInt(), {Key(it.key().toInt()), place(FixturePoint(entry, it.key().toInt()))}});
    return TracingWith(landmarks, entry.value("rulerLength").toDouble());
}

// Places each landmark at p * factor + offset, so the defaults leave the fixture as it is. For
// example, factor 2.5 and offset (-137.5, 61.25) take (100, 40) to (112.5, 161.25).
CurvedObjectInfo FixtureTracing(const QJsonObject& entry, CZevraPoint offset = {}, double factor = 1.0) {
    return PlacedTracing(
        entry, [&](CZevraPoint p) { return CZevraPoint(p.x * factor + offset.x, p.y * factor + offset.y); });
}

// Turns radians into degrees using kPi from the included headers. The expected angles below are
// written with it, e.g. Degrees(atan(1/3)) is about 18.43.
double Degrees(double radians) {
    return radians * 180 / kPi;
}

// Rows measured against the image's own vertical through Subnasale, which does not follow the FH
// plane: they change when the film is turned.
const std::set<int> kImageVertical = {116, 117, 118, 120, 124, 125, 127, 128, 129, 130};

// Gives each test its own data folder, a cleared recorder and a new engine whose point table is
// rebuilt with synthetic keys.
class MeasureCalculators : public ::testing::Test {
protected:
    void SetUp() override {
        // The counter makes each folder name distinct within a run, e.g. "measure-1", then
        // "measure-2", so data stored by one test does not reach the next.
        UseFreshDataFolder(QStringLiteral("measure-%1").arg(++s_count));
        // Cleared before the engine is built, so each test's checks on Recorder().Messages() see
        // only messages recorded from here on.
        Recorder().Clear();
        engine = std::make_unique<CCephEngine>();
        // Keys come with the service's definitions; these stand in for them.
        engine->m_points.clear();
        // Builds 80 rows for indices 0 to 79, keyed by Key(). Every landmark index these tests
        // use, up to 69, falls inside this range.
        for (int index = 0; index < 80; ++index)
            engine->m_points.push_back(PointRow(index, Key(index)));
    }

    // One table of every measurement of the catalogue against the built-in norms, computed.
    ceph_method_result Compute(CurvedObjectInfo& tracing) {
        // Builds one "Default" table with a row for each catalogue measure that has a calculator;
        // measures without one get no row at all. Each row's value cell is set to "stale", so a
        // calculator that never writes the cell shows up in the first test, which expects either
        // "" or the formatted value. The other cells are copied from the definition.
        ceph_method_result result;
        result.MethodName = QStringLiteral("All");
        sample_result_desc table;
        table.Name = QStringLiteral("Default");
        for (const ceph_measure_def& measure : engine->m_measures) {
            if (!measure.calculator)
                continue;
            sample_result_format row;
            row.SampleName = table.Name;
            row.MeasureIdx = measure.MeasureIndex;
            row.cells = {measure.cells[0], QStringLiteral("stale"), measure.cells[2], measure.cells[3]};
            table.Rows.push_back(row);
        }
        result.Tables.push_back(table);
        // Fills each row's result and value cell in place.
        engine->ComputeMeasurements(&tracing, &result);
        return result;
    }

    // That one measurement alone, computed.
    sample_result_format ComputeOne(CurvedObjectInfo& tracing, int measure) {
        // Runs the full table first, then clears the recorder and recomputes a table holding only
        // the requested row, so any messages left afterwards come from that one measurement. If no
        // row has the index, a non-fatal failure is added and a default row is returned.
        ceph_method_result result = Compute(tracing);
        Recorder().Clear();
        for (sample_result_format& row : result.Tables.at(0).Rows)
            if (row.MeasureIdx == measure) {
                ceph_method_result one;
                one.MethodName = result.MethodName;
                one.Tables.push_back(result.Tables.at(0));
                one.Tables.at(0).Rows = {row};
                engine->ComputeMeasurements(&tracing, &one);
                return one.Tables.at(0).Rows.at(0);
            }
        ADD_FAILURE() << "no row " << measure;
        return {};
    }

    std::unique_ptr<CCephEngine> engine;
    // Shared by every fixture instance and only ever incremented.
    static inline int s_count = 0;
};

// For each fixture tracing, every row is checked against the script's value. A null means no
// value, a zero value, an empty cell and colour 0. Otherwise the value must match within
// kTolerance, must not be negative zero, and its cell must read as the expected value formatted.
// In both cases the label position and showLabel must stay zero.
TEST_F(MeasureCalculators, EveryMeasurementAgreesWithTheIndependentFormulas) {
    const QJsonObject expected = ExpectedValues();
    // Compared as exact text, so it must match the engine's wording character for character.
    const QString missing = QStringLiteral("Get point '%1' failed! Return origianl point.");
    // Landmarks the tracing lacks are reported once by each measurement that reads them.
    const std::map<QString, QStringList> messages = {
        {"degenerate", {missing.arg("P8"), missing.arg("P69"), missing.arg("P69")}}};

    for (const QJsonValue item : Fixture().value("tracings").toArray()) {
        const QJsonObject entry = item.toObject();
        const QString name = entry.value("name").toString();
        SCOPED_TRACE(name.toStdString());
        const QJsonObject values = expected.value(name).toObject();
        // An assert inside the loop stops the whole test if the script gave no values for this
        // tracing name.
        ASSERT_FALSE(values.isEmpty());
        // Cleared for each tracing, so the message check below covers this tracing alone.
        Recorder().Clear();
        CurvedObjectInfo tracing = FixtureTracing(entry);
        const ceph_method_result result = Compute(tracing);

        // The two sets catch rows the script has no formula for, and formulas the engine has no
        // calculator for.
        std::set<int> computed, scripted;
        for (auto it = values.begin(); it != values.end(); ++it)
            scripted.insert(it.key().toInt());
        for (const sample_result_format& row : result.Tables.at(0).Rows) {
            SCOPED_TRACE(row.MeasureIdx);
            computed.insert(row.MeasureIdx);
            // A key missing from the script's object yields an undefined value, not a null one.
            // Such a row falls through to the isDouble assert and fails, instead of counting as
            // "no value".
            const QJsonValue value = values.value(QString::number(row.MeasureIdx));
            const measure_result& r = row.result;
            EXPECT_EQ(r.labelPos.x, 0.0);
            EXPECT_EQ(r.labelPos.y, 0.0);
            EXPECT_EQ(r.showLabel, 0);
            if (value.isNull()) {
                EXPECT_FALSE(r.hasValue);
                EXPECT_EQ(r.value, 0.0);
                EXPECT_EQ(row.cells[1], "");
                EXPECT_EQ(r.color, CColorRef(0));
                continue;
            }
            ASSERT_TRUE(value.isDouble());
            EXPECT_TRUE(r.hasValue);
            EXPECT_NEAR(r.value, value.toDouble(), kTolerance);
            // Negative zero compares equal to 0.0, so only signbit tells it apart.
            EXPECT_FALSE(std::signbit(r.value) && r.value == 0.0) << "negative zero";
            // The expected text is formatted from the script's value, not the computed one. A
            // value lying next to a rounding boundary must therefore round the same way in both.
            EXPECT_EQ(row.cells[1], FormatText("%3.1f", {Arg(value.toDouble())}));
        }
        EXPECT_EQ(computed, scripted); // every calculator of the catalogue, every formula of the script
        // The catalogue has 131 measures with a calculator; each one gets a row here.
        EXPECT_EQ(computed.size(), 131u);
        const auto it = messages.find(name);
        // A tracing with no entry in messages must record nothing.
        EXPECT_EQ(Recorder().Messages(), it == messages.end() ? QStringList() : it->second);
    }
}

// Computes the first fixture tracing twice: once as it is, and once scaled by 2.5 and shifted.
// Rows are compared by position, which lines up because both tables follow the same catalogue
// order.
TEST_F(MeasureCalculators, MovingOrScalingTheWholeTracingChangesNoValue) {
    const QJsonObject normal = Fixture().value("tracings").toArray().at(0).toObject();
    CurvedObjectInfo original = FixtureTracing(normal);
    const ceph_method_result before = Compute(original);
    // The ruler moves and scales with the landmarks, so lengths in millimetres stay too.
    CurvedObjectInfo moved = FixtureTracing(normal, CZevraPoint(-137.5, 61.25), 2.5);
    const ceph_method_result after = Compute(moved);
    const auto& rows = before.Tables.at(0).Rows;
    for (size_t i = 0; i < rows.size(); ++i) {
        const double value = rows[i].result.value;
        // The tolerance is relative above magnitude 1. A 120-degree value may differ by 1.2e-7,
        // while values below 1 keep 1e-9.
        EXPECT_NEAR(after.Tables.at(0).Rows.at(i).result.value, value, 1e-9 * std::max(1.0, std::fabs(value)))
            << rows[i].MeasureIdx;
    }
}

// A film turned about its centre or about Sella and moved measures the same face: only the rows
// on the image's vertical move. A mirrored film (the face looking left) measures the same face
// too, every measurement equal: signs come from the face's own directions.
TEST_F(MeasureCalculators, TurningOrMirroringTheFilmKeepsTheFace) {
    // One film placement. The mirror is applied first, then a rotation by degrees about the centre
    // or about Sella, then the shift.
    struct Placement {
        const char* what;
        bool mirrored;
        double degrees;
        bool aboutSella;
    };
    const Placement placements[] = {
        {"-15 about the centre", false, -15, false},   {"-5 about the centre", false, -5, false},
        {"+5 about the centre", false, 5, false},      {"+15 about the centre", false, 15, false},
        {"-15 about Sella", false, -15, true},         {"+5 about Sella", false, 5, true},
        {"+15 about Sella", false, 15, true},          {"mirrored", true, 0, false},
        {"mirrored, +15 about Sella", true, 15, true},
    };
    const CZevraPoint centre(1000, 800); // the middle of a 2000 x 1600 film
    // Added after the rotation, so the pivot is unaffected by it.
    const CZevraPoint shift(-213.25, 87.5);
    // Both tracings are run. The one named "reversed" is taken from the fixture like "normal", by
    // name.
    for (const QString name : {"normal", "reversed"}) {
        QJsonObject entry;
        for (const QJsonValue item : Fixture().value("tracings").toArray())
            if (item.toObject().value("name").toString() == name)
                entry = item.toObject();
        CurvedObjectInfo original = FixtureTracing(entry);
        const ceph_method_result upright = Compute(original);
        const auto& before = upright.Tables.at(0).Rows;
        for (const Placement& p : placements) {
            SCOPED_TRACE(name.toStdString() + ", " + p.what);
            // Reflects across the vertical line x = 1000, e.g. x 300 becomes 1700.
            const auto mirror = [&](CZevraPoint q) {
                return p.mirrored ? CZevraPoint(2 * centre.x - q.x, q.y) : q;
            };
            // The pivot is mirrored too, so "about Sella" turns about where landmark 6 lands after
            // the mirror.
            const CZevraPoint pivot = mirror(p.aboutSella ? FixturePoint(entry, 6) : centre);
            CurvedObjectInfo placed = PlacedTracing(entry, [&](CZevraPoint q) {
                // Order matters: mirror, then rotate about the pivot, then shift.
                q = RotatePoint(mirror(q), pivot, p.degrees);
                return CZevraPoint(q.x + shift.x, q.y + shift.y);
            });
            const ceph_method_result result = Compute(placed);
            const auto& after = result.Tables.at(0).Rows;
            ASSERT_EQ(after.size(), before.size());
            for (size_t i = 0; i < before.size(); ++i) {
                const int measure = before[i].MeasureIdx;
                SCOPED_TRACE(measure);
                // Every row of the upright tracing must have a value, otherwise the test stops
                // here.
                ASSERT_TRUE(before[i].result.hasValue);
                EXPECT_TRUE(after[i].result.hasValue);
                const double was = before[i].result.value;
                const double is = after[i].result.value;
                // The hasValue check above still applies to the rows skipped here.
                if (p.degrees != 0 && kImageVertical.count(measure))
                    continue;
                EXPECT_NEAR(is, was, 1e-9);
            }
        }
    }
}

// Small tracings with values worked out by hand.
TEST_F(MeasureCalculators, HandWorkedExamples) {
    struct Case {
        const char* what;
        int measure;
        std::vector<std::pair<int, CZevraPoint>> points;
        double value;
    };
    const std::vector<std::pair<int, CZevraPoint>> ruler = {{0, {0, 0}}, {1, {0, 100}}}; // 5 px/mm at 20 mm
    // Each case gives one measure index, its landmarks and a hand-worked value. With the ruler at
    // 5 px/mm, "Sella to Nasion" is 250 px, so 50 mm. "Lower Lip ahead" has FH level from Porion
    // (100,300) to Orbitale (400,300), and landmark 18 lies 10 px ahead of 13, so 2 mm.
    // "Gonion-Menton over S-N" gives 80 px over 100 px, so 80.
    const Case cases[] = {
        {"B Point behind: negative",
         2,
         {{2, {-200, 60}},
          {3, {60, 60}},
          {7, {100, 0}},
          {26, {100, 400}},
          {40, {120, 200}},
          {25, {100, 220}}},
         -45},
        {"B Point ahead: positive",
         2,
         {{2, {-200, 60}},
          {3, {60, 60}},
          {7, {100, 0}},
          {26, {100, 400}},
          {40, {120, 200}},
          {25, {140, 220}}},
         45},
        {"Lower Lip ahead", 96, {{2, {100, 300}}, {3, {400, 300}}, {13, {500, 500}}, {18, {510, 600}}}, 2},
        {"Lower Lip behind", 96, {{2, {100, 300}}, {3, {400, 300}}, {13, {500, 500}}, {18, {490, 600}}}, -2},
        {"Sella to Nasion", 70, {{6, {0, 0}}, {7, {250, 0}}}, 50},
        {"incisor along SN", 21, {{59, {100, 200}}, {58, {200, 200}}, {6, {0, 0}}, {7, {300, 0}}}, 180},
        {"Gonion-Menton over S-N", 99, {{29, {0, 0}}, {28, {80, 0}}, {6, {0, 50}}, {7, {100, 50}}}, 80},
        {"A Point on N-Pog",
         1,
         {{2, {-200, 60}}, {3, {60, 60}}, {7, {100, 0}}, {40, {100, 200}}, {26, {100, 400}}},
         0},
        // The rows below take "ahead" from Porion -> Orbitale and "up" from the face, so tilted
        // films and faces looking left read as the upright face looking right would.
        {"FH-PP: ANS tilted up from a level FH",
         50,
         {{2, {100, 300}}, {3, {400, 300}}, {42, {100, 500}}, {41, {400, 400}}},
         -Degrees(std::atan(1.0 / 3))},
        {"FH-PP: the same face looking left",
         50,
         {{2, {400, 300}}, {3, {100, 300}}, {42, {400, 500}}, {41, {100, 400}}},
         -Degrees(std::atan(1.0 / 3))},
        {"FH-PP: ANS higher on a tilted film but down from FH",
         50,
         {{2, {100, 400}}, {3, {400, 100}}, {42, {100, 600}}, {41, {400, 450}}},
         Degrees(std::atan(1.0 / 3))},
        {"FH-PP: palate parallel to FH",
         50,
         {{2, {100, 300}}, {3, {400, 300}}, {42, {100, 500}}, {41, {400, 500}}},
         0},
        {"ODI: the palatal term is FH-PP",
         91,
         {{25, {300, 700}},
          {40, {300, 450}},
          {28, {300, 800}},
          {61, {0, 800}},
          {42, {100, 500}},
          {41, {400, 400}},
          {2, {100, 300}},
          {3, {400, 300}}},
         90 - Degrees(std::atan(1.0 / 3))},
        {"APDI: B Point behind A Point, ANS tilted up",
         92,
         {{7, {400, 100}},
          {26, {400, 700}},
          {3, {400, 300}},
          {2, {100, 300}},
          {25, {390, 600}},
          {40, {400, 450}},
          {42, {100, 500}},
          {41, {400, 400}}},
         90 - Degrees(std::atan(1.0 / 15)) - Degrees(std::atan(1.0 / 3))},
        {"APDI: B Point ahead across a receding N-Pog, behind on the image",
         92,
         {{7, {400, 100}},
          {26, {300, 700}},
          {3, {400, 300}},
          {2, {100, 300}},
          {25, {340, 550}},
          {40, {350, 400}},
          {42, {100, 500}},
          {41, {400, 500}}},
         90 - Degrees(std::atan(1.0 / 15))},
        {"U1-Stms across a tilted FH, face looking left",
         93,
         {{2, {400, 300}}, {3, {100, 400}}, {58, {100, 700}}, {16, {150, 600}}},
         5 * std::sqrt(10.0)},
        {"Upper Lip behind the FH perpendicular on a tilted film",
         95,
         {{2, {100, 400}}, {3, {400, 100}}, {13, {500, 500}}, {15, {520, 560}}},
         -4 * std::sqrt(2.0)},
        {"Lower Lip ahead, face looking left",
         96,
         {{2, {500, 300}}, {3, {200, 300}}, {13, {100, 500}}, {18, {90, 600}}},
         2},
        {"ST Pogonion behind on a tilted film",
         97,
         {{2, {100, 400}}, {3, {500, 100}}, {13, {500, 500}}, {20, {522, 546}}},
         -2},
        {"3 mm below A Point on a level FH",
         131,
         {{2, {100, 300}}, {3, {400, 300}}, {40, {400, 400}}, {13, {420, 400}}},
         5},
        {"3 mm below A Point square to a tilted FH",
         131,
         {{2, {100, 400}}, {3, {500, 100}}, {40, {400, 400}}, {13, {416, 388}}},
         5},
        {"3 mm below A Point, tilted face looking left",
         131,
         {{2, {700, 400}}, {3, {300, 100}}, {40, {400, 400}}, {13, {384, 388}}},
         5},
        {"gingival border ahead along a tilted FH",
         132,
         {{2, {100, 400}}, {3, {500, 100}}, {58, {400, 500}}, {56, {390, 470}}, {15, {420, 510}}},
         10},
        {"tip and border level along FH: the tip",
         132,
         {{2, {100, 400}}, {3, {500, 100}}, {58, {400, 500}}, {56, {370, 460}}, {15, {424, 493}}},
         5},
    };
    // The ruler landmarks come first, then the case's own points. TracingWith is called without a
    // ruler length, so its default applies, which the ruler's comment takes as 20 mm.
    for (const Case& c : cases) {
        std::vector<std::pair<int, std::pair<QString, CZevraPoint>>> landmarks;
        for (const auto& [index, position] : ruler)
            landmarks.push_back({index, {Key(index), position}});
        for (const auto& [index, position] : c.points)
            landmarks.push_back({index, {Key(index), position}});
        CurvedObjectInfo tracing = TracingWith(landmarks);
        const ceph_method_result result = Compute(tracing);
        const auto& rows = result.Tables.at(0).Rows;
        // The measure must appear in the table exactly once, which means it has a calculator.
        EXPECT_EQ(std::count_if(rows.begin(), rows.end(),
                                [&](const auto& row) { return row.MeasureIdx == c.measure; }),
                  1)
            << c.what;
        for (const sample_result_format& row : rows)
            if (row.MeasureIdx == c.measure) {
                EXPECT_TRUE(row.result.hasValue) << c.what;
                EXPECT_NEAR(row.result.value, c.value, 1e-9) << c.what;
                // A zero result must not show a leading minus in its cell.
                EXPECT_FALSE(row.cells[1].startsWith('-') && c.value == 0) << c.what;
            }
    }
}

// Rows that only take the face's forward direction from Porion and Orbitale have a value without
// them, with no message: the film is then read as usually made, the face looking right. So is a
// tracing whose Porion and Orbitale coincide, or that holds only one of them.
TEST_F(MeasureCalculators, WithoutPorionAndOrbitaleTheFaceLooksRight) {
    struct Case {
        const char* what;
        int measure;
        std::vector<std::pair<int, CZevraPoint>> points;
        double value;
    };
    const std::vector<std::pair<int, CZevraPoint>> ruler = {{0, {0, 0}}, {1, {0, 100}}}; // 5 px/mm at 20 mm
    // Nasion (7) and Pogonion (26) lie on the vertical x = 100. A Point (40) is at x 120 and B
    // Point (25) at x 100, so B Point lies behind A Point.
    const std::vector<std::pair<int, CZevraPoint>> behind = {
        {7, {100, 0}}, {26, {100, 400}}, {40, {120, 200}}, {25, {100, 220}}};
    // Returns a copy of points with more appended; neither argument is changed.
    const auto with = [](std::vector<std::pair<int, CZevraPoint>> points,
                         std::vector<std::pair<int, CZevraPoint>> more) {
        points.insert(points.end(), more.begin(), more.end());
        return points;
    };
    // No Porion or Orbitale, or only a degenerate pair, so "ahead" means +x. For "U1 Tip ahead of
    // A-Pog", 58 lies 20 px right of the vertical A-Pog line, so 4 mm. For "convexity", A Point
    // sits 10 px off the N-Pog vertical over two 200 px halves, which gives 2 * atan(10/200).
    const Case cases[] = {
        {"A-B plane angle, B Point behind", 2, behind, -45},
        {"A-B plane angle, B Point ahead",
         2,
         {{7, {100, 0}}, {26, {100, 400}}, {40, {120, 200}}, {25, {140, 220}}},
         45},
        {"A-B plane angle, Porion on Orbitale", 2, with(behind, {{2, {300, 60}}, {3, {300, 60}}}), -45},
        {"A-B plane angle, Orbitale alone", 2, with(behind, {{3, {60, 60}}}), -45},
        {"A-B plane angle, Porion alone", 2, with(behind, {{2, {-200, 60}}}), -45},
        {"convexity, A Point ahead of N-Pog",
         1,
         {{7, {100, 0}}, {40, {110, 200}}, {26, {100, 400}}},
         2 * Degrees(std::atan(10.0 / 200))},
        {"U1 Tip ahead of A-Pog", 10, {{40, {100, 100}}, {26, {100, 500}}, {58, {120, 300}}}, 4},
        {"L1 Tip behind A-Pog", 13, {{40, {100, 100}}, {26, {100, 500}}, {52, {90, 300}}}, -2},
        {"Lower Lip behind the E-line", 26, {{12, {200, 0}}, {20, {200, 400}}, {18, {190, 200}}}, -2},
        {"Upper Lip ahead of the E-line", 27, {{12, {200, 0}}, {20, {200, 400}}, {15, {215, 200}}}, 3},
        {"Pog' ahead of N-B", 137, {{7, {100, 0}}, {25, {100, 400}}, {20, {110, 300}}}, 2},
        {"Upper Lip ahead of Sn", 116, {{13, {500, 500}}, {15, {510, 560}}}, 2},
        {"Lower Lip behind Sn", 117, {{13, {500, 500}}, {18, {490, 600}}}, -2},
        {"Pog' behind Sn", 118, {{13, {500, 500}}, {20, {485, 700}}}, -3},
        {"Tip of Nose ahead of Sn", 120, {{13, {500, 500}}, {12, {530, 450}}}, 6},
        {"3 mm straight below A Point", 131, {{40, {400, 400}}, {13, {420, 430}}}, 5},
        {"U1 Tip and border level: the tip", 132, {{58, {400, 500}}, {56, {400, 460}}, {15, {425, 500}}}, 5},
        {"border ahead of the tip", 132, {{58, {400, 500}}, {56, {410, 460}}, {15, {440, 500}}}, 10},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<std::pair<int, std::pair<QString, CZevraPoint>>> landmarks;
        for (const auto& [index, position] : with(ruler, c.points))
            landmarks.push_back({index, {Key(index), position}});
        CurvedObjectInfo tracing = TracingWith(landmarks);
        const sample_result_format row = ComputeOne(tracing, c.measure);
        // Porion and Orbitale are absent here, yet no message may be recorded. ComputeOne cleared
        // the recorder after the full pass, so only this row's messages count.
        EXPECT_EQ(Recorder().Messages(), QStringList());
        EXPECT_TRUE(row.result.hasValue);
        EXPECT_NEAR(row.result.value, c.value, 1e-9);
    }
}

// The A-B plane angle is signed across the facial plane N-Pog, as the A-B term of APDI is: negative
// when B Point lies behind A Point, whichever side of the line A-Pog it lies on and whichever way
// the face looks.
TEST_F(MeasureCalculators, AbPlaneAngleIsSignedAcrossTheFacialPlane) {
    // Each film gives landmarks and the expected A-B plane angle. Every film is run as it is and
    // again mirrored.
    struct Film {
        const char* what;
        std::vector<std::pair<int, CZevraPoint>> points;
        double value;
    };
    const Film films[] = {
        {"B Point behind A Point across N-Pog, ahead of the line A-Pog",
         {{2, {-200, 60}},
          {3, {60, 60}},
          {7, {100, 0}},
          {26, {100, 400}},
          {40, {120, 200}},
          {25, {117, 250}},
          {42, {-100, 160}},
          {41, {110, 150}}},
         -Degrees(std::atan(3.0 / 50))},
        {"B Point ahead of A Point across a receding N-Pog, behind it on the image",
         {{2, {100, 300}},
          {3, {400, 300}},
          {7, {400, 100}},
          {26, {300, 700}},
          {40, {350, 400}},
          {25, {340, 550}},
          {42, {150, 450}},
          {41, {380, 470}}},
         Degrees(std::atan(1.0 / 6)) - Degrees(std::atan(1.0 / 15))},
    };
    for (const Film& film : films)
        for (const bool mirrored : {false, true}) {
            SCOPED_TRACE(std::string(film.what) + (mirrored ? ", face looking left" : ""));
            std::vector<std::pair<int, std::pair<QString, CZevraPoint>>> landmarks;
            for (const auto& [index, p] : film.points)
                landmarks.push_back({index, {Key(index), mirrored ? CZevraPoint(-p.x, p.y) : p}});
            CurvedObjectInfo tracing = TracingWith(landmarks);
            const ceph_method_result result = Compute(tracing);
            std::map<int, double> value;
            for (const sample_result_format& row : result.Tables.at(0).Rows)
                if (row.result.hasValue)
                    value[row.MeasureIdx] = row.result.value;
            // Stops this film unless all four rows read below have a value.
            ASSERT_TRUE(value.count(2) && value.count(92) && value.count(67) && value.count(50));
            EXPECT_NEAR(value[2], film.value, 1e-9);
            // APDI: the facial angle, the A-B plane angle and FH-PP.
            EXPECT_NEAR(value[92] - value[67] - value[50], value[2], 1e-9);
        }
}

// The stored "Default" rows as the sqlite3 program reads them, and as the catalogue holds them.
QString StoredDefault(const QString& dbPath) {
    // CatalogueRows builds text in the same shape, so the two are compared as plain strings.
    return SqliteCli(dbPath, "SELECT MeasureIdx, MeasureName, Value, Normal, Standard FROM MeasureSample "
                             "WHERE SampleName = 'Default' ORDER BY MeasureIdx;");
}

QString CatalogueRows(const std::vector<ceph_measure_def>& measures) {
    // Keyed by index, so rows come out ascending like ORDER BY MeasureIdx. A repeated index keeps
    // its last definition.
    std::map<int, QString> rows;
    for (const ceph_measure_def& m : measures)
        rows[m.MeasureIndex] =
            QStringList{QString::number(m.MeasureIndex), m.cells[0], m.cells[1], m.cells[2], m.cells[3]}.join(
                '|');
    QStringList lines;
    for (const auto& [index, line] : rows)
        lines << line;
    return lines.join('\n');
}

// The stored "Default" rows with their row ids: a row written anew gets a new id.
QString StoredDefaultIds(const QString& dbPath) {
    return SqliteCli(dbPath, "SELECT PID, MeasureIdx FROM MeasureSample WHERE SampleName = 'Default' AND "
                             "MeasureIdx NOT IN (0, 2, 4, 5, 65536) ORDER BY PID;");
}

TEST(MeasureCatalogue, DefaultSampleIsBroughtBackToTheBuiltInNormsAtEveryInitialisation) {
    const QString folder = UseFreshDataFolder("default-sample");
    const QString dbPath = folder + "/measurement/measurements.db";
    Recorder().Clear();
    CCephEngine engine;
    // The catalogue holds 133 definitions; the last two carry indices 0xFFFF and 0x10000.
    ASSERT_EQ(engine.m_measures.size(), 133u);
    EXPECT_EQ(engine.m_measures[131].MeasureIndex, 0xFFFF);
    EXPECT_EQ(engine.m_measures[132].MeasureIndex, 0x10000);
    const QString catalogue = CatalogueRows(engine.m_measures);
    // A few rows as the program has always shipped them.
    for (const char* line : {"0|||85.0|4.0", "2|||-5.4|2.3", "109|||31.2|3.6", "136|||110.0|5.0",
                             "146|||0.0|0.0", "65535|Measurement|Value|Norm|Std Dev", "65536||||"})
        EXPECT_TRUE(catalogue.split('\n').contains(line)) << line;
    // The first initialisation stores the catalogue's rows exactly as listed.
    EXPECT_EQ(StoredDefault(dbPath), catalogue);
    // Rows already as built in are not written again.
    const QString ids = StoredDefaultIds(dbPath);
    engine.ClearDefinitions();
    engine.InitDefinitions();
    // After re-initialising, there are still 133 rows and the largest id is 133. Any row deleted
    // and written again would have raised MAX(PID).
    EXPECT_EQ(SqliteCli(dbPath, "SELECT COUNT(*), MAX(PID) FROM MeasureSample;"), "133|133");

    // Edited, lost, doubled and stray rows of "Default"; another sample's row stays as it is, and
    // so do the "Default" rows that were right.
    SqliteCli(dbPath,
              "UPDATE MeasureSample SET Normal = '99.9', MeasureName = 'SNA' WHERE MeasureIdx = 0;"
              "DELETE FROM MeasureSample WHERE MeasureIdx IN (2, 65536);"
              "INSERT INTO MeasureSample(SampleName, MeasureIdx, MeasureName, Value, Normal, Standard) "
              "VALUES('Default', 4, '', '', '1.0', '1.0'), ('Default', 5, '', '', '73.0', '4.0'), "
              "('Mine', 5, 'SNA', '', '80.0', '2.0');");
    // Kept so the partial-failure step below can show it started from a different state.
    const QString tampered = StoredDefault(dbPath);
    engine.ClearDefinitions();
    engine.InitDefinitions();
    // Re-initialising restores the edited row, re-adds the deleted ones and removes the extra
    // ones. The ids check shows the rows that were right kept their ids.
    EXPECT_EQ(StoredDefault(dbPath), catalogue);
    EXPECT_EQ(StoredDefaultIds(dbPath), ids);
    // The row stored under another sample name is left as it was.
    EXPECT_EQ(SqliteCli(dbPath, "SELECT MeasureIdx, Normal FROM MeasureSample WHERE SampleName = 'Mine';"),
              "5|80.0");
    EXPECT_TRUE(Recorder().Messages().isEmpty());

    // A write that fails part-way leaves the stored rows as they were.
    SqliteCli(dbPath,
              "UPDATE MeasureSample SET Normal = '99.9' WHERE SampleName = 'Default' AND MeasureIdx = 0;"
              "CREATE TRIGGER refuse BEFORE INSERT ON MeasureSample WHEN NEW.MeasureIdx = 0 "
              "BEGIN SELECT RAISE(ABORT, 'refused'); END;");
    // Only row 0 differs from the catalogue now. Restoring it needs an insert for index 0, which
    // the trigger refuses.
    const QString before = StoredDefault(dbPath);
    engine.ClearDefinitions();
    engine.InitDefinitions();
    // The refused insert leaves every stored row as it was before, with row 0 still edited.
    EXPECT_EQ(StoredDefault(dbPath), before);
    // Shows the earlier re-initialisation really changed the stored rows, so the comparison above
    // is not trivially true.
    EXPECT_NE(before, tampered);
    EXPECT_EQ(Recorder().Messages(),
              QStringList{"Insert measurement sample table failed! Error code: refused"});
    // The in-memory catalogue is rebuilt in full even though the write failed.
    EXPECT_EQ(engine.m_measures.size(), 133u); // the catalogue stands regardless
}

} // namespace
