// Writing the PDF report of one tracing measured by three methods against two norm samples: the
// header, the chosen sample's three tables of every measurement the analysis definitions name, and
// their graph cells. The reference, timed in the same loop: libharu itself writing the same cells
// as plain text lines, in the same embedded faces, with the same compression (pdffonts must list
// the same embedded fonts for both). After the run the report is read back with pdftotext, and
// every row's name and value must stand on one line; a report without them fails the run.
#include "core/app/PlovitanApp.h"
#include "core/engine/CephEngine.h"
#include "core/platform/Format.h"
#include "core/report/PdfFonts.h"
#include "core/report/PdfReport.h"
#include "core/tracing/CurvedObjectInfo.h"

#include "BenchSupport.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>

#include <benchmark/benchmark.h>
#include <hpdf.h>

#include <algorithm>
#include <memory>

namespace {

constexpr int kMethods = 3;
const QString kSamples[] = {QStringLiteral("Default"), QStringLiteral("S2")};

// A table of the sample over a share of the named measurements, under the column titles, with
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
        QString name;
        if (!engine.GetMeasureName(i, name) || name.isEmpty())
            continue;
        const double norm = 20.0 + (i * 7) % 90;
        const double deviation = 1.0 + i % 5;
        sample_result_format row;
        row.SampleName = sample;
        row.MeasureIdx = i;
        row.cells = {name, FormatText(QStringLiteral("%.1f"), {Arg(norm + (i % 7 - 3) * 0.7 * deviation)}),
                     FormatText(QStringLiteral("%.1f"), {Arg(norm)}),
                     FormatText(QStringLiteral("%.1f"), {Arg(deviation)})};
        row.result.color = CColorRef(i % 3 == 0 ? 0 : i % 3 == 1 ? 0x0000FF : 0xFF0000);
        table.Rows.push_back(row);
    }
    table.RowCount = static_cast<int>(table.Rows.size());
    return table;
}

struct haru_doc_deleter {
    void operator()(HPDF_Doc doc) const { HPDF_Free(doc); }
};

// The reference: the tables' cells as text lines on A4 pages, compressed, in the report's own
// faces embedded the same way (the title face for the column titles, the table face for the rows);
// false when libharu failed.
bool WritePlainCells(const pdf_report_content& content, const QString& path) {
    std::unique_ptr<std::remove_pointer_t<HPDF_Doc>, haru_doc_deleter> doc(HPDF_New(nullptr, nullptr));
    if (!doc)
        return false;
    HPDF_SetCompressionMode(doc.get(), HPDF_COMP_ALL);
    const pdf_font_files files = SystemPdfFontFiles();
    const auto load = [&](const QString& file) -> HPDF_Font {
        const char* name = HPDF_LoadTTFontFromFile(doc.get(), QFile::encodeName(file).constData(), HPDF_TRUE);
        return name ? HPDF_GetFont(doc.get(), name, "WinAnsiEncoding") : nullptr;
    };
    HPDF_Font title = load(files.titleLatin);
    HPDF_Font table = load(files.tableLatin);
    if (!title || !table)
        return false;
    constexpr double kTop = 800, kLine = 12;
    HPDF_Page page = nullptr;
    double y = 0;
    for (const pdf_report_table& entry : content.tables) {
        for (size_t r = 0; r < entry.table->Rows.size(); ++r) {
            if (!page || y < 40) {
                page = HPDF_AddPage(doc.get());
                HPDF_Page_SetSize(page, HPDF_PAGE_SIZE_A4, HPDF_PAGE_PORTRAIT);
                y = kTop;
            }
            HPDF_Page_BeginText(page);
            HPDF_Page_SetFontAndSize(page, r == 0 ? title : table, 8);
            double x = 30;
            for (const QString& cell : entry.table->Rows[r].cells) {
                HPDF_Page_TextOut(page, HPDF_REAL(x), HPDF_REAL(y), cell.toLatin1().constData());
                x += cell.size() > 10 ? 260 : 70;
            }
            HPDF_Page_EndText(page);
            y -= kLine;
        }
    }
    return HPDF_SaveToFile(doc.get(), QFile::encodeName(path).constData()) == HPDF_OK;
}

// The fonts a PDF embeds, by name without the subset tag, as pdffonts lists them; empty when it
// cannot be read.
QStringList EmbeddedFonts(const QString& pdf) {
    QStringList fonts;
    const QByteArray out = bench::RunTool(QStringLiteral("pdffonts"), {pdf});
    const QList<QByteArray> lines = out.split('\n');
    for (qsizetype i = 2; i < lines.size(); ++i) {
        const QStringList fields = QString::fromUtf8(lines[i]).split(QLatin1Char(' '), Qt::SkipEmptyParts);
        // name type [encoding...] emb sub uni object ID: "yes" or "no" stands fifth from the end.
        if (fields.size() < 6 || fields[fields.size() - 5] != QLatin1String("yes"))
            continue;
        const QString name = fields.front().section(QLatin1Char('+'), -1);
        if (!fonts.contains(name))
            fonts.append(name);
    }
    fonts.sort();
    return fonts;
}

