// A fixture tracing for the landmark handlers: a made-up lateral face (looking to the right) with
// every built-in landmark, and the test-only keys the handlers find them by.
#pragma once

#include "core/tracing/CurvedObjectInfo.h"
#include "core/tracing/ZevraPoint.h"

#include <QString>

#include <vector>

class CCephEngine;

// The group bits the tests give every landmark row, so that curves are told apart from lines.
inline constexpr int kFixturePartType = 4;

// The position of landmark n on the fixture face.
CZevraPoint FixturePosition(int n);
// The test key of landmark n.
QString FixtureKey(int n);
// Gives every landmark row of the engine its test key and kFixturePartType.
void KeyAllLandmarks(CCephEngine& engine);
// A tracing in that mode holding every built-in landmark as a one-point contour of both modes.
CurvedObjectInfo FixtureTracing(const CCephEngine& engine, int mode);
// Every point and path element of the tracing is a finite number.
bool AllFinite(const CurvedObjectInfo& tracing);
// The fixture face with its vertebrae drawn as plausible bodies, every landmark of the engine in
// both modes: every standard method computes on it.
CurvedObjectInfo CompleteFace(const CCephEngine& engine);
// Loads the canonical analysis definitions document of the test service into the engine.
void LoadDefinitionsDocument(CCephEngine& engine);
