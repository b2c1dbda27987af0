// The landmarks the program knows by itself: index, English texts and the handlers of the two
// modes. Keys, marker positions and group bits come from the service's definitions.
#pragma once

#include "core/engine/CephCatalogue.h"

#include <span>

struct builtin_point_row {
    int index;
    const char* displayName; // UTF-8
    const char* description; // UTF-8
    PointHandlerFn simpleHandler;
    PointHandlerFn fullHandler;
};

// The rows in display order.
std::span<const builtin_point_row> BuiltinPointTable();
