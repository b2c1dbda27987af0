// Workbook streams as other writers lay them out, and streams damaged in each way the reader
// must refuse.
#include "core/report/excel/WorkbookStreamReader.h"
#include "core/report/excel/BasicExcelWorkbook.h"

#include <gtest/gtest.h>

#include <functional>

using namespace YExcel;

namespace {

struct Rec {
    uint16_t code; // 0: `payload` is written as it stands (whole records)
    Bytes payload;
};

// A stream as records; a BoundSheet's first 4 bytes are At(i) for "where sheet i begins", or a
// raw position.
struct Spec {
    std::vector<Rec> globals;
    std::vector<std::vector<Rec>> sheets;
};

// Writes the little-endian bytes of each value at its width and drops any higher bits. For
// example, Le({{0x0809, 2}}) gives 09 08.
Bytes Le(std::initializer_list<std::pair<uint32_t, int>> fields) {
    Bytes out;
    for (auto [value, width] : fields)
        for (int i = 0; i < width; ++i)
            out.push_back(uint8_t(value >> (8 * i)));
    return out;
}

Bytes Cat(Bytes a, const Bytes& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// One length byte, a zero flag byte, then the characters as bytes.
Bytes NarrowShort(const std::string& text) {
    return Cat(Le({{uint32_t(text.size()), 1}, {0, 1}}), Bytes(text.begin(), text.end()));
}

// A 2-byte length, then a flag byte of 1 for 2-byte characters or 0 for 1-byte ones, then the
// characters. The 1-byte form keeps only each character's low byte, so é becomes the single byte
// 0xE9.
Bytes Unicode(const std::u16string& text, bool wide) {
    Bytes out = Le({{uint32_t(text.size()), 2}, {wide ? 1u : 0u, 1}});
    for (char16_t c : text)
        out = Cat(out, wide ? Le({{c, 2}}) : Le({{c, 1}}));
    return out;
}

// Targets at or above this mark are sheet numbers that Serialize replaces with real positions.
// Lower values stay as raw positions, which the damage cases rely on.
constexpr uint32_t kSheetMark = 0xF0000000;
constexpr uint32_t At(uint32_t sheet) {
    return kSheetMark + sheet;
}

Rec Bof(uint16_t type, uint16_t version = 0x0600) {
    return {0x0809, Le({{version, 2}, {type, 2}, {0x19A0, 2}, {0x07CD, 2}, {0xC0C9, 4}, {0x306, 4}})};
}
Rec Eof() {
    return {0x000A, {}};
}
Rec Font(const std::string& name = "Arial") {
    return {0x0031, Cat(Le({{200, 2}, {0, 2}, {0x7FFF, 2}, {400, 2}, {0, 2}, {0, 4}}), NarrowShort(name))};
}
Rec Xf(uint16_t font = 0, uint16_t format = 0) {
    return {0x00E0,
            Cat(Le({{font, 2}, {format, 2}, {0xFFF5, 2}, {0x20, 4}}), Le({{0, 4}, {0, 4}, {0x20C0, 2}}))};
}
Rec Format(uint16_t index, const std::u16string& text) {
    return {0x041E, Cat(Le({{index, 2}}), Unicode(text, false))};
}
Rec Sheet(uint32_t target, const std::string& name, uint8_t type = 0) {
    return {0x0085, Cat(Le({{target, 4}, {0, 1}, {type, 1}}), NarrowShort(name))};
}
Rec Sst(const std::vector<Bytes>& strings) {
    Bytes payload = Le({{uint32_t(strings.size()), 4}, {uint32_t(strings.size()), 4}});
    for (const Bytes& s : strings)
        payload = Cat(payload, s);
    return {0x00FC, payload};
}
Rec Dimensions(uint32_t rows, uint16_t cols) {
    return {0x0200, Le({{0, 4}, {rows, 4}, {0, 2}, {cols, 2}, {0, 2}})};
}
// Row, column and format index, followed by the value that PutF64 appends.
Rec Number(uint16_t r, uint16_t c, double v, uint16_t xf = 0) {
    Bytes p = Le({{r, 2}, {c, 2}, {xf, 2}});
    PutF64(p, v);
    return {0x0203, p};
}
// The RK word is stored as given. Bit 1 marks an integer held in the upper 30 bits and bit 0
// divides by 100, so 6 << 2 | 2 reads as 6 and 250 << 2 | 3 reads as 2.5.
Rec Rk(uint16_t r, uint16_t c, uint32_t rk) {
    return {0x027E, Le({{r, 2}, {c, 2}, {0, 2}, {rk, 4}})};
}
// Row and first column, then one (format, RK) pair per value, then the last column, which the
// reader checks against the number of values.
Rec MulRk(uint16_t r, uint16_t c, std::vector<uint32_t> rks, uint16_t last) {
    Bytes p = Le({{r, 2}, {c, 2}});
    for (uint32_t rk : rks)
        p = Cat(p, Le({{0, 2}, {rk, 4}}));
    return {0x00BD, Cat(p, Le({{last, 2}}))};
}
Rec LabelSst(uint16_t r, uint16_t c, uint32_t index) {
    return {0x00FD, Le({{r, 2}, {c, 2}, {0, 2}, {index, 4}})};
}
Rec Label(uint16_t r, uint16_t c, const std::u16string& text, bool wide, uint16_t code = 0x0204) {
    return {code, Cat(Le({{r, 2}, {c, 2}, {0, 2}}), Unicode(text, wide))};
}
Rec BoolErr(uint16_t r, uint16_t c, uint8_t value, uint8_t error) {
    return {0x0205, Le({{r, 2}, {c, 2}, {0, 2}, {value, 1}, {error, 1}})};
}
Rec Blank(uint16_t r, uint16_t c) {
    return {0x0201, Le({{r, 2}, {c, 2}, {0, 2}})};
}
Rec Formula(uint16_t r, uint16_t c) {
    return {0x0006, Cat(Le({{r, 2}, {c, 2}, {0, 2}, {0, 4}, {0, 4}, {0, 2}}), Le({{0, 4}, {0, 2}}))};
}

// Code 0 appends the payload raw. Any other code is first given a 4-byte header of code and
// payload length, with the length cut to 16 bits.
void Append(Bytes& out, const Rec& r) {
    if (r.code == 0) {
        out = Cat(out, r.payload);
        return;
    }
    out = Cat(out, Le({{r.code, 2}, {uint32_t(r.payload.size()), 2}}));
    out = Cat(out, r.payload);
}

// The first pass adds up record sizes to find where each sheet's BOF will land; the second patches
// the marked BoundSheet targets and writes everything. positions.at throws when At names a sheet
// the spec does not have.
Bytes Serialize(Spec spec) {
    size_t globalsSize = 0;
    for (const Rec& r : spec.globals)
        globalsSize += r.code ? 4 + r.payload.size() : r.payload.size();
    std::vector<uint32_t> positions;
    size_t position = globalsSize;
    for (const auto& sheet : spec.sheets) {
        positions.push_back(uint32_t(position));
        for (const Rec& r : sheet)
            position += r.code ? 4 + r.payload.size() : r.payload.size();
    }
    Bytes out;
    for (Rec r : spec.globals) {
        // Only BoundSheet records (0x0085) are patched, and only when their first word carries the
        // mark.
        if (r.code == 0x0085 && GetU32(r.payload.data()) >= kSheetMark)
            SetU32(r.payload.data(), positions.at(GetU32(r.payload.data()) - kSheetMark));
        Append(out, r);
    }
    for (const auto& sheet : spec.sheets)
        for (const Rec& r : sheet)
            Append(out, r);
    return out;
}

// Two worksheets with shared strings, and cells in every form.
Spec GoodSpec() {
    Spec spec;
    // Indices that the damage cases patch: globals 2 and 3 are the two XFs, 4 and 5 the
    // BoundSheets, and 6 the SST. Sheet 0's cells sit at 2 and 3, and sheet 1's RK at 1.
    spec.globals = {Bof(0x0005),
                    Font(),
                    Xf(),
                    Xf(),
                    Sheet(At(0), "One"),
                    Sheet(At(1), "Two"),
                    Sst({Unicode(u"shared", false), Unicode(u"共享", true)}),
                    Eof()};
    // Sheet one's LabelSst index 1 names the wide string, and sheet two's RK holds the integer 6.
    spec.sheets = {{Bof(0x0010), Dimensions(3, 4), Number(0, 0, 1.5), LabelSst(0, 1, 1), Eof()},
                   {Bof(0x0010), Rk(1, 1, 6 << 2 | 2), LabelSst(2, 0, 0), Eof()}};
    return spec;
}

// Returns the reader's result: above zero on success, and -1 for a refused stream, as the damage
// test expects.
long Parse(BasicExcelWorkbook& book, const Bytes& stream) {
    return book.ParseWorkbookStream(stream.data(), stream.size());
}

} // namespace

TEST(WorkbookStreamReader, ReadsCellsWhereverOtherWritersPutThem) {
    Spec spec;
    // Five fonts make font index 5 valid because index 4 is never a font; the damage test shows
    // Xf(4) refused even with five fonts present.
    spec.globals = {Bof(0x0005),
                    Font(),
                    Font("Font2"),
                    Font("Font3"),
                    Font("Font4"),
                    Font("Font5"),
                    Format(200, u"0.000"),
                    Xf(5, 200),
                    Xf(0, 163), // built-in formats need no record
                    {0x0042, Le({{1200, 2}})} /* code page, passed over */,
                    Sheet(At(2), "Chart", 2),
                    Sheet(At(0), "Cells"),
                    Sheet(At(1), "Empty"),
                    Sst({Unicode(u"s0", false)}),
                    Eof()};
    const std::u16string longText(300, u'长');
    // The cells come out of order. A number at row 7 follows Dimensions(6, 5), and an embedded
    // chart's BOF-to-EOF run sits mid-sheet, yet the cells after the chart's EOF still belong to
    // this sheet.
    spec.sheets = {{Bof(0x0010), Rk(5, 2, 0x40080000), // before any dimensions, no row records
                    Label(0, 0, u"plain", false), Label(0, 1, u"宽字符", true),
                    Label(0, 2, u"caf\u00e9", false), Label(0, 3, longText, true, 0x00D6), // rich text label
                    BoolErr(1, 0, 1, 0), BoolErr(1, 1, 0x07, 1), // TRUE; #DIV/0! stays empty
                    Blank(1, 2), Formula(1, 3), MulRk(2, 0, {7 << 2 | 2, 0x40080000 | 1, 250 << 2 | 3}, 2),
                    Bof(0x0020), Number(0, 0, 99.0), Eof(), // an embedded chart's own records
                    LabelSst(3, 4, 0), Number(7, 1, -2.25), Dimensions(6, 5), Eof()},
                   {Bof(0x0010), Eof()},
                   {Bof(0x0020), Eof()}};
    BasicExcelWorkbook book;
    ASSERT_GT(Parse(book, Serialize(spec)), 0);
    ASSERT_EQ(book.WorksheetCount(), 2u); // the chart sheet is left out
    std::string name;
    // "Cells" is the first worksheet even though the chart's BoundSheet comes before it.
    ASSERT_TRUE(book.WorksheetAt(0)->GetNarrowName(name));
    EXPECT_EQ(name, "Cells");
    BasicExcelWorksheet& s = *book.WorksheetAt(0);
    EXPECT_EQ(s.RowCount(), 8u); // the cell at row 7 lies past the dimensions
    // The five columns come from Dimensions, which covers the LabelSst at column 4.
    EXPECT_EQ(s.ColumnCount(), 5u);
    EXPECT_STREQ(s.Cell(0, 0)->AsNarrowText(), "plain");
    EXPECT_EQ(QString::fromUtf16(s.Cell(0, 1)->AsWideText()), QString::fromUtf8("宽字符"));
    EXPECT_EQ(QString::fromUtf16(s.Cell(0, 2)->AsWideText()), QString::fromUtf8("café")); // Latin-1 byte
    EXPECT_EQ(std::u16string(s.Cell(0, 3)->AsWideText()), longText);
    // TRUE is read as the integer 1.
    EXPECT_EQ(s.Cell(1, 0)->ValueKind(), BasicExcelCell::INT);
    EXPECT_EQ(s.Cell(1, 0)->AsInteger(), 1);
    // An error value, a blank and a formula all read as empty.
    for (unsigned c : {1u, 2u, 3u})
        EXPECT_EQ(s.Cell(1, c)->ValueKind(), BasicExcelCell::UNDEFINED) << c;
    // Worked MulRK values: 7 << 2 | 2 is the integer 7, 0x40080000 with bit 0 set is 3.0 divided
    // by 100, and 250 << 2 | 3 is 250 / 100.
    EXPECT_EQ(s.Cell(2, 0)->AsInteger(), 7);
    EXPECT_EQ(s.Cell(2, 1)->AsDouble(), 0.03);
    EXPECT_EQ(s.Cell(2, 2)->ValueKind(), BasicExcelCell::DOUBLE);
    EXPECT_EQ(s.Cell(2, 2)->AsDouble(), 2.5);
    EXPECT_STREQ(s.Cell(3, 4)->AsNarrowText(), "s0");
    // 0x40080000 without flag bits is taken as the upper half of a double, which here is 3.0.
    EXPECT_EQ(s.Cell(5, 2)->AsDouble(), 3.0);
    EXPECT_EQ(s.Cell(7, 1)->AsDouble(), -2.25);
    EXPECT_EQ(s.Cell(0, 4)->ValueKind(), BasicExcelCell::UNDEFINED); // the chart's number is not ours
    // A sheet with only a BOF and an EOF has no rows.
    EXPECT_EQ(book.WorksheetAt(1)->RowCount(), 0u);
}

// Each damage breaks one rule; the stream must be refused as a whole.
TEST(WorkbookStreamReader, DamagedStreamsAreRefused) {
    BasicExcelWorkbook reference;
    ASSERT_GT(Parse(reference, Serialize(GoodSpec())), 0);
    ASSERT_EQ(reference.WorksheetCount(), 2u);

    // 65 strings of 65535 characters, 4259775 in all. They are serialised with their own CONTINUE
    // records and spliced in raw in place of the SST.
    Workbook::SharedStringTable hugeTable;
    for (int i = 0; i < 65; ++i) {
        LargeString s;
        s.m_text = ExcelText::Narrow(std::string(65535, 'x'));
        hugeTable.m_strings.push_back(s);
    }
    hugeTable.m_uniqueStringsTotal = 65;
    Bytes hugeSst;
    hugeTable.WriteTo(hugeSst);

    struct Case {
        const char* damage;
        std::function<void(Spec&)> change;
        size_t cut = 0; // bytes cut off the end of the stream
    } cases[] = {
        {"no BOF first", [](Spec& s) { s.globals.erase(s.globals.begin()); }},
        {"a BOF's bytes under another code", [](Spec& s) { s.globals[0].code = 0x0001; }},
        {"older format", [](Spec& s) { s.globals[0] = Bof(0x0005, 0x0500); }},
        {"worksheet BOF where the globals begin", [](Spec& s) { s.globals[0] = Bof(0x0010); }},
        {"encrypted",
         [](Spec& s) {
             // Inserted straight after the globals' BOF.
             s.globals.insert(s.globals.begin() + 1, {0x002F, Le({{0, 2}})});
         }},
        {"record runs past the stream", [](Spec&) {}, 3},
        {"string index past the table", [](Spec& s) { s.sheets[0][3] = LabelSst(0, 1, 2); }},
        {"cell format past the list", [](Spec& s) { s.sheets[0][2] = Number(0, 0, 1.5, 2); }},
        {"font past the list", [](Spec& s) { s.globals[2] = Xf(1); }},
        {"number format past the list", [](Spec& s) { s.globals[2] = Xf(0, 164); }},
        {"font number 4 does not exist",
         [](Spec& s) {
             // Inserting four fonts after the BOF shifts the globals, so index 6 is now the first
             // XF; even with five fonts, font 4 does not exist.
             s.globals.insert(s.globals.begin() + 1, 4, Font());
             s.globals[6] = Xf(4);
         }},
        {"sheet position past the stream", [](Spec& s) { s.globals[4] = Sheet(0x00FFFFFF, "One"); }},
        {"sheet position inside a record", [](Spec& s) { s.globals[4] = Sheet(4, "One"); }},
        {"sheet position on the globals", [](Spec& s) { s.globals[5] = Sheet(0, "Two"); }},
        {"two sheets at one position", [](Spec& s) { s.globals[5] = Sheet(At(0), "Two"); }},
        {"column past 255", [](Spec& s) { s.sheets[0][2] = Number(0, 256, 1.5); }},
        {"MulRK columns disagree",
         [](Spec& s) {
             // Starting at column 1 with two values ends at column 2, not 5.
             s.sheets[1][1] = MulRk(1, 1, {2, 6}, 5);
         }},
        {"MulRK without values",
         [](Spec& s) {
             // Row, first column and last column, with no (format, RK) pairs between them.
             s.sheets[1][1] = {0x00BD, Le({{1, 2}, {1, 2}, {1, 2}})};
         }},
        {"short number record",
         [](Spec& s) {
             // A 10-byte payload is too short to hold the 8-byte double after row, column and
             // format.
             s.sheets[0][2] = {0x0203, Le({{0, 2}, {0, 2}, {0, 2}, {0, 4}})};
         }},
        {"string count past the data",
         [](Spec& s) {
             // The string declares 100 characters but has only 10 bytes behind it.
             s.globals[6] = Sst({Le({{100, 2}, {0, 1}}), Bytes(10, 'a')});
         }},
        {"label text past the record",
         [](Spec& s) {
             // The label declares 50 characters but has only 5 present.
             s.sheets[0][3] = {0x0204, Cat(Le({{0, 2}, {1, 2}, {0, 2}, {50, 2}, {0, 1}}), Bytes(5, 'a'))};
         }},
        {"text beyond the cap",
         [&](Spec& s) {
             // Code 0 makes Serialize copy the ready-made records as they stand.
             s.globals[6] = {0, hugeSst};
         }},
    };
    for (const Case& c : cases) {
        Spec spec = GoodSpec();
        c.change(spec);
        Bytes stream = Serialize(spec);
        // Only "record runs past the stream" cuts anything: 3 of the last EOF's 4 header bytes.
        stream.resize(stream.size() - c.cut);
        BasicExcelWorkbook book;
        // A result of -1 in any case means the whole stream was refused.
        EXPECT_EQ(Parse(book, stream), -1) << c.damage;
    }
}

TEST(WorkbookStreamReader, TheLargestGridCostsOnlyItsStoredCells) {
    // Dimensions of the largest sheet with three cells: read, with the grid's whole size.
    Spec spec = GoodSpec();
    // Replaces sheet one's Dimensions (index 1) with 65536 rows by 256 columns, while the stored
    // cells stay the same.
    spec.sheets[0][1] = Dimensions(65536, 256);
    BasicExcelWorkbook book;
    ASSERT_GT(Parse(book, Serialize(spec)), 0);
    EXPECT_EQ(book.WorksheetAt(0)->RowCount(), 65536u);
    EXPECT_EQ(book.WorksheetAt(0)->ColumnCount(), 256u);
    EXPECT_EQ(book.WorksheetAt(0)->Cell(0, 0)->AsDouble(), 1.5);
    // The far corner can be addressed and is empty.
    EXPECT_EQ(book.WorksheetAt(0)->Cell(65535, 255)->ValueKind(), BasicExcelCell::UNDEFINED);
}
