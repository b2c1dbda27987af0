// The standard analysis methods: one type bit each, and the name a standard method carries.
#pragma once

#include "core/engine/CephCatalogue.h"

#include <span>

inline constexpr CephMethodType kSteinerWitsMethodType = 0x4;
inline constexpr CephMethodType kCervicalMethodType = 0x400000;

struct standard_method_name {
    CephMethodType type;
    const char* name;
};

// The 22 standard methods in type order (0x40, the custom type, has no standard name).
std::span<const standard_method_name> StandardMethodTable();
