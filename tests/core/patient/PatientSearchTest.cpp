/*
 * Drives CPatientSearch over the application's patient database: paging in pages of ten,
 * case-sensitive substring filters, distinct filter names, cloud status matched to rows by
 * position, backup-time comparison, conversion between rows and records, and deletion. The fixture
 * gives each test a fresh data folder and recorder. Searches are built through OpenSearch, which
 * installs a status query before Open. That query logs the names it is asked about and answers
 * from m_replies and m_statusResult. After DeletePatient, ReloadAfterDelete rereads the count and
 * chooses the page to show.
 */
#include "core/patient/PatientSearch.h"

#include "BrowserTestSupport.h"
#include "PatientTestSupport.h"
#include "core/app/PlovitanApp.h"
#include "core/database/DatabaseTestSupport.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFileInfo>

#include <gtest/gtest.h>

namespace {

class PatientSearchTest : public ::testing::Test {
protected:
    // The database is opened once at the application's path and closed, before any rows are added.
    void SetUp() override {
        m_data = UseFreshDataFolder();
        Recorder().Clear();
        CPatientDB db;
        ASSERT_EQ(db.OpenPatientDB(theApp.GetPatientDbPath()), 0);
        db.ClosePatientDB();
    }
    void TearDown() override { Recorder().Clear(); }

    // A search on the application's database whose status request records the names and answers
    // nothing (a failure) unless told otherwise.
    std::unique_ptr<CPatientSearch> OpenSearch() {
        auto search = std::make_unique<CPatientSearch>();
        // The query must be set before Open, so that every later page load goes through it.
        search->SetStatusQuery(
            [this](const std::vector<QString>& names, std::vector<cloud_patient_info>& rows) {
                m_asked.push_back(names);
                // The reply rows replace the caller's vector, and the return value says whether
                // the request succeeded.
                rows = m_replies;
                return m_statusResult;
            });
        EXPECT_TRUE(search->Open());
        EXPECT_TRUE(search->IsOpen());
        return search;
    }
    static QStringList Names(const patient_page& page) {
        QStringList names;
        for (const QStringList& row : page.rows)
            names << row[1];
        return names;
    }

    // "1"/"0" for First and Previous enabled or not ("-" left as they are), then Next and Last.
    static QString States(const paging_buttons& buttons) {
        // An unset optional becomes "-", so a case can tell "left unchanged" from "turned off".
        const QChar first = buttons.firstPrevious ? QChar(*buttons.firstPrevious ? '1' : '0') : QChar('-');
        return QString(first) + (buttons.nextLast ? '1' : '0');
    }

    QString m_data;
    // One entry per status request, holding the names asked for, in row order.
    std::vector<std::vector<QString>> m_asked;
    std::vector<cloud_patient_info> m_replies;
    // Starts at -1, so a test that sets nothing gets a failed request and empty status cells.
    int m_statusResult = -1;
};

} // namespace

