// One worksheet's cell grid.
#include "core/report/excel/BasicExcelWorksheet.h"

#include "core/report/excel/BasicExcelWorkbook.h"

namespace YExcel {

BasicExcelWorksheet::BasicExcelWorksheet(BasicExcelWorkbook& excel, unsigned sheetIndex)
    : m_excel(&excel), m_sheetIndex(sheetIndex) {}

bool BasicExcelWorksheet::GetNarrowName(std::string& name) const {
    const ExcelText& text = m_excel->SheetName(m_sheetIndex);
    if (text.m_wide)
        return false;
    name = text.m_narrow;
    return true;
}

bool BasicExcelWorksheet::GetWideName(QString& name) const {
    const ExcelText& text = m_excel->SheetName(m_sheetIndex);
    if (!text.m_wide)
        return false;
    name = QString::fromStdU16String(text.m_wideText);
    return true;
}

void BasicExcelWorksheet::Resize(unsigned rows, unsigned cols) {
    if (cols > m_maxCols) {
        m_maxCols = cols;
        for (auto& row : m_cells)
            row.resize(cols);
    }
    if (rows > m_maxRows) {
        m_maxRows = rows;
        m_cells.resize(rows, std::vector<BasicExcelCell>(m_maxCols));
    }
}

BasicExcelCell* BasicExcelWorksheet::CellAt(unsigned row, unsigned col) {
    if (row >= kMaxRows || col >= kMaxColumns)
        return nullptr;
    Resize(row + 1, col + 1);
    return &m_cells[row][col];
}

const BasicExcelCell* BasicExcelWorksheet::Cell(unsigned row, unsigned col) const {
    return row < m_maxRows && col < m_maxCols ? &m_cells[row][col] : nullptr;
}

} // namespace YExcel
