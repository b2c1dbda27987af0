// The canonical analysis definitions document of the test service, read by the engine: every
// landmark keyed, every measurement named with its landmarks, the standard methods in place, and
// every standard method computable on a complete face.
#include "engine/CephEngine.h"
#include "engine/StandardMethods.h"

#include "cloud/CloudEngine.h"
#include "cloud/CloudRequest.h"
#include "database/PatientProcess.h"

#include "EngineTestSupport.h"
#include "LandmarkFixture.h"
#include "support/TestSupport.h"

#include <QFile>
#include <QProcess>

#include <json/reader.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <list>
#include <map>
#include <set>
#include <sstream>

namespace {

QByteArray DocumentText() {
    QFile file(QStringLiteral(ZEVRA_ANALYSIS_DEFINITIONS));
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << ZEVRA_ANALYSIS_DEFINITIONS;
    return file.readAll();
}

Json::Value Parse(const QByteArray& text) {
    Json::Value value;
    Json::CharReaderBuilder builder;
    std::string errors;
    std::istringstream in(text.toStdString());
    EXPECT_TRUE(Json::parseFromStream(builder, in, &value, &errors)) << errors;
    return value;
}

// The document as the service sends it: enciphered with the engine's default reply key, read back
// through the reply path.
Json::Value EncipheredReply(CCephEngine& engine, QByteArray plain) {
    // Pads with spaces up to the next multiple of 16 bytes, the block size the cipher works on.
    // For example, 100 bytes gives (16 - 4) % 16 = 12 spaces, so 112 bytes; a length already a
    // multiple of 16 gives (16 - 0) % 16 = 0, so no padding.
    plain.append(QByteArray((16 - plain.size() % 16) % 16, ' '));
    const QByteArray cipher = OpenSslAesCbc(false, QByteArray("Zevra-analysis-definitions-key!!"),
                                            QByteArray("Zevra-defs-iv!!!"), plain);
    CCloudReply received;
    received.bytes.assign(cipher.begin(), cipher.end());
    Json::Value reply;
    // The reply reader gets this engine only for the one call and is cleared right after, because
    // the engine lives on the caller's stack.
    CloudSetEngine(&engine);
    EXPECT_EQ(CloudReadJsonReply(received, reply, true), 0);
    CloudSetEngine(nullptr);
    return reply;
}

// The landmarks each measurement of the document reads: its landmarksOf, and the members of the
// dependency sets of its landmarksOf.
std::map<int, std::set<int>> LandmarksOf(const Json::Value& doc) {
    // Maps each measurement's MeasureIndex to the set of its requiredPt entries, leaving out
    // kNoPointIndex. A measurement whose entries are all kNoPointIndex gets no key, so a later
    // at() on it throws.
    std::map<int, std::set<int>> out;
    for (const Json::Value& m : doc["all_measurements"])
        for (const Json::Value& p : m["requiredPt"])
            if (p.asInt() != kNoPointIndex)
                out[m["MeasureIndex"].asInt()].insert(p.asInt());
    return out;
}

// Same shape as LandmarksOf, for the document's dependency sets, keyed by simplePtIdx.
std::map<int, std::set<int>> SetsOf(const Json::Value& doc) {
    std::map<int, std::set<int>> out;
    for (const Json::Value& s : doc["simple_ceph_points"])
        for (const Json::Value& p : s["requiredPt"])
            if (p.asInt() != kNoPointIndex)
                out[s["simplePtIdx"].asInt()].insert(p.asInt());
    return out;
}

void Load(CCephEngine& engine) {
    // A failed ASSERT here returns only from this helper, and the calling test goes on with
    // whatever the engine holds.
    ASSERT_EQ(engine.LoadServerDefinitions(Parse(DocumentText())), 0);
}

// The fixture face with its vertebrae drawn as plausible bodies: C3 and C4 with concave lower
// borders, so that the cervical quotients have a denominator.
CurvedObjectInfo CompleteFace(const CCephEngine& engine) {
    // These indices take the positions below instead of the fixture's, and every other landmark
    // keeps FixturePosition.
    const std::map<int, CZevraPoint> vertebrae{
        {67, {322, 398}}, {68, {300, 404}}, {69, {344, 402}}, {74, {300, 412}}, {75, {344, 410}},
        {70, {302, 446}}, {71, {346, 444}}, {76, {300, 452}}, {77, {344, 450}}, {72, {302, 486}},
        {73, {346, 484}}, {78, {324, 480}}, {79, {300, 470}},
    };
    CurvedObjectInfo tracing;
    tracing.measureMode = kFullMode;
    // Adds one landmark per engine point, in the engine's order; objects.back() is always the one
    // just added.
    for (const ceph_point_def& row : engine.m_points) {
        const auto moved = vertebrae.find(row.index);
        tracing.AddLandmark(moved != vertebrae.end() ? moved->second : FixturePosition(row.index), row.index,
                            row.point_name, row.part_type);
        tracing.objects.back().modeMask = 3;
    }
    return tracing;
}

} // namespace

