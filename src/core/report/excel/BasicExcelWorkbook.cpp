// Workbooks: sheets, loading and saving, and the records written for the grids.
#include "core/report/excel/BasicExcelWorkbook.h"

#include "core/report/excel/WorkbookStreamReader.h"

#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <cmath>
#include <cstdio>
#include <unordered_map>

using namespace YExcel;
using RowBlock = Worksheet::CellTable::RowBlock;
using CellBlock = RowBlock::CellBlock;

namespace {

// Both LoadFromFile and SaveToFile use this stream inside the compound file for all workbook
// records.
const char* const kStreamName = "Workbook";
// Row r falls in block r / 32. Rows 31 and 32 therefore land in blocks 0 and 1.
constexpr size_t kRowsPerBlock = 32;

// Names of different widths never match, so a narrow "Data" and a wide "Data" can both exist. The
// comparison is case-sensitive.
bool SameName(const ExcelText& a, const ExcelText& b) {
    return a.m_wide == b.m_wide && (a.m_wide ? a.m_wideText == b.m_wideText : a.m_narrow == b.m_narrow);
}

// AppendNamed and RenameSheet refuse any name longer than a short string can hold.
bool FitsShortString(const ExcelText& name) {
    return name.Units().size() <= kMaxShortStringLength;
}

// The cell as an RK value, when one gives it back exactly.
bool ToRK(const BasicExcelCell& cell, uint32_t& rk) {
    // An integer that FromInteger cannot hold makes this return false. BuildSheetRecords then
    // writes it as a Number record.
    if (cell.ValueKind() == BasicExcelCell::INT)
        return CellBlock::RK::FromInteger(cell.AsInteger(), rk);
    return cell.ValueKind() == BasicExcelCell::DOUBLE && CellBlock::RK::FromDouble(cell.AsDouble(), rk);
}

// Shared strings in order of first use; equal texts of the same width share one entry.
class StringTable {
public:
    // Empties the shared string table and both totals, so each rebuild numbers strings from 0
    // again.
    explicit StringTable(Workbook::SharedStringTable& table) : m_table(table) {
        m_table.m_stringsTotal = m_table.m_uniqueStringsTotal = 0;
        m_table.m_strings.clear();
    }
    // Every use counts toward m_stringsTotal, but only a text not seen before gets an entry. The
    // returned index is that entry's position.
    uint32_t Add(ExcelText text) {
        ++m_table.m_stringsTotal;
        // The "W" or "N" prefix keeps widths apart, so narrow "ab" and wide "ab" become two
        // entries. Wide text goes in as its raw two bytes per unit.
        std::string key = text.m_wide ? "W" : "N";
        if (text.m_wide)
            key.append(reinterpret_cast<const char*>(text.m_wideText.data()), text.m_wideText.size() * 2);
        else
            key.append(text.m_narrow);
        // On a repeated key, try_emplace keeps the first index and returns it. The proposed new
        // index is discarded.
        const auto [it, added] = m_index.try_emplace(std::move(key), uint32_t(m_table.m_strings.size()));
        if (added) {
            LargeString s;
            s.m_text = std::move(text);
            // Flag 0 stores the characters as 8-bit and flag 1 as 16-bit, following
            // WritesCompressed.
            s.m_flags = s.m_text.WritesCompressed() ? 0 : 1;
            m_table.m_strings.push_back(std::move(s));
            m_table.m_uniqueStringsTotal = uint32_t(m_table.m_strings.size());
        }
        return it->second;
    }

private:
    Workbook::SharedStringTable& m_table;
    std::unordered_map<std::string, uint32_t> m_index;
};

} // namespace

BasicExcelWorkbook::BasicExcelWorkbook() {
    Clear();
}

// SaveToFile leaves the saved file open for reading, and this closes it.
BasicExcelWorkbook::~BasicExcelWorkbook() {
    m_file.CloseStorage();
}

// m_workbook's bound sheets, m_worksheets and m_yesheets are parallel by index. Each must be reset
// together with the others.
void BasicExcelWorkbook::Clear() {
    m_workbook.Reset();
    m_worksheets.clear();
    m_yesheets.clear();
}

// The first sheet is "Sheet1" and each further one takes the next free "SheetN" name. Three sheets
// give Sheet1, Sheet2 and Sheet3, and zero or one gives only Sheet1.
void BasicExcelWorkbook::CreateEmpty(int sheets) {
    Clear();
    AppendNamed(ExcelText::Narrow("Sheet1"), -1);
    for (int i = 1; i < sheets; ++i)
        AppendWorksheet(-1);
}

