// Patient browser at scale: one page move over 100,000 patients (the count and one page of ten),
// timed against the sqlite3 command-line tool running the same two statements (the count, then
// the page by LIMIT and OFFSET) on the same file, with the ratio of the two reported as a counter
// of the same run. Goal: at most 1.2 times the tool. A page move or a tool that finds no rows
// fails the run.
#include "core/database/PatientDB.h"
#include "core/patient/PatientSearch.h"

#include "BenchSupport.h"
#include "core/database/PatientBenchDatabase.h"

#include <QDir>
#include <QElapsedTimer>
#include <QString>

#include <benchmark/benchmark.h>

namespace {

constexpr int kPatients = bench::kBenchPatients;

// Built once per run.
const QString& FilledDatabase() {
    static const QString path =
        bench::FillPatientDatabase(QDir::tempPath() + QStringLiteral("/zevra-patient-browser-bench"));
    return path;
}

// The browser's searches and their conditions as the command-line tool runs them; the patterns
// are this table's own constants.
struct browser_case {
    const char* doctor;
    const char* cliCondition;
    int matches;
};
const browser_case kCases[] = {
    {"", "WHERE PatientName GLOB '*'", kPatients},
    // "Dr. 3" and "Dr. 30" .. "Dr. 36": 8 of the 37 doctors.
    {"Dr. 3", "WHERE PatientDoctor GLOB '*Dr. 3*'", 21617},
};

// What the browser asks for that move: the count, then the page.
QString CliStatements(const browser_case& c, int offset) {
    const QString condition = QString::fromUtf8(c.cliCondition);
    return QStringLiteral("SELECT count(*) FROM PatientName %1; SELECT * FROM PatientName %1 ORDER BY rowid "
                          "LIMIT %2 OFFSET %3;")
        .arg(condition)
        .arg(CPatientSearch::kPageSize)
        .arg(offset);
}

// The tool's count and page: the count it printed and the rows of the page; a count of -1 when
// it did not run.
struct cli_page {
    int count = -1;
    int rows = 0;
    bench::sqlite_cli_run run;
};
cli_page RunSqliteCli(const QString& statements) {
    cli_page page;
    page.run = bench::RunSqliteCli(FilledDatabase(), statements);
    if (!page.run.ran || page.run.lines.isEmpty())
        return page;
    bool number = false;
    page.count = page.run.lines.front().toInt(&number);
    if (!number)
        page.count = -1;
    page.rows = int(page.run.lines.size()) - 1;
    return page;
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
        bench::Fail(state, QStringLiteral("database not opened"));
        return;
    }
    search.Search(QString(), QString(), QString::fromUtf8(c.doctor), QString());
    const int pages = (c.matches + CPatientSearch::kPageSize - 1) / CPatientSearch::kPageSize;
    const QString statements = CliStatements(
        c, move == CPatientSearch::PageMove::First ? 0 : (pages - 1) * CPatientSearch::kPageSize);
    const int pageRows = move == CPatientSearch::PageMove::First
                             ? CPatientSearch::kPageSize
                             : c.matches - (pages - 1) * CPatientSearch::kPageSize;
    double pageSeconds = 0;
    double cliSeconds = 0;
    double cliStatementSeconds = 0;
    QElapsedTimer timer;
    for (auto _ : state) {
        timer.start();
        const patient_page page = search.MovePage(move, nullptr);
        const double seconds = static_cast<double>(timer.nsecsElapsed()) * 1e-9;
        state.SetIterationTime(seconds);
        pageSeconds += seconds;
        if (!page.shown || static_cast<int>(page.rows.size()) != pageRows) {
            bench::Fail(state, QStringLiteral("the page move showed %1 rows").arg(page.rows.size()));
            break;
        }

        const cli_page cli = RunSqliteCli(statements);
        cliSeconds += cli.run.processSeconds;
        cliStatementSeconds += cli.run.statementSeconds;
        if (cli.count != c.matches || cli.rows != pageRows) {
            bench::Fail(
                state, QStringLiteral("sqlite3 counted %1 and printed %2 rows").arg(cli.count).arg(cli.rows));
            break;
        }
    }
    const double iterations = static_cast<double>(state.iterations());
    state.counters["page_ms"] = pageSeconds / iterations * 1e3;
    state.counters["sqlite3_ms"] = cliSeconds / iterations * 1e3;
    state.counters["sqlite3_statements_ms"] = cliStatementSeconds / iterations * 1e3;
    // Against the statements alone, as the tool times them: the process start weighs most on a
    // loaded machine.
    state.counters["ratio_statements"] = cliStatementSeconds > 0 ? pageSeconds / cliStatementSeconds : 0;
    bench::CheckGoal(state, QStringLiteral("page move against sqlite3"),
                     cliSeconds > 0 ? pageSeconds / cliSeconds : 0, 1.2);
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

int main(int argc, char** argv) {
    return bench::Main(argc, argv);
}
