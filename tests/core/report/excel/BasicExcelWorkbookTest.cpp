// Workbooks: sheets and cells, saving and loading (checked against python3-xlrd), the records
// written for a grid, files written by other programs, and failures.
#include "core/report/excel/BasicExcelWorkbook.h"

#include "ExcelTestSupport.h"
#include "core/platform/Encoding.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

using namespace YExcel;
using CellBlock = Worksheet::CellTable::RowBlock::CellBlock;

namespace {

// The file at path is read separately with python3-xlrd through ReadWithXlrd, and CompareWithXlrd
// returns an empty string when every sheet agrees with the loaded book, so any difference shows up
// in the failure message; an ASSERT here ends only this helper, not the calling test.
void ExpectMatchesXlrd(BasicExcelWorkbook& book, const QString& path) {
    std::vector<XlrdSheet> sheets;
    QString error;
    ASSERT_TRUE(ReadWithXlrd(path, sheets, error)) << error.toStdString();
    EXPECT_EQ(CompareWithXlrd(book, sheets).toStdString(), "");
}

// What a cell should read back as once saved and loaded: numbers and texts keep their value; an
// integer past the RK range comes back as a double, 8-bit text outside ASCII as 16-bit text.
void ExpectSameCell(const BasicExcelCell& written, const BasicExcelCell& read, const std::string& where) {
    // The expected read-back depends on the kind that was written, not on the kind that was read.
    switch (written.ValueKind()) {
    case BasicExcelCell::INT:
    // INT and DOUBLE share one case because an integer outside the RK range is written as a Number
    // record and loads back as DOUBLE; only the other direction, DOUBLE becoming INT, is refused
    // below.
    case BasicExcelCell::DOUBLE: {
        ASSERT_TRUE(read.ValueKind() == BasicExcelCell::INT || read.ValueKind() == BasicExcelCell::DOUBLE)
            << where;
        const double a = written.AsDouble(), b = read.AsDouble();
        // The bytes are compared rather than the values so that a -0.0 which comes back as 0.0
        // fails; the large round trip writes -0.0 for this.
        EXPECT_TRUE(std::memcmp(&a, &b, sizeof a) == 0) << where << " " << a << " " << b;
        if (written.ValueKind() == BasicExcelCell::DOUBLE) {
            EXPECT_EQ(read.ValueKind(), BasicExcelCell::DOUBLE) << where;
        }
        break;
    }
    case BasicExcelCell::STRING:
        // Narrow text that comes back narrow must match byte for byte; otherwise it came back
        // 16-bit and must equal the written bytes decoded with AnsiToCString.
        if (read.ValueKind() == BasicExcelCell::STRING)
            EXPECT_STREQ(read.AsNarrowText(), written.AsNarrowText()) << where;
        else
            EXPECT_EQ(QString::fromUtf16(read.AsWideText()), AnsiToCString(written.AsNarrowText())) << where;
        break;
    // Wide text must stay wide even when all its characters are ASCII, as in the second sheet of
    // the small round trip.
    case BasicExcelCell::WSTRING:
        ASSERT_EQ(read.ValueKind(), BasicExcelCell::WSTRING) << where;
        EXPECT_EQ(std::u16string(read.AsWideText()), std::u16string(written.AsWideText())) << where;
        break;
    // Cells that were never filled, or were cleared with empty text, must load as UNDEFINED.
    default:
        EXPECT_EQ(read.ValueKind(), BasicExcelCell::UNDEFINED) << where;
    }
}

// Saves, loads with our reader and with xlrd, and compares every cell and sheet name.
// With ZEVRA_KEEP_XLS set to a folder, the workbooks are also copied there to be looked at with
// other programs (tests/fixtures/README.md).
void ExpectRoundTrip(BasicExcelWorkbook& book, const QString& path) {
    ASSERT_TRUE(book.SaveToFile(path));
    // QFile::copy does not overwrite an existing file, so an older copy is removed first.
    if (const QString keep = qEnvironmentVariable("ZEVRA_KEEP_XLS"); !keep.isEmpty()) {
        const QString copy = keep + "/" + QFileInfo(path).fileName();
        QFile::remove(copy);
        QFile::copy(path, copy);
    }
    ExpectMatchesXlrd(book, path);
    BasicExcelWorkbook back;
    ASSERT_TRUE(back.LoadFromFile(path));
    // The counts are asserted before WorksheetAt is used on both books with the same index.
    ASSERT_EQ(back.WorksheetCount(), book.WorksheetCount());
    for (unsigned i = 0; i < book.WorksheetCount(); ++i) {
        BasicExcelWorksheet& a = *book.WorksheetAt(i);
        BasicExcelWorksheet& b = *back.WorksheetAt(i);
        EXPECT_EQ(SheetNameText(a), SheetNameText(b)) << i;
        std::string narrow;
        // The width of the name is compared only when the name is wide, or when its narrow bytes
        // equal its text; a narrow name in a non-ASCII code page is stored as Unicode and comes
        // back wide, as the small round trip checks.
        if (!a.GetNarrowName(narrow) || SheetNameText(a).toStdString() == narrow) {
            std::string unused;
            EXPECT_EQ(b.GetNarrowName(unused), a.GetNarrowName(unused)) << "width of sheet " << i;
        }
        // Rows and columns are asserted equal so that Cell(r, c) below stays within both grids.
        ASSERT_EQ(b.RowCount(), a.RowCount()) << i;
        ASSERT_EQ(b.ColumnCount(), a.ColumnCount()) << i;
        for (unsigned r = 0; r < a.RowCount(); ++r)
            for (unsigned c = 0; c < a.ColumnCount(); ++c)
                ExpectSameCell(*a.Cell(r, c), *b.Cell(r, c),
                               "sheet " + std::to_string(i) + " (" + std::to_string(r) + "," +
                                   std::to_string(c) + ")");
    }
}

// Every DBCell must point back at its block's first Row record, and its row offsets at the first
// cell record of each row; the index must point at each DBCell.
void ExpectRowBlocksConsistent(BasicExcelWorkbook& book) {
    // The records are rebuilt and their offsets computed before the stream is serialized, so
    // m_BOFpos and m_DBCellPos name positions in this very stream.
    book.RebuildSheetRecords();
    book.ComputeStreamOffsets();
    Bytes stream;
    book.SerializeWorkbookStream(stream);
    for (unsigned i = 0; i < book.WorksheetCount(); ++i) {
        const Worksheet& sheet = book.SheetRecords()[i];
        ASSERT_EQ(GetU16(stream.data() + book.Globals().m_boundSheets[i].m_BOFpos), BOF::kCode);
        for (size_t b = 0; b < sheet.m_cellTable.m_rowBlocks.size(); ++b) {
            const auto& block = sheet.m_cellTable.m_rowBlocks[b];
            const uint32_t dbcell = sheet.m_index.m_DBCellPos[b];
            // 0x00D7 is the DBCELL record code and 0x0208 the ROW record code.
            ASSERT_EQ(GetU16(stream.data() + dbcell), 0x00D7);
            // The first field of a DBCell, after its 4-byte header, is the distance back to the
            // first Row record of its block.
            const uint32_t firstRow = dbcell - GetU32(stream.data() + dbcell + 4);
            ASSERT_EQ(GetU16(stream.data() + firstRow), 0x0208);
            // A Row record is 20 bytes, a 4-byte header and 16 bytes of data; the first row offset
            // at dbcell + 8 counts from the second Row record to the first cell of row 0, and each
            // later offset counts from the previous row's first cell.
            uint32_t at = firstRow + 20; // the second Row record
            for (size_t k = 0; k < block.m_rows.size(); ++k) {
                at += GetU16(stream.data() + dbcell + 8 + 2 * k);
                // The row index is the first field after a cell record's 4-byte header, so each
                // first cell must carry the row index of its row in the block.
                EXPECT_EQ(GetU16(stream.data() + at + 4), block.m_rows[k].m_rowIndex)
                    << "block " << b << " row " << k;
            }
        }
    }
}

} // namespace

