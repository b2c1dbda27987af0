// The result workbooks as python3-xlrd and LibreOffice read them, their sheet names, and the
// result image's format, watermark and failures.
#include "core/report/ResultFiles.h"

#include "ReportTestSupport.h"
#include "core/app/PlovitanApp.h"
#include "core/database/DatabaseTestSupport.h"
#include "excel/ExcelTestSupport.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QImageWriter>
#include <QPainter>
#include <QProcess>
#include <QStandardPaths>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>

namespace {

// The two methods and the first norm sample the fixture's results carry; `kSecondSample` from the
// support header names the other sample.
const QString kDowns = QStringLiteral("Downs");
const QString kTweed = QStringLiteral("Tweed");
const QString kDefault = QStringLiteral("Default");

// Drops every method result but those named, keeping their order.
void KeepMethods(CurvedObjectInfo& tracing, const QStringList& names) {
    // `std::erase_if` keeps the survivors in their relative order. A name the tracing does not
    // have is simply ignored, and an empty list drops every result.
    std::erase_if(tracing.results,
                  [&](const ceph_method_result& r) { return !names.contains(r.MethodName); });
}

// On a miss it records a non-fatal failure and hands back a shared static empty table, so callers
// can keep going without a null check. Anything written to that table is seen by every later miss.
sample_result_desc& Table(CurvedObjectInfo& tracing, const QString& method, const QString& sample) {
    sample_result_desc* table = FindResultGroup(tracing.FindMethodResults(method), sample);
    EXPECT_TRUE(table) << method.toStdString() << "/" << sample.toStdString();
    // One object for all misses, living until the program ends.
    static sample_result_desc none;
    return table ? *table : none;
}

// A read that fails is reported with xlrd's error text, and the sheets filled so far (possibly
// none) are returned, so later checks fail rather than crash.
std::vector<XlrdSheet> ReadBook(const QString& path) {
    std::vector<XlrdSheet> sheets;
    QString error;
    EXPECT_TRUE(ReadWithXlrd(path, sheets, error)) << error.toStdString();
    return sheets;
}

// Names in workbook order, which the tests compare as a whole list.
QStringList SheetNames(const std::vector<XlrdSheet>& sheets) {
    QStringList names;
    for (const XlrdSheet& sheet : sheets)
        names << sheet.name;
    return names;
}

// Returns the first sheet with exactly this name. When none matches it records a failure and
// returns null, which is why each caller asserts on the result.
const XlrdSheet* FindSheet(const std::vector<XlrdSheet>& sheets, const QString& name) {
    for (const XlrdSheet& sheet : sheets)
        if (sheet.name == name)
            return &sheet;
    ADD_FAILURE() << "no sheet " << name.toStdString();
    return nullptr;
}

// A linear search over the cells xlrd reported, with rows and columns counted from 0 (row 0 is the
// header). Null means no cell was recorded there, and `ExpectEmpty` treats that as empty.
const XlrdCell* At(const XlrdSheet& sheet, int row, int col) {
    for (const XlrdCell& cell : sheet.cells)
        if (cell.row == row && cell.col == col)
            return &cell;
    return nullptr;
}

// The `ASSERT_TRUE` below returns only from this helper, so a missing cell stops this check but
// not the test's other cells.
void ExpectText(const XlrdSheet& sheet, int row, int col, const QString& text) {
    const XlrdCell* cell = At(sheet, row, col);
    ASSERT_TRUE(cell) << sheet.name.toStdString() << " (" << row << "," << col << ") is empty";
    EXPECT_EQ(cell->kind, "text") << sheet.name.toStdString() << " (" << row << "," << col << ")";
    EXPECT_EQ(cell->text, text) << sheet.name.toStdString() << " (" << row << "," << col << ")";
}

// The cell must be stored as a number, not as numeric text, and must match within the few-ULP
// tolerance of `EXPECT_DOUBLE_EQ`.
void ExpectNumber(const XlrdSheet& sheet, int row, int col, double number) {
    const XlrdCell* cell = At(sheet, row, col);
    ASSERT_TRUE(cell) << sheet.name.toStdString() << " (" << row << "," << col << ") is empty";
    EXPECT_EQ(cell->kind, "number") << sheet.name.toStdString() << " (" << row << "," << col << ")";
    EXPECT_DOUBLE_EQ(cell->number, number) << sheet.name.toStdString() << " (" << row << "," << col << ")";
}

// On failure the message shows what the unexpected cell holds.
void ExpectEmpty(const XlrdSheet& sheet, int row, int col) {
    const XlrdCell* cell = At(sheet, row, col);
    EXPECT_FALSE(cell) << sheet.name.toStdString() << " (" << row << "," << col << ") holds "
                       << (cell ? cell->kind.toStdString() + " " + cell->text.toStdString() : std::string());
}

// Single mode on the fixture's view with "Downs" and "Tweed" only; a Downs value the tracing
// could not give (empty) and one that is not a number.
QString WriteSingleWorkbook(CReportFixture& f, const QString& path) {
    // Two methods kept for each of the two samples gives four sheets.
    KeepMethods(*f.tracing, {kDowns, kTweed});
    sample_result_desc& downs = Table(*f.tracing, kDowns, kDefault);
    // Row 2's value becomes empty, which must give an absent cell. Row 3's value becomes text that
    // is not a number, which the single-mode test expects back as the number 0.
    downs.Rows.at(2).cells.at(1).clear();
    downs.Rows.at(3).cells.at(1) = QStringLiteral("n/a");
    // The view-based constructor gives single mode, reading the tracing through the fake view.
    CReportModel model(f.engine, &f.view, &f.patient);
    EXPECT_TRUE(model.Init());
    // Clearing right before the save means only messages raised by the save are counted. Success
    // is a return of 0 with nothing shown.
    Recorder().Clear();
    EXPECT_EQ(SaveResultWorkbook(model, path), 0);
    EXPECT_TRUE(Recorder().Messages().isEmpty()) << Recorder().Messages().join("|").toStdString();
    return path;
}

// Comparison of the fixture's patient with a progress "Progress I" between the two whose point
// file is missing, "Initial" without "Tweed", and "Final"'s Downs/S2 table cut to three rows.
QString WriteCompareWorkbook(CReportFixture& f, const QString& path) {
    // A copy of "Initial" under a new name whose point file does not exist. Inserted at position
    // 1, it makes the order Initial, Progress I, Final.
    CPatientProcess missing = f.patient.Processes.front();
    missing.ProcessName = QStringLiteral("Progress I");
    missing.PtPath = QStringLiteral("missing.pt");
    f.patient.Processes.insert(std::next(f.patient.Processes.begin()), missing);
    // The patient-based constructor gives comparison mode. The tracings edited below are those
    // loaded into `PatientCopy`, not those of `f.patient`.
    CReportModel model(f.engine, f.patient);
    const std::vector<CPatientProcess>& progresses = model.PatientCopy().Processes;
    EXPECT_EQ(progresses.size(), 3u);
    // Its point file is missing, so no tracing is loaded and the progress gets no column.
    EXPECT_FALSE(progresses[1].LoadedTracing);
    // Returning early keeps the null tracings from being dereferenced below.
    if (progresses.size() != 3 || !progresses[0].LoadedTracing || !progresses[2].LoadedTracing) {
        ADD_FAILURE() << "the comparison did not load both tracings";
        return path;
    }
    // "Initial" keeps only Downs, so the Tweed sheets carry "Final" alone.
    KeepMethods(*progresses[0].LoadedTracing, {kDowns});
    KeepMethods(*progresses[2].LoadedTracing, {kDowns, kTweed});
    // Three rows, the header plus two measurements. From row 3 on, "Final" has no value in
    // Downs_S2.
    Table(*progresses[2].LoadedTracing, kDowns, kSecondSample).Rows.resize(3);
    // `Init` runs after the edits so the model builds its tables from the pruned tracings. Its
    // result is not checked here.
    model.Init();
    Recorder().Clear();
    EXPECT_EQ(SaveCompareWorkbook(model, path), 0);
    EXPECT_TRUE(Recorder().Messages().isEmpty()) << Recorder().Messages().join("|").toStdString();
    return path;
}

} // namespace

