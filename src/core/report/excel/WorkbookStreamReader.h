// Reads a workbook stream as other programs write it: the globals first, then each worksheet
// found where its sheet record says, with cell records anywhere in it (row blocks, index and
// DBCell records are not needed), text in the shared string table or in the cell record. Nothing
// in the stream is trusted: lengths, positions and indices are checked, and cells and text are
// capped, so a damaged stream is refused rather than read past its end.
#pragma once

#include "core/report/excel/BasicExcelCell.h"
#include "core/report/excel/WorkbookRecords.h"
#include "core/report/excel/WorksheetRecords.h"

#include <vector>

namespace YExcel {

class WorkbookStreamReader {
public:
    // Limits of what one workbook may hold, far above what this program writes or reads. Memory
    // follows the cells actually stored, never the size of the grids they span.
    static constexpr size_t kMaxCells = size_t(65536) * 256;  // cell records' cells: one full sheet
    static constexpr size_t kMaxCharacters = size_t(1) << 22; // text characters (and strings)

    struct LoadedCell {
        uint16_t m_row = 0;
        uint16_t m_col = 0;
        BasicExcelCell m_value;
    };
    struct Sheet {
        Workbook::BoundSheet m_boundSheet;
        Worksheet m_records;
        std::vector<LoadedCell> m_cells;
        unsigned m_rows = 0;
        unsigned m_cols = 0;
    };

    // False when the stream is not a BIFF8 workbook or breaks a rule. Chart, macro and module
    // sheets are left out.
    bool Read(const uint8_t* data, size_t length);

    Workbook m_globals;
    std::vector<Sheet> m_sheets;
    size_t m_consumed = 0; // end of the globals

private:
    bool ReadGlobals();
    bool ReadSheet(const Workbook::BoundSheet& boundSheet);
    bool AddCell(Sheet& sheet, uint16_t row, uint16_t col, uint16_t xf, BasicExcelCell value);
    // Marks a record start as read; false when some part of the stream read it already.
    bool Visit(size_t position);
    // Visits the record at `position` and gives its size (header and payload); 0 when it was read
    // already or runs past the end.
    size_t VisitRecord(size_t position);

    const uint8_t* m_data = nullptr;
    size_t m_length = 0;
    std::vector<bool> m_visited;
    size_t m_cellBudget = kMaxCells;
    size_t m_characterBudget = kMaxCharacters;
};

} // namespace YExcel
