/*
 * Tests how CCephEngine takes landmark, dependency-set, measurement and method definitions from a
 * service reply read with jsoncpp, and how it names method types. A reply is taken as a whole. One
 * that fails the shape checks returns -1 and leaves every catalogue as it was. An accepted one
 * replaces landmark rows by index and gives each standard method the shared landmark list, then
 * stored custom methods are re-marked against that list and saved in handler order. Catalogues
 * renders all this state as one text, so a refusal or an accepted variation can be compared with a
 * known load; the last tests bound list sizes and read an enciphered reply through the cloud path.
 */
#include "core/engine/CephEngine.h"

#include "core/cloud/CloudEngine.h"
#include "core/cloud/CloudJson.h"
#include "core/cloud/CloudRequest.h"

#include "EngineTestSupport.h"
#include "support/TestSupport.h"

#include <QByteArray>
#include <QProcess>

#include <json/reader.h>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <type_traits>

// Checked at build time: the engine derives from both interfaces, so it can be registered through
// CloudSetEngine as in the last test.
static_assert(std::is_base_of_v<ICloudEngine, CCephEngine> &&
              std::is_base_of_v<IPointFileEngine, CCephEngine>);

namespace {

// Parses with jsoncpp; a parse error fails the running test with the errors and the text, and the
// value is still returned.
Json::Value ParseDocument(const std::string& text) {
    Json::Value value;
    Json::CharReaderBuilder builder;
    std::string errors;
    std::istringstream in(text);
    EXPECT_TRUE(Json::parseFromStream(builder, in, &value, &errors)) << errors << text;
    return value;
}

// A small reply: three landmarks, two measurements, one dependency set, a shared landmark list
// and three method elements (one of them custom, which the service never defines).
const char kReply[] = R"({
  "ret": 0,
  "all_ceph_points": [
    {"ptMainIndex": 6, "cephPtLeft": {"x": 10, "y": 11}, "cephPtRight": {"x": 12, "y": 13}, "part_type": 8, "point_name": "S"},
    {"ptMainIndex": 7, "cephPtLeft": {"x": 20, "y": 21}, "cephPtRight": {"x": 22, "y": 23}, "part_type": 8, "point_name": "N"},
    {"ptMainIndex": 40, "cephPtLeft": {"x": 30, "y": 31}, "cephPtRight": {"x": 32, "y": 33}, "part_type": 1, "point_name": "A"}
  ],
  "simple_ceph_points": [{"simplePtIdx": 40, "requiredPt": [41, 42, 65535, 65535, 65535, 65535]}],
  "all_measurements": [
    {"MeasureIndex": 1, "requiredPt": [6, 7, 40, 65535, 65535, 65535, 65535, 65535], "sample_default": ["SNA", "", "82.0", "3.5"]},
    {"MeasureIndex": 0, "requiredPt": [7, 26], "sample_default": ["Facial angle", "", "87.0", "3.0"]}
  ],
  "ceph_meth_points_full": [
    {"point_index": 6, "measure_type": 1}, {"point_index": 7, "measure_type": 2},
    {"point_index": 26, "measure_type": 0}, {"point_index": 40, "measure_type": 0},
    {"point_index": 41, "measure_type": 0}, {"point_index": 42, "measure_type": 2}
  ],
  "all_default_ceph_methods": [
    {"MethodType": 4, "MeasureIdx": [1]},
    {"MethodType": 64, "MeasureIdx": [0]},
    {"MethodType": 3, "MeasureIdx": [0]},
    {"MethodType": 1, "MeasureIdx": [0, 1]}
  ]
})";