TEST(ResultWorkbook, SingleModeWritesSamplesOuterMethodsInnerWithTextHeadersAndNumbers) {
    CReportFixture f("files-single");
    const QString path = WriteSingleWorkbook(f, MakeTestFolder("files-single-out") + "/result.xls");
    const std::vector<XlrdSheet> sheets = ReadBook(path);
    // Samples are the outer loop and methods the inner one.
    EXPECT_EQ(SheetNames(sheets), QStringList({"Downs_Default", "Tweed_Default", "Downs_S2", "Tweed_S2"}));

    const XlrdSheet* downs = FindSheet(sheets, "Downs_Default");
    ASSERT_TRUE(downs);
    // Row 0 holds the column titles as text.
    const QStringList header{"Measurement", "Value", "Norm", "Std Dev"};
    for (int j = 0; j < header.size(); ++j)
        ExpectText(*downs, 0, j, header[j]);
    ExpectText(*downs, 1, 0, "Facial Angle (FH-NPo)");
    ExpectNumber(*downs, 1, 1, 92.7);
    ExpectNumber(*downs, 1, 2, 85.0);
    ExpectNumber(*downs, 1, 3, 4.0);
    ExpectText(*downs, 2, 0, "Angle of Convexity (NA-APo)");
    ExpectEmpty(*downs, 2, 1);
    ExpectNumber(*downs, 2, 2, 6.0);
    // Text that is not a number is written as the number 0.
    ExpectNumber(*downs, 3, 1, 0.0); // "n/a"
    ExpectText(*downs, 10, 0, "U1-APo (mm)");
    // Rows 0 through 10 hold data, so xlrd reports eleven rows.
    EXPECT_EQ(downs->rows, 11) << "the table's empty last row is not written";
    EXPECT_EQ(downs->cols, 4);

    // Every other sheet holds its table: row 0 and column 0 as text, the rest as numbers.
    for (const XlrdSheet& sheet : sheets) {
        // Splitting at '_' works because none of these method or sample names contains another
        // underscore.
        const QStringList methodAndSample = sheet.name.split('_');
        ASSERT_EQ(methodAndSample.size(), 2);
        const sample_result_desc& table = Table(*f.tracing, methodAndSample[0], methodAndSample[1]);
        for (size_t i = 0; i < table.Rows.size(); ++i)
            for (int j = 0; j < 4; ++j) {
                const QString text = table.Rows[i].cells.at(j);
                // Empty texts must give absent cells. The header row and name column stay text,
                // the rest become numbers. "n/a" is skipped here, having been checked as 0 above.
                if (text.isEmpty())
                    ExpectEmpty(sheet, int(i), j);
                else if (i == 0 || j == 0)
                    ExpectText(sheet, int(i), j, text);
                else if (text != "n/a")
                    ExpectNumber(sheet, int(i), j, text.toDouble());
            }
    }
}