TEST(BasicExcelWorkbook, SheetsNamesAndPositions) {
    BasicExcelWorkbook book;
    EXPECT_EQ(book.WorksheetCount(), 0u);
    book.CreateEmpty(3);
    ASSERT_EQ(book.WorksheetCount(), 3u);
    for (unsigned i = 0; i < 3; ++i) {
        std::string name;
        ASSERT_TRUE(book.WorksheetAt(i)->GetNarrowName(name));
        EXPECT_EQ(name, "Sheet" + std::to_string(i + 1));
    }
    // The records must be rebuilt before SheetRecords reflects the sheets; 0x0200 in the WINDOW2
    // options is the selected flag.
    book.RebuildSheetRecords();
    for (unsigned i = 0; i < 3; ++i)
        EXPECT_EQ(bool(book.SheetRecords()[i].m_window2.m_options & 0x0200), i == 0)
            << "only the first is selected";

    EXPECT_NE(book.AppendWorksheet(QStringLiteral("Sheet1")), nullptr); // a 16-bit name is another name
    // Narrow Sheet1 exists, and so does the wide Sheet1 just added, so both appends here are
    // refused as duplicates.
    EXPECT_EQ(book.AppendWorksheet("Sheet1"), nullptr);
    EXPECT_EQ(book.AppendWorksheet(QStringLiteral("Sheet1")), nullptr);
    // A position past the current count is refused.
    EXPECT_EQ(book.AppendWorksheet("Late", 99), nullptr);
    EXPECT_EQ(book.AppendWorksheet(-2), nullptr);
    // 256 characters is one too many for a sheet name; 255 is accepted.
    EXPECT_EQ(book.AppendWorksheet(std::string(256, 'n')), nullptr);
    EXPECT_NE(book.AppendWorksheet(std::string(255, 'n')), nullptr);
    // Position 0 inserts in front, so the sheet that was first moves to index 1.
    BasicExcelWorksheet* front = book.AppendWorksheet(QString::fromUtf8("结果"), 0);
    ASSERT_NE(front, nullptr);
    EXPECT_EQ(book.WorksheetAt(0), front);
    QString wide;
    EXPECT_TRUE(book.WorksheetAt(0)->GetWideName(wide));
    EXPECT_EQ(wide, QString::fromUtf8("结果"));
    std::string narrow;
    // A sheet with a wide name has no narrow name to give.
    EXPECT_FALSE(book.WorksheetAt(0)->GetNarrowName(narrow));
    EXPECT_TRUE(book.WorksheetAt(1)->GetNarrowName(narrow));
    EXPECT_EQ(narrow, "Sheet1");
    EXPECT_EQ(book.WorksheetAt(book.WorksheetCount()), nullptr);

    // Generated names skip the ones taken.
    book.RenameSheet(1, "Sheet7");
    // Sheet7 is taken by the rename just made, so the generated name moves past it to Sheet8.
    BasicExcelWorksheet* generated = book.AppendWorksheet();
    ASSERT_NE(generated, nullptr);
    generated->GetNarrowName(narrow);
    EXPECT_EQ(narrow, "Sheet8");

    // The sheets here are the wide front sheet, Sheet7, Sheet2 and Sheet3, so index 2 holds Sheet2
    // and Sheet3 belongs to index 3.
    EXPECT_FALSE(book.RenameSheet(2, "Sheet2")); // its own name
    EXPECT_FALSE(book.RenameSheet(2, "Sheet3"));
    EXPECT_FALSE(book.RenameSheet(99, "Other"));
    EXPECT_TRUE(book.RenameSheet(2, "Other"));
}

