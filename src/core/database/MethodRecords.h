// The analysis method records as the measurement database keeps them: a method with its landmarks
// and measurements, and the method types and landmark modes they carry.
#pragma once

#include <QString>

#include <vector>

// Method types are one bit per standard method; these three have a meaning of their own.
using CephMethodType = int;
inline constexpr CephMethodType kMcNamaraMethodType = 0x8;
inline constexpr CephMethodType kCustomMethodType = 0x40;
inline constexpr CephMethodType kNoMethodType = 0x7FFFFF;

// Bits of ceph_method_point::measure_type and of digital_draw_setting::MeasureMode.
inline constexpr int kFullMode = 1;
inline constexpr int kSimpleMode = 2;

// One landmark of a method with the modes in which it is asked for (kFullMode, kSimpleMode bits).
struct ceph_method_point {
    int point_index = 0;
    int measure_type = 0;

    bool operator==(const ceph_method_point&) const = default;
};

// One analysis method.
struct ceph_method_def {
    QString MethodName;
    CephMethodType MethodType = 0;
    std::vector<ceph_method_point> methPoint; // in the order of the shared landmark list
    std::vector<int> methMeasure;             // MeasureIndex values in display order
};