BasicExcelWorksheet* BasicExcelWorkbook::WorksheetAt(unsigned index) {
    return index < m_yesheets.size() ? m_yesheets[index].get() : nullptr;
}

BasicExcelWorksheet* BasicExcelWorkbook::AppendWorksheet(const std::string& narrowName, int position) {
    return AppendNamed(ExcelText::Narrow(narrowName), position);
}

BasicExcelWorksheet* BasicExcelWorkbook::AppendWorksheet(const char* narrowName, int position) {
    return AppendNamed(ExcelText::Narrow(narrowName ? narrowName : ""), position);
}

BasicExcelWorksheet* BasicExcelWorkbook::AppendWorksheet(const QString& wideName, int position) {
    return AppendNamed(ExcelText::Wide(wideName.toStdU16String()), position);
}

// Position -1 appends. With the position already checked, AppendNamed can only fail on a taken
// name, so the loop counts upward. For example, with two sheets where one is named "Sheet3", it
// tries Sheet3 and then gets Sheet4.
BasicExcelWorksheet* BasicExcelWorkbook::AppendWorksheet(int position) {
    if (position < -1 || position > int(WorksheetCount()))
        return nullptr;
    for (unsigned k = WorksheetCount() + 1;; ++k)
        if (BasicExcelWorksheet* sheet =
                AppendNamed(ExcelText::Narrow("Sheet" + std::to_string(k)), position))
            return sheet;
}

// Refuses a position outside -1..count, an overlong name or an exact duplicate of the same width.
// Otherwise it inserts at the same index in all three parallel vectors.
BasicExcelWorksheet* BasicExcelWorkbook::AppendNamed(const ExcelText& name, int position) {
    if (position < -1 || position > int(WorksheetCount()) || !FitsShortString(name))
        return nullptr;
    for (const auto& boundSheet : m_workbook.m_boundSheets)
        if (SameName(boundSheet.m_name, name))
            return nullptr;
    const size_t index = position == -1 ? WorksheetCount() : size_t(position);
    Workbook::BoundSheet boundSheet;
    boundSheet.m_name = name;
    Worksheet records;
    if (index > 0)
        records.m_window2.m_options &= ~Worksheet::Window2::kSelected; // only the first sheet is selected
    m_workbook.m_boundSheets.insert(m_workbook.m_boundSheets.begin() + index, std::move(boundSheet));
    m_worksheets.insert(m_worksheets.begin() + index, std::move(records));
    m_yesheets.insert(m_yesheets.begin() + index,
                      std::make_unique<BasicExcelWorksheet>(*this, unsigned(index)));
    // The insert shifts every later grid by one, so each m_sheetIndex is renumbered to match its
    // new place.
    for (size_t i = index; i < m_yesheets.size(); ++i)
        m_yesheets[i]->m_sheetIndex = unsigned(i);
    return m_yesheets[index].get();
}

// The duplicate check includes the sheet's own name, so renaming a sheet to its current name
// returns false.
bool BasicExcelWorkbook::RenameSheet(unsigned index, const std::string& narrowName) {
    const ExcelText name = ExcelText::Narrow(narrowName);
    if (index >= WorksheetCount() || !FitsShortString(name))
        return false;
    for (const auto& boundSheet : m_workbook.m_boundSheets)
        if (SameName(boundSheet.m_name, name))
            return false;
    m_workbook.m_boundSheets[index].m_name = name;
    return true;
}

// Any earlier storage is closed first. Any failure clears the workbook, so nothing half-loaded is
// left.
bool BasicExcelWorkbook::LoadFromFile(const QString& fileName) {
    m_file.CloseStorage();
    // Read-only: a load never writes into the file, so a read-only workbook loads too.
    if (!m_file.OpenStorage(fileName, YCompoundFiles::BlockFile::kRead))
        return false;
    Bytes stream;
    if (m_file.ReadStream(kStreamName, stream) != YCompoundFiles::CompoundFile::SUCCESS ||
        ParseWorkbookStream(stream.data(), stream.size()) < 0) {
        m_file.CloseStorage();
        Clear();
        return false;
    }
    return true;
}

// Returns the bytes the reader consumed, or -1. On -1 the current sheets and globals are
// untouched. Each grid is sized to the sheet's declared rows and columns before its stored cells
// are placed.
long BasicExcelWorkbook::ParseWorkbookStream(const uint8_t* data, size_t length) {
    WorkbookStreamReader reader;
    if (!data || !reader.Read(data, length))
        return -1;
    m_workbook = std::move(reader.m_globals);
    m_worksheets.clear();
    m_yesheets.clear();
    for (auto& sheet : reader.m_sheets) {
        m_worksheets.push_back(std::move(sheet.m_records));
        auto grid = std::make_unique<BasicExcelWorksheet>(*this, unsigned(m_yesheets.size()));
        grid->Resize(sheet.m_rows, sheet.m_cols);
        for (auto& cell : sheet.m_cells)
            *grid->CellAt(cell.m_row, cell.m_col) = std::move(cell.m_value);
        m_yesheets.push_back(std::move(grid));
    }
    return long(reader.m_consumed);
}