TEST(BasicExcelWorkbook, CellsGrowTheGridAndConvert) {
    BasicExcelWorkbook book;
    book.CreateEmpty(2);
    BasicExcelWorksheet& sheet = *book.WorksheetAt(0);
    // Row 65536 and column 256 are one past the largest, and a refused lookup leaves the grid as
    // it was, with zero rows.
    EXPECT_EQ(sheet.CellAt(65536, 0), nullptr);
    EXPECT_EQ(sheet.CellAt(0, 256), nullptr);
    EXPECT_EQ(sheet.RowCount(), 0u);
    // A lookup at the last column widens the grid to all 256 columns.
    ASSERT_NE(sheet.CellAt(0, 255), nullptr);
    EXPECT_EQ(sheet.ColumnCount(), 256u);
    BasicExcelWorksheet& tall = *book.WorksheetAt(1);
    ASSERT_NE(tall.CellAt(65535, 0), nullptr);
    EXPECT_EQ(tall.RowCount(), 65536u);

    BasicExcelCell cell;
    // Each case puts a value and gives the kind, integer and double it must then report.
    struct Case {
        std::function<void(BasicExcelCell&)> put;
        int kind;
        int asInteger;
        double asDouble;
    } cases[] = {
        {[](BasicExcelCell& c) { c.PutDouble(2.7); }, BasicExcelCell::DOUBLE, 2, 2.7},
        {[](BasicExcelCell& c) { c.PutDouble(-2.7); }, BasicExcelCell::DOUBLE, -2, -2.7},
        {[](BasicExcelCell& c) { c.PutDouble(1e20); }, BasicExcelCell::DOUBLE,
         std::numeric_limits<int>::max(), 1e20},
        {[](BasicExcelCell& c) { c.PutInteger(5); }, BasicExcelCell::INT, 5, 5.0},
        {[](BasicExcelCell& c) { c.PutNarrowText("abc"); }, BasicExcelCell::STRING, 0, 0.0},
        {[](BasicExcelCell& c) { c.PutWideText(QStringLiteral("abc")); }, BasicExcelCell::WSTRING, 0, 0.0},
        {[](BasicExcelCell& c) { c.PutWideText(QString()); }, BasicExcelCell::UNDEFINED, 0, 0.0},
        {[](BasicExcelCell& c) { c.PutNarrowText(""); }, BasicExcelCell::UNDEFINED, 0, 0.0},
    };
    for (const Case& c : cases) {
        // Each case starts from a narrow text so the put must replace an earlier value and clear
        // its text pointer; 2.7 and -2.7 truncate to 2 and -2, 1e20 clamps to INT_MAX, and empty
        // texts of either width leave the cell UNDEFINED.
        cell.PutNarrowText("old");
        c.put(cell);
        EXPECT_EQ(cell.ValueKind(), c.kind);
        EXPECT_EQ(cell.AsInteger(), c.asInteger);
        EXPECT_EQ(cell.AsDouble(), c.asDouble);
        EXPECT_EQ(cell.AsNarrowText() != nullptr, c.kind == BasicExcelCell::STRING);
        EXPECT_EQ(cell.AsWideText() != nullptr, c.kind == BasicExcelCell::WSTRING);
    }
    // NaN has no integer value and gives 0.
    cell.PutDouble(std::nan(""));
    EXPECT_EQ(cell.AsInteger(), 0);
}

