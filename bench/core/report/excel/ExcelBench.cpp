// Writing and reading a workbook of 20,000 cells (2000 rows x 10 columns of texts, integers and
// doubles); bench/core/report/excel/excel_bench.py does the same with python3-xlwt and python3-xlrd.
#include "core/report/excel/BasicExcelWorkbook.h"

#include <QTemporaryDir>

#include <benchmark/benchmark.h>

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

void BM_WriteWorkbook20000Cells(benchmark::State& state) {
    QTemporaryDir folder;
    const QString path = folder.filePath("bench.xls");
    for (auto _ : state) {
        BasicExcelWorkbook book;
        Fill(book);
        if (!book.SaveToFile(path))
            state.SkipWithError("save failed");
    }
}
BENCHMARK(BM_WriteWorkbook20000Cells)->Unit(benchmark::kMillisecond);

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