// Everything the definitions can change, as one text, to compare catalogues whole.
QString Catalogues(const CCephEngine& e) {
    // Writes one line per landmark row, dependency set, measurement, shared-list entry, method and
    // norm row, in catalogue order, so any change in content or order shows as a different text.
    QStringList out;
    for (const ceph_point_def& p : e.m_points)
        out << QStringLiteral("P%1 %2 %3,%4 %5,%6 %7")
                   .arg(p.index)
                   .arg(p.point_name)
                   .arg(p.cephPtLeft.x)
                   .arg(p.cephPtLeft.y)
                   .arg(p.cephPtRight.x)
                   .arg(p.cephPtRight.y)
                   .arg(p.part_type);
    for (const ceph_dependency_set& s : e.m_dependencySets) {
        QStringList members;
        for (int m : s.requiredPt)
            members << QString::number(m);
        // All requiredPt slots are printed, unused ones included, so a change to any slot is seen.
        out << QStringLiteral("D%1 %2").arg(s.simplePtIdx).arg(members.join(','));
    }
    for (const ceph_measure_def& m : e.m_measures) {
        QStringList slots_;
        for (int s : m.requiredPt)
            slots_ << QString::number(s);
        // A measurement is compared by its index, its slots and the texts of cells 0 and 2.
        out << QStringLiteral("M%1 %2 %3 [%4]")
                   .arg(m.MeasureIndex)
                   .arg(slots_.join(','), m.cells[0], m.cells[2]);
    }
    for (const ceph_method_point& p : e.m_methodPoints)
        out << QStringLiteral("L%1:%2").arg(p.point_index).arg(p.measure_type);
    for (const ceph_method_def& m : e.m_methods) {
        QStringList points, measures;
        for (const ceph_method_point& p : m.methPoint)
            points << QStringLiteral("%1:%2").arg(p.point_index).arg(p.measure_type);
        for (int i : m.methMeasure)
            measures << QString::number(i);
        out << QStringLiteral("%1 %2 {%3} {%4}")
                   .arg(m.MethodName)
                   .arg(m.MethodType)
                   .arg(points.join(','), measures.join(','));
    }
    // A norm row with no cells prints an empty text instead of reading cells[0].
    for (const sample_result_format& s : e.m_samples)
        out << QStringLiteral("S%1 %2 %3")
                   .arg(s.SampleName)
                   .arg(s.MeasureIdx)
                   .arg(s.cells.empty() ? QString() : s.cells[0]);
    return out.join('\n');
}

// Returns the first row with that index; a missing landmark throws std::out_of_range, which gtest
// reports as a test failure instead of leaving a dangling reference.
const ceph_point_def& Point(const CCephEngine& e, int index) {
    for (const ceph_point_def& p : e.m_points)
        if (p.index == index)
            return p;
    throw std::out_of_range("landmark");
}

} // namespace

TEST(ServerDefinitions, MethodNamesByType) {
    UseFreshDataFolder("method-names");
    CCephEngine engine;
    struct Case {
        CephMethodType type;
        const char* name; // null: not a standard type
        const char* message;
    };
    // The named types are single bits; 0x3, two bits at once, is refused like 0x40 and 0x800000,
    // and the message prints the type as eight hex digits.
    const Case cases[] = {
        {0x1, "Downs", nullptr},
        {0x100, "Zevra", nullptr},
        {0x4000, "Ricketts(s2)", nullptr},
        {0x400000, "Cervical measurement", nullptr},
        {0x40, nullptr, "The ceph method isn't supported, the method type is 0x00000040!"},
        {0x3, nullptr, "The ceph method isn't supported, the method type is 0x00000003!"},
        {0x800000, nullptr, "The ceph method isn't supported, the method type is 0x00800000!"},
    };
    for (const Case& c : cases) {
        Recorder().Clear();
        // Starts as "stale" so the test sees the name cleared when the type is refused.
        QString name = "stale";
        EXPECT_EQ(engine.GetMethodNameByType(c.type, name), c.name != nullptr) << c.type;
        EXPECT_EQ(name, c.name ? QString(c.name) : QString()) << c.type;
        EXPECT_EQ(Recorder().Messages(), c.message ? QStringList{c.message} : QStringList{}) << c.type;
    }
}

