// The canonical analysis definitions document of the test service, read by the engine: every
// landmark keyed, every measurement named with its landmarks, the standard methods in place,
// every standard method digitizable in its order and computable on a complete face.
#include "core/engine/BuiltinMeasureTable.h"
#include "core/engine/CephEngine.h"
#include "core/engine/DigitalDrawSetting.h"
#include "core/engine/MethodPointOrder.h"
#include "core/engine/PointHandlers.h"
#include "core/engine/StandardMethods.h"

#include "core/cloud/CloudEngine.h"
#include "core/cloud/CloudRequest.h"
#include "core/database/PatientProcess.h"

#include "EngineTestSupport.h"
#include "LandmarkFixture.h"
#include "support/TestSupport.h"

#include <QFile>
#include <QProcess>
#include <QRegularExpression>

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
    plain.append(QByteArray((16 - plain.size() % 16) % 16, ' '));
    const QByteArray cipher = OpenSslAesCbc(false, QByteArray("Zevra-analysis-definitions-key!!"),
                                            QByteArray("Zevra-defs-iv!!!"), plain);
    CCloudReply received;
    received.bytes.assign(cipher.begin(), cipher.end());
    Json::Value reply;
    CloudSetEngine(&engine);
    EXPECT_EQ(CloudReadJsonReply(received, reply, true), 0);
    CloudSetEngine(nullptr);
    return reply;
}

// The landmarks each measurement of the document needs: its slots, and for a composite the
// slots of its parts too.
std::map<int, std::set<int>> LandmarksOf(const Json::Value& doc) {
    std::map<int, std::set<int>> out;
    for (const Json::Value& m : doc["all_measurements"])
        for (const Json::Value& p : m["requiredPt"])
            if (p.asInt() != kNoPointIndex)
                out[m["MeasureIndex"].asInt()].insert(p.asInt());
    for (const builtin_measure_row& row : BuiltinMeasureTable())
        for (int part : row.parts)
            if (part)
                out[row.MeasureIndex].insert(out[part].begin(), out[part].end());
    return out;
}

std::map<int, std::set<int>> SetsOf(const Json::Value& doc) {
    std::map<int, std::set<int>> out;
    for (const Json::Value& s : doc["simple_ceph_points"])
        for (const Json::Value& p : s["requiredPt"])
            if (p.asInt() != kNoPointIndex)
                out[s["simplePtIdx"].asInt()].insert(p.asInt());
    return out;
}

CZevraPoint PointOf(const Json::Value& v) {
    return CZevraPoint(v["x"].asInt(), v["y"].asInt());
}

template <size_t N> std::array<int, N> IntArray(const Json::Value& v) {
    std::array<int, N> out{};
    for (Json::ArrayIndex i = 0; i < N; ++i)
        out[i] = v[i].asInt();
    return out;
}

void Load(CCephEngine& engine) {
    ASSERT_EQ(engine.LoadServerDefinitions(Parse(DocumentText())), 0);
}

bool HasOwnHandler(const ceph_point_def& row, int mode) {
    const PointHandlerFn handler = mode == kFullMode ? row.fullHandler : row.simpleHandler;
    return handler && handler != DefaultPointHandler;
}

// Places landmark n at its fixture position, digitizing the method of that name with that list.
void Place(CCephEngine& engine, CurvedObjectInfo& tracing, int mode, const QString& method,
           const std::vector<ceph_method_point>& list, int n) {
    digital_draw_setting setting;
    setting.pCurrentTracing = &tracing;
    setting.MeasureMode = mode;
    setting.MethodName = method;
    setting.methPoint = list;
    setting.Zoom = 1.0;
    EXPECT_EQ(engine.DispatchPointHandler(&setting, FixturePosition(n), engine.GetPointNameByIndex(n)), 1)
        << method.toStdString() << " " << n;
}

