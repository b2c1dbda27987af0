// One worksheet's cell grid.
#include "core/report/excel/BasicExcelWorksheet.h"

#include "core/report/excel/BasicExcelWorkbook.h"

#include <algorithm>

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

// Resize only grows the grid: each dimension becomes the larger of its old count and the request
// clamped to the format's limit. For example, Resize(10, 300) on an empty sheet gives 10 rows by
// 256 columns, and a later Resize(5, 5) changes nothing.
void BasicExcelWorksheet::Resize(unsigned rows, unsigned cols) {
    m_maxRows = std::max(m_maxRows, std::min(rows, kMaxRows));
    m_maxCols = std::max(m_maxCols, std::min(cols, kMaxColumns));
}

BasicExcelCell* BasicExcelWorksheet::CellAt(unsigned row, unsigned col) {
    if (row >= kMaxRows || col >= kMaxColumns)
        return nullptr;
    // Reaching a cell grows the grid to include it, so RowCount() and ColumnCount() are one past
    // the highest row and column ever reached. The map's operator[] then stores an empty cell when
    // none is there yet.
    Resize(row + 1, col + 1);
    return &m_cells[row * kMaxColumns + col];
}

const BasicExcelCell* BasicExcelWorksheet::Cell(unsigned row, unsigned col) const {
    // One shared empty cell, handed out as const for positions inside the grid that store nothing.
    static const BasicExcelCell kEmpty;
    if (row >= m_maxRows || col >= m_maxCols)
        return nullptr;
    const auto it = m_cells.find(row * kMaxColumns + col);
    return it == m_cells.end() ? &kEmpty : &it->second;
}

unsigned BasicExcelWorksheet::NextStoredRow(unsigned row) const {
    // Keys are row * 256 + column, so the first key at or after row * 256 is the first stored cell
    // in this row or a later one, and dividing by 256 gives its row; the min keeps the result no
    // greater than RowCount().
    const auto it = m_cells.lower_bound(row * kMaxColumns);
    return it == m_cells.end() ? m_maxRows : std::min(m_maxRows, it->first / kMaxColumns);
}

unsigned BasicExcelWorksheet::NextStoredColumn(unsigned row, unsigned col) const {
    if (col >= m_maxCols)
        return m_maxCols;
    const auto it = m_cells.lower_bound(row * kMaxColumns + col);
    // A key found in a later row means this row stores nothing at or after `col`.
    if (it == m_cells.end() || it->first / kMaxColumns != row)
        return m_maxCols;
    return std::min(m_maxCols, it->first % kMaxColumns);
}

} // namespace YExcel
