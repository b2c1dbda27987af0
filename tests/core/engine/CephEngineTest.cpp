/*
 * Exercises the catalogue and storage side of CCephEngine: lookups in the landmark, measurement
 * and dependency tables, loading, saving and deleting norm samples and custom methods in the
 * measurement SQLite file of the current data folder, reopening that file when the folder changes,
 * returning to the built-in definitions, deciphering service replies with a key and IV pair from
 * the profile, and marking the landmarks a method requires. The helpers read files back through
 * the sqlite command line and turn rows into short strings. The C++ filter and its SQL twin
 * restrict checks to the rows these tests write, plus one built-in "Default" row, so the many
 * other built-in rows stay out of the expected strings.
 */
#include "core/engine/CephEngine.h"

#include "core/app/PlovitanApp.h"
#include "core/cloud/CloudEngine.h"
#include "core/platform/Settings.h"

#include "EngineTestSupport.h"
#include "core/database/DatabaseTestSupport.h"
#include "support/TestSupport.h"

#include <QByteArray>
#include <QDir>
#include <QProcess>

#include <gtest/gtest.h>

#include <type_traits>

// The cloud client calls the engine's reply cipher through its interface.
static_assert(
    std::is_same_v<decltype(&CCephEngine::DecipherBuffer), void (CCephEngine::*)(unsigned char*, size_t)>);
// Both signatures must stay the same in-place form, a buffer and its byte count, for the engine's
// method and the interface the cloud client calls.
static_assert(
    std::is_same_v<decltype(&ICloudEngine::DecipherBuffer), void (ICloudEngine::*)(unsigned char*, size_t)>);

namespace {

QString MethodsIn(const QString& dbPath) {
    // Lines of "name|measures" in PID order, that is, in the order the rows were inserted.
    return SqliteCli(dbPath, "SELECT MethodName, methMeasure FROM MeasureMethod ORDER BY PID;");
}

// The rows the tests made, and the built-in "Default" row of MeasureIndex 5 that they meet.
bool IsTestRow(const sample_result_format& row) {
    // Keeps every non-Default row and the Default row of index 5, the one the sample test inserts
    // over.
    return row.SampleName != "Default" || row.MeasureIdx == 5;
}
// The same filter as IsTestRow in SQL, so the checks on the file and on memory cover the same
// rows.
constexpr char kTestRowsSql[] = " WHERE NOT (SampleName = 'Default' AND MeasureIdx <> 5)";

QString SampleNames(const std::vector<sample_result_format>& rows) {
    // Each row becomes "sample/index/cell0/cell2", joined by spaces; an empty name cell leaves
    // "//", as in "Default/5//73.0".
    QStringList names;
    for (const sample_result_format& row : rows)
        if (IsTestRow(row))
            names << QStringLiteral("%1/%2/%3/%4")
                         .arg(row.SampleName)
                         .arg(row.MeasureIdx)
                         .arg(row.cells.at(0), row.cells.at(2));
    return names.join(' ');
}

QStringList MethodNames(const std::vector<ceph_method_def>& methods) {
    QStringList names;
    for (const ceph_method_def& method : methods)
        names << method.MethodName;
    return names;
}

// What a reply of `plain` enciphered under the pair deciphers to: the whole blocks give the plain
// text back; a tail that is not a whole block goes through one zero-filled block of the chain.
QByteArray ExpectedDeciphered(const QByteArray& key, const QByteArray& iv, const QByteArray& received) {
    // whole is the size rounded down to whole 16-byte blocks: 40 bytes give 32 and an 8-byte tail,
    // which is filled with 8 zero bytes to 48, deciphered and cut back to 40. 5 bytes give one
    // block of 5 plus 11 zeros.
    const qsizetype whole = received.size() / 16 * 16;
    QByteArray padded = received;
    if (received.size() > whole)
        padded =
            received.left(whole) + received.mid(whole) + QByteArray(16 - (received.size() - whole), '\0');
    // true deciphers here, while the test enciphers with false; the cut to received.size() drops
    // the bytes that came from the filling.
    return OpenSslAesCbc(true, key, iv, padded).left(received.size());
}

} // namespace

