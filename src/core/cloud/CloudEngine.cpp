// The engine registered for the cloud requests.
#include "core/cloud/CloudEngine.h"

#include <atomic>

namespace {

std::atomic<ICloudEngine*> g_engine{nullptr};

} // namespace

void CloudSetEngine(ICloudEngine* engine) {
    g_engine.store(engine);
}

ICloudEngine* CloudGetEngine() {
    return g_engine.load();
}
