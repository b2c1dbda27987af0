// The cell grid of one worksheet: rows of cells, grown on demand up to 65536 rows x 256 columns.
// A cell pointer stays valid until the grid grows; the worksheet itself stays put until the
// workbook is created, loaded or destroyed again.
#pragma once

#include "core/report/excel/BasicExcelCell.h"

#include <QString>

#include <string>
#include <vector>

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
    // The cell without growing the grid; null outside it.
    const BasicExcelCell* Cell(unsigned row, unsigned col) const;

private:
    friend class ::BasicExcelWorkbook;
    void Resize(unsigned rows, unsigned cols);

    BasicExcelWorkbook* m_excel;
    unsigned m_sheetIndex;
    unsigned m_maxRows = 0;
    unsigned m_maxCols = 0;
    std::vector<std::vector<BasicExcelCell>> m_cells;
};

} // namespace YExcel
