// Opening the Patient List on 100,000 patients: the dialog made (the database opened, the count,
// the first page and the doctor and organisation lists read), shown and painted, timed against the
// sqlite3 command-line tool running the count, the first page and the distinct doctor and clinic
// names on the same file, in the same loop. Goal: at most 1.2 times the tool. Both are read back:
// the dialog's first page, page text and filter lists, and the tool's count, rows and names.
#include "core/app/PlovitanApp.h"
#include "gui/patient/PatientSearchDlg.h"

#include "BenchSupport.h"
#include "core/database/PatientBenchDatabase.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QTableWidget>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>

namespace {

QString BenchFolder() {
    return QDir::tempPath() + QStringLiteral("/zevra-patient-list-open-bench");
}

// What the dialog asks of the database at its open.
const QString kCliStatements =
    QStringLiteral("SELECT count(*) FROM PatientName WHERE PatientName GLOB '*';"
                   "SELECT * FROM PatientName WHERE PatientName GLOB '*' ORDER BY rowid LIMIT 10 OFFSET 0;"
                   "SELECT DISTINCT PatientDoctor FROM PatientName WHERE PatientDoctor <> '';"
                   "SELECT DISTINCT PatientClinic FROM PatientName WHERE PatientClinic <> '';");

// The count line, ten rows, then one line per doctor and per clinic.
bool CliPrintedAll(const bench::sqlite_cli_run& run) {
    return run.ran && !run.lines.isEmpty() && run.lines.front().toInt() == bench::kBenchPatients &&
           run.lines.size() == 1 + CPatientSearch::kPageSize + bench::kBenchDoctors + bench::kBenchClinics;
}

// What the opened dialog shows, against what the database holds; the reason when it differs.
QString DialogShowsAll(const CPatientSearchDlg& dialog) {
    const auto* list = dialog.findChild<QTableWidget*>(QStringLiteral("PatientList"));
    const auto* text = dialog.findChild<QLabel*>(QStringLiteral("PageText"));
    const auto* doctors = dialog.findChild<QComboBox*>(QStringLiteral("DoctorFilter"));
    const auto* clinics = dialog.findChild<QComboBox*>(QStringLiteral("OrganizationFilter"));
    if (!list || !text || !doctors || !clinics)
        return QStringLiteral("a control of the dialog is missing");
    if (list->rowCount() != CPatientSearch::kPageSize || !list->item(0, 1) ||
        list->item(0, 1)->text() != QLatin1String("Patient 000000"))
        return QStringLiteral("the first page shows %1 rows").arg(list->rowCount());
    const QString pageText = QStringLiteral("Total patients: %1, Page 1/%2")
                                 .arg(bench::kBenchPatients)
                                 .arg(bench::kBenchPatients / CPatientSearch::kPageSize);
    if (text->text() != pageText)
        return QStringLiteral("the page text reads \"%1\"").arg(text->text());
    if (doctors->count() != bench::kBenchDoctors || clinics->count() != bench::kBenchClinics)
        return QStringLiteral("the filters list %1 doctors and %2 clinics")
            .arg(doctors->count())
            .arg(clinics->count());
    return QString();
}

void BM_OpenPatientListAgainstSqliteCli(benchmark::State& state) {
    const QString file = bench::FillPatientDatabase(BenchFolder());
    theApp.SetUserDataFolder(BenchFolder());
    // No network: the status column stays empty, as after a failed request.
    const CPatientSearch::StatusQuery offline = [](const std::vector<QString>&,
                                                   std::vector<cloud_patient_info>&) { return -1; };
    double best = 1e9, bestCli = 1e9, bestStatements = 1e9;
    for (auto _ : state) {
        std::unique_ptr<CPatientSearchDlg> dialog;
        const double ms = bench::Milliseconds([&] {
            dialog = std::make_unique<CPatientSearchDlg>(nullptr, offline);
            dialog->show();
            dialog->repaint();
        });
        state.SetIterationTime(ms / 1000);
        best = std::min(best, ms);
        if (const QString wrong = DialogShowsAll(*dialog); !wrong.isEmpty()) {
            bench::Fail(state, wrong);
            return;
        }
        dialog.reset();
        QApplication::processEvents();

        const bench::sqlite_cli_run cli = bench::RunSqliteCli(file, kCliStatements);
        if (!CliPrintedAll(cli)) {
            bench::Fail(state, QStringLiteral("sqlite3 printed %1 lines").arg(cli.lines.size()));
            return;
        }
        bestCli = std::min(bestCli, cli.processSeconds * 1e3);
        bestStatements = std::min(bestStatements, cli.statementSeconds * 1e3);
    }
    state.counters["open_ms"] = best;
    state.counters["sqlite3_ms"] = bestCli;
    state.counters["sqlite3_statements_ms"] = bestStatements;
    // Against the statements alone, as the tool times them: the process start weighs most on a
    // loaded machine.
    state.counters["ratio_statements"] = best / bestStatements;
    bench::CheckGoal(state, QStringLiteral("Patient List open against sqlite3"), best / bestCli, 1.2);
}

} // namespace

BENCHMARK(BM_OpenPatientListAgainstSqliteCli)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    return bench::Main(argc, argv);
}
