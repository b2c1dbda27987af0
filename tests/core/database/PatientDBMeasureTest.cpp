/*
 * Checks CPatientDB's measurement-method and measurement-sample storage against a real SQLite
 * file, and reads the file back with the sqlite3 program through SqliteCli rather than through the
 * class. The helpers build method definitions and sample rows, and open a fresh measurements.db
 * with the shared Recorder cleared, so that each test sees only its own messages. The save calls
 * pick insert, update or no write from what the Compare calls return, and the tests follow that
 * choice together with the stored "a,b;" and "n;" list texts. They also cover renames and deletes
 * over duplicate names, the two list parsers, rollback of failing multi-row saves, and the message
 * and return value of each operation once its table is gone.
 */
#include "core/database/PatientDB.h"

#include "core/engine/CephCatalogue.h"
#include "core/tracing/MethodResult.h"

#include "DatabaseTestSupport.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <utility>

namespace {

// The Recorder is cleared before the open, so an open failure is still recorded. EXPECT is used
// instead of ASSERT because gtest's ASSERT macros only work in functions returning void, so the
// path is returned even after a failed open.
QString OpenFresh(CPatientDB& db, const QString& name) {
    const QString path = MakeTestFolder(name) + "/measurements.db";
    Recorder().Clear();
    EXPECT_EQ(db.OpenMeasureDB(path), 0);
    return path;
}

// Every method built here carries kCustomMethodType, which the stored MethodType column reads back
// as 64 in the expectations below.
ceph_method_def Method(const QString& name, std::vector<ceph_method_point> points,
                       std::vector<int> measures) {
    ceph_method_def method;
    method.MethodName = name;
    method.MethodType = kCustomMethodType;
    method.methPoint = std::move(points);
    method.methMeasure = std::move(measures);
    return method;
}

// The four cells are, in order, the MeasureName, Value, Normal and Standard columns, as the
// Samples query and the loaded row checked later show.
sample_result_format Row(const QString& sample, int index, const QString& name, const QString& value,
                         const QString& norm, const QString& sd) {
    sample_result_format row;
    row.SampleName = sample;
    row.MeasureIdx = index;
    row.cells = {name, value, norm, sd};
    return row;
}

// SqliteCli joins columns with "|" and rows with a newline and adds no trailing newline. ORDER BY
// PID gives the rows in insertion order.
QString Methods(const QString& path) {
    return SqliteCli(path, "SELECT MethodName, MethodType, numOfPoints, methPoint, numOfMeasure, methMeasure "
                           "FROM MeasureMethod ORDER BY PID;");
}

// The whole content as the sqlite3 program writes it out (the header's change counter aside,
// which a rolled-back write may advance).
QString Dump(const QString& path) {
    return SqliteCli(path, ".dump");
}

// Selects the same six columns that Row fills, so a stored row reads exactly like the Row call
// that produced it.
QString Samples(const QString& path) {
    return SqliteCli(path, "SELECT SampleName, MeasureIdx, MeasureName, Value, Normal, Standard "
                           "FROM MeasureSample ORDER BY PID;");
}

} // namespace