TEST(BasicExcelWorkbook, GridRecords) {
    BasicExcelWorkbook book;
    book.CreateEmpty(2);
    BasicExcelWorksheet& first = *book.WorksheetAt(0);
    first.CellAt(0, 0)->PutInteger(1);
    first.CellAt(0, 1)->PutInteger(2);
    first.CellAt(0, 3)->PutDouble(3.0);
    first.CellAt(1, 0)->PutNarrowText("abc");
    first.CellAt(1, 1)->PutNarrowText("abc");
    first.CellAt(1, 2)->PutWideText(QStringLiteral("abc"));
    first.CellAt(2, 0)->PutDouble(0.001);
    first.CellAt(2, 1)->PutInteger(1 << 29);
    book.WorksheetAt(1)->CellAt(40, 3)->PutInteger(7);
    book.RebuildSheetRecords();

    const auto& strings = book.Globals().m_sharedStringTable;
    // Three label cells hold "abc", but narrow and wide "abc" are separate shared strings, so
    // there are three uses and two unique entries.
    EXPECT_EQ(strings.m_stringsTotal, 3u);
    EXPECT_EQ(strings.m_uniqueStringsTotal, 2u);
    const auto& cells = book.SheetRecords()[0].m_cellTable.m_rowBlocks.at(0).m_cellBlocks;
    std::vector<uint16_t> kinds;
    for (const auto& c : cells)
        kinds.push_back(c.m_type);
    // Row 0 puts two adjacent integers into one MulRK and 3.0 into an RK; row 1 gives three
    // LabelSST records; in row 2, 0.001 has no exact RK form and 1 << 29 is past the 30-bit RK
    // integer range, so both become Number records.
    EXPECT_EQ(kinds, (std::vector<uint16_t>{CellBlock::MulRK::kCode, CellBlock::RK::kCode,
                                            CellBlock::LabelSST::kCode, CellBlock::LabelSST::kCode,
                                            CellBlock::LabelSST::kCode, CellBlock::Number::kCode,
                                            CellBlock::Number::kCode}));
    const auto& mulrk = std::get<CellBlock::MulRK>(cells[0].m_record);
    // An RK integer is the value shifted left by 2 with flag bit 0x2 set: 1 gives 6 and 2 gives
    // 10.
    EXPECT_EQ(mulrk.m_XFRK.at(0).m_RKValue, 6u);
    EXPECT_EQ(mulrk.m_XFRK.at(1).m_RKValue, 10u);
    // For 3.0 the RK holds the top 32 bits of the double 0x4008000000000000, with both flag bits
    // clear.
    EXPECT_EQ(std::get<CellBlock::RK>(cells[1].m_record).m_value, 0x40080000u);

    const Worksheet& second = book.SheetRecords()[1];
    EXPECT_EQ(second.m_cellTable.m_rowBlocks.size(), 1u); // blocks without rows are not written
    // The single cell sits at row 40 and column 3, so the index and dimensions give 40 and 41 for
    // rows and 3 and 4 for columns, each end being one past the last used.
    EXPECT_EQ(second.m_index.m_firstUsedRowIndex, 40u);
    EXPECT_EQ(second.m_index.m_firstUnusedRowIndex, 41u);
    EXPECT_EQ(second.m_dimensions.m_firstUsedRowIndex, 40u);
    EXPECT_EQ(second.m_dimensions.m_lastUsedRowIndexPlusOne, 41u);
    EXPECT_EQ(second.m_dimensions.m_firstUsedColumnIndex, 3u);
    EXPECT_EQ(second.m_dimensions.m_lastUsedColumnIndexPlusOne, 4u);
    ExpectRowBlocksConsistent(book);
}

