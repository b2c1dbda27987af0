// Helpers of the digitizing tests: the canonical analysis definitions loaded into an engine, and
// landmarks put straight into a tracing.
#pragma once

#include "core/tracing/CurvedObjectInfo.h"

#include <QString>

class CCephEngine;

// Makes a fresh folder with its "measurement" folder the user data folder.
void UseFreshDigitizeDataFolder(const QString& name);
// Loads the test service's definitions document into the engine; false when it is refused.
bool LoadCanonicalDefinitions(CCephEngine& engine);
// Adds the landmark of that index as a one-point contour of the given mode mask, at its marker
// position on the first reference picture.
void PlaceLandmark(const CCephEngine& engine, CurvedObjectInfo& tracing, int index, int modeMask);
