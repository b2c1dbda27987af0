// The measurement result records a tracing keeps: one row (norm row or computed row), a named
// table of rows (one norm sample), and one analysis method's tables.
#pragma once

#include "core/platform/ColorRef.h"
#include "core/tracing/ZevraPoint.h"

#include <QString>

#include <vector>

// The computed part of a row.
struct measure_result {
    double value = 0;     // degrees, millimetres or per cent, as the calculator defines
    CZevraPoint labelPos; // where a label for the value may be drawn; (0,0) for none
    CColorRef color;      // 0 within norm +- standard deviation, 0x0000FF above, 0xFF0000 below
    int showLabel = 0;    // the value is drawn beside the tracing only when non-zero
    bool hasValue = true; // false when the tracing gives no value (missing or coinciding landmarks,
                          // no ruler); value is then 0
};

// One measurement row: a stored norm row of a sample, or a computed result row of a table.
struct sample_result_format {
    QString SampleName;         // the norm sample's name, or the table's name for a result row
    int MeasureIdx = 0;         // the MeasureIndex
    std::vector<QString> cells; // name, value text, norm, standard deviation
    measure_result result;      // never stored
};

// A named table of rows: one norm sample set, or one method's results for one sample.
struct sample_result_desc {
    QString Name;
    int RowCount = 0;
    int ColumnCount = 0;
    std::vector<sample_result_format> Rows;
};

// One analysis method's result tables on a tracing, one per norm sample.
struct ceph_method_result {
    QString MethodName;
    std::vector<sample_result_desc> Tables;
};

// The cells of a result row.
enum ResultCell : size_t { kNameCell = 0, kValueCell = 1, kNormCell = 2, kDeviationCell = 3 };

// A row's cell; empty when the row has no such cell.
QString CellText(const sample_result_format& row, size_t cell);

// The row's colour from its value against its norm +- standard deviation cells: above red, below
// blue, within black; within also for a row without a value.
void JudgeAgainstNorm(sample_result_format& row);

// The first table of that name, or null when the list is null or holds none.
sample_result_desc* FindResultGroup(std::vector<sample_result_desc>* tables, const QString& name);