TEST(ResultWorkbook, ComparisonGivesEachProgressWithATableATextColumn) {
    CReportFixture f("files-compare");
    const QString path = WriteCompareWorkbook(f, MakeTestFolder("files-compare-out") + "/result_compare.xls");
    const std::vector<XlrdSheet> sheets = ReadBook(path);
    // The Tweed sheets exist because "Final" still has Tweed, even though "Initial" lost it.
    EXPECT_EQ(SheetNames(sheets), QStringList({"Downs_Default", "Tweed_Default", "Downs_S2", "Tweed_S2"}));

    struct Case {
        QString sheet;
        QStringList header;
        QStringList progresses; // whose values fill columns 1...
        size_t finalRows;       // rows of "Final"'s table
    };
    // Downs_Default has 12 rows, so no row reaches the cut and every row gets both values.
    // Downs_S2 is cut at 3, and Tweed has only "Final".
    const Case cases[] = {
        {"Downs_Default", {"Measurement", "Initial", "Final", "Norm", "Std Dev"}, {"Initial", "Final"}, 12},
        {"Downs_S2", {"Measurement", "Initial", "Final", "Norm", "Std Dev"}, {"Initial", "Final"}, 3},
        {"Tweed_Default", {"Measurement", "Final", "Norm", "Std Dev"}, {"Final"}, 7},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sheet.toStdString());
        const XlrdSheet* sheet = FindSheet(sheets, c.sheet);
        ASSERT_TRUE(sheet);
        // One column for the name, one for each progress whose table exists, then norm and
        // deviation. "Progress I" has no tracing and adds none.
        EXPECT_EQ(sheet->cols, c.header.size());
        for (int j = 0; j < c.header.size(); ++j)
            ExpectText(*sheet, 0, j, c.header[j]);
        // The single-mode tracing is the same face, so its texts are the values expected.
        const QStringList methodAndSample = c.sheet.split('_');
        const sample_result_desc& single = Table(*f.tracing, methodAndSample[0], methodAndSample[1]);
        // With two progresses the norm is column 3; with one, column 2.
        const int normColumn = 1 + int(c.progresses.size());
        // Row 0 was checked against the header above.
        for (size_t i = 1; i < single.Rows.size(); ++i) {
            const std::vector<QString>& cells = single.Rows[i].cells;
            // A row whose name is empty (the blank last row) must leave the whole sheet row empty.
            if (cells[0].isEmpty()) {
                for (int j = 0; j < c.header.size(); ++j)
                    ExpectEmpty(*sheet, int(i), j);
                continue;
            }
            ExpectText(*sheet, int(i), 0, cells[0]);
            for (int p = 0; p < c.progresses.size(); ++p) {
                // Past the end of "Final"'s cut table its column is empty. In Downs_S2, for
                // example, every row from 3 on is empty there.
                if (c.progresses[p] == "Final" && i >= c.finalRows)
                    ExpectEmpty(*sheet, int(i), 1 + p);
                else
                    ExpectText(*sheet, int(i), 1 + p, cells[1]);
            }
            ExpectNumber(*sheet, int(i), normColumn, cells[2].toDouble());
            ExpectNumber(*sheet, int(i), normColumn + 1, cells[3].toDouble());
        }
    }
    const XlrdSheet* downs = FindSheet(sheets, "Downs_Default");
    ASSERT_TRUE(downs);
    ExpectText(*downs, 5, 1, "59.0"); // as the table writes it, not the number 59
}