// Returns the first NaN or infinite double inside a grid as "Sheet!C12", searching sheet by sheet.
// It returns an empty string when there is none.
QString BasicExcelWorkbook::NonFiniteCell() const {
    for (unsigned i = 0; i < m_yesheets.size(); ++i) {
        const BasicExcelWorksheet& grid = *m_yesheets[i];
        // The stored cells in row and column order, each looked at once.
        for (const auto& [key, cell] : grid.StoredCells()) {
            if (cell.ValueKind() != BasicExcelCell::DOUBLE || std::isfinite(cell.AsDouble()))
                continue;
            // Cell keys are row * kMaxColumns + column.
            const unsigned r = key / BasicExcelWorksheet::kMaxColumns,
                           c = key % BasicExcelWorksheet::kMaxColumns;
            // BuildSheetRecords writes no cell outside the declared grid, so such cells cannot
            // block a save.
            if (r >= grid.RowCount() || c >= grid.ColumnCount())
                continue;
            // Columns as letters: A..Z, then AA..IV.
            QString column;
            // Bijective base 26. For column index 27, n = 28 gives 'B', then n = 1 gives 'A', so
            // the result is "AB".
            for (unsigned n = c + 1; n > 0; n = (n - 1) / 26)
                column.prepend(QChar(char16_t(u'A' + (n - 1) % 26)));
            return SheetName(i).ToQString() + QLatin1Char('!') + column + QString::number(r + 1);
        }
    }
    return {};
}

// Writes a temporary file and renames it over fileName. A failed write or rename leaves the file
// at fileName as it was.
bool BasicExcelWorkbook::SaveToFile(const QString& fileName) {
    // A number the file cannot hold would be lost without a word; refused before the old file is
    // touched.
    if (!NonFiniteCell().isEmpty())
        return false;
    m_file.CloseStorage();
    QString temporary;
    // Adds a random suffix of eight hex digits, repeated until no file of that name exists.
    do {
        temporary = fileName + QStringLiteral(".%1.tmp").arg(QRandomGenerator::global()->generate(), 8, 16,
                                                             QLatin1Char('0'));
    } while (QFileInfo::exists(temporary));
    // Built whole in memory and written once: the file is new, so no step between needs the disk.
    bool ok = m_file.CreateStorage(temporary, QString::fromLatin1(kStreamName), BuildWorkbookStream());
    m_file.CloseStorage();
    // Gives the new file the permissions of the file it replaces, since the rename puts the
    // temporary file in its place.
    if (ok && QFileInfo::exists(fileName))
        QFile::setPermissions(temporary, QFile::permissions(fileName));
    // The rename is tried only after a successful write. Either failure removes the temporary
    // file.
    ok = ok &&
         std::rename(QFile::encodeName(temporary).constData(), QFile::encodeName(fileName).constData()) == 0;
    if (!ok) {
        QFile::remove(temporary);
        return false;
    }
    // Reopens the saved file read-only and ignores the result; the save has already succeeded.
    m_file.OpenStorage(fileName, YCompoundFiles::BlockFile::kRead);
    return true;
}

