// The built-in measurement rows.
#include "engine/BuiltinMeasureTable.h"

#include <array>

namespace {

constexpr std::array<builtin_measure_row, 0> kRows{};

} // namespace

std::span<const builtin_measure_row> BuiltinMeasureTable() {
    return kRows;
}
