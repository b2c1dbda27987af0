// The records of the analysis catalogues (landmarks, dependency sets, measurements, method
// landmarks, methods) and the two kinds of functions the catalogue rows are bound to.
#pragma once

#include "core/database/MethodRecords.h"
#include "core/tracing/MethodResult.h"
#include "core/tracing/ZevraPoint.h"

#include <QString>

#include <array>
#include <vector>

class CCephEngine;
class CurvedObjectInfo;
struct ceph_point_def;
struct digital_draw_setting;

// A landmark handler: builds what a newly placed landmark completes in the record's current
// tracing. Non-zero when the landmark was placed. Free functions that get the engine, so that
// each group of handlers lives in a file of its own.
using PointHandlerFn = int (*)(CCephEngine& engine, digital_draw_setting* setting, CZevraPoint placed,
                               const ceph_point_def* row);
// A measurement calculator: writes the value of one measurement of the tracing into `result`.
using MeasureCalcFn = void (*)(CCephEngine& engine, CurvedObjectInfo* tracing, measure_result* result);

// An unused landmark slot, and "no such landmark" from the lookups.
inline constexpr int kNoPointIndex = 0xFFFF;
// MeasureIndex of the column-title row and of the blank row of the measurement catalogue.
inline constexpr int kTitleMeasureIndex = 0xFFFF;
inline constexpr int kBlankMeasureIndex = 0x10000;
// The built-in norm sample every norm lookup falls back to.
inline constexpr char kDefaultSampleName[] = "Default";

// One landmark.
struct ceph_point_def {
    CZevraPoint cephPtLeft;  // marker on the first reference picture of the operation window
    CZevraPoint cephPtRight; // marker on the second one
    int index = 0;           // 0..79; the identity used everywhere else
    int part_type = 0;       // tracing-group bits given to the contours built for the landmark
    PointHandlerFn simpleHandler = nullptr;
    PointHandlerFn fullHandler = nullptr;
    QString point_name; // the key under which a tracing stores the point; empty until the service's
                        // definitions are loaded
    QString displayName;
    QString description;
};

// The landmarks that belong with one landmark.
struct ceph_dependency_set {
    int simplePtIdx = 0;
    std::array<int, 6> requiredPt{kNoPointIndex, kNoPointIndex, kNoPointIndex,
                                  kNoPointIndex, kNoPointIndex, kNoPointIndex};
};

// One measurement row of the catalogue.
struct ceph_measure_def {
    int MeasureIndex = 0;
    std::array<int, 8> requiredPt{kNoPointIndex, kNoPointIndex, kNoPointIndex, kNoPointIndex,
                                  kNoPointIndex, kNoPointIndex, kNoPointIndex, kNoPointIndex};
    std::array<QString, 4> cells; // name, value, norm, standard deviation
    MeasureCalcFn calculator = nullptr;
    std::array<int, 3> parts{}; // measurements whose landmarks a composite also reads; 0 ends
};