TEST(CephEngine, CatalogueLookups) {
    UseFreshDataFolder("lookups");
    Recorder().Clear();
    CCephEngine engine;
    // 73 is the size of the built-in landmark table that a new engine holds.
    EXPECT_EQ(engine.m_points.size(), 73u); // the built-in rows, replaced here by rows of the test
    // Two rows share key "S" and two have an empty key, so the cases show that name lookups take
    // the first row and are exact about case.
    engine.m_points = {PointRow(0, ""), PointRow(6, "S"), PointRow(7, ""), PointRow(8, "S")};
    engine.m_points[1].cephPtLeft = CZevraPoint(120, 80);
    engine.m_points[1].cephPtRight = CZevraPoint(320, 81);
    engine.m_measures = {MeasureRow(0, ""), MeasureRow(5, "SNA"), MeasureRow(6, "SNA"),
                         MeasureRow(kTitleMeasureIndex, "Measurement")};
    // kNoPointIndex marks an unused slot and is skipped, while 0 is a real landmark index, so the
    // eighth slot adds 0.
    engine.m_measures[1].requiredPt = {6, kNoPointIndex, 7, 40, kNoPointIndex, kNoPointIndex, kNoPointIndex,
                                       0};
    ceph_dependency_set set;
    set.simplePtIdx = 40;
    set.requiredPt = {41, kNoPointIndex, 42, kNoPointIndex, kNoPointIndex, 0};
    engine.m_dependencySets = {set};

    EXPECT_EQ(engine.GetPointIndexByName("S"), 6);
    // "" finds landmark 0, the first row with an empty key; "s" finds nothing because keys are
    // compared exactly.
    EXPECT_EQ(engine.GetPointIndexByName(""), 0); // the first row without a key
    EXPECT_EQ(engine.GetPointIndexByName("s"), kNoPointIndex);
    EXPECT_EQ(engine.GetPointNameByIndex(8), "S");
    EXPECT_EQ(engine.GetPointNameByIndex(24), "");
    EXPECT_EQ(engine.GetPointDisplayName("S"), "Point 6");
    EXPECT_EQ(engine.GetPointDescription("S"), "Description 6");
    EXPECT_EQ(engine.GetPointDescription("x"), "");
    EXPECT_EQ(engine.GetPointLabel(6), "S - Point 6");
    EXPECT_EQ(engine.GetPointLabel(7), " - Point 7");
    EXPECT_EQ(engine.GetPointLabel(24), "");
    EXPECT_EQ(engine.GetPointLeftPos("S"), CZevraPoint(120, 80));
    EXPECT_EQ(engine.GetPointRightPos("S"), CZevraPoint(320, 81));
    EXPECT_EQ(engine.GetPointRightPos("x"), CZevraPoint());

    QString name = "untouched";
    // A failed lookup returns false and leaves the output as it was; the same holds for
    // GetMeasureIndexByName below.
    EXPECT_FALSE(engine.GetMeasureName(4, name));
    EXPECT_EQ(name, "untouched");
    EXPECT_TRUE(engine.GetMeasureName(kTitleMeasureIndex, name));
    EXPECT_EQ(name, "Measurement");
    int index = -1;
    EXPECT_FALSE(engine.GetMeasureIndexByName("sna", index));
    EXPECT_EQ(index, -1);
    EXPECT_TRUE(engine.GetMeasureIndexByName("SNA", index));
    EXPECT_EQ(index, 5);
    // The empty name finds measure 0, whose name is empty.
    EXPECT_TRUE(engine.GetMeasureIndexByName("", index));
    EXPECT_EQ(index, 0);

    struct Case {
        const char* what;
        bool (CCephEngine::*lookup)(int, std::vector<int>&) const;
        int key;
        bool found;
        std::vector<int> appended;
    };
    // Each lookup appends only the used slots in slot order; a known measure whose slots are all
    // unused still reports true. Dependency sets are found by simplePtIdx, so 40 finds the set and
    // 6 does not.
    const Case cases[] = {
        {"required",
         &CCephEngine::GetMeasureRequiredPoints,
         5,
         true,
         {6, 7, 40, 0}}, // slot 7 holds landmark 0
        {"points", &CCephEngine::GetMeasurePoints, 5, true, {6, 7, 40, 0}},
        {"all slots unused", &CCephEngine::GetMeasureRequiredPoints, 0, true, {}},
        {"unknown measure", &CCephEngine::GetMeasureRequiredPoints, 4, false, {}},
        {"dependency set", &CCephEngine::GetDependencySet, 40, true, {41, 42, 0}},
        {"no dependency set", &CCephEngine::GetDependencySet, 6, false, {}},
    };
    for (const Case& c : cases) {
        // Starting from 99 shows that results are appended and the vector is never cleared.
        std::vector<int> points{99}; // appended to, never cleared
        EXPECT_EQ((engine.*c.lookup)(c.key, points), c.found) << c.what;
        std::vector<int> expected{99};
        expected.insert(expected.end(), c.appended.begin(), c.appended.end());
        EXPECT_EQ(points, expected) << c.what;
    }
    EXPECT_TRUE(Recorder().Messages().isEmpty());
}

