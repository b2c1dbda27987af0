// Writing the comparison workbook of a patient with three progresses, each measured by four methods
// against two norm samples (60 named measurements a table, from the analysis definitions).
// result_workbook_bench.py beside this file writes the same cells with python3-xlwt; its time and
// the ratio to ours are reported as counters. It also reads the texts back: a workbook without
// every measurement's name fails the run.
#include "core/app/PlovitanApp.h"
#include "core/database/Patient.h"
#include "core/engine/CephEngine.h"
#include "core/platform/Format.h"
#include "core/pointfile/PointFileWriter.h"
#include "core/report/ResultFiles.h"
#include "core/tracing/CurvedObjectInfo.h"

#include "BenchSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <set>
#include <string>
#include <vector>

namespace {

constexpr int kProgresses = 3;
constexpr int kMethods = 4;
constexpr int kMeasurements = 60;
const QString kSamples[] = {QStringLiteral("Default"), QStringLiteral("S2")};
const QString kProgressNames[kProgresses] = {QStringLiteral("Initial"), QStringLiteral("Progress I"),
                                             QStringLiteral("Final")};

// The measurements that have a name, as the engine lists them.
std::vector<int> NamedMeasurements(const CCephEngine& engine) {
    std::vector<int> named;
    for (int i = 0; i < static_cast<int>(engine.m_measures.size()); ++i) {
        QString name;
        if (engine.GetMeasureName(i, name) && !name.isEmpty())
            named.push_back(i);
    }
    return named;
}

// One table as the engine makes it: the column titles, then name, value text, norm, deviation.
sample_result_desc MakeTable(const CCephEngine& engine, const std::vector<int>& named, const QString& sample,
                             int method, int progress) {
    sample_result_desc table;
    table.Name = sample;
    table.ColumnCount = 4;
    sample_result_format titles;
    titles.cells = {QStringLiteral("Measurement"), QStringLiteral("Value"), QStringLiteral("Norm"),
                    QStringLiteral("Std Dev")};
    table.Rows.push_back(titles);
    const int count = static_cast<int>(named.size());
    for (int k = 0; k < kMeasurements; ++k) {
        const int i = named[(method * 17 + k) % count];
        const double norm = 20.0 + (i * 7) % 90;
        const double deviation = 1.0 + i % 5;
        sample_result_format row;
        row.SampleName = sample;
        row.MeasureIdx = i;
        QString name;
        engine.GetMeasureName(i, name);
        row.cells = {name, FormatText(QStringLiteral("%.1f"), {Arg(norm + (i % 7 - 3 + progress) * 0.7)}),
                     FormatText(QStringLiteral("%.1f"), {Arg(norm)}),
                     FormatText(QStringLiteral("%.1f"), {Arg(deviation)})};
        table.Rows.push_back(row);
    }
    table.RowCount = static_cast<int>(table.Rows.size());
    return table;
}

// A patient whose progresses each have a point file, so that the comparison loads a tracing for
// every one of them.
CPatient MakePatient() {
    CPatient patient;
    patient.PatientName = QStringLiteral("Zhang San");
    CurvedObjectInfo face;
    face.AddLandmark(CZevraPoint(100, 100), 6, QStringLiteral("S"), GroupAll);
    for (int p = 0; p < kProgresses; ++p) {
        CPatientProcess progress;
        progress.ProcessIndex = p + 1;
        progress.ProcessName = kProgressNames[p];
        progress.PatientName = patient.PatientName;
        progress.PtPath = QStringLiteral("ceph.pt");
        QDir().mkpath(progress.GetProcessDir());
        SavePointFile({&face}, progress.GetPointFilePath(), PointFileViewRecord{}, 1.0);
        patient.Processes.push_back(progress);
    }
    return patient;
}

struct write_time {
    double wallMs = -1; // negative when the script could not run
    double cpuMs = -1;
};

QString Script() {
    return QStringLiteral(ZEVRA_BENCH_DIR "/core/report/result_workbook_bench.py");
}

// The workbook's texts as python3-xlrd reads them, one a line; empty when it could not run.
std::set<QString> WorkbookTexts(const QString& workbook) {
    std::set<QString> texts;
    const QByteArray out =
        bench::RunTool(QStringLiteral("/usr/bin/python3"), {Script(), QStringLiteral("--texts"), workbook});
    for (const QString& line : QString::fromUtf8(out).split(QLatin1Char('\n'), Qt::SkipEmptyParts))
        texts.insert(line);
    return texts;
}

// What python3-xlwt takes per workbook for the cells of that file.
write_time XlwtTime(const QString& workbook) {
    const QString script = Script();
    const std::string command =
        "/usr/bin/python3 '" + script.toStdString() + "' '" + workbook.toStdString() + "'";
    write_time time;
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe)
        return time;
    double wall = 0, cpu = 0;
    const bool read = std::fscanf(pipe, "%lf %lf", &wall, &cpu) == 2;
    if (pclose(pipe) == 0 && read)
        time = {wall, cpu};
    return time;
}

