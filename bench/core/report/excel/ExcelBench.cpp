// Writing and reading a workbook of 20,000 cells (2000 rows x 10 columns of texts, integers and
// doubles). excel_bench.py beside this file writes and reads the same cells with python3-xlwt and
// python3-xlrd in the same run; the write's goal is to be at least 5 times as fast as xlwt's. The
// written workbook is read back with python3-xlrd: every cell, number and text must be there.
#include "core/report/excel/BasicExcelWorkbook.h"

#include "BenchSupport.h"

#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>

namespace {

constexpr unsigned kRows = 2000;
constexpr unsigned kColumns = 10;

void Fill(BasicExcelWorkbook& book) {
    book.CreateEmpty(1);
    YExcel::BasicExcelWorksheet& sheet = *book.WorksheetAt(0);
    for (unsigned r = 0; r < kRows; ++r) {
        sheet.CellAt(r, 0)->PutNarrowText("row " + std::to_string(r));
        for (unsigned c = 1; c < 5; ++c)
            sheet.CellAt(r, c)->PutInteger(int(r * c));
        for (unsigned c = 5; c < 9; ++c)
            sheet.CellAt(r, c)->PutDouble(r * 0.37 + c);
        sheet.CellAt(r, 9)->PutWideText(QString::fromUtf8("测量%1").arg(r % 100));
    }
}

// The sum of the numbers Fill writes.
double NumberSum() {
    double sum = 0;
    for (unsigned r = 0; r < kRows; ++r) {
        for (unsigned c = 1; c < 5; ++c)
            sum += r * c;
        for (unsigned c = 5; c < 9; ++c)
            sum += r * 0.37 + c;
    }
    return sum;
}

QString Script() {
    return QStringLiteral(ZEVRA_BENCH_DIR "/core/report/excel/excel_bench.py");
}

// The reason python3-xlrd finds the workbook other than Fill made it; empty when it is whole.
QString XlrdReadsBack(const QString& path) {
    const QList<QByteArray> read =
        bench::RunTool(QStringLiteral("/usr/bin/python3"), {Script(), QStringLiteral("--check"), path})
            .trimmed()
            .split(' ');
    if (read.size() != 3)
        return QStringLiteral("python3-xlrd could not read the workbook");
    const unsigned cells = read[0].toUInt(), texts = read[2].toUInt();
    const double sum = read[1].toDouble();
    if (cells != kRows * kColumns || texts != kRows * 2 || std::abs(sum - NumberSum()) > 1e-6 * NumberSum())
        return QStringLiteral("python3-xlrd read %1 cells, %2 texts as written and a sum of %3")
            .arg(cells)
            .arg(texts)
            .arg(sum, 0, 'f', 3);
    return QString();
}

void BM_WriteWorkbook20000Cells(benchmark::State& state) {
    QTemporaryDir folder;
    const QString path = folder.filePath("bench.xls");
    double best = 1e9;
    for (auto _ : state) {
        const double ms = bench::Milliseconds([&] {
            BasicExcelWorkbook book;
            Fill(book);
            if (!book.SaveToFile(path))
                bench::Fail(state, QStringLiteral("the workbook was not saved"));
        });
        best = std::min(best, ms);
        state.SetIterationTime(ms / 1000);
        if (bench::Failed())
            return;
    }
    if (const QString wrong = XlrdReadsBack(path); !wrong.isEmpty()) {
        bench::Fail(state, wrong);
        return;
    }
    const QList<QByteArray> xlwt =
        bench::RunTool(QStringLiteral("/usr/bin/python3"), {Script()}).trimmed().split(' ');
    const double xlwtMs = xlwt.value(0).toDouble();
    state.counters["ours_ms"] = best;
    state.counters["xlwt_ms"] = xlwtMs;
    bench::CheckGoal(state, QStringLiteral("20,000-cell workbook against python3-xlwt"), xlwtMs / best, 5.0,
                     bench::goal_kind::kAtLeast, "xlwt_per_ours");
}
BENCHMARK(BM_WriteWorkbook20000Cells)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(30);

void BM_ReadWorkbook20000Cells(benchmark::State& state) {
    QTemporaryDir folder;
    const QString path = folder.filePath("bench.xls");
    {
        BasicExcelWorkbook book;
        Fill(book);
        book.SaveToFile(path);
    }
    for (auto _ : state) {
        BasicExcelWorkbook book;
        if (!book.LoadFromFile(path))
            state.SkipWithError("load failed");
        double sum = 0;
        YExcel::BasicExcelWorksheet& sheet = *book.WorksheetAt(0);
        for (unsigned r = 0; r < sheet.RowCount(); ++r)
            for (unsigned c = 0; c < sheet.ColumnCount(); ++c)
                sum += sheet.Cell(r, c)->AsDouble();
        benchmark::DoNotOptimize(sum);
    }
}
BENCHMARK(BM_ReadWorkbook20000Cells)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    return bench::Main(argc, argv);
}
