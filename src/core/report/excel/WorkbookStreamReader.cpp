// Checked reading of a workbook stream.
#include "core/report/excel/WorkbookStreamReader.h"

#include <algorithm>

namespace YExcel {

namespace {

using CellBlock = Worksheet::CellTable::RowBlock::CellBlock;

// FILEPASS record code: the stream that follows is encrypted.
constexpr uint16_t kFilePassCode = 0x002F;

// Bytes of the record at `position` (header and payload), or 0 when it does not fit.
size_t RecordSize(const uint8_t* data, size_t length, size_t position) {
    // Callers keep `position` below `length`, so the subtraction cannot wrap. Worked case: a
    // length field of 16 gives a record size of 20.
    if (length - position < 4)
        return 0;
    const size_t size = 4 + size_t(GetU16(data + position + 2));
    return size <= length - position ? size : 0;
}

// Font numbers skip 4: 0-3 are the first four fonts, 5 and up the fifth font on.
bool FontExists(uint16_t index, size_t fonts) {
    // With 5 fonts, indices 0 to 3 and 5 are valid: 5 <= 5 passes, and 6 fails. Index 4 never
    // names a font.
    return index < 4 ? index < fonts : index != 4 && index <= fonts;
}

BasicExcelCell NumberCell(uint32_t rk) {
    BasicExcelCell cell;
    // An RK holds either an integer or a double, and the cell keeps whichever kind it holds.
    if (CellBlock::RK::IsInteger(rk))
        cell.PutInteger(CellBlock::RK::ToInteger(rk));
    else
        cell.PutDouble(CellBlock::RK::ToDouble(rk));
    return cell;
}

BasicExcelCell TextCell(const ExcelText& text) {
    BasicExcelCell cell;
    // Narrow text stays narrow in the cell, and wide text stays wide.
    if (text.m_wide)
        cell.PutWideText(text.m_wideText);
    else
        cell.PutNarrowText(text.m_narrow);
    return cell;
}

} // namespace

bool WorkbookStreamReader::Visit(size_t position) {
    // Each record start can be read once only, so a sheet position pointing back into read data,
    // or a loop, is refused. `position` must be below `m_length`.
    if (m_visited[position])
        return false;
    m_visited[position] = true;
    return true;
}

size_t WorkbookStreamReader::VisitRecord(size_t position) {
    return Visit(position) ? RecordSize(m_data, m_length, position) : 0;
}

bool WorkbookStreamReader::Read(const uint8_t* data, size_t length) {
    m_data = data;
    m_length = length;
    // One flag per byte of the stream. The budgets below are shared by the globals and all sheets
    // together.
    m_visited.assign(length, false);
    m_sheets.clear();
    m_cellBudget = kMaxCells;
    m_characterBudget = kMaxCharacters;
    if (!ReadGlobals())
        return false;
    // Sheets are read in sheet-list order, and any failing sheet refuses the whole stream.
    for (const Workbook::BoundSheet& boundSheet : m_globals.m_boundSheets)
        if (!ReadSheet(boundSheet))
            return false;

    // Only worksheets stay; the window must name one of them.
    m_globals.m_boundSheets.clear();
    for (Sheet& sheet : m_sheets)
        m_globals.m_boundSheets.push_back(sheet.m_boundSheet);
    Workbook::Window1& window = m_globals.m_window1;
    if (window.m_activeSheet >= m_sheets.size())
        window.m_activeSheet = 0;
    if (window.m_firstVisibleTab >= m_sheets.size())
        window.m_firstVisibleTab = 0;
    // Worked case with 3 sheets: 0 selected tabs becomes 1 and 7 becomes 3. With no sheets, the
    // value becomes 1.
    window.m_selectedTabs =
        uint16_t(std::clamp<size_t>(window.m_selectedTabs, 1, std::max<size_t>(m_sheets.size(), 1)));
    return true;
}

bool WorkbookStreamReader::ReadGlobals() {
    // A plain Workbook starts with empty record lists, unlike Reset; the empty checks below depend
    // on this.
    m_globals = Workbook();
    size_t position = m_globals.m_bof.ReadFrom(m_data, m_length);
    if (position == 0 || m_globals.m_bof.m_code != BOF::kCode || m_globals.m_bof.m_type != BOF::kGlobals ||
        m_globals.m_bof.m_version != BOF::kBiff8)
        return false;
    // The BOF was read directly through ReadFrom, not through VisitRecord, so its start is marked
    // here.
    m_visited[0] = true;
    m_globals.m_sharedStringTable.m_characterBudget = m_characterBudget;
    while (position < m_length) {
        const size_t size = VisitRecord(position);
        if (size == 0)
            return false;
        const uint8_t* at = m_data + position;
        const size_t left = m_length - position;
        size_t used = size;
        switch (GetU16(at)) {
        case kFilePassCode: // encrypted: nothing after this can be read as it stands
        // A second BOF inside the globals refuses the stream.
        case BOF::kCode:
            return false;
        case YEOF::kCode:
            // `m_consumed` is the offset just past the globals' EOF.
            m_consumed = position + size;
            position = m_length;
            continue;
        case Workbook::Window1::kCode:
            // The record's ReadFrom reports the bytes it took, and the position advances by that
            // amount rather than by `size`.
            used = m_globals.m_window1.ReadFrom(at, left);
            break;
        case Workbook::Font::kCode:
            used = m_globals.m_fonts.emplace_back().ReadFrom(at, left);
            break;
        case Workbook::Format::kCode:
            used = m_globals.m_formats.emplace_back().ReadFrom(at, left);
            break;
        case Workbook::XF::kCode:
            used = m_globals.m_XFs.emplace_back().ReadFrom(at, left);
            break;
        case Workbook::Style::kCode:
            used = m_globals.m_styles.emplace_back().ReadFrom(at, left);
            break;
        case Workbook::BoundSheet::kCode:
            used = m_globals.m_boundSheets.emplace_back().ReadFrom(at, left);
            break;
        case Workbook::SharedStringTable::kCode:
            used = m_globals.m_sharedStringTable.ReadFrom(at, left);
            m_characterBudget = m_globals.m_sharedStringTable.m_characterBudget;
            break;
        // Records not listed here are passed over by their size.
        default:
            break;
        }
        if (used == 0)
            return false;
        position += used;
    }
    // Without an EOF, the globals are taken to run to the end of the stream.
    if (m_consumed == 0)
        m_consumed = m_length;

    // A file without its own formats gets the defaults, so that a save writes a sound workbook.
    const Workbook defaults = [] {
        Workbook w;
        w.Reset();
        return w;
    }();
    if (m_globals.m_fonts.empty())
        m_globals.m_fonts = defaults.m_fonts;
    // Styles are replaced together with the XFs because they refer to XFs by index.
    if (m_globals.m_XFs.empty()) {
        m_globals.m_XFs = defaults.m_XFs;
        m_globals.m_styles = defaults.m_styles;
    }
    // One flag for each possible 16-bit format number.
    std::vector<bool> formats(0x10000, false);
    for (const Workbook::Format& format : m_globals.m_formats)
        formats[format.m_index] = true;
    // Each XF needs an existing font, and a format number of 164 or more needs a Format record;
    // lower numbers are built in.
    for (const Workbook::XF& xf : m_globals.m_XFs)
        if (!FontExists(xf.m_fontRecordIndex, m_globals.m_fonts.size()) ||
            (xf.m_formatRecordIndex >= Workbook::Format::kFirstCustom && !formats[xf.m_formatRecordIndex]))
            return false;
    // The low 12 bits of a style's XF field must name a read XF.
    for (const Workbook::Style& style : m_globals.m_styles)
        if ((style.m_XFRecordIndex & 0x0FFF) >= m_globals.m_XFs.size())
            return false;
    return true;
}

bool WorkbookStreamReader::AddCell(Sheet& sheet, uint16_t row, uint16_t col, uint16_t xf,
                                   BasicExcelCell value) {
    // Blank cells are charged to the budget as well, so runs of blank records are bounded.
    if (col >= 256 || xf >= m_globals.m_XFs.size() || m_cellBudget == 0)
        return false;
    --m_cellBudget;
    // Computed as unsigned, so row 65535 gives 65536 rows without wrapping.
    sheet.m_rows = std::max(sheet.m_rows, unsigned(row) + 1);
    sheet.m_cols = std::max(sheet.m_cols, unsigned(col) + 1);
    // Empty cells widen the grid but are not stored, so memory follows the values kept.
    if (value.ValueKind() != BasicExcelCell::UNDEFINED)
        sheet.m_cells.push_back({row, col, std::move(value)});
    return true;
}

bool WorkbookStreamReader::ReadSheet(const Workbook::BoundSheet& boundSheet) {
    if (boundSheet.m_type != 0)
        return true; // chart, macro sheet or module: not a grid
    size_t position = boundSheet.m_BOFpos;
    // The sheet's BOF must lie inside the stream and must not have been read already.
    if (position >= m_length || !Visit(position))
        return false;
    Sheet sheet;
    sheet.m_boundSheet = boundSheet;
    Worksheet& records = sheet.m_records;
    const size_t bofSize = records.m_bof.ReadFrom(m_data + position, m_length - position);
    if (bofSize == 0 || records.m_bof.m_code != BOF::kCode)
        return false;
    // The entry is left out without refusing the stream; it never reaches `m_sheets`.
    if (records.m_bof.m_type != BOF::kWorksheet)
        return true; // a dialog or other sheet kind behind a worksheet entry
    position += bofSize;
    const auto& strings = m_globals.m_sharedStringTable.m_strings;
    // Depth 1 is the worksheet itself. The EOF that brings depth to 0 ends the sheet.
    int depth = 1; // embedded charts bring their own BOF ... EOF
    while (position < m_length && depth > 0) {
        const size_t size = VisitRecord(position);
        if (size == 0)
            return false;
        const uint8_t* at = m_data + position;
        const size_t left = m_length - position;
        const uint16_t code = GetU16(at);
        size_t used = size;
        if (code == BOF::kCode || code == YEOF::kCode) {
            depth += code == BOF::kCode ? 1 : -1;
            position += size;
            continue;
        }
        // Records inside an embedded chart are passed over.
        if (depth > 1) {
            position += size;
            continue;
        }
        bool ok = true;
        switch (code) {
        case Worksheet::Dimensions::kCode:
            used = records.m_dimensions.ReadFrom(at, left);
            break;
        case Worksheet::Window2::kCode:
            used = records.m_window2.ReadFrom(at, left);
            break;
        case CellBlock::Number::kCode: {
            CellBlock::Number r;
            if ((used = r.ReadFrom(at, left))) {
                BasicExcelCell cell;
                cell.PutDouble(r.m_value);
                ok = AddCell(sheet, r.m_rowIndex, r.m_colIndex, r.m_XFRecordIndex, std::move(cell));
            }
            break;
        }
        case CellBlock::RK::kCode: {
            CellBlock::RK r;
            if ((used = r.ReadFrom(at, left)))
                ok = AddCell(sheet, r.m_rowIndex, r.m_colIndex, r.m_XFRecordIndex, NumberCell(r.m_value));
            break;
        }
        case CellBlock::MulRK::kCode: {
            CellBlock::MulRK r;
            if ((used = r.ReadFrom(at, left)))
                for (size_t i = 0; i < r.m_XFRK.size() && ok; ++i)
                    ok = AddCell(sheet, r.m_rowIndex, uint16_t(r.m_colIndex + i), r.m_XFRK[i].m_XFRecordIndex,
                                 NumberCell(r.m_XFRK[i].m_RKValue));
            break;
        }
        case CellBlock::LabelSST::kCode: {
            CellBlock::LabelSST r;
            if ((used = r.ReadFrom(at, left))) {
                // The index must name a string that was actually read, which can be fewer than the
                // table claimed.
                ok = r.m_SSTRecordIndex < strings.size() &&
                     AddCell(sheet, r.m_rowIndex, r.m_colIndex, r.m_XFRecordIndex,
                             TextCell(strings[r.m_SSTRecordIndex].m_text));
            }
            break;
        }
        case CellBlock::Label::kCode:
        case CellBlock::Label::kRichCode: {
            CellBlock::Label r;
            // The remaining character budget is lent to the record and taken back after a
            // successful read.
            r.m_characterBudget = m_characterBudget;
            if ((used = r.ReadFrom(at, left))) {
                m_characterBudget = r.m_characterBudget;
                ok = AddCell(sheet, r.m_rowIndex, r.m_colIndex, r.m_XFRecordIndex, TextCell(r.m_text));
            }
            break;
        }
        case CellBlock::BoolErr::kCode: {
            CellBlock::BoolErr r;
            if ((used = r.ReadFrom(at, left))) {
                BasicExcelCell cell;
                // An error value leaves the cell undefined: it is counted, but not stored.
                if (!r.m_error)
                    cell.PutInteger(r.m_value);
                ok = AddCell(sheet, r.m_rowIndex, r.m_colIndex, r.m_XFRecordIndex, std::move(cell));
            }
            break;
        }
        case CellBlock::Blank::kCode:
        case CellBlock::Formula::kCode: {
            CellBlock::Blank r; // a formula's position is read the same way; its cell stays empty
            if ((used = r.ReadFrom(at, left)))
                ok = AddCell(sheet, r.m_rowIndex, r.m_colIndex, r.m_XFRecordIndex, BasicExcelCell());
            break;
        }
        case CellBlock::MulBlank::kCode: {
            CellBlock::MulBlank r;
            if ((used = r.ReadFrom(at, left)))
                for (size_t i = 0; i < r.m_XFRecordIndices.size() && ok; ++i)
                    ok = AddCell(sheet, r.m_rowIndex, uint16_t(r.m_colIndex + i), r.m_XFRecordIndices[i],
                                 BasicExcelCell());
            break;
        }
        default:
            break;
        }
        if (used == 0 || !ok)
            return false;
        position += used;
    }

    // The grid covers the stored dimensions and every cell found.
    const Worksheet::Dimensions& d = records.m_dimensions;
    // Stored dimensions are capped at 65536 rows and 256 columns. Worked case: a claimed 100000
    // rows gives 65536, unless the cells already reach further.
    sheet.m_rows = std::max(sheet.m_rows, std::min<unsigned>(d.m_lastUsedRowIndexPlusOne, 65536));
    sheet.m_cols = std::max(sheet.m_cols, std::min<unsigned>(d.m_lastUsedColumnIndexPlusOne, 256));
    m_sheets.push_back(std::move(sheet));
    return true;
}

} // namespace YExcel