TEST(ServerDefinitions, LoadsTheReplyThenTheCustomMethods) {
    const QString folder = UseFreshDataFolder("definitions-load");
    CCephEngine engine;
    // A custom method stored with a landmark list of older definitions.
    ceph_method_def mine;
    mine.MethodName = "Mine";
    mine.MethodType = kCustomMethodType;
    mine.methMeasure = {0};
    // Landmark 99 is not in the reply's shared list, so re-marking against that list has to drop
    // this entry.
    mine.methPoint = {{99, 3}};
    ASSERT_EQ(engine.SaveMethod(&mine), 0);
    // A norm row for measurement 1 with an empty name, which the load fills from the measurement.
    engine.m_samples.push_back(NormRow("Clinic", 1, "", "80", "2"));

    Recorder().Clear();
    // Returns 0 even though one method element is refused.
    ASSERT_EQ(engine.LoadServerDefinitions(ParseDocument(kReply)), 0);
    // Only type 3 leaves a message, and neither it nor type 64 becomes a method.
    EXPECT_EQ(Recorder().Messages(),
              QStringList{"The ceph method isn't supported, the method type is 0x00000003!"});

    const ceph_point_def& sella = Point(engine, 6);
    EXPECT_EQ(sella.point_name, "S");
    EXPECT_EQ(sella.cephPtLeft, CZevraPoint(10, 11));
    EXPECT_EQ(sella.cephPtRight, CZevraPoint(12, 13));
    EXPECT_EQ(sella.part_type, 8);
    EXPECT_EQ(sella.displayName, "Sella"); // English texts stay built-in
    EXPECT_EQ(engine.GetPointIndexByName("A"), 40);
    // Landmark 8 is in the built-in catalogue but not in the reply, and its key is cleared.
    EXPECT_EQ(Point(engine, 8).point_name, ""); // not in the reply

    int index = -1;
    ASSERT_TRUE(engine.GetMeasureIndexByName("Facial angle", index));
    EXPECT_EQ(index, 0);
    std::vector<int> required;
    ASSERT_TRUE(engine.GetMeasureRequiredPoints(0, required));
    EXPECT_EQ(required, (std::vector<int>{7, 26})); // slots left out are unused, not landmark 0

    // Standard methods in the reply's order, then the custom one re-marked with the new list and
    // stored in handler order: A Point after ANS and PNS of its dependency set.
    ASSERT_EQ(engine.m_methods.size(), 3u);
    // The reply lists types 4, 64, 3 and 1; only 4 and 1 become methods, named Steiner+Wits and
    // Downs.
    EXPECT_EQ(engine.m_methods[0].MethodName, "Steiner+Wits");
    EXPECT_EQ(engine.m_methods[1].MethodName, "Downs");
    EXPECT_EQ(engine.m_methods[2].MethodName, "Mine");
    // Downs reads measurements 0 and 1, that is landmarks 7, 26, 6 and 40, and 40's set adds 41
    // and 42, so every shared-list entry shows flag 3.
    const std::vector<ceph_method_point> downs{{6, 3}, {7, 3}, {26, 3}, {40, 3}, {41, 3}, {42, 3}};
    EXPECT_EQ(engine.m_methods[1].methPoint, downs);
    // Mine reads only measurement 0, so just 7 and 26 show flag 3 and the others keep the list's
    // flags. The stored 99 entry is gone, and 40 comes after 41 and 42, the members of its set.
    const std::vector<ceph_method_point> custom{{6, 1}, {7, 3}, {26, 3}, {41, 0}, {42, 2}, {40, 0}};
    EXPECT_EQ(engine.m_methods[2].methPoint, custom);
    // The store writes each entry as "index,flag;", in the same order.
    EXPECT_EQ(
        SqliteCli(folder + "/measurement/measurements.db", "SELECT methPoint FROM MeasureMethod;").trimmed(),
        "6,1;7,3;26,3;41,0;42,2;40,0;");

    // Norm rows take the names of their measurements.
    bool named = false;
    // The "Clinic" row now carries measurement 1's name, SNA, in its first cell.
    for (const sample_result_format& row : engine.m_samples)
        if (row.SampleName == "Clinic") {
            EXPECT_EQ(row.cells[0], "SNA");
            named = true;
        }
    EXPECT_TRUE(named);
}