void BM_SaveCompareWorkbook(benchmark::State& state) {
    const QString folder = QDir::tempPath() + QStringLiteral("/zevra-result-workbook-bench");
    QDir(folder).removeRecursively();
    QDir().mkpath(folder + QStringLiteral("/measurement"));
    theApp.SetUserDataFolder(folder);
    CCephEngine engine;
    if (!bench::LoadDefinitions(engine)) {
        bench::Fail(state, QStringLiteral("the analysis definitions did not load"));
        return;
    }
    const std::vector<int> named = NamedMeasurements(engine);
    if (named.empty()) {
        bench::Fail(state, QStringLiteral("no measurement has a name"));
        return;
    }
    const CPatient patient = MakePatient();
    CReportModel model(engine, patient);
    std::set<QString> names; // every name a table holds
    for (int p = 0; p < kProgresses; ++p) {
        CurvedObjectInfo* tracing = model.PatientCopy().Processes[p].LoadedTracing;
        if (!tracing) {
            bench::Fail(state, QStringLiteral("a progress's point file was not loaded"));
            return;
        }
        tracing->results.clear();
        for (int m = 0; m < kMethods; ++m) {
            ceph_method_result result;
            result.MethodName = QStringLiteral("Method %1").arg(m + 1);
            for (const QString& sample : kSamples) {
                result.Tables.push_back(MakeTable(engine, named, sample, m, p));
                for (size_t r = 1; r < result.Tables.back().Rows.size(); ++r)
                    names.insert(result.Tables.back().Rows[r].cells[kNameCell]);
            }
            tracing->results.push_back(std::move(result));
        }
    }
    model.Init();

    const QString path = folder + QStringLiteral("/result_compare.xls");
    // The library syncs the finished file to disk, which python3-xlwt does not: both clocks count.
    double wall = 0;
    const std::clock_t cpuStart = std::clock();
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        if (SaveCompareWorkbook(model, path) != 0) {
            bench::Fail(state, QStringLiteral("the workbook was not written"));
            break;
        }
        wall += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    const double cpu = double(std::clock() - cpuStart) / CLOCKS_PER_SEC;
    const double runs = double(std::max<benchmark::IterationCount>(state.iterations(), 1));
    const write_time ours{wall * 1000 / runs, cpu * 1000 / runs};
    const std::set<QString> texts = WorkbookTexts(path);
    if (texts.empty()) {
        bench::Fail(state, QStringLiteral("python3-xlrd read no text from the workbook"));
    } else {
        for (const QString& name : names)
            if (!texts.count(name)) {
                bench::Fail(state, QStringLiteral("the workbook lacks the name \"%1\"").arg(name));
                break;
            }
    }
    const write_time xlwt = XlwtTime(path);
    state.counters["names"] = static_cast<double>(names.size());
    state.counters["bytes"] = static_cast<double>(QFile(path).size());
    state.counters["ours_ms"] = ours.wallMs;
    state.counters["ours_cpu_ms"] = ours.cpuMs;
    if (xlwt.wallMs > 0 && ours.wallMs > 0 && ours.cpuMs > 0) {
        state.counters["xlwt_ms"] = xlwt.wallMs;
        state.counters["xlwt_cpu_ms"] = xlwt.cpuMs;
        state.counters["xlwt_per_ours"] = xlwt.wallMs / ours.wallMs;
        state.counters["xlwt_per_ours_cpu"] = xlwt.cpuMs / ours.cpuMs;
    } else {
        state.SetLabel("python3-xlwt did not run");
    }
    QDir(folder).removeRecursively();
}
BENCHMARK(BM_SaveCompareWorkbook)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    return bench::Main(argc, argv);
}