TEST(AnalysisDefinitions, EveryRowIsDefinedPlainAndEnciphered) {
    const Json::Value doc = Parse(DocumentText());
    const auto landmarksOf = LandmarksOf(doc);
    // Runs the same checks twice, each time in its own fresh data folder and with a new engine, so
    // the second pass sees nothing the first one loaded.
    for (bool enciphered : {false, true}) {
        UseFreshDataFolder(enciphered ? "defs-enciphered" : "defs-plain");
        CCephEngine engine;
        // The plain pass loads the parsed document directly; the enciphered pass loads the same
        // text after it has gone through the cipher and the reply reader.
        const Json::Value reply = enciphered ? EncipheredReply(engine, DocumentText()) : doc;
        ASSERT_EQ(engine.LoadServerDefinitions(reply), 0) << enciphered;

        // The expected names come from the raw document. An index missing from it reads back as an
        // empty QString, so the name check fails for that index.
        std::map<int, QString> keys;
        for (const Json::Value& p : doc["all_ceph_points"])
            keys[p["ptMainIndex"].asInt()] = QString::fromStdString(p["point_name"].asString());
        std::set<QString> seen;
        ASSERT_EQ(engine.m_points.size(), 73u);
        for (const ceph_point_def& p : engine.m_points) {
            EXPECT_FALSE(p.point_name.isEmpty()) << p.index;
            EXPECT_EQ(p.point_name, keys[p.index]) << p.index;
            EXPECT_TRUE(seen.insert(p.point_name).second) << p.point_name.toStdString();
            // Part types are expected in the range 1 to 31.
            EXPECT_TRUE(p.part_type > 0 && p.part_type <= 31) << p.index;
        }

        int calculated = 0;
        // Only measurements with a calculator are counted and checked; the document is expected to
        // give 131 of them.
        for (const ceph_measure_def& m : engine.m_measures) {
            if (!m.calculator)
                continue;
            ++calculated;
            EXPECT_FALSE(m.cells[0].isEmpty()) << m.MeasureIndex;
            std::vector<int> required;
            ASSERT_TRUE(engine.GetMeasureRequiredPoints(m.MeasureIndex, required)) << m.MeasureIndex;
            // Compared as sets, so the order and any duplicates in the engine's list do not
            // matter.
            EXPECT_EQ(std::set<int>(required.begin(), required.end()), landmarksOf.at(m.MeasureIndex))
                << m.MeasureIndex;
        }
        EXPECT_EQ(calculated, 131);

        std::set<QString> methods;
        // Custom methods are left out; the remaining method names must be exactly the names of
        // StandardMethodTable, 22 of them.
        for (const ceph_method_def& m : engine.m_methods)
            if (m.MethodType != kCustomMethodType) {
                EXPECT_FALSE(m.methMeasure.empty()) << m.MethodName.toStdString();
                methods.insert(m.MethodName);
            }
        std::set<QString> standard;
        for (const standard_method_name& s : StandardMethodTable())
            standard.insert(QString::fromUtf8(s.name));
        EXPECT_EQ(methods, standard);
        EXPECT_EQ(methods.size(), 22u);
    }
}