// Places every landmark the list asks for in this mode, in the list's order, as the Operation
// Window leads the clinician.
void WalkInOrder(CCephEngine& engine, CurvedObjectInfo& tracing, int mode, const QString& method,
                 const std::vector<ceph_method_point>& list, const std::string& where) {
    for (const ceph_method_point& p : list)
        if (p.measure_type & mode) {
            SCOPED_TRACE(where);
            Place(engine, tracing, mode, method, list, p.point_index);
        }
}

void ExpectNothingAtTheOrigin(const CurvedObjectInfo& tracing, const std::string& where) {
    for (const CurvedObject& c : tracing.objects) {
        std::vector<AnchorPoint> points = c.landmarks;
        points.insert(points.end(), c.points.begin(), c.points.end());
        for (const CToothObj& t : c.teeth)
            points.insert(points.end(), t.points.begin(), t.points.end());
        for (const AnchorPoint& p : points)
            EXPECT_NE(p.pt, CZevraPoint()) << where << ", contour of " << c.landmarkIndex;
        for (int i = 0; i < c.path.elementCount(); ++i)
            EXPECT_FALSE(c.path.elementAt(i).x == 0 && c.path.elementAt(i).y == 0)
                << where << ", path of " << c.landmarkIndex;
    }
}

// The complete face with only these landmarks placed.
CurvedObjectInfo FaceWithOnly(const CCephEngine& engine, const std::set<int>& landmarks) {
    CurvedObjectInfo face = CompleteFace(engine);
    std::erase_if(face.objects, [&](const CurvedObject& c) { return !landmarks.count(c.landmarkIndex); });
    return face;
}

// One measurement of the catalogue computed on the tracing, against the catalogue's norm.
sample_result_format ComputeRow(CCephEngine& engine, CurvedObjectInfo& tracing, int measure) {
    const auto def = std::find_if(engine.m_measures.begin(), engine.m_measures.end(),
                                  [&](const ceph_measure_def& m) { return m.MeasureIndex == measure; });
    EXPECT_NE(def, engine.m_measures.end()) << measure;
    sample_result_format row;
    row.SampleName = "Default";
    row.MeasureIdx = measure;
    row.cells.assign(def->cells.begin(), def->cells.end());
    sample_result_desc table;
    table.Name = row.SampleName;
    table.Rows.push_back(row);
    ceph_method_result result;
    result.MethodName = "One row";
    result.Tables.push_back(table);
    engine.ComputeMeasurements(&tracing, &result);
    return result.Tables.front().Rows.front();
}

} // namespace