TEST(ResultWorkbook, ComparisonSearchStopsAtATableOfAnotherWidth) {
    CReportFixture f("files-compare-width");
    // A third progress with the same face.
    CPatientProcess retention = f.patient.Processes.back();
    retention.ProcessName = QStringLiteral("Retention");
    retention.ProcessIndex = 3;
    // The progress folder must exist first, because `QFile::copy` does not create directories.
    ASSERT_TRUE(QDir().mkpath(retention.GetProcessDir()));
    ASSERT_TRUE(QFile::copy(f.patient.Processes.back().GetPointFilePath(), retention.GetPointFilePath()));
    f.patient.Processes.push_back(retention);
    CReportModel model(f.engine, f.patient);
    const std::vector<CPatientProcess>& progresses = model.PatientCopy().Processes;
    ASSERT_EQ(progresses.size(), 3u);
    for (const CPatientProcess& progress : progresses) {
        ASSERT_TRUE(progress.LoadedTracing) << progress.ProcessName.toStdString();
        KeepMethods(*progress.LoadedTracing, {kDowns});
    }
    // "Final" has only three columns: it is still shown, but "Retention" after it is not reached.
    Table(*progresses[1].LoadedTracing, kDowns, kDefault).ColumnCount = 3;
    model.Init();
    const QString path = MakeTestFolder("files-compare-width-out") + "/result_compare.xls";
    ASSERT_EQ(SaveCompareWorkbook(model, path), 0);
    const std::vector<XlrdSheet> sheets = ReadBook(path);
    // Only Downs sheets, because every tracing kept only Downs.
    ASSERT_EQ(SheetNames(sheets), QStringList({"Downs_Default", "Downs_S2"}));
    const QStringList headers[] = {{"Measurement", "Initial", "Final", "Norm", "Std Dev"},
                                   {"Measurement", "Initial", "Final", "Retention", "Norm", "Std Dev"}};
    for (size_t s = 0; s < 2; ++s) {
        EXPECT_EQ(sheets[s].cols, headers[s].size()) << sheets[s].name.toStdString();
        for (int j = 0; j < headers[s].size(); ++j)
            ExpectText(sheets[s], 0, j, headers[s][j]);
        // Row 1 of column 2 is "Final"'s value, kept as text, in both sheets.
        ExpectText(sheets[s], 1, 2, "92.7");
    }
}

