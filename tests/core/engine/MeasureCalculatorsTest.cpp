// The built-in measurements against values worked out apart from this code: the script
// tests/core/engine/measure_expected.py computes every measurement of the fixture tracings from the
// measurement definitions, and each computed row must agree with it to 1e-9.
#include "core/engine/CephEngine.h"

#include "core/engine/BuiltinMeasureTable.h"
#include "core/platform/Format.h"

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
#include <map>
#include <set>

namespace {

constexpr double kTolerance = 1e-9;

QString Key(int index) {
    return QStringLiteral("P%1").arg(index);
}

QJsonObject ReadJson(const QByteArray& bytes) {
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &error);
    EXPECT_EQ(error.error, QJsonParseError::NoError) << error.errorString().toStdString();
    return document.object();
}

QJsonObject Fixture() {
    QFile file(QStringLiteral(ZEVRA_FIXTURES_DIR "/measure-tracings.json"));
    EXPECT_TRUE(file.open(QIODevice::ReadOnly));
    return ReadJson(file.readAll());
}

// The script's values: tracing name -> MeasureIndex -> value, null for "no value".
QJsonObject ExpectedValues() {
    QProcess script;
    script.start(QStringLiteral("/usr/bin/python3"),
                 {QStringLiteral(ZEVRA_TESTS_DIR "/core/engine/measure_expected.py"),
                  QStringLiteral(ZEVRA_FIXTURES_DIR "/measure-tracings.json")});
    EXPECT_TRUE(script.waitForFinished(60000));
    EXPECT_EQ(script.exitCode(), 0) << script.readAllStandardError().toStdString();
    return ReadJson(script.readAllStandardOutput());
}

// A tracing of the fixture, its landmarks stored under the keys of Key().
CurvedObjectInfo FixtureTracing(const QJsonObject& entry, CZevraPoint offset = {}, double factor = 1.0) {
    std::vector<std::pair<int, std::pair<QString, CZevraPoint>>> landmarks;
    const QJsonObject points = entry.value("points").toObject();
    for (auto it = points.begin(); it != points.end(); ++it) {
        const QJsonArray xy = it.value().toArray();
        const CZevraPoint position(xy.at(0).toDouble() * factor + offset.x,
                                   xy.at(1).toDouble() * factor + offset.y);
        landmarks.push_back({it.key().toInt(), {Key(it.key().toInt()), position}});
    }
    return TracingWith(landmarks, entry.value("rulerLength").toDouble());
}

class MeasureCalculators : public ::testing::Test {
protected:
    void SetUp() override {
        UseFreshDataFolder(QStringLiteral("measure-%1").arg(++s_count));
        Recorder().Clear();
        engine = std::make_unique<CCephEngine>();
        // Keys come with the service's definitions; these stand in for them.
        engine->m_points.clear();
        for (int index = 0; index < 80; ++index)
            engine->m_points.push_back(PointRow(index, Key(index)));
    }

    // One table of every measurement of the catalogue against the built-in norms, computed.
    ceph_method_result Compute(CurvedObjectInfo& tracing) {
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
        engine->ComputeMeasurements(&tracing, &result);
        return result;
    }

    std::unique_ptr<CCephEngine> engine;
    static inline int s_count = 0;
};

TEST_F(MeasureCalculators, EveryMeasurementAgreesWithTheIndependentFormulas) {
    const QJsonObject expected = ExpectedValues();
    const QString missing = QStringLiteral("Get point '%1' failed! Return origianl point.");
    // Landmarks the tracing lacks are reported once by each measurement that reads them.
    const std::map<QString, QStringList> messages = {
        {"degenerate", {missing.arg("P8"), missing.arg("P69"), missing.arg("P69")}}};

    for (const QJsonValue item : Fixture().value("tracings").toArray()) {
        const QJsonObject entry = item.toObject();
        const QString name = entry.value("name").toString();
        SCOPED_TRACE(name.toStdString());
        const QJsonObject values = expected.value(name).toObject();
        ASSERT_FALSE(values.isEmpty());
        Recorder().Clear();
        CurvedObjectInfo tracing = FixtureTracing(entry);
        const ceph_method_result result = Compute(tracing);

        std::set<int> computed, scripted;
        for (auto it = values.begin(); it != values.end(); ++it)
            scripted.insert(it.key().toInt());
        for (const sample_result_format& row : result.Tables.at(0).Rows) {
            SCOPED_TRACE(row.MeasureIdx);
            computed.insert(row.MeasureIdx);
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
            EXPECT_FALSE(std::signbit(r.value) && r.value == 0.0) << "negative zero";
            EXPECT_EQ(row.cells[1], FormatText("%3.1f", {Arg(value.toDouble())}));
        }
        EXPECT_EQ(computed, scripted); // every calculator of the catalogue, every formula of the script
        EXPECT_EQ(computed.size(), 131u);
        const auto it = messages.find(name);
        EXPECT_EQ(Recorder().Messages(), it == messages.end() ? QStringList() : it->second);
    }
}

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
        EXPECT_NEAR(after.Tables.at(0).Rows.at(i).result.value, value, 1e-9 * std::max(1.0, std::fabs(value)))
            << rows[i].MeasureIdx;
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
    const Case cases[] = {
        {"B Point behind: negative",
         2,
         {{7, {100, 0}}, {26, {100, 400}}, {40, {120, 200}}, {25, {100, 220}}},
         -45},
        {"B Point ahead: positive",
         2,
         {{7, {100, 0}}, {26, {100, 400}}, {40, {120, 200}}, {25, {140, 220}}},
         45},
        {"Lower Lip ahead", 96, {{2, {100, 300}}, {3, {400, 300}}, {13, {500, 500}}, {18, {510, 600}}}, 2},
        {"Lower Lip behind", 96, {{2, {100, 300}}, {3, {400, 300}}, {13, {500, 500}}, {18, {490, 600}}}, -2},
        {"Sella to Nasion", 70, {{6, {0, 0}}, {7, {250, 0}}}, 50},
        {"incisor along SN", 21, {{59, {100, 200}}, {58, {200, 200}}, {6, {0, 0}}, {7, {300, 0}}}, 180},
        {"Gonion-Menton over S-N", 99, {{29, {0, 0}}, {28, {80, 0}}, {6, {0, 50}}, {7, {100, 50}}}, 80},
        {"A Point on N-Pog", 1, {{7, {100, 0}}, {40, {100, 200}}, {26, {100, 400}}}, 0},
    };
    for (const Case& c : cases) {
        std::vector<std::pair<int, std::pair<QString, CZevraPoint>>> landmarks;
        for (const auto& [index, position] : ruler)
            landmarks.push_back({index, {Key(index), position}});
        for (const auto& [index, position] : c.points)
            landmarks.push_back({index, {Key(index), position}});
        CurvedObjectInfo tracing = TracingWith(landmarks);
        const ceph_method_result result = Compute(tracing);
        const auto& rows = result.Tables.at(0).Rows;
        EXPECT_EQ(std::count_if(rows.begin(), rows.end(),
                                [&](const auto& row) { return row.MeasureIdx == c.measure; }),
                  1)
            << c.what;
        for (const sample_result_format& row : rows)
            if (row.MeasureIdx == c.measure) {
                EXPECT_TRUE(row.result.hasValue) << c.what;
                EXPECT_NEAR(row.result.value, c.value, 1e-9) << c.what;
                EXPECT_FALSE(row.cells[1].startsWith('-') && c.value == 0) << c.what;
            }
    }
}