// Every row of every table has its name and its value on one line of the report's text; the
// reason when not.
QString MissingValues(const pdf_report_content& content, const QString& pdf) {
    const QString pdftotext = QStandardPaths::findExecutable(QStringLiteral("pdftotext"));
    if (pdftotext.isEmpty())
        return QStringLiteral("pdftotext is not installed (poppler-utils): the report cannot be checked");
    const QByteArray text = bench::RunTool(pdftotext, {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    if (text.isNull())
        return QStringLiteral("pdftotext could not read the report");
    QStringList lines;
    // The standard fonts' encoding has a typographic apostrophe where the names have a straight one.
    for (QString line : QString::fromUtf8(text).split(QLatin1Char('\n')))
        lines.push_back(line.replace(QChar(0x2019), QLatin1Char('\'')).simplified());
    int rows = 0;
    for (const pdf_report_table& entry : content.tables) {
        for (size_t i = 1; i < entry.table->Rows.size(); ++i) {
            const std::vector<QString>& cells = entry.table->Rows[i].cells;
            const QString& name = cells[kNameCell];
            const QString& value = cells[kValueCell];
            if (name.isEmpty())
                return QStringLiteral("a row without a name");
            const bool found = std::any_of(lines.begin(), lines.end(), [&](const QString& line) {
                return line.contains(name.simplified()) && line.contains(value);
            });
            if (!found)
                return QStringLiteral("no line holds \"%1\" with its value %2").arg(name, value);
            ++rows;
        }
    }
    return rows == 0 ? QStringLiteral("the report has no rows") : QString();
}

void BM_SaveResultPdf(benchmark::State& state) {
    const QString folder = QDir::tempPath() + QStringLiteral("/zevra-pdf-bench");
    QDir(folder).removeRecursively();
    QDir().mkpath(folder + QStringLiteral("/measurement"));
    theApp.SetUserDataFolder(folder);
    CCephEngine engine;
    if (!bench::LoadDefinitions(engine)) {
        bench::Fail(state, QStringLiteral("the analysis definitions did not load"));
        return;
    }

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
    int rows = 0;
    for (const ceph_method_result& result : tracing.results) {
        const sample_result_desc* table =
            FindResultGroup(tracing.FindMethodResults(result.MethodName), kSamples[0]);
        content.tables.push_back({result.MethodName, table});
        rows += table ? table->RowCount - 1 : 0;
    }

    const QString path = folder + QStringLiteral("/report.pdf");
    const QString reference = folder + QStringLiteral("/plain.pdf");
    double ours = 0, plain = 0;
    for (auto _ : state) {
        bool written = false;
        const double ms = bench::Milliseconds([&] { written = SavePdfReport(content, path) == 0; });
        ours += ms;
        state.SetIterationTime(ms / 1000);
        if (!written) {
            bench::Fail(state, QStringLiteral("the report was not written"));
            break;
        }
        plain += bench::Milliseconds([&] { written = WritePlainCells(content, reference); });
        if (!written) {
            bench::Fail(state, QStringLiteral("the reference was not written"));
            break;
        }
    }
    if (!bench::Failed()) {
        const QString missing = MissingValues(content, path);
        if (!missing.isEmpty())
            bench::Fail(state, missing);
        const QStringList ourFonts = EmbeddedFonts(path), referenceFonts = EmbeddedFonts(reference);
        if (ourFonts.isEmpty() || ourFonts != referenceFonts)
            bench::Fail(state,
                        QStringLiteral("the report embeds %1, the reference %2")
                            .arg(ourFonts.join(QLatin1Char(',')), referenceFonts.join(QLatin1Char(','))));
    }
    const double runs = double(std::max<benchmark::IterationCount>(state.iterations(), 1));
    state.counters["rows"] = rows;
    state.counters["bytes"] = static_cast<double>(QFile(path).size());
    state.counters["ours_ms"] = ours / runs;
    state.counters["plain_haru_ms"] = plain / runs;
    state.counters["ratio"] = plain > 0 ? ours / plain : 0;
    // A report that failed its check stays for a look.
    if (!bench::Failed())
        QDir(folder).removeRecursively();
}
BENCHMARK(BM_SaveResultPdf)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

} // namespace

int main(int argc, char** argv) {
    return bench::Main(argc, argv);
}