TEST(AnalysisDefinitions, EveryRowIsDefinedPlainAndEnciphered) {
    const Json::Value doc = Parse(DocumentText());
    const auto landmarksOf = LandmarksOf(doc);
    for (bool enciphered : {false, true}) {
        UseFreshDataFolder(enciphered ? "defs-enciphered" : "defs-plain");
        CCephEngine engine;
        // A custom method stored before sign-in follows the standard ones.
        ceph_method_def mine;
        mine.MethodName = "Mine";
        mine.MethodType = kCustomMethodType;
        mine.methMeasure = {kTitleMeasureIndex, 146, kBlankMeasureIndex};
        ASSERT_EQ(engine.SaveMethod(&mine), 0);
        const Json::Value reply = enciphered ? EncipheredReply(engine, DocumentText()) : doc;
        Recorder().Clear();
        ASSERT_EQ(engine.LoadServerDefinitions(reply), 0) << enciphered;
        EXPECT_TRUE(Recorder().Messages().isEmpty());

        ASSERT_EQ(engine.m_points.size(), doc["all_ceph_points"].size());
        std::set<QString> keys;
        for (const Json::Value& p : doc["all_ceph_points"]) {
            const int index = p["ptMainIndex"].asInt();
            const auto row = std::find_if(engine.m_points.begin(), engine.m_points.end(),
                                          [&](const ceph_point_def& r) { return r.index == index; });
            ASSERT_NE(row, engine.m_points.end()) << index;
            EXPECT_EQ(row->point_name, QString::fromStdString(p["point_name"].asString())) << index;
            EXPECT_EQ(row->cephPtLeft, PointOf(p["cephPtLeft"])) << index;
            EXPECT_EQ(row->cephPtRight, PointOf(p["cephPtRight"])) << index;
            EXPECT_EQ(row->part_type, p["part_type"].asInt()) << index;
            EXPECT_TRUE(row->part_type > 0 && row->part_type <= 31) << index;
            // A landmark of the lines group alone would be hidden in a view's default groups
            // (upper, lower, soft tissue, skull), the ruler points included.
            EXPECT_NE(row->part_type & 15, 0) << index;
            EXPECT_TRUE(keys.insert(row->point_name).second) << index; // keys are unique
            EXPECT_EQ(engine.GetPointIndexByName(row->point_name), index);
        }

        std::set<QString> names;
        for (const Json::Value& m : doc["all_measurements"]) {
            const int index = m["MeasureIndex"].asInt();
            const auto row = std::find_if(engine.m_measures.begin(), engine.m_measures.end(),
                                          [&](const ceph_measure_def& r) { return r.MeasureIndex == index; });
            ASSERT_NE(row, engine.m_measures.end()) << index;
            EXPECT_EQ(row->requiredPt, IntArray<8>(m["requiredPt"])) << index;
            for (Json::ArrayIndex c = 0; c < 4; ++c)
                EXPECT_EQ(row->cells[c], QString::fromStdString(m["sample_default"][c].asString())) << index;
            EXPECT_FALSE(row->cells[0].isEmpty()) << index;
            EXPECT_TRUE(names.insert(row->cells[0]).second) << row->cells[0].toStdString();
            int found = -1;
            EXPECT_TRUE(engine.GetMeasureIndexByName(row->cells[0], found));
            EXPECT_EQ(found, index);
            std::vector<int> required;
            ASSERT_TRUE(engine.GetMeasureRequiredPoints(index, required)) << index;
            EXPECT_EQ(std::set<int>(required.begin(), required.end()), landmarksOf.at(index)) << index;
        }
        EXPECT_EQ(names.size(), 131u); // every measurement with a calculator

        ASSERT_EQ(engine.m_dependencySets.size(), doc["simple_ceph_points"].size());
        for (Json::ArrayIndex i = 0; i < doc["simple_ceph_points"].size(); ++i) {
            const Json::Value& s = doc["simple_ceph_points"][i];
            EXPECT_EQ(engine.m_dependencySets[i].simplePtIdx, s["simplePtIdx"].asInt());
            EXPECT_EQ(engine.m_dependencySets[i].requiredPt, IntArray<6>(s["requiredPt"]));
        }
        ASSERT_EQ(engine.m_methodPoints.size(), doc["ceph_meth_points_full"].size());
        for (Json::ArrayIndex i = 0; i < doc["ceph_meth_points_full"].size(); ++i) {
            const Json::Value& p = doc["ceph_meth_points_full"][i];
            EXPECT_EQ(engine.m_methodPoints[i],
                      (ceph_method_point{p["point_index"].asInt(), p["measure_type"].asInt()}));
        }

        // The 22 standard methods in the document's order, with the standard names, then the custom one.
        const Json::Value& methods = doc["all_default_ceph_methods"];
        ASSERT_EQ(methods.size(), 22u);
        ASSERT_EQ(engine.m_methods.size(), 23u);
        std::set<QString> standard;
        for (const standard_method_name& s : StandardMethodTable())
            standard.insert(QString::fromUtf8(s.name));
        for (Json::ArrayIndex i = 0; i < methods.size(); ++i) {
            const ceph_method_def& m = engine.m_methods[i];
            EXPECT_EQ(m.MethodType, methods[i]["MethodType"].asInt());
            EXPECT_TRUE(standard.erase(m.MethodName)) << m.MethodName.toStdString();
            std::vector<int> listed;
            for (const Json::Value& v : methods[i]["MeasureIdx"])
                listed.push_back(v.asInt());
            EXPECT_EQ(m.methMeasure, listed) << m.MethodName.toStdString();
            // Framed like a method the editor stores: the column titles first, a blank row last.
            ASSERT_GE(listed.size(), 3u);
            EXPECT_EQ(listed.front(), kTitleMeasureIndex);
            EXPECT_EQ(listed.back(), kBlankMeasureIndex);
        }
        EXPECT_TRUE(standard.empty());
        const ceph_method_def& custom = engine.m_methods.back();
        EXPECT_EQ(custom.MethodName, "Mine");
        // The composite alone asks for every vertebra landmark it is computed from.
        for (const ceph_method_point& p : custom.methPoint)
            EXPECT_EQ(p.measure_type, landmarksOf.at(146).count(p.point_index) || p.point_index <= 1 ? 3 : 0)
                << p.point_index;
    }
}

