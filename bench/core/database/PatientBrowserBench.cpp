// Patient browser at scale: one page move over 100,000 patients (the count and one page of ten),
// timed against the sqlite3 command-line tool printing the whole search from the same file, with
// the ratio of the two reported as a counter of the same run.
#include "core/database/PatientDB.h"
#include "core/database/SqlTransaction.h"
#include "core/patient/PatientSearch.h"

#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QString>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

constexpr int kPatients = 100000;
constexpr int kDoctors = 37;

QString BenchFolder() {
    return QDir::tempPath() + QStringLiteral("/zevra-patient-browser-bench");
}

// Builds the large file once per run with bound inserts in one transaction.
const QString& FilledDatabase() {
    static const QString path = [] {
        QDir(BenchFolder()).removeRecursively();
        QDir().mkpath(BenchFolder());
        const QString file = BenchFolder() + QStringLiteral("/patients.db");
        CPatientDB db;
        if (db.OpenPatientDB(file) != 0)
            std::abort();
        CSqlTransaction transaction(db);
        transaction.Begin();
        const std::string sql =
            "INSERT INTO PatientName(PatientID, PatientName, PatientBirthday, PatientAge, PatientGender, "
            "PatientDir, PatientDate, PatientDoctor, PatientClinic, LastTime) VALUES(?, ?, ?, ?, ?, '', ?, "
            "?, ?, ?)";
        char name[32];
        for (int i = 0; i < kPatients; ++i) {
            std::snprintf(name, sizeof name, "Patient %06d", i);
            db.Exec(sql, {SqlParam(static_cast<long long>(i)), SqlParam(std::string(name)),
                          SqlParam(std::string("1990-01-01")), SqlParam(std::string("34")),
                          SqlParam(std::string(i % 2 ? "1" : "0")), SqlParam(std::string("2024-01-01")),
                          SqlParam("Dr. " + std::to_string(i % kDoctors)),
                          SqlParam(std::string("Clinic ") + std::to_string(i % 11)),
                          SqlParam(std::string("2024-01-01 10:00:00"))});
        }
        if (!transaction.Commit())
            std::abort();
        std::fprintf(stderr, "filled database: %s\n", file.toUtf8().constData());
        return file;
    }();
    return path;
}

// The browser's searches and the same searches as the command-line tool runs them. The tool gets
// its statement as an argument; its pattern is this table's own constant.
struct browser_case {
    const char* doctor;
    const char* cliSql;
    int matches;
};
const browser_case kCases[] = {
    {"", "SELECT * FROM PatientName WHERE PatientName GLOB '*' ORDER BY rowid;", kPatients},
    // "Dr. 3" and "Dr. 30" .. "Dr. 36": 8 of the 37 doctors.
    {"Dr. 3", "SELECT * FROM PatientName WHERE PatientDoctor GLOB '*Dr. 3*' ORDER BY rowid;", 21617},
};

// The tool's whole search; the number of rows it printed.
int RunSqliteCli(const char* sql) {
    QProcess process;
    process.start(QStringLiteral("sqlite3"),
                  {QStringLiteral("-batch"), FilledDatabase(), QString::fromUtf8(sql)});
    if (!process.waitForFinished(60000) || process.exitCode() != 0)
        return -1;
    return static_cast<int>(process.readAllStandardOutput().count('\n'));
}

// range(0): the search (index into kCases); range(1): 0 a move to the last page (the largest
// OFFSET), 1 a move to the first page. The benchmark's time is the page move alone; the counters
// give the tool's time and the ratio page move / tool.
void BM_PageMoveAgainstSqliteCli(benchmark::State& state) {
    const browser_case& c = kCases[state.range(0)];
    const auto move = state.range(1) == 0 ? CPatientSearch::PageMove::Last : CPatientSearch::PageMove::First;
    CPatientSearch search(FilledDatabase());
    // No network: the status column stays empty, as after a failed request.
    search.SetStatusQuery([](const std::vector<QString>&, std::vector<cloud_patient_info>&) { return -1; });
    if (!search.Open() || !search.IsOpen()) {
        state.SkipWithError("database not opened");
        return;
    }
    search.Search(QString(), QString(), QString::fromUtf8(c.doctor), QString());
    double pageSeconds = 0;
    double cliSeconds = 0;
    QElapsedTimer timer;
    for (auto _ : state) {
        timer.start();
        const patient_page page = search.MovePage(move, nullptr);
        const double seconds = static_cast<double>(timer.nsecsElapsed()) * 1e-9;
        state.SetIterationTime(seconds);
        pageSeconds += seconds;
        if (!page.shown || page.rows.empty())
            state.SkipWithError("no page");

        timer.start();
        const int rows = RunSqliteCli(c.cliSql);
        cliSeconds += static_cast<double>(timer.nsecsElapsed()) * 1e-9;
        if (rows != c.matches)
            state.SkipWithError("sqlite3 printed another number of rows");
    }
    const double iterations = static_cast<double>(state.iterations());
    state.counters["page_ms"] = pageSeconds / iterations * 1e3;
    state.counters["sqlite3_ms"] = cliSeconds / iterations * 1e3;
    state.counters["ratio"] = pageSeconds / cliSeconds;
}

} // namespace

BENCHMARK(BM_PageMoveAgainstSqliteCli)
    ->ArgsProduct({{0, 1}, {0, 1}})
    ->ArgNames({"search", "first"})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(10)
    ->Repetitions(3)
    ->ReportAggregatesOnly(true);
