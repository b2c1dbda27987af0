// The engine the cloud client deciphers and loads the analysis definitions with. The main window
// registers its engine.
#pragma once

#include "core/engine/ICloudEngine.h"

// The engine the requests use; null (the default) when none is registered. The caller keeps
// ownership and unregisters it (null) before destroying it.
void CloudSetEngine(ICloudEngine* engine);
ICloudEngine* CloudGetEngine();