// Saves three methods: one with two points and measures beyond 16 bits, one with empty lists, and
// one whose name holds quotes and SQL text. All three must come back from the file unchanged.
TEST(PatientDBMeasure, MethodsRoundTripThroughTheFile) {
    CPatientDB db;
    const QString path = OpenFresh(db, "methods-roundtrip");
    // 0xFFFF and 0x10000 show that measure numbers above 16 bits are kept; they read back as 65535
    // and 65536.
    const ceph_method_def mine = Method("Mine", {{5, 3}, {7, 1}}, {12, 40, 0xFFFF, 0x10000});
    const ceph_method_def empty = Method("Empty", {}, {});
    const ceph_method_def quoted = Method("O'Neil 分析'; DROP TABLE MeasureMethod;--", {{65, 2}}, {146});
    for (const ceph_method_def* method : {&mine, &empty, &quoted})
        ASSERT_EQ(db.SaveMeasureMethod(method), 0);
    // Each point is stored as "x,y;" and each measure as "n;", each with a trailing semicolon, and
    // both counts have their own columns. Empty lists store a count of 0 and an empty text.
    EXPECT_EQ(Methods(path), "Mine|64|2|5,3;7,1;|4|12;40;65535;65536;\n"
                             "Empty|64|0||0|\n"
                             "O'Neil 分析'; DROP TABLE MeasureMethod;--|64|1|65,2;|1|146;");

    // Rows another program version wrote: a standard method, and "McNamara" kept as custom.
    SqliteCli(path,
              "INSERT INTO MeasureMethod(MethodName, MethodType, numOfPoints, methPoint, numOfMeasure, "
              "methMeasure) VALUES('Downs', 1, 1, '6,3;', 1, '0;'), ('McNamara', 64, 1, '6,3;', 1, '0;');");
    std::vector<ceph_method_def> loaded(1); // appended to, never cleared
    // The call returns 5, the number of stored rows, but only the three methods saved above are
    // appended. Neither the "Downs" row nor the "McNamara" row reaches the vector, so its size
    // goes from 1 to 4.
    EXPECT_EQ(db.LoadCustomMethods(&loaded), 5);
    ASSERT_EQ(loaded.size(), 4u);
    for (int i = 0; i < 3; ++i) {
        // std::array deduces an array of three pointers, so index i picks the method saved i-th.
        const ceph_method_def& expected = *std::array{&mine, &empty, &quoted}[i];
        // i + 1 skips the element the vector held before loading.
        EXPECT_EQ(loaded[i + 1].MethodName, expected.MethodName);
        EXPECT_EQ(loaded[i + 1].MethodType, kCustomMethodType);
        EXPECT_EQ(loaded[i + 1].methPoint, expected.methPoint);
        EXPECT_EQ(loaded[i + 1].methMeasure, expected.methMeasure);
    }
    EXPECT_TRUE(Recorder().Messages().isEmpty());
}

// CompareMeasureMethod returns 8 when no row has the name, 4 when the stored lists are equal and 2
// when they differ. SaveMeasureMethod inserts, writes nothing or updates accordingly.
TEST(PatientDBMeasure, SavingAMethodInsertsUpdatesOrWritesNothing) {
    CPatientDB db;
    const QString path = OpenFresh(db, "methods-save");
    ceph_method_def mine = Method("Mine", {{5, 3}, {7, 1}}, {12, 40});
    EXPECT_EQ(db.CompareMeasureMethod(&mine), 8);
    ASSERT_EQ(db.SaveMeasureMethod(&mine), 0);
    EXPECT_EQ(db.CompareMeasureMethod(&mine), 4);

    // The same lists: the file is not touched at all.
    const QByteArray before = ReadFileBytes(path);
    EXPECT_EQ(db.SaveMeasureMethod(&mine), 0);
    EXPECT_EQ(ReadFileBytes(path), before);

    // Other lists: both lists and counts are rewritten; the stored type stays.
    SqliteCli(path, "UPDATE MeasureMethod SET MethodType=77;");
    mine.methPoint = {{5, 3}};
    mine.methMeasure = {12, 40, 41};
    EXPECT_EQ(db.CompareMeasureMethod(&mine), 2);
    ASSERT_EQ(db.SaveMeasureMethod(&mine), 0);
    // Both counts follow the new lists: 1 point and 3 measures, while the type stays 77.
    EXPECT_EQ(Methods(path), "Mine|77|1|5,3;|3|12;40;41;");

    // A name stored twice: reported, both rows go and the method is stored once.
    SqliteCli(path, "INSERT INTO MeasureMethod(MethodName, MethodType, numOfPoints, methPoint, numOfMeasure, "
                    "methMeasure) VALUES('Mine', 64, 0, '', 0, '');");
    mine.methMeasure = {1};
    ASSERT_EQ(db.SaveMeasureMethod(&mine), 0);
    EXPECT_EQ(Recorder().Messages(), QStringList{"Search measurement method table, Mine has existed!"});
    EXPECT_EQ(Methods(path), "Mine|64|1|5,3;|1|1;");
}

