/*
 * Exercises CPatientDB's patient and progress tables in a fresh patients.db. It covers id and
 * index allocation, wildcard search, counting and paging, exact matching of names chosen from a
 * list, verbatim round trips of awkward texts, progress ordering, updates and deletes,
 * all-or-nothing inserts and failure reporting. The helpers build records with fixed field values,
 * reduce result vectors to names or indexes for compact comparison, and turn a text into a search
 * term that matches it literally. Setup rows go in through CPatientDB's own Exec, with optional
 * SqlParam values, and several final states are read with the sqlite3 program after
 * ClosePatientDB.
 */
#include "core/database/PatientDB.h"

#include "DatabaseTestSupport.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>

namespace {

// PatientDir is given a value, yet the stored and searched rows show it empty, so the tests can
// see that the field is not written.
CPatient MakePatient(const QString& name, const QString& birthday = "2000-01-01",
                     const QString& doctor = "Doc", const QString& clinic = "Clinic") {
    CPatient patient;
    patient.PatientName = name;
    patient.PatientBirthday = birthday;
    patient.PatientAge = "18";
    patient.PatientGender = "1";
    patient.PatientDir = "/ignored";
    patient.PatientDate = "2024-05-06";
    patient.PatientDoctor = doctor;
    patient.PatientClinic = clinic;
    patient.LastTime = "2024-05-06 07:08:09";
    return patient;
}

// The file names are derived from the progress name, so "Initial" gets "Initial.jpg" and
// "Initial.pt".
CPatientProcess MakeProcess(const QString& name, const QString& doctor = "Doc") {
    CPatientProcess process;
    process.ProcessName = name;
    process.ImagePath = name + ".jpg";
    process.PtPath = name + ".pt";
    process.DoctorName = doctor;
    return process;
}

// Reduces a result to its names in result order, so order and content are compared in one check.
QStringList Names(const std::vector<CPatient>& patients) {
    QStringList names;
    for (const CPatient& patient : patients)
        names << patient.PatientName;
    return names;
}

// Reduces progress records to their ProcessIndex values in vector order.
QList<int> Indexes(const std::vector<CPatientProcess>& processes) {
    QList<int> indexes;
    for (const CPatientProcess& process : processes)
        indexes << process.ProcessIndex;
    return indexes;
}

// A search term that finds the text as it stands: its wildcard characters each as a set of one.
QString Literally(const QString& text) {
    QString term;
    for (const QChar ch : text)
        term += ch == '*' || ch == '?' || ch == '[' ? QStringLiteral("[%1]").arg(ch) : QString(ch);
    return term;
}

// A fresh "patients.db" opened on `db`.
QString OpenFresh(CPatientDB& db, const QString& name) {
    // Unlike the measurement helper, this one does not clear the Recorder, so tests that check
    // messages clear it first.
    const QString path = MakeTestFolder(name) + "/patients.db";
    EXPECT_EQ(db.OpenPatientDB(path), 0);
    return path;
}

} // namespace

