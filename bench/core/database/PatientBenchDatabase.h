// The large patient database the browser benchmarks share: 100,000 patients of 37 doctors and 11
// clinics, built once per run with bound inserts in one transaction.
#pragma once

#include "core/database/PatientDB.h"
#include "core/database/SqlTransaction.h"

#include "BenchSupport.h"

#include <QByteArrayList>
#include <QDir>
#include <QElapsedTimer>
#include <QString>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace bench {

inline constexpr int kBenchPatients = 100000;
inline constexpr int kBenchDoctors = 37;
inline constexpr int kBenchClinics = 11;

// "patients.db" in `folder`, made afresh.
inline QString FillPatientDatabase(const QString& folder) {
    QDir(folder).removeRecursively();
    QDir().mkpath(folder);
    const QString file = folder + QStringLiteral("/patients.db");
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
    for (int i = 0; i < kBenchPatients; ++i) {
        std::snprintf(name, sizeof name, "Patient %06d", i);
        db.Exec(sql, {SqlParam(static_cast<long long>(i)), SqlParam(std::string(name)),
                      SqlParam(std::string("1990-01-01")), SqlParam(std::string("34")),
                      SqlParam(std::string(i % 2 ? "1" : "0")), SqlParam(std::string("2024-01-01")),
                      SqlParam("Dr. " + std::to_string(i % kBenchDoctors)),
                      SqlParam(std::string("Clinic ") + std::to_string(i % kBenchClinics)),
                      SqlParam(std::string("2024-01-01 10:00:00"))});
    }
    if (!transaction.Commit())
        std::abort();
    std::fprintf(stderr, "filled database: %s\n", file.toUtf8().constData());
    return file;
}

// What the sqlite3 command-line tool printed for statements read from its input: the lines of
// their results, the time its own timer gave the statements (without starting the process and
// opening the file) and the time of the whole process. `ran` false when it did not run.
struct sqlite_cli_run {
    bool ran = false;
    QByteArrayList lines;
    double statementSeconds = 0;
    double processSeconds = 0;
};

inline sqlite_cli_run RunSqliteCli(const QString& file, const QString& statements) {
    sqlite_cli_run run;
    QElapsedTimer timer;
    timer.start();
    // Read from its input, where the tool times each statement.
    const QByteArray out = RunTool(QStringLiteral("sqlite3"), {QStringLiteral("-batch"), file},
                                   ".timer on\n" + statements.toUtf8() + "\n");
    run.processSeconds = double(timer.nsecsElapsed()) * 1e-9;
    run.ran = !out.isNull();
    for (const QByteArray& line : out.split('\n')) {
        if (line.startsWith("Run Time: real "))
            run.statementSeconds += line.mid(15).split(' ').value(0).toDouble();
        else if (!line.isEmpty())
            run.lines.push_back(line);
    }
    return run;
}

} // namespace bench
