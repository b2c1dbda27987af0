// The built-in landmark rows.
#include "engine/BuiltinPointTable.h"

#include <array>

namespace {

constexpr std::array<builtin_point_row, 0> kRows{};

} // namespace

std::span<const builtin_point_row> BuiltinPointTable() {
    return kRows;
}
