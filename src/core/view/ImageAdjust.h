// Brightness, contrast and inversion of an X-ray for display: a new picture computed from the
// untouched source pixels, so adjustments never add up and the image file never changes.
#pragma once

#include <QImage>
#include <QString>

enum class ImageAdjustRule { Brightness, Contrast, Invert };

// The channel value (0..255) after the rule: brightness adds `amount`, contrast scales the
// distance from 128 by `amount` per cent (integer division truncating toward zero), invert takes
// 255 - v and ignores `amount`; the result is clamped to 0..255.
int AdjustChannel(ImageAdjustRule rule, int amount, int value);

// Writes into `display` the pixels of `source` with red, green and blue changed by the rule and
// alpha kept; both must be 32-bit ARGB. Only the area both pictures cover is written. False, with
// nothing written, when either picture is missing or not 32-bit ARGB.
bool AdjustImage(const QImage& source, QImage& display, ImageAdjustRule rule, int amount);

// Loads a picture file as 32-bit ARGB without applying its embedded colour profile or orientation;
// a null image when it cannot be read.
QImage LoadAdjustSource(const QString& path);