TEST(ResultWorkbook, SheetNamesAreValidShortAndUniqueWithoutRegardToCase) {
    // Exactly 31 characters, the longest name Excel allows for a sheet.
    const QString thirtyOne = QStringLiteral("Steiner and Wits analysis, long");
    const QString emoji = QString::fromUtf8("\xF0\x9F\x98\x80"); // two UTF-16 units
    struct Case {
        QString wanted;
        QStringList taken;
        QString expected;
    };
    // Characters Excel forbids and quotes become '_'. Long names are cut to 31. A clash, compared
    // without regard to case, adds "~2", "~3" and so on, cutting further so the result still fits:
    // 29 characters plus "~2". A cut that would split the emoji's surrogate pair drops it, leaving
    // 30. An empty name becomes "Sheet".
    const Case cases[] = {
        {"Downs_Default", {}, "Downs_Default"},
        {"Tweed:A/B\\C?D*[E]_S2", {}, "Tweed_A_B_C_D__E__S2"},
        {thirtyOne + " form_Default", {}, thirtyOne},
        {thirtyOne + " form_S2", {thirtyOne}, "Steiner and Wits analysis, lo~2"},
        {"DOWNS_Default", {"Downs_Default"}, "DOWNS_Default~2"},
        {"downs_default", {"Downs_Default", "DOWNS_DEFAULT~2"}, "downs_default~3"},
        {"'Quoted'", {}, "_Quoted_"},
        {QString(30, 'a') + emoji, {}, QString(30, 'a')},
        {"", {}, "Sheet"},
    };
    for (const Case& c : cases) {
        const QString name = ExcelSheetName(c.wanted, c.taken);
        EXPECT_EQ(name, c.expected) << c.wanted.toStdString();
        // Every result fits Excel's limit of 31 UTF-16 units.
        EXPECT_LE(name.size(), 31);
    }

    // The same names end to end, read back by xlrd.
    CReportFixture f("files-names");
    // The renames below go by position in the kept results, assumed to be Downs, Tweed,
    // Steiner+Wits, McNamara.
    KeepMethods(*f.tracing, {kDowns, kTweed, "Steiner+Wits", "McNamara"});
    f.tracing->results[1].MethodName = "Tweed:A/B\\C?D*[E]";
    f.tracing->results[2].MethodName = thirtyOne + " form";
    f.tracing->results[3].MethodName = "DOWNS";
    CReportModel model(f.engine, &f.view, &f.patient);
    ASSERT_TRUE(model.Init());
    const QString path = MakeTestFolder("files-names-out") + "/names.xls";
    Recorder().Clear();
    ASSERT_EQ(SaveResultWorkbook(model, path), 0);
    EXPECT_TRUE(Recorder().Messages().isEmpty()) << Recorder().Messages().join("|").toStdString();
    // Names are made in workbook order, so "DOWNS" meets the earlier "Downs" in each sample and
    // gets "~2". The long name takes its plain cut first and "~2" in S2.
    EXPECT_EQ(
        SheetNames(ReadBook(path)),
        QStringList({"Downs_Default", "Tweed_A_B_C_D__E__Default", thirtyOne, "DOWNS_Default~2", "Downs_S2",
                     "Tweed_A_B_C_D__E__S2", "Steiner and Wits analysis, lo~2", "DOWNS_S2~2"}));
}

namespace {

// The CSV text LibreOffice makes of every sheet, by sheet name; skips the test without soffice.
std::map<QString, QStringList> ConvertWithLibreOffice(const QString& folder, const QStringList& books) {
    // An empty map when soffice is missing; the calling test skips before that.
    std::map<QString, QStringList> csv;
    const QString soffice = QStandardPaths::findExecutable("soffice");
    if (soffice.isEmpty())
        return csv;
    const QString out = folder + "/csv";
    QDir().mkpath(out);
    QProcess process;
    // A profile of its own, so parallel test programs never share one; "-1" writes every sheet.
    process.start(soffice, QStringList{"-env:UserInstallation=file://" + folder + "/profile", "--headless",
                                       "--convert-to",
                                       "csv:Text - txt - csv (StarCalc):44,34,76,1,,0,false,true,false,false,"
                                       "false,-1",
                                       "--outdir", out} +
                               books);
    // Waits up to five minutes; a failed conversion shows soffice's error output.
    EXPECT_TRUE(process.waitForFinished(300000)) << "soffice did not finish";
    EXPECT_EQ(process.exitCode(), 0) << process.readAllStandardError().toStdString();
    // Each sheet becomes a file named after its workbook's base name and sheet name, as the
    // expected keys show. Lines are split on '\n', dropping empty ones.
    for (const QFileInfo& file : QDir(out).entryInfoList({"*.csv"}, QDir::Files)) {
        QFile f(file.filePath());
        EXPECT_TRUE(f.open(QIODevice::ReadOnly));
        csv[file.completeBaseName()] = QString::fromUtf8(f.readAll()).split('\n', Qt::SkipEmptyParts);
    }
    return csv;
}

} // namespace

