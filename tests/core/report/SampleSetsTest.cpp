// Norm sample sets: names, stored edits, and the workbook exchange judged by python3-xlrd and the
// sqlite3 program (round trip, workbooks of python3-xlwt and LibreOffice, bad workbooks).
#include "core/report/SampleSets.h"

#include "core/app/PlovitanApp.h"
#include "core/engine/CephEngine.h"
#include "core/report/excel/BasicExcelWorkbook.h"

#include "core/database/DatabaseTestSupport.h"
#include "core/engine/EngineTestSupport.h"
#include "core/engine/LandmarkFixture.h"
#include "excel/ExcelTestSupport.h"
#include "support/TestSupport.h"

#include <QFile>
#include <QLocale>

#include <gtest/gtest.h>

#include <clocale>

namespace {

// The three measure names are used both as the MeasureName column of MeasureSample and as cells[0]
// of a sample row. The tests expect the facial angle as the first row of "Default" and the A-B
// plane angle as its third row.
const QString kFacial = QStringLiteral("Facial Angle (FH-NPo)");
const QString kConvexity = QStringLiteral("Angle of Convexity (NA-APo)");
const QString kAbPlane = QStringLiteral("A-B Plane Angle (AB-NPo)");

// A fresh data folder, an engine with the test definitions and its norm rows named.
struct CSampleFixture {
    // Because folder is declared before engine, the fresh data folder is chosen before the engine
    // is built. The recorder is cleared last so that messages from loading and naming never reach
    // a test's checks.
    explicit CSampleFixture(const QString& name) : folder(UseFreshDataFolder(name)) {
        LoadDefinitionsDocument(engine);
        engine.ReloadSamples();
        engine.NameSampleRows();
        Recorder().Clear();
    }
    // The path comes from the global app object, not from the fixture's folder string.
    QString Db() const { return theApp.GetMeasurementDbPath(); }
    // Everything the measurement database holds, as the sqlite3 program writes it.
    QString Dump() const { return SqliteCli(Db(), QStringLiteral(".dump")); }
    // "norm|sd" of a stored row, empty when there is none.
    QString Stored(const QString& sample, const QString& measure) const {
        // Normal and Standard are joined with '|', so a stored facial row of "Clinic" reads
        // "82.45|3.5". trimmed() drops the line end the sqlite3 program prints, and no matching
        // row leaves an empty string.
        return SqliteCli(Db(), QStringLiteral("SELECT Normal||'|'||Standard FROM MeasureSample WHERE "
                                              "SampleName='%1' AND MeasureName='%2';")
                                   .arg(sample, measure))
            .trimmed();
    }
    // Finds the set by name and then the first row of exactly four cells whose first cell is the
    // measure; rows of any other width are skipped. The pointer points into sets, so it is only
    // valid while that vector is unchanged. It is null when either the set or the measure is
    // absent.
    const sample_result_format* Row(const std::vector<sample_result_desc>& sets, const QString& sample,
                                    const QString& measure) const {
        // FindSampleSet gives a negative index when no set has that name.
        const int set = FindSampleSet(sets, sample);
        if (set < 0)
            return nullptr;
        for (const sample_result_format& row : sets[size_t(set)].Rows)
            if (row.cells.size() == 4 && row.cells[0] == measure)
                return &row;
        return nullptr;
    }

    QString folder;
    CCephEngine engine;
};

// Makes "Clinic" from "Default" with two changed norms and stores it as the editor does.
void StoreClinic(CSampleFixture& f, std::vector<sample_result_desc>& sets) {
    // Builds a "Clinic" set from a copy of "Default", saves it and leaves it as the last entry of
    // sets, which later tests read as sets.back().
    sets = LoadSampleSets(f.engine);
    const int base = FindSampleSet(sets, QStringLiteral("Default"));
    // An ASSERT here only leaves this helper, but gtest still records the fatal failure for the
    // calling test.
    ASSERT_GE(base, 0);
    sets.push_back(CopySampleSet(sets[size_t(base)], QStringLiteral("Clinic")));
    std::vector<sample_norm_edit> edits;
    // One edit per row, starting from the row's current norm (cells[2]) and deviation (cells[3]),
    // so the untouched rows are saved with the values they already have.
    for (const sample_result_format& row : sets.back().Rows)
        edits.push_back({row.cells[2], row.cells[3]});
    // Index 0 is the facial angle and index 2 the A-B plane angle, as the Stored checks of the
    // callers expect.
    edits[0] = {QStringLiteral("82.45"), QStringLiteral("3.5")};
    edits[2] = {QStringLiteral("-1.5"), QStringLiteral("0.75")};
    // The test expects a count of 4 from SaveSampleEdits for this set.
    ASSERT_EQ(SaveSampleEdits(f.engine, sets.back(), QStringLiteral("Clinic"), edits), 4);
}

// Rows are compared position by position on MeasureIdx and every cell, so the same rows in another
// order count as different. The set names are not compared.
bool SameRows(const sample_result_desc& a, const sample_result_desc& b) {
    if (a.Rows.size() != b.Rows.size())
        return false;
    for (size_t i = 0; i < a.Rows.size(); ++i)
        if (a.Rows[i].MeasureIdx != b.Rows[i].MeasureIdx || a.Rows[i].cells != b.Rows[i].cells)
            return false;
    return true;
}

} // namespace