namespace {

// Records of one sheet from its grid: row blocks of 32 rows holding only the rows with cells;
// runs of RK-exact numbers become one MulRK, other numbers Number records, texts LabelSST.
void BuildSheetRecords(const BasicExcelWorksheet& grid, bool first, Worksheet& sheet, StringTable& strings) {
    sheet = Worksheet();
    if (!first)
        sheet.m_window2.m_options &= ~Worksheet::Window2::kSelected;
    const unsigned rows = grid.RowCount();
    const unsigned cols = grid.ColumnCount();
    auto& blocks = sheet.m_cellTable.m_rowBlocks;
    // Starting at rows and cols means nothing has been seen yet. After the loop, firstRow == rows
    // marks a sheet with no written cell.
    unsigned firstRow = rows, firstCol = cols;
    // SIZE_MAX matches no real block, so the first written row always opens one.
    size_t blockNumber = SIZE_MAX;
    // Only stored cells are visited, each once and in order: a sparse sheet of the largest size
    // costs no more than its cells.
    const auto& cells = grid.StoredCells();
    unsigned startedRow = rows; // the row whose Row record is made
    for (auto it = cells.begin(); it != cells.end();) {
        const unsigned r = it->first / BasicExcelWorksheet::kMaxColumns;
        const unsigned c = it->first % BasicExcelWorksheet::kMaxColumns;
        // Keys are ordered by row, so the first key past the grid ends the scan.
        if (r >= rows)
            break;
        const BasicExcelCell& cell = it->second;
        // NaN and infinities have no cell value in a workbook; SaveToFile refuses them, so
        // they only reach here from a direct serialisation and stay empty cells.
        if (c >= cols || cell.ValueKind() == BasicExcelCell::UNDEFINED ||
            (cell.ValueKind() == BasicExcelCell::DOUBLE && !std::isfinite(cell.AsDouble()))) {
            ++it;
            continue;
        }
        // A Row record and a zero offset placeholder are made only when a row has a written cell.
        // ComputeStreamOffsets later fills one offset per such row.
        if (startedRow != r) {
            startedRow = r;
            if (r / kRowsPerBlock != blockNumber) {
                blockNumber = r / kRowsPerBlock;
                blocks.emplace_back();
            }
            RowBlock::Row row;
            row.m_rowIndex = uint16_t(r);
            // Every Row record gets the grid's column count rather than that row's own last cell.
            row.m_lastCellColIndexPlusOne = uint16_t(cols);
            blocks.back().m_rows.push_back(row);
            blocks.back().m_dbcell.m_offsets.push_back(0);
            firstRow = std::min(firstRow, r);
        }
        firstCol = std::min(firstCol, c);
        CellBlock block;
        uint32_t rk = 0;
        if (ToRK(cell, rk)) {
            // A run of RK-exact numbers in adjacent stored cells of the row.
            std::vector<CellBlock::MulRK::XFRK> run{{0, rk}};
            auto next = std::next(it);
            // A run continues while the next key is the very next column of the same row. The test
            // against cols stops it at the row's end, because keys there run on into the next row.
            // For example, B1 = 1, C1 = 2 and D1 = "x" give a MulRK over B1:C1 and a LabelSST for
            // D1.
            while (next != cells.end() && next->first == it->first + run.size() && c + run.size() < cols &&
                   ToRK(next->second, rk)) {
                run.push_back({0, rk});
                ++next;
            }
            if (run.size() > 1) {
                CellBlock::MulRK record;
                record.m_rowIndex = uint16_t(r);
                record.m_colIndex = uint16_t(c);
                record.m_lastColIndex = uint16_t(c + run.size() - 1);
                record.m_XFRK = std::move(run);
                block.m_type = CellBlock::MulRK::kCode;
                block.m_record = std::move(record);
            } else {
                CellBlock::RK record;
                record.m_rowIndex = uint16_t(r);
                record.m_colIndex = uint16_t(c);
                record.m_value = run.front().m_RKValue;
                block.m_type = CellBlock::RK::kCode;
                block.m_record = record;
            }
            it = next;
        } else if (cell.ValueKind() == BasicExcelCell::INT || cell.ValueKind() == BasicExcelCell::DOUBLE) {
            CellBlock::Number record;
            record.m_rowIndex = uint16_t(r);
            record.m_colIndex = uint16_t(c);
            // A number RK cannot give back exactly goes out as a double, so an INT outside RK's
            // range keeps its value.
            record.m_value = cell.AsDouble();
            block.m_type = CellBlock::Number::kCode;
            block.m_record = record;
            ++it;
        } else {
            CellBlock::LabelSST record;
            record.m_rowIndex = uint16_t(r);
            record.m_colIndex = uint16_t(c);
            // The cell's kind picks narrow or wide shared text, and the record keeps that entry's
            // index.
            record.m_SSTRecordIndex = strings.Add(cell.ValueKind() == BasicExcelCell::STRING
                                                      ? ExcelText::Narrow(cell.AsNarrowText())
                                                      : ExcelText::Wide(cell.AsWideText()));
            block.m_type = CellBlock::LabelSST::kCode;
            block.m_record = record;
            ++it;
        }
        blocks.back().m_cellBlocks.push_back(std::move(block));
    }
    // An empty sheet reports 0 as its first used row and column.
    if (firstRow == rows)
        firstRow = firstCol = 0;
    sheet.m_index.m_firstUsedRowIndex = firstRow;
    sheet.m_index.m_firstUnusedRowIndex = rows;
    // These stay zero until ComputeStreamOffsets fills them, one per row block.
    sheet.m_index.m_DBCellPos.assign(blocks.size(), 0);
    sheet.m_dimensions.m_firstUsedRowIndex = firstRow;
    // The end bounds come from the grid's size, not from its cells. A declared but empty area
    // still counts toward the dimensions.
    sheet.m_dimensions.m_lastUsedRowIndexPlusOne = rows;
    sheet.m_dimensions.m_firstUsedColumnIndex = uint16_t(firstCol);
    sheet.m_dimensions.m_lastUsedColumnIndexPlusOne = uint16_t(cols);
}

} // namespace