// Two rows share the name "A", so rename and delete must act on both and leave "B" alone. The
// quote in the new name must be stored as given.
TEST(PatientDBMeasure, RenameAndDeleteTouchEveryRowOfTheNameOnly) {
    CPatientDB db;
    const QString path = OpenFresh(db, "methods-rename");
    SqliteCli(path, "INSERT INTO MeasureMethod(MethodName, MethodType, numOfPoints, methPoint, numOfMeasure, "
                    "methMeasure) VALUES('A', 64, 0, '', 1, '1;'), ('B', 64, 0, '', 1, '2;'), "
                    "('A', 64, 0, '', 1, '3;');");
    ASSERT_EQ(db.RenameMeasureMethod("A", "It's new"), 0);
    EXPECT_EQ(SqliteCli(path, "SELECT MethodName, methMeasure FROM MeasureMethod ORDER BY PID;"),
              "It's new|1;\nB|2;\nIt's new|3;");
    ASSERT_EQ(db.RenameMeasureMethod("nobody", "C"), 0); // matches nothing, still done
    ASSERT_EQ(db.DeleteMeasureMethod("It's new"), 0);
    EXPECT_EQ(SqliteCli(path, "SELECT MethodName, methMeasure FROM MeasureMethod ORDER BY PID;"), "B|2;");
    EXPECT_TRUE(Recorder().Messages().isEmpty());
}

// n caps how many values ParseIntList reads and how many pairs ParseIntPairList reads. An n of 0
// or less reads everything. For "5,3;7,1;" with n=1 that gives the single value 5 but the whole
// pair (5,3).
TEST(PatientDBMeasure, StoredListsParse) {
    struct Case {
        const char* text;
        int n;
        std::vector<int> values;              // ParseIntList
        std::vector<ceph_method_point> pairs; // ParseIntPairList
    };
    // Both "," and ";" end a number, and pairs are made from consecutive numbers whatever
    // separates them: "12;40;" gives (12,40). A number too large is clamped to 2147483647.
    const Case cases[] = {
        {"5,3;7,1;", 2, {5, 3}, {{5, 3}, {7, 1}}},
        {"5,3;7,1;", 1, {5}, {{5, 3}}},
        {"1,2;3", 0, {1, 2, 3}, {{1, 2}}}, // a first number without its second is dropped
        {"12;40;", 0, {12, 40}, {{12, 40}}},
        {"12;4", 5, {12, 4}, {{12, 4}}},
        {"-5;", 0, {5}, {}},             // the minus sign is passed over
        {"7x8;9", -1, {7, 9}, {{7, 9}}}, // digits inside a number's tail are not a new number
        {"99999999999;1", 0, {2147483647, 1}, {{2147483647, 1}}},
        {"", 3, {}, {}},
    };
    for (const Case& c : cases) {
        // The vector starts with 42 to show that parsed values are appended behind it.
        std::vector<int> values{42};
        CPatientDB::ParseIntList(c.text, c.n, &values);
        std::vector<int> expected{42};
        expected.insert(expected.end(), c.values.begin(), c.values.end());
        EXPECT_EQ(values, expected) << c.text << " n=" << c.n;
        std::vector<ceph_method_point> pairs;
        CPatientDB::ParseIntPairList(c.text, c.n, &pairs);
        EXPECT_EQ(pairs, c.pairs) << c.text << " n=" << c.n;
    }
    std::vector<int> values;
    // A null text parses to nothing and is not an error.
    CPatientDB::ParseIntList(nullptr, 0, &values);
    EXPECT_TRUE(values.empty());
}