// A name is accepted exactly when its case has an empty message. A refused name must record
// exactly one message that contains the expected text.
TEST(SampleSets, NamesThatASheetOrTheDatabaseCannotHoldAreRefused) {
    CSampleFixture f("sample-names");
    std::vector<sample_result_desc> sets = LoadSampleSets(f.engine);
    // "Clinic" exists only in memory, so the duplicate check has to cover sets that were never
    // stored.
    sets.push_back(CopySampleSet(sets.front(), QStringLiteral("Clinic")));
    const QString empty = QStringLiteral("New sample name can't be null!");
    const QString exists = QStringLiteral("New sample name has existed, please input a new name!");
    const QString unusable = QStringLiteral("can't be used");
    struct Case {
        QString name;
        QString message; // empty: accepted
    };
    // Duplicates are matched without regard to case ("default", "CLINIC"). 32 characters are
    // refused and 31 accepted, which is the length limit. "/", "[", "?", a tab and quotes are
    // refused, and so is a character outside CP936; Chinese text is accepted.
    const Case cases[] = {
        {QString(), empty},
        {QStringLiteral("Default"), exists},
        {QStringLiteral("default"), exists},
        {QStringLiteral("CLINIC"), exists},
        {QString(32, QLatin1Char('x')), unusable},
        {QStringLiteral("a/b"), unusable},
        {QStringLiteral("x[1]"), unusable},
        {QStringLiteral("what?"), unusable},
        {QStringLiteral("tab\there"), unusable},
        {QStringLiteral("'quoted'"), unusable},
        {QString::fromUtf8("smile 😀"), unusable}, // CP936 has no such character
        {QString(31, QLatin1Char('y')), QString()},
        {QString::fromUtf8("正畸门诊"), QString()},
        {QStringLiteral("Clinic 2"), QString()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name.toStdString());
        // Cleared for each case so that each name is judged by its own messages alone.
        Recorder().Clear();
        EXPECT_EQ(AcceptNewSampleName(c.name, sets), c.message.isEmpty());
        if (c.message.isEmpty())
            EXPECT_TRUE(Recorder().Messages().isEmpty());
        else
            EXPECT_TRUE(Recorder().Messages().size() == 1 && Recorder().Messages()[0].contains(c.message))
                << Recorder().Messages().join("\n").toStdString();
    }
}

TEST(SampleSets, EditsAreStoredForTheirOwnSetAndNeverForDefault) {
    CSampleFixture f("sample-edits");
    std::vector<sample_result_desc> sets;
    StoreClinic(f, sets);
    EXPECT_EQ(f.Stored(QStringLiteral("Clinic"), kFacial), QStringLiteral("82.45|3.5"));
    EXPECT_EQ(f.Stored(QStringLiteral("Clinic"), kAbPlane), QStringLiteral("-1.5|0.75"));

    // Loaded again, the set comes back with its edits and the other rows of "Default".
    std::vector<sample_result_desc> again = LoadSampleSets(f.engine);
    // A null pointer stops the test here, before cells is read.
    const sample_result_format* facial = f.Row(again, QStringLiteral("Clinic"), kFacial);
    ASSERT_TRUE(facial);
    EXPECT_EQ(facial->cells[2], QStringLiteral("82.45"));
    // Convexity was not edited in "Clinic", so its norm must equal the one in "Default".
    EXPECT_EQ(f.Row(again, QStringLiteral("Clinic"), kConvexity)->cells[2],
              f.Row(again, QStringLiteral("Default"), kConvexity)->cells[2]);

    // Edits of "Default" store nothing; a list that no longer matches the set stores nothing.
    const QString before = f.Dump();
    const int def = FindSampleSet(again, QStringLiteral("Default"));
    // One "1.0|1.0" edit for each row of "Default". The call must store nothing, and the database
    // dump must stay the same.
    std::vector<sample_norm_edit> edits(again[size_t(def)].Rows.size(),
                                        {QStringLiteral("1.0"), QStringLiteral("1.0")});
    EXPECT_EQ(SaveSampleEdits(f.engine, again[size_t(def)], QStringLiteral("Default"), edits), 0);
    const int clinic = FindSampleSet(again, QStringLiteral("Clinic"));
    // With one entry fewer, the list no longer matches the rows, so SaveSampleEdits must return 0
    // and write nothing.
    edits.pop_back();
    EXPECT_EQ(SaveSampleEdits(f.engine, again[size_t(clinic)], QStringLiteral("Clinic"), edits), 0);
    EXPECT_EQ(f.Dump(), before);
}