TEST(AnalysisDefinitions, EveryMethodComputesOnTheCompleteFace) {
    UseFreshDataFolder("defs-complete");
    CCephEngine engine;
    Load(engine);
    CurvedObjectInfo face = CompleteFace(engine);
    const std::list<CurvedObjectInfo*> tracings{&face};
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
            EXPECT_EQ(table.Rows.size(), method->methMeasure.size()) << r.MethodName.toStdString();
            for (const sample_result_format& row : table.Rows) {
                if (row.MeasureIdx >= kTitleMeasureIndex)
                    continue;
                EXPECT_TRUE(row.result.hasValue) << r.MethodName.toStdString() << " " << row.MeasureIdx;
                EXPECT_TRUE(std::isfinite(row.result.value))
                    << r.MethodName.toStdString() << " " << row.MeasureIdx;
                EXPECT_FALSE(row.cells[1].isEmpty()) << r.MethodName.toStdString() << " " << row.MeasureIdx;
            }
        }
    }
    for (const ceph_method_def& m : engine.m_methods)
        if (m.MethodType != kCustomMethodType) {
            EXPECT_EQ(CPatientProcess::IsMethodAvailable(engine, &face, m.MethodName), 1)
                << m.MethodName.toStdString();
            EXPECT_TRUE(computed.count(m.MethodName)) << m.MethodName.toStdString();
        }
}

// Each standard method digitized from an empty tracing in its own order and modes: no handler
// reads a landmark before it is placed, nor one that the method never asks for, so no message
// shows and no contour point stands in for a missing landmark at the image origin.
TEST(AnalysisDefinitions, EveryMethodDigitizesInItsOrderWithoutAMessage) {
    UseFreshDataFolder("defs-walk");
    CCephEngine engine;
    Load(engine);
    EXPECT_EQ(OrderByHandlerDependencies(engine, engine.m_methodPoints), engine.m_methodPoints);
    for (const ceph_method_def& m : engine.m_methods)
        for (int mode : {kFullMode, kSimpleMode}) {
            const std::string where = m.MethodName.toStdString() + (mode == kFullMode ? " full" : " simple");
            CurvedObjectInfo tracing;
            tracing.measureMode = mode;
            Recorder().Clear();
            WalkInOrder(engine, tracing, mode, m.MethodName, m.methPoint, where);
            EXPECT_EQ(Recorder().Messages(), QStringList()) << where;
            ExpectNothingAtTheOrigin(tracing, where);
        }
}