TEST(PatientDBPatients, IdsAreTheLargestStoredPlusOne) {
    Recorder().Clear();
    CPatientDB db;
    const QString path = OpenFresh(db, "ids");
    // On empty tables both the next patient id and the next progress index start at 0.
    EXPECT_EQ(db.GetNextPatientID(), 0);
    EXPECT_EQ(db.GetNextProcessIndex(), 0);
    CPatient first = MakePatient("first");
    ASSERT_EQ(db.InsertPatient(&first), 0);
    EXPECT_EQ(first.PatientID, 0);

    // Ids 5 and 1 are inserted directly. The next id is then 6, the largest plus one, and not 3,
    // the row count.
    ASSERT_TRUE(
        db.Exec("INSERT INTO PatientName(PatientID, PatientName, PatientBirthday, PatientAge, "
                "PatientGender, PatientDir, PatientDate, PatientDoctor) VALUES(5, 'five', '', '', '', '', "
                "'', ''), (1, 'one', '', '', '', '', '', '')"));
    CPatient a = MakePatient("A");
    a.Processes = {MakeProcess("Initial"), MakeProcess("Final")};
    // The 99 set here is overwritten with the patient's new id, 6.
    a.Processes[0].PatientID = 99;
    ASSERT_EQ(db.InsertPatient(&a), 0);
    EXPECT_EQ(a.PatientID, 6);
    EXPECT_EQ(a.Processes[0].PatientID, 6);
    EXPECT_EQ(Indexes(a.Processes), (QList<int>{0, 1}));

    // Progress indexes count over all patients.
    CPatientProcess b = MakeProcess("Initial");
    // Index 2 follows the two progresses of patient 6, so indexes are counted over the whole
    // progress table, not per patient.
    ASSERT_EQ(db.InsertProcess(1, &b), 0);
    EXPECT_EQ(b.PatientID, 1);
    EXPECT_EQ(b.ProcessIndex, 2);

    // The largest id is given out again once its patient is gone.
    ASSERT_EQ(db.DeletePatient(&a), 0);
    EXPECT_EQ(db.GetNextPatientID(), 6);
    db.ClosePatientDB();
    // Patient 6's progress rows are still there after its deletion.
    EXPECT_EQ(SqliteCli(path, "SELECT PatientID, ProcessType, ProcessIndex, ProcessName, ImagePath, PtPath, "
                              "DoctorName FROM PatientProcess ORDER BY PID;"),
              "6|0|0|Initial|Initial.jpg|Initial.pt|Doc\n6|0|1|Final|Final.jpg|Final.pt|Doc\n"
              "1|0|2|Initial|Initial.jpg|Initial.pt|Doc");
    // PatientDir reads empty although MakePatient set "/ignored", while LastTime is stored as
    // given.
    EXPECT_EQ(SqliteCli(path, "SELECT PatientDir, LastTime FROM PatientName WHERE PatientName = 'first';"),
              "|2024-05-06 07:08:09");
    EXPECT_TRUE(Recorder().Messages().isEmpty());
}