TEST(ServerDefinitions, RepliesWithoutSuccessOrLandmarksOrOfWrongTypesAreRefusedWhole) {
    UseFreshDataFolder("definitions-refused");
    CCephEngine engine;
    // Loaded once, so the refused replies are measured against catalogues from a real load rather
    // than the built-in ones.
    ASSERT_EQ(engine.LoadServerDefinitions(ParseDocument(kReply)), 0);
    const QString before = Catalogues(engine);
    const Json::Value good = ParseDocument(kReply);

    struct Case {
        const char* what;
        std::function<void(Json::Value&)> spoil;
    };
    // Each case breaks one thing the loader checks before it changes anything: the root, ret as
    // the integer 0, a non-empty landmark array, the type of a field, an index past int, or an
    // entry that is not an object.
    const Case cases[] = {
        {"root is 0", [](Json::Value& v) { v = Json::Value(0); }},
        {"root is an array", [](Json::Value& v) { v = Json::Value(Json::arrayValue); }},
        {"ret missing", [](Json::Value& v) { v.removeMember("ret"); }},
        {"ret a text", [](Json::Value& v) { v["ret"] = "0"; }},
        {"ret a real", [](Json::Value& v) { v["ret"] = 0.0; }},
        {"ret 1", [](Json::Value& v) { v["ret"] = 1; }},
        {"no landmarks", [](Json::Value& v) { v["all_ceph_points"] = Json::Value(Json::arrayValue); }},
        {"landmarks missing", [](Json::Value& v) { v.removeMember("all_ceph_points"); }},
        {"landmarks an object",
         [](Json::Value& v) { v["all_ceph_points"] = Json::Value(Json::objectValue); }},
        {"landmark index a text", [](Json::Value& v) { v["all_ceph_points"][1]["ptMainIndex"] = "7"; }},
        {"key a number", [](Json::Value& v) { v["all_ceph_points"][2]["point_name"] = 5; }},
        {"marker a text", [](Json::Value& v) { v["all_ceph_points"][0]["cephPtLeft"]["x"] = "1"; }},
        {"marker an array",
         [](Json::Value& v) { v["all_ceph_points"][0]["cephPtLeft"] = Json::Value(Json::arrayValue); }},
        {"set member a text", [](Json::Value& v) { v["simple_ceph_points"][0]["requiredPt"][0] = "41"; }},
        {"set members an object",
         [](Json::Value& v) { v["simple_ceph_points"][0]["requiredPt"] = Json::Value(Json::objectValue); }},
        {"norm a number", [](Json::Value& v) { v["all_measurements"][0]["sample_default"][2] = 82.0; }},
        {"method measures a text",
         [](Json::Value& v) { v["all_default_ceph_methods"][0]["MeasureIdx"] = "1"; }},
        {"index beyond int",
         [](Json::Value& v) { v["all_ceph_points"][0]["ptMainIndex"] = Json::Int64(1) << 33; }},
        // Entries of the wrong type: a member lookup on them must not throw.
        {"landmark a number", [](Json::Value& v) { v["all_ceph_points"][1] = 7; }},
        {"set an array", [](Json::Value& v) { v["simple_ceph_points"][0] = Json::Value(Json::arrayValue); }},
        {"set a text", [](Json::Value& v) { v["simple_ceph_points"][0] = "x"; }},
        {"measure a number", [](Json::Value& v) { v["all_measurements"][0] = 3; }},
        {"list entry a text", [](Json::Value& v) { v["ceph_meth_points_full"][0] = "6"; }},
        {"method an array",
         [](Json::Value& v) { v["all_default_ceph_methods"][0] = Json::Value(Json::arrayValue); }},
        {"method a boolean", [](Json::Value& v) { v["all_default_ceph_methods"][0] = true; }},
    };
    for (const Case& c : cases) {
        Json::Value reply = good;
        // Change the document so a refusal can be told from a second load of the same one.
        reply["all_ceph_points"][0]["point_name"] = "S2";
        c.spoil(reply);
        Recorder().Clear();
        // A refusal also reports nothing, not even the message for type 3.
        EXPECT_EQ(engine.LoadServerDefinitions(reply), -1) << c.what;
        EXPECT_EQ(Catalogues(engine), before) << c.what;
        EXPECT_TRUE(Recorder().Messages().isEmpty()) << c.what;
    }

    // Truncated replies never parse, so they never reach the engine.
    const std::string text = kReply;
    // Cuts after one byte, after a third, and before the last two bytes; CloudParseJson must
    // reject each.
    for (size_t cut : {size_t{1}, text.size() / 3, text.size() - 2}) {
        Json::Value reply;
        EXPECT_FALSE(CloudParseJson(text.data(), cut, reply)) << cut;
    }
}