TEST(BasicExcelWorkbook, SmallWorkbookRoundTrip) {
    BasicExcelWorkbook book;
    book.CreateEmpty(1);
    // The name is passed as narrow bytes in the ANSI code page.
    ASSERT_TRUE(book.RenameSheet(0, CStringToAnsi(QString::fromUtf8("正畸数据")))); // 8-bit, ANSI code page
    BasicExcelWorksheet& s = *book.WorksheetAt(0);
    s.CellAt(0, 0)->PutNarrowText("abc");
    s.CellAt(1, 1)->PutDouble(12.5);
    s.CellAt(1, 2)->PutWideText(QString::fromUtf8("上颌 SNA°"));
    s.CellAt(2, 0)->PutNarrowText(CStringToAnsi(QString::fromUtf8("下颌")));
    s.CellAt(2, 1)->PutInteger(-7);
    s.CellAt(3, 4); // asked for, never filled: the grid is 4 x 5 all the same
    // A wide name that mixes CJK and ASCII characters.
    BasicExcelWorksheet* wide = book.AppendWorksheet(QString::fromUtf8("样本 Norms"));
    ASSERT_NE(wide, nullptr);
    wide->CellAt(0, 0)->PutWideText(QStringLiteral("ASCII but wide"));
    const QString path = MakeTestFolder("excel-small") + "/small.xls";
    ExpectRoundTrip(book, path);
    EXPECT_LT(QFile(path).size(), 4096 + 2048); // the stream lives in the mini stream

    BasicExcelWorkbook back;
    ASSERT_TRUE(back.LoadFromFile(path));
    // The untouched cell at (3, 4) still sizes the loaded grid to 4 rows by 5 columns.
    EXPECT_EQ(back.WorksheetAt(0)->RowCount(), 4u);
    EXPECT_EQ(back.WorksheetAt(0)->ColumnCount(), 5u);
    EXPECT_STREQ(back.WorksheetAt(0)->CellAt(0, 0)->AsNarrowText(), "abc");
    EXPECT_EQ(back.WorksheetAt(0)->CellAt(1, 1)->ValueKind(), BasicExcelCell::DOUBLE);
    EXPECT_EQ(back.WorksheetAt(0)->CellAt(1, 1)->AsDouble(), 12.5);
    QString name;
    ASSERT_TRUE(back.WorksheetAt(0)->GetWideName(name)); // stored as Unicode, so read back 16-bit
    EXPECT_EQ(name, QString::fromUtf8("正畸数据"));
}