// Terms match anywhere in a value and are case-sensitive; empty terms match every row. "AL"
// differs from "al" and "a l" has a space inside, so neither matches "al".
TEST(PatientDBPatients, SearchFindsTermsAnywhereCaseSensitiveWithTheirWildcards) {
    CPatientDB db;
    OpenFresh(db, "search");
    const CPatient rows[] = {
        MakePatient("al", "2010-01-01", "Dr. Wu", "North"),
        MakePatient("alpha", "2009-05-05", "Dr. Wu", "South"),
        MakePatient("Beta al", "2010-12-12", "Dr. Li", "North Clinic"),
        MakePatient("a l", "1999-01-01", "Dr. Wu", "North"),
        MakePatient("AL", "2010-02-02", "dr. wu", ""),
        MakePatient("50% *off* [x]? 'q'", "1980-01-01", "Dr. [Li]", "?"),
    };
    for (CPatient patient : rows)
        ASSERT_EQ(db.InsertPatient(&patient), 0);
    // A NULL clinic tells the cases apart: a lone "*" still keeps "AL", while a clinic term of
    // "?", which needs at least one character, drops it.
    ASSERT_TRUE(db.Exec("UPDATE PatientName SET PatientClinic = NULL WHERE PatientName = 'AL'"));
    const QStringList all = {"al", "alpha", "Beta al", "a l", "AL", "50% *off* [x]? 'q'"};

    struct Case {
        QString name, birthday, doctor, clinic;
        QStringList expected;
    };
    // "%" and "_" are plain characters here: "%" finds only the name that holds one, and "_" finds
    // nothing.
    const Case cases[] = {
        {"", "", "", "", all},
        {"al", "", "", "", {"al", "alpha", "Beta al"}},
        {"", "2010", "", "", {"al", "Beta al", "AL"}},
        {"al", "", "", "North", {"al", "Beta al"}},
        {"", "", "Dr. Wu", "", {"al", "alpha", "a l"}},
        {"", "", "", "North", {"al", "Beta al", "a l"}},
        {" ", "", "", "", {"Beta al", "a l", "50% *off* [x]? 'q'"}},
        {"*", "*", "*", "*", all}, // a lone "*" asks for every value
        // "*", "?" and "[" are wildcards: any text, any one character, one character of a set.
        {"?", "", "", "", all},
        {"", "", "", "?", {"al", "alpha", "Beta al", "a l", "50% *off* [x]? 'q'"}},
        {"*off*", "", "", "", {"50% *off* [x]? 'q'"}},
        {"a*a", "", "", "", {"alpha", "Beta al"}},
        {"a?", "", "", "", {"al", "alpha", "Beta al", "a l"}},
        {"l?h", "", "", "", {"alpha"}},
        {"[ab]", "", "", "", {"al", "alpha", "Beta al", "a l"}},
        {"[A-Z]", "", "", "", {"Beta al", "AL"}},
        {"[x]", "", "", "", {"50% *off* [x]? 'q'"}},
        {"", "", "[[]", "", {"50% *off* [x]? 'q'"}}, // a "[" itself
        {"", "", "[", "", {}},                       // an open set matches nothing
        {"%", "", "", "", {"50% *off* [x]? 'q'"}},
        {"_", "", "", "", {}},
        {"'q'", "", "", "", {"50% *off* [x]? 'q'"}},
        {"AL", "", "", "", {"AL"}},
        {"al", "", "Dr. Li", "Clinic", {"Beta al"}},
    };
    for (const Case& c : cases) {
        std::vector<CPatient> found;
        const int n = db.SearchPatients(c.name, c.birthday, c.doctor, c.clinic, &found);
        EXPECT_EQ(Names(found), c.expected) << c.name.toStdString() << "/" << c.birthday.toStdString() << "/"
                                            << c.doctor.toStdString() << "/" << c.clinic.toStdString();
        EXPECT_EQ(n, c.expected.size());
    }

    // Results are appended behind what the vector holds, every column read back.
    std::vector<CPatient> found;
    // Two searches into the same vector: the second result is appended behind the first.
    ASSERT_EQ(db.SearchPatients("alpha", "", "", "", &found), 1);
    ASSERT_EQ(db.SearchPatients("Beta", "", "", "", &found), 1);
    ASSERT_EQ(Names(found), (QStringList{"alpha", "Beta al"}));
    const CPatient& beta = found[1];
    // "Beta al" was the third insert into an empty table, so it got id 2.
    EXPECT_EQ(beta.PatientID, 2);
    EXPECT_EQ(beta.PatientBirthday, "2010-12-12");
    EXPECT_EQ(beta.PatientAge, "18");
    EXPECT_EQ(beta.PatientGender, "1");
    EXPECT_TRUE(beta.PatientDir.isEmpty());
    EXPECT_EQ(beta.PatientDate, "2024-05-06");
    EXPECT_EQ(beta.PatientDoctor, "Dr. Li");
    EXPECT_EQ(beta.PatientClinic, "North Clinic");
    EXPECT_EQ(beta.LastTime, "2024-05-06 07:08:09");
    EXPECT_TRUE(beta.DbPath.isEmpty());
    EXPECT_TRUE(beta.Processes.empty());

    // Name clashes are checked exactly.
    found.clear();
    // FindPatientsByName compares the whole name, case included: "a" and "Al" find nothing and
    // nothing is appended.
    EXPECT_EQ(db.FindPatientsByName("al", &found), 1);
    EXPECT_EQ(db.FindPatientsByName("a", &found), 0);
    EXPECT_EQ(db.FindPatientsByName("Al", &found), 0);
    EXPECT_EQ(Names(found), QStringList{"al"});
}

