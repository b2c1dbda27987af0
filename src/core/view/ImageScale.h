// Smooth scaling of the X-ray, whole or only the part that is on screen, without widening its
// format: what the view paints at any zoom is made here.
#pragma once

#include <QImage>
#include <QRect>
#include <QSize>

// The pixels `part` (in target pixels, cut to the target) of `source` scaled smoothly to `target`.
// Along each axis an output pixel is the area average of the source pixels it covers when the
// axis shrinks, and the linear blend of the two nearest source pixels when it grows, pixel centres
// aligned (the edge pixels repeat outwards). 8-bit grey stays 8-bit grey and 32-bit RGB stays so;
// a picture with alpha comes back premultiplied, and any other format as one of these. Null for a
// null source or an empty part. `recycled`, when it has the result's size and format and nothing
// else holds it, is written over instead of making a new picture.
QImage ScaleImagePart(const QImage& source, QSize target, QRect part, QImage recycled = QImage());