// Every landmark handler, run in either mode for every method on a tracing that holds nothing
// else, shows what it reads. Its dependency set holds exactly those landmarks, or six of them
// when it reads more; the shared landmark list puts all of them first. Digitized alone with its
// set, in the list's order, the handler leaves out whatever it would build from the rest.
TEST(AnalysisDefinitions, EachDependencySetIsWhatItsHandlerReads) {
    UseFreshDataFolder("defs-sets");
    CCephEngine engine;
    Load(engine);
    const QRegularExpression missing(
        QStringLiteral("^Get point '(.*)' failed!( Return origianl point\\.)?$"));
    std::vector<ceph_method_point> everything;
    for (const ceph_method_point& p : engine.m_methodPoints)
        everything.push_back({p.point_index, kFullMode | kSimpleMode});
    std::vector<QString> contexts{QString()};
    for (const standard_method_name& s : StandardMethodTable())
        contexts.push_back(QString::fromUtf8(s.name));

    // The named points a handler makes for others to read belong to its landmark.
    std::map<QString, int> madeBy;
    for (int mode : {kFullMode, kSimpleMode}) {
        CurvedObjectInfo face = CompleteFace(engine);
        face.measureMode = mode;
        for (const ceph_point_def& row : engine.m_points)
            if (HasOwnHandler(row, mode)) {
                const size_t before = face.objects.size();
                Place(engine, face, mode, QString(), everything, row.index);
                for (auto c = std::next(face.objects.begin(), before); c != face.objects.end(); ++c)
                    for (const AnchorPoint& p : c->points)
                        if (p.type == PointDriven && p.Name() != "Drive")
                            madeBy[p.Name()] = row.index;
            }
    }
    ASSERT_FALSE(madeBy.empty());

    const auto sets = SetsOf(Parse(DocumentText()));
    const auto position = [&](int n) {
        const auto& list = engine.m_methodPoints;
        return std::find_if(list.begin(), list.end(),
                            [&](const ceph_method_point& p) { return p.point_index == n; }) -
               list.begin();
    };
    for (const ceph_point_def& row : engine.m_points) {
        if (!HasOwnHandler(row, kFullMode) && !HasOwnHandler(row, kSimpleMode))
            continue;
        const std::string where = "landmark " + std::to_string(row.index);
        std::set<int> reads;
        for (int mode : {kFullMode, kSimpleMode})
            for (const QString& method : contexts) {
                if (!HasOwnHandler(row, mode))
                    continue;
                CurvedObjectInfo tracing;
                tracing.measureMode = mode;
                Recorder().Clear();
                Place(engine, tracing, mode, method, everything, row.index);
                for (const QString& message : Recorder().Messages()) {
                    const QRegularExpressionMatch match = missing.match(message);
                    ASSERT_TRUE(match.hasMatch()) << where << ": " << message.toStdString();
                    const int read = engine.GetPointIndexByName(match.captured(1));
                    const auto helper = madeBy.find(match.captured(1));
                    ASSERT_TRUE(read != kNoPointIndex || helper != madeBy.end()) << message.toStdString();
                    reads.insert(read != kNoPointIndex ? read : helper->second);
                }
            }
        const std::set<int> set = sets.count(row.index) ? sets.at(row.index) : std::set<int>{};
        EXPECT_TRUE(std::includes(reads.begin(), reads.end(), set.begin(), set.end())) << where;
        if (reads.size() <= 6)
            EXPECT_EQ(set, reads) << where;
        else
            EXPECT_EQ(set.size(), 6u) << where;
        for (int read : reads)
            EXPECT_LT(position(read), position(row.index)) << where << " reads " << read;

        std::vector<ceph_method_point> alone;
        for (const ceph_method_point& p : engine.m_methodPoints)
            alone.push_back({p.point_index, p.point_index == row.index || set.count(p.point_index)
                                                ? kFullMode | kSimpleMode
                                                : 0});
        for (int mode : {kFullMode, kSimpleMode})
            for (const QString& method : contexts) {
                const std::string context =
                    where + " in " + method.toStdString() + " mode " + std::to_string(mode);
                CurvedObjectInfo tracing;
                tracing.measureMode = mode;
                Recorder().Clear();
                WalkInOrder(engine, tracing, mode, method, alone, context);
                EXPECT_EQ(Recorder().Messages(), QStringList()) << context;
                ExpectNothingAtTheOrigin(tracing, context);
            }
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
        // The ruler is asked for by every method but the cervical one, which measures no length;
        // Steiner+Wits draws its mandibular plane without Menton and T Point.
        std::set<int> needed;
        if (m.MethodType != 0x400000)
            needed = {0, 1};
        const bool steiner = m.MethodName == "Steiner+Wits";
        for (int measure : m.methMeasure)
            for (int p : landmarksOf.count(measure) ? landmarksOf.at(measure) : std::set<int>{}) {
                needed.insert(p);
                if (sets.count(p))
                    for (int member : sets.at(p))
                        if (!steiner || (member != 28 && member != 61))
                            needed.insert(member);
            }
        for (const ceph_method_point& p : m.methPoint)
            EXPECT_EQ(p.measure_type != 0, needed.count(p.point_index) == 1)
                << m.MethodName.toStdString() << " " << p.point_index;
    }
    for (const ceph_point_def& removed : engine.m_points) {
        CurvedObjectInfo face = CompleteFace(engine);
        std::erase_if(face.objects, [&](const CurvedObject& c) { return c.landmarkIndex == removed.index; });
        for (const ceph_method_def& m : engine.m_methods) {
            if (m.MethodType == kCustomMethodType)
                continue;
            const bool needs = std::any_of(m.methMeasure.begin(), m.methMeasure.end(), [&](int measure) {
                return landmarksOf.count(measure) && landmarksOf.at(measure).count(removed.index);
            });
            EXPECT_EQ(CPatientProcess::IsMethodAvailable(engine, &face, m.MethodName), needs ? 0 : 1)
                << m.MethodName.toStdString() << " without " << removed.index;
        }
    }
}

