// The arithmetic of the view's zoom: the ribbon's steps and presets with their limits, the zoom
// that fits a picture into the window, and the status bar's zoom text.
#pragma once

#include <QSize>
#include <QString>

inline constexpr double kZoomStep = 0.1;
inline constexpr double kMinZoom = 0.3;
inline constexpr double kMaxZoom = 5.0;

// zoom + 0.1, at most 5.0; zoom - 0.1, at least 0.3. Steps add in double precision, so forty
// steps up from 1.0 stop just below 5.0 and the next one lands on it.
double ZoomInStep(double zoom);
double ZoomOutStep(double zoom);

// The zoom of a "50%" to "500%" preset command (its id); 1.0 for any other id. "120%" is the
// single-precision 1.2 that the preset has always stored.
double ZoomPresetValue(int commandId);
bool IsZoomPresetCommand(int commandId);

// The zoom at which the whole image fits the area: the smaller of the two ratios (the height
// ratio when they are equal); 1.0 for an empty image.
double FitZoom(QSize area, QSize image);

// trunc(zoom x 100), the per cent the status bar shows.
int ZoomPercent(double zoom);
// "Zoom Scale: 50%".
QString ZoomStatusText(double zoom);

// Whether the tracings must be re-placed: the ratio zoom / scale moved by more than 1e-6 from the
// one last applied.
bool ZoomRatioChanged(double ratio, double lastRatio);
