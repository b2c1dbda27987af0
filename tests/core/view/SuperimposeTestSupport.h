// A synthetic lateral face tracing for the superimposition tests, with similarities to move it and
// helpers to compare positions.
#pragma once

#include "core/tracing/CurvedObjectInfo.h"
#include "core/tracing/ZevraPoint.h"

#include <functional>
#include <vector>

using Transform = std::function<CZevraPoint(CZevraPoint)>;

CZevraPoint Identity(CZevraPoint p);
// A similarity: rotation by `degrees` about the origin, scale, then translation.
Transform Similarity(double degrees, double scale, double tx, double ty);
// One progress's full tracing, every position mapped through f, with its derived landmarks.
CurvedObjectInfo FaceTracing(int progress, const Transform& f);
// Every landmark and curve point position, in contour order.
std::vector<CZevraPoint> Positions(const CurvedObjectInfo& t);
// The largest distance between corresponding positions.
double MaxShift(const std::vector<CZevraPoint>& a, const std::vector<CZevraPoint>& b);
// The landmark's position; a missing landmark fails the test.
CZevraPoint At(const CurvedObjectInfo& t, int index);