TEST(AnalysisDefinitions, ACompositeNeedsTheLandmarksOfItsParts) {
    UseFreshDataFolder("defs-composite");
    CCephEngine engine;
    ceph_method_def score;
    score.MethodName = "Score";
    score.MethodType = kCustomMethodType;
    score.methMeasure = {146};
    ASSERT_EQ(engine.SaveMethod(&score), 0);
    Load(engine);

    // 69 C2p and 75 C3up are in no slot of the score's row, only in its parts' rows.
    const auto row = std::find_if(engine.m_measures.begin(), engine.m_measures.end(),
                                  [](const ceph_measure_def& m) { return m.MeasureIndex == 146; });
    ASSERT_NE(row, engine.m_measures.end());
    for (int p : {69, 75}) {
        EXPECT_EQ(std::count(row->requiredPt.begin(), row->requiredPt.end(), p), 0) << p;
        CurvedObjectInfo face = CompleteFace(engine);
        std::erase_if(face.objects, [&](const CurvedObject& c) { return c.landmarkIndex == p; });
        EXPECT_EQ(CPatientProcess::IsMethodAvailable(engine, &face, "Score"), 0) << p;
    }
    CurvedObjectInfo face = CompleteFace(engine);
    ASSERT_EQ(CPatientProcess::IsMethodAvailable(engine, &face, "Score"), 1);
    ASSERT_EQ(CPatientProcess::PrepareMethodResults(engine, {&face}, nullptr), 0);
    const std::vector<sample_result_desc>* tables = face.FindMethodResults("Score");
    ASSERT_TRUE(tables && !tables->empty());
    ASSERT_EQ(tables->front().Rows.size(), 1u);
    EXPECT_TRUE(tables->front().Rows.front().result.hasValue);
}

// The committed document is what the generator writes from today's tables.
TEST(AnalysisDefinitions, TheDocumentFollowsTheEngineTables) {
    const QString out = MakeTestFolder("defs-generated") + "/analysis_definitions.json";
    QProcess generator;
    generator.start("/usr/bin/python3", {QStringLiteral(ZEVRA_DEFINITIONS_GENERATOR), out});
    ASSERT_TRUE(generator.waitForFinished(60000));
    ASSERT_EQ(generator.exitCode(), 0) << generator.readAllStandardError().toStdString();
    QFile written(out);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    EXPECT_TRUE(written.readAll() == DocumentText())
        << "rerun tests/fixtures/make_definitions.py and commit its output";
}

