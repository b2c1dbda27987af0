// Writing the PDF report of one tracing measured by three methods against two norm samples: the
// header, the chosen sample's three tables of the built-in measurements and their graph cells.
#include "core/app/PlovitanApp.h"
#include "core/engine/CephEngine.h"
#include "core/platform/Format.h"
#include "core/report/PdfReport.h"
#include "core/tracing/CurvedObjectInfo.h"

#include <QDir>
#include <QFile>

#include <benchmark/benchmark.h>

namespace {

constexpr int kMethods = 3;
const QString kSamples[] = {QStringLiteral("Default"), QStringLiteral("S2")};

// A table of the sample over a share of the built-in measurements, under the column titles, with
// values spread around the norms so that the graph cells have ticks, bands and value lines.
sample_result_desc MakeTable(const CCephEngine& engine, const QString& sample, int method) {
    sample_result_desc table;
    table.Name = sample;
    table.ColumnCount = 4;
    sample_result_format titles;
    titles.cells = {QStringLiteral("Measurement"), QStringLiteral("Value"), QStringLiteral("Norm"),
                    QStringLiteral("Std Dev")};
    table.Rows.push_back(titles);
    const int count = static_cast<int>(engine.m_measures.size());
    for (int i = method; i < count; i += kMethods) {
        const double norm = 20.0 + (i * 7) % 90;
        const double deviation = 1.0 + i % 5;
        sample_result_format row;
        row.SampleName = sample;
        row.MeasureIdx = i;
        QString name;
        engine.GetMeasureName(i, name);
        row.cells = {name, FormatText(QStringLiteral("%.1f"), {Arg(norm + (i % 7 - 3) * 0.7 * deviation)}),
                     FormatText(QStringLiteral("%.1f"), {Arg(norm)}),
                     FormatText(QStringLiteral("%.1f"), {Arg(deviation)})};
        row.result.color = CColorRef(i % 3 == 0 ? 0 : i % 3 == 1 ? 0x0000FF : 0xFF0000);
        table.Rows.push_back(row);
    }
    table.RowCount = static_cast<int>(table.Rows.size());
    return table;
}

void BM_SaveResultPdf(benchmark::State& state) {
    const QString folder = QDir::tempPath() + QStringLiteral("/zevra-pdf-bench");
    QDir(folder).removeRecursively();
    QDir().mkpath(folder + QStringLiteral("/measurement"));
    theApp.SetUserDataFolder(folder);
    CCephEngine engine;

    CurvedObjectInfo tracing;
    for (int m = 0; m < kMethods; ++m) {
        ceph_method_result result;
        result.MethodName = QStringLiteral("Method %1").arg(m + 1);
        for (const QString& sample : kSamples)
            result.Tables.push_back(MakeTable(engine, sample, m));
        tracing.results.push_back(std::move(result));
    }
    CPatient patient;
    patient.PatientName = QStringLiteral("Zhang San");
    patient.PatientBirthday = QStringLiteral("2014-03-07");
    patient.PatientGender = QStringLiteral("1");
    patient.PatientDate = QStringLiteral("2026-12-01");
    CPatientProcess progress;
    progress.ProcessName = QStringLiteral("Initial");

    pdf_report_content content;
    content.engine = &engine;
    content.patient = &patient;
    content.progress = &progress;
    for (const ceph_method_result& result : tracing.results)
        content.tables.push_back(
            {result.MethodName, FindResultGroup(tracing.FindMethodResults(result.MethodName), kSamples[0])});

    const QString path = folder + QStringLiteral("/report.pdf");
    for (auto _ : state) {
        if (SavePdfReport(content, path) != 0) {
            state.SkipWithError("the report was not written");
            break;
        }
    }
    state.counters["bytes"] = static_cast<double>(QFile(path).size());
    QDir(folder).removeRecursively();
}
BENCHMARK(BM_SaveResultPdf)->Unit(benchmark::kMillisecond);

} // namespace