TEST_F(PatientSearchTest, PagingWalksPagesOfTenAndSetsTheButtons) {
    {
        CPatientDB db;
        ASSERT_EQ(db.OpenPatientDB(theApp.GetPatientDbPath()), 0);
        AddPatients(db, 25);
    }
    auto search = OpenSearch();
    const patient_page first = search->CurrentPage();
    ASSERT_TRUE(first.shown);
    EXPECT_EQ(first.rows.size(), 10u);
    EXPECT_EQ(first.rows[0][0], "1"); // the stored id 0 shows as 1
    // 25 patients in pages of ten make three pages: 10, 10 and 5.
    EXPECT_EQ(first.pageText, "Total patients: 25, Page 1/3");

    using Move = CPatientSearch::PageMove;
    struct Step {
        Move move;
        int page;
        const char* firstName; // nullptr: nothing shown
        size_t rows;
        int firstPrevious; // -1 unchanged
        bool nextLast;
        const char* pageText;
    };
    // Previous landing on page 2 leaves First/Previous unset, yet Previous on page 1 sets them
    // off. Next on the last page stays there.
    const Step steps[] = {
        {Move::Next, 2, "P11", 10, 1, true, "Total patients: 25, Page 2/3"},
        {Move::Next, 3, "P21", 5, 1, false, "Total patients: 25, Page 3/3"},
        {Move::Next, 3, "P21", 5, 1, false, "Total patients: 25, Page 3/3"}, // never past the end
        {Move::Previous, 2, "P11", 10, -1, true, "Total patients: 25, Page 2/3"},
        {Move::First, 1, "P01", 10, 0, true, "Total patients: 25, Page 1/3"},
        {Move::Previous, 1, "P01", 10, 0, true, "Total patients: 25, Page 1/3"},
        {Move::Last, 3, "P21", 5, 1, false, "Total patients: 25, Page 3/3"},
    };
    for (const Step& s : steps) {
        paging_buttons buttons;
        const patient_page page = search->MovePage(s.move, &buttons);
        SCOPED_TRACE(s.page);
        EXPECT_EQ(search->GetPage(), s.page);
        EXPECT_EQ(page.shown, s.firstName != nullptr);
        ASSERT_EQ(page.rows.size(), s.rows);
        if (s.firstName) {
            EXPECT_EQ(page.rows[0][1], s.firstName);
        }
        if (s.pageText) {
            EXPECT_EQ(page.pageText, s.pageText);
        }
        EXPECT_EQ(buttons.firstPrevious.has_value(), s.firstPrevious >= 0);
        if (buttons.firstPrevious) {
            EXPECT_EQ(*buttons.firstPrevious, s.firstPrevious == 1);
        }
        EXPECT_EQ(buttons.nextLast, s.nextLast);
    }
    EXPECT_TRUE(Recorder().Messages().isEmpty());
}

TEST_F(PatientSearchTest, PageEdgesOfEmptyTenAndElevenPatients) {
    using Move = CPatientSearch::PageMove;
    struct Case {
        int patients;
        std::vector<Move> moves;
        int page;
        size_t rows;
        const char* pageText;
        const char* buttons; // First/Previous (or "-" unchanged) and Next/Last after the last move
    };
    // An empty table stays on page 1, with no page part in the text and every button off. Eleven
    // patients make a second page of one row.
    const Case cases[] = {
        {0, {Move::Last}, 1, 0, "Total patients: 0", "00"},
        {0, {Move::Last, Move::Next}, 1, 0, "Total patients: 0", "00"},
        {10, {Move::Next}, 1, 10, "Total patients: 10, Page 1/1", "00"},
        {10, {Move::Last}, 1, 10, "Total patients: 10, Page 1/1", "00"},
        {11, {Move::Next}, 2, 1, "Total patients: 11, Page 2/2", "10"},
        {11, {Move::Last, Move::Previous}, 1, 10, "Total patients: 11, Page 1/2", "01"},
        {5, {Move::Next}, 1, 5, "Total patients: 5, Page 1/1", "00"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.patients << " patients, " << c.moves.size() << " moves");
        {
            CPatientDB db;
            ASSERT_EQ(db.OpenPatientDB(theApp.GetPatientDbPath()), 0);
            ASSERT_TRUE(db.Exec("DELETE FROM PatientName"));
            AddPatients(db, c.patients);
        }
        auto search = OpenSearch();
        // Cleared after opening, so only requests made by the moves are counted.
        m_asked.clear();
        patient_page page;
        paging_buttons buttons;
        for (Move move : c.moves)
            page = search->MovePage(move, &buttons);
        EXPECT_EQ(search->GetPage(), c.page);
        EXPECT_EQ(page.shown, c.rows > 0);
        EXPECT_EQ(page.rows.size(), c.rows);
        EXPECT_EQ(page.pageText, c.pageText);
        EXPECT_EQ(States(buttons), c.buttons);
        // An empty result asks the cloud about nobody.
        EXPECT_EQ(m_asked.empty(), c.rows == 0);
    }
}