TEST(BasicExcelWorkbook, LargeWorkbookRoundTrip) {
    BasicExcelWorkbook book;
    book.CreateEmpty(3);
    // 20,000 cells of every kind, with gaps, numbers that are and are not RK-exact, integers
    // beyond the RK range, and long texts of both widths that run over several string records.
    BasicExcelWorksheet& s = *book.WorksheetAt(0);
    for (unsigned r = 0; r < 2000; ++r) {
        for (unsigned c = 0; c < 10; ++c) {
            // Every third row is shifted two columns right, leaving its first two columns empty
            // and widening the grid to 12 columns.
            BasicExcelCell& cell = *s.CellAt(r, c + (r % 3 == 0 ? 2 : 0));
            // The kind cycles with (r + c) % 7, and a remainder of 6 leaves a gap.
            switch ((r + c) % 7) {
            case 0:
                // These run from -500000 up to 1499009, well within the RK integer range.
                cell.PutInteger(int(r * 1000 + c) - 500000);
                break;
            case 1:
                cell.PutDouble(r * 0.01 + c);
                break;
            case 2:
                cell.PutDouble(std::sqrt(double(r + c + 2)));
                break;
            case 3:
                // Both values lie outside the RK range: odd rows give values near INT_MAX, and
                // even rows give values from -2^30 up, below the RK minimum of -2^29.
                cell.PutInteger(r % 2 ? 2147483647 - int(r) : -1073741824 + int(c));
                break;
            case 4:
                // Only 50 narrow and 40 wide texts repeat over the rows, so the shared string
                // table holds many uses of few entries.
                cell.PutNarrowText("text " + std::to_string(r % 50));
                break;
            case 5:
                cell.PutWideText(QString::fromUtf8("数值%1").arg(r % 40));
                break;
            default:
                break; // gaps
            }
        }
    }
    // 6000 characters cycling through 500 CJK code points make 12000 bytes of text.
    QString longWide;
    for (int i = 0; i < 6000; ++i)
        longWide.append(QChar(0x4E00 + i % 500));
    book.WorksheetAt(1)->CellAt(0, 0)->PutWideText(longWide);
    book.WorksheetAt(1)->CellAt(1, 0)->PutNarrowText(std::string(20000, 'q'));
    // 4200 wide characters are 8400 bytes, just over what one record can carry.
    book.WorksheetAt(1)->CellAt(2, 0)->PutWideText(longWide.left(4200));
    // -0.0 far from the origin grows the third sheet to 71 by 201, and ExpectSameCell's byte
    // comparison checks that its sign survives.
    book.WorksheetAt(2)->CellAt(70, 200)->PutDouble(-0.0);
    const QString path = MakeTestFolder("excel-large") + "/large.xls";
    ExpectRoundTrip(book, path);
    EXPECT_GT(QFile(path).size(), 100000);
    ExpectRowBlocksConsistent(book);
}

TEST(BasicExcelWorkbook, WorkbooksOfOtherProgramsReadCellForCell) {
    for (const char* name : {"excel_xlwt_basic.xls", "excel_xlwt_large.xls", "excel_libreoffice.xls"}) {
        SCOPED_TRACE(name);
        const QString path = QStringLiteral(ZEVRA_FIXTURES_DIR "/") + name;
        BasicExcelWorkbook book;
        ASSERT_TRUE(book.LoadFromFile(path));
        ExpectMatchesXlrd(book, path);
    }
    BasicExcelWorkbook book;
    ASSERT_TRUE(book.LoadFromFile(ZEVRA_FIXTURES_DIR "/excel_xlwt_basic.xls"));
    ASSERT_EQ(book.WorksheetCount(), 2u);
    BasicExcelWorksheet& numbers = *book.WorksheetAt(0);
    // A boolean TRUE in the fixture loads as the integer 1.
    EXPECT_EQ(numbers.CellAt(0, 4)->ValueKind(), BasicExcelCell::INT); // TRUE
    EXPECT_EQ(numbers.CellAt(0, 4)->AsInteger(), 1);
    EXPECT_EQ(numbers.CellAt(12, 0)->AsDouble(), 123456.78);
    QString name;
    ASSERT_TRUE(book.WorksheetAt(1)->GetWideName(name));
    EXPECT_EQ(name, QString::fromUtf8("文本"));
    EXPECT_EQ(QString::fromUtf16(book.WorksheetAt(1)->CellAt(0, 1)->AsWideText()), QString::fromUtf8("café"));

    // What was loaded saves again and reads back the same.
    ExpectRoundTrip(book, MakeTestFolder("excel-resave") + "/resaved.xls");
}