// A single string table serves every sheet, so equal texts share one entry across sheets. Only the
// first sheet stays selected.
void BasicExcelWorkbook::RebuildSheetRecords() {
    StringTable strings(m_workbook.m_sharedStringTable);
    m_worksheets.resize(m_yesheets.size());
    for (size_t i = 0; i < m_yesheets.size(); ++i)
        BuildSheetRecords(*m_yesheets[i], i == 0, m_worksheets[i], strings);
}

// Needs the final records from RebuildSheetRecords, since every offset is a sum of encoded sizes.
// Positions start just past the globals, and each sheet's BOF position goes into its bound sheet.
void BasicExcelWorkbook::ComputeStreamOffsets() {
    uint32_t position = m_workbook.EncodedSize();
    for (size_t i = 0; i < m_worksheets.size(); ++i) {
        m_workbook.m_boundSheets[i].m_BOFpos = position;
        Worksheet& sheet = m_worksheets[i];
        // BOF, INDEX and DIMENSIONS come before the row blocks.
        position +=
            sheet.m_bof.EncodedSize() + sheet.m_index.EncodedSize() + sheet.m_dimensions.EncodedSize();
        auto& blocks = sheet.m_cellTable.m_rowBlocks;
        for (size_t b = 0; b < blocks.size(); ++b) {
            RowBlock& block = blocks[b];
            uint32_t rowsSize = 0;
            for (auto& row : block.m_rows)
                rowsSize += row.EncodedSize();
            // Each row's entry: from the second Row record to the first row's first cell, then
            // from one row's first cell to the next row's first cell.
            uint32_t cellsSize = 0, previousStart = 20;
            size_t row = 0;
            int currentRow = -1;
            for (auto& cell : block.m_cellBlocks) {
                // Cells arrive in row order, so each row with cells opens one offset entry. This
                // matches the one placeholder BuildSheetRecords pushed for that row.
                if (cell.RowIndex() != currentRow) {
                    currentRow = cell.RowIndex();
                    const uint32_t start = rowsSize + cellsSize;
                    block.m_dbcell.m_offsets[row++] = uint16_t(start - previousStart);
                    previousStart = start;
                }
                cellsSize += cell.EncodedSize();
            }
            // The distance from the block's first Row record to its DBCell is the size of all its
            // Row records and cells.
            block.m_dbcell.m_firstRowOffset = rowsSize + cellsSize;
            // INDEX records the absolute stream position of each block's DBCell.
            sheet.m_index.m_DBCellPos[b] = position + rowsSize + cellsSize;
            position += rowsSize + cellsSize + block.m_dbcell.EncodedSize();
        }
        // WINDOW2 and EOF end each sheet.
        position += sheet.m_window2.EncodedSize() + sheet.m_eof.EncodedSize();
    }
}

// Appends the globals and then each sheet in order. SerializeWorkbookStream must keep this order
// because ComputeStreamOffsets assumed it.
size_t BasicExcelWorkbook::SerializeWorkbookStream(Bytes& buffer) {
    size_t size = m_workbook.WriteTo(buffer);
    for (auto& sheet : m_worksheets)
        size += sheet.WriteTo(buffer);
    return size;
}

// Records are rebuilt before offsets are computed, and offsets before writing. The buffer is
// reserved to the exact total, so serialising does not reallocate.
Bytes BasicExcelWorkbook::BuildWorkbookStream() {
    RebuildSheetRecords();
    ComputeStreamOffsets();
    Bytes buffer;
    size_t size = m_workbook.EncodedSize();
    for (auto& sheet : m_worksheets)
        size += sheet.EncodedSize();
    buffer.reserve(size);
    SerializeWorkbookStream(buffer);
    return buffer;
}

// Writes into the currently open storage. Returns false when none is open.
bool BasicExcelWorkbook::WriteWorkbookStream() {
    if (!m_file.IsOpen())
        return false;
    const Bytes buffer = BuildWorkbookStream();
    return m_file.WriteStream(kStreamName, reinterpret_cast<const char*>(buffer.data()), buffer.size()) ==
           YCompoundFiles::CompoundFile::SUCCESS;
}