TEST(CephEngine, NormSamplesAreLoadedSavedAndDeleted) {
    const QString folder = UseFreshDataFolder("samples");
    const QString dbPath = folder + "/measurement/measurements.db";
    {
        // Opening creates the tables in the new file, ready for the direct inserts below.
        CPatientDB db;
        ASSERT_EQ(db.OpenMeasureDB(dbPath), 0);
    }
    // Both rows store the name 'SNA'; the Default row is one the engine replaces with its built-in
    // norm.
    SqliteCli(dbPath,
              "INSERT INTO MeasureSample(SampleName, MeasureIdx, MeasureName, Value, Normal, Standard) "
              "VALUES('Default', 5, 'SNA', '', '82.0', '3.5'), ('Mine', 5, 'SNA', '', '84.0', '3.5');");
    Recorder().Clear();
    CCephEngine engine; // opens the file of the current data folder and reads its norm rows
    // The built-in norms replace the stored "Default" rows, written anew after the others.
    EXPECT_EQ(SampleNames(engine.m_samples), "Mine/5//84.0 Default/5//73.0"); // names blanked
    // ReloadSamples returns the count of rows held, built-in rows included, and keeps the stored
    // names, where the constructor left them blank.
    EXPECT_EQ(engine.ReloadSamples(), 134);                                   // with the other built-in rows
    EXPECT_EQ(SampleNames(engine.m_samples), "Mine/5/SNA/84.0 Default/5//73.0"); // kept as stored
    EXPECT_EQ(engine.ClearSampleNames(), 134);
    engine.m_measures = {MeasureRow(5, "SNA")};
    // Names come from m_measures by measure index, so both rows of index 5 become "SNA".
    engine.NameSampleRows();
    EXPECT_EQ(SampleNames(engine.m_samples), "Mine/5/SNA/84.0 Default/5/SNA/73.0");

    // The existing Mine/5 row is updated in place, keeping its position before Default, while
    // Mine/6 and Its/5 are added at the end; SaveSampleRow then updates Its/5 to 81.0.
    ASSERT_EQ(engine.SaveSampleRows({NormRow("Mine", 5, "SNA", "82.0", "3.5"),
                                     NormRow("Mine", 6, "SNB", "80.0", "3.0"),
                                     NormRow("Its", 5, "SNA", "82.0", "3.5")}),
              0);
    const sample_result_format edited = NormRow("Its", 5, "SNA", "81.0", "3.5");
    ASSERT_EQ(engine.SaveSampleRow(&edited), 0);
    EXPECT_EQ(SqliteCli(dbPath, QStringLiteral("SELECT SampleName, MeasureIdx, Normal FROM MeasureSample%1 "
                                               "ORDER BY PID;")
                                    .arg(kTestRowsSql)),
              "Mine|5|82.0\nDefault|5|73.0\nMine|6|80.0\nIts|5|81.0");

    engine.ReloadSamples();
    // Every Mine row goes, in memory and in the file.
    engine.DeleteSample("Mine");
    EXPECT_EQ(SampleNames(engine.m_samples), "Default/5//73.0 Its/5/SNA/81.0");
    EXPECT_EQ(
        SqliteCli(dbPath,
                  QStringLiteral("SELECT SampleName FROM MeasureSample%1 ORDER BY PID;").arg(kTestRowsSql)),
        "Default\nIts");
    EXPECT_TRUE(Recorder().Messages().isEmpty());

    // A delete that fails leaves the rows in memory as in the file.
    SqliteCli(dbPath,
              "CREATE TRIGGER keep BEFORE DELETE ON MeasureSample BEGIN SELECT RAISE(ABORT, 'kept'); END;");
    engine.DeleteSample("Its");
    EXPECT_EQ(SampleNames(engine.m_samples), "Default/5//73.0 Its/5/SNA/81.0");
    EXPECT_EQ(Recorder().Messages(), QStringList{"Delete measurement sample table failed! Error code: kept"});
}