TEST(BasicExcelWorkbook, FailuresLeaveFilesAndWorkbooksSound) {
    const QString folder = MakeTestFolder("excel-failures");
    BasicExcelWorkbook book;
    book.CreateEmpty(2);
    book.WorksheetAt(0)->CellAt(0, 0)->PutInteger(1);
    const QString good = folder + "/good.xls";
    ASSERT_TRUE(book.SaveToFile(good));

    // A file that is no compound file leaves the workbook as it was; a compound file that holds
    // no sound workbook leaves it empty.
    BasicExcelWorkbook other;
    other.CreateEmpty(3);
    // A missing file leaves the three sheets created above in place.
    EXPECT_FALSE(other.LoadFromFile(folder + "/missing.xls"));
    EXPECT_EQ(other.WorksheetCount(), 3u);
    QFile garbage(folder + "/garbage.xls");
    ASSERT_TRUE(garbage.open(QIODevice::WriteOnly));
    garbage.write(QByteArray(3000, 'x'));
    garbage.close();
    EXPECT_FALSE(other.LoadFromFile(garbage.fileName()));
    EXPECT_EQ(other.WorksheetCount(), 3u);
    {
        YCompoundFiles::CompoundFile file;
        ASSERT_TRUE(file.CreateStorage(folder + "/nostream.xls"));
        // A compound file with an empty Book stream is refused, and the workbook is left with no
        // sheets.
        ASSERT_EQ(file.MakeStream("Book"), YCompoundFiles::CompoundFile::SUCCESS);
    }
    EXPECT_FALSE(other.LoadFromFile(folder + "/nostream.xls"));
    EXPECT_EQ(other.WorksheetCount(), 0u);

    // Saving onto a folder fails and leaves no temporary file behind; the good file still loads.
    QDir().mkpath(folder + "/taken.xls");
    EXPECT_FALSE(book.SaveToFile(folder + "/taken.xls"));
    EXPECT_FALSE(book.SaveToFile(folder + "/no/such/folder/x.xls"));
    // The check also covers hidden files, so no temporary file from either failed save may remain.
    EXPECT_EQ(QDir(folder).entryList({"*.tmp"}, QDir::Files | QDir::Hidden).size(), 0);
    ASSERT_TRUE(other.LoadFromFile(good));
    EXPECT_EQ(other.WorksheetAt(0)->CellAt(0, 0)->AsInteger(), 1);

    // Saving over an existing workbook replaces it.
    book.WorksheetAt(0)->CellAt(0, 0)->PutInteger(2);
    ASSERT_TRUE(book.SaveToFile(good));
    ASSERT_TRUE(other.LoadFromFile(good));
    EXPECT_EQ(other.WorksheetAt(0)->CellAt(0, 0)->AsInteger(), 2);
}