TEST(ServerDefinitions, RepliesTheLoaderAcceptsLoadAsTheyRead) {
    UseFreshDataFolder("definitions-accepted");
    QString good;
    {
        // The engine of the plain reply lives only in this block; each case below builds its own
        // from the built-in catalogues.
        CCephEngine engine;
        ASSERT_EQ(engine.LoadServerDefinitions(ParseDocument(kReply)), 0);
        good = Catalogues(engine);
    }
    const auto element = [](const char* text) { return ParseDocument(text); };

    struct Case {
        const char* what;
        std::function<void(Json::Value&)> change;
        std::function<void(CCephEngine&)> check; // null: the catalogues are those of the plain reply
    };
    // Cases with no check must end in exactly the plain reply's catalogues, so what they add
    // changes nothing: landmark indexes 24, -1 and 80 and measurement 4 are passed over.
    const Case cases[] = {
        {"landmark element for index 24",
         [&](Json::Value& v) {
             v["all_ceph_points"].append(element(
                 R"({"ptMainIndex": 24, "cephPtLeft": {"x": 1, "y": 2}, "cephPtRight": {"x": 3, "y": 4},
                     "part_type": 2, "point_name": "Q"})"));
         },
         nullptr},
        {"landmark elements for indexes -1 and 80",
         [&](Json::Value& v) {
             v["all_ceph_points"].append(element(R"({"ptMainIndex": -1, "point_name": "Q"})"));
             v["all_ceph_points"].append(element(R"({"ptMainIndex": 80, "point_name": "R"})"));
         },
         nullptr},
        {"unknown measurement",
         [&](Json::Value& v) {
             v["all_measurements"].append(
                 element(R"({"MeasureIndex": 4, "requiredPt": [6], "sample_default": ["X", "", "1", "1"]})"));
         },
         nullptr},
        {"part type 64", [](Json::Value& v) { v["all_ceph_points"][0]["part_type"] = 64; },
         [](CCephEngine& e) { EXPECT_EQ(Point(e, 6).part_type, 64); }},
        {"part type -1", [](Json::Value& v) { v["all_ceph_points"][0]["part_type"] = -1; },
         [](CCephEngine& e) { EXPECT_EQ(Point(e, 6).part_type, -1); }},
        {"repeated method type",
         [&](Json::Value& v) {
             v["all_default_ceph_methods"].append(element(R"({"MethodType": 4, "MeasureIdx": [0]})"));
         },
         [](CCephEngine& e) {
             // Types 64 and 3 still give no method, so the list is Steiner+Wits, Downs and the
             // repeat; FindMethod returns the first of the two.
             ASSERT_EQ(e.m_methods.size(), 3u);
             EXPECT_EQ(e.m_methods[2].MethodName, "Steiner+Wits");
             EXPECT_EQ(e.m_methods[2].methMeasure, std::vector<int>{0});
             EXPECT_EQ(e.FindMethod("Steiner+Wits")->methMeasure, std::vector<int>{1}); // the first
         }},
        {"method listing an unknown measurement",
         [](Json::Value& v) { v["all_default_ceph_methods"][0]["MeasureIdx"].append(4); },
         [](CCephEngine& e) {
             ASSERT_NE(e.FindMethod("Steiner+Wits"), nullptr);
             // Measurement 4, unknown to the catalogue, is still kept in the method's list.
             EXPECT_EQ(e.FindMethod("Steiner+Wits")->methMeasure, (std::vector<int>{1, 4}));
         }},
        {"landmark members missing",
         [](Json::Value& v) {
             for (const char* member : {"cephPtLeft", "part_type", "point_name"})
                 v["all_ceph_points"][2].removeMember(member);
         },
         [](CCephEngine& e) {
             const ceph_point_def& a = Point(e, 40);
             // Missing fields fall back to zero and the empty key, while the given cephPtRight is
             // kept; with its key gone, "A" no longer finds a landmark.
             EXPECT_EQ(a.cephPtLeft, CZevraPoint(0, 0));
             EXPECT_EQ(a.cephPtRight, CZevraPoint(32, 33));
             EXPECT_EQ(a.part_type, 0);
             EXPECT_EQ(a.point_name, "");
             EXPECT_EQ(e.GetPointIndexByName("A"), kNoPointIndex);
         }},
        {"landmark without its index is landmark 0",
         [](Json::Value& v) { v["all_ceph_points"][2].removeMember("ptMainIndex"); },
         [](CCephEngine& e) {
             // A missing ptMainIndex reads as 0, so the element writes landmark 0 and landmark 40
             // keeps no key.
             EXPECT_EQ(Point(e, 0).point_name, "A");
             EXPECT_EQ(Point(e, 0).part_type, 1);
             EXPECT_EQ(Point(e, 40).point_name, "");
         }},
        {"measurement members missing",
         [](Json::Value& v) {
             v["all_measurements"][0].removeMember("requiredPt");
             v["all_measurements"][1].removeMember("sample_default");
             v["all_measurements"][1]["requiredPt"] = Json::Value(Json::arrayValue);
         },
         [](CCephEngine& e) {
             std::vector<int> required;
             // No requiredPt gives no slots, and no sample_default gives an empty name.
             ASSERT_TRUE(e.GetMeasureRequiredPoints(1, required));
             EXPECT_TRUE(required.empty());
             QString name = "stale";
             ASSERT_TRUE(e.GetMeasureName(0, name));
             EXPECT_EQ(name, "");
         }},
        {"norm texts cut short", [](Json::Value& v) { v["all_measurements"][0]["sample_default"].resize(1); },
         [](CCephEngine& e) {
             QString name;
             ASSERT_TRUE(e.GetMeasureName(1, name));
             EXPECT_EQ(name, "SNA");
             for (const ceph_measure_def& m : e.m_measures)
                 if (m.MeasureIndex == 1) {
                     // With only the name given, the texts of cells 2 and 3 are empty.
                     EXPECT_EQ(m.cells[2], "");
                     EXPECT_EQ(m.cells[3], "");
                 }
         }},
        {"measurement with nine landmarks",
         [](Json::Value& v) {
             Json::Value& entries = v["all_measurements"][1]["requiredPt"];
             entries = Json::Value(Json::arrayValue);
             for (int i : {7, 26, 6, 40, 41, 42, 2, 3, 4})
                 entries.append(i);
         },
         [](CCephEngine& e) {
             std::vector<int> required;
             ASSERT_TRUE(e.GetMeasureRequiredPoints(0, required));
             // Of nine landmarks given, the first eight are kept.
             EXPECT_EQ(required, (std::vector<int>{7, 26, 6, 40, 41, 42, 2, 3}));
         }},
        {"measurement on landmarks outside the catalogue",
         [](Json::Value& v) { v["all_measurements"][1]["requiredPt"][1] = 39; },
         [](CCephEngine& e) {
             std::vector<int> required;
             ASSERT_TRUE(e.GetMeasureRequiredPoints(0, required));
             // 39 is kept in its slot even though the catalogue has no such landmark.
             EXPECT_EQ(required, (std::vector<int>{7, 39}));
         }},
        {"measurement twice: the later element holds",
         [&](Json::Value& v) {
             v["all_measurements"].append(element(
                 R"({"MeasureIndex": 1, "requiredPt": [6, 7], "sample_default": ["SNA2", "", "80.0", "2.0"]})"));
         },
         [](CCephEngine& e) {
             QString name;
             ASSERT_TRUE(e.GetMeasureName(1, name));
             EXPECT_EQ(name, "SNA2");
         }},
        {"dependency set of eight, one without members, one outside the catalogue",
         [&](Json::Value& v) {
             v["simple_ceph_points"][0]["requiredPt"] = element("[41, 42, 6, 7, 26, 2, 3, 4]");
             v["simple_ceph_points"].append(element(R"({"simplePtIdx": 6})"));
             v["simple_ceph_points"].append(element(R"({"simplePtIdx": 99, "requiredPt": [100]})"));
         },
         [](CCephEngine& e) {
             std::vector<int> members;
             ASSERT_TRUE(e.GetDependencySet(40, members));
             // Of eight members only the first six are kept; a set with no requiredPt is empty,
             // and the set for 99, outside the catalogue, is kept as given.
             EXPECT_EQ(members, (std::vector<int>{41, 42, 6, 7, 26, 2}));
             members.clear();
             EXPECT_TRUE(e.GetDependencySet(6, members));
             EXPECT_TRUE(members.empty());
             EXPECT_TRUE(e.GetDependencySet(99, members));
             EXPECT_EQ(members, std::vector<int>{100});
         }},
        {"empty and repeated keys, a landmark twice",
         [&](Json::Value& v) {
             v["all_ceph_points"][1]["point_name"] = "S";
             v["all_ceph_points"][2]["point_name"] = "";
             v["all_ceph_points"].append(element(R"({"ptMainIndex": 6, "part_type": 4, "point_name": "S"})"));
         },
         [](CCephEngine& e) {
             // The second element for 6 replaces the first whole, so its cephPtLeft falls back to
             // (0, 0).
             EXPECT_EQ(Point(e, 6).part_type, 4); // the later element holds
             EXPECT_EQ(Point(e, 6).cephPtLeft, CZevraPoint(0, 0));
             EXPECT_EQ(Point(e, 7).point_name, "S");
             EXPECT_EQ(Point(e, 40).point_name, "");
             // The key finds one of the two landmarks that hold it, the one the catalogue lists first.
             const int found = e.GetPointIndexByName("S");
             EXPECT_TRUE(found == 6 || found == 7) << found;
         }},
        {"landmark list with unknown, repeated and unusual entries",
         [&](Json::Value& v) {
             v["ceph_meth_points_full"].append(element(R"({"point_index": 99, "measure_type": 4})"));
             v["ceph_meth_points_full"].append(element(R"({"point_index": 6})"));
         },
         [](CCephEngine& e) {
             // Six entries from the reply plus the two appended; an entry without measure_type
             // reads as flag 0.
             ASSERT_EQ(e.m_methodPoints.size(), 8u);
             EXPECT_EQ(e.m_methodPoints[6], (ceph_method_point{99, 4}));
             EXPECT_EQ(e.m_methodPoints[7], (ceph_method_point{6, 0}));
             // Steiner+Wits asks for S, N and A's set members, each entry of S included.
             const std::vector<ceph_method_point> steiner{{6, 3},  {7, 3},  {26, 0}, {40, 3},
                                                          {41, 3}, {42, 3}, {99, 4}, {6, 3}};
             EXPECT_EQ(e.FindMethod("Steiner+Wits")->methPoint, steiner);
         }},
        {"method without its measurement list",
         [](Json::Value& v) { v["all_default_ceph_methods"][3].removeMember("MeasureIdx"); },
         [](CCephEngine& e) {
             ASSERT_NE(e.FindMethod("Downs"), nullptr);
             // A missing MeasureIdx leaves the method kept and named, but with no measurements.
             EXPECT_TRUE(e.FindMethod("Downs")->methMeasure.empty());
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Json::Value reply = ParseDocument(kReply);
        c.change(reply);
        CCephEngine engine; // built-in catalogues, as at sign-in
        Recorder().Clear();
        ASSERT_EQ(engine.LoadServerDefinitions(reply), 0);
        // Every accepted variation still reports type 3 once.
        EXPECT_EQ(Recorder().Messages(),
                  QStringList{"The ceph method isn't supported, the method type is 0x00000003!"});
        if (c.check)
            c.check(engine);
        else
            EXPECT_EQ(Catalogues(engine), good);
    }
}

TEST(ServerDefinitions, ListsOfAnySizeAreReadUpToWhatTheCataloguesCanUse) {
    UseFreshDataFolder("definitions-bounded");
    CCephEngine engine;
    Json::Value reply = ParseDocument(kReply);
    Json::Value& points = reply["all_ceph_points"];
    // 5000 extra elements for landmark 7, named N0 to N4999, come after the reply's three.
    for (int i = 0; i < 5000; ++i) {
        Json::Value extra(Json::objectValue);
        extra["ptMainIndex"] = 7;
        extra["point_name"] = "N" + std::to_string(i);
        points.append(extra);
    }
    Json::Value& list = reply["ceph_meth_points_full"];
    Json::Value& sets = reply["simple_ceph_points"];
    // 20000 list entries and 20000 sets are added to the reply's six entries and one set.
    for (int i = 0; i < 20000; ++i) {
        Json::Value entry(Json::objectValue);
        entry["point_index"] = i % 80;
        entry["measure_type"] = 3;
        list.append(entry);
        Json::Value set(Json::objectValue);
        set["simplePtIdx"] = i;
        sets.append(set);
    }
    Json::Value& methods = reply["all_default_ceph_methods"];
    Json::Value& measures = methods[3]["MeasureIdx"];
    // Downs' element, the fourth, gets 5000 more measurement indexes, then 100 copies of it are
    // appended.
    for (int i = 0; i < 5000; ++i)
        measures.append(i % 2);
    for (int i = 0; i < 100; ++i)
        methods.append(methods[3]);

    Recorder().Clear();
    ASSERT_EQ(engine.LoadServerDefinitions(reply), 0);
    // The first elements of each list are taken, the rest passed over.
    EXPECT_EQ(Point(engine, 7).point_name, QStringLiteral("N252"));
    // The first 256 landmark elements are the reply's three plus N0 to N252, so N252 is the last
    // one written to landmark 7; the shared list and the sets are likewise cut to 256.
    EXPECT_EQ(engine.m_methodPoints.size(), 256u);
    EXPECT_EQ(engine.m_dependencySets.size(), 256u);
    ASSERT_FALSE(engine.m_methods.empty());
    // From 104 method elements at most 64 methods remain; the test asks for no exact count.
    EXPECT_LE(engine.m_methods.size(), 64u);
    // The last method kept is a copy of the extended Downs element, whose 5002 indexes are cut to
    // 1024.
    EXPECT_EQ(engine.m_methods.back().methMeasure.size(), 1024u);
}

TEST(ServerDefinitions, EncipheredRepliesReadAsPlainOnes) {
    UseFreshDataFolder("definitions-enciphered");
    CCephEngine engine;
    // Registers the engine for the cloud reading path; it is unregistered before the engine goes
    // out of scope.
    CloudSetEngine(&engine);
    QByteArray plain(kReply);
    // Pads with spaces to a multiple of 16 bytes, the AES block size: a length of 16k + 5 gets 11
    // spaces, and a multiple of 16 gets none. Spaces are JSON whitespace, so the text parses the
    // same.
    plain.append(QByteArray((16 - plain.size() % 16) % 16, ' '));
    CCloudReply received;
    // Enciphers the padded text with AES-CBC under the given key and IV; the result becomes the
    // body of the received reply.
    const QByteArray cipher =
        OpenSslAesCbc(false, "Zevra-analysis-definitions-key!!", "Zevra-defs-iv!!!", plain);
    received.bytes.assign(cipher.begin(), cipher.end());
    Json::Value reply;
    // Read with its last argument true, the reply must return 0 and give the same document as the
    // plain text.
    ASSERT_EQ(CloudReadJsonReply(received, reply, true), 0);
    CloudSetEngine(nullptr);
    EXPECT_EQ(reply, ParseDocument(kReply));
}
