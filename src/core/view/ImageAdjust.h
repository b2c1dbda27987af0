// Brightness, contrast and inversion of an X-ray for display: a new picture computed from the
// untouched source pixels, so adjustments never add up and the image file never changes.
#pragma once

#include <QImage>
#include <QString>

#include <array>

enum class ImageAdjustRule { Brightness, Contrast, Invert };

// The channel value (0..255) after the rule: brightness adds `amount`, contrast scales the
// distance from 128 by `amount` per cent (integer division truncating toward zero), invert takes
// 255 - v and ignores `amount`; the result is clamped to 0..255.
int AdjustChannel(ImageAdjustRule rule, int amount, int value);

// A rule as the table of what it makes of each of the 256 channel values.
using adjust_table = std::array<uchar, 256>;
adjust_table AdjustTable(ImageAdjustRule rule, int amount);

// Writes into `display` the pixels of `source` with red, green and blue (or the grey value) looked
// up in the table and alpha kept. Both must have one format: 8-bit grey, 32-bit RGB, 32-bit ARGB,
// or premultiplied ARGB (whose colours are looked up before premultiplying again). Only the area
// both pictures cover is written. False, with nothing written, when either picture is missing or
// the formats differ or are none of these.
bool ApplyAdjustTable(const QImage& source, QImage& display, const adjust_table& table);

// The same with the rule's table.
bool AdjustImage(const QImage& source, QImage& display, ImageAdjustRule rule, int amount);

// Loads a picture file as the view keeps its X-ray (ReadXrayImage): as stored, in its narrowest
// format; a null image when it cannot be read.
QImage LoadAdjustSource(const QString& path);