TEST(AnalysisDefinitions, EveryMethodComputesOnTheCompleteFace) {
    UseFreshDataFolder("defs-complete");
    CCephEngine engine;
    Load(engine);
    CurvedObjectInfo face = CompleteFace(engine);
    const std::list<CurvedObjectInfo*> tracings{&face};
    // Cleared first, so the empty check below covers only the messages raised while the results
    // are prepared.
    Recorder().Clear();
    ASSERT_EQ(CPatientProcess::PrepareMethodResults(engine, tracings, nullptr), 0);
    EXPECT_TRUE(Recorder().Messages().isEmpty());
    std::set<QString> computed;
    for (const ceph_method_result& r : face.results) {
        computed.insert(r.MethodName);
        const ceph_method_def* method = engine.FindMethod(r.MethodName);
        ASSERT_TRUE(method);
        ASSERT_FALSE(r.Tables.empty()) << r.MethodName.toStdString();
        for (const sample_result_desc& table : r.Tables) {
            // Each result table must have one row per measurement of its method.
            EXPECT_EQ(table.Rows.size(), method->methMeasure.size()) << r.MethodName.toStdString();
            for (const sample_result_format& row : table.Rows) {
                // Rows at or above kTitleMeasureIndex are titles with no value, so they are
                // skipped.
                if (row.MeasureIdx >= kTitleMeasureIndex)
                    continue;
                EXPECT_TRUE(row.result.hasValue) << r.MethodName.toStdString() << " " << row.MeasureIdx;
                EXPECT_TRUE(std::isfinite(row.result.value))
                    << r.MethodName.toStdString() << " " << row.MeasureIdx;
                EXPECT_FALSE(row.cells[1].isEmpty()) << r.MethodName.toStdString() << " " << row.MeasureIdx;
            }
        }
    }
    // Every standard method must be reported available (1) and must also have produced a result
    // above.
    for (const ceph_method_def& m : engine.m_methods)
        if (m.MethodType != kCustomMethodType) {
            EXPECT_EQ(CPatientProcess::IsMethodAvailable(engine, &face, m.MethodName), 1)
                << m.MethodName.toStdString();
            EXPECT_TRUE(computed.count(m.MethodName)) << m.MethodName.toStdString();
        }
}

TEST(AnalysisDefinitions, AMissingLandmarkTakesAwayExactlyTheMethodsThatNeedIt) {
    UseFreshDataFolder("defs-missing");
    CCephEngine engine;
    Load(engine);
    const Json::Value doc = Parse(DocumentText());
    const auto landmarksOf = LandmarksOf(doc);
    const auto sets = SetsOf(doc);
    for (const ceph_method_def& m : engine.m_methods) {
        if (m.MethodType == kCustomMethodType)
            continue;
        // The method's landmark list asks for every landmark of its measurements and their sets.
        std::set<int> needed;
        // A method needs each landmark of its measurements, plus the members of the dependency set
        // of any such landmark that is itself a set index.
        for (int measure : m.methMeasure)
            for (int p : landmarksOf.at(measure)) {
                needed.insert(p);
                if (sets.count(p))
                    needed.insert(sets.at(p).begin(), sets.at(p).end());
            }
        // A method point has a nonzero measure_type exactly when that point is needed.
        for (const ceph_method_point& p : m.methPoint)
            EXPECT_EQ(p.measure_type != 0, needed.count(p.point_index) == 1)
                << m.MethodName.toStdString() << " " << p.point_index;
    }
    // Removes one landmark at a time from a new complete face. A method is expected to become
    // unavailable (0) only if one of its measurements lists that landmark directly.
    for (const ceph_point_def& removed : engine.m_points) {
        CurvedObjectInfo face = CompleteFace(engine);
        std::erase_if(face.objects, [&](const CurvedObject& c) { return c.landmarkIndex == removed.index; });
        for (const ceph_method_def& m : engine.m_methods) {
            if (m.MethodType == kCustomMethodType)
                continue;
            const bool needs = std::any_of(m.methMeasure.begin(), m.methMeasure.end(), [&](int measure) {
                return landmarksOf.at(measure).count(removed.index);
            });
            EXPECT_EQ(CPatientProcess::IsMethodAvailable(engine, &face, m.MethodName), needs ? 0 : 1)
                << m.MethodName.toStdString() << " without " << removed.index;
        }
    }
}