TEST(CephEngine, MeasurementDatabaseFollowsTheDataFolder) {
    const QString first = UseFreshDataFolder("follow-first");
    const QString second = MakeTestFolder("follow-second");
    QDir(second).mkpath("measurement");
    const QString firstDb = first + "/measurement/measurements.db";
    const QString secondDb = second + "/measurement/measurements.db";
    {
        CPatientDB db;
        ASSERT_EQ(db.OpenMeasureDB(secondDb), 0);
    }
    // The second folder's file is filled directly, with a custom method "Second" and a norm row
    // under another name.
    SqliteCli(secondDb,
              "INSERT INTO MeasureMethod(MethodName, MethodType, numOfPoints, methPoint, numOfMeasure, "
              "methMeasure) VALUES('Second', 64, 1, '6,3;', 1, '2;');"
              "INSERT INTO MeasureSample(SampleName, MeasureIdx, MeasureName, Value, Normal, Standard) "
              "VALUES('SecondNorm', 5, 'stored', '', '80.0', '1.0');");
    Recorder().Clear();

    CCephEngine engine;
    ceph_method_def standard;
    standard.MethodName = "Downs";
    standard.MethodType = 1;
    ceph_method_def custom;
    custom.MethodName = "First";
    custom.MethodType = kCustomMethodType;
    custom.methMeasure = {1};
    // The custom method and the norm row are written to the first folder's file, the one open at
    // construction.
    ASSERT_EQ(engine.SaveMethod(&custom), 0);
    const sample_result_format norm = NormRow("FirstNorm", 5, "", "70.0", "1.0");
    ASSERT_EQ(engine.SaveSampleRow(&norm), 0);
    engine.m_methods = {standard};
    // ReloadCustomMethods keeps the standard entry and appends the custom methods read from the
    // file.
    engine.ReloadCustomMethods();
    engine.ReloadSamples();
    engine.m_measures = {MeasureRow(5, "SNA")};
    EXPECT_EQ(MethodNames(engine.m_methods), QStringList({"Downs", "First"}));
    // A dump of the first file, compared later to show that work in the second folder never writes
    // to it.
    const QString firstContent = SqliteCli(firstDb, ".dump");

    // Another user's folder: the engine reads and writes that user's file only.
    theApp.SetUserDataFolder(second);
    // Reopening reads the new file's custom methods after the kept standard one, and its samples
    // named from m_measures, so 'stored' shows as "SNA".
    ASSERT_EQ(engine.ReopenMeasurementDb(), 0);
    EXPECT_EQ(MethodNames(engine.m_methods), QStringList({"Downs", "Second"}));
    EXPECT_EQ(SampleNames(engine.m_samples), "SecondNorm/5/SNA/80.0 Default/5/SNA/73.0");
    custom.MethodName = "Later";
    ASSERT_EQ(engine.SaveMethod(&custom), 0);
    EXPECT_EQ(MethodsIn(secondDb), "Second|2;\nLater|1;");
    EXPECT_EQ(SqliteCli(firstDb, ".dump"), firstContent);
    EXPECT_TRUE(Recorder().Messages().isEmpty());

    // A folder whose database cannot be opened: nothing of the previous user stays to be saved.
    const QString broken = MakeTestFolder("follow-broken"); // no "measurement" folder
    // This folder has no "measurement" subfolder, so creating the tables fails: one message, no
    // custom methods or samples, and later saves return -1 without touching the second file.
    theApp.SetUserDataFolder(broken);
    EXPECT_EQ(engine.ReopenMeasurementDb(), -1);
    EXPECT_EQ(Recorder().Messages().size(), 1);
    EXPECT_TRUE(
        Recorder().Messages().value(0).startsWith("Create measurement method table failed! Error code: "));
    EXPECT_EQ(MethodNames(engine.m_methods), QStringList{"Downs"});
    EXPECT_TRUE(engine.m_samples.empty());
    EXPECT_EQ(engine.SaveMethod(&custom), -1);
    EXPECT_EQ(MethodsIn(secondDb), "Second|2;\nLater|1;");

    // Without standard methods (before the service's definitions) no custom method is read.
    theApp.SetUserDataFolder(second);
    // With no standard methods held, the reopen reads no custom method even though the file has
    // two; samples are still read.
    engine.m_methods.clear();
    ASSERT_EQ(engine.ReopenMeasurementDb(), 0);
    EXPECT_TRUE(engine.m_methods.empty());
    EXPECT_EQ(SampleNames(engine.m_samples), "SecondNorm/5/SNA/80.0 Default/5/SNA/73.0");
}