// CompareMeasureSample returns 1 when the sample has no row at that index, 2 when its texts differ
// and 4 when they are equal. The check looks only at the row with the same sample name and index,
// so texts equal to "Default" still count as new for "Mine".
TEST(PatientDBMeasure, NormRowsOfEachSampleAreKeptAsSaved) {
    CPatientDB db;
    const QString path = OpenFresh(db, "samples-save");
    ASSERT_EQ(db.SaveMeasureSamples(
                  {Row("Default", 5, "SNA", "", "82.0", "3.5"), Row("Default", 6, "SNB", "", "80.0", "3.0")}),
              0);

    struct Step {
        sample_result_format row;
        int compareBefore;
        const char* mineAfter; // the stored rows of "Mine"
    };
    const Step steps[] = {
        // The same texts as "Default": still stored, or "Mine" would be left without its row.
        {Row("Mine", 5, "SNA", "", "82.0", "3.5"), 1, "Mine|5|SNA||82.0|3.5"},
        {Row("Mine", 5, "SNA", "", "84.0", "3.5"), 2, "Mine|5|SNA||84.0|3.5"},
        // Edited back to the values of "Default": the edit is written, not dropped.
        {Row("Mine", 5, "SNA", "", "82.0", "3.5"), 2, "Mine|5|SNA||82.0|3.5"},
        {Row("Mine", 5, "SNA", "x", "82.0", "3.5"), 2, "Mine|5|SNA|x|82.0|3.5"},
        {Row("Mine", 5, "It's", "x", "82.0", "3.5"), 2, "Mine|5|It's|x|82.0|3.5"},
        {Row("Mine", 6, "SNB", "", "80.0", "3.0"), 1, "Mine|5|It's|x|82.0|3.5\nMine|6|SNB||80.0|3.0"},
    };
    for (const Step& step : steps) {
        // mineAfter is streamed as the failure message to tell the steps apart.
        EXPECT_EQ(db.CompareMeasureSample(&step.row), step.compareBefore) << step.mineAfter;
        ASSERT_EQ(db.SaveMeasureSample(&step.row), 0);
        EXPECT_EQ(db.CompareMeasureSample(&step.row), 4);
        EXPECT_EQ(SqliteCli(path, "SELECT SampleName, MeasureIdx, MeasureName, Value, Normal, Standard FROM "
                                  "MeasureSample WHERE SampleName='Mine' ORDER BY PID;"),
                  step.mineAfter);
    }
    // None of the edits to "Mine" may reach the "Default" rows.
    EXPECT_EQ(SqliteCli(path, "SELECT group_concat(Normal) FROM MeasureSample WHERE SampleName='Default';"),
              "82.0,80.0");

    // An equal row writes nothing at all.
    const QByteArray before = ReadFileBytes(path);
    // The last step's row is stored as it stands, so Compare gives 4 and the file bytes must not
    // change.
    ASSERT_EQ(db.SaveMeasureSample(&steps[5].row), 0);
    EXPECT_EQ(ReadFileBytes(path), before);

    std::vector<sample_result_format> loaded;
    // Rows load in PID order, Default 5, Default 6, Mine 5, Mine 6, so index 2 is the edited
    // "Mine" row.
    EXPECT_EQ(db.LoadMeasureSamples(&loaded), 4);
    ASSERT_EQ(loaded.size(), 4u);
    EXPECT_EQ(loaded[2].SampleName, "Mine");
    EXPECT_EQ(loaded[2].MeasureIdx, 5);
    EXPECT_EQ(loaded[2].cells, (std::vector<QString>{"It's", "x", "82.0", "3.5"}));

    // Deleting by sample name removes both "Mine" rows, at indexes 5 and 6.
    ASSERT_EQ(db.DeleteMeasureSample("Mine"), 0);
    EXPECT_EQ(Samples(path), "Default|5|SNA||82.0|3.5\nDefault|6|SNB||80.0|3.0");
    EXPECT_TRUE(Recorder().Messages().isEmpty());
}

TEST(PatientDBMeasure, AFailedSaveLeavesTheFileAsItWas) {
    CPatientDB db;
    const QString path = OpenFresh(db, "samples-fail");
    ASSERT_EQ(
        db.SaveMeasureSamples({Row("Mine", 1, "a", "", "1.0", "1.0"), Row("Mine", 2, "b", "", "2.0", "1.0")}),
        0);
    // The trigger aborts any insert of index 9, which makes the third row of the next batch fail
    // after two rows have been written.
    SqliteCli(path, "CREATE TRIGGER refuse BEFORE INSERT ON MeasureSample WHEN NEW.MeasureIdx = 9 "
                    "BEGIN SELECT RAISE(ABORT, 'no row 9'); END;");
    // A dump is compared instead of the raw bytes because a rolled-back write may still advance
    // the header's change counter.
    const QString before = Dump(path);

    // The first row is updated and the second inserted before the third fails: all undone.
    EXPECT_EQ(
        db.SaveMeasureSamples({Row("Mine", 1, "a", "", "5.0", "1.0"), Row("Mine", 3, "c", "", "3.0", "1.0"),
                               Row("Mine", 9, "z", "", "9.0", "1.0")}),
        -1);
    EXPECT_EQ(Recorder().Messages(),
              QStringList{"Insert measurement sample table failed! Error code: no row 9"});
    EXPECT_EQ(Dump(path), before);

    // A row without its four texts is refused before anything is written.
    Recorder().Clear();
    sample_result_format three = Row("Mine", 1, "a", "", "7.0", "1.0");
    three.cells.pop_back();
    // The batch is refused even though its first row is valid, so the cell count is checked for
    // every row before the first write. Four calls refuse the row but only two messages are
    // recorded.
    EXPECT_EQ(db.SaveMeasureSamples({Row("Mine", 2, "b", "", "8.0", "1.0"), three}), -1);
    EXPECT_EQ(db.SaveMeasureSample(&three), -1);
    EXPECT_EQ(db.InsertMeasureSample(&three), -1);
    EXPECT_EQ(db.UpdateMeasureSample(&three), -1);
    EXPECT_EQ(Recorder().Messages(), QStringList({"Search measurement sample number was invalid!",
                                                  "Search measurement sample number was invalid!"}));
    EXPECT_EQ(Dump(path), before);

    // A method whose insert fails after its duplicates were deleted keeps the duplicates.
    SqliteCli(path, "INSERT INTO MeasureMethod(MethodName, MethodType, numOfPoints, methPoint, numOfMeasure, "
                    "methMeasure) VALUES('M', 64, 0, '', 0, ''), ('M', 64, 0, '', 0, '');"
                    "CREATE TRIGGER refuseMethod BEFORE INSERT ON MeasureMethod "
                    "BEGIN SELECT RAISE(ABORT, 'read only'); END;");
    const QString withMethods = Dump(path);
    Recorder().Clear();
    const ceph_method_def method = Method("M", {{1, 3}}, {1});
    EXPECT_EQ(db.SaveMeasureMethod(&method), -1);
    EXPECT_EQ(Recorder().Messages(),
              QStringList({"Search measurement method table, M has existed!",
                           "Insert measurement method failed! Error code: read only"}));
    // The equal dump shows that the deletion of the duplicates was rolled back together with the
    // failed insert.
    EXPECT_EQ(Dump(path), withMethods);
    EXPECT_EQ(SqliteCli(path, "PRAGMA integrity_check;"), "ok");
}