TEST(ResultWorkbook, LibreOfficeReadsBothWorkbooks) {
    if (QStandardPaths::findExecutable("soffice").isEmpty())
        GTEST_SKIP() << "LibreOffice (soffice) is not installed; scripts/setup.sh installs it";
    const QString folder = MakeTestFolder("files-libreoffice");
    QStringList books;
    {
        CReportFixture f("files-libreoffice-single");
        books << WriteSingleWorkbook(f, folder + "/single.xls");
    }
    {
        CReportFixture f("files-libreoffice-compare");
        books << WriteCompareWorkbook(f, folder + "/compare.xls");
    }
    const std::map<QString, QStringList> csv = ConvertWithLibreOffice(folder, books);
    QStringList names;
    // `std::map` iterates in key order, which puts the "compare-" files before the "single-"
    // files.
    for (const auto& [name, lines] : csv)
        names << name;
    EXPECT_EQ(names, QStringList({"compare-Downs_Default", "compare-Downs_S2", "compare-Tweed_Default",
                                  "compare-Tweed_S2", "single-Downs_Default", "single-Downs_S2",
                                  "single-Tweed_Default", "single-Tweed_S2"}));
    // Stops before `at()` would throw when a conversion is missing; the names check above already
    // failed.
    if (csv.count("single-Downs_Default") == 0 || csv.count("compare-Downs_Default") == 0)
        return;
    // Numbers show as numbers ("59"); the comparison's values keep their text ("59.0").
    const QStringList& single = csv.at("single-Downs_Default");
    ASSERT_GE(single.size(), 6);
    EXPECT_EQ(single[0], "Measurement,Value,Norm,Std Dev");
    // Numeric cells show without trailing zeros: 85.0 becomes 85 and 4.0 becomes 4.
    EXPECT_EQ(single[1], "Facial Angle (FH-NPo),92.7,85,4");
    // The cleared value is an empty field.
    EXPECT_EQ(single[2], "Angle of Convexity (NA-APo),,6,4");
    EXPECT_EQ(single[5], "Y-Axis (FH-SGn),59,64,2");
    const QStringList& compare = csv.at("compare-Downs_Default");
    ASSERT_GE(compare.size(), 6);
    EXPECT_EQ(compare[0], "Measurement,Initial,Final,Norm,Std Dev");
    EXPECT_EQ(compare[5], "Y-Axis (FH-SGn),59.0,59.0,64,2");
    // `value(0)` gives an empty string instead of failing when the file has no lines.
    EXPECT_EQ(csv.at("compare-Tweed_Default").value(0), "Measurement,Final,Norm,Std Dev");
}

namespace {

// Names one character short of the longest a file may have: the file exists, but no temporary
// file can be made beside it, so a save fails even for root.
QString LongestName(const QString& folder, const QString& suffix) {
    // With ".xls" that is 246 'r' characters plus the suffix, 250 in all.
    return folder + "/" + QString(250 - suffix.size(), 'r') + suffix;
}

// A white picture with a blue block covering x 10 to 69 and y 10 to 49.
QImage Picture(int w = 320, int h = 200) {
    QImage picture(w, h, QImage::Format_RGB32);
    picture.fill(Qt::white);
    QPainter painter(&picture);
    painter.fillRect(10, 10, 60, 40, Qt::blue);
    return picture;
}

} // namespace

