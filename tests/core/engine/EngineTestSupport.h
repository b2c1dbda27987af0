// Helpers of the engine tests: a fresh user data folder for an engine, catalogue rows made by the
// tests, and a tracing holding landmarks.
#pragma once

#include "core/engine/CephCatalogue.h"
#include "core/tracing/CurvedObjectInfo.h"

#include "core/database/DatabaseTestSupport.h" // readable texts in failures

#include <QString>

#include <utility>
#include <vector>

// Makes a fresh folder with its "measurement" folder the user data folder; returns the folder.
QString UseFreshDataFolder(const QString& name);

ceph_point_def PointRow(int index, const QString& key, PointHandlerFn simple = nullptr,
                        PointHandlerFn full = nullptr);
ceph_measure_def MeasureRow(int measureIndex, const QString& name, MeasureCalcFn calculator = nullptr);
sample_result_format NormRow(const QString& sample, int measureIndex, const QString& name,
                             const QString& norm, const QString& sd);

// A tracing (scale 1, the given ruler length) with one one-point contour per landmark.
CurvedObjectInfo TracingWith(const std::vector<std::pair<int, std::pair<QString, CZevraPoint>>>& landmarks,
                             double rulerLength = 20.0);