// Ids run from 100 down while rows are inserted in name order. If pages followed ids instead of
// the full search's order, the slices would differ.
TEST(PatientDBPatients, CountAndPagesAreSlicesOfTheSameSearch) {
    CPatientDB db;
    OpenFresh(db, "search-page");
    // Ids run against the table order, and a row deleted in the middle leaves a gap, so that a page
    // has to follow the rows as the full search returns them.
    const char* const names[] = {"a*1",  "a?2", "[a]3", "ab4", "a*b5", "x6",   "a7",  "[b]8", "a?*9",
                                 "za10", "a11", "a*12", "a13", "b14",  "a[15", "a16", "a?17", "a18",
                                 "a*19", "a20", "a21",  "a22", "a*23", "a24",  "gone"};
    const int count = static_cast<int>(std::size(names));
    // The fields cycle: odd i gets the 2001 birthday, i%3 != 0 gets doctor "Dr [A]", and i%4 != 0
    // gets clinic "North?".
    for (int i = 0; i < count; ++i)
        ASSERT_TRUE(db.Exec("INSERT INTO PatientName(PatientID, PatientName, PatientBirthday, PatientAge, "
                            "PatientGender, PatientDir, PatientDate, PatientDoctor, PatientClinic) "
                            "VALUES(?, ?, ?, '1', '0', '', '', ?, ?)",
                            {SqlParam(static_cast<long long>(100 - i)), SqlParam(std::string(names[i])),
                             SqlParam(std::string(i % 2 ? "2001-01-01" : "1999-09-09")),
                             SqlParam(std::string(i % 3 ? "Dr [A]" : "Dr *")),
                             SqlParam(std::string(i % 4 ? "North?" : "South"))}));
    // Deleting two rows in the middle leaves 23 rows and a gap in the ids.
    ASSERT_TRUE(db.Exec("DELETE FROM PatientName WHERE PatientName IN ('x6', 'a13')"));

    struct Case {
        patient_filter filter;
        int count;
    };
    // A worked count: doctor "[A]" needs an "A", so "Dr [A]" matches and "Dr *" does not. That is
    // 16 of the 25 i values, less the deleted x6, giving 15. Clinic "[?]" then also needs a
    // literal "?", which drops i = 4, 8, 16 and 20, giving 11.
    const Case cases[] = {
        {{}, 23},
        {{"*", "*", "*", "*"}, 23},
        {{"a", "", "", ""}, 20},
        {{"*", "", "", ""}, 23},
        {{"a*", "", "", ""}, 20},
        {{"?", "", "", ""}, 23},
        {{"[", "", "", ""}, 0},
        {{"a?*", "", "", ""}, 20},
        {{"a[*]", "", "", ""}, 5}, // a wildcard character itself, through a set
        {{"[[]", "", "", ""}, 3},
        {{"a", "2001", "", ""}, 9},
        {{"", "", "[A]", "?"}, 15},
        {{"", "", "[A]", "[?]"}, 11},
        {{"", "", "*", "South"}, 6}, // a lone "*" filters nothing,
        {{"", "", "", "north"}, 0},
    };
    // Offsets 23 and 30 reach or pass the end, and limit 0 asks for nothing. Each must still agree
    // with the slice.
    const int offsets[] = {0, 1, 9, 10, 20, 23, 30};
    for (const Case& c : cases) {
        const patient_filter& f = c.filter;
        SCOPED_TRACE(QStringList({f.name, f.birthday, f.doctor, f.clinic}).join(" / ").toStdString());
        std::vector<CPatient> all;
        ASSERT_GE(db.SearchPatients(f.name, f.birthday, f.doctor, f.clinic, &all), 0);
        EXPECT_EQ(db.CountPatients(f), c.count);
        ASSERT_EQ(static_cast<int>(all.size()), c.count);
        for (int offset : offsets) {
            for (int limit : {10, 3, 0}) {
                SCOPED_TRACE(testing::Message() << "offset " << offset << ", limit " << limit);
                std::vector<CPatient> page;
                const int n = db.SearchPatientsPage(f, offset, limit, &page);
                // The expected slice is the full result clamped to its size. For 23 matches,
                // offset 20 and limit 10 give rows 20 to 23, so 3 rows.
                const int first = std::min(offset, c.count);
                const int last = std::min(offset + limit, c.count);
                EXPECT_EQ(n, last - first);
                const std::vector<CPatient> slice(all.begin() + first, all.begin() + last);
                EXPECT_EQ(Names(page), Names(slice));
                // Ids are compared as well because they are unique, which names alone do not
                // guarantee.
                for (size_t i = 0; i < page.size() && i < slice.size(); ++i)
                    EXPECT_EQ(page[i].PatientID, slice[i].PatientID);
            }
        }
    }

    // A page is appended behind what the vector holds; negative bounds read nothing.
    std::vector<CPatient> found;
    // "a[*]" matches the five names holding "a*". Offset 4 leaves just "a*23", so the vector holds
    // three names after both calls.
    ASSERT_EQ(db.SearchPatientsPage({"a[*]", "", "", ""}, 0, 2, &found), 2);
    ASSERT_EQ(db.SearchPatientsPage({"a[*]", "", "", ""}, 4, 10, &found), 1);
    EXPECT_EQ(Names(found), QStringList({"a*1", "a*b5", "a*23"}));
    // The first page starts with "a*1", inserted first with id 100: pages follow insertion order,
    // not ids.
    EXPECT_EQ(found[0].PatientID, 100);
    // Negative offsets or limits return -1 without touching the vector, so its size stays 3.
    EXPECT_EQ(db.SearchPatientsPage({}, -1, 10, &found), -1);
    EXPECT_EQ(db.SearchPatientsPage({}, 0, -1, &found), -1);
    EXPECT_EQ(found.size(), 3u);
}