TEST(CephEngine, ClearAndInitReturnToTheBuiltInState) {
    UseFreshDataFolder("reinit");
    CCephEngine engine;
    const size_t points = engine.m_points.size(), measures = engine.m_measures.size();
    engine.m_points.push_back(PointRow(6, "S"));
    engine.m_dependencySets.push_back(ceph_dependency_set());
    engine.m_methodPoints.push_back({6, 3});
    engine.m_methods.push_back(ceph_method_def());
    // ClearDefinitions empties all six tables; InitDefinitions restores the built-in landmark and
    // measurement counts but no methods.
    engine.ClearDefinitions();
    EXPECT_TRUE(engine.m_points.empty() && engine.m_measures.empty() && engine.m_samples.empty() &&
                engine.m_methods.empty() && engine.m_methodPoints.empty() && engine.m_dependencySets.empty());
    engine.InitDefinitions();
    EXPECT_EQ(engine.m_points.size(), points);
    EXPECT_EQ(engine.m_measures.size(), measures);
    EXPECT_TRUE(engine.m_methods.empty());
}

TEST(CephEngine, DeciphersServiceRepliesWithTheConfiguredPair) {
    UseFreshDataFolder("cipher");
    CCephEngine engine;
    // The pair the engine uses when the profile's settings are empty.
    const QByteArray defaultKey = "Zevra-analysis-definitions-key!!";
    const QByteArray defaultIv = "Zevra-defs-iv!!!";
    const QByteArray otherKey =
        QByteArray::fromHex("000102030405060708090a0b0c0d0e0f101112131415161718191a1b1c1d1e1f");
    const QByteArray otherIv = QByteArray::fromHex("f0e0d0c0b0a090807060504030201000");
    // 48 bytes are three whole blocks, so the cipher has the same length, as the ASSERT below
    // checks, and can be cut at any length.
    const QByteArray plain = R"({"ret":0,"all_ceph_points":[{"ptMainIndex":6}]} )"; // 48 bytes

    struct Case {
        const char* what;
        QString keySetting, ivSetting;
        QByteArray key, iv;
        int length; // bytes of the received reply handed over
    };
    const Case cases[] = {
        {"built-in pair", "", "", defaultKey, defaultIv, 48},
        {"partial last block", "", "", defaultKey, defaultIv, 40},
        {"less than a block", "", "", defaultKey, defaultIv, 5},
        {"nothing", "", "", defaultKey, defaultIv, 0},
        {"pair from the profile", QString::fromLatin1(otherKey.toHex()), QString::fromLatin1(otherIv.toHex()),
         otherKey, otherIv, 48},
        {"malformed setting keeps the built-in key", "12ab", QString::fromLatin1(otherIv.toHex()), defaultKey,
         otherIv, 32},
    };
    for (const Case& c : cases) {
        {
            // The block closes the profile before the call; the same engine is used in every case,
            // so the settings are read when deciphering, not at construction.
            auto profile = OpenProfile();
            profile->setValue("Engine/ReplyCipherKey", c.keySetting);
            profile->setValue("Engine/ReplyCipherIv", c.ivSetting);
        }
        const QByteArray cipher = OpenSslAesCbc(false, c.key, c.iv, plain);
        ASSERT_EQ(cipher.size(), plain.size());
        // Five guard bytes after the handed-over count show that deciphering writes nothing past
        // it.
        QByteArray received = cipher.left(c.length) + QByteArray("guard");
        engine.DecipherBuffer(reinterpret_cast<unsigned char*>(received.data()),
                              static_cast<size_t>(c.length));
        EXPECT_EQ(received.right(5), "guard") << c.what; // nothing past the count is touched
        EXPECT_EQ(received.left(c.length), ExpectedDeciphered(c.key, c.iv, cipher.left(c.length))) << c.what;
        // Only whole-block lengths give the plain text back; a partial tail deciphers to what
        // ExpectedDeciphered computes.
        if (c.length % 16 == 0) {
            EXPECT_EQ(received.left(c.length), plain.left(c.length)) << c.what;
        }
    }
    engine.DecipherBuffer(nullptr, 16); // nothing happens
    auto profile = OpenProfile();
    // Removing the group restores the built-in pair for any later test.
    profile->remove("Engine");
}