TEST(ResultFiles, FailuresSayWhyAndLeaveEarlierFilesAlone) {
    CReportFixture f("files-failures");
    CReportModel single(f.engine, &f.view, &f.patient);
    ASSERT_TRUE(single.Init());
    const QString folder = MakeTestFolder("files-failures-out");
    // The "missing" folder is never created, so both saves into it must fail.
    const QString missingFolder = folder + "/missing/result";

    struct Case {
        const char* what;
        QString path;
        std::function<int(const QString&)> save;
        QStringList messages; // one of them, "%1" standing for the path
    };
    const Case cases[] = {
        {"workbook into a missing folder",
         missingFolder + ".xls",
         [&](const QString& p) { return SaveResultWorkbook(single, p); },
         {"Failed to write the workbook '%1'!"}},
        {"workbook over a file that cannot get a temporary twin",
         LongestName(folder, ".xls"),
         [&](const QString& p) { return SaveResultWorkbook(single, p); },
         {"Failed to write the workbook '%1'!"}},
        {"comparison without progresses",
         folder + "/compare.xls",
         [&](const QString& p) {
             // A patient without progresses leaves the comparison with nothing to write.
             CReportModel empty(f.engine, CPatient());
             empty.Init();
             return SaveCompareWorkbook(empty, p);
         },
         {"There are no measurement results to write to '%1'!"}},
        {"single mode without a tracing",
         folder + "/none.xls",
         [&](const QString& p) {
             // A fresh view has no progress and no point sets, so there is no tracing. `Init` is
             // not called.
             CFakeReportView view;
             CReportModel none(f.engine, &view, &f.patient);
             return SaveResultWorkbook(none, p);
         },
         {"There are no measurement results to write to '%1'!"}},
        {"image without a picture",
         folder + "/null.bmp",
         [](const QString& p) { return SaveResultImage(QImage(), p); },
         {"Failed to save image in '%1' file\nGDI+ Error: 1"}},
        {"image into a missing folder",
         missingFolder + ".bmp",
         [](const QString& p) { return SaveResultImage(Picture(), p); },
         {"Failed to save image in '%1' file\nGDI+ Error: 2"}},
        {"image over a file that cannot get a temporary twin",
         LongestName(folder, ".bmp"),
         // Where the system makes unnamed temporary files, naming it at the end fails instead.
         [](const QString& p) { return SaveResultImage(Picture(), p); },
         {"Failed to save image in '%1' file\nGDI+ Error: 2",
          "Failed to save image in '%1' file\nGDI+ Error: 4"}},
    };
    // Earlier contents at the long names, so the "temporary twin" cases can show that a failed
    // save leaves them unchanged.
    const QByteArray earlier("an earlier file");
    WriteFileBytes(LongestName(folder, ".xls"), earlier);
    WriteFileBytes(LongestName(folder, ".bmp"), earlier);
    // Hidden entries are included so that a leftover temporary file is found.
    const QStringList before = QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QByteArray old = ReadFileBytes(c.path);
        Recorder().Clear();
        // Every failure returns -1 and shows exactly one message.
        EXPECT_EQ(c.save(c.path), -1);
        const QStringList shown = Recorder().Messages();
        ASSERT_EQ(shown.size(), 1) << shown.join("|").toStdString();
        QStringList expected;
        for (const QString& message : c.messages)
            expected << QString(message).arg(c.path);
        EXPECT_TRUE(expected.contains(shown.front())) << shown.front().toStdString();
        EXPECT_EQ(ReadFileBytes(c.path), old);
    }
    EXPECT_EQ(QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden), before)
        << "no temporary file is left behind";
}

TEST(ResultImage, TheContentFollowsTheExtensionAndIsJpegWithoutOne) {
    const QString folder = MakeTestFolder("files-image-formats");
    // Formats this Qt build cannot write are expected to come out as JPEG.
    const QList<QByteArray> supported = QImageWriter::supportedImageFormats();
    const QByteArray jpeg("\xFF\xD8\xFF", 3);
    struct Case {
        const char* name;
        const char* format; // when the writer has it
        QByteArray magic;
        int magicOffset;
    };
    // Extensions match without regard to case. ".gif" and no extension both give JPEG. A WebP file
    // puts "WEBP" at offset 8, after its RIFF header.
    const Case cases[] = {
        {"result.bmp", "bmp", QByteArray("BM"), 0},
        {"x_result.BMP", "bmp", QByteArray("BM"), 0},
        {"Result.PNG", "png", QByteArray("\x89PNG\r\n\x1A\n", 8), 0},
        {"result.jpg", "jpeg", jpeg, 0},
        {"result.jpeg", "jpeg", jpeg, 0},
        {"result.tif", "tiff", QByteArray("II*\0", 4), 0},
        {"result.tiff", "tiff", QByteArray("II*\0", 4), 0},
        {"result.webp", "webp", QByteArray("WEBP"), 8},
        {"result.gif", "jpeg", jpeg, 0},
        {"result", "jpeg", jpeg, 0},
    };
    // An odd size, so a changed width or height would show.
    const QImage picture = Picture(321, 203);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const bool has = supported.contains(c.format);
        const QString path = folder + "/" + c.name;
        Recorder().Clear();
        ASSERT_EQ(SaveResultImage(picture, path), 0);
        EXPECT_TRUE(Recorder().Messages().isEmpty());
        const QByteArray bytes = ReadFileBytes(path);
        // Without writer support the first three bytes must be JPEG's.
        EXPECT_EQ(bytes.mid(has ? c.magicOffset : 0, has ? c.magic.size() : 3), has ? c.magic : jpeg);
        QImage read;
        // As its own format, read by content.
        ASSERT_TRUE(read.loadFromData(bytes, has ? c.format : "jpeg"));
        EXPECT_EQ(read.size(), picture.size());
        // Lossy or not, the blue block is still there.
        const QColor block = read.pixelColor(30, 25);
        EXPECT_LT(block.red(), 40);
        EXPECT_GT(block.blue(), 200);
    }
}