// Every measurement has a value from exactly the landmarks its row lists, with no message: a
// tracing digitized for a method that asks for no more than that loses nothing. Each listed
// landmark is needed: without it the row has no value and says which landmark is missing.
TEST(AnalysisDefinitions, EachRowComputesFromExactlyTheLandmarksItLists) {
    UseFreshDataFolder("defs-exact");
    CCephEngine engine;
    Load(engine);
    const auto landmarksOf = LandmarksOf(Parse(DocumentText()));
    int rows = 0;
    for (const ceph_measure_def& measure : engine.m_measures) {
        if (!measure.calculator)
            continue;
        ++rows;
        const int index = measure.MeasureIndex;
        SCOPED_TRACE(measure.cells[0].toStdString() + " (" + std::to_string(index) + ")");
        ASSERT_TRUE(landmarksOf.count(index));
        const std::set<int>& listed = landmarksOf.at(index);
        CurvedObjectInfo tracing = FaceWithOnly(engine, listed);
        Recorder().Clear();
        const sample_result_format row = ComputeRow(engine, tracing, index);
        EXPECT_TRUE(row.result.hasValue);
        EXPECT_FALSE(row.cells[1].isEmpty());
        EXPECT_EQ(Recorder().Messages(), QStringList());

        for (int left : listed) {
            std::set<int> fewer = listed;
            fewer.erase(left);
            CurvedObjectInfo lacking = FaceWithOnly(engine, fewer);
            Recorder().Clear();
            EXPECT_FALSE(ComputeRow(engine, lacking, index).result.hasValue) << "without " << left;
            EXPECT_EQ(Recorder().Messages(),
                      QStringList{QStringLiteral("Get point '%1' failed! Return origianl point.")
                                      .arg(engine.GetPointNameByIndex(left))})
                << "without " << left;
        }
    }
    EXPECT_EQ(rows, 131);
}

// A custom method of the A-B plane angle, U1-APo and the upper lip to Subnasale's vertical asks for
// their landmarks and nothing of the FH plane; a tracing digitized for it has all three values and
// shows no message.
TEST(AnalysisDefinitions, ACustomMethodComputesFromTheLandmarksItAsksFor) {
    UseFreshDataFolder("defs-custom-exact");
    CCephEngine engine;
    ceph_method_def mine;
    mine.MethodName = "Profile";
    mine.MethodType = kCustomMethodType;
    mine.methMeasure = {kTitleMeasureIndex, 2, 10, 116, kBlankMeasureIndex};
    ASSERT_EQ(engine.SaveMethod(&mine), 0);
    Load(engine);
    const ceph_method_def* method = engine.FindMethod("Profile");
    ASSERT_TRUE(method);
    std::set<int> asked;
    for (const ceph_method_point& p : method->methPoint)
        if (p.measure_type)
            asked.insert(p.point_index);
    EXPECT_EQ(asked, (std::set<int>{0, 1, 7, 13, 15, 25, 26, 40, 56, 58, 59}));

    CurvedObjectInfo tracing = FaceWithOnly(engine, asked);
    ASSERT_EQ(CPatientProcess::IsMethodAvailable(engine, &tracing, "Profile"), 1);
    Recorder().Clear();
    ASSERT_EQ(CPatientProcess::PrepareMethodResults(engine, {&tracing}, nullptr), 0);
    EXPECT_EQ(Recorder().Messages(), QStringList());
    const std::vector<sample_result_desc>* tables = tracing.FindMethodResults("Profile");
    ASSERT_TRUE(tables && !tables->empty());
    std::map<int, double> values;
    for (const sample_result_format& row : tables->front().Rows)
        if (row.MeasureIdx < kTitleMeasureIndex) {
            EXPECT_TRUE(row.result.hasValue) << row.MeasureIdx;
            EXPECT_FALSE(row.cells[1].isEmpty()) << row.MeasureIdx;
            values[row.MeasureIdx] = row.result.value;
        }
    ASSERT_EQ(values.size(), 3u);

    // The same face with Porion and Orbitale placed too reads the same: it looks right.
    CurvedObjectInfo withFh = FaceWithOnly(engine, [&] {
        std::set<int> more = asked;
        more.insert({2, 3});
        return more;
    }());
    ASSERT_EQ(CPatientProcess::PrepareMethodResults(engine, {&withFh}, nullptr), 0);
    for (const sample_result_format& row : withFh.FindMethodResults("Profile")->front().Rows) {
        if (row.MeasureIdx < kTitleMeasureIndex) {
            EXPECT_NEAR(row.result.value, values.at(row.MeasureIdx), 1e-9) << row.MeasureIdx;
        }
    }
}