// The stored "Default" rows as the sqlite3 program reads them, and as the catalogue holds them.
QString StoredDefault(const QString& dbPath) {
    return SqliteCli(dbPath, "SELECT MeasureIdx, MeasureName, Value, Normal, Standard FROM MeasureSample "
                             "WHERE SampleName = 'Default' ORDER BY MeasureIdx;");
}

QString CatalogueRows(const std::vector<ceph_measure_def>& measures) {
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

TEST(MeasureCatalogue, DefaultSampleIsRewrittenWholeAtEveryInitialisation) {
    const QString folder = UseFreshDataFolder("default-sample");
    const QString dbPath = folder + "/measurement/measurements.db";
    Recorder().Clear();
    CCephEngine engine;
    ASSERT_EQ(engine.m_measures.size(), 133u);
    EXPECT_EQ(engine.m_measures[131].MeasureIndex, 0xFFFF);
    EXPECT_EQ(engine.m_measures[132].MeasureIndex, 0x10000);
    const QString catalogue = CatalogueRows(engine.m_measures);
    // A few rows as the program has always shipped them.
    for (const char* line : {"0|||85.0|4.0", "2|||-5.4|2.3", "109|||31.2|3.6", "136|||110.0|5.0",
                             "146|||0.0|0.0", "65535|Measurement|Value|Norm|Std Dev", "65536||||"})
        EXPECT_TRUE(catalogue.split('\n').contains(line)) << line;
    EXPECT_EQ(StoredDefault(dbPath), catalogue);

    // Edited, lost, doubled and stray rows of "Default"; another sample's row stays as it is.
    SqliteCli(dbPath,
              "UPDATE MeasureSample SET Normal = '99.9', MeasureName = 'SNA' WHERE MeasureIdx = 0;"
              "DELETE FROM MeasureSample WHERE MeasureIdx IN (2, 65536);"
              "INSERT INTO MeasureSample(SampleName, MeasureIdx, MeasureName, Value, Normal, Standard) "
              "VALUES('Default', 4, '', '', '1.0', '1.0'), ('Default', 5, '', '', '73.0', '4.0'), "
              "('Mine', 5, 'SNA', '', '80.0', '2.0');");
    const QString tampered = StoredDefault(dbPath);
    engine.ClearDefinitions();
    engine.InitDefinitions();
    EXPECT_EQ(StoredDefault(dbPath), catalogue);
    EXPECT_EQ(SqliteCli(dbPath, "SELECT MeasureIdx, Normal FROM MeasureSample WHERE SampleName = 'Mine';"),
              "5|80.0");
    EXPECT_TRUE(Recorder().Messages().isEmpty());

    // A write that fails part-way leaves the stored rows as they were.
    SqliteCli(dbPath,
              "UPDATE MeasureSample SET Normal = '99.9' WHERE SampleName = 'Default' AND MeasureIdx = 0;"
              "CREATE TRIGGER refuse BEFORE INSERT ON MeasureSample WHEN NEW.MeasureIdx = 146 "
              "BEGIN SELECT RAISE(ABORT, 'refused'); END;");
    const QString before = StoredDefault(dbPath);
    engine.ClearDefinitions();
    engine.InitDefinitions();
    EXPECT_EQ(StoredDefault(dbPath), before);
    EXPECT_NE(before, tampered);
    EXPECT_EQ(Recorder().Messages(),
              QStringList{"Insert measurement sample table failed! Error code: refused"});
    EXPECT_EQ(engine.m_measures.size(), 133u); // the catalogue stands regardless
}

} // namespace