// With both tables dropped, each operation must fail with its own message, naming the missing
// table.
TEST(PatientDBMeasure, EveryOperationReportsAFailingStatement) {
    CPatientDB db;
    const QString path = OpenFresh(db, "measure-broken");
    SqliteCli(path, "DROP TABLE MeasureMethod; DROP TABLE MeasureSample;");
    Recorder().Clear();
    const ceph_method_def method = Method("M", {}, {});
    const sample_result_format row = Row("S", 1, "", "", "", "");
    std::vector<ceph_method_def> methods;
    std::vector<sample_result_format> rows;
    const QString methodTable = " Error code: no such table: MeasureMethod";
    const QString sampleTable = " Error code: no such table: MeasureSample";
    // A braced initializer list evaluates its elements in order, so the calls run top to bottom
    // and the messages line up index by index.
    const std::pair<int, QString> cases[] = {
        {db.LoadCustomMethods(&methods), "Search total measurement method failed!" + methodTable},
        {db.CompareMeasureMethod(&method), "Search measurement method table failed!" + methodTable},
        {db.SaveMeasureMethod(&method), "Search measurement method table failed!" + methodTable},
        {db.InsertMeasureMethod(&method), "Insert measurement method failed!" + methodTable},
        {db.UpdateMeasureMethod(&method), "Update measurement method table failed!" + methodTable},
        {db.RenameMeasureMethod("M", "N"), "Rename measurement method failed!" + methodTable},
        {db.DeleteMeasureMethod("M"), "Delete measurement method table failed!" + methodTable},
        {db.LoadMeasureSamples(&rows), "Search measurement sample table failed!" + sampleTable},
        {db.CompareMeasureSample(&row), "Search measurement sample table failed!" + sampleTable},
        {db.SaveMeasureSample(&row), "Search measurement sample table failed!" + sampleTable},
        {db.InsertMeasureSample(&row), "Insert measurement sample table failed!" + sampleTable},
        {db.UpdateMeasureSample(&row), "Update measurement sample table failed!" + sampleTable},
        {db.DeleteMeasureSample("S"), "Delete measurement sample table failed!" + sampleTable},
    };
    const QStringList messages = Recorder().Messages();
    ASSERT_EQ(messages.size(), static_cast<qsizetype>(std::size(cases)));
    for (size_t i = 0; i < std::size(cases); ++i) {
        // The two Compare calls, at indexes 1 and 8, record the failure but return 0 instead of
        // -1.
        const bool compare = i == 1 || i == 8;
        EXPECT_EQ(cases[i].first, compare ? 0 : -1) << i;
        EXPECT_EQ(messages[static_cast<qsizetype>(i)], cases[i].second);
    }
    // Failed loads append nothing to their vectors.
    EXPECT_TRUE(methods.empty());
    EXPECT_TRUE(rows.empty());
}
