/*
 * Turns zoom commands and window and image sizes into zoom values and the status text; each
 * function takes the current values and returns a new one.
 */
#include "core/view/ViewZoom.h"

#include "core/base/CommandIds.h"
#include "core/base/Lang.h"
#include "core/tracing/Geometry.h"

#include <algorithm>
#include <cmath>

double ZoomInStep(double zoom) {
    return std::min(zoom + kZoomStep, kMaxZoom);
}

double ZoomOutStep(double zoom) {
    return std::max(zoom - kZoomStep, kMinZoom);
}

double ZoomPresetValue(int commandId) {
    switch (commandId) {
    case ID_BUTTON_ZOOM_SCALE_50:
        return 0.5;
    case ID_BUTTON_ZOOM_SCALE_75:
        return 0.75;
    case ID_BUTTON_ZOOM_SCALE_100:
        return 1.0;
    case ID_BUTTON_ZOOM_SCALE_120:
        // Widened from float, this is 1.2000000476837158, so ZoomPercent still shows 120.
        return static_cast<double>(1.2f);
    case ID_BUTTON_ZOOM_SCALE_150:
        return 1.5;
    case ID_BUTTON_ZOOM_SCALE_200:
        return 2.0;
    case ID_BUTTON_ZOOM_SCALE_300:
        return 3.0;
    case ID_BUTTON_ZOOM_SCALE_400:
        return 4.0;
    case ID_BUTTON_ZOOM_SCALE_500:
        return 5.0;
    default:
        return 1.0;
    }
}

bool IsZoomPresetCommand(int commandId) {
    // Counts every id from the 50% id to the 500% id as a preset; ZoomPresetValue gives 1.0 to any
    // of them it does not list.
    return commandId >= ID_BUTTON_ZOOM_SCALE_50 && commandId <= ID_BUTTON_ZOOM_SCALE_500;
}

double FitZoom(QSize area, QSize image) {
    if (image.width() <= 0 || image.height() <= 0)
        return 1.0;
    const double byWidth = double(area.width()) / image.width();
    const double byHeight = double(area.height()) / image.height();
    // Area 800x600 and image 1600x1000 give 0.5 and 0.6, so 0.5; not held within kMinZoom and
    // kMaxZoom.
    return byWidth < byHeight ? byWidth : byHeight;
}

int ZoomPercent(double zoom) {
    // Truncates, so 1.499 shows 149.
    return TruncateToInt(zoom * 100);
}

QString ZoomStatusText(double zoom) {
    return LangFormatInt(QStringLiteral("缩放比例: %d%%"), QStringLiteral("Zoom Scale: %d%%"),
                         ZoomPercent(zoom));
}

bool ZoomRatioChanged(double ratio, double lastRatio) {
    return std::fabs(ratio - lastRatio) > 1e-6;
}