TEST(SampleSets, ExportThenImportGivesTheSameRowsInAnyLocale) {
    CSampleFixture f("sample-roundtrip");
    std::vector<sample_result_desc> sets;
    StoreClinic(f, sets);
    // A locale that writes decimal commas must change nothing in the files or the database.
    std::setlocale(LC_ALL, "de_DE.UTF-8");
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    const QString path = f.folder + QStringLiteral("/SampleResult.xls");
    ASSERT_TRUE(ExportSampleWorkbook(sets, path));

    // xlrd reads one sheet per set, named like it: the names as text and every norm and
    // deviation as a number, those of the first row too (the sheet has no header row).
    std::vector<XlrdSheet> sheets;
    QString error;
    ASSERT_TRUE(ReadWithXlrd(path, sheets, error)) << error.toStdString();
    // There is one sheet per set, in the order of sets, so the last sheet is "Clinic".
    ASSERT_EQ(sheets.size(), sets.size());
    const XlrdSheet& clinicSheet = sheets.back();
    EXPECT_EQ(clinicSheet.name, QStringLiteral("Clinic"));
    for (const XlrdSheet& sheet : sheets) {
        int firstRowNumbers = 0;
        for (const XlrdCell& cell : sheet.cells) {
            SCOPED_TRACE(testing::Message()
                         << sheet.name.toStdString() << " row " << cell.row << " column " << cell.col);
            // Column 0 must be text. Every other column, row 0 included, must be a number cell.
            EXPECT_EQ(cell.kind, cell.col == 0 ? QStringLiteral("text") : QStringLiteral("number"));
            if (cell.row == 0 && cell.col > 0)
                ++firstRowNumbers;
        }
        // Row 0 must hold exactly two cells past column 0, the norm and the deviation. This shows
        // the first row is data and not a header.
        EXPECT_EQ(firstRowNumbers, 2) << sheet.name.toStdString() << ": the first row's norm and deviation";
    }
    // A cell that is absent comes back as a default XlrdCell, so the checks that follow fail
    // instead of reading past the list.
    const auto clinicCell = [&](int row, int col) {
        for (const XlrdCell& cell : clinicSheet.cells)
            if (cell.row == row && cell.col == col)
                return cell;
        return XlrdCell{};
    };
    EXPECT_EQ(clinicCell(0, 0).text, kFacial);
    // Exact double equality: the value must leave the export unchanged, with no decimal comma and
    // no rounding.
    EXPECT_EQ(clinicCell(0, 2).number, 82.45);
    EXPECT_EQ(clinicCell(0, 3).number, 3.5);
    // Row 2, column 3 is the A-B plane deviation edited to 0.75.
    EXPECT_EQ(clinicCell(2, 3).number, 0.75);

    // Imported into a new sample (the sheet renamed), its rows equal the exported set's.
    {
        // The block ends the workbook object's life before the file is imported. Renaming the last
        // sheet to "Copy" makes the import create a new sample instead of matching "Clinic".
        BasicExcelWorkbook book;
        ASSERT_TRUE(book.LoadFromFile(path));
        ASSERT_TRUE(book.RenameSheet(book.WorksheetCount() - 1, "Copy"));
        ASSERT_TRUE(book.SaveToFile(path));
    }
    std::vector<sample_result_desc> loaded = LoadSampleSets(f.engine);
    sample_import_report report;
    // The return value is the number of sheets imported; only "Copy" may count, even though the
    // file also holds "Default" and "Clinic".
    ASSERT_EQ(ImportSampleWorkbook(f.engine, path, loaded, &report), 1)
        << Recorder().Messages().join("\n").toStdString();
    EXPECT_EQ(report.imported, QStringList{QStringLiteral("Copy")});
    // textCells would list "Sheet!Cell" references of non-number cells; a clean export must leave
    // it empty.
    EXPECT_TRUE(report.textCells.isEmpty());
    EXPECT_TRUE(Recorder().Messages().isEmpty()) << Recorder().Messages().join("\n").toStdString();
    const int copy = FindSampleSet(loaded, QStringLiteral("Copy"));
    ASSERT_GE(copy, 0);
    // The imported set is compared with the in-memory "Clinic" that was exported.
    EXPECT_TRUE(SameRows(loaded[size_t(copy)], sets.back()));
    EXPECT_EQ(f.Stored(QStringLiteral("Copy"), kFacial), QStringLiteral("82.45|3.5"));
    EXPECT_EQ(f.Stored(QStringLiteral("Copy"), kAbPlane), QStringLiteral("-1.5|0.75"));
    // Stored, so a fresh load gives the same rows again.
    std::vector<sample_result_desc> reloaded = LoadSampleSets(f.engine);
    // Reading back from the database shows the import was stored and not only added to loaded.
    EXPECT_TRUE(SameRows(reloaded[size_t(FindSampleSet(reloaded, QStringLiteral("Copy")))], sets.back()));
    // The C locale is restored so later tests do not format numbers with commas.
    std::setlocale(LC_ALL, "C");
    QLocale::setDefault(QLocale::c());
}

