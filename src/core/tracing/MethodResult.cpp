// Lookup of a result table by name and of a row's cell, and the judgement of a row's value
// against its norm.
#include "core/tracing/MethodResult.h"

#include "core/platform/Format.h"

#include <cmath>

namespace {

// Row colours (0x00BBGGRR): above the norm range red, below it blue.
constexpr CColorRef kWithinNorm(0x000000);
constexpr CColorRef kAboveNorm(0x0000FF);
constexpr CColorRef kBelowNorm(0xFF0000);
constexpr CColorRef kOnNormOutside(0x00FF00); // d = 0 yet outside: only with a negative deviation
constexpr double kColourTolerance = 1e-6;

// The number at the start of a cell; a cell that does not start with one reads as 0.
double CellNumber(const QString& text) {
    double value = 0.0;
    ParseDoubleC(text, value);
    return value;
}

} // namespace

sample_result_desc* FindResultGroup(std::vector<sample_result_desc>* tables, const QString& name) {
    if (!tables)
        return nullptr;
    for (sample_result_desc& table : *tables)
        if (table.Name == name)
            return &table;
    return nullptr;
}

QString CellText(const sample_result_format& row, size_t cell) {
    return cell < row.cells.size() ? row.cells[cell] : QString();
}

void JudgeAgainstNorm(sample_result_format& row) {
    const double value = row.result.value;
    // A degenerate tracing gives no number at all, and no norm colour.
    if (!row.result.hasValue || !std::isfinite(value)) {
        row.result.color = kWithinNorm;
        return;
    }
    const double d = value - CellNumber(CellText(row, kNormCell));
    const double deviation = CellNumber(CellText(row, kDeviationCell));
    if (std::fabs(d) - deviation >= kColourTolerance)
        row.result.color = d > 0 ? kAboveNorm : (d < 0 ? kBelowNorm : kOnNormOutside);
    else
        row.result.color = kWithinNorm; // also for any comparison with NaN
}