// Filters are combined with AND and match substrings case-sensitively. "P1" finds P10 to P19 but
// not P01, and "p1" finds nothing.
TEST_F(PatientSearchTest, SearchMatchesSubstringsCaseSensitivelyWithAllFilters) {
    {
        CPatientDB db;
        ASSERT_EQ(db.OpenPatientDB(theApp.GetPatientDbPath()), 0);
        AddPatients(db, 30);
    }
    auto search = OpenSearch();
    struct Case {
        const char* name;
        const char* birthday;
        const char* doctor;
        const char* clinic;
        QStringList names;
        const char* pageText;
    };
    const Case cases[] = {
        {"P1",
         "",
         "",
         "",
         {"P10", "P11", "P12", "P13", "P14", "P15", "P16", "P17", "P18", "P19"},
         "Total patients: 10, Page 1/1"},
        {"p1", "", "", "", {}, "Total patients: 0"},
        {"", "1953", "", "", {"P03"}, "Total patients: 1, Page 1/1"},
        {"P2", "", "Dr B", "North", {"P24"}, "Total patients: 1, Page 1/1"},
        {"", "", "r A", "Nor", {"P03", "P09", "P15", "P21", "P27"}, "Total patients: 5, Page 1/1"},
        {"zzz", "", "", "", {}, "Total patients: 0"},
        {"",
         "",
         "Dr A",
         "",
         {"P01", "P03", "P05", "P07", "P09", "P11", "P13", "P15", "P17", "P19"},
         "Total patients: 15, Page 1/2"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const patient_page page = search->Search(c.name, c.birthday, c.doctor, c.clinic);
        EXPECT_EQ(search->GetPage(), 1);
        EXPECT_EQ(page.shown, !c.names.isEmpty());
        EXPECT_EQ(Names(page), c.names);
        EXPECT_EQ(page.pageText, c.pageText);
    }
    // Paging stays within the last search.
    const patient_page last = search->MovePage(CPatientSearch::PageMove::Last, nullptr);
    EXPECT_EQ(last.pageText, "Total patients: 15, Page 2/2");
    EXPECT_EQ(Names(last), QStringList({"P21", "P23", "P25", "P27", "P29"}));
    // A new search starts again on its first page.
    const patient_page north = search->Search("", "", "", "North");
    EXPECT_EQ(search->GetPage(), 1);
    EXPECT_EQ(north.pageText, "Total patients: 10, Page 1/1");

    QStringList doctors, clinics;
    search->FilterNames(&doctors, &clinics);
    // Sorted before comparing, because the order FilterNames gives is not checked.
    doctors.sort();
    clinics.sort();
    EXPECT_EQ(doctors, QStringList({"Dr A", "Dr B"}));
    EXPECT_EQ(clinics, QStringList({"North", "South"}));
}

TEST_F(PatientSearchTest, FilterNamesAreTheDistinctNonEmptyNames) {
    {
        CPatientDB db;
        ASSERT_EQ(db.OpenPatientDB(theApp.GetPatientDbPath()), 0);
        AddPatients(db, 4);
        // A name stored as a number and as text is one name; empty and missing names are none.
        ASSERT_TRUE(db.Exec("UPDATE PatientName SET PatientDoctor=5, PatientClinic='' WHERE PatientID=0"));
        ASSERT_TRUE(
            db.Exec("UPDATE PatientName SET PatientDoctor='5', PatientClinic=NULL WHERE PatientID=1"));
    }
    auto search = OpenSearch();
    QStringList doctors, clinics;
    search->FilterNames(&doctors, &clinics);
    doctors.sort();
    clinics.sort();
    // The number 5 and the text '5' collapse into one doctor, and the empty and NULL clinics add
    // nothing.
    EXPECT_EQ(doctors, QStringList({"5", "Dr A", "Dr B"}));
    EXPECT_EQ(clinics, QStringList({"North", "South"}));
}

// Replies are matched to rows by position, not by name. Status 0 reads "Don't exist", and status 1
// compares the backup time with the row's last-change time.
TEST_F(PatientSearchTest, CloudStatusGoesToRowsByPosition) {
    {
        CPatientDB db;
        ASSERT_EQ(db.OpenPatientDB(theApp.GetPatientDbPath()), 0);
        AddPatients(db, 5);
        ASSERT_TRUE(db.Exec("UPDATE PatientName SET LastTime='2020-5-6 07:08:09' WHERE PatientID<3"));
    }
    auto search = OpenSearch();
    const auto reply = [](int status, const char* time) {
        cloud_patient_info row;
        row.status = status;
        row.backup_time = QString::fromUtf8(time);
        return row;
    };
    // Four entries for five names: the fifth row stays empty.
    m_replies = {reply(0, "2020-5-6 07:08:09"), reply(1, "2020-5-6 07:08:10"),
                 reply(1, "2020-05-06 07:08:09"), reply(1, "2018-10-1 10:00:00")};
    m_statusResult = 0;
    patient_page page = search->Search("", "", "", "");
    ASSERT_EQ(page.rows.size(), 5u);
    QStringList status;
    for (const QStringList& row : page.rows)
        status << row[9];
    // P02's backup is one second later ("Newer"). P03's differs only in zero padding ("Sync").
    // P04, outside the update, gets "Sync" against its backup. P05 has no reply.
    EXPECT_EQ(status, QStringList({"Don't exist", "Newer", "Sync", "Sync", ""}));
    ASSERT_FALSE(m_asked.empty());
    EXPECT_EQ(m_asked.back(), std::vector<QString>({"P01", "P02", "P03", "P04", "P05"}));

    m_statusResult = -1; // a failed request: no status and no message
    page = search->Search("", "", "", "");
    for (const QStringList& row : page.rows)
        EXPECT_EQ(row[9], "");
    EXPECT_TRUE(Recorder().Messages().isEmpty());
}

TEST_F(PatientSearchTest, BackupTimesCompareToTheSecond) {
    struct Case {
        const char* local;
        const char* server;
        const char* result;
    };
    // Times are compared to the second after parsing, with padding and separators ignored. An
    // empty local time gives "Sync", an empty server time against a local one gives "Older", and
    // an unreadable local time gives an empty result.
    const Case cases[] = {
        {"2020-01-02 03:04:05", "2020-1-2 3:4:6", "Newer"},
        {"2020-01-02 03:04:05", "2020/1/2 3:4:5", "Sync"},
        {"2020-01-02 03:04:05", "2019-12-31 23:59:59", "Older"},
        {"", "2018-10-1 10:00:00", "Sync"},
        {"", "", "Sync"},
        {"2019-01-01 00:00:00", "", "Older"},
        {"yesterday", "2019-01-01 00:00:00", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CPatientSearch::CompareBackupTimes(c.local, c.server), c.result)
            << c.local << " / " << c.server;
}

TEST_F(PatientSearchTest, RowTextsTurnBackIntoTheRecord) {
    CPatient patient;
    patient.PatientID = 41;
    patient.PatientName = "Li";
    patient.PatientBirthday = "2000-03-04";
    patient.PatientAge = "7"; // stored age is not shown
    patient.PatientGender = "1";
    patient.PatientDate = "2021-01-01";
    patient.PatientDoctor = "Dr";
    patient.PatientClinic = "Org";
    patient.LastTime = "2021-01-01 01:01:01";
    // The shown id is the stored id plus one (41 becomes "42"). The age is worked out from the
    // birthday, gender "1" reads "Female", and the last cell, the status, is empty.
    const QStringList row = CPatientSearch::RowOf(patient);
    EXPECT_EQ(row, QStringList({"42", "Li", "2000-03-04", CPatient::GetAgeFromBirthday("2000-03-04"),
                                "Female", "2021-01-01", "Dr", "Org", "2021-01-01 01:01:01", ""}));
    // Going back subtracts one from the id, restores gender "1" and takes the database path from
    // the caller. The folder stays empty.
    const CPatient back = CPatientSearch::PatientFromRow(row, "/x/patients.db");
    EXPECT_EQ(back.DbPath, "/x/patients.db");
    EXPECT_EQ(back.PatientID, 41);
    EXPECT_EQ(back.PatientAge, CPatient::GetAgeFromBirthday("2000-03-04"));
    EXPECT_EQ(back.PatientGender, "1");
    EXPECT_EQ(back.LastTime, patient.LastTime);
    EXPECT_TRUE(back.PatientDir.isEmpty());
}

TEST_F(PatientSearchTest, DeleteReadsTheCountAgainAndLeavesAPageItEmptied) {
    using Move = CPatientSearch::PageMove;
    struct Case {
        int patients;
        const char* name; // the search
        std::vector<Move> moves;
        int deletedRow; // on the page shown
        int page;
        QStringList names;
        const char* pageText;
        const char* buttons; // First/Previous (or "-" unchanged) and Next/Last
    };
    // With 21 rows, deleting the only row on page 3 falls back to page 2. Deleting on page 1 stays
    // there with First/Previous unset. A filtered search keeps its filter, so 10 matches become 9.
    // The last patient leaves "Total patients: 0".
    const Case cases[] = {
        {21,
         "",
         {Move::Last},
         0,
         2,
         {"P11", "P12", "P13", "P14", "P15", "P16", "P17", "P18", "P19", "P20"},
         "Total patients: 20, Page 2/2",
         "10"},
        {21,
         "",
         {},
         0,
         1,
         {"P02", "P03", "P04", "P05", "P06", "P07", "P08", "P09", "P10", "P11"},
         "Total patients: 20, Page 1/2",
         "-1"},
        {11,
         "",
         {Move::Next},
         0,
         1,
         {"P01", "P02", "P03", "P04", "P05", "P06", "P07", "P08", "P09", "P10"},
         "Total patients: 10, Page 1/1",
         "00"},
        {21,
         "P1",
         {},
         9,
         1,
         {"P10", "P11", "P12", "P13", "P14", "P15", "P16", "P17", "P18"},
         "Total patients: 9, Page 1/1",
         "-0"},
        {1, "", {}, 0, 1, {}, "Total patients: 0", "-0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.patients << " patients, search '" << c.name << "'");
        {
            CPatientDB db;
            ASSERT_EQ(db.OpenPatientDB(theApp.GetPatientDbPath()), 0);
            ASSERT_TRUE(db.Exec("DELETE FROM PatientName"));
            AddPatients(db, c.patients);
        }
        auto search = OpenSearch();
        patient_page shown = search->Search(c.name, "", "", "");
        for (Move move : c.moves)
            shown = search->MovePage(move, nullptr);
        ASSERT_LT(c.deletedRow, static_cast<int>(shown.rows.size()));
        // The record is rebuilt from the shown row, just as a caller holding only the table would
        // rebuild it.
        ASSERT_TRUE(search->DeletePatient(
            CPatientSearch::PatientFromRow(shown.rows[c.deletedRow], search->GetDbPath())));
        paging_buttons buttons;
        const patient_page page = search->ReloadAfterDelete(&buttons);
        EXPECT_EQ(search->GetPage(), c.page);
        EXPECT_EQ(Names(page), c.names);
        EXPECT_EQ(page.shown, !c.names.isEmpty());
        EXPECT_EQ(page.pageText, c.pageText);
        EXPECT_EQ(States(buttons), c.buttons);
    }
    EXPECT_TRUE(Recorder().Messages().isEmpty());
}

// Two patients share the database and the data folder. Deleting one removes its name row, its
// progress rows and its whole folder, extra subfolders included, while the other patient's rows
// and files and the database file stay.
TEST_F(PatientSearchTest, DeleteRemovesRowsAndFolderOfThatPatientOnly) {
    CPatient keep, gone;
    {
        CPatientDB db;
        ASSERT_EQ(db.OpenPatientDB(theApp.GetPatientDbPath()), 0);
        keep = AddPatientOnDisk(db, "Keep", {{"Initial"}});
        gone = AddPatientOnDisk(db, "Gone", {{"Initial"}, {"Final"}});
    }
    WriteFileBytes(m_data + "Gone/Superimposition/a.dat", "x");
    auto search = OpenSearch();
    const CPatient fromRow = CPatientSearch::PatientFromRow(CPatientSearch::RowOf(gone), search->GetDbPath());
    EXPECT_TRUE(search->DeletePatient(fromRow));

    const QString db = theApp.GetPatientDbPath();
    EXPECT_EQ(SqliteCli(db, "SELECT PatientName FROM PatientName;"), "Keep");
    EXPECT_EQ(SqliteCli(db, "SELECT PatientID, ProcessName FROM PatientProcess ORDER BY ProcessIndex;"),
              QString("%1|Initial").arg(keep.PatientID));
    EXPECT_FALSE(QFileInfo::exists(m_data + "Gone"));
    EXPECT_TRUE(QFileInfo::exists(m_data + "Keep/Initial/head.png"));
    EXPECT_TRUE(QFileInfo::exists(db));

    // A record without a name never reaches the data folder itself.
    CPatient nameless;
    nameless.PatientID = 99;
    // Id 99 matches no row, yet the call still reports success.
    EXPECT_TRUE(search->DeletePatient(nameless));
    EXPECT_TRUE(QFileInfo::exists(m_data + "Keep/Initial/head.png"));
    EXPECT_TRUE(Recorder().Messages().isEmpty());
}
