// Patient database at scale: 100,000 patients with three progresses each, with the indexes the
// program makes when it opens a file. Times a search that returns one page of ten, the same query
// straight on SQLite, the browser's read of every patient, a patient's progresses by number, and
// the insert of 1,000 patients through the program's operations, with and without the indexes.
#include "core/database/PatientDB.h"
#include "core/database/SqlTransaction.h"

#include <QDir>
#include <QFile>
#include <QString>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

constexpr int kPatients = 100000;
constexpr int kProgressesEach = 3;
// "Patient 012340" .. "Patient 012349": exactly one page of ten.
const char* const kPageTerm = "Patient 01234";

QString BenchFolder() {
    return QDir::tempPath() + QStringLiteral("/zevra-patientdb-bench");
}

QString FilledPath() {
    return BenchFolder() + QStringLiteral("/patients.db");
}

// Builds the large file once per run with bound inserts in one transaction.
const QString& FilledDatabase() {
    static const QString path = [] {
        QDir(BenchFolder()).removeRecursively();
        QDir().mkpath(BenchFolder());
        const QString file = FilledPath();
        CPatientDB db;
        if (db.OpenPatientDB(file) != 0)
            std::abort();
        CSqlTransaction transaction(db);
        transaction.Begin();
        const std::string patientSql =
            "INSERT INTO PatientName(PatientID, PatientName, PatientBirthday, PatientAge, PatientGender, "
            "PatientDir, PatientDate, PatientDoctor, PatientClinic, LastTime) VALUES(?, ?, ?, ?, ?, '', ?, "
            "?, ?, ?)";
        const std::string processSql =
            "INSERT INTO PatientProcess(PatientID, ProcessType, ProcessIndex, "
            "ProcessName, ImagePath, PtPath, DoctorName) VALUES(?, 0, ?, ?, ?, ?, ?)";
        const char* const stages[] = {"Initial", "Progress I", "Final"};
        char name[32];
        for (int i = 0; i < kPatients; ++i) {
            std::snprintf(name, sizeof name, "Patient %06d", i);
            const std::string doctor = "Dr. " + std::to_string(i % 37);
            db.Exec(patientSql,
                    {SqlParam(static_cast<long long>(i)), SqlParam(std::string(name)),
                     SqlParam(std::string("1990-01-01")), SqlParam(std::string("34")),
                     SqlParam(std::string(i % 2 ? "1" : "0")), SqlParam(std::string("2024-01-01")),
                     SqlParam(doctor), SqlParam(std::string("Clinic ") + std::to_string(i % 11)),
                     SqlParam(std::string("2024-01-01 10:00:00"))});
            for (int p = 0; p < kProgressesEach; ++p)
                db.Exec(processSql, {SqlParam(static_cast<long long>(i)),
                                     SqlParam(static_cast<long long>(i * kProgressesEach + p)),
                                     SqlParam(std::string(stages[p])), SqlParam(std::string("ceph.jpg")),
                                     SqlParam(std::string("ceph.pt")), SqlParam(doctor)});
        }
        if (!transaction.Commit())
            std::abort();
        std::fprintf(stderr, "filled database: %s\n", file.toUtf8().constData());
        return file;
    }();
    return path;
}

void BM_SearchPageOfTen(benchmark::State& state) {
    CPatientDB db;
    db.OpenPatientDB(FilledDatabase());
    for (auto _ : state) {
        std::vector<CPatient> found;
        if (db.SearchPatients(kPageTerm, "", "", "", &found) != 10)
            state.SkipWithError("wrong page");
        benchmark::DoNotOptimize(found.data());
    }
}

// The same statements straight on the SQLite interface, as the floor the wrapper adds to:
// range 0 the page of ten, range 1 every patient.
void BM_SearchPlainSqlite(benchmark::State& state) {
    const bool everyPatient = state.range(0) == 1;
    const char* pattern = everyPatient ? "*" : "*Patient 01234*";
    const int expected = everyPatient ? kPatients : 10;
    sqlite3* raw = nullptr;
    sqlite3_open_v2(FilledDatabase().toUtf8().constData(), &raw, SQLITE_OPEN_READONLY, nullptr);
    SqliteConnection connection(raw);
    for (auto _ : state) {
        sqlite3_stmt* statement = nullptr;
        sqlite3_prepare_v2(raw, "SELECT * FROM PatientName WHERE PatientName GLOB ?", -1, &statement,
                           nullptr);
        SqliteStatement owned(statement);
        sqlite3_bind_text(statement, 1, pattern, -1, SQLITE_STATIC);
        int rows = 0;
        while (sqlite3_step(statement) == SQLITE_ROW) {
            for (int c = 0; c < sqlite3_column_count(statement); ++c)
                benchmark::DoNotOptimize(sqlite3_column_text(statement, c));
            ++rows;
        }
        if (rows != expected)
            state.SkipWithError("wrong row count");
    }
}

// The patient browser reads every patient to page through them.
void BM_SearchEveryPatient(benchmark::State& state) {
    CPatientDB db;
    db.OpenPatientDB(FilledDatabase());
    for (auto _ : state) {
        std::vector<CPatient> found;
        if (db.SearchPatients("", "", "", "", &found) != kPatients)
            state.SkipWithError("wrong count");
        benchmark::DoNotOptimize(found.data());
    }
}

// The progresses of one patient, as opening a patient reads them.
void BM_ProgressesOfOnePatient(benchmark::State& state) {
    CPatientDB db;
    db.OpenPatientDB(FilledDatabase());
    long long id = 0;
    for (auto _ : state) {
        std::vector<CPatientProcess> found;
        id = (id + 7919) % kPatients;
        if (db.GetProcesses(id, &found) != kProgressesEach)
            state.SkipWithError("wrong progresses");
        benchmark::DoNotOptimize(found.data());
    }
}

// 1,000 new patients with three progresses each, one InsertPatient each, into a fresh copy of the
// large file. Opening the file gives it the indexes on the id columns (state.range(0) == 1); with
// them dropped again (range 0), as in files of older versions, each new id is a scan of its table.
void BM_InsertThousandPatients(benchmark::State& state) {
    const QString copy = BenchFolder() + QStringLiteral("/insert.db");
    for (auto _ : state) {
        state.PauseTiming();
        QFile::remove(copy);
        QFile::copy(FilledDatabase(), copy);
        CPatientDB db;
        db.OpenPatientDB(copy);
        if (state.range(0) == 0)
            db.Exec("DROP INDEX PatientNameByID; DROP INDEX PatientProcessByPatient; DROP INDEX "
                    "PatientProcessByIndex");
        state.ResumeTiming();
        for (int i = 0; i < 1000; ++i) {
            CPatient patient;
            patient.PatientName = QStringLiteral("New patient %1").arg(i);
            patient.PatientBirthday = QStringLiteral("2001-02-03");
            patient.PatientDoctor = QStringLiteral("Dr. New");
            patient.Processes.resize(kProgressesEach);
            for (CPatientProcess& process : patient.Processes)
                process.ProcessName = QStringLiteral("Initial");
            if (db.InsertPatient(&patient) != 0)
                state.SkipWithError("insert failed");
        }
    }
    QFile::remove(copy);
}

} // namespace

BENCHMARK(BM_SearchPageOfTen)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_SearchPlainSqlite)
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);
BENCHMARK(BM_SearchEveryPatient)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_ProgressesOfOnePatient)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_InsertThousandPatients)
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->Repetitions(3)
    ->ReportAggregatesOnly(true);