TEST(ResultImage, TransparentAreasOfABmpOrJpegTurnWhite) {
    // A fully transparent picture; both formats lack alpha and must show white.
    QImage picture(64, 48, QImage::Format_ARGB32);
    picture.fill(Qt::transparent);
    const QString folder = MakeTestFolder("files-image-alpha");
    for (const char* name : {"result.bmp", "result.jpg"}) {
        SCOPED_TRACE(name);
        const QString path = folder + "/" + name;
        ASSERT_EQ(SaveResultImage(picture, path), 0);
        QImage read;
        ASSERT_TRUE(read.loadFromData(ReadFileBytes(path)));
        EXPECT_FALSE(read.hasAlphaChannel());
        const QColor c = read.pixelColor(32, 24);
        // Above 245 rather than exactly 255, to allow for JPEG shifting the colour.
        EXPECT_GT(c.red(), 245);
        EXPECT_GT(c.green(), 245);
        EXPECT_GT(c.blue(), 245);
    }
}

namespace {

// Changes the global `theApp.m_config`. `SetUp` saves the whole config and `TearDown` restores it,
// so other tests never see the watermark settings.
class ResultImageWatermark : public ::testing::Test {
protected:
    void SetUp() override {
        saved = theApp.m_config;
        theApp.m_config.AddPicWaterMark = true;
        theApp.m_config.WaterMarkString = QStringLiteral("Zevra");
        theApp.m_config.fontPicWaterMark = QStringLiteral("DejaVu Sans");
        theApp.m_config.colorWaterMark = CColorRef::FromRgb(255, 0, 0);
        theApp.m_config.WaterMarkSize = 32;
        // No watermark image is configured, only the red text.
        theApp.m_config.WaterMarkImage.clear();
    }
    void TearDown() override { theApp.m_config = saved; }

    // Saves, reads back and converts to RGB32 so the result compares equal to the RGB32 source
    // picture.
    static QImage Saved(const QImage& picture, const QString& path) {
        EXPECT_EQ(SaveResultImage(picture, path), 0);
        QImage read;
        EXPECT_TRUE(read.loadFromData(ReadFileBytes(path)));
        return read.convertToFormat(QImage::Format_RGB32);
    }
    // Bounds of the reddish pixels (JPEG shifts colours a little).
    static QRect RedBounds(const QImage& image) {
        QRect r;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x) {
                const QColor c = image.pixelColor(x, y);
                if (c.red() > 180 && c.green() < 110 && c.blue() < 110)
                    r |= QRect(x, y, 1, 1);
            }
        return r;
    }

    CAppConfig saved;
};

} // namespace

TEST_F(ResultImageWatermark, StampedFiftyPixelsInFromTheLowerRightCornerWhenOn) {
    const QString folder = MakeTestFolder("files-image-watermark");
    const QImage picture = Picture(400, 300);
    for (const char* name : {"marked.png", "marked.bmp"}) {
        SCOPED_TRACE(name);
        const QRect red = RedBounds(Saved(picture, folder + "/" + name));
        ASSERT_FALSE(red.isEmpty()) << "no watermark";
        // For 400 by 300, the mark's right edge must lie in 338 to 350 and its bottom in 238 to
        // 250. A left edge below 310 means the text is over 40 px wide.
        EXPECT_LE(red.right(), 400 - 50);
        EXPECT_GE(red.right(), 400 - 50 - 12);
        EXPECT_LE(red.bottom(), 300 - 50);
        EXPECT_GE(red.bottom(), 300 - 50 - 12);
        EXPECT_LT(red.left(), 400 - 50 - 40);
    }
    // Switched off within the same test; `TearDown` still restores the saved config.
    theApp.m_config.AddPicWaterMark = false;
    // PNG is lossless, so the pixels must match exactly.
    EXPECT_EQ(Saved(picture, folder + "/plain.png"), picture)
        << "switched off, the picture is written as it is";
}