TEST(BasicExcelWorkbook, TheLargestSheetReadsBack) {
    BasicExcelWorkbook book;
    book.CreateEmpty(1);
    BasicExcelWorksheet& s = *book.WorksheetAt(0);
    s.CellAt(0, 0)->PutInteger(1);
    // The last row and column each sit at their largest index, forcing the full 65536 by 256 grid.
    s.CellAt(65535, 255)->PutNarrowText("corner");
    s.CellAt(30000, 10)->PutDouble(2.5);
    const QString path = MakeTestFolder("excel-largest") + "/largest.xls";
    ASSERT_TRUE(book.SaveToFile(path));

    BasicExcelWorkbook back;
    ASSERT_TRUE(back.LoadFromFile(path));
    BasicExcelWorksheet& b = *back.WorksheetAt(0);
    EXPECT_EQ(b.RowCount(), 65536u);
    EXPECT_EQ(b.ColumnCount(), 256u);
    EXPECT_EQ(b.Cell(0, 0)->AsInteger(), 1);
    EXPECT_STREQ(b.Cell(65535, 255)->AsNarrowText(), "corner");
    EXPECT_EQ(b.Cell(30000, 10)->AsDouble(), 2.5);

    // xlrd reads the same file: the corner and the number are there (looked up cell by cell: a walk over the
    // whole grid would take xlrd minutes).
    QProcess xlrd;
    // Only three cells are read through xlrd, passing the path as sys.argv[1].
    xlrd.start("/usr/bin/python3", {"-c",
                                    "import sys, xlrd\n"
                                    "s = xlrd.open_workbook(sys.argv[1]).sheet_by_index(0)\n"
                                    "print(s.nrows, s.ncols, s.cell_value(0, 0), s.cell_value(65535, 255),\n"
                                    "      s.cell_value(30000, 10))\n",
                                    path});
    ASSERT_TRUE(xlrd.waitForFinished(60000));
    // xlrd reports numbers as floats, hence 1.0; its error output is printed when the line
    // differs.
    EXPECT_EQ(QString::fromUtf8(xlrd.readAllStandardOutput()).trimmed(), "65536 256 1.0 corner 2.5")
        << xlrd.readAllStandardError().toStdString();
}

// NaN and infinities have no value in a workbook: the save is refused before anything is written,
// the earlier file stays, and the first such cell is named for the message.
TEST(BasicExcelWorkbook, NonFiniteNumbersAreRefusedBeforeAnythingIsWritten) {
    const QString folder = MakeTestFolder("excel-non-finite");
    const QString path = folder + "/book.xls";
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    // Each case gives a sheet, row and column for a non-finite value and the name that cell must
    // have in A1 notation.
    struct Case {
        const char* label;
        unsigned sheet, row, col;
        double value;
        const char* cell;
    } cases[] = {
        {"NaN", 0, 0, 1, nan, "Sheet1!B1"},
        {"infinity", 1, 29999, 26, inf, "Sheet2!AA30000"},
        {"minus infinity", 1, 65535, 255, -inf, "Sheet2!IV65536"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        BasicExcelWorkbook good;
        good.CreateEmpty(1);
        good.WorksheetAt(0)->CellAt(0, 0)->PutNarrowText("earlier");
        // A good file is written first and its bytes kept, so the refused saves can be shown to
        // leave it untouched.
        ASSERT_TRUE(good.SaveToFile(path));
        const QByteArray earlier = ReadFileBytes(path);

        BasicExcelWorkbook book;
        book.CreateEmpty(2);
        book.WorksheetAt(0)->CellAt(0, 0)->PutDouble(1.5);
        book.WorksheetAt(c.sheet)->CellAt(c.row, c.col)->PutDouble(c.value);
        // In the third case this is the same cell; in the others it comes later in sheet and row
        // order and must not be the one named.
        book.WorksheetAt(1)->CellAt(65535, 255)->PutDouble(-inf); // a later one is not named
        EXPECT_EQ(book.NonFiniteCell(), c.cell);
        EXPECT_FALSE(book.SaveToFile(path));
        // A refused save to a new path creates nothing, so the folder still holds only book.xls.
        EXPECT_FALSE(book.SaveToFile(folder + "/new.xls"));
        EXPECT_EQ(ReadFileBytes(path), earlier);
        EXPECT_EQ(QDir(folder).entryList(QDir::Files), QStringList{"book.xls"});

        // With both values made finite again, NonFiniteCell is empty and the same workbook saves,
        // so a refusal leaves nothing behind that blocks a later save.
        book.WorksheetAt(c.sheet)->CellAt(c.row, c.col)->PutDouble(2.5);
        book.WorksheetAt(1)->CellAt(65535, 255)->PutDouble(0.0);
        EXPECT_TRUE(book.NonFiniteCell().isEmpty());
        EXPECT_TRUE(book.SaveToFile(path));
    }
}
