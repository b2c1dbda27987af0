// The measurements the program knows by itself: each MeasureIndex bound to its calculator, with
// its default texts (name, value, norm, standard deviation). The column-title row and the blank
// row are rows of the table too, without a calculator. Names and required landmarks come from the
// service's definitions.
#pragma once

#include "core/engine/CephCatalogue.h"

#include <array>
#include <span>

struct builtin_measure_row {
    int MeasureIndex;
    const char* cells[4]; // UTF-8: name, value, norm, standard deviation
    MeasureCalcFn calculator;
    // A composite measurement's calculator also reads the landmarks of these measurements (0 ends
    // the list): more landmarks than one row's eight slots hold.
    std::array<int, 3> parts{};
};

// The rows in catalogue order; each is also stored as a norm row of the sample "Default".
std::span<const builtin_measure_row> BuiltinMeasureTable();