TEST(CephEngine, MethodLookupsAndTheLandmarksAMethodAsksFor) {
    UseFreshDataFolder("methods");
    Recorder().Clear();
    CCephEngine engine;
    // The shared list of landmark index and flag pairs; MarkRequiredPoints copies it into the
    // method in this order.
    engine.m_methodPoints = {{6, 1}, {7, 2}, {28, 1}, {40, 0}, {41, 2}, {61, 0}, {8, 3}};
    engine.m_measures = {MeasureRow(1, "SNA"), MeasureRow(2, "MP"),
                         MeasureRow(kTitleMeasureIndex, "Measurement")};
    engine.m_measures[0].requiredPt = {
        6, 7, 40, kNoPointIndex, kNoPointIndex, kNoPointIndex, kNoPointIndex, kNoPointIndex};
    engine.m_measures[1].requiredPt = {61,
                                       kNoPointIndex,
                                       kNoPointIndex,
                                       kNoPointIndex,
                                       kNoPointIndex,
                                       kNoPointIndex,
                                       kNoPointIndex,
                                       kNoPointIndex};
    ceph_dependency_set set;
    set.simplePtIdx = 40;
    // Landmark 40 has this set of further landmarks.
    set.requiredPt = {41, 28, 61, 99, kNoPointIndex, kNoPointIndex}; // 99 is not in the shared list
    engine.m_dependencySets = {set};

    struct Case {
        QString name;
        CephMethodType type;
        std::vector<int> measures;
        std::vector<int> flags; // of the shared list's landmarks, in its order
    };
    // As the cases show, the method type sets the flags: the first type marks everything 3; the
    // Steiner+Wits type marks everything 3 except two landmarks; the cervical type sets everything
    // to 0 and only required landmarks to 3; a custom type keeps the shared flags, and the title
    // index and 77 require nothing.
    const Case cases[] = {
        {"Downs", 0x1, {1}, {3, 3, 3, 3, 3, 3, 3}},
        {"Steiner+Wits", 0x4, {1}, {3, 3, 1, 3, 3, 0, 3}},    // Menton and T Point keep their flags
        {"Steiner+Wits", 0x4, {1, 2}, {3, 3, 1, 3, 3, 3, 3}}, // unless a measurement needs them
        {"Cervical measurement", 0x400000, {2}, {0, 0, 0, 0, 0, 3, 0}},
        {"Mine", kCustomMethodType, {kTitleMeasureIndex, 77}, {1, 2, 1, 0, 2, 0, 3}}, // nothing required
        {"Mine", 0x400000, {}, {0, 0, 0, 0, 0, 0, 0}}, // the type decides, not the name
    };
    for (const Case& c : cases) {
        ceph_method_def method;
        method.MethodName = c.name;
        method.MethodType = c.type;
        method.methMeasure = c.measures;
        // The preset entry is replaced, not merged, as the indexes check below shows.
        method.methPoint = {{1, 1}};
        engine.MarkRequiredPoints(&method);
        std::vector<int> flags, indexes;
        for (const ceph_method_point& p : method.methPoint) {
            flags.push_back(p.measure_type);
            indexes.push_back(p.point_index);
        }
        EXPECT_EQ(indexes, (std::vector<int>{6, 7, 28, 40, 41, 61, 8})) << c.name.toStdString();
        EXPECT_EQ(flags, c.flags) << c.name.toStdString() << " measures " << c.measures.size();
    }

    ceph_method_def downs, mine, second;
    downs.MethodName = "Downs";
    downs.MethodType = 1;
    downs.methMeasure = {1, 2};
    mine.MethodName = "Mine";
    mine.MethodType = kCustomMethodType;
    second.MethodName = "Downs";
    second.MethodType = 2;
    engine.m_methods = {downs, mine, second};
    // Names are matched exactly and the first entry with a name wins; the pointers point into
    // m_methods itself.
    EXPECT_EQ(engine.FindMethod("Downs"), &engine.m_methods[0]); // the first of a name
    EXPECT_EQ(engine.FindMethod("downs"), nullptr);
    EXPECT_EQ(engine.GetMethodType("Mine"), kCustomMethodType);
    EXPECT_EQ(engine.GetMethodType("Tweed"), kNoMethodType);
    EXPECT_EQ(engine.GetMethodMeasures("Downs"), &engine.m_methods[0].methMeasure);
    EXPECT_EQ(engine.GetMethodPoints("Mine"), &engine.m_methods[1].methPoint);
    EXPECT_EQ(engine.GetMethodPoints("None"), nullptr);
    EXPECT_EQ(engine.GetMethodMeasures("None"), nullptr);

    // Only exact names of the fixed set count; a case change, a trailing space or a shortened name
    // does not.
    for (const char* name :
         {"Downs", "Steiner+Wits", "Ricketts(s2)", "Zevra", "Zevra2", "Cervical measurement"})
        EXPECT_TRUE(engine.IsStandardMethodName(name)) << name;
    for (const char* name : {"downs", "Ricketts", "Zevra ", "", "Mine"})
        EXPECT_FALSE(engine.IsStandardMethodName(name)) << name;

    // The custom methods come again from the file, after the others.
    ASSERT_EQ(engine.SaveMethod(&mine), 0);
    // The reload drops every custom entry held in memory and appends those in the file after the
    // standard ones: {Downs, Mine, Downs} plus this copy becomes Downs, Downs, Mine.
    engine.m_methods.push_back(mine); // an edited copy that is dropped by the reload
    engine.ReloadCustomMethods();
    EXPECT_EQ(MethodNames(engine.m_methods), QStringList({"Downs", "Downs", "Mine"}));
    EXPECT_TRUE(Recorder().Messages().isEmpty());
}