TEST(PatientDBPatients, ANameChosenFromAListIsMatchedAsWritten) {
    CPatientDB db;
    OpenFresh(db, "search-chosen");
    const CPatient rows[] = {
        MakePatient("one", "2000-01-01", "Dr. [Li]", "North [2]"),
        MakePatient("two", "2000-01-01", "Dr. [Li]", "North"),
        MakePatient("three", "2000-01-01", "Dr. L", "North [2] annex"),
        MakePatient("four", "2000-01-01", "*", "?"),
        MakePatient("five", "2000-01-01", "Dr. [Li] Jr", "x"),
    };
    for (CPatient patient : rows)
        ASSERT_EQ(db.InsertPatient(&patient), 0);

    // doctorChosen, like clinicChosen below, makes the text match a whole value as written, with
    // wildcard characters taken literally.
    const auto chosenDoctor = [](const QString& name) {
        patient_filter filter;
        filter.doctor = name;
        filter.doctorChosen = true;
        return filter;
    };
    const auto chosenClinic = [](const QString& name) {
        patient_filter filter;
        filter.clinic = name;
        filter.clinicChosen = true;
        return filter;
    };
    patient_filter both = chosenDoctor("Dr. [Li]");
    both.clinic = "North";
    both.clinicChosen = true;
    patient_filter withName = chosenDoctor("Dr. [Li]");
    withName.name = "o";
    struct Case {
        const char* what;
        patient_filter filter;
        QStringList expected;
    };
    // Typed, "Dr. [Li]" is "Dr. " followed by an L or an i, so it finds only "Dr. L" and misses
    // the literal "Dr. [Li]" values.
    const Case cases[] = {
        {"a chosen doctor", chosenDoctor("Dr. [Li]"), {"one", "two"}},
        {"the same text typed keeps its set", {"", "", "Dr. [Li]", ""}, {"three"}},
        {"a chosen organisation", chosenClinic("North [2]"), {"one"}},
        {"a chosen name is the whole name", chosenClinic("North"), {"two"}},
        {"a chosen \"*\" is a name", chosenDoctor("*"), {"four"}},
        {"a chosen \"?\" is a name", chosenClinic("?"), {"four"}},
        {"both lists", both, {"two"}},
        {"with a typed name", withName, {"one", "two"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<CPatient> found;
        EXPECT_EQ(db.CountPatients(c.filter), c.expected.size());
        EXPECT_EQ(db.SearchPatientsPage(c.filter, 0, 10, &found), c.expected.size());
        EXPECT_EQ(Names(found), c.expected);
    }
    EXPECT_TRUE(Recorder().Messages().isEmpty());
}

TEST(PatientDBPatients, AwkwardTextsRoundTripUnchanged) {
    Recorder().Clear();
    CPatientDB db;
    const QString path = OpenFresh(db, "roundtrip");
    const QString texts[] = {
        "O'Brien",
        "''",
        "100%_done",
        "*star*",
        "[bracket",
        "semi;colon; --",
        "x'); DROP TABLE PatientName; --",
        "张三·李四",
        "😀 emoji",
        "\\back\\slash",
        QString("长").repeated(120), // far over any old statement budget
    };
    // The search term is applied to all four fields, and each pass deletes its patient at the end,
    // so exactly one row matches in every pass.
    for (const QString& text : texts) {
        SCOPED_TRACE(text.toStdString());
        // Using the text in the birthday, doctor and clinic fields as well checks that each column
        // is stored verbatim.
        CPatient patient = MakePatient(text, "2001-" + text, text, text);
        patient.Processes = {MakeProcess(text, text), MakeProcess(text, text)};
        ASSERT_EQ(db.InsertPatient(&patient), 0);

        std::vector<CPatient> found;
        ASSERT_EQ(db.FindPatientsByName(text, &found), 1);
        EXPECT_EQ(found[0].PatientDoctor, text);
        EXPECT_EQ(found[0].PatientClinic, text);
        found.clear();
        const QString term = Literally(text);
        ASSERT_EQ(db.SearchPatients(term, term, term, term, &found), 1);
        EXPECT_EQ(found[0].PatientName, text);
        EXPECT_EQ(found[0].PatientBirthday, "2001-" + text);

        std::vector<CPatientProcess> processes;
        ASSERT_EQ(db.GetProcesses(patient.PatientID, &processes), 2);
        EXPECT_EQ(processes[0].ProcessName, text);
        EXPECT_EQ(processes[0].ImagePath, text + ".jpg");
        EXPECT_EQ(processes[0].DoctorName, text);

        CPatient renamed = found[0];
        renamed.PatientName = text + "'2";
        // UpdatePatient and UpdateProcess return 1 on success, and also when no row matches, as
        // the progress test shows.
        ASSERT_EQ(db.UpdatePatient(&renamed), 1);
        CPatientProcess process = processes[0];
        process.ProcessName = text + ";x";
        process.PtPath = text + "'.pt";
        ASSERT_EQ(db.UpdateProcess(&process), 1);
        processes.clear();
        ASSERT_EQ(db.GetProcesses(patient.PatientID, &processes), 2);
        EXPECT_EQ(processes[0].ProcessName, text + ";x");
        EXPECT_EQ(processes[0].PtPath, text + "'.pt");
        EXPECT_EQ(processes[1].ProcessName, text);
        found.clear();
        ASSERT_EQ(db.SearchPatients(Literally(text + "'2"), "", "", "", &found), 1);

        // Deleting by name takes exactly the rows of that name.
        ASSERT_EQ(db.DeleteProcessByName(&processes[1]), 0);
        processes.clear();
        ASSERT_EQ(db.GetProcesses(patient.PatientID, &processes), 1);
        ASSERT_EQ(db.DeleteProcess(&processes[0]), 0);
        ASSERT_EQ(db.DeletePatient(&renamed), 0);
        EXPECT_EQ(db.FindPatientsByName(text + "'2", &found), 0);
    }
    // Everything was stored as text: the tables are there and empty, and nothing was reported.
    db.ClosePatientDB();
    // Both tables are empty and sqlite_master still counts 4 tables, so no text altered the
    // schema.
    EXPECT_EQ(SqliteCli(path,
                        "SELECT (SELECT count(*) FROM PatientName), (SELECT count(*) FROM PatientProcess), "
                        "(SELECT count(*) FROM sqlite_master WHERE type = 'table');"),
              "0|0|4");
    EXPECT_TRUE(Recorder().Messages().isEmpty());
}

TEST(PatientDBPatients, StoredTextIsExactlyWhatWasGiven) {
    CPatientDB db;
    const QString path = OpenFresh(db, "stored");
    // The name holds a quote and a DROP statement, and the doctor and clinic texts hold a quote or
    // semicolons; all must be stored exactly.
    CPatient patient = MakePatient("x'); DROP TABLE PatientName; --", "1990-01-01", "王医生's", "诊所;--");
    ASSERT_EQ(db.InsertPatient(&patient), 0);
    db.ClosePatientDB();
    // typeof must read "text", so the name is stored as a text value.
    EXPECT_EQ(SqliteCli(path, "SELECT PatientName, PatientDoctor, PatientClinic, typeof(PatientName) FROM "
                              "PatientName;"),
              "x'); DROP TABLE PatientName; --|王医生's|诊所;--|text");
}

TEST(PatientDBPatients, ProgressRowsSortedUpdatedAndDeleted) {
    Recorder().Clear();
    CPatientDB db;
    const QString path = OpenFresh(db, "progress");
    // Patient 3's progresses are inserted out of index order (9, 2, 5), and patient 4 has one more
    // that must not be returned.
    ASSERT_TRUE(
        db.Exec("INSERT INTO PatientProcess(PatientID, ProcessType, ProcessIndex, ProcessName, ImagePath, "
                "PtPath, DoctorName) VALUES(3, 2, 9, 'Final', 'f.jpg', 'f.pt', 'Li'), "
                "(3, 0, 2, 'Initial', 'i.jpg', 'i.pt', 'Wu'), (3, 1, 5, 'Initial', 'j.jpg', '', 'Wu'), "
                "(4, 0, 7, 'Initial', 'k.jpg', '', 'Wu')"));
    // The held element has index 4 and ends up between the loaded rows at 2 and 5. The whole
    // vector is sorted, held element included, while the return value counts only the 3 rows read.
    std::vector<CPatientProcess> processes(1);
    processes[0].ProcessIndex = 4;
    processes[0].ProcessName = "held before";
    ASSERT_EQ(db.GetProcesses(3, &processes), 3);
    EXPECT_EQ(Indexes(processes), (QList<int>{2, 4, 5, 9}));
    EXPECT_EQ(processes[3].ProcessType, 2);
    EXPECT_EQ(processes[3].DoctorName, "Li");
    EXPECT_EQ(processes[3].PatientID, 3);
    // A freshly loaded progress is not marked modified, and PatientName is not filled from the
    // progress table.
    EXPECT_FALSE(processes[3].IsModified());
    EXPECT_TRUE(processes[3].PatientName.isEmpty());

    std::vector<CPatientProcess> none(processes);
    // With no rows for patient 8 the call returns 0 and leaves the vector's order as it was.
    EXPECT_EQ(db.GetProcesses(8, &none), 0);
    EXPECT_EQ(Indexes(none), Indexes(processes));

    // The update writes the name and the file names only; a missing row is no error.
    CPatientProcess final = processes[3];
    final.ProcessName = "Retention";
    final.ImagePath = "r.jpg";
    final.PtPath = "r.pt";
    final.ProcessType = 7;
    final.DoctorName = "Zhang";
    ASSERT_EQ(db.UpdateProcess(&final), 1);
    CPatientProcess ghost = final;
    // No row has index 100. Its update still returns 1 and its delete 0, and the same holds for a
    // patient id that is not stored.
    ghost.ProcessIndex = 100;
    EXPECT_EQ(db.UpdateProcess(&ghost), 1);
    EXPECT_EQ(db.DeleteProcess(&ghost), 0);
    CPatient ghostPatient = MakePatient("ghost");
    ghostPatient.PatientID = 77;
    EXPECT_EQ(db.UpdatePatient(&ghostPatient), 1);

    // Both progresses named "Initial" of patient 3 go; patient 4's stays.
    CPatientProcess initial = processes[0];
    // Both "Initial" rows of patient 3, at indexes 2 and 5, go, and the match is limited to the
    // patient id.
    ASSERT_EQ(db.DeleteProcessByName(&initial), 0);
    db.ClosePatientDB();
    EXPECT_EQ(SqliteCli(path, "SELECT PatientID, ProcessType, ProcessIndex, ProcessName, ImagePath, PtPath, "
                              "DoctorName FROM PatientProcess ORDER BY PID;"),
              "3|2|9|Retention|r.jpg|r.pt|Li\n4|0|7|Initial|k.jpg||Wu");
    // No patient row was ever inserted; progress rows exist without one.
    EXPECT_EQ(SqliteCli(path, "SELECT count(*) FROM PatientName;"), "0");
    EXPECT_TRUE(Recorder().Messages().isEmpty());
}

TEST(PatientDBPatients, DeletingAPatientLeavesItsProgresses) {
    CPatientDB db;
    const QString path = OpenFresh(db, "delete-patient");
    CPatient patient = MakePatient("Alpha");
    patient.Processes = {MakeProcess("Initial")};
    ASSERT_EQ(db.InsertPatient(&patient), 0);
    ASSERT_EQ(db.DeletePatient(&patient), 0);
    db.ClosePatientDB();
    // One progress row outlives its deleted patient: "0|1".
    EXPECT_EQ(
        SqliteCli(path, "SELECT (SELECT count(*) FROM PatientName), (SELECT count(*) FROM PatientProcess);"),
        "0|1");
}

TEST(PatientDBPatients, APatientAndItsProgressesAreWrittenAllOrNothing) {
    Recorder().Clear();
    CPatientDB db;
    const QString path = OpenFresh(db, "insert-atomic");
    // The trigger refuses only a progress named "bad", so the patient row and the first progress
    // are written before the failure.
    ASSERT_TRUE(db.Exec("CREATE TRIGGER refuse BEFORE INSERT ON PatientProcess WHEN NEW.ProcessName = 'bad' "
                        "BEGIN SELECT RAISE(ABORT, 'bad progress'); END"));
    CPatient patient = MakePatient("Alpha");
    patient.Processes = {MakeProcess("Initial"), MakeProcess("bad"), MakeProcess("Final")};
    EXPECT_EQ(db.InsertPatient(&patient), -1);
    EXPECT_EQ(Recorder().Messages(),
              QStringList{"Insert patient progress table failed! Error code: bad progress"});
    // Id 0 and index 1 were assigned before the failure and remain in the record.
    EXPECT_EQ(patient.PatientID, 0);
    EXPECT_EQ(patient.Processes[1].ProcessIndex, 1); // the new ids stay in the record
    // "0|0" shows the patient row and the "Initial" progress were rolled back with the failed
    // insert.
    EXPECT_EQ(
        SqliteCli(path, "SELECT (SELECT count(*) FROM PatientName), (SELECT count(*) FROM PatientProcess);"),
        "0|0");

    ASSERT_TRUE(db.Exec("DROP TRIGGER refuse"));
    // Nothing was stored by the failed attempt, so the same indexes 0, 1 and 2 are handed out
    // again.
    ASSERT_EQ(db.InsertPatient(&patient), 0);
    EXPECT_EQ(Indexes(patient.Processes), (QList<int>{0, 1, 2}));
    db.ClosePatientDB();
    EXPECT_EQ(
        SqliteCli(path, "SELECT (SELECT count(*) FROM PatientName), (SELECT count(*) FROM PatientProcess);"),
        "1|3");
}

TEST(PatientDBPatients, FailuresShowTheirMessageAndChangeNothing) {
    CPatientDB db;
    OpenFresh(db, "patient-fail");
    // Both tables are dropped, so every call below fails inside SQLite.
    ASSERT_TRUE(db.Exec("DROP TABLE PatientName; DROP TABLE PatientProcess"));
    Recorder().Clear();
    CPatient patient = MakePatient("Alpha");
    CPatientProcess process = MakeProcess("Initial");
    std::vector<CPatient> patients(1);
    std::vector<CPatientProcess> processes(1);
    EXPECT_EQ(db.GetNextPatientID(), -1);
    EXPECT_EQ(db.InsertPatient(&patient), -1);
    EXPECT_EQ(db.SearchPatients("", "", "", "", &patients), -1);
    EXPECT_EQ(db.CountPatients({}), -1);
    EXPECT_EQ(db.SearchPatientsPage({}, 0, 10, &patients), -1);
    EXPECT_EQ(db.UpdatePatient(&patient), -1);
    EXPECT_EQ(db.DeletePatient(&patient), -1);
    EXPECT_EQ(db.GetNextProcessIndex(), -1);
    EXPECT_EQ(db.InsertProcess(1, &process), -1);
    EXPECT_EQ(db.GetProcesses(1, &processes), -1);
    EXPECT_EQ(db.UpdateProcess(&process), -1);
    EXPECT_EQ(db.DeleteProcess(&process), -1);
    EXPECT_EQ(db.DeleteProcessByName(&process), -1);
    // The failed reads append nothing to the vectors, which keep their single element.
    EXPECT_EQ(patients.size(), 1u);
    EXPECT_EQ(processes.size(), 1u);
    const QString patientTable = " Error code: no such table: PatientName";
    const QString processTable = " Error code: no such table: PatientProcess";
    // Thirteen calls give thirteen messages. InsertPatient and InsertProcess fail at their id or
    // index queries, so they report a search failure.
    EXPECT_EQ(Recorder().Messages(),
              (QStringList{
                  "Search patient table failed!" + patientTable,
                  "Search patient table failed!" + patientTable, // id query of the insert
                  "Search patient table failed!" + patientTable,
                  "Search patient table failed!" + patientTable, // count
                  "Search patient table failed!" + patientTable, // page
                  "Update patient table failed!" + patientTable,
                  "Delete patient table failed!" + patientTable,
                  "Search patient table failed!" + processTable,
                  "Search patient table failed!" + processTable,
                  "Search patient progress table failed!" + processTable,
                  "Update patient progress table failed!" + processTable,
                  "Delete patient progress image failed!" + processTable,
                  "Delete patient progress table failed!" + processTable,
              }));

    Recorder().Clear();
    // Null output or record pointers return -1 before any query and record no message.
    EXPECT_EQ(db.InsertPatient(nullptr), -1);
    EXPECT_EQ(db.SearchPatients("", "", "", "", nullptr), -1);
    EXPECT_EQ(db.SearchPatientsPage({}, 0, 10, nullptr), -1);
    EXPECT_EQ(db.FindPatientsByName("", nullptr), -1);
    EXPECT_EQ(db.UpdatePatient(nullptr), -1);
    EXPECT_EQ(db.DeletePatient(nullptr), -1);
    EXPECT_EQ(db.InsertProcess(0, nullptr), -1);
    EXPECT_EQ(db.GetProcesses(0, nullptr), -1);
    EXPECT_EQ(db.UpdateProcess(nullptr), -1);
    EXPECT_EQ(db.DeleteProcess(nullptr), -1);
    EXPECT_EQ(db.DeleteProcessByName(nullptr), -1);
    EXPECT_TRUE(Recorder().Messages().isEmpty());
}