TEST(SampleSets, WorkbooksOfOtherProgramsImportTheirValues) {
    CSampleFixture f("sample-foreign");
    // A snapshot of the "Default" rows, compared again at the end to show that no workbook changed
    // them.
    const QString defaultRows = SqliteCli(
        f.Db(),
        QStringLiteral("SELECT * FROM MeasureSample WHERE SampleName='Default' ORDER BY MeasureIdx;"));
    struct Expect {
        const char* sample;
        QString measure;
        const char* stored; // "norm|sd"
    };
    struct Case {
        const char* file;
        QStringList imported;
        std::vector<Expect> rows;
    };
    // The expected strings show how values are written back: whole numbers keep ".0" ("87.0",
    // "2.0") and 123456.78 keeps every digit.
    const Case cases[] = {
        {"norm_xlwt.xls",
         {QStringLiteral("Clinic"), QStringLiteral("Teens")},
         {{"Clinic", kFacial, "87.0|3.5"},
          {"Clinic", kConvexity, "4.25|2.0"},
          {"Clinic", kAbPlane, "-4.6|2.4"},
          {"Clinic", QStringLiteral("FMA (FH-MP)"), "123456.78|0.3"},
          {"Teens", QStringLiteral("SN-Pog"), "75.5|3.0"},
          {"Teens", QStringLiteral("Interincisal Angle (U1-L1)"), "130.0|7.5"}}},
        {"norm_libreoffice.xls",
         {QStringLiteral("Ortho")},
         {{"Ortho", kFacial, "86.5|3.5"},
          {"Ortho", QStringLiteral("SN-Pog"), "71.0|4.5"},
          {"Ortho", kAbPlane, "-3.25|2.0"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        Recorder().Clear();
        // Sets are reloaded for each file, so the second import starts from what the first one
        // stored.
        std::vector<sample_result_desc> sets = LoadSampleSets(f.engine);
        sample_import_report report;
        EXPECT_EQ(
            ImportSampleWorkbook(f.engine, QStringLiteral(ZEVRA_FIXTURES_DIR "/") + c.file, sets, &report),
            int(c.imported.size()));
        EXPECT_EQ(report.imported, c.imported);
        EXPECT_TRUE(Recorder().Messages().isEmpty()) << Recorder().Messages().join("\n").toStdString();
        for (const Expect& e : c.rows) {
            SCOPED_TRACE(e.measure.toStdString());
            EXPECT_EQ(f.Stored(QString::fromUtf8(e.sample), e.measure), QString::fromUtf8(e.stored));
            const sample_result_format* row = f.Row(sets, QString::fromUtf8(e.sample), e.measure);
            ASSERT_TRUE(row);
            // The in-memory row must carry exactly the same text as the database row.
            EXPECT_EQ(row->cells[2] + QLatin1Char('|') + row->cells[3], QString::fromUtf8(e.stored));
        }
    }
    // The sheet named "Default" changed nothing.
    EXPECT_EQ(
        SqliteCli(f.Db(), QStringLiteral("SELECT * FROM MeasureSample WHERE SampleName='Default' ORDER BY "
                                         "MeasureIdx;")),
        defaultRows);
}

TEST(SampleSets, BadWorkbooksGiveAMessageAndChangeNothing) {
    CSampleFixture f("sample-bad");
    std::vector<sample_result_desc> sets;
    StoreClinic(f, sets);
    const QString good = f.folder + QStringLiteral("/good.xls");
    ASSERT_TRUE(ExportSampleWorkbook(sets, good));

    // Text in a number cell: the sheet is "Clinic" as stored, but for one norm that is text.
    unsigned convexity = 0;
    // Finds the sheet row of convexity; the export writes row i of a set on sheet row i.
    while (convexity < sets.back().Rows.size() && sets.back().Rows[convexity].cells[0] != kConvexity)
        ++convexity;
    ASSERT_LT(convexity, sets.back().Rows.size());
    // The reference is 1-based and column C is index 2, the norm. A convexity row at index 1 gives
    // "Clinic!C2".
    const QString textCell = QStringLiteral("Clinic!C%1").arg(convexity + 1);
    const QString text = f.folder + QStringLiteral("/text.xls");
    {
        BasicExcelWorkbook book;
        ASSERT_TRUE(book.LoadFromFile(good));
        // The last sheet is "Clinic". Only its convexity norm becomes text, so the rest of the
        // sheet still matches what is stored.
        book.WorksheetAt(book.WorksheetCount() - 1)
            ->CellAt(convexity, 2)
            ->PutWideText(QStringLiteral("eighty"));
        ASSERT_TRUE(book.SaveToFile(text));
    }
    // A missing sheet: the workbook holds only "Default".
    const QString onlyDefault = f.folder + QStringLiteral("/only-default.xls");
    ASSERT_TRUE(
        ExportSampleWorkbook({sets[size_t(FindSampleSet(sets, QStringLiteral("Default")))]}, onlyDefault));
    // A damaged compound file: the header and the first sectors overwritten.
    const QString damaged = f.folder + QStringLiteral("/damaged.xls");
    QByteArray bytes = ReadFileBytes(good);
    // The first 1024 bytes are all replaced by one repeated byte, destroying the file's header.
    bytes.replace(0, 1024, QByteArray(1024, '\x5a'));
    WriteFileBytes(damaged, bytes);
    // Cut short in the middle of the workbook stream.
    const QString truncated = f.folder + QStringLiteral("/truncated.xls");
    // Only the first 2236 bytes are kept.
    WriteFileBytes(truncated, ReadFileBytes(good).left(1536 + 700));
    // A sheet of three columns.
    const QString narrow = f.folder + QStringLiteral("/narrow.xls");
    {
        BasicExcelWorkbook book;
        // Only columns 0 and 2 are written, so the sheet has no deviation column.
        book.CreateEmpty(1);
        ASSERT_TRUE(book.RenameSheet(0, "Narrow"));
        book.WorksheetAt(0)->CellAt(0, 0)->PutWideText(kFacial);
        book.WorksheetAt(0)->CellAt(0, 2)->PutDouble(80.0);
        ASSERT_TRUE(book.SaveToFile(narrow));
    }

    // A few kilobytes that declare the whole grid of the format (a cell in the first and the last
    // corner), and a sheet storing far more rows than any norm sheet has.
    const QString wholeGrid = f.folder + QStringLiteral("/whole-grid.xls");
    const QString manyRows = f.folder + QStringLiteral("/many-rows.xls");
    {
        BasicExcelWorkbook book;
        book.CreateEmpty(1);
        ASSERT_TRUE(book.RenameSheet(0, "Grid"));
        book.WorksheetAt(0)->CellAt(0, 0)->PutWideText(QStringLiteral("Title"));
        book.WorksheetAt(0)->CellAt(65535, 255)->PutDouble(1.0);
        ASSERT_TRUE(book.SaveToFile(wholeGrid));
        // The same object is emptied and reused for the second file.
        book.CreateEmpty(1);
        ASSERT_TRUE(book.RenameSheet(0, "Rows"));
        for (unsigned r = 0; r < 5000; ++r) {
            book.WorksheetAt(0)->CellAt(r, 0)->PutWideText(kFacial);
            book.WorksheetAt(0)->CellAt(r, 2)->PutDouble(80.0);
            book.WorksheetAt(0)->CellAt(r, 3)->PutDouble(3.0);
        }
        ASSERT_TRUE(book.SaveToFile(manyRows));
    }

    struct Case {
        QString path;
        QString message;
    };
    // The missing file is never created, yet it must give the same message as the damaged and
    // truncated ones.
    const Case cases[] = {
        {text,
         QStringLiteral("Excel file %1: these norm or standard deviation cells are not numbers, nothing "
                        "was imported: %2")
             .arg(text, textCell)},
        {wholeGrid, QStringLiteral("Excel file %1, Sheet Grid invalid!").arg(wholeGrid)},
        {manyRows, QStringLiteral("Excel file %1, Sheet Rows invalid!").arg(manyRows)},
        {onlyDefault, QStringLiteral("Excel file %1 holds no sample data sheet!").arg(onlyDefault)},
        {damaged, QStringLiteral("Excel file %1 can't be read, nothing was imported!").arg(damaged)},
        {truncated, QStringLiteral("Excel file %1 can't be read, nothing was imported!").arg(truncated)},
        {f.folder + QStringLiteral("/missing.xls"),
         QStringLiteral("Excel file %1 can't be read, nothing was imported!").arg(f.folder + "/missing.xls")},
        {narrow, QStringLiteral("Excel file %1, Sheet Narrow invalid!").arg(narrow)},
    };
    // Every case must leave the database dump and the in-memory sets exactly as they were here.
    const QString before = f.Dump();
    std::vector<sample_result_desc> loaded = LoadSampleSets(f.engine);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        Recorder().Clear();
        // Each case imports into its own copy, so a partial change would show in the row
        // comparison below.
        std::vector<sample_result_desc> copy = loaded;
        // Called without a report, which the earlier tests always pass.
        ImportSampleWorkbook(f.engine, c.path, copy);
        EXPECT_EQ(Recorder().Messages(), QStringList{c.message});
        EXPECT_EQ(f.Dump(), before);
        ASSERT_EQ(copy.size(), loaded.size());
        for (size_t i = 0; i < copy.size(); ++i)
            EXPECT_TRUE(SameRows(copy[i], loaded[i])) << i;
    }

    // A new sample from a sheet with text in a norm and in a standard deviation, beside a good
    // change: the whole workbook is refused, both cells named, and no sample is made.
    const QString fresh = f.folder + QStringLiteral("/fresh.xls");
    {
        BasicExcelWorkbook book;
        ASSERT_TRUE(book.LoadFromFile(text));
        YExcel::BasicExcelWorksheet* sheet = book.WorksheetAt(book.WorksheetCount() - 1);
        // D1 gets a valid number, which is the good change. D2 gets text, and the convexity norm
        // is still text from text.xls.
        sheet->CellAt(0, 3)->PutDouble(4.5);
        sheet->CellAt(1, 3)->PutWideText(QStringLiteral("n/a"));
        ASSERT_TRUE(book.RenameSheet(book.WorksheetCount() - 1, "Fresh"));
        ASSERT_TRUE(book.SaveToFile(fresh));
    }
    Recorder().Clear();
    sample_import_report report;
    // -1 means the whole workbook was refused; with the renamed sheet, no sample may be created
    // from it.
    EXPECT_EQ(ImportSampleWorkbook(f.engine, fresh, loaded, &report), -1);
    // The expected reference is derived by renaming the sheet part, for example "Clinic!C2"
    // becomes "Fresh!C2".
    const QString freshCell = QString(textCell).replace(QStringLiteral("Clinic"), QStringLiteral("Fresh"));
    QStringList cells = report.textCells;
    // Both lists are sorted, so the order in which import reports the cells does not matter.
    cells.sort();
    QStringList expected{QStringLiteral("Fresh!D2"), freshCell};
    expected.sort();
    EXPECT_EQ(cells, expected);
    EXPECT_TRUE(report.imported.isEmpty());
    ASSERT_EQ(Recorder().Messages().size(), 1);
    const QString message = Recorder().Messages().at(0);
    EXPECT_TRUE(message.startsWith("Excel file " + fresh + ": these norm or standard deviation cells"))
        << message.toStdString();
    EXPECT_TRUE(message.contains("Fresh!D2") && message.contains(freshCell)) << message.toStdString();
    // loaded must gain no "Fresh" set even though the sheet held a valid change.
    EXPECT_EQ(FindSampleSet(loaded, QStringLiteral("Fresh")), -1);
    EXPECT_EQ(f.Dump(), before);
    EXPECT_EQ(SqliteCli(f.Db(), "SELECT COUNT(*) FROM MeasureSample WHERE SampleName='Fresh';"), "0");
}
