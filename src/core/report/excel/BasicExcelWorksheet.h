// The cell grid of one worksheet, up to 65536 rows x 256 columns. Only cells that were reached are
// stored (a sheet as wide and tall as the format allows costs no more than its cells); a cell
// pointer stays valid while the worksheet lives, which is until the workbook is created, loaded or
// destroyed again.
#pragma once

#include "core/report/excel/BasicExcelCell.h"

#include <QString>

#include <cstdint>
#include <map>
#include <string>

class BasicExcelWorkbook;

namespace YExcel {

class BasicExcelWorksheet {
public:
    static constexpr unsigned kMaxRows = 65536;
    static constexpr unsigned kMaxColumns = 256;

    BasicExcelWorksheet(BasicExcelWorkbook& excel, unsigned sheetIndex);

    // The sheet name when it is held as 8-bit (ANSI) text; false for a 16-bit name.
    bool GetNarrowName(std::string& name) const;
    // The sheet name when it is held as 16-bit text; false for an 8-bit name.
    bool GetWideName(QString& name) const;

    unsigned RowCount() const { return m_maxRows; }
    unsigned ColumnCount() const { return m_maxCols; }
    // The cell, growing the grid to reach it; null past 65536 rows or 256 columns.
    BasicExcelCell* CellAt(unsigned row, unsigned col);
    // The cell without growing the grid (an empty one where nothing is stored); null outside it.
    const BasicExcelCell* Cell(unsigned row, unsigned col) const;
    // The stored cells by row * kMaxColumns + column, so in row and then column order.
    const std::map<uint32_t, BasicExcelCell>& StoredCells() const { return m_cells; }
    // The first row at or after `row` that stores a cell, RowCount() when none does.
    unsigned NextStoredRow(unsigned row) const;
    // The first column at or after `col` of `row` that stores a cell, ColumnCount() when none does.
    unsigned NextStoredColumn(unsigned row, unsigned col) const;

private:
    friend class ::BasicExcelWorkbook;
    void Resize(unsigned rows, unsigned cols);

    BasicExcelWorkbook* m_excel;
    unsigned m_sheetIndex;
    unsigned m_maxRows = 0;
    unsigned m_maxCols = 0;
    std::map<uint32_t, BasicExcelCell> m_cells; // by row * kMaxColumns + column
};

} // namespace YExcel
